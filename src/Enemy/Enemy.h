#pragma once
// What the rest of the game uses of the enemies: the group counts that stage
// objects read (a count of 0: every enemy of that group is defeated or gone),
// the trigger mask of the waiting enemies, and the table reset that every stage
// start and restart asks for.
//
// The stage flow sits below the enemies: it reaches the reset through its
// subsystem hooks (StageSubsystems, src/main_gc/Game.h), which EnemyRegister
// fills when the program registers its built-in subsystems.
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
