#pragma once
// The stage modules: every action stage is a module of the module table with a
// start, an end and a per-frame function, plus its own objects. The starts share
// one set of steps (below), each stage calling the ones it needs in its own order
// with its own values; the ends undo them in reverse.
//
// The program registers each built stage's module once, from the one built-in
// module list (platform/app/BuiltInModules.cpp); the module table then finds
// each by its row name.
#include "src/OBJECT/FogTask.h"
#include "src/StageModule/BgClip.h"
#include "src/StageModule/BgmStart.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cstddef>
#include <cstdint>


// ---- What a stage keeps between its start and its end -------------------------------------

// One row of a stage's motion table: the player motion slot it fills, the
// number of model nodes the motion drives, the motion. Ended by slot -1.
using StageMotionRow = DataMotionRow;

// The module's records; every pointer is cleared when its object is freed.
struct StageModuleState {
    SetFile* placement;
    Task* background;
    // The motion slots this stage filled (only those are emptied again).
    std::uint8_t filledMotionSlots[PlayerMotionSlots];
};
extern StageModuleState CurrentStageState;

// ---- The start steps ------------------------------------------------------------------------

// Land: the table of the stage number from the data library; its draw distance is
// written before it is handed over (the hand-over copies the header), then it goes to
// the land manager or, with `queue`, to the depth-sorted land queue of 128. 0 when the
// data library has no such table: one diagnostic, and the stage runs without land.
// (A stage that keeps a land texture list looks it up itself, checked the same way.)
int StageLandStart(int stage, float drawDistance, bool queue);
// The land step with every choice a stage makes: the draw distance (scaled by the
// two-player factor in two-player play) written before the hand-over; the
// depth-sorted queue of `capacity` with the height-band light picking switched
// on after it, or the land manager with its point lights on. 0 without a table
// (one diagnostic).
struct StageLandForm {
    float drawDistance;
    float twoPlayerFactor;  // 1: the same distance in both modes
    bool queue;             // the draw-queue form (else the land manager, lit)
    std::int32_t capacity;  // of the draw queue (128 unless the stage says otherwise)
};
int StageLandStartAs(int stage, const StageLandForm& form);
// The unlit land form: the land manager over the stage's table with the point
// lights off, and, with a capacity above 0, the depth-sorted draw queue of that
// capacity beside it, holding no land. 0 without a table (one diagnostic).
int StageLandStartUnlit(int stage, std::int32_t queueCapacity);
// Loads the object archives, then the background archives, each linked to its groups.
void StageTexturesLoad(const TexArchivePair* objects, TexList* const* const* objectGroups,
                       const TexArchivePair* background, TexList* const* const* backgroundGroups);
void StageTexturesRelease(const TexArchivePair* objects, TexList* const* const* objectGroups,
                          const TexArchivePair* background, TexList* const* const* backgroundGroups);
// Placement: the two files by name (null names: the stage number's default names), kept
// in CurrentStageState, and the placement task over the object list. 0 when the files
// are missing (one diagnostic; the stage runs without placed objects).
int StagePlacementStart(const ObjectList* list, const char* nameS, const char* nameU, std::uint32_t capacity);
void StagePlacementEnd();
// The particle core when none exists.
void StageParticleCoreStart();
// The background task "BgExec" at level 1 with the empty exec, a TaskWork and the
// display given; null (and no task) when the work cannot be had.
Task* StageBackgroundCreate(TaskFunc display);
// A texture-list group is read up to its first empty entry. The stages put
// their lists into fixed entries of a group, some of which stay empty (a list
// the data library lacks, or one the stage fills no more); this closes the
// lists up over the empty entries, in order, and empties the rest, so that
// every list is linked. `entries` counts the group's entries, its closing
// empty entry included.
void StageTexGroupClose(TexList** group, std::size_t entries);
template <std::size_t N> void StageTexGroupClose(TexList* (&group)[N]) { StageTexGroupClose(group, N); }
// A texture list of the stage's land from the data library, with one
// diagnostic naming the stage when the library holds none (null then).
TexList* StageLandTexList(int stage, const char* name);
// Scene lights: A into entries 0, 2 and 3, B into entry 1; the light selectors cleared,
// light mode 2; then the stage's light file.
void StageLightsStart(const LightEntry& a, const LightEntry& b, const char* lightFile);
// Scene lights, the selector form: the light selectors cleared and light mode
// 2, the entries left as they are; then the stage's light file.
void StageLightsSelectorStart(const char* lightFile);
// The music volume step: a playing player drops to -999 (clamped to -960) and fades to
// -55 (mono output) or 0.
void StageMusicVolumeStart();
// The stage's music now, or deferred to the story event opening the stage.
void StageMusicStart(const char* name);
// The music step of the stages that fade in: the demo's track ("t9_" with the
// demo character's five-letter short form and ".adx") in demo playback, the
// two-player name in two-player mode (none: the music task starts it), else the
// one-player name; a fade-in to full level, then played or kept for the story
// event. The name chosen (null when none).
const char* StageMusicChoose(const char* onePlayer, const char* twoPlayer, const char* demoShortForm);
void StageMusicFadeInStart(const char* onePlayer, const char* twoPlayer, const char* demoShortForm);

// The fall-death watcher over the stage's zone table.
void StageFallDeathStart(const KillZoneRow* zones);
// The per-frame fall-out check: while the fall-death watcher exists and plays no
// miss, each player below `height` (and not already dead) misses. How many did.
int StageFallOutCheck(float height);
// Fills the stage's motion slots (rows the table already holds keep theirs).
void StageMotionsRegister(const StageMotionRow* rows);
// Empties the slots this stage filled; every player's blend ends first, its next
// motion change is made without a cross-fade, and it stands (unless held in the
// victory pose).
void StageMotionsRelease(const StageMotionRow* rows);
// Fog on and the stage's fog file under the fog manager, applied at once unless fog
// changes are locked.
void StageFogFileStart(const char* fogFile);
// The fog-off start: the fog manager over the stage's fog file, then fog switched
// off for the start (mode 0 with the stored near, far and colour, unless locked).
void StageFogFileStartOff(const char* fogFile);
// The same with the stage's variant files: the manager without a file, each
// file read into its record, fog off.
void StageFogVariantsStartOff(const char* const* fogFiles, FogFile* const* records, int count);
// The end's: the fog manager stops and fog goes off (unless fog changes are locked).
void StageFogEnd();
// Hints: the guide-robot texts "mh" + the four-digit stage number; with `hintBox` also
// the hint-box texts "bh" + the number (when none is loaded yet).
void StageHintsStart(int stage, bool hintBox);
void StageHintsEnd();
// The module hooks: slot 0 opens the message window, 1 to 3 the object trails, the rest
// empty.
void StageModuleHooksFill();
// The sound bank "se_<code>.mlt" style file name with its descriptor table.
void StageSoundBankLoad(const char* bankFile, const SeTable* table);
// The particle core of the stage freed.
void StageParticleCoreEnd();
// The land manager task freed when one exists.
void StageLandEnd();


// ---- Dynamic land size classes -------------------------------------------------------------

// The size class bits of a dynamic land entry by its radius: none above the
// first bound, 0x20000000 above the second, 0x40000000 above the third, else
// 0x60000000. Stage objects use one of two tables of bounds: the wide one of
// large course pieces, the narrow one of small solid pieces (walls, train
// cars, the turntable, gravestones).
struct LandSizeBounds {
    float none, large, medium;
};
inline constexpr LandSizeBounds LandSizeWide = {200.0f, 100.0f, 30.0f};
inline constexpr LandSizeBounds LandSizeNarrow = {20.0f, 10.0f, 3.0f};
std::uint32_t LandSizeClass(float radius, const LandSizeBounds& bounds);
