// The parts of the two-player specials every family shares.
#include "src/figure/tavik/TwoPlayerShared.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

#include <cmath>

namespace {

// Holds what the two-player specials have in common: their task and work, the frame count with its
// mashing, the checks that a player still plays, and the cover with the seconds left. The count
// and the character lookup both rest on TwoPlayerWorkOf, so a dying player stops the count and
// yields no work from that moment. The cover changes the shared blend word, viewport and HUD
// offset, and sets them back before it returns.
constexpr std::uint32_t TwoPlayerCountedButtons = 0x306FE;
constexpr int TwoPlayerDefaultBlend = 37;
constexpr float TwoPlayerCoverDepth = -0.4999f;

// The stretch against a 640 x 480 layout: 1280 x 720 gives 2 / 1.5 = 1.33. An unset screen size
// gives 1, which means no correction.
float TwoPlayerAspect() {
    if (ScreenWidth <= 0.0f || ScreenHeight <= 0.0f) return 1.0f;
    return (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f);
}

void TwoPlayerBlend(int selector) {
    // The selector fills the top six bits; the lower 26 keep their other settings.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (static_cast<std::uint32_t>(selector & 0x3F) << 26);
}

} // namespace

Task* TwoPlayerTask(int level, const char* name, void (*exec)(Task*)) {
    Task* task = TaskCreateWithWork(level, name, exec, TaskWithAuxWork);
    // A task without work is freed here, so callers need to test only one pointer.
    if (task && !task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

TwoPlayerWork* TwoPlayerWorkIn(Task* task) {
    return task && task->auxWork ? TaskWorkView<TwoPlayerWork>(task->auxWork) : nullptr;
}

int TwoPlayerDuration(int base, int catchUpLevel, const TwoPlayerLongerLevels& levels) {
    if (catchUpLevel == levels.longest) return base + 1200;
    if (catchUpLevel == levels.longerA || catchUpLevel == levels.longerB) return base + 600;
    return base;
}

int TwoPlayerMash(int player) {
    if (player != 0 && player != 1) return 0;
    return (PadStates[player].pressed & TwoPlayerCountedButtons) ? 5 : 0;
}

TaskWork* TwoPlayerWorkOf(int player) {
    if (TaskLevelsFreeing) return nullptr;
    Task* task = PlayerTaskAt(player);
    return task && !TaskIsDying(task) ? PlayerTaskWorks[player] : nullptr;
}

CharacterWork* TwoPlayerCharacterOf(int player) {
    return TwoPlayerWorkOf(player) ? PlayerCharacterWorks[player] : nullptr;
}

bool TwoPlayerStageEnding() { return StageCleared == 1; }

bool TwoPlayerPoseShown() { return VictoryPoseMask != 0; }

// The count moves even on the step that returns false, but not when the opponent is gone. At limit
// 600 a count of 599 goes on and 600 stops.
bool TwoPlayerCount(std::uint16_t& counter, int opponent, int limit) {
    if (!TwoPlayerWorkOf(opponent)) return false;
    const int before = counter;
    counter = static_cast<std::uint16_t>(before + 1);
    return before < limit && !TwoPlayerStageEnding();
}

void TwoPlayerControls(int player, bool on) {
    for (int p = 0; p < 2; ++p) {
        if (player == p || (player != 0 && player != 1)) PlayerControl[p] = on ? 1 : 0;
    }
}

int TwoPlayerSecondsLeft(int frames) {
    if (frames <= 0) return 0;
    // 61 frames give 120 / 60 = 2, and 60 frames give 1.
    return (frames + 59) / 60;
}

float TwoPlayerSecondsX(int player, int value) {
    float x = player == 0 ? 128.0f : 448.0f;
    if (value < 10) x -= 32.0f;
    // Moves x outward from the centre at 320. For player 0 showing 7 at 1280 x 720, x is 96, goes
    // out by 74.7 to 21.3, and the wide-screen step below makes it 46.3.
    x += (x - 320.0f) * (TwoPlayerAspect() - 1.0f);
    if (ScreenHeight > 0.0f && ScreenWidth / ScreenHeight >= 1.6f) x += 25.0f;
    return x;
}

bool TwoPlayerOnScreenOf(int player) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    return TwoPlayerMode ? screen == player : true;
}

void TwoPlayerCoverDraw(int player, std::uint32_t colour, int blendSelector, bool translucent, int seconds) {
    const bool split = SplitScreen != 0;
    // The quad is laid out in whole-screen coordinates, so a split viewport would misplace it.
    if (split) {
        SaveViewport();
        ResetViewport();
    }
    const float a = TwoPlayerAspect();
    const float outer = (a - 1.0f) * 320.0f;
    // In the 640 x 480 layout (not the back buffer's pixels), the outer edges
    // moved out by the aspect correction.
    float left = -outer, right = 640.0f + outer;
    if (TwoPlayerMode) {
        if (player == 0) right = 320.0f;
        else left = 321.0f;
    }
    const float bottom = 480.0f;
    const KwColorVertex quad[4] = {
        {left, 0.0f, TwoPlayerCoverDepth, colour},
        {left, bottom, TwoPlayerCoverDepth, colour},
        {right, 0.0f, TwoPlayerCoverDepth, colour},
        {right, bottom, TwoPlayerCoverDepth, colour},
    };
    TwoPlayerBlend(blendSelector);
    kwDrawPolygon2D(translucent ? 1 : 0, 4, quad);
    TwoPlayerBlend(TwoPlayerDefaultBlend);
    // A negative count leaves the number out; 0 is still drawn.
    if (seconds >= 0) {
        NumberDesc desc{};
        desc.flags = 9;
        desc.max = 99;
        desc.value = static_cast<std::uint32_t>(seconds);
        desc.x = TwoPlayerSecondsX(player, seconds);
        desc.y = 224.0f;
        desc.scale = 2.0f;
        desc.colour = 0xFF8080FFu;
        // The number sits on the screen itself, not below the play HUD's offset.
        const float offset = HudOffsetY;
        HudOffsetY = 0.0f;
        DispNumber(desc);
        HudOffsetY = offset;
    }
    if (split) RestoreViewport();
}

void EffectTargetCentre(int player, KwVector* out) {
    if (!out) return;
    // A number outside the array gives no character work and falls through to the position lookup
    // below.
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (cw) {
        *out = cw->bodyPoints[cw->characterId == 6 || cw->characterId == 7 ? 4 : 6];
        return;
    }
    const TaskWork* pw = PlayerTaskWorkAt(player);
    *out = pw ? KwVector{pw->position.x, pw->position.y, pw->position.z} : KwVector{0.0f, 0.0f, 0.0f};
}
