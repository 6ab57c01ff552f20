#pragma once
// What the rest of the game uses of the enemies: the group counts that stage
// objects read (a count of 0: every enemy of that group is defeated or gone),
// the trigger mask of the waiting enemies, and the table reset that every stage
// start and restart asks for.
//
// The stage flow sits below the enemies: it reaches the reset through its
// subsystem hooks (StageSubsystems, src/main_gc/Game.h), which EnemyRegister
// fills when the program registers its built-in subsystems.
#include "src/task/Task.h"

#include <cstdint>

// One count of live set-up enemies per group id; entry 255 counts the enemies
// without a hunt group.
inline constexpr int EnemyGroupCount = 256;
extern std::uint8_t EnemyGroupCounts[EnemyGroupCount];
// Bit n set: trigger n of the waiting enemies has fired.
extern std::uint16_t OlvranTriggerMask;

// Zeroes the group counts and the trigger mask.
void EnemyTableReset();

// Installs the enemies' answers in the stage flow's hooks.
void EnemyRegister();

// ---- The common enemy record -------------------------------------------------------------
// An enemy keeps it in its task's second work slot (velocityWork). STAND-IN
// view until the enemies' own set-up is built: only the leading fields the
// players read and write are named; the rest of the record follows them.
struct EnemyWork {
    float velocity[3];
    std::uint32_t scratch[13];
    Task* holder;                // the walker marker that has locked this enemy; null: lockable
    std::int8_t attackerPlayer;  // the player whose homing shot hit it; -1 none
    std::uint8_t groupId;
    std::int8_t kindByte0;
    std::int8_t kindByte1;
    std::int16_t kindWord;
    std::uint16_t flags;
};
// The two flag bits the walkers' lock-on reads.
enum : std::uint16_t {
    EnemyFlagDestroyed = 0x0800,  // counts as a kill for the lock-on bonus
    EnemyFlagNoLockOn = 0x1000,   // never locked on
};
// The record of an enemy task (its own allocation hung in the second work
// slot; null when the task has none).
inline EnemyWork* EnemyWorkOf(Task* task) {
    return task ? reinterpret_cast<EnemyWork*>(task->velocityWork) : nullptr;
}

// ---- The common enemy record's set-up and release ------------------------------------------
// STAND-IN until the enemies' own set-up (enemies I): thin first versions that
// the object framework's child parts already need.
// A zeroed record with no attacker in the task's second work slot, or null
// (the task then ends: its exec becomes TaskFree).
EnemyWork* EnemyWorkInit(Task* task);
// Destructor of tasks with the record: unlinks it from its holder and frees it.
void EnemyDestructor(Task* task);
// The same, and the task's third work slot cleared.
void EnemyWorkRelease(Task* task);
// Destructor of objects that keep plain values in their second and third
// work slots: clears both so that nothing is freed through them.
void ObjStaticWorkDestruct(Task* task);
// The exec of a delayed-sound task: counts its timer down; at 0 waits again
// 6 .. 13 frames and lowers its sub-mode; ends when the sub-mode was 0.
void dmyEnemy(Task* task);
