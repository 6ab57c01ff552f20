#pragma once
// QEV: a placed ground robot on treads that wanders inside its territory,
// spots a player, winds up and charges in a straight dash on jet flames, then
// brakes and turns back to wandering. Five variants: two chargers, a passive
// one, a bomber that stands and lobs bombs, and a heavy charger that throws a
// touching player back.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    QevInit = 0,
    QevWander = 1,
    QevTurn = 2,
    QevWindUp = 3,
    QevDash = 4,
    QevBrake = 5,
    QevBomber = 6,
    QevPassive = 7,
    QevRecoil = 8,
    QevFall = 9,
    QevIdle = 10,
    QevDefeated = 11,
};
inline constexpr std::uint8_t QevHeavy = 4;
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t QevPoints = 100;
// Frames of the wind-up, and the longest dash.
inline constexpr int QevWindUpFrames = 100;
inline constexpr int QevDashFrames = 180;

// The variant of a placement's parameter x (integer part; outside 0..4 read as 0).
std::uint8_t QevVariant(float parameterX);
// A new wander target around home (a fifth of the territory radius), and
// the heading to it in targetAngle.
void QevNewWanderTarget(const TaskWork* work, EnemyWork* e);

void QevExec(Task* task);
void QevDisplay(Task* task);

inline constexpr ObjectListRow QevObjectRows[3] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, QevExec, "E QEV"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 360000.0f, QevExec, "E QEV_F"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 40000.0f, QevExec, "E QEV_N"},
};

// The keepers of "E_QEVTEX" and "E_T_QEVTEX" while loaded, else null.
extern Task* QevTexKeeper;
extern Task* QevTexKeeperT;
