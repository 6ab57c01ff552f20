#pragma once
// Shared inside the player core by its effect tasks and its connection.
#include "src/player/PlayerCore.h"

// The face's water hooks: the character's player, then the core's effect.
void PlayerEffectWaterRippleHook(CharacterWork* cw, const KwVector& surface);
void PlayerEffectSplashHook(CharacterWork* cw, const KwVector& at);

// The works of the delayed and the looping sound tasks.
struct DelayedSeWork {
    std::int32_t effect;
    std::int32_t framesLeft;
};
struct LoopSeWork {
    std::int32_t effect;
    std::int32_t player;
    std::int32_t action;
};
