#pragma once
// The stage lifecycle: what prepares, starts, restarts, tears down and leaves a stage
// (action stage, boss, kart race or garden). The in-game state machine decides when
// each operation runs; the mode machine calls StageInit on entering stage play and
// StageExit when the state machine reports its end.
#include <cstddef>
#include <cstdint>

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
