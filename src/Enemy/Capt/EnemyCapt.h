#pragma once
// The capturing bullet: a bubble that traps the player it touches in the
// captured action and clings to the player, pulsing, until the player breaks
// out; then it shatters into eight pieces. On the land or another contact it
// bursts and fades.
#include "src/Enemy/Enemy.h"

#include <cstdint>

extern Task* EnemyCapturingBulletTexKeeper;
extern KwTexList EnemyCapturingBulletTexList;

enum : std::uint8_t { EnemyCaptFlying = 0, EnemyCaptHolding = 1, EnemyCaptBursting = 2, EnemyCaptDone = 3 };
// The player action that holds a captured player, and the forced-action request that starts it.
inline constexpr std::uint8_t EnemyCaptPlayerAction = 38;
inline constexpr std::uint8_t EnemyCaptForceRequest = 22;
// The parent's TaskWork flag raised on a capture.
inline constexpr std::uint16_t EnemyCaptCaughtFlag = 0x400;

struct EnemyCaptPiece {
    float position[3];
    float velocity[3];
    float size;
    float alpha;
};
inline EnemyCaptPiece* EnemyCaptPieceOf(Task* task) {
    return task ? reinterpret_cast<EnemyCaptPiece*>(task->auxWork) : nullptr;
}

void EnemyCapturingBulletTexLoad();
void EnemyCapturingBulletCreate(Task* parent, const float* position, const float* velocity);
void EnemyCapturingBulletPiecesCreate(const float* position, const Angle* rotation);
void EnemyCapturingBulletExecutor(Task* task);
void EnemyCapturingBulletDisplay(Task* task);
void EnemyCapturingBulletPiecesExecutor(Task* task);
void EnemyCapturingBulletPiecesDisplay(Task* task);
// The size a bubble takes on a player of that character (walkers are larger).
float EnemyCaptSizeFor(int character);
