// The drowning countdown: started by the frame reset once the head has been
// under water long enough, it plays the warning jingle, shows 5 to 1 above the
// player, drowns it at 720 updates and ends the life at 900. Surfacing before
// 720 ends it.
#include "src/player/PlayerInternal.h"
#include "src/player/PlayerMissInternal.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

namespace {

constexpr std::uint32_t BreathDrownCount = 720;
constexpr std::uint32_t BreathLifeOverCount = 900;

struct BreathWork {
    std::uint8_t player;
    std::uint8_t musicPaused;
    std::uint16_t spare;
    std::uint32_t count;
};

BreathWork* BreathWorkOf(Task* task) { return TaskWorkView<BreathWork>(task->auxWork); }

// The music stays paused while this task lives; its destructor resumes it.
void BreathBgmPauseExec(Task*) {}
void BreathBgmResume(Task*) { BgmResume(); }

int BreathDrownVoice(int modelKind) {
    switch (modelKind) {
    case 0: return 1569;
    case 1: return 1566;
    case 4: return 1302;
    case 5: return 1303;
    default: return -1;
    }
}

void BreathDrown(BreathWork* w) {
    const int p = w->player;
    CharacterWork* cw = PlayerCharacterWorks[p];
    if (PlayerTaskWorks[p]) PlayerForceAction(p, 27, 0);
    if (cw) {
        cw->powerFlags |= PlayerPowerDead;
        const int voice = BreathDrownVoice(cw->modelKind);
        if (voice >= 0) VoiceRequest(2, voice);
    }
    if (!TwoPlayerMode) {
        BgmPause();
        w->musicPaused = 1;
        PauseForbidden = 1;
        if (Task* hold = TaskCreate(2, BreathBgmPauseExec, "plBGMPauseExecutor")) hold->destructor = BreathBgmResume;
        ClockStopped = 1;
    }
    if (const TaskWork* work = PlayerTaskWorks[p]) {
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        SeRequestAt(0x7008, at, nullptr, 0, 0);
    }
}

} // namespace

int BreathCountdownDigit(std::uint32_t count) {
    const int t = static_cast<int>(count) - 360;
    if (t < 0) return 0;
    const int s = t / 60;
    return s <= 4 ? 5 - s : 0;
}

void BreathCounterPFree(Task* task) {
    if (!task || !task->auxWork) return;
    if (!BreathWorkOf(task)->musicPaused) BgmJingleCancel();
}

NumberDesc BreathCountdownNumber(std::uint32_t count, float x, float y, float screenWidth, float screenHeight) {
    NumberDesc number = {};
    const int digit = BreathCountdownDigit(count);
    if (!digit) return number;
    const int t = static_cast<int>(count) - 360;
    const float f = static_cast<float>(t % 60) / 60.0f;
    number.flags = 0x01;
    number.max = 9;
    number.value = static_cast<std::uint32_t>(digit);
    number.x = x;
    number.y = y - 96.0f;
    // Each second's digit grows from 2.0 to 2.6 during its first 0.3 second.
    number.scale = 2.0f * (1.0f + (f < 0.3f ? f : 0.3f));
    number.colour = 0xFFFFFFFF;
    // Narrower digits on wide screens, where the 640 units are stretched wider.
    // A back buffer of no usable size counts as 640 x 480.
    const bool sized = screenWidth > 0.0f && screenHeight > 0.0f;
    number.digitSize = !sized || screenWidth / screenHeight < 1.6f ? 48 : 44;
    number.blend = NumberBlendSourceAlpha;
    return number;
}

void BreathCountdownDisp(Task* task) {
    if (!task || !task->auxWork) return;
    const BreathWork* w = BreathWorkOf(task);
    const TaskWork* work = PlayerTaskWorkAt(w->player);
    if (!BreathCountdownDigit(w->count) || !work || CameraCurrentScreen != w->player) return;
    const KwVector at = {work->position.x, work->position.y, work->position.z};
    float screen[2] = {0.0f, 0.0f};
    kwProjectToScreen(&at, screen);
    const NumberDesc number = BreathCountdownNumber(w->count, screen[0], screen[1], ScreenWidth, ScreenHeight);
    // Drawn unfogged, over whatever fog the stage has; on a split screen inside
    // the drowning player's own half.
    dressdraw::FogOff fog;
    const bool split = TwoPlayerMode != 0;
    if (split) {
        SaveViewport();
        ApplyViewport(kKwViewportRect);
    }
    DispNumber(number);
    if (split) RestoreViewport();
}

void BreathCounterP(Task* task) {
    if (!task || !task->auxWork) return;
    BreathWork* w = BreathWorkOf(task);
    const std::uint32_t n = w->count++;
    const int p = w->player;
    CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    // The player can be freed while the countdown runs (a mini event's hand-back
    // ends it): the countdown ends with it.
    if (StageCleared || !cw || (n < BreathDrownCount && cw->breathCounter < 60)) {
        TaskMarkFree(task);
        return;
    }
    if (n == 0) {
        task->destructor = BreathCounterPFree;
        task->display = BreathCountdownDisp;
        if (!TwoPlayerMode) JinglePlay("timer.adx");
    }
    if (n == BreathDrownCount) BreathDrown(w);
    if (n == BreathLifeOverCount) {
        if (!TwoPlayerMode) StageEndRequest = 2;
        else PlayerMissRestart2P(p);
        TaskMarkFree(task);
    }
}
