#pragma once
// The game's main flow, as other subsystems see it: start-up and the frame,
// game modes and states, stage modules, the stage, the play frame, the pad
// records and what the platform spine calls.
#include "graphics/kw/KwObject.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The game's three entry points for the platform (start-up, one frame, shut-down)
// and the reset of the graphics and scene defaults that every mode change runs.
//
// The platform spine reaches them through Game.h (GameStartup, GameRunFrame,
// GameShutdown); GameRunFrame is GameMainFrame.

// Set the first time the mode machine asks to end the program; a later request is not
// passed on. Front-end screens set it too.
extern std::int32_t GameEndLatch;
// GameFrameCount, the identity of the current frame, is a game global (GameGlobals.h).
// The screenshot wanted of the frame now being drawn ("" for none). The app's
// main loop sets it before the last frame of a limited run; the frame hands it
// to the render core just before its present, which writes the back buffer
// there as PNG.
extern std::string ScreenshotRequestPath;
// Presented frames, one per frame.
extern std::uint32_t PresentedFrameCount;
// The stage colour timeline's frame (reset when demo play is entered, counted in stage play).
extern std::uint32_t StageTintFrame;
// 1: the override colour timeline tints the screen outside the cut-scene and stage modes.
extern std::uint8_t TimelineOverride;

// The long-lived pools of the start-up (pool n at index n - 1; pool 7 is the effect
// buffer of the object framework, made when missing).
constexpr int GamePoolCount = 7;
extern void* GamePools[GamePoolCount];
extern const std::uint32_t GamePoolSizes[GamePoolCount];
// The object framework's effect buffer (pool 7).
extern void* EffectBuffer;

// Fills the hooks of the layers below the game with its services (the world's
// WorldConnect, the task system's fade and debug rings); GameInit starts with it.
void GameConnectLowerLayers();
void GameInit();
// One frame in the fixed order; 1 when the game wants the program to end.
int GameMainFrame();
void SceneDefaultsReset();
// The start-up's render state and light 0: clear colour black, culling off, ambient
// (0.5, 0.5, 0.4), light 0 white along +y, switched on and uploaded.
void GameStartupLighting();
// True between GameStartup and GameShutdown.
bool GameStarted();

// The game-mode machine: logo and card warnings, the front end, stage play, demo play,
// the story sequence, cut scenes, the ending, the emblem award and the other-print
// screen. GameModeStep runs once per frame from the per-frame function.

struct KwTexList;

// Mode numbers.
enum : std::int32_t {
    ModeStart = 0,
    ModeAfterFirstWarnings = 1,
    ModeToFrontEnd = 2,
    ModeIdle3 = 3,
    ModeEnterStage = 4,
    ModeStagePlay = 5,
    ModeNextStage = 6,
    ModeEnterCutScene = 7,
    ModeCutScene = 8,
    ModeEnterDemo = 9,
    ModeDemoPlay = 10,
    ModeIdle11 = 11,
    ModeStory = 12,
    ModeEnterFrontEnd = 13,
    ModeFrontEnd = 14,
    ModeEnterEnding = 15,
    ModeEnding = 16,
    ModeEnterEmblem = 17,
    ModeEmblem = 18,
    ModeEnterFirstWarnings = 19,
    ModeFirstWarnings = 20,
    ModeEnterOtherPrint = 21,
    ModeOtherPrint = 22,
    ModeEnterSecondWarnings = 23,
    ModeSecondWarnings = 24,
    ModeAfterSecondWarnings = 25,
};

extern std::int32_t GameMode;
extern std::int32_t ReturnMode;
extern std::uint8_t TitleReturnRequest;
extern std::uint8_t TitleSeen;
extern std::uint8_t TitleEntryKind;
extern std::int32_t AdvertiseCounter;
extern std::int32_t AdvertiseSkip;
extern std::int32_t DirectPlayRequest;
extern std::int32_t OtherPrintKind;
extern std::int32_t SaveBlockResetRequest;
extern std::int32_t LoadingRearmRequest;
extern std::uint8_t CardWarningByte;
extern std::uint8_t FrontEndKind;       // the front-end kind byte of the globals
extern std::uint8_t ProgressByte;       // set to 0xFF by a save-block reset
extern std::uint8_t StageStartBytes[3]; // two cleared, the third set to 0xFF at stage entry

// A soft reset asked for; SoftResetCheck takes it (1) unless a save is being
// written, else 0.
extern std::uint8_t SoftResetPending;
std::int32_t SoftResetCheck();

// One step; 1 asks the per-frame function to end the program.
std::int32_t GameModeStep();
// The play texture lists every stage entry loads are the texture archives'
// (ModePlayTexList, src/texture/TexArchive.h).
// Mode cleanup: non-resident textures released, scene defaults reset.
void ModeCleanup();
void EmblemAwardCheck();
// The story-sequence block and the save data's progress flags zero-filled (new game).
void ProgressReset();
// The menu-button texture path for a text language.
void MenuButtonTexturePath(char* out, int size, int language, bool padPrompts);
// The menu-button picture: loaded once, the first time the front end is entered
// through the advertisement path (null until then, or while it cannot be read);
// deleted by the shut-down.
struct TextureHolder;
extern TextureHolder* MenuButtonTexture;
void MenuButtonTextureDestroy();

// The in-game state machine. While the mode machine is in stage play it calls
// GameStateStep once per frame: it loads and starts the stage, fades in, runs the
// play frame, opens the pause menu, shows save messages, reacts to a clear, a miss, a
// restart request or the end of the game, fades out and tells the mode machine that
// stage play is over.
//
// Stage code never writes GameState: it posts a StageEndRequest, which the play state
// reads.

extern std::int16_t GameState;
extern std::uint16_t StageEndRequest;
extern std::uint16_t RestartCount;
extern std::uint32_t PlayFrameCount;
extern std::uint8_t PauseOwner;     // 0 none, 1 player 1, 2 player 2, 3 a save message
extern std::uint8_t PauseForbidden;
extern std::uint32_t PlayActive;
extern std::uint32_t PlayActiveLatch;
extern std::int16_t SaveMessageCountdown;
extern std::uint32_t ScreenCopyRequest;
extern std::int32_t PauseMenuItems;
extern std::uint8_t StickReleaseWait;
// The saved screen tint: the graphics library's four clear-colour bytes, taken when
// the pause opens (and before the miss fade on stage 63) and given back on resume.
// The tint itself is set with kwSetClearColor.
extern std::uint8_t SavedTint[4];
void ScreenTintSave();
void ScreenTintRestore();

// Stage-end requests.
enum : std::uint16_t {
    EndNone = 0,
    EndCleared = 1,
    EndMiss = 2,
    EndNextStage = 3,
    EndRestartFade = 4,
    EndRestartTimeOut = 5,
    EndTitleCardDone = 6,
    EndRestartFromStart = 7,
    EndGameOver = 8,
};

// States.
enum : std::int16_t {
    StateLoad = 0,
    StateTitleCard = 1,
    StateStartAfterCard = 2,
    StateQuickStart = 3,
    StateRestartAfterMiss = 5,
    StateFadeIn = 7,
    StateLeaveAfterClear = 8,
    StateMiss = 9,
    StateNextStage = 11,
    StateRestartNoLoss = 12,
    StateRestartTimeOut = 13,
    StateGameOver = 14,
    StateRestartFromStart = 15,
    StatePlay = 16,
    StatePause = 17,
    StateNextModule = 19,
    StateEndOfPlay = 21,
    StateSaveNotice = 22,
    StateSaveRunning = 23,
    StateSaveError = 24,
    StateRetryQuestion = 25,
    StateRetryAfterError = 26,
    StateGardenExit = 29,
    StateGardenSave1 = 31,
    StateGardenSave2 = 32,
};

// One step: 0 stay in stage play; 1 the stage ended and the flow goes on; -1 back to
// the front end.
std::int32_t GameStateStep();
void DiscWarnClear();
void PlayStateReset();
void StageNextAfterClear();
void SaveNoticeOpen();
void SaveErrorOpen();
void SaveRetryOpen();
void SaveMessageClose();

// Modules: every stage, boss fight, kart race, the garden, the cut-scene player and
// each full-screen mode is a ModuleRecord with start, end and per-frame functions,
// found by name in the 77-row module table.
//
// All modules are compiled into the program (no module files are read): each module
// registers its record, or its own select and epilog, for its row name with
// ModuleRegister before the mode machine loads it.

struct ModuleRecord {
    char name[8];           // blank-padded, not terminated
    std::uint32_t kind;     // 0 stage/boss/kart/garden, 1 title/card warnings, 2 cut scene,
                            // 3 front end, 4 ending/other print, 5 emblem award
    void (*start)();
    void (*end)();
    std::int32_t (*exec)(); // 0 running; 1, -1, -2 finish it
};

struct ModuleTableRow {
    const char* name;
    void (*select)();
    void (*epilog)();
};

constexpr int ModuleTableRowCount = 77;
extern const ModuleTableRow ModuleTable[ModuleTableRowCount];

// The current module record; ModuleUnload does not clear it. ModuleLoad clears it
// first, so a module that cannot be selected never leaves a stale record to start.
extern ModuleRecord* CurrentModuleRecord;
extern const ModuleTableRow* CurrentModuleRow;

// Loading modes.
constexpr int ModuleFixedArea = 0;
constexpr int ModuleAllocated = 1;

// Registers a module for a row name: its record (the row's select makes it current),
// or a select and epilog of its own (either may be null). False for a name that is
// not in the table. A later registration replaces an earlier one.
bool ModuleRegister(const char* name, ModuleRecord* record, void (*select)() = nullptr,
                    void (*epilog)() = nullptr);
void ModuleUnregister(const char* name);

// The module file name the original loader reads: name + "D" (none for "LUMOMAIN") + ".REL".
void ModuleFileName(char* out, int size, const char* name);

// Selects the row of that name; 1 when the row exists and a module is registered for
// it, else 0 with one diagnostic naming the module (no record is current then).
int ModuleLoad(int mode, const char* name);
void ModuleUnload();
// The module of StageNumber (stg%02d, the bosses, the kart race, the garden); in demo
// play also the stage's demo input. 1 when a module was selected.
int StageModuleLoad();
// The module name of a stage number, or null when that stage loads nothing.
const char* StageModuleName(int stage);
void ModuleRecordSet(ModuleRecord* record);

// ModuleHookTable and its slots live with the game globals (GameGlobals.h): the
// HUD below this layer reads the number hook.

// The stage lifecycle: what prepares, starts, restarts, tears down and leaves a stage
// (action stage, boss, kart race or garden). The in-game state machine decides when
// each operation runs; the mode machine calls StageInit on entering stage play and
// StageExit when the state machine reports its end.

struct Task;

// 1 while a restart keeps the clock and the collected objects.
extern std::int32_t RestartInPlace;
extern std::int32_t PauseCursor;
// The icon-row task (null when none) and the stage's sub-program task.
extern Task* ExtraTask;
extern Task* SubProgramTask;
// The stage camera files are loaded into this buffer; zeroed at every stage init.
constexpr std::size_t StageCameraBufferSize = 131072;
extern std::uint8_t StageCameraBuffer[StageCameraBufferSize];

// What the stage lifecycle asks of the game subsystems above it. Each fills
// its slots when the program registers it; an empty slot is skipped.
struct StageSubsystemHooks {
    // The enemies' group counts and trigger mask cleared (stage load, start
    // and restart).
    void (*enemyTableReset)();
    // The small animals' models of the stage loaded (and the animal counter
    // made) at each stage start and restart; released at the stage's end,
    // with the shared lists of the loose objects cleared.
    void (*objectsStageStart)();
    void (*objectsStageEnd)();
    // The treasure hunts' piece look a one-player stage put on, put back when
    // the program quits inside that stage (whose end then never runs), so
    // the next start-up in the same run begins from the usual look.
    void (*huntLookRestore)();
};
extern StageSubsystemHooks StageSubsystems;

int StageInit();
int StageLoad();
void StageModuleStart();
void StageStart();
void StageTeardown();
void StageModuleEnd();
int StageExit();

void PlayerCharactersLoad();
void PlayersReset();
void StageRestartReset();
void StageStartFlags();
void StageRetryPrepare();
void StageRestartFromStart();
void StageAdvance();
void StageRestartInPlace();

// One frame of stage play and the displays used while the logic is held.

// Frames left to show the two-player banner (120 at stage start).
extern std::int16_t TwoPlayerBannerCounter;
// The banner's pictures ("GAME2PTEX"): loaded by a two-player stage start, released
// by the teardown. The winner screen loads the archive into a list of its own.
inline constexpr std::uint32_t TwoPlayerBannerListCapacity = 4;
extern KwTexList TwoPlayerBannerList;
// 1 while the demo's press-start prompt may be drawn.
extern std::uint8_t PressStartPromptEnabled;
// The press-start picture of text languages 0 and 1 ("PRESSSTART"): loaded by the
// stage init, released by the stage exit.
inline constexpr std::uint32_t PressStartListCapacity = 1;
extern KwTexList PressStartList;
// The lone player: player slot + 1 while only that player's task runs (0: all run).
// The stage start clears it.
extern std::int32_t LonePlayerIndex;
// The front end's press-start picture of text languages 2 to 5, which demo play
// shows: the stage init loads it, the demo prompt draws it and the stage exit
// releases it. The front end installs the three functions; an empty slot does
// nothing.
struct PressStartPictureHooks {
    void (*load)();
    void (*draw)();
    void (*release)();
};
extern PressStartPictureHooks PressStartPictureFunctions;

// Runs the frame's logic updates (one; two every fifth frame at the 50 Hz option) and
// draws it. 0 no pause, 1 player 1 asked to pause, 2 player 2.
std::int32_t GameFrame();
void LonePlayerFrame();
// Draws the frame without logic (pads are still read).
void PausedDisplay();
void DisplayOnlyFrame();
// The demo's press-start prompt: the first picture of its list at its own size,
// centred across the screen with its top at y 272, with fog off.
void PressStartDraw();
// The two-player banner: the first picture of its list at its own pixel size in the
// middle of the screen, with fog off (unless fog changes are locked).
void TwoPlayerBannerDraw();
// The picture of the save message on show (null while none is): the in-game
// states' save-message operations own it.
struct EfMsgTex;
extern EfMsgTex* SaveMessagePicture;
// The save message over the held display: its picture in the message window's
// translucent band across the screen, with fog off (unless fog changes are
// locked); nothing without a picture.
void SaveMessageDraw();

// The game's pad records. Game code never reads the controllers: once per logic
// update PadStateRefresh copies the four controller ports into eight game pad
// records, derives the players' stick angle and strength, the jump and action
// button flags and the menu bits with auto-repeat, and in demo play replaces the
// players' input by recorded input (or records it).

void PadStateRefresh();
// Ports, game records and menu bits only.
void PadStateRefreshLite();

// ---- demo input ------------------------------------------------------------------
// One recorded update of both players.
struct DemoRecord {
    std::uint32_t held[2];
    std::uint32_t pressed[2];
    std::int16_t stickX[2];
    std::int16_t stickY[2];
    std::uint8_t stickPushed[2];
    std::uint8_t padding[2];
    std::uint32_t angle1;
    float strength1;
    std::uint32_t angle2;
    float strength2;
};
static_assert(sizeof(DemoRecord) == 44, "a demo record is 44 bytes");

constexpr int DemoRecordCount = 20852;
constexpr std::size_t DemoFileRecordSize = 44;
// The demo input area (also the mini events' load buffer): 917,504 bytes.
constexpr std::size_t DemoAreaSize = 917504;
extern DemoRecord DemoRecords[DemoRecordCount];
// The raw bytes of the demo area (the file image before it is decoded).
std::uint8_t* DemoArea();

// The demo record index is the stage clock's frame count. Recording and playback stop
// at the end of the buffer: past it nothing is written and the players get no input.
// Decodes a big-endian demo image of `size` bytes into DemoRecords; records the
// image does not cover are zero.
void DemoDecode(const std::uint8_t* image, std::size_t size);
// Encodes records 0..count-1 big-endian into out (count x 44 bytes).
void DemoEncode(std::uint8_t* out, int count);
// Reads the demo of the stage ("demo%02d%s.bin", else the packed "demo%02d%s.prs") into
// the demo area and decodes it; false (records cleared) when neither can be read.
bool DemoLoad(int stage, bool twoPlayer);
// The file name the loader reads for a stage: "demo%02d%s.bin".
void DemoFileName(char* out, std::size_t size, int stage, bool twoPlayer, const char* extension);
// Writes records 0 to the current demo index inclusive (at most the whole buffer)
// big-endian to "./resource/gd_PC/" + name, replacing the file whole. False on failure
// (one diagnostic).
bool DemoRecordWrite(const char* name);

// What the platform spine calls and reads of the game runtime.
//
// GameStartup, GameRunFrame (the game's per-frame function GameMainFrame) and
// GameShutdown are the game's own (above). DataLibraryLoad loads the data
// library at its fixed path (DataDll.h) for the lookups by symbol name.
// SeUpdate, SoundPause and SoundResumeOnFocus are the game sound's own
// (src/sound/SeSlot.h); VibStopAll stops both players' controllers
// (src/misc/Misc.h).

void GameStartup();
// One game frame; nonzero ends the program.
int GameRunFrame();
void GameShutdown();
// Right after start-up: the next frame enters stage `stage` with player 1 as
// `character` as the front end leaves for a chosen one (headless runs and
// benchmarks).
void GameEnterStageAtStartup(int stage, int character = 0);
// Loads "gd_PC/DLL/Win32/Data_DLL.dll" below "./resource/" (an earlier handle is
// released first). True when the library loaded.
bool DataLibraryLoad();
void SeUpdate();
void SoundPause();
void SoundResumeOnFocus();
void VibStopAll();
