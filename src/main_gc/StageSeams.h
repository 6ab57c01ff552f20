#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage flow: services of the game's subsystems that are
// not built yet (the object framework's message windows, small animals and fog
// manager; the player and the characters; the enemies) that the
// mode machine, the stage lifecycle, the in-game state machine and the play frame
// call. Each entry is a placeholder with the behaviour the
// flow relies on (mostly nothing). The issue that builds the owning subsystem
// replaces the call sites with its real service and deletes the entry here and
// its body in StageSeams.cpp.
// ============================================================================
#include <cstdint>

struct Task;

namespace sseam {

// ---- object framework: message windows ----------------------------------------------------
void SaveMessageStep();               // states 22 to 26: the save message windows

// ---- players and characters --------------------------------------------------------------------
using CharacterLoader = void (*)(int slot);
// The loader of character id 0..7 (runner, rival runner, sidekick, villain, hunter,
// rival hunter, sidekick's walker, villain's walker).
CharacterLoader CharacterLoaderFor(int id);
Task* PlayerTask(int slot);
void PlayerTaskFree(int slot);
void PlayerArraysClear();
void PlayerCommonMotionsLoad();
void PlayerCommonMotionsFree();
void PlayerResetAfterMiss(int slot);
extern std::uint8_t KartFlag;
void TreasureHuntFlags(int mission, bool restart);

// ---- objects, enemies ----------------------------------------------------------------------------
void EnemyTableReset();
void EnemyGroupClear();
void MinimalLoad();
void MinimalFree();
void SmallAnimalCountClear();

// ---- fog manager (object framework) --------------------------------------------------------------------
// The fog and light stage-number copy set to the stage and the manager's three fog
// switches cleared (the caller clears the library's fog lock itself).
void FogStageReset(int stage);

} // namespace sseam
