// The motion controller.
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/Kwutil/KwMotion.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kMotionCtrlDefaultStep = 0.06666667f;  // 15 frames

// Each row lookup passes through here, so callers can test for null before they write. A null
// table refuses all rows, as a bad index does.
const MotionTableRow* kwMotionCtrlRow(const MotionCtrl* ctrl, std::int32_t row) {
    if (!ctrl->table || row < 0 || row >= ctrl->rowCount) {
        kwModelDiagnostic("motion controller: row %d outside its table of %d rows", row, ctrl->rowCount);
        return nullptr;
    }
    return &ctrl->table[row];
}

// Loads the incoming side of a fade and leaves the outgoing motion, frame and range alone. Flags
// are assigned, not ORed, so a request made during a fade drops the old end, seam and both-run
// bits and starts again from blend 0.
void kwMotionCtrlTakeNext(MotionCtrl* ctrl, std::int32_t row, const MotionTableRow& r, float step) {
    ctrl->nextRow = row;
    ctrl->blendStep = step;
    ctrl->blend = 0.0f;
    ctrl->nextMode = r.mode;
    ctrl->nextFrame = r.start;
    ctrl->nextStart = r.start;
    ctrl->nextEnd = r.end;
    ctrl->nextSpeed = r.speed;
    ctrl->nextMotion = r.motion;
    ctrl->flags = kMotionCtrlBlending;
}

// The sign of the speed gives the direction, and landing exactly on the end counts as past: a row
// running 30 to 0 at speed -1 is past at frame 0.
bool kwMotionCtrlPast(float frame, float end, float speed) {
    return speed >= 0.0f ? frame >= end : frame <= end;
}

} // namespace

void InitMotionCtrl(MotionCtrl* ctrl, const MotionTableRow* table, std::int32_t rowCount) {
    // This also leaves factor at 0, so unless the caller sets it, the first UpdateMotionCtrl
    // advances nothing and only raises it to 1; the row's start frame is then shown once.
    std::memset(ctrl, 0, sizeof *ctrl);
    ctrl->nextRow = -1;
    ctrl->table = table;
    ctrl->rowCount = rowCount;
    SetMotionCtrlRow(ctrl, 0);
}

// A hard cut: any fade in progress is dropped and flags become 0. Code that wants to report
// kMotionCtrlEnd must therefore set it after this call, as modes 5 and 6 do.
void SetMotionCtrlRow(MotionCtrl* ctrl, std::int32_t row) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) return;
    ctrl->currentRow = row;
    ctrl->nextRow = r->nextRow;
    ctrl->tag = r->tag;
    ctrl->mode = r->mode;
    ctrl->frame = r->start;
    ctrl->start = r->start;
    ctrl->end = r->end;
    ctrl->speed = r->speed;
    ctrl->motion = r->motion;
    ctrl->blendStep = 0.0f;
    ctrl->blend = 0.0f;
    ctrl->flags = 0;
}

void SetMotionCtrlRowKeepOvershoot(MotionCtrl* ctrl, std::int32_t row) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) return;
    // Computed before SetMotionCtrlRow overwrites frame and end. With frame 31, end 30 and a new
    // start of 5, the new row begins at 6.
    const float frame = ctrl->frame + r->start - ctrl->end;
    SetMotionCtrlRow(ctrl, row);
    ctrl->frame = frame;
}

void RequestMotionCtrlChange(MotionCtrl* ctrl, std::int32_t row) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) return;
    // A row with blendFrames 30 fades by 1/30 per update at factor 1; a negative count takes the
    // default step instead of its own size.
    const float step = r->blendFrames < 0 ? kMotionCtrlDefaultStep : 1.0f / static_cast<float>(r->blendFrames);
    kwMotionCtrlTakeNext(ctrl, row, *r, step);
}

void RequestMotionCtrlChangeOver(MotionCtrl* ctrl, std::int32_t row, std::uint16_t frames) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) return;
    kwMotionCtrlTakeNext(ctrl, row, *r, 1.0f / static_cast<float>(frames));
}

void RequestMotionCtrlChangeSynced(MotionCtrl* ctrl, std::int32_t row) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) return;
    const std::uint16_t mode = ctrl->mode;
    // Position within the current range, carried over to the new one: frame 10 of 0 to 40 is 0.25,
    // which puts a next row of 0 to 20 at frame 5.
    const float fraction = (ctrl->frame - ctrl->start) / (ctrl->end - ctrl->start);
    RequestMotionCtrlChange(ctrl, row);
    // Has to follow the request, which sets nextFrame to the row's start.
    ctrl->nextFrame = r->start + (r->end - r->start) * fraction;
    // Both frames advance during the fade only when both rows loop, because UpdateMotionCtrl then
    // wraps each one in its own range. Otherwise they stand still while blend rises.
    if (mode == 0 && r->mode == 0) ctrl->flags = kMotionCtrlBlending | kMotionCtrlBothRun;
}

void ChangeMotionCtrlToNext(MotionCtrl* ctrl) {
    const MotionTableRow* current = kwMotionCtrlRow(ctrl, ctrl->currentRow);
    const MotionTableRow* next = kwMotionCtrlRow(ctrl, ctrl->nextRow);
    if (!current || !next) return;
    // A negative count on the current row wins: -8 gives 1/8. Otherwise the next row's count is
    // used, and if that is negative, as with -10, the step comes out as -0.1 and UpdateMotionCtrl
    // turns it positive.
    const float step = current->blendFrames < 0 ? 1.0f / static_cast<float>(-current->blendFrames)
                                                : 1.0f / static_cast<float>(next->blendFrames);
    kwMotionCtrlTakeNext(ctrl, ctrl->nextRow, *next, step);
}

// Unlike SetMotionCtrlRow, this takes over the frame the incoming motion has reached, so a motion
// that ran during the fade does not jump back to its start.
void FinishMotionCtrlBlend(MotionCtrl* ctrl, std::int32_t row) {
    const MotionTableRow* r = kwMotionCtrlRow(ctrl, row);
    if (!r) {
        // Keep the pose of the fade's target even without its row.
        ctrl->flags = 0;
        ctrl->blend = ctrl->blendStep = 0.0f;
        return;
    }
    ctrl->currentRow = row;
    ctrl->nextRow = r->nextRow;
    ctrl->tag = r->tag;
    ctrl->mode = ctrl->nextMode;
    ctrl->frame = ctrl->nextFrame;
    ctrl->start = ctrl->nextStart;
    ctrl->end = ctrl->nextEnd;
    ctrl->speed = ctrl->nextSpeed;
    ctrl->motion = ctrl->nextMotion;
    ctrl->blend = 0.0f;
    ctrl->blendStep = 0.0f;
    ctrl->flags = 0;
}

// A backward row has its start above its end, so the bounds swap with the sign of the speed: start
// 30, end 0 and speed -1 clamp to 0 to 30.
void ClampMotionCtrlFrame(MotionCtrl* ctrl, float frame) {
    const float lo = ctrl->speed >= 0.0f ? ctrl->start : ctrl->end;
    const float hi = ctrl->speed >= 0.0f ? ctrl->end : ctrl->start;
    ctrl->frame = frame < lo ? lo : (frame > hi ? hi : frame);
}

int MotionCtrlTestEnd(const MotionCtrl* ctrl) { return ctrl->flags & kMotionCtrlEnd; }
int MotionCtrlTestFlag8(const MotionCtrl* ctrl) { return (ctrl->flags & kMotionCtrlHeld) ? 1 : 0; }

// Runs either the fade or the plain advance, not both: the fade branch returns early. The factor
// scales one update only and goes back to 1 on both paths, so a caller that wants another rate
// sets it before each call.
void UpdateMotionCtrl(MotionCtrl* ctrl) {
    const float s = ctrl->factor;
    // The end and held bits describe a single update, so they must be read before the next one.
    ctrl->flags &= static_cast<std::uint16_t>(~(kMotionCtrlEnd | kMotionCtrlHeld));
    if (ctrl->flags & kMotionCtrlBlending) {
        if (ctrl->blendStep < 0.0f) ctrl->blendStep = -ctrl->blendStep;
        ctrl->blend += ctrl->blendStep * s;
        if (ctrl->flags & kMotionCtrlBothRun) {
            ctrl->frame += ctrl->speed * s;
            // Subtracting the signed length works in both directions: frame -1 in a row from 30 to
            // 0 becomes -1 - (0 - 30) = 29.
            if (kwMotionCtrlPast(ctrl->frame, ctrl->end, ctrl->speed)) ctrl->frame -= ctrl->end - ctrl->start;
            ctrl->nextFrame += ctrl->nextSpeed * s;
            if (kwMotionCtrlPast(ctrl->nextFrame, ctrl->nextEnd, ctrl->nextSpeed))
                ctrl->nextFrame -= ctrl->nextEnd - ctrl->nextStart;
            if (ctrl->blend >= 1.0f) {
                ctrl->blend = 1.0f;
                FinishMotionCtrlBlend(ctrl, ctrl->nextRow);
            }
        } else if (ctrl->blend >= 1.0f) {
            if (ctrl->flags & kMotionCtrlSeam) {
                // The seam's step is the row's own speed, so the excess blend is a distance in
                // frames: start 0 and blend 1.25 resume at 0.25. The row itself is kept, and blend
                // must be read before it is set to 1.
                ctrl->frame = ctrl->speed > 0.0f ? ctrl->start + (ctrl->blend - 1.0f)
                                                 : ctrl->start - (ctrl->blend - 1.0f);
                ctrl->flags &= static_cast<std::uint16_t>(~(kMotionCtrlBlending | kMotionCtrlSeam));
                ctrl->blend = 1.0f;
            } else {
                ctrl->blend = 1.0f;
                SetMotionCtrlRow(ctrl, ctrl->nextRow);
            }
        }
        ctrl->factor = 1.0f;
        return;
    }

    ctrl->frame += ctrl->speed * s;
    bool atEnd;
    // The inclusive loop gives the last frame its full length: a row from 0 to 29 wraps at 30, not
    // at 29, and 30 - (29 + 1 - 0) lands on 0.
    if (ctrl->mode == 1)
        atEnd = ctrl->speed >= 0.0f ? ctrl->frame >= ctrl->end + 1.0f : ctrl->frame <= ctrl->end - 1.0f;
    else
        atEnd = kwMotionCtrlPast(ctrl->frame, ctrl->end, ctrl->speed);
    // A mode above 7 has no end handling, so its frame keeps running.
    if (atEnd && ctrl->mode <= 7) {
        switch (ctrl->mode) {
        case 0:
            ctrl->frame -= ctrl->end - ctrl->start;
            ctrl->flags |= kMotionCtrlEnd;
            break;
        case 1:
            ctrl->frame -= ctrl->speed >= 0.0f ? ctrl->end + 1.0f - ctrl->start : ctrl->end - 1.0f - ctrl->start;
            ctrl->flags |= kMotionCtrlEnd;
            break;
        case 2:
            // Starts a fade one frame long from the end back to the start, already advanced by the
            // overshoot. At speed 0.5, frame 29.25 past end 29 gives blend 0.25, then 0.75, then
            // 1.25, which ends the seam.
            ctrl->blendStep = std::fabs(ctrl->speed);
            ctrl->blend = std::fabs(ctrl->frame - ctrl->end);
            ctrl->nextMode = ctrl->mode;
            ctrl->nextMotion = ctrl->motion;
            ctrl->nextStart = ctrl->start;
            ctrl->nextEnd = ctrl->end;
            ctrl->nextSpeed = ctrl->speed;
            ctrl->nextFrame = ctrl->start;
            ctrl->flags = kMotionCtrlEnd | kMotionCtrlBlending | kMotionCtrlSeam;
            break;
        case 3:
            ctrl->frame = ctrl->end;
            ctrl->flags |= kMotionCtrlEnd | kMotionCtrlHeld;
            break;
        case 4:
            ctrl->frame = ctrl->end;
            if (ctrl->nextRow != -1) ChangeMotionCtrlToNext(ctrl);
            // Set after the change, which assigns flags and would wipe it. Without a next row the
            // motion stays on its end and reports it at each update.
            ctrl->flags |= kMotionCtrlEnd;
            break;
        case 5:
            if (ctrl->nextRow != -1) SetMotionCtrlRow(ctrl, ctrl->nextRow);
            ctrl->flags |= kMotionCtrlEnd;
            break;
        case 6:
            if (ctrl->nextRow != -1) SetMotionCtrlRowKeepOvershoot(ctrl, ctrl->nextRow);
            ctrl->flags |= kMotionCtrlEnd;
            break;
        case 7: {
            // The old end becomes the new start, so the overshoot is dropped here. Only the
            // controller's copy of the range is reversed; setting the row again restores the
            // table's direction.
            ctrl->frame = ctrl->end;
            const float start = ctrl->start;
            ctrl->start = ctrl->end;
            ctrl->end = start;
            ctrl->speed = -ctrl->speed;
            ctrl->flags |= kMotionCtrlEnd;
            break;
        }
        default: break;
        }
    }
    ctrl->factor = 1.0f;
}

void DrawMotionCtrl(const MotionCtrl* ctrl, KwObject* object) {
    if (!(ctrl->flags & kMotionCtrlBlending)) {
        kwDrawMotion(ctrl->motion, object, ctrl->frame);
        return;
    }
    KwMotionPair pair{ctrl->motion, ctrl->nextMotion, ctrl->frame, ctrl->nextFrame};
    kwDrawBlendedMotion(&pair, object, ctrl->blend, kwDrawChunkModelCallback);
}
