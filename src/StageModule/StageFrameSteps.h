#pragma once
// The start and end steps of the stage frame that the harbour, facility,
// canyon, base, tomb, temple and two-player modules (stages 10, 11, 16, 23,
// 25, 26, 28, 49 and 55) share beyond the common steps of StageModule.h: the
// clear colour with the stage's clip task, the level-0 fog task, the footstep
// child of the background task, the shared smoke tasks, the splash textures,
// the hunt's hint texts, the hunt-piece look of one-player play, the block-map
// flag and the fog state at start.
//
// Which stage makes which of these is data: one option row per stage.
#include "src/StageModule/BgClip.h"
#include "src/task/Task.h"

#include <cstdint>

struct HintFile;
struct GemStyleRecord;

// ---- The option rows -----------------------------------------------------------------------

// The fog state a start leaves: switched off, switched on, or as the fog
// records left it.
enum class StageFogAtStart : std::uint8_t { Untouched, Off, On };

// How a stage's start builds its land.
enum class StageLandKind : std::uint8_t { Manager, Queue };

// The per-frame function a stage runs.
enum class StageFrameExec : std::uint8_t { FogKeepAlive, Empty, Own };

// The hint files a start loads.
inline constexpr std::uint8_t StageHintsGuide = 1;  // "mh" + number
inline constexpr std::uint8_t StageHintsBox = 2;    // "bh" + number
inline constexpr std::uint8_t StageHintsHunt = 4;   // "eh" + number

struct StageFrameOptions {
    std::int16_t stage;
    bool clearColour;          // the clear colour set before the land
    bool clipTask;             // the stage's clip task at level 0 before the land
    StageLandKind land;
    std::int16_t queueCapacity;  // of the draw queue (queued land only)
    bool blockMap;             // loaded with the loading picture after the land
    bool backgroundArchives;
    bool defaultLights;        // copied into the scene lights, the selection reset
    bool pathList;
    bool fogTask;              // the level-0 fog task
    std::int8_t footstepPlayer;  // -1: no footstep child of the background task
    bool fallDeath;
    bool splashTextures;
    std::uint8_t fogFiles;     // loaded into the stage's own records
    bool fogManagerFile;       // one file loaded through the fog manager
    StageFogAtStart fogAtStart;
    bool objectLights;         // the object-light manager
    std::uint8_t hints;        // StageHints* bits
    bool smoke;                // the shared smoke task of player 0
    bool brokenDownSmoke;      // the shared broken-down smoke task
    bool smokeSecondPlayer;    // a second smoke task for player 1 in two-player play
    bool huntLook;             // the stage's hunt-piece look in one-player play
    bool blockMapFlag;         // the block-map flag set after the sound bank
    StageFrameExec exec;
};

// The row of a stage of this frame; null for a stage of another frame.
const StageFrameOptions* StageFrameOptionsOf(int stage);

// ---- Start steps ---------------------------------------------------------------------------

// The clear colour, then the clip task "BgClip" at level 0 with the stage's rule
// of the camera's areas (BgClip.h; null and no task when its work cannot be had).
Task* StageClearColourAndClip(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, BgClipRule rule);

// The level-0 fog task "FogExec": the empty exec, the stage's display, a
// TaskWork. The handle is set now and cleared by the task's destructor; null
// (no task) when the work cannot be had.
Task* StageFogTaskCreate(TaskFunc display, Task** handle);

// The footstep sounds of a player as a child of the background task.
Task* StageFootstepChildCreate(Task* background, int player, std::int32_t firstSound, std::int32_t secondSound);

// The shared smoke tasks the options name, each made once: the smoke of
// player 0, in two-player play also player 1's, and the broken-down smoke.
void StageSmokeStart(const StageFrameOptions& options);

// The hunt's hint texts "eh" + the four-digit number into the handle (null
// when the file is missing).
void StageHuntHintsStart(int stage, HintFile** handle);
// Frees the texts when the handle holds some, and clears it.
void StageHuntHintsEnd(HintFile** handle);

// The stage's hunt-piece look, in one-player play only; the end puts back the
// look the start replaced.
void StageHuntLookSet(const GemStyleRecord& look);
void StageHuntLookRestore();

// The flag that a loaded block map sets, for stages whose land has none.
void StageBlockMapFlagSet();

// The fog state of the options: off or on, applied at once unless fog
// changes are locked; untouched leaves the fog as it is.
void StageFogStateAtStart(StageFogAtStart state);

// ---- End steps -----------------------------------------------------------------------------

// Frees a stage task through its handle, only while the handle is still set:
// the runtime may have freed it (and its destructor cleared the handle)
// before the end runs.
void StageTaskFreeHeld(Task** handle);
