/*
 * Runs the single-player countdown that ends in a game over or restart, the two-player time limit,
 * and the winner screen with its question. TimersStart picks a limit from the stage, mission and
 * mode and creates the matching task. Both countdowns store only their limit and compare it with
 * PlayTime, so they keep no clock of their own; on expiry they ask for the stage's end once and go
 * idle. The winner screen is a state machine that stops play, loads its pictures into
 * TwoPlayerTexList and ends with a StageEndRequest, while its destructor restores play and
 * releases the list.
 */
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/card/Card.h"
#include "src/score/Score.h"

#include "src/adx/Bgm.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/Game.h"
#include "graphics/kw/KwViewport.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/score/ResultTally.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <cmath>

std::uint8_t TwoPlayerTimeLimitOn = 0;
namespace {
KwTexName CountdownTwoPlayerEntries[CountdownTwoPlayerListCapacity] = {};
} // namespace
KwTexList TwoPlayerTexList = {CountdownTwoPlayerEntries, 0};


namespace {

struct CountdownRow {
    std::int16_t stage;
    std::int8_t minutes, seconds;
};
// Stage 91 ends the table and must stay last: TimeLimitRow stops there without a match.
constexpr CountdownRow CountdownLimits[] = {
    {13, 3, 0}, {16, 2, 0}, {9, 3, 0},  {10, 2, 0}, {3, 4, 0},  {5, 3, 0},  {17, 3, 30}, {7, 3, 30},
    {23, 3, 30}, {28, 4, 0}, {25, 5, 0}, {24, 5, 0}, {32, 4, 30}, {22, 5, 0}, {30, 5, 0}, {11, 4, 0},
    {18, 3, 30}, {21, 4, 0}, {14, 3, 0}, {26, 3, 0}, {27, 3, 30}, {12, 2, 45}, {8, 3, 30}, {4, 3, 0},
    {6, 2, 0},  {44, 4, 30}, {43, 8, 0}, {40, 5, 30}, {36, 7, 0}, {31, 5, 0}, {91, 0, 0}};

// The limit itself, not the time left, held in the task's auxiliary work. Each part must fit a
// signed byte.
struct CountdownWork {
    std::int8_t minutes;
    std::int8_t seconds;
};

// Frames are ignored, so a limit of 3:30 is reached on the first frame of 3:30, and 4:00 passes on
// the minutes alone.
bool CountdownReached(const CountdownWork& w) {
    const std::int32_t m = PlayTime.minutes, s = PlayTime.seconds;
    return m > w.minutes || (m == w.minutes && s >= w.seconds);
}

// Draw a countdown number; the layout flags change while the result screen holds
// the play display.
void CountdownNumber(const char* what, std::uint8_t flags, std::uint32_t max, std::int32_t value, float x, float y,
                     float scale, std::uint32_t colour) {
    const NumberDesc desc{flags, 0, max, static_cast<std::uint32_t>(value < 0 ? 0 : value), x, y, scale, colour};
    dressdraw::Number(what, desc);
}

std::uint8_t CountdownFastPulse(std::uint8_t b) {
    // A cycle of 16 frames: 0 up to 112 for the low values 0 to 7, then 112 back to 0 for 8 to 15.
    return static_cast<std::uint8_t>((b & 8) == 0 ? 16 * (b & 15) : 16 * (15 - (b & 15)));
}

void CountdownGameOverDisplay(Task* task);
void CountdownTwoPlayerDisplay(Task* task);

void CountdownGameOverExec(Task* task) {
    // A cleared stage removes the number and ends the countdown. Expiry further down leaves the
    // display in place, so the zeros stay visible.
    if (StageCleared) {
        task->displayOverFade = nullptr;
        task->exec = EmptyFunc;
        return;
    }
    const auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    if (!CountdownReached(w)) return;
    PauseForbidden = 1;
    if (Lives[0] < 1) {
        StageEndRequest = EndMiss;
    } else {
        StageEndRequest = EndRestartTimeOut;
        if (CurrentHunt) {
            CurrentHunt->fullRestartRequest = 1;
            RestartRecordReset(0);
        }
    }
    if (std::uint16_t* status = PlayerStatusWord(0)) *status |= 1u << 14;
    // Swapping the exec makes the end request a single event; otherwise it would be repeated on
    // every later run.
    task->exec = EmptyFunc;
}

void CountdownGameOverDisplay(Task* task) {
    if (MiniEventRunning || SaveStatus != 0 || GameState == 2) return;
    if (!OverlayVisible) return;
    const auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    const CountdownShown shown = CountdownRemaining(w.minutes, w.seconds, PlayTime.minutes, PlayTime.seconds,
                                                    PlayTime.frames);
    const std::uint8_t b = static_cast<std::uint8_t>(ClockFrameCount);
    std::uint32_t colour;
    if (shown.minutes == 0 && shown.seconds == 0 && shown.hundredths == 0) {
        colour = 0xFFFF0000;
    } else {
        std::uint8_t g;
        // The green part over full red sets the pulse: fast in the last 16 seconds, a 32-frame
        // cycle in the rest of the last minute, and before that a slow swing.
        if (shown.minutes == 0 && shown.seconds < 16) {
            g = CountdownFastPulse(b);
        } else if (shown.minutes == 0) {
            g = static_cast<std::uint8_t>((b & 16) == 0 ? 8 * (b & 31) : 8 * (31 - (b & 31)));
        } else {
            int c = b >= 192 ? 255 - b : b >= 128 ? b - 128 : b >= 64 ? 127 - b : b;
            // The subtraction wraps in the byte: c = 0 gives 128 and c = 63 gives 254, so the
            // colour swings between orange and yellow.
            g = static_cast<std::uint8_t>(2 * c - 128);
        }
        colour = 0xFFFF0000u | (std::uint32_t{g} << 8);
    }
    const std::uint8_t number = PlayDisplayFlag ? 0x49 : 0xC9;
    const std::uint8_t separator = PlayDisplayFlag ? 0x21 : 0xA1;
    dressdraw::FogOff fog;
    // The margin mirrors to the right side for the call.
    const float saved = HudOffsetX;
    HudOffsetX = -saved;
    CountdownNumber("countdown.minutes", number, 99, shown.minutes, 428, 48, 0.91f, colour);
    CountdownNumber("countdown.separator", separator, 0, 0, 460, 48, 0.91f, colour);
    CountdownNumber("countdown.seconds", number, 59, shown.seconds, 500, 48, 0.91f, colour);
    CountdownNumber("countdown.separator", separator, 0, 0, 536, 48, 0.91f, colour);
    CountdownNumber("countdown.hundredths", number, 99, shown.hundredths, 576, 48, 0.91f, colour);
    HudOffsetX = saved;
}

void CountdownTwoPlayerExec(Task* task) {
    if (StageCleared || ResultRunning == 1) {
        task->displayOverFade = nullptr;
        task->exec = EmptyFunc;
        return;
    }
    const auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    if (!CountdownReached(w)) return;
    // Only player 0's character selects the rule by which both players are compared.
    StageClear(CountdownWinnerOf(PlayerCharacter[0]));
    task->exec = EmptyFunc;
}

void CountdownTwoPlayerDisplay(Task* task) {
    if (MiniEventRunning || LonePlayerIndex != 0) return;
    const auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    const std::int32_t frames = PlayTime.frames;
    // Takes off the running second at once, so s is the whole seconds left and f the frames left
    // in the current one. Past the limit m turns negative, and the test on m below hides the
    // number.
    std::int32_t m = w.minutes - PlayTime.minutes, s = w.seconds - PlayTime.seconds - 1;
    const std::int32_t f = 60 - frames;
    if (s < 0) {
        s += 60;
        m -= 1;
    }
    if (m != 0 || s > 30 || !OverlayVisible) return;
    const std::uint8_t b = static_cast<std::uint8_t>(ClockFrameCount);
    float scale = 1.0f;
    std::uint32_t colour = 0xFFFFFF00;
    const std::uint32_t alpha = static_cast<std::uint32_t>(frames * 255 / 60 > 255 ? 255 : frames * 255 / 60);
    // From 10 down, each second starts at scale 2.2 and shrinks toward 1. Seconds 20 and 30 also
    // fade in, 30 from scale 4, and the others from 11 to 29 stay plain yellow.
    if (s <= 10) {
        scale = 1.0f + 0.02f * f;
        colour = 0xFFFF0000u | (std::uint32_t{CountdownFastPulse(b)} << 8);
    } else if (s == 20) {
        scale = 1.0f + 0.02f * f;
        colour = (alpha << 24) | 0x00FFFF00;
    } else if (s == 30) {
        scale = 1.0f + 0.05f * f;
        colour = (alpha << 24) | 0x00FFFF00;
    }
    const float x = s >= 10 ? 320 - scale * 16 : 320 - scale * 32;
    // One number over both halves of a split screen, without the HUD margin.
    const float saved = HudOffsetX;
    HudOffsetX = 0;
    dressdraw::FogOff fog;
    SaveViewport();
    ResetViewport();
    CountdownNumber("countdown2p", PlayDisplayFlag ? 0x09 : 0x89, 59, s, x, 120, scale, colour);
    RestoreViewport();
    HudOffsetX = saved;
}

// ---- the winner screen ----------------------------------------------------------------
struct WinnerWork {
    // 0 fades out and loads, 1 shows the outcome, 2 asks the question, 3 ends the stage, 4 blinks
    // the accepted choice before a restart, 5 waits out a draw.
    std::int8_t state;
    // 0 or 1 is the winning player; 2 and above is a draw.
    std::uint8_t winner;
    std::uint8_t choice;
    std::uint8_t pad;
    std::int32_t timer;
};

// A picture of the atlas (texture 0 of the two-player list): pixel rectangle and
// screen rectangle.
struct WinnerPicture {
    const char* what;
    float left, top, right, bottom;
    float x0, y0, x1, y1;
};
constexpr WinnerPicture WinnerOutcome = {"winner.outcome", 1, 54, 185, 104, 212, 295, 396, 320};
constexpr WinnerPicture WinnerDraw = {"winner.draw", 1, 158, 185, 208, 212, 295, 396, 320};
constexpr WinnerPicture WinnerQuestion = {"winner.question", 1, 106, 241, 156, 196, 231, 436, 256};
constexpr WinnerPicture WinnerLeft1 = {"winner.left.choice1", 2, 210, 69, 252, 232, 299, 299, 320};
constexpr WinnerPicture WinnerLeft0 = {"winner.left.choice0", 74, 210, 140, 252, 232, 299, 298, 320};
constexpr WinnerPicture WinnerRight0 = {"winner.right.choice0", 146, 210, 194, 252, 340, 299, 388, 320};
constexpr WinnerPicture WinnerRight1 = {"winner.right.choice1", 200, 210, 248, 252, 340, 299, 388, 320};
constexpr WinnerPicture WinnerSeparator = {"winner.separator", 159, 8, 180, 52, 308, 298, 329, 320};

void WinnerPictureDraw(const WinnerPicture& p) {
    dressdraw::Picture(p.what, &TwoPlayerTexList, 0, dressdraw::AtlasRect(p.left, p.top, p.right, p.bottom), p.x0,
                       p.y0, p.x1, p.y1, 0xFFFFFFFFu, 0.9993f, true);
}

void WinnerDisplay(Task* task) {
    const auto& w = *TaskWorkView<WinnerWork>(task->auxWork);
    dressdraw::FogOff fog;
    if (w.winner >= 2) {
        SaveViewport();
        SetViewportRect(&kKwDefaultViewportRect);
        ApplyViewport(kKwViewportFull);
        WinnerPictureDraw(WinnerDraw);
        RestoreViewport();
        return;
    }
    if (w.state == 1) WinnerPictureDraw(WinnerOutcome);
    if (w.state == 2 || w.state == 4) WinnerPictureDraw(WinnerQuestion);
    if (w.state == 2) {
        WinnerPictureDraw(w.choice == 1 ? WinnerLeft1 : WinnerLeft0);
        WinnerPictureDraw(w.choice == 1 ? WinnerRight1 : WinnerRight0);
        WinnerPictureDraw(WinnerSeparator);
    }
    // Bit 1 of the timer shows the picture for two updates and hides it for two.
    if (w.state == 4 && (w.timer & 2)) WinnerPictureDraw(WinnerLeft1);
}

void WinnerDestroy(Task*) {
    // State 0 cleared this flag, so play resumes however the task comes to its end.
    PlayActive = 1;
    dressdraw::FixedListRelease(&TwoPlayerTexList);
}

// A failed load is tried again on the next updates; after a few tries the screen
// goes on without its pictures rather than holding the game at a black screen.
constexpr int WinnerLoadTries = 3;
int WinnerLoadFailures = 0;

// True means the screen may go on, with or without pictures. The first two failures release the
// list and return false; the third returns true and leaves the list to the destructor.
bool WinnerPicturesLoad() {
    dressdraw::FixedListLoad("GAME2PTEX", &TwoPlayerTexList, CountdownTwoPlayerListCapacity);
    if (TwoPlayerTexList.textures[0].memEntry) {
        WinnerLoadFailures = 0;
        return true;
    }
    if (++WinnerLoadFailures < WinnerLoadTries) {
        dressdraw::FixedListRelease(&TwoPlayerTexList);
        return false;
    }
    RuntimeDiagnostic("winner screen: \"GAME2PTEX\" did not load; shown without its pictures\n");
    WinnerLoadFailures = 0;
    return true;
}

void WinnerExec(Task* task) {
    auto& w = *TaskWorkView<WinnerWork>(task->auxWork);
    switch (w.state) {
    case 0:
        PlayActive = 0;
        if (FadeToLevelStep(255) == 1) {
            // Leaving the state at 0 brings the next update back here, with the screen still
            // faded, for another try.
            if (!WinnerPicturesLoad()) break;
            task->displayOverFade = WinnerDisplay;
            w.state = 1;
            w.timer = 0;
            VictorySetup(w.winner);
            BgmResume();
            BgmChange("rndclear.adx");
            // The bout's wins and the match totals are written at once.
            SaveGameAfterResult(0);
        }
        break;
    case 1:
        FadeToLevelStep(0);
        if (++w.timer >= 361) {
            w.timer = 0;
            if (w.winner >= 2) {
                // After the outcome a draw replays the bout. Unless TwoPlayerMode is 2, a match in
                // which neither side has two wins moves on without asking; otherwise the question
                // follows.
                w.state = 5;
            } else if (TwoPlayerMode != 2 && TwoPlayerBoutWins[0] < 2 && TwoPlayerBoutWins[1] < 2) {
                w.state = 3;
                w.choice = 0;
            } else {
                w.state = 2;
            }
        }
        break;
    case 2: {
        // No answer within 601 updates counts as choice 0.
        if (++w.timer >= 601) {
            w.state = 3;
            break;
        }
        // Either player can answer. When both button groups arrive in one update the confirmation
        // wins and the choice does not flip.
        const std::uint32_t pressed = MenuPressed[0] | MenuPressed[1];
        if (pressed & 0x0C) {
            w.state = w.choice == 0 ? 3 : 4;
            w.timer = 0;
            SeRequest(0x8001, nullptr, 0, 0);
        } else if (pressed & 0xC0) {
            w.choice ^= 1;
            SeRequest(0x8000, nullptr, 0, 0);
        }
        break;
    }
    case 3:
        StageEndRequest = EndCleared;
        TaskFree(task);
        break;
    case 4:
        if (++w.timer >= 62) {
            // Choice 1 starts a new match, so the bout wins go back to zero. The restart after a
            // draw in state 5 keeps them.
            TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
            LastWinnerCharacter = 255;
            StageEndRequest = EndRestartTimeOut;
            TaskFree(task);
        }
        break;
    case 5:
        if (++w.timer >= 302) {
            StageEndRequest = EndRestartTimeOut;
            TaskFree(task);
        }
        break;
    default:
        break;
    }
}

} // namespace

// Without a match the outputs stay untouched, which lets TimersStart preset its default.
bool TimeLimitRow(int stage, int* minutes, int* seconds) {
    for (const CountdownRow& row : CountdownLimits) {
        if (row.stage == 91) break;
        if (row.stage == stage) {
            *minutes = row.minutes;
            *seconds = row.seconds;
            return true;
        }
    }
    return false;
}

CountdownShown CountdownRemaining(int limitMinutes, int limitSeconds, int minutes, int seconds, int frames) {
    std::int32_t m = limitMinutes - minutes, s = limitSeconds - seconds;
    // A started second is borrowed and comes back as hundredths. Limit 3:00 at 1:20 and 30 frames:
    // s = -21 becomes 39, m becomes 1, and 100 - ceil(49.98) = 50, so 1:39:50. One borrow is
    // enough while seconds stay below 60.
    if (frames > 0) s -= 1;
    if (s < 0) {
        s += 60;
        m -= 1;
    }
    if (m < 0) return {0, 0, 0};
    std::int32_t hundredths = 0;
    if (frames != 0) hundredths = 100 - static_cast<std::int32_t>(std::ceil(frames * 100 * 0.01666));
    return {m, s, hundredths};
}

// Returns the winning player, or 3 for a draw, which the winner screen treats like any value from
// 2 up.
int CountdownWinnerOf(int character) {
    switch (character) {
    case 0:
    case 1: {
        const float d1 = PlayerGoalDistance(0), d2 = PlayerGoalDistance(1);
        // The lead must exceed 200: distances 1000 and 1150 are a draw, 1000 and 1201 give player
        // 0 the win.
        if (d1 + 200 < d2) return 0;
        if (d1 > d2 + 200) return 1;
        return 3;
    }
    case 4:
    case 5:
        if (HuntFoundBy(0) > HuntFoundBy(1)) return 0;
        if (HuntFoundBy(0) < HuntFoundBy(1)) return 1;
        return 3;
    case 6:
    case 7:
        if (PlayerGauge(0) > PlayerGauge(1)) return 0;
        if (PlayerGauge(0) < PlayerGauge(1)) return 1;
        return 3;
    default:
        return 3; // no rule for this family: a draw
    }
}

Task* CountDownTimerForGameOver(int minutes, int seconds) {
    Task* task = TaskCreateWithWork(3, "CountDownTimerForGameOver", CountdownGameOverExec, TaskWithAuxWork);
    if (!task) return nullptr;
    auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    w.minutes = static_cast<std::int8_t>(minutes);
    w.seconds = static_cast<std::int8_t>(seconds);
    task->displayOverFade = CountdownGameOverDisplay;
    return task;
}

Task* CountDownTimerForTimeLimit2P(int minutes) {
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 70 || stage == 71) return nullptr;
    Task* task = TaskCreateWithWork(3, "CountDownTimerForTimeLimit2P", CountdownTwoPlayerExec, TaskWithAuxWork);
    if (!task) return nullptr;
    auto& w = *TaskWorkView<CountdownWork>(task->auxWork);
    w.minutes = static_cast<std::int8_t>(minutes);
    w.seconds = 0;
    task->displayOverFade = CountdownTwoPlayerDisplay;
    return task;
}

Task* DispWinnerAndContinue(int winner) {
    Task* task = TaskCreateWithWork(0, "DispWinnerAndContinue", WinnerExec, TaskWithAuxWork);
    if (!task) return nullptr;
    auto& w = *TaskWorkView<WinnerWork>(task->auxWork);
    // Clearing the work makes the state machine begin at state 0 with choice 0.
    w = WinnerWork{};
    w.winner = static_cast<std::uint8_t>(winner);
    task->destructor = WinnerDestroy;
    return task;
}

void TimersStart() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (!TwoPlayerMode) {
        if (stage == 70) return;
        if (MissionNumber == 3) {
            int minutes = 10, seconds = 0;
            // Stages 34 to 38 share the row of stage 36, 7:00. A stage without a row keeps the
            // preset 10:00.
            TimeLimitRow(stage >= 34 && stage <= 38 ? 36 : stage, &minutes, &seconds);
            CountDownTimerForGameOver(minutes, seconds);
        } else if (MissionNumber == 0) {
            // These limits are separate from the table: stage 3 gets 8:00 here but 4:00 in mission
            // 3. Other stages run without a countdown.
            if (stage == 3) CountDownTimerForGameOver(8, 0);
            if (stage == 4) CountDownTimerForGameOver(10, 0);
            if (stage == 8) CountDownTimerForGameOver(5, 0);
        }
        return;
    }
    if (TwoPlayerTimeLimitOn != 1) return;
    int minutes;
    switch (TwoPlayerKind) {
    // Kind 1 gets two minutes, or four on stage 54; an unlisted kind falls back to ten.
    case 1: minutes = stage == 54 ? 4 : 2; break;
    case 2: minutes = 4; break;
    case 3: minutes = 5; break;
    case 4: minutes = 7; break;
    default: minutes = 10; break;
    }
    CountDownTimerForTimeLimit2P(minutes);
}
