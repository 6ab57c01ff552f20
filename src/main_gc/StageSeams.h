#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage flow: services of the game's other subsystems
// (counters, HUD, title card, pause menu, save data, sound, story, players and
// characters, the world and the camera, the front end) that the mode machine,
// the stage lifecycle, the in-game state machine and the play frame call, and
// that are not built yet. Each entry is a placeholder with the behaviour the
// flow relies on (mostly nothing). The issue that builds the owning subsystem
// replaces the call sites with its real service and deletes the entry here and
// its body in StageSeams.cpp.
// ============================================================================
#include <cstdint>

struct Task;

namespace sseam {

// ---- counters and records (stage clock, lives, rings, score, save block) --------------
extern std::uint32_t ClockFrameCount; // the stage clock's count; also the demo record index
extern std::uint8_t GameFreeze;       // the clock does not count while set
extern std::uint8_t ClockStopped;
extern std::int32_t Lives[2];
extern std::int32_t Rings[2];
extern std::int32_t TwoPlayerWins[2];
void CountersReset();                 // start-up
void CounterMirrorAdvance(int updates); // the counter mirror's update count, once per frame
void StageClockTick();                // ClockFrameCount + 1 unless GameFreeze
void CountersStageInit();             // checkpoint time, restart rings / score / ring total cleared
void CountersCarryOver();             // checkpoint time saved; restart rings / score / ring total kept
void CountersRestore();               // checkpoint time, rings and score restored
void RingsScoreRestore();             // rings and score restored
void KartLifeLost(int slot);          // one life of that slot, capped at 99, HUD copy updated
void SpecialAttackClear();
void PlayCounterAdd();                // the stage's play counter of the save block
void PlayTimeAdd();                   // the save block's two play-time counters
std::uint8_t SaveEmblemCount();
extern std::uint16_t EmblemCountShown;
void SaveBlockReset();                // the save block zero-filled
void SaveProgressReset();             // story-sequence block and progress flags zero-filled

// ---- save file ---------------------------------------------------------------------------
extern std::int8_t SaveStatus;        // 1 busy, 254 / 255 notices (negative as i8)
extern std::uint8_t SaveSubState;
extern std::uint8_t SaveRetryFlag;
void SaveFinishOrAbandon();           // shut-down: a save in progress completes first
void SaveSystemEnd();
void CardIndicatorCreate();           // the save indicator task, when missing
void SaveMessageStep();               // states 22 to 26: the save message windows
extern std::int32_t CardResult;       // the card slot of the last save (-2, -1: none)
bool KindFourUnlocked();              // both kind-4 flags of the progress data set

// ---- HUD, title card, timers, pause menu, results ---------------------------------------
void HudDraw();
void HudStageReset();                 // rings shown, no second character
void StageClear(int player);
void RestartRecordReset();
void PlayerSetStartPos(int slot);
void PressStartDraw();

// ---- story and mini events ----------------------------------------------------------------
void InterpolationTablesBuild();

// ---- sound, music, vibration -----------------------------------------------------------------
void SoundInit();
void SoundMonoApply();
void SoundShutdown();
void SeRequest(int id);
void SeStopAll();
void SeBanksLoad();
void SeStageReset();                  // slot table word, streams' voice player, voices, per-stage state
void SoundPauseGame();                // the pause: effects, music and voices paused
void SoundResumeGame();
void VoicesStop();
void StreamsStop();                   // voice and second stream channels; a playing cue
void BgmTaskCreate();
void BgmTaskFree();                   // also marks its voice language as none
void BgmPlayStage();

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

// ---- world and camera ------------------------------------------------------------------------------
void LandDisplayOn();
void LightEntriesClear();
void FogStageReset(int stage);
void CameraStart(int screens);
void CameraRestart();
void CameraEnd();
void StageCameraDataLoad();
void SetFullScreenView(bool on);

// ---- platform loading picture and textures -------------------------------------------------------------
void LoadingPictureArm(bool resetChoice);
void LoadingPictureOff();
void LoadingDisplaySwitch(int on);
void MenuButtonTextureLoad(const char* path);
bool MenuButtonTextureLoaded();
void MenuButtonTextureDestroy();
void TwoPlayerBannerLoad();
void TwoPlayerBannerRelease();
void TwoPlayerBannerDraw();
void ScreenTintSave();
void ScreenTintSet(int red, int green, int blue);
void ScreenTintRestore();

// ---- front end ----------------------------------------------------------------------------------------------
// Registers the stand-in front-end module under "ADVERTISE" (start-up). Until the front
// end is built it idles, or — when a stage was queued with FrontEndQueueStage — sets
// the stage and characters, NextMode 4 and finishes.
void FrontEndRegister();
void FrontEndQueueStage(int stage, int character, bool demo);

} // namespace sseam
