#pragma once
// The enemy bomb: thrown or dropped, it flies under gravity, bounces, can be
// carried by a player (two kinds), ticks a quickening fuse once it rests and
// explodes into a growing blast. Kind 4 is a ring in disguise.
#include "src/Enemy/Enemy.h"

#include <cstdint>

extern Task* EnemyBombTexKeeper;
extern KwTexList EnemyBombTexList;

// Modes.
enum : std::uint8_t {
    EnemyBombFlying = 0,
    EnemyBombResting = 1,
    EnemyBombExploding = 2,
    EnemyBombColumn = 3,
    EnemyBombHeld = 4,
    EnemyBombDone = 5,
};
// Create modes.
enum : int { EnemyBombThrow = 0, EnemyBombDrop = 1, EnemyBombHold = 2, EnemyBombBlastNow = 3 };
// TaskWork flag of a carried bomb; the blast's player-hit mark (task spare word and parent flags).
inline constexpr std::uint16_t EnemyBombHeldFlag = 0x8000;
inline constexpr std::uint16_t EnemyBombHitPlayer = 0x200;

void EnemyBombTexLoad();
Task* EnemyBombCreate(Task* parent, const float* position, int kind, int mode);
// A scattered ring where a bomb would have been (10 lower, turned toward the
// nearest player), counted in the stage's ring totals; null when no task could be had.
Task* EnemyBombDropRing(const float* position);
void EnemyBombExecutor(Task* task);
void EnemyBombDisplay(Task* task);
void EnemyBombImpactDisplay(Task* task);
void EnemyBombBlinkDisplay(Task* task);
void EnemyBombColumnDisplay(Task* task);
void EnemyBombRingDisplay(Task* task);
// The thrown bomb's forward speed toward a player `distance` away.
float EnemyBombThrowSpeed(float distance);
// The model scale factor (the fourth kindData word).
float EnemyBombScaleFactor(const EnemyWork* e);
