#pragma once
// Shared inside the player core by its effect tasks and its connection.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerEffectFade.h"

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

// An effect task whose work is a zeroed record of `bytes` from the game
// allocator, freed with the task (null when either cannot be had).
Task* PlayerEffectTaskWithRecord(int level, TaskFunc exec, const char* name, std::size_t bytes, int line);
void* PlayerEffectRecordOf(Task* task);

// The pose effect of a model kind (false when it has none or it is not loaded).
bool PlayerPoseEffectOf(int modelKind, KwObject** model, const KwMotion** motion);
