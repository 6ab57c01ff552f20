/*
 * Takes a stage from loading through play to its end as a state machine, one step per
 * GameStateStep call. During play the stage raises StageEndRequest; StatePlayStep turns it into a
 * leaving state, and PlayStateReset clears it and halts clock and input while the fade runs. The
 * leaving states then restart the stage or tear it down. The result is 0 while the stage goes on,
 * 1 once StageNumber has moved to the next stage, and -1 when play is over. Pauses and save
 * messages interrupt play, and PauseOwner decides where closing a message leads.
 */
#include "src/main_gc/Game.h"

#include "src/OBJECT/Object.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "platform/loading/Loading.h"
#include "src/set/SetObject.h"
#include "src/card/Card.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <cstdio>

std::int16_t GameState = 0;
std::uint16_t StageEndRequest = 0;
std::uint16_t RestartCount = 0;
std::uint32_t PlayFrameCount = 0;
// 0 when nothing holds the pause, 1 or 2 as returned by GameFrame, 3 when a save message stopped
// play by itself. SaveMessageClose goes back to the pause menu for 1 and 2, and to play otherwise.
std::uint8_t PauseOwner = 0;
std::uint8_t PauseForbidden = 0;
std::uint32_t PlayActive = 0;
std::uint32_t PlayActiveLatch = 0;
// Counts steps, not seconds: StateSaveNotice lowers it by one per call.
std::int16_t SaveMessageCountdown = 0;
std::uint32_t ScreenCopyRequest = 0;
std::int32_t PauseMenuItems = 6;
std::uint8_t StickReleaseWait = 0;
std::uint8_t SavedTint[4] = {};

namespace {

constexpr std::uint32_t StateOpaqueBlack = 0xFF000000u;

// Signed, so a stored 0xFFFF compares as -1.
int StateStage() { return static_cast<std::int16_t>(StageNumber); }
// Leaves out 36, the section the chain starts from, which has its own branch in
// StateNextModuleStep.
bool StateChainSection(int stage) { return stage == 34 || stage == 35 || stage == 37 || stage == 38; }
// Covers the chain except 34, the last section in play order.
bool StateFinalLate(int stage) { return stage >= 35 && stage <= 38; }

// A system sound of table 0: nobody owns it, at the nominal level; its row sets the
// priority.
void StateSystemSound(int id) { SeRequest(id, nullptr, 0, 0); }

// The pause entry shared by the pause menu and the save messages.
void StatePauseSound() {
    StateSystemSound(0x8002);
    SoundPause();
    VibStopAll();
}

void StateCarryCounters() { CountersCarryOver(); }

// Makes NextStageNumber current and picks how it starts. It returns 1 on each path, which makes
// ModeStagePlayStep call ModeStageCleared. Chain sections go to StateQuickStart and so have no
// title card; other stages go through StateLoad.
std::int32_t StateNextModuleStep() {
    const bool chainWasRunning = ChainContinue != 0; // the module end clears it
    StageModuleEnd();
    PrevStageNumber = StageNumber;
    StageNumber = NextStageNumber;
    const int stage = StateStage();
    if (ResultRunning != 1 && StateChainSection(stage)) {
        ChainContinue = 1;
        StateCarryCounters();
        GameState = StateQuickStart;
        return 1;
    }
    if (stage == 36) {
        // A chain that was still running keeps its counters when it comes back to 36; a fresh one
        // starts with counters, shared object state and once-flags reset.
        if (chainWasRunning) {
            StateCarryCounters();
        } else {
            CountersStageInit();
            ObjectSharedStateReset();
            StageOnceFlags = 0;
            CarriedAnimalCount = 0;
        }
        ChainContinue = 1;
        GameState = StateQuickStart;
        return 1;
    }
    GameState = StateLoad;
    return 1;
}

// The next two-player bout's stage.
std::uint16_t StateNextBoutStage() {
    static const std::uint16_t runners[5][3] = {{52, 54, 0}, {13, 57, 4}, {3, 6, 14}, {30, 40, 0}, {49, 50, 0}};
    static const std::uint16_t hunters[5][3] = {{49, 50, 0}, {46, 26, 8}, {41, 5, 32}, {44, 59, 0}, {51, 47, 0}};
    const std::uint16_t current = StageNumber;
    int bout = TwoPlayerBoutWins[0] + TwoPlayerBoutWins[1] - 1;
    // With no wins recorded the sum is -1, which would index before StageHistory.
    if (bout < 0) bout = 0;
    if (bout <= 2) StageHistory[bout] = current;

    const int kind = TwoPlayerKind;
    const int character = PlayerCharacter[0];
    const std::uint16_t(*table)[3] = nullptr;
    if (character == 0 || character == 1) table = runners;
    if (character == 4 || character == 5) table = hunters;
    if (!table || kind < 1 || kind > 5) return current;
    int length = (kind == 1 || kind == 4) ? 2 : 3;
    // Kind 4 alternates between its two stages once both have been played in a
    // two-player match before (their marks in the progress data).
    if (kind == 4 && !TwoPlayerMarksBoth(table == runners ? 0 : 1)) return current;
    const std::uint16_t* list = table[kind - 1];

    if (bout == 0) {
        std::uint16_t filtered[3];
        int count = 0;
        for (int i = 0; i < length; ++i) {
            if (list[i] != StageHistory[0]) filtered[count++] = list[i];
        }
        if (count == 0) return current;
        // The 15-bit random value is scaled to 0 up to count: with count 2, 16383 gives index 0
        // and 16384 gives index 1. The clamp below keeps the index inside the filtered list.
        int index = static_cast<int>(GameRand() * (1.0 / 32768.0) * count);
        if (index >= count) index = count - 1;
        return filtered[index];
    }
    if (bout == 1) {
        for (int i = 0; i < length; ++i) {
            if (list[i] != StageHistory[0] && list[i] != StageHistory[1]) return list[i];
        }
        return StageHistory[0];
    }
    return current;
}

// Runs the frame first, then looks at end requests, the pause and the save state in that order,
// and acts on the first that applies. Each end request handled here goes through PlayStateReset,
// so it is not seen again on the next step.
void StatePlayStep() {
    const int stage = StateStage();
    if (stage != 90) NowLoadingMode = 1;
    const std::int32_t pause = GameFrame();
    ++PlayFrameCount;

    switch (StageEndRequest) {
    case EndGameOver:
        GameState = StateGameOver;
        PlayStateReset();
        return;
    case EndCleared:
        StageNextAfterClear();
        PlayStateReset();
        // Sections 35 to 38 do not move the story on, so a chain advances it once, after 34.
        if (!LumoKeyTaken && !StateFinalLate(stage) && StorySequence != 0) StoryAdvance();
        return;
    case EndMiss:
        if (Lives[0] <= 0) {
            GameState = StateGameOver;
            NextStageNumber = 0;
        } else if (StateChainSection(stage) && MissionNumber == 3) {
            // In mission 3 a miss sends the player back to the start of the chain. ChainContinue
            // is cleared so that 36 begins with fresh counters; EndRestartFromStart at 34 sets it
            // instead, to carry them over.
            NextStageNumber = 36;
            ChainContinue = 0;
            LumoKeyTaken = 0;
            GameState = StateNextStage;
        } else {
            if (stage == 63) {
                // StateRestartAfterMiss puts this colour back once the stage has started again.
                ScreenTintSave();
                kwSetClearColor(0, 0, 0);
            }
            GameState = StateMiss;
        }
        PlayStateReset();
        return;
    case EndNextStage:
        GameState = StateNextStage;
        PlayStateReset();
        return;
    case EndRestartFromStart:
        if (stage == 34) {
            NextStageNumber = 36;
            ChainContinue = 1;
            GameState = StateNextStage;
        } else {
            GameState = StateRestartFromStart;
        }
        PlayStateReset();
        return;
    case EndRestartFade:
        GameState = StateRestartNoLoss;
        PlayStateReset();
        return;
    case EndRestartTimeOut:
        if (StateChainSection(stage)) {
            NextStageNumber = 36;
            ChainContinue = 0;
            LumoKeyTaken = 0;
            GameState = StateNextStage;
        } else {
            GameState = StateRestartTimeOut;
        }
        PlayStateReset();
        SeStopAll();
        SoundPaused = false;
        return;
    default:
        break;
    }

    if (pause == 1 || pause == 2) {
        StateSystemSound(0x8002);
        ScreenTintSave();
        kwSetClearColor(0, 0, 0);
        GameState = StatePause;
        PauseCursor = 0;
        SoundPause();
        VibStopAll();
        PauseOwner = static_cast<std::uint8_t>(pause);
        const bool noLives =
            Lives[0] <= 0 || (TwoPlayerMode && (Lives[0] <= 0 || Lives[1] <= 0));
        // The shorter menu is for stage 90 or when a player is out of lives: lives of 3 and 0 in a
        // two-player match give 5 items.
        PauseMenuItems = (stage == 90 || noLives) ? 5 : 6;
        StickReleaseWait = StickStrength[0] > 0.0f ? 1 : 0;
        PauseMenuOpen(PauseMenuItems);
        return;
    }
    // A demo can be paused but is not interrupted by save messages.
    if (DemoMode) return;
    const std::int8_t status = SaveStatus;
    // Separates a failed save from a plain status. A failure with nonzero status opens the error,
    // and with status 0 the retry question; a negative status alone opens the timed notice. Status
    // 1 at sub-state 2 matches none of these, so play goes on.
    const bool failing = SaveRetryFlag || SaveSubState >= 4;
    if (status != 0 && failing) {
        SaveErrorOpen();
    } else if (status < 0) {
        SaveNoticeOpen(); // also in the garden, which has no notice of its own
    } else if (status == 0 && failing) {
        SaveRetryOpen();
        // SaveRetryOpen does not pause anything itself, unlike the other two openers, so it is
        // done here. A pause already held keeps its owner.
        if (PauseOwner == 0) {
            StatePauseSound();
            PauseOwner = 3;
        }
    }
}

// A fade step of a leaving state: white when the garden key was taken (unless the
// final stage's later sections are still showing their result), else black.
bool StateLeaveFade(bool whiteAllowed) {
    if (LumoKeyTaken && whiteAllowed) return FadeToColorStep(255, 255, 255, 255) != 0;
    return FadeOutStep() != 0;
}

// Holds the message on screen until B, A or Start is pressed on the first port, then clears the
// failure marks so that play does not reopen it at once.
void StateSaveQuestion(std::int16_t closeState) {
    PausedDisplay();
    SaveMessageDraw();
    if (PadPortRecord[0]->pressed & (PadB | PadA | PadStart)) {
        SaveRetryFlag = 0;
        SaveSubState = 0;
        SaveMessageClose();
        CardResult = -2;
        // Has to follow SaveMessageClose, which writes GameState too. A negative closeState keeps
        // the state chosen there; the garden passes StateTitleCard so that its card goes on.
        if (closeState >= 0) GameState = closeState;
    }
}

} // namespace

void ScreenTintSave() {
    SavedTint[0] = kwClearColor.red;
    SavedTint[1] = kwClearColor.green;
    SavedTint[2] = kwClearColor.blue;
    SavedTint[3] = kwClearColor.alpha;
}

void ScreenTintRestore() { kwSetClearColor(SavedTint[0], SavedTint[1], SavedTint[2]); }

void DiscWarnClear() {
    DiscWarnFlags[0] = 0;
    DiscWarnFlags[1] = 0;
}

// Shuts play down for the fade that follows. StateFadeIn undoes the clock, input and pause
// settings when its fade has finished.
void PlayStateReset() {
    StageEndRequest = 0;
    ClockStopped = 1;
    GameInputActive = 0;
    PauseForbidden = 1;
}

// Sets the leaving state and, if play goes on, NextStageNumber; StageNumber itself changes later,
// in StateNextModuleStep.
void StageNextAfterClear() {
    const int stage = StateStage();
    if (!TwoPlayerMode) {
        // The key leads to stage 90, but in sections 35 to 38 it does so only when ResultRunning
        // is 1; otherwise the chain goes on.
        if (LumoKeyTaken && !(StateFinalLate(stage) && ResultRunning != 1)) {
            GameState = StateNextStage;
            NextStageNumber = 90;
            StateSystemSound(0x8012);
            return;
        }
        GameState = StateLeaveAfterClear;
        // Play order is 36, 35, 37, 38, 34 and then 66. Other stages keep the NextStageNumber they
        // already had.
        switch (stage) {
        case 34: NextStageNumber = 66; break;
        case 35: NextStageNumber = 37; break;
        case 36: NextStageNumber = 35; break;
        case 37: NextStageNumber = 38; break;
        case 38: NextStageNumber = 34; break;
        default: break;
        }
        return;
    }
    LumoKeyTaken = 0;
    // Two wins by either player settle the match, so 1 to 1 leads to a third bout. Demos and
    // two-player mode 2 stop after a single one.
    if (DemoMode || TwoPlayerMode == 2 || TwoPlayerBoutWins[0] >= 2 || TwoPlayerBoutWins[1] >= 2) {
        GameState = StateGameOver;
        return;
    }
    GameState = StateNextStage;
    NextStageNumber = StateNextBoutStage();
}

void SaveNoticeOpen() {
    GameState = StateSaveNotice;
    PauseCursor = 0;
    if (PauseOwner == 0) {
        StatePauseSound();
        PauseOwner = 3;
    }
    SaveMessageCountdown = 300;
}

// Sounds and pauses again even over an existing pause, but claims PauseOwner only when nobody
// holds it.
void SaveErrorOpen() {
    GameState = StateSaveError;
    PauseCursor = 0;
    StateSystemSound(0x8002);
    SoundPause();
    VibStopAll();
    if (PauseOwner == 0) PauseOwner = 3;
}

// Both states run the same question step. Which one was picked matters to StateTitleCard, which
// maps each to its garden counterpart.
void SaveRetryOpen() {
    GameState = SaveSubState == 7 ? StateRetryQuestion : StateRetryAfterError;
    SaveMessageCountdown = 300;
}

// A pause that was open beneath the message keeps its owner and gets its menu back. Otherwise play
// resumes, with sound if PauseCursor is 0, the value the notice and error openers set.
void SaveMessageClose() {
    StateSystemSound(0x8002);
    if (PauseOwner == 1 || PauseOwner == 2) {
        GameState = StatePause;
        return;
    }
    GameState = StatePlay;
    PauseOwner = 0;
    if (PauseCursor == 0) SoundResume();
}

// The stage number is read once on entry, so the branches below compare the stage the call began
// with even after a helper has moved on.
std::int32_t GameStateStep() {
    const int stage = StateStage();
    switch (GameState) {
    case StateLoad:
        if (!TwoPlayerMode && (stage < 60 || stage == 70)) PlayCounterAdd();
        GameInputActive = 0;
        // These go without a title card. StageLoad is left to StateQuickStart, which calls it
        // itself, so the stage is not loaded twice.
        if (DemoMode || (TwoPlayerMode && TwoPlayerKind != 1)) {
            GameState = StateQuickStart;
        } else if (!StageLoad()) {
            // The stage's module is not in this program (the loader said so):
            // play ends at once and the game goes back as after a stage.
            GameState = StateEndOfPlay;
        } else {
            if (StageNameDisplayStart()) {
                FadeColor = StateOpaqueBlack;
                GameState = StateTitleCard;
            } else {
                GameState = StateStartAfterCard;
            }
        }
        // Lets StateFadeIn find no event running, so it starts the story intro.
        MiniEventRunning = 0;
        return 0;
    case StateTitleCard:
        if (stage == 90 && SaveRetryFlag) {
            SaveRetryOpen();
            // Swaps in the garden states, whose answer leads back to the title card; the plain
            // ones would close into StatePlay.
            GameState = GameState == StateRetryQuestion ? StateGardenSave1 : StateGardenSave2;
            StatePauseSound();
            PauseOwner = 3;
            PadStateRefreshLite();
            return 0;
        }
        PadStateRefreshLite();
        TaskRunLevels();
        TaskDisplayAll();
        if (StageEndRequest == EndTitleCardDone) {
            kwCaptureScreen();
            // The card reports its end through the same variable as the stage does, so it is
            // cleared before play could read it as an end request.
            StageEndRequest = 0;
            GameState = StateStartAfterCard;
        }
        return 0;
    case StateStartAfterCard:
        StageModuleStart();
        StageStart();
        FadeColor = StateOpaqueBlack;
        PadStateRefreshLite();
        TaskRunLevels();
        kwDrawFullScreenTexture(255);
        GameState = StateFadeIn;
        return 0;
    case StateQuickStart:
        GameInputActive = 0;
        FadeColor = StateOpaqueBlack;
        if (!StageLoad()) {
            GameState = StateEndOfPlay;
            return 0;
        }
        StageModuleStart();
        StageStart();
        GameState = StateFadeIn;
        return 0;
    // The stage's module is still loaded after a miss, so StageStart is enough and neither
    // StageLoad nor StageModuleStart is repeated.
    case StateRestartAfterMiss:
        GameInputActive = 0;
        FadeColor = StateOpaqueBlack;
        StageStart();
        if (stage == 63) ScreenTintRestore();
        GameState = StateFadeIn;
        return 0;
    case StateFadeIn: {
        // Asked again on each fade step until an event is running, so StoryIntroStart can be
        // called many times in one fade.
        if (!MiniEventRunning) StoryIntroStart();
        const bool done = FadeInStep() != 0;
        GameFrame();
        if (done) {
            ClockStopped = 0;
            LandDrawSwitch = 1;
            GameInputActive = 1;
            PauseForbidden = 0;
            FadeColor = 0;
            GameState = StatePlay;
        }
        return 0;
    }
    case StateLeaveAfterClear:
        GameFrame();
        if (StateLeaveFade(!(ResultRunning == 0 && StateFinalLate(stage)))) {
            StageTeardown();
            // Frames keep running during the fade and may raise a request again; left set, it
            // would reach the next stage's play.
            StageEndRequest = 0;
            GameState = StateNextModule;
        }
        return 0;
    case StateMiss:
        GameFrame();
        if (FadeOutStep()) {
            ++RestartCount;
            StageRetryPrepare();
            FadeColor = StateOpaqueBlack;
            GameState = StateRestartAfterMiss;
        }
        return 0;
    case StateNextStage:
        GameFrame();
        if (StateLeaveFade(!StateFinalLate(stage))) StageAdvance();
        return 0;
    // Does not raise RestartCount, unlike the miss and time-out restarts, and runs
    // DisplayOnlyFrame instead of GameFrame while fading.
    case StateRestartNoLoss:
        NowLoadingMode = 1;
        DisplayOnlyFrame();
        if (FadeOutStep()) {
            StageRetryPrepare();
            GameState = StateRestartAfterMiss;
        }
        return 0;
    case StateRestartTimeOut:
        GameFrame();
        if (FadeOutStep()) {
            if (stage == 16 || stage == 41) kwSetClearColor(50, 170, 50);
            ++RestartCount;
            if (Task* player = PlayerTasks[0]; player && player->work) player->work->flags |= 0x4000;
            StageRetryPrepare();
            GravityReset();
            // Rebuilds and starts the stage within this call, so it goes straight to the fade-in
            // without StateRestartAfterMiss.
            StageRestartInPlace();
            StageStart();
            FadeColor = StateOpaqueBlack;
            GameState = StateFadeIn;
        }
        return 0;
    case StateGameOver:
        GameFrame();
        if (FadeOutStep()) {
            StageTeardown();
            StageEndRequest = 0;
            // DemoMode 2 writes the demo record to a file named after the stage and the number of
            // players, once the fade is over.
            if (DemoMode == 2) {
                char name[32];
                DemoFileName(name, sizeof name, stage, TwoPlayerMode != 0, "bin");
                DemoRecordWrite(name);
            }
            GameState = StateEndOfPlay;
        }
        return 0;
    case StateRestartFromStart:
        GameFrame();
        if (FadeToColorStep(255, 255, 255, 255)) StageRestartFromStart();
        return 0;
    case StatePlay:
        StatePlayStep();
        return 0;
    case StateNextModule:
        return StateNextModuleStep();
    case StateEndOfPlay:
        StageModuleEnd();
        // Rewound so that the next stage entered begins with loading; the -1 makes the mode step
        // leave for the front end.
        GameState = StateLoad;
        return -1;
    case StateSaveNotice:
        PausedDisplay();
        SaveMessageDraw();
        if (--SaveMessageCountdown <= 0) {
            // If a retry was flagged, that flag goes and SaveStatus stays, so a status that is
            // still negative opens the notice again on the next play step. Without the flag the
            // status itself is cleared.
            if (SaveRetryFlag) {
                SaveRetryFlag = 0;
            } else {
                SaveStatus = 0;
            }
            SaveSubState = 0;
            SaveMessageClose();
        }
        return 0;
    case StateSaveRunning:
        PausedDisplay();
        SaveMessageDraw();
        if (SaveRetryFlag || SaveSubState >= 4) {
            SaveErrorOpen();
        } else if (SaveStatus < 0) {
            SaveNoticeOpen();
        } else if (SaveStatus == 0) {
            SaveMessageClose();
        }
        return 0;
    case StateSaveError:
        // A card result that is already negative closes the message without waiting for a button.
        if (CardResult == -2 || CardResult == -1) {
            PausedDisplay();
            SaveSubState = 0;
            SaveRetryFlag = 0;
            SaveMessageClose();
            return 0;
        }
        StateSaveQuestion(-1);
        return 0;
    case StateRetryQuestion:
    case StateRetryAfterError:
        StateSaveQuestion(-1);
        return 0;
    case StateGardenSave1:
    case StateGardenSave2:
        StateSaveQuestion(StateTitleCard);
        return 0;
    case StateGardenExit:
        NowLoadingMode = 0;
        if (ModuleHookTable[9]) ModuleHookTable[9](0);
        PausedDisplay();
        if (ScreenCopyRequest) {
            kwCaptureScreen();
            ScreenCopyRequest = 0;
        }
        NowLoadingMode = 1;
        if (StageEndRequest == EndCleared) {
            StageNextAfterClear();
            ScreenCopyRequest = 1;
            StageTeardown();
            FadeColor = StateOpaqueBlack;
            // Replaces the state chosen by StageNextAfterClear; what counts from that call is the
            // next stage and its handling of the key.
            GameState = StateEndOfPlay;
            if (!LumoKeyTaken && !StateFinalLate(stage) && StorySequence != 0) StoryAdvance();
        }
        return 0;
    case StatePause:
        PauseMenuStep();
        return 0;
    default:
        // Numbers 35 to 47 are handled by the pause menu. Any other state without a case moves on
        // to the next module, so the game does not stand still.
        if (GameState >= 35 && GameState <= 47) {
            PauseMenuStep();
            return 0;
        }
        GameState = StateNextModule;
        return 0;
    }
}
