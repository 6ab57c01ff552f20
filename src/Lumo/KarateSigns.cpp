// The signs of a bout: the round sign whose halves slide in from both sides,
// the start sign that grows and fades, the knock-out or time-up sign, the
// win, lose and draw labels of the result and the champion's sign.
#include "src/Lumo/KarateScreens.h"

#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

namespace {


// True when the sign acts this frame: nothing while objects are halted; at
// the end of the bout scene it frees itself instead.
bool SignStep(Task* task) {
    // The freeze is tested before the signal, so a sign told to go while objects are halted stays
    // until a later call finds the halt over and signal 7 still set.
    if (GameFreeze) return false;
    if (KarateSignal() == 7) {
        // Swapping the exec puts the freeing off to the task's next run; callers must return at
        // once on false.
        task->exec = TaskFree;
        return false;
    }
    return true;
}

// Depth comes before the scales here but after them in KarateDrawFrame, so keep the two argument
// orders apart.
void SignMatch(int frame, float x, float y, float z, float sx, float sy, float fade) {
    KarateDrawFrame(KarateMatchFrames, KarateMatchFrameCount, frame, x, y, sx, sy, z, fade);
}

// Total widths of the round sign by kind.
constexpr float RoundWidthJ[5] = {304.0f, 304.0f, 304.0f, 224.0f, 144.0f};
// Indexed by the kind, which KarateRoundSignCreate clamps to 0 to 4.
constexpr float RoundWidthE[5] = {264.0f, 264.0f, 264.0f, 216.0f, 128.0f};

// One half of a piece: the top (or the remaining bottom) rows of its window,
// drawn half its height with its left edge at x.
void KarateDrawSplitSprite(int frame, float x, float y, bool lower, float fade) {
    if (frame < 0 || frame >= KarateMatchFrameCount) return;
    // The halving is done on a local copy, as the frame table is const and shared by every draw.
    KwTexAnim half = KarateMatchFrames[frame];
    // With a texture window from 0 to 64, rows is 32: the upper half keeps 0 to 32 and the lower
    // half 32 to 64.
    const int h = half.height, rows = (half.tv2 - half.tv1) / 2;
    half.height = static_cast<std::int16_t>(h / 2);
    // A zero pivot makes x and y the half's top left corner, which the piece layout in
    // RoundSignDisp relies on.
    half.centreX = half.centreY = 0;
    if (lower)
        half.tv1 = static_cast<std::int16_t>(half.tv1 + rows);
    else
        half.tv2 = static_cast<std::int16_t>(half.tv1 + rows);
    // The copy is passed as a table of one frame, hence count 1 and index 0.
    KarateDrawFrame(&half, 1, 0, x, y, 1.0f, 1.0f, -3.0f, fade);
}

// Lays the pieces side by side twice, as a row of upper halves and a row of lower halves. The rows
// are centred on left and right, so the picture is whole only once the two are equal. For a height
// of 64 the upper row starts at y 176 and the lower at 208, and the sign ends at 240.
void RoundSignDisp(Task* task, const int* pieces, int count) {
    const auto* v = KarateViewOf<KarateRoundSignView>(task);
    if (count <= 0) return;
    const float h = KarateMatchFrames[pieces[0]].height;
    float upper = v->left - v->width / 2.0f, lower = v->right - v->width / 2.0f;
    for (int i = 0; i < count; ++i) {
        KarateDrawSplitSprite(pieces[i], upper, 240.0f - h, false, v->fade);
        KarateDrawSplitSprite(pieces[i], lower, 240.0f - h / 2.0f, true, v->fade);
        upper += KarateMatchFrames[pieces[i]].width;
        lower += KarateMatchFrames[pieces[i]].width;
    }
}

} // namespace

// ---- Round sign ---------------------------------------------------------------------------------------

Task* KarateRoundSignCreate(Task* parent, int round) {
    // The language is read once, so display, width and first frame agree for the sign's whole
    // life.
    const bool japanese = TextLanguage == 0;
    Task* task = KarateElementCreate(parent, KarateRoundSignExec, japanese ? KarateRoundSignDispJ : KarateRoundSignDispE);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateRoundSignView>(task);
    // Rounds outside the tables are clamped: 7 becomes kind 4 and -1 becomes kind 0.
    const int kind = round >= 4 ? 4 : round < 0 ? 0 : round;
    v->head.id = static_cast<std::uint8_t>(kind);
    v->firstFrame = japanese ? 21 : 32;
    v->width = japanese ? RoundWidthJ[kind] : RoundWidthE[kind];
    v->fade = 1.0f;
    // Raised here already, so the flow sees the sign as busy before its exec has first run.
    KarateRaiseBusy();
    return task;
}

void KarateRoundSignExec(Task* task) {
    if (!SignStep(task)) return;
    auto* v = KarateViewOf<KarateRoundSignView>(task);
    switch (v->head.mode) {
    case 0:
        // Counts every acting frame. Setup, slide, hold and fade use about 90 of the 150, and the
        // rest, about 60, becomes the unseen wait of mode 4.
        v->life = 150;
        v->left = -v->width / 2.0f;
        v->right = 640.0f + v->width / 2.0f;
        // Both rows cover their way in 20 steps; a width of 304 gives (152 + 320) / 20 = 23.6
        // units a frame.
        v->step = (v->width / 2.0f + 320.0f) / 20.0f;
        KarateSetMode(v, 1);
        break;
    case 1:
        v->left += v->step;
        v->right -= v->step;
        // The test is strict, so a step landing exactly on 320 takes one more run. Setting both
        // centres to 320 removes the overshoot and joins the halves exactly.
        if (v->left > 320.0f) {
            v->left = v->right = 320.0f;
            v->head.timer = 48;
            KarateSetMode(v, 2);
        }
        break;
    case 2:
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 3);
        break;
    case 3:
        v->fade -= 0.05f;
        if (v->fade <= 0.0f) {
            v->fade = 0.0f;
            // The sign stays for the rest of its life before it goes.
            v->head.timer = static_cast<std::uint16_t>(v->life > 0 ? v->life : 0);
            KarateSetMode(v, 4);
        }
        break;
    default:
        if (v->head.timer == 0) {
            // Returns before the raise below, so the last run no longer marks the flow busy.
            task->exec = TaskFree;
            return;
        }
        --v->head.timer;
        break;
    }
    --v->life;
    KarateRaiseBusy();
}

void KarateRoundSignDispJ(Task* task) {
    const int kind = KarateViewOf<KarateRoundSignView>(task)->head.id;
    if (kind <= 2) {
        // Only the middle piece changes with the kind: kind 1 draws frames 21, 23 and 25.
        const int pieces[3] = {21, 22 + kind, 25};
        RoundSignDisp(task, pieces, 3);
    } else if (kind == 3) {
        const int pieces[2] = {26, 27};
        RoundSignDisp(task, pieces, 2);
    } else {
        const int pieces[1] = {27};
        RoundSignDisp(task, pieces, 1);
    }
}

void KarateRoundSignDispE(Task* task) {
    const int kind = KarateViewOf<KarateRoundSignView>(task)->head.id;
    if (kind <= 2) {
        // Here the piece that changes comes last: kind 1 draws frames 36 and 34.
        const int pieces[2] = {36, 33 + kind};
        RoundSignDisp(task, pieces, 2);
    } else if (kind == 3) {
        const int pieces[2] = {39, 40};
        RoundSignDisp(task, pieces, 2);
    } else {
        const int pieces[1] = {40};
        RoundSignDisp(task, pieces, 1);
    }
}

// ---- Start sign ---------------------------------------------------------------------------------------

Task* KarateStartSignCreate(Task* parent) {
    Task* task = KarateElementCreate(parent, KarateStartSignExec, KarateStartSignDisp);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateScaleFadeView>(task);
    v->scaleX = 1.0f;
    v->fade = 1.0f;
    return task;
}

// Unlike the other signs here, this one never raises the busy byte, so it does not hold the flow
// by that means.
void KarateStartSignExec(Task* task) {
    if (!SignStep(task)) return;
    auto* v = KarateViewOf<KarateScaleFadeView>(task);
    switch (v->head.mode) {
    case 0:
        v->head.timer = 12;
        KarateSetMode(v, 1);
        break;
    case 1:
        if (v->head.timer)
            --v->head.timer;
        else
            KarateSetMode(v, 2);
        break;
    default:
        // The fade takes about 20 runs, so the sign has grown to about 1.4 when it goes.
        v->scaleX += 0.02f;
        v->fade -= 0.05f;
        if (v->fade <= 0.0f) task->exec = TaskFree;
        break;
    }
}

void KarateStartSignDisp(Task* task) {
    const auto* v = KarateViewOf<KarateScaleFadeView>(task);
    // scaleX serves both axes; scaleY is not used by this sign.
    SignMatch(28, 320.0f, 240.0f, -3.0f, v->scaleX, v->scaleX, v->fade);
}

// ---- Result sign (the flow sets the first frame, scale 1.2 and fade 0) ------------------------------------

void KarateResultSignExec(Task* task) {
    if (!SignStep(task)) return;
    auto* v = KarateViewOf<KarateScaleFadeView>(task);
    switch (v->head.mode) {
    case 0: KarateSetMode(v, 1); break;
    case 1:
        // Steps of 0.02 and 0.1 need not hit 1.0 exactly. The else branches store exactly 1.0,
        // which the equality test below depends on.
        if (v->scaleX > 1.0f)
            v->scaleX -= 0.02f;
        else
            v->scaleX = 1.0f;
        if (v->fade < 1.0f)
            v->fade += 0.1f;
        else
            v->fade = 1.0f;
        if (v->scaleX == 1.0f && v->fade == 1.0f) {
            v->head.timer = 60;
            KarateSetMode(v, 2);
        }
        break;
    case 2:
        if (v->head.timer == 0)
            KarateSetMode(v, 3);
        else
            --v->head.timer;
        break;
    default:
        v->fade -= 0.1f;
        if (v->fade <= 0.0f) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

void KarateResultSignDisp(Task* task) {
    const auto* v = KarateViewOf<KarateScaleFadeView>(task);
    // The sign is a pair of consecutive frames drawn at the same point, so id must name the first
    // of the two.
    const int first = v->head.id;
    SignMatch(first, 320.0f, 240.0f, -3.0f, v->scaleX, v->scaleX, v->fade);
    SignMatch(first + 1, 320.0f, 240.0f, -3.0f, v->scaleX, v->scaleX, v->fade);
}

// ---- Outcome labels -----------------------------------------------------------------------------------

Task* KarateOutcomeLabelCreate(Task* parent, int kind, const float position[3], float scale) {
    Task* task = KarateElementCreate(parent, KarateOutcomeLabelExec, KarateOutcomeLabelDisp);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateOutcomeLabelView>(task);
    v->head.id = static_cast<std::uint8_t>(kind);
    if (position) {
        v->x = position[0];
        v->y = position[1];
        v->z = position[2];
    }
    if (kind >= 2) {
        // The draw label stands in the middle wherever it was asked for.
        v->frame = 43;
        v->x = 320.0f;
        v->y = 200.0f;
    } else {
        // Kind 0 takes frame 41 and kind 1 frame 42; both keep the caller's position.
        v->frame = kind == 0 ? 41 : 42;
    }
    v->scale = scale;
    v->fade = 1.0f;
    return task;
}

void KarateOutcomeLabelExec(Task* task) {
    if (GameFreeze) return;
    // The label has no timer of its own: it stays, raising busy each acting frame, until the flow
    // signals 7 or 8.
    if (KarateSignal() == 7 || KarateSignal() == 8) {
        task->exec = TaskFree;
        return;
    }
    KarateRaiseBusy();
}

void KarateOutcomeLabelDisp(Task* task) {
    const auto* v = KarateViewOf<KarateOutcomeLabelView>(task);
    SignMatch(v->frame, v->x, v->y, -10.0f, v->scale, v->scale, v->fade);
}

// ---- Champion sign ------------------------------------------------------------------------------------

Task* KarateChampionSignCreate(Task* parent) {
    // The sign draws at the depth its parent stands at.
    const float depth = parent && parent->work ? parent->work->position.z : 0.0f;
    Task* task = KarateElementCreate(parent, KarateChampionSignExec, KarateChampionSignDisp);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateScaleFadeView>(task);
    v->fade = 1.0f;
    // Copied once at creation, so a parent that moves later does not take the sign's depth with
    // it.
    v->depth = depth;
    return task;
}

void KarateChampionSignExec(Task* task) {
    if (GameFreeze) return;
    if (KarateSignal() == 7 || KarateSignal() == 9) {
        task->exec = TaskFree;
        return;
    }
    auto* v = KarateViewOf<KarateScaleFadeView>(task);
    if (v->head.mode == 0) {
        KarateSetMode(v, 1);
    } else if (v->head.mode == 1) {
        // Both scales are capped at exactly 1.2, which lets the equality test below end the
        // growth. Height grows more slowly than width, so the sign stretches sideways before it
        // settles.
        v->scaleX = v->scaleX + 0.05f < 1.2f ? v->scaleX + 0.05f : 1.2f;
        v->scaleY = v->scaleY + 0.045f < 1.2f ? v->scaleY + 0.045f : 1.2f;
        if (v->scaleX == 1.2f && v->scaleY == 1.2f) KarateSetMode(v, 2);
    }
    // Still raised after the growth ends, until signal 7 or 9 removes the sign.
    KarateRaiseBusy();
}

void KarateChampionSignDisp(Task* task) {
    const auto* v = KarateViewOf<KarateScaleFadeView>(task);
    SignMatch(44, 320.0f, 180.0f, v->depth, v->scaleX, v->scaleY, v->fade);
}
