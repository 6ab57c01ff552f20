// Small effect and sound tasks tied to a player: water ripples and splashes,
// the fading afterimage, delayed and looping sound effects.
#include "src/player/PlayerEffectInternal.h"
#include "src/player/PlayerInternal.h"

#include "src/OBJECT/Object.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

float EffectRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

int EffectPlayerOf(const CharacterWork* cw) {
    const int p = cw ? cw->playerNumber : -1;
    return p >= 0 && p < PlayerCount && PlayerCharacterWorks[p] == cw ? p : -1;
}

} // namespace

// ---- Water -------------------------------------------------------------------------------------

void PlayerWaterRipple(int player, const KwVector& surface) {
    if (player < 0 || player >= PlayerCount || !StageHooks.waterRipple) return;
    const TaskWork* work = PlayerTaskWorks[player];
    const CharacterWork* cw = PlayerCharacterWorks[player];
    if (!work || !cw) return;
    if (surface.y > work->position.y + cw->physics.height) return;  // over the head: no ripple
    if (VecIsZero(cw->localVelocity)) return;
    if (EffectRandom() <= 0.85f) return;
    const float at[3] = {surface.x, surface.y, surface.z};
    const float parameters[3] = {0.03f - 0.005f * cw->localVelocity.y, 0.0f, 0.85f};
    StageHooks.waterRipple(at, parameters, 0.1f * cw->physics.collisionRadius);
}

void PlayerSplash(int player, const KwVector& position) {
    if (player < 0 || player >= PlayerCount || !StageHooks.splash) return;
    const CharacterWork* cw = PlayerCharacterWorks[player];
    Task* task = PlayerTasks[player];
    if (!cw || !task || !task->velocityWork) return;
    if (VecLength(cw->localVelocity) <= 1.0f) return;
    const float above = position.y - cw->groundHeight;
    float size = 0.0f;
    if (above > 8.0f) {
        switch (cw->characterId) {
        case 2: size = 0.8f; break;
        case 3: size = 2.0f; break;
        case 6:
        case 7: size = 3.0f; break;
        case 0:
        case 1:
        case 4:
        case 5: size = above; break;
        default: break;
        }
    }
    const float at[3] = {position.x, position.y, position.z};
    StageHooks.splash(at, nullptr, size, 0.5f * VecLength(PlayerVelocityOf(task->velocityWork)->velocity));
    SeRequestAt(0x7001, at, nullptr, 0, 0);
}

void PlayerEffectWaterRippleHook(CharacterWork* cw, const KwVector& surface) {
    PlayerWaterRipple(EffectPlayerOf(cw), surface);
}

void PlayerEffectSplashHook(CharacterWork* cw, const KwVector& at) { PlayerSplash(EffectPlayerOf(cw), at); }
