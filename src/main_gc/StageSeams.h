#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage flow: services of the game's subsystems that are
// not built yet (the object framework's message windows and small animals; the
// enemies; kart racing) that the mode machine, the stage lifecycle, the in-game
// state machine and the play frame call. Each entry is a placeholder with the behaviour the
// flow relies on (mostly nothing). The issue that builds the owning subsystem
// replaces the call sites with its real service and deletes the entry here and
// its body in StageSeams.cpp.
// ============================================================================
#include <cstdint>

struct Task;

namespace sseam {

// ---- object framework: message windows ----------------------------------------------------
void SaveMessageStep();               // states 22 to 26: the save message windows

// ---- kart racing ----------------------------------------------------------------------------------
extern std::uint8_t KartFlag;

// ---- objects, enemies ----------------------------------------------------------------------------
void EnemyTableReset();
void EnemyGroupClear();
void MinimalLoad();
void MinimalFree();
void SmallAnimalCountClear();

} // namespace sseam
