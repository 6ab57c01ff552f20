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

// An effect task whose work is a zeroed record of `bytes` from the game
// allocator, freed with the task (null when either cannot be had).
Task* PlayerEffectTaskWithRecord(int level, TaskFunc exec, const char* name, std::size_t bytes, int line);
void* PlayerEffectRecordOf(Task* task);

// For the draws inside its lifetime: the material blend source alpha over
// inverse source alpha (or `blend`'s fields) and the constant colour (alpha,
// red, green, blue) added to every material colour; the library's state is
// put back as it was found.
class PlayerEffectFade {
public:
    PlayerEffectFade(float alpha, float red, float green, float blue, std::uint32_t blend = 0x94000000u);
    ~PlayerEffectFade();
    PlayerEffectFade(const PlayerEffectFade&) = delete;
    PlayerEffectFade& operator=(const PlayerEffectFade&) = delete;

private:
    std::uint32_t drawFlags_;
    std::uint32_t blendWord_;
    float colour_[4];
};

// The pose effect of a model kind (false when it has none or it is not loaded).
bool PlayerPoseEffectOf(int modelKind, KwObject** model, const KwMotion** motion);
