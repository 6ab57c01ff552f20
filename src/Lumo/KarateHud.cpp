// The match screen of a bout: the top frame, the five opponent markers of a
// tournament, the fighters' hit-point gauges above and stamina gauges below,
// the bout timer with its blinking last seconds, and the fighters' name
// plates. All of them go at the end of the bout scene.
#include "src/Lumo/KarateScreens.h"
#include "src/Lumo/Lumo.h"

#include "src/Kwutil/KwPrimitives.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

namespace {

// True when the element acts this frame: nothing while objects are halted,
// and at the end of the bout scene it frees itself instead.
bool HudStep(Task* task) {
    if (GameFreeze) return false;
    if (KarateMain && KarateMain->signal == 7) {
        task->exec = TaskFree;
        return false;
    }
    return true;
}

const KarateMainWork* Flow() { return KarateMain; }

void HudMatch(int frame, float x, float y, float z, float sx = 1.0f, float sy = 1.0f, float fade = 1.0f) {
    KarateDrawFrame(KarateMatchFrames, KarateMatchFrameCount, frame, x, y, sx, sy, z, fade);
}

std::int32_t GaugeTexture() { return TextLanguage == 0 ? KarateGaugeTextureJ : KarateGaugeTextureE; }

// A white, opaque textured bar from x0 to x1; the upper half of the gauge
// texture is the fill, the lower half the empty bar. The strip depth is the
// vertices' w (a larger one draws nearer): a view depth of -1 / w.
void Bar(float x0, float x1, float y0, float y1, float depth, bool filled, float fraction) {
    const float z = -1.0f / depth, v0 = filled ? 0.0f : 0.5f, v1 = filled ? 0.5f : 1.0f;
    const float u1 = filled ? fraction : 1.0f;
    const KwTexturedVertex strip[4] = {{x0, y0, z, 0.0f, v0, 0xFFFFFFFFu},
                                       {x0, y1, z, 0.0f, v1, 0xFFFFFFFFu},
                                       {x1, y0, z, u1, v0, 0xFFFFFFFFu},
                                       {x1, y1, z, u1, v1, 0xFFFFFFFFu}};
    KarateScreenBlend();
    kwDrawTexturedStrip2D(4, GaugeTexture(), strip, 0);
}

Task* GaugeCreate(Task* parent, int side, const float* watched, TaskFunc display) {
    Task* task = KarateElementCreate(parent, KarateGaugeExec, display);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateGaugeView>(task);
    v->head.id = static_cast<std::uint8_t>(side);
    v->watched = watched;
    v->start = watched ? *watched : 0.0f;
    return task;
}

} // namespace

// ---- Top frame ----------------------------------------------------------------------------------------

void KarateHudFrameExec(Task* task) { HudStep(task); }

void KarateHudFrameDisp(Task*) {
    static const float xs[6] = {12.0f, 24.0f, 268.0f, 320.0f, 372.0f, 616.0f};
    for (int i = 0; i < 6; ++i) HudMatch(1 + i, xs[i], 24.0f, -4.5f, 1.0f, 0.9f);
}

// ---- Opponent markers -----------------------------------------------------------------------------------

Task* KarateProgressCreate(Task* parent) {
    Task* task = KarateElementCreate(parent, KarateProgressExec, KarateProgressDisp);
    if (task && Flow()) KarateViewOf<KarateViewHead>(task)->id = static_cast<std::uint8_t>(Flow()->round);
    return task;
}

void KarateProgressExec(Task* task) {
    if (!HudStep(task) || !Flow()) return;
    auto* v = KarateViewOf<KarateViewHead>(task);
    if (v->id != static_cast<std::uint8_t>(Flow()->round)) v->id = static_cast<std::uint8_t>(Flow()->round);
}

void KarateProgressDisp(Task* task) {
    const int round = KarateViewOf<KarateViewHead>(task)->id;
    for (int i = 0; i < 5; ++i) HudMatch(i < round ? 20 : 19, 31.0f + 28.0f * static_cast<float>(i), 83.0f, -4.5f);
}

// ---- Gauges ---------------------------------------------------------------------------------------------

Task* KarateUpperGaugeCreate(Task* parent, int side, const float* watched) {
    return GaugeCreate(parent, side, watched, KarateUpperGaugeDisp);
}

Task* KarateLowerGaugeCreate(Task* parent, int side, const float* watched) {
    return GaugeCreate(parent, side, watched, KarateLowerGaugeDisp);
}

void KarateGaugeExec(Task* task) {
    if (!HudStep(task)) return;
    auto* v = KarateViewOf<KarateGaugeView>(task);
    if (v->head.mode == 0) {
        v->shown = v->start;
        v->head.mode = 1;
        return;
    }
    if (v->watched) v->shown = *v->watched;
}

float KarateGaugeLength(const KarateGaugeView* v, float full) {
    // A gauge without a fighter (or a fighter without hit points to start
    // from) shows nothing.
    if (!v || !v->watched || v->start == 0.0f) return 0.0f;
    return v->shown / v->start * full;
}

void KarateUpperGaugeDisp(Task* task) {
    const auto* v = KarateViewOf<KarateGaugeView>(task);
    if (!v->watched) return;
    const bool right = v->head.id != 0;
    float x = right ? 368.0f : 25.0f;
    static const float widths[3] = {16.0f, 215.0f, 16.0f};
    for (int i = 0; i < 3; ++i) {
        HudMatch(7 + i, x, 36.0f, -3.0f);
        x += widths[i];
    }
    const float length = KarateGaugeLength(v, 225.0f), fraction = length / 225.0f;
    if (right) {
        Bar(379.0f, 604.0f, 41.0f, 57.0f, 0.25f, false, 1.0f);
        Bar(379.0f, 379.0f + length, 41.0f, 57.0f, 2.0f / 7.0f, true, fraction);
    } else {
        Bar(261.0f, 36.0f, 41.0f, 57.0f, 0.25f, false, 1.0f);
        Bar(261.0f, 261.0f - length, 41.0f, 57.0f, 2.0f / 7.0f, true, fraction);
    }
}

void KarateLowerGaugeDisp(Task* task) {
    const auto* v = KarateViewOf<KarateGaugeView>(task);
    const bool right = v->head.id != 0;
    if (v->watched) {
        HudMatch(17, right ? 374.0f : 31.0f, 414.0f, -2.7f);
        const float length = KarateGaugeLength(v, 238.0f), fraction = length / 238.0f;
        if (right)
            Bar(373.0f, 375.0f + length, 414.0f, 430.0f, 0.4f, true, fraction);
        else
            Bar(267.0f, 266.0f - length, 414.0f, 430.0f, 0.4f, true, fraction);
    }
    if (!right) return;
    // The frame both lower gauges share.
    static const float xs[7] = {20.0f, 29.0f, 267.0f, 288.0f, 352.0f, 373.0f, 611.0f};
    for (int i = 0; i < 7; ++i) {
        const int frame = 10 + i;
        const int repeats = frame == 11 || frame == 15 ? 17 : 1;
        for (int r = 0; r < repeats; ++r) HudMatch(frame, xs[i] + 14.0f * static_cast<float>(r), 410.0f, -2.4f);
    }
    HudMatch(18, 284.0f, 409.0f, -2.0f);
}

// ---- Bout timer ---------------------------------------------------------------------------------------

bool KarateTimerDigitsShown(int boutPhase, int seconds, std::uint32_t frameCounter) {
    return !(boutPhase == 2 && seconds <= 5 && frameCounter % 20 < 10);
}

void KarateTimerExec(Task* task) {
    if (!HudStep(task) || !Flow()) return;
    KarateViewOf<KarateViewHead>(task)->timer = Flow()->secondsLeft;
}

void KarateTimerDisp(Task* task) {
    HudMatch(0, 276.0f, 29.0f, -4.4f);
    const int seconds = KarateViewOf<KarateViewHead>(task)->timer;
    const int phase = Flow() ? Flow()->boutPhase : 0;
    if (!KarateTimerDigitsShown(phase, seconds, GameFrameCount)) return;
    KarateDrawFrame(KarateDigitFrames, KarateDigitFrameCount, seconds / 10 % 10, 296.0f, 65.0f, 1.0f, 1.0f, -3.4f);
    KarateDrawFrame(KarateDigitFrames, KarateDigitFrameCount, seconds % 10, 317.0f, 65.0f, 1.0f, 1.0f, -3.4f);
}

// ---- Name plates --------------------------------------------------------------------------------------

Task* KarateNamePlateCreate(Task* parent, int side, Task* pet) {
    if (!parent || !pet) return nullptr;
    const std::uint8_t* record = AL_PetRecordOf(pet);
    Task* task = KarateElementCreate(parent, KarateNamePlateExec, KarateNamePlateDisp);
    if (!task) return nullptr;
    // A pet without a name has no plate.
    if (!record || AL_NameLength(record + PetOff::Name, 0) == 0) {
        TaskFree(task);
        return nullptr;
    }
    auto* v = KarateViewOf<KarateNamePlateView>(task);
    v->head.id = static_cast<std::uint8_t>(side);
    v->pet = pet;
    v->x = side ? 608.0f : 33.0f;
    v->y = 60.0f;
    return task;
}

void KarateNamePlateExec(Task* task) { HudStep(task); }

void KarateNamePlateDisp(Task* task) {
    const auto* v = KarateViewOf<KarateNamePlateView>(task);
    const std::uint8_t* record = AL_PetRecordOf(v->pet);
    if (!record) return;
    AL_DrawNameStr(v->head.id ? 1 : -1, record + PetOff::Name, v->x, v->y, 19.2f, 0xFFFFFFFFu, 0);
}
