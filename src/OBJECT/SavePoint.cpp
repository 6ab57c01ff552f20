// The save point: a gate of two posts with lamp heads on the main road. A
// player passing it stores the restart point and time, sees the time of
// passing for a few seconds, sets the heads spinning the way it passed, and
// gets a bonus item by the rings it holds. A passed save point comes back lit.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/Camera/Camera.h"

#include <cmath>
#include <cstdlib>

namespace {

const char SavePointSourceFile[] = "SavePoint";

const CollisionShape SavePointShape = {0, ColliFormBox, 0xB0, 0xE0, 0, {0, 6, 1}, 12.0f, 4.0f, 0.5f, 0, 0, 0, 0};

// The low byte of rotation[1] can carry the checkpoint number read in SavePointSetUp, so it is
// masked off here. A stored 0x4003 gives the heading 0x4000; used unmasked, the number would turn
// the gate slightly.
Angle SavePointHeading(const TaskWork* w) { return static_cast<Angle>(w->rotation[1] & 0xFF00); }

// The set-up places the posts and SavePointDisplay draws the gate through this one rotation order,
// so a change to the order moves both together.
void SavePointGateMatrix(KwMatrix* m, const TaskWork* w) {
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, SavePointHeading(w));
}

// Without a record this returns before the mode is changed, so SavePointExec stays in mode 0 and
// calls it again next frame. Reaching mode 1 therefore means that the record exists. A failed post
// does not stop the set-up, since the later code skips a null post.
bool SavePointSetUp(Task* task) {
    TaskWork* w = task->work;
    SavePointRecord* r = StageRecordMake<SavePointRecord>(task, SavePointSourceFile);
    if (!r) return false;
    task->display = SavePointDisplay;
    task->destructor = SavePointDestruct;
    task->displayLate = SavePointTimeDisplay;
    r->post1 = TaskCreateChild(TaskWithWork, EmptyFunc, task);
    r->post2 = TaskCreateChild(TaskWithWork, EmptyFunc, task);
    ColliInit(task, &SavePointShape, 1, 4);
    KwMatrix m = kwIdentityMatrix();
    SavePointGateMatrix(&m, w);
    const KwVector offsets[2] = {{-15.0f, 9.8f, 0.0f}, {15.0f, 9.8f, 0.0f}};
    Task* posts[2] = {r->post1, r->post2};
    for (int i = 0; i < 2; ++i) {
        if (!posts[i] || !posts[i]->work) continue;
        KwVector d;
        kwTransformPoint(&m, &d, &offsets[i], 0);
        posts[i]->work->position = {w->position.x + d.x, w->position.y + d.y, w->position.z + d.z};
    }
    r->headTilt = 0x4000;
    r->headSpin = -0x4000;
    int checkpoint = 0;
    // The number is taken only in a two-player game whose second player has character 0 or 1.
    // Otherwise the checkpoint is 0, whatever the low byte holds.
    if (TwoPlayerMode && (PlayerCharacter[1] == 0 || PlayerCharacter[1] == 1)) checkpoint = w->rotation[1] & 0xFF;
    w->id = static_cast<std::uint8_t>(checkpoint);
    w->mode = 1;
    if (SetStatus* s = task->setStatus) {
        s->flags |= SetStatusNoRearm;
        // SavePointPass leaves this flag in the set status, which is how a gate set up again knows
        // it was passed. It skips the collision test of mode 1, so it cannot give a second bonus,
        // and starts with the heads already at tilt 0.
        if (s->flags & SetStatusObject40) {
            r->headTilt = 0;
            w->mode = 3;
        }
    }
    return true;
}

// The two posts get opposite spins, matching the signs SavePointDisplay uses for the heads at -15
// and +15.
void SavePointPosts(Task* task, const SavePointRecord* r) {
    const TaskWork* w = task->work;
    const Angle heading = SavePointHeading(w);
    const auto turn = [&](Task* post, Angle spin) {
        if (!post || !post->work) return;
        post->work->rotation[0] = w->rotation[0] + r->headTilt;
        post->work->rotation[1] = heading + spin;
        post->work->rotation[2] = w->rotation[2] + r->headRollOffset;
    };
    turn(r->post1, -r->headSpin);
    turn(r->post2, r->headSpin);
}

// Runs in mode 1 only and moves on to mode 2 at the first valid player hit, so a gate is passed
// once. The checks for a parent, the index and the work come before the mode change, so a rejected
// hit leaves the gate waiting.
void SavePointPass(Task* task, SavePointRecord* r) {
    CollisionHit* hit = ColliFindPlayerHit(task);
    if (!hit || !hit->other || hit->other->parent) return;
    const int p = PlayerIndexOfTask(hit->other);
    if (p < 0 || p >= PlayerArraySize) return;
    TaskWork* w = task->work;
    const TaskWork* pw = PlayerTaskWorks[p];
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (!pw) return;
    w->mode = 2;
    const KwVector lv = cw ? cw->localVelocity : KwVector{0, 0, 0};
    float s = std::sqrt(lv.x * lv.x + lv.y * lv.y + lv.z * lv.z);
    // The cast to 16 bits folds the difference into a signed half turn, so headings compare
    // properly across the wrap. With a gate heading of 0x4000 the reference is 0: a player at
    // 0xF000 differs by -0x1000 and keeps the sign, one at 0x8000 is more than a quarter turn off
    // and reverses the spin.
    const auto difference = static_cast<std::int16_t>((pw->rotation[1] - (SavePointHeading(w) - 0x4000)) & 0xFFFF);
    if (std::abs(static_cast<int>(difference)) > 0x4000) s = -s;
    // 182.044 is the number of angle units in a degree, so the heads start at ten degrees a frame
    // for each unit of speed. A speed of 3 gives 5461.
    r->spinSpeed = static_cast<std::int32_t>(s * 10.0f * 182.044f);
    if (p < 2) r->displayTimer[p] = 300;
    const float at[3] = {pw->position.x, pw->position.y, pw->position.z};
    CheckpointSave(p, w->id, at, pw->rotation);
    if (task->setStatus) task->setStatus->flags |= SetStatusObject40;
    SeRequest(0x1001, nullptr, 0, 0);
    if (p < 2) {
        r->minutes[p] = PlayTime.minutes;
        r->seconds[p] = PlayTime.seconds;
        MsgerEvent[p] = 3;
    }
    // The ring bonus.
    const int q = p & 1;
    const bool barrier = cw && (cw->powerFlags & (PlayerPowerBarrier | PlayerPowerBarrier2));
    const std::int32_t code = SavePointBonusCode(Rings[q], barrier);
    if (code < 0) return;
    ItemGiveToPlayer(static_cast<std::uint32_t>(code), p);
    // Only the ring items add to the stage total; barriers and the speed-up give 0. With 64 rings
    // the code is 1, so 20 is added and the mirror record is brought level.
    const std::int16_t extra = code == 1 ? 20 : code == 0 ? 10 : code == 2 ? 5 : 0;
    if (extra) {
        StageRingTotal = static_cast<std::int16_t>(StageRingTotal + extra);
        CounterMirrorRecord.ringTotal = StageRingTotal;
    }
}

void SavePointSpin(SavePointRecord* r, TaskWork* w) {
    r->headTilt = static_cast<Angle>((r->headTilt + r->tiltSpeed) & 0xFFFF);
    r->headSpin = static_cast<Angle>(static_cast<std::int16_t>((r->headSpin + r->spinSpeed) & 0xFFFF));
    // The cast cuts toward zero, so the speed loses at least one unit a frame and does reach 0,
    // which the change to mode 3 depends on.
    r->spinSpeed = static_cast<std::int32_t>(r->spinSpeed * 0.995f);
    const int speed = std::abs(r->spinSpeed);
    // The tilt starts to fall only once the spin is below 0xE38, and faster as the spin dies. From
    // 0x4000 with no spin, t is 0x7D2 and the step is -88; at 0x2000 it is -364, after which it
    // eases off. The step becomes 0 when t is 22 or less, so the final tilt need not be exactly 0.
    if (speed < 0xE38) {
        const std::int32_t t = r->headTilt <= 0x2000 ? r->headTilt : ((0x47D2 - r->headTilt) & 0xFFFF);
        r->tiltSpeed = static_cast<std::int32_t>((0xE38 - speed) * (t * -0.1f) / 8192.0f);
    }
    if (r->tiltSpeed == 0 && r->spinSpeed == 0) w->mode = 3;
}

void SavePointTimers(SavePointRecord* r) {
    for (std::int32_t& t : r->displayTimer)
        if (t > 0) --t;
}

} // namespace

SavePointRecord* SavePointRecordOf(Task* task) { return StageRecordOf<SavePointRecord>(task); }

// Item codes: 3 barrier, 6 thunder barrier, 8 speed-up, 1 twenty rings, 0 ten, 2 five.
std::int32_t SavePointBonusCode(int rings, bool barrier) {
    // The thresholds are tested from the top down, so the first match wins: 85 rings give 8, not
    // 1. The -1 below 20 rings tells SavePointPass to give nothing.
    if (rings >= 90) return barrier ? 6 : 3;
    if (rings >= 80) return 8;
    if (rings >= 60) return 1;
    if (rings >= 40) return 0;
    if (rings >= 20) return 2;
    return -1;
}

bool SavePointTimeShown(std::int32_t timer) {
    // The time blinks in steps of ten frames. It shows for timers 300 to 291, hides for 290 to 281
    // and so on until the last gap at 190 to 181; from 180 down it stays on.
    const std::int32_t k = (300 - timer) / 10;
    return !(k == 1 || k == 3 || k == 5 || k == 7 || k == 9 || k == 11);
}

void SavePointExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // In mode 0 there may be no record yet, so r is used only from mode 1 on.
    SavePointRecord* r = SavePointRecordOf(task);
    switch (w->mode) {
    case 0:
        if (MissionNumber == 3) {
            ObjectDeletePermanent(task);
            return;
        }
        SavePointSetUp(task);
        return;
    case 1:
        SavePointPosts(task, r);
        SavePointPass(task, r);
        ColliRegister(task);
        return;
    case 2:
        SavePointPosts(task, r);
        SavePointSpin(r, w);
        r->lampFrame = 1.0f;
        SavePointTimers(r);
        ColliRegister(task);
        return;
    case 3:
        // Set here as well as in mode 2, because a gate that comes back passed enters mode 3
        // directly.
        r->lampFrame = 1.0f;
        SavePointPosts(task, r);
        SavePointTimers(r);
        ColliRegister(task);
        return;
    case 4: return;
    default: ObjectDeletePermanent(task); return;
    }
}

void SavePointDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SavePointRecord* r = SavePointRecordOf(task);
    if (!r) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    SavePointGateMatrix(m, w);
    StageModelDraw(StageModel::PostBase);
    const StageModel head = r->lampFrame >= 1.0f ? StageModel::PostHeadLit : StageModel::PostHead;
    // On stages that keep objects out of the fog, the lamp heads glow unfogged.
    const bool fogOff = LampNoFog != 0;
    if (fogOff) EffFogSwitch(false);
    KwMatrix gate;
    // The gate matrix is kept so that the second head is placed from the middle of the gate and
    // not from the turned first head.
    kwCopyCurrentMatrix(&gate);
    kwTranslateMatrix(m, 15.0f, 9.5f, 0.0f);
    kwRotateMatrixY(m, r->headSpin);
    kwRotateMatrixX(m, r->headTilt);
    StageModelDraw(head);
    *m = gate;
    kwTranslateMatrix(m, -15.0f, 9.5f, 0.0f);
    kwRotateMatrixY(m, -r->headSpin);
    kwRotateMatrixX(m, r->headTilt);
    StageModelDraw(head);
    if (fogOff) EffFogSwitch(true);
    kwPopMatrixStack();
}

void SavePointTimeDisplay(Task* task) {
    if (TwoPlayerMode || PlayerTasks[1]) return;
    const SavePointRecord* r = SavePointRecordOf(task);
    const int mode = task->work->mode;
    if (!r || (mode != 2 && mode != 3)) return;
    const int s = CameraCurrentScreen;
    const int screens = CameraScreenCount;
    if (s < 0 || s > 1 || screens <= 0) return;
    const std::int32_t t = r->displayTimer[s];
    if (t <= 0 || !SavePointTimeShown(t)) return;
    // The time sits 135 units left of the right edge of its screen. With one screen the minutes
    // are at x 505, the separator at 537 and the seconds at 569.
    const float x = 640.0f / screens * (s + 1) - 135.0f, y = 430.0f;
    dressdraw::FogOff fog;
    // HudOffsetX is shared with other drawing, so it is changed for these three calls only and
    // then put back.
    const float saved = HudOffsetX;
    HudOffsetX = dressdraw::AspectK() * 4.0f / 3.0f < 1.6f ? -10.0f : 80.0f;
    const auto number = [&](const char* what, std::uint8_t flags, std::uint32_t max, std::int32_t value, float at) {
        const NumberDesc desc{flags, 0, max, static_cast<std::uint32_t>(value < 0 ? 0 : value), at, y, 0.7f, 0xFFFFFFFFu};
        dressdraw::Number(what, desc);
    };
    number("savepoint.minutes", 0x49, 99, r->minutes[s], x);
    number("savepoint.separator", 0x21, 0, 0, x + 32.0f);
    number("savepoint.seconds", 0x49, 60, r->seconds[s], x + 64.0f);
    HudOffsetX = saved;
}

void SavePointDestruct(Task* task) { StageRecordFree(task, SavePointSourceFile); }
