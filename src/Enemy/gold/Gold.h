#pragma once
// The gold enemy: a rare bonus machine that fires nothing. Hidden until a
// player comes into view of it, it spins into sight with a hum, hovers and
// bobs turning to the nearest player under a sweeping search light, and
// after its stay time spins out of sight, gone for good.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    GoldInit = 0,
    GoldHovering = 1,
    GoldHidden = 2,
    GoldAppearing = 3,
    GoldLeaving = 4,
    GoldGone = 5,
    GoldRemove = 6,
};
// TaskWork flag: a player is noticed.
inline constexpr std::uint16_t GoldNoticed = 0x1000;
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t GoldPoints = 1000;

void GoldExec(Task* task);
void GoldDisplay(Task* task);

inline constexpr ObjectListRow GoldObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, GoldExec, "E GOLD"},
};

// The keeper of "E_GOLDTEX" while loaded, else null.
extern Task* GoldTexKeeper;
