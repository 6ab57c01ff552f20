#pragma once
// The enemy laser: it charges at the muzzle (its parent told so every frame),
// grows into a beam, flies until it touches something or the land, bursts
// and ends. The enemy that made it may re-aim it while it charges.
#include "src/Enemy/Enemy.h"

#include <cstdint>

extern Task* EnemyLaserTexKeeper;
extern KwTexList EnemyLaserTexList;

enum : std::uint8_t {
    EnemyLaserCharging = 0,
    EnemyLaserGrowing = 1,
    EnemyLaserFlying = 2,
    EnemyLaserSpent = 3,
    EnemyLaserDone = 4,
};
// The parent's TaskWork flag raised in every charging frame.
inline constexpr std::uint16_t EnemyLaserChargeFlag = 0x800;

void EnemyLaserTexLoad();
void EnemyLaserCreate(Task* parent, const float* position, float length, const float* velocity);
void EnemyLaserCreateCharged(Task* parent, const float* position, float length, const float* velocity);
void EnemyLaserAim(Task* parent, const float* position, const float* velocity);
void EnemyLaserExecutor(Task* task);
void EnemyLaserDisplay(Task* task);
// The longest the beam grows (half the create's length).
float EnemyLaserMaxLength(const EnemyWork* e);
