#pragma once
// E 1000: a twin-barrel robot. Kind 0 stands on its spot and rises into its
// ready pose to fire bursts from both barrels when a player comes near; kind 1
// hovers on a thruster, cruising around home, chasing and firing the same
// bursts. The barrels' pitch and their muzzles come from the display's node hook.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    E1000Init = 0,
    E1000Idle = 1,
    E1000Ready = 2,
    E1000Cruise = 3,
    E1000Attack = 4,
    E1000Hit = 5,
    E1000Remove = 6,
};
// TaskWork flags.
inline constexpr std::uint16_t E1000Outside = 0x1000;
inline constexpr std::uint16_t E1000PlayerNear = 0x2000;
// Motion entries.
enum : std::int8_t {
    E1000EntryIdle = 0,
    E1000EntryRise = 1,
    E1000EntryReady = 2,
    E1000EntryFire = 3,
    E1000EntryLower = 4,
    E1000EntryFlyIdle = 5,
    E1000EntryFlyReady = 6,
    E1000EntryFlyFire = 7,
};

// The record in the task's fourth work slot.
struct E1000Work {
    std::int16_t wanderCount;
    Angle barrelPitch;
    KwVector headA;
    KwVector headB;
    KwVector muzzle[2];
};
inline E1000Work* E1000WorkOf(Task* task) { return task ? reinterpret_cast<E1000Work*>(task->auxWork) : nullptr; }

// The kind's words of the common record.
struct E1000Data {
    float bulletSpeed;
    Angle bob;
};
inline E1000Data* E1000DataOf(EnemyWork* e) { return EnemyKindView<E1000Data>(e->kindData); }

void E1000Exec(Task* task);
void E1000Display(Task* task);
// Fires barrel 0 or 1 at the nearest live player; false (no shot) when none lives.
bool E1000FireBarrel(Task* task, int barrel);
// The muzzles the node hook writes for a barrel pitch of 0 (the set-up's seed).
void E1000SeedMuzzles(Task* task);

inline constexpr ObjectListRow E1000ObjectRows[2] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, E1000Exec, "E 1000"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 640000.0f, E1000Exec, "E 1000"},
};

extern Task* E1000TexKeeper;
// The "E_1000TEX" list (three textures) the body, barrels and thruster draw with.
extern KwTexList E1000TexList;
