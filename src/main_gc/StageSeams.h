#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage flow: services of the game's other subsystems
// (save messages, story tables, players and characters,
// enemies, objects and the fog manager and the screen tint) that
// the mode machine, the stage lifecycle, the in-game state machine and the play frame call, and
// that are not built yet. Each entry is a placeholder with the behaviour the
// flow relies on (mostly nothing). The issue that builds the owning subsystem
// replaces the call sites with its real service and deletes the entry here and
// its body in StageSeams.cpp.
// ============================================================================
#include <cstdint>

struct Task;

namespace sseam {

// ---- save file ---------------------------------------------------------------------------
extern std::uint8_t SaveSubState;
void SaveMessageStep();               // states 22 to 26: the save message windows
extern std::int32_t CardResult;       // the card slot of the last save (-2, -1: none)
bool KindFourUnlocked();              // both kind-4 flags of the progress data set

// ---- HUD, title card, timers, pause menu, results ---------------------------------------
// The "PRESSSTART" list of text languages 0 and 1 drawn by the demo prompt.
void PressStartDraw();

// ---- story and mini events ----------------------------------------------------------------
void InterpolationTablesBuild();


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
void PlayersTwoPlayerStart();
extern std::uint8_t KartFlag;
void TreasureHuntFlags(int mission, bool restart);
extern std::int32_t LonePlayerIndex;  // nonzero while only one player's task runs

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

// ---- two-player banner and screen tint -------------------------------------------------------------------
// The first picture of the banner list drawn as a screen sprite with fog off; its
// place and size come with the two-player screens.
void TwoPlayerBannerDraw();
// The four screen-tint bytes that the pause and the stage-63 miss save, set and
// restore; the library's per-frame brightness keeps no such bytes.
void ScreenTintSave();
void ScreenTintSet(int red, int green, int blue);
void ScreenTintRestore();

} // namespace sseam
