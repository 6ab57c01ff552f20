#pragma once
// The enemy bullet: a small glowing shot that flies straight along its
// velocity, leaves a fading trail, bursts on contact or on the land, and ends.
#include "src/Enemy/Enemy.h"

#include <cstdint>

extern Task* EnemyBulletTexKeeper;
extern KwTexList EnemyBulletTexList;

void EnemyBulletTexLoad();
void EnemyBulletCreate(Task* parent, std::uint8_t land, const float* position, const float* velocity);
void EnemyBulletExecutor(Task* task);
void EnemyBulletDisplay(Task* task);
void EnemyBulletPuffExec(Task* task);
void EnemyBulletPuffDisplay(Task* task);

// Bullet modes.
enum : std::uint8_t { EnemyBulletFlying = 0, EnemyBulletSpent = 1, EnemyBulletDone = 2 };
