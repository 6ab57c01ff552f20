#pragma once
// The effects the two-player specials start: the speed-up glow, the wind
// cutter, the hearts, the spears, the thunder, the black waves and the
// time-stop effect. The specials' managers, not the effects, hurt the
// opponent. (The dizzy stars are the character effects' ConfuStarCreate.)
//
// Each goes through TwoPlayerEffectHooks, which the walker effects' library
// fills at program start (WalkerEffectsConnect); an empty slot makes nothing.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct TwoPlayerEffectHookTable {
    void (*ectoplasm)(int player);
    void (*thunder)(int victim);
    void (*windCutter)(int victim, int attacker);
    void (*stormingHeart)(int attacker, int victim, float rate);
    void (*vorraSpear)(int attacker, int victim);
    void (*kissHeart)(int player);
    void (*timeStop)(int owner);
    Task* (*blackWave)();
};
extern TwoPlayerEffectHookTable TwoPlayerEffectHooks;

// The glow around a sped-up player.
void EctoplasmAuraCreate(int player);
// The lead's blades and rings on the victim.
void WindCutterEffectCreate(int victim, int attacker);
// The pink girl's heart storm aimed at the victim.
void StormingHeartCreate(int attacker, int victim, float rate);
// The rival's spears.
void VorraSpearCreate(int attacker, int victim);
// One heart from the pink girl's mouth as her flash starts.
void KissHeartCreate(int player);
// The time stop's effect around its owner.
void TimeStopEffectCreate(int owner);
// The treasure hunter's thunder on the victim.
void ThunderCreate(int victim);
// The generator of the rival hunter's black waves (its work zeroed; the caller
// fills attacker, victim, waves and position); null when none could be had.
Task* BlackWaveCreate();

// The black-wave generator's work, in the task's third work record.
struct BlackWaveGenerator {
    std::uint8_t attacker;  // whose effect sprites the waves show
    std::uint8_t victim;    // the generator ends when this player's task is gone
    std::int16_t wavesLeft;
    std::int16_t countdown;
    KwVector position;
};
inline BlackWaveGenerator* BlackWaveGeneratorOf(Task* task) {
    return task && task->extraWork ? TaskWorkView<BlackWaveGenerator>(task->extraWork) : nullptr;
}
