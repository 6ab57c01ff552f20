#pragma once
// The in-game state machine. While the mode machine is in stage play it calls
// GameStateStep once per frame: it loads and starts the stage, fades in, runs the
// play frame, opens the pause menu, shows save messages, reacts to a clear, a miss, a
// restart request or the end of the game, fades out and tells the mode machine that
// stage play is over.
//
// Stage code never writes GameState: it posts a StageEndRequest, which the play state
// reads.
#include <cstdint>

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
