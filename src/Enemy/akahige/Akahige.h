#pragma once
// AKAHIGE: a hovering bomber that patrols about its spawn point trailing jet
// puffs, turns to a player who comes into range and, facing them, releases
// the bombs of its rack once per spawn. The bombs drift out, home in on the
// nearest player after a while and burst on the land (or its patrol box).
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

enum : std::uint8_t { AkahigePatrol = 1, AkahigeAttack = 2, AkahigeDefeated = 3, AkahigeRemove = 4 };
// TaskWork flags (0x1000 returning and 0x2000 a player near are the robot helpers').
inline constexpr std::uint16_t AkahigeDown = 0x4000;      // defeated: the rack dies with it
inline constexpr std::uint16_t AkahigeReleased = 0x8000;  // a bomb of the rack started homing
// Bomb modes.
enum : std::uint8_t {
    AkahigeBombCarried = 0,
    AkahigeBombDropped = 1,
    AkahigeBombHoming = 2,
    AkahigeBombBlast = 3,
    AkahigeBombPop = 4,
    AkahigeBombDone = 5,
};

// The patrol record in the task's fourth work slot: the box its bombs use
// instead of the land, when the placement gave one.
struct AkahigePatrolBox {
    std::uint8_t hasBox;
    std::uint8_t attacked;  // this spawn has released its bombs (for a task without a placement)
    float xMax, xMin, yMax, yMin, zMax, zMin;
};
inline AkahigePatrolBox* AkahigeBoxOf(Task* task) {
    return task ? reinterpret_cast<AkahigePatrolBox*>(task->auxWork) : nullptr;
}

// The box of a placement (rotation X and Z words, the scale's fractions);
// hasBox 0 when either word is zero.
AkahigePatrolBox AkahigeBoxFromPlacement(const TaskWork* work);

void AkahigeExec(Task* task);
void AkahigeDisplay(Task* task);
// The rack of the carrier's kind (three bombs, or six for kind 1).
void AkahigeBombCreate(Task* carrier);
void AkahigeBombExec(Task* task);
void AkahigeBombDisplay(Task* task);

inline constexpr ObjectListRow AkahigeObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, AkahigeExec, "E AKAHIGE"},
};

extern Task* AkahigeTexKeeper;
extern KwTexList AkahigeTexList;
