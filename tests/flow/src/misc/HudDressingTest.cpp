// Countdowns and the winner screen, the collected-icon row, trick pop-ups with the
// enemy chain, and the read-error warning.
#include "src/player/PlayerCore.h"
#include "tests/support/PlayerSupport.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/MiniEvent.h"
#include "src/score/Score.h"
#include "tests/support/DressingTestSupport.h"

#include "src/misc/Misc.h"
#include "src/misc/Diagnostic.h"
#include "tests/support/DrawRecording.h"

#include <filesystem>

namespace dressingtest {

// The stage clock at a time (the blink phase follows the frame count).
void ClockAt(int minutes, int seconds, int frames) {
    // The three parts are narrowed to signed bytes, so each must stay within 127; the calls here
    // use ordinary clock values.
    PlayTime = {static_cast<std::int8_t>(minutes), static_cast<std::int8_t>(seconds), static_cast<std::int8_t>(frames)};
    // At 60 frames a second, 2:59:59 gives 2 * 3600 + 59 * 60 + 59 = 10799 frames and 3:00:00
    // gives 10800. Both globals are set together so that the displayed time and the blink phase
    // agree.
    ClockFrameCount = static_cast<std::uint32_t>(minutes * 3600 + seconds * 60 + frames);
}

// Sets the mode, mission and stage globals, lets TimersStart choose, then inspects the head of
// task level 3. The name shows which countdown was chosen and the first two bytes of its aux work
// hold the limit in minutes and seconds, so a limit read from the wrong row shows up as well as a
// wrong kind of timer.
TEST_F(Dressing, TimersStartByModeMissionAndStage) {
    struct Case {
        int stage, mission;
        bool twoPlayer;
        int kind;
        const char* task; // null: none
        int minutes, seconds;
    };
    const Case cases[] = {
        {25, 3, false, 0, "CountDownTimerForGameOver", 5, 0},
        {12, 3, false, 0, "CountDownTimerForGameOver", 2, 45},
        {35, 3, false, 0, "CountDownTimerForGameOver", 7, 0},  // the row of stage 36
        {2, 3, false, 0, "CountDownTimerForGameOver", 10, 0},  // no row: the default
        {3, 0, false, 0, "CountDownTimerForGameOver", 8, 0},
        {8, 0, false, 0, "CountDownTimerForGameOver", 5, 0},
        {5, 0, false, 0, nullptr, 0, 0},
        {70, 3, false, 0, nullptr, 0, 0},
        {54, 0, true, 1, "CountDownTimerForTimeLimit2P", 4, 0},
        {10, 0, true, 4, "CountDownTimerForTimeLimit2P", 7, 0},
        {70, 0, true, 2, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The previous case's timer has to go before the next start. A case that expects no task
        // would otherwise find the old one at the head of the level.
        TaskFreeAll();
        MemDeferredRelease(1);
        StageNumber = static_cast<std::uint16_t>(c.stage);
        MissionNumber = static_cast<std::int8_t>(c.mission);
        TwoPlayerMode = c.twoPlayer ? 1 : 0;
        TwoPlayerKind = static_cast<std::uint8_t>(c.kind);
        // The limit is switched on for the one-player rows as well, so those rows also show that
        // this switch alone does not bring up the two-player timer.
        TwoPlayerTimeLimitOn = 1;
        TimersStart();
        Task* task = TaskLevelHeads[3];
        if (!c.task) {
            EXPECT_EQ(task, nullptr);
            continue;
        }
        ASSERT_NE(task, nullptr);
        EXPECT_STREQ(task->name, c.task);
        // The aux work is untyped storage, read here as signed bytes: minutes at index 0, seconds
        // at index 1.
        const auto* limit = reinterpret_cast<const std::int8_t*>(task->auxWork);
        EXPECT_EQ(limit[0], c.minutes);
        EXPECT_EQ(limit[1], c.seconds);
    }
}

TEST_F(Dressing, GameOverCountdownEndsTheTryAtTheLimit) {
    // With a limit of 3:00 and a clock of 2:59 plus 30 frames, half a second is left, which reads
    // 0:00 and 50 hundredths. The last argument counts frames, while the result is in hundredths.
    const CountdownShown at = CountdownRemaining(3, 0, 2, 59, 30);
    EXPECT_EQ(at.minutes, 0);
    EXPECT_EQ(at.seconds, 0);
    EXPECT_EQ(at.hundredths, 50);
    // A clock a full minute past the limit gives zero in the sum of the parts instead of a
    // negative remainder.
    const CountdownShown late = CountdownRemaining(3, 0, 4, 0, 0);
    EXPECT_EQ(late.minutes + late.seconds + late.hundredths, 0);

    // The same expiry ends in two ways: with a life left the stage restarts through the time-out
    // request, with none left it is a miss.
    for (int lives : {1, 0}) {
        SCOPED_TRACE(lives);
        TaskFreeAll();
        MemDeferredRelease(1);
        StageEndRequest = 0;
        Lives[0] = lives;
        CountDownTimerForGameOver(3, 0);
        // One frame before the limit nothing may be requested yet; the next clock setting lands
        // exactly on 3:00, so the limit itself already counts as expired.
        ClockAt(2, 59, 59);
        Update();
        EXPECT_EQ(StageEndRequest, 0);
        ClockAt(3, 0, 0);
        dressdraw::DrawLogClear();
        Update();
        EXPECT_EQ(StageEndRequest, lives ? EndRestartTimeOut : EndMiss);
        EXPECT_EQ(PauseForbidden, 1);
        const auto shown = dressdraw::DrawsOf("countdown.seconds");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].colour, 0xFFFF0000u); // 0:00 in red
    }
}

// Covers how a winner is picked per character kind, then the two-player countdown drawn from that
// point on. The result is the winning player's index, or 3 for a draw.
TEST_F(Dressing, TwoPlayerBoutWinnerAndDigits) {
    struct Case {
        int character;
        float d1, d2;
        int winner;
    };
    // The runners: their distances from the course's goal (at the origin here).
    const Case cases[] = {{0, 150, 300, 3}, {0, 150, 360, 0}, {1, 500, 100, 1}, {2, 0, 0, 3}};
    // The hook reports a course but leaves both output floats unwritten, so the distances below
    // hold only while the caller's goal starts at the origin.
    PlayerHooks.raceCourse = [](int, float*, float*) { return true; };
    for (int p = 0; p < 2; ++p) ASSERT_NE(odytest::MakePlayer(p, 0, 0), nullptr);
    for (const Case& c : cases) {
        // The players lie on different axes, so the comparison must use real distance and not one
        // coordinate. Gaps of 150 (150 against 300) still draw, while 210 (150 against 360) gives
        // the win to the nearer player 0.
        PlayerTaskWorks[0]->position = {c.d1, 0.0f, 0.0f};
        PlayerTaskWorks[1]->position = {0.0f, 0.0f, c.d2};
        EXPECT_EQ(CountdownWinnerOf(c.character), c.winner) << c.d2;
    }
    for (int p = 0; p < 2; ++p) TaskFree(PlayerTasks[p]);
    EXPECT_EQ(CountdownWinnerOf(0), 3); // no runners: a draw
    // The hunters: the pieces each found in the running hunt.
    struct Hunt {
        std::uint8_t finder[3]; // 0 or 1: found by that player; 9: not found
        int winner;
    };
    // The larger number of finds wins: {0, 1, 0} is two against one for player 0, {0, 1, 9} is one
    // each and draws, and no finds at all also draw.
    const Hunt hunts[] = {{{0, 1, 0}, 0}, {{9, 1, 9}, 1}, {{0, 1, 9}, 3}, {{9, 9, 9}, 3}};
    for (const Hunt& h : hunts) {
        HuntManagerWork record{};
        for (int s = 0; s < 3; ++s) {
            record.targets[s] = h.finder[s] == 9 ? HuntTarget{3, 0, {}} : HuntTarget{HuntSlotFound, h.finder[s], {}};
        }
        CurrentHunt = &record;
        EXPECT_EQ(CountdownWinnerOf(5), h.winner);
        // The record is a local of this loop pass, so the global pointer has to be cleared before
        // it goes out of scope.
        CurrentHunt = nullptr;
    }
    // Two walkers with equal gauges draw.
    for (int p = 0; p < 2; ++p) {
        ASSERT_NE(odytest::MakePlayer(p, 6 + p, 6 + p), nullptr);
        PlayerCharacterWorks[p]->health = 1.0f;
    }
    EXPECT_EQ(CountdownWinnerOf(7), 3);
    // Here more is better, unlike the runners' distance: 2.0 against 1.0 gives player 1 the win.
    PlayerCharacterWorks[1]->health = 2.0f;
    EXPECT_EQ(CountdownWinnerOf(7), 1);
    for (int p = 0; p < 2; ++p) TaskFree(PlayerTasks[p]);

    TwoPlayerMode = 1;
    StageNumber = 10;
    CountDownTimerForTimeLimit2P(2);
    struct Digits {
        int minutes, seconds;
        bool shown;
        float scaleAbove1;
    };
    // The limit is 2:00 and each clock carries 30 frames, so the remaining times are 31.5, 30.5,
    // 20.5, 14.5 and 4.5 seconds. The digits are absent at 31.5, enlarged at 30.5, 20.5 and 4.5,
    // and at normal size at 14.5.
    const Digits digits[] = {{1, 28, false, 0}, {1, 29, true, 1}, {1, 39, true, 1}, {1, 45, true, 0}, {1, 55, true, 1}};
    for (const Digits& d : digits) {
        SCOPED_TRACE(d.seconds);
        ClockAt(d.minutes, d.seconds, 30);
        dressdraw::DrawLogClear();
        // Only the display pass runs, so the clock can jump between cases without the timer's
        // update acting on it.
        TaskDisplayAll();
        const auto n = dressdraw::DrawsOf("countdown2p");
        ASSERT_EQ(n.size(), d.shown ? 1u : 0u);
        if (d.shown) {
            // For this draw the recorded x1 carries the scale, which is why it is compared with 1.
            EXPECT_EQ(n[0].x1 > 1.0f, d.scaleAbove1 > 0);
        }
    }
    for (int p = 0; p < 2; ++p) ASSERT_NE(odytest::MakePlayer(p, 0, 0), nullptr);
    // Player 1 is put 1000 from the goal so that the expiry finds a clear winner instead of a
    // draw.
    PlayerTaskWorks[1]->position = {0.0f, 0.0f, 1000.0f};
    PlayerCharacter[0] = 0;
    ClockAt(2, 0, 0);
    StageCleared = 0;
    Update();
    EXPECT_EQ(StageCleared, 1); // the stand-in clear of the winner
    // The hook is a global that outlives this test, so it is taken out again.
    PlayerHooks.raceCourse = nullptr;
}

// Runs the winner screen twice, following its state through the first byte of the aux work. The
// argument 2 means a draw, while 0 names the winning player.
TEST_F(Dressing, WinnerScreenDrawAndDecidedMatch) {
    Task* draw = DispWinnerAndContinue(2);
    const auto* drawWork = reinterpret_cast<const std::int8_t*>(draw->auxWork);
    int updates = 0;
    // The cap of 2000 updates turns a state that is never reached into a failed check instead of
    // an endless loop.
    while (drawWork[0] != 5 && updates < 2000) {
        ++updates;
        Update();
    }
    ASSERT_EQ(drawWork[0], 5); // a draw skips the question
    updates = 0;
    while (StageEndRequest == 0 && updates < 2000) {
        ++updates;
        Update();
    }
    // The counter restarts at state 5, so 302 is the length of that state up to the restart
    // request and not of the whole screen.
    EXPECT_EQ(updates, 302);
    EXPECT_EQ(StageEndRequest, EndRestartTimeOut);
    EXPECT_EQ(PlayActive, 1u);

    // A decided match asks; A with choice 1 leads to state 4 and a request 5 at its 62nd update.
    TaskFreeAll();
    MemDeferredRelease(1);
    StageEndRequest = 0;
    // Two bouts won make the match decided; the count is back at 0 once the restart has been
    // requested.
    TwoPlayerBoutWins[0] = 2;
    Task* task = DispWinnerAndContinue(0);
    updates = 0;
    const auto* work = reinterpret_cast<const std::int8_t*>(task->auxWork);
    while (work[0] != 2 && updates < 2000) {
        ++updates;
        Update();
    }
    ASSERT_EQ(work[0], 2);
    dressdraw::DrawLogClear();
    Update();
    EXPECT_EQ(dressdraw::DrawsOf("winner.question").size(), 1u);
    // Right and A go in on separate updates, so the choice has moved to 1 before it is confirmed.
    // The press is then cleared, or the following updates would keep seeing it.
    MenuPressed[1] = PadRight;
    Update();
    MenuPressed[1] = PadA;
    Update();
    MenuPressed[1] = 0;
    EXPECT_EQ(work[0], 4);
    Update(61);
    EXPECT_EQ(StageEndRequest, 0);
    Update();
    EXPECT_EQ(StageEndRequest, EndRestartTimeOut);
    EXPECT_EQ(TwoPlayerBoutWins[0], 0);
}

// With the archive removed, the screen asks for it three times, reports one diagnostic and moves
// on to state 1 instead of waiting in state 0.
TEST_F(Dressing, WinnerScreenWithoutItsPicturesGoesOnAfterAFewTries) {
    std::filesystem::remove(pictures_.path() / "resource/gd_PC/prs/GAME2PTEX.pak");
    const unsigned diagnostics = RuntimeDiagnosticCount();
    Task* task = DispWinnerAndContinue(0);
    const auto* work = reinterpret_cast<const std::int8_t*>(task->auxWork);
    int updates = 0;
    while (work[0] == 0 && updates < 2000) {
        ++updates;
        Update();
    }
    EXPECT_EQ(work[0], 1);
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics + 1);
    EXPECT_EQ(dressdraw::ArchivesAsked(), (std::vector<std::string>{"GAME2PTEX", "GAME2PTEX", "GAME2PTEX"}));
    dressdraw::DrawLogClear();
    Update();
    EXPECT_EQ(dressdraw::DrawsOf("winner.outcome").size(), 1u); // laid out, drawn without a picture
    TaskFree(task);
    EXPECT_EQ(PlayActive, 1u);
}

TEST_F(Dressing, IconRowTakesTenAndPushesTheOldestOut) {
    for (auto& r : ExtraRecords) r = ExtraRecord{};
    // The record depends on the player's character: index 2 without character work, 1 for
    // character 10 and 0 for character 4.
    EXPECT_EQ(ExtraRecordOfPlayer(0), &ExtraRecords[2]); // no character work
    TavikLoad(0);
    PlayerCharacter[0] = 10;
    EXPECT_EQ(ExtraRecordOfPlayer(0), &ExtraRecords[1]);
    PlayerCharacter[0] = 4;
    ExtraRecord& r = *ExtraRecordOfPlayer(0);
    ASSERT_EQ(&r, &ExtraRecords[0]);
    for (int i = 0; i < 10; ++i) ExtraAdd(0, i);
    EXPECT_EQ(r.count, 10u);
    EXPECT_EQ(r.scroll, 0.0f);
    // A leftover scroll of 0.25 shows that a push adds 1 to what remains (1.25) instead of
    // restarting it. Filling the row up to ten leaves the scroll at 0.
    r.scroll = 0.25f;
    ExtraAdd(0, 21);
    EXPECT_EQ(r.count, 10u);
    // The newest icon sits at index 19 and the shown ten run back to index 10. The eleventh add
    // moves the oldest value, 0, to index 9, where it has a life of 60 to fall away while the
    // count stays at 10.
    EXPECT_EQ(r.entries[9].value, 0);
    EXPECT_EQ(r.entries[9].life, 60);
    EXPECT_FLOAT_EQ(r.scroll, 1.25f);
    EXPECT_EQ(r.entries[19].value, 21);

    Task* task = TaskCreateWithWork(1, "Extra_Exec", Extra_Exec, TaskWithWork);
    ExtraTask = task;
    StageNumber = 5;
    // Twenty updates bring the slide to its full 1.0 and are still short of the departing icon's
    // 60, so the next update can find it drawn.
    Update(20);
    EXPECT_FLOAT_EQ(r.slide, 1.0f);
    dressdraw::DrawLogClear();
    Update();
    EXPECT_FALSE(dressdraw::DrawsOf("icons.picture").empty());
    EXPECT_EQ(dressdraw::DrawsOf("icons.departing").size(), 2u); // the falling icon and its backing
    MiniEventRunning = 1;
    dressdraw::DrawLogClear();
    Update();
    EXPECT_TRUE(dressdraw::DrawLog().empty());
    MiniEventRunning = 0;
    GameState = StatePause;
    dressdraw::DrawLogClear();
    // In the pause the ten icons are drawn, but neither the departing one nor any backing.
    TaskDisplayAll();
    EXPECT_EQ(dressdraw::DrawsOf("icons.picture").size(), 10u);
    EXPECT_TRUE(dressdraw::DrawsOf("icons.departing").empty());
    EXPECT_TRUE(dressdraw::DrawsOf("icons.backing").empty());
    TaskFree(task);
    EXPECT_EQ(ExtraTask, nullptr);
    ExtraReset();
    EXPECT_EQ(r.count, 0u);
}

TEST_F(Dressing, TrickPopupsAndTheEnemyChain) {
    struct Case {
        std::int32_t points;
        int grade;
    };
    // The pairs sit on both sides of the grade edges: 99 and 100, 799 and 800, 1999 and 2000. From
    // 2000 up the grade stays at 10.
    const Case grades[] = {{99, 0}, {100, 1}, {799, 6}, {800, 7}, {1999, 9}, {2000, 10}, {30000, 10}};
    for (const Case& c : grades) EXPECT_EQ(TechniqueGrade(c.points), c.grade) << c.points;
    EXPECT_EQ(ChainBonus(1), 100);
    EXPECT_EQ(ChainBonus(11), 2000);

    Score = 0;
    TechniqueScoreShow(99);
    TechniqueScoreShow(300);
    TechniqueScoreShow(2000);
    EXPECT_EQ(PopupCount, 3);
    Update(61);
    dressdraw::DrawLogClear();
    Update();
    const auto points = dressdraw::DrawsOf("trick.points");
    // Three pop-ups count but only two draw points, 24 apart in y. The 99 is still credited at the
    // end: 99 + 300 + 2000 = 2399.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].colour, 0x00000000u);
    EXPECT_FLOAT_EQ(points[0].y0, 114);
    EXPECT_FLOAT_EQ(points[1].y0, 138);
    EXPECT_EQ(dressdraw::DrawsOf("trick.top").size(), 1u);
    Update(60); // the exit is set on the 122nd update, the task goes on the next
    EXPECT_EQ(PopupCount, 3);
    Update();
    EXPECT_EQ(PopupCount, 0);
    EXPECT_EQ(Score, 2399);

    // A chain of three enemies: their points, then a pop-up of 200 when the chain ends.
    // A player whose state the test sets (no update of its own moves it).
    Task* player = odytest::MakePlayer(0);
    ASSERT_NE(player, nullptr);
    Score = 0;
    for (int i = 0; i < 3; ++i) ScoreAddEnemyDefeat(100);
    ASSERT_NE(EnemyChainTask, nullptr);
    player->work->flags = 1; // the player's state breaks the chain
    Update(2);
    EXPECT_EQ(EnemyChainTask, nullptr);
    EXPECT_EQ(PopupCount, 1);
    StageCleared = 1; // a clear ends the pop-up at once and still credits it
    Update(2);
    // Three defeats of 100 plus the chain's 200 make 500.
    EXPECT_EQ(Score, 500);

    // A chain freed by the teardown gives no pop-up; two-player mode only adds points.
    StageCleared = 0;
    player->work->flags = 0;
    ScoreAddEnemyDefeat(10);
    ScoreAddEnemyDefeat(10);
    TaskFree(EnemyChainTask);
    EXPECT_EQ(PopupCount, 0);
    TwoPlayerMode = 1;
    ScoreAddEnemyDefeat(10);
    EXPECT_EQ(EnemyChainTask, nullptr);
    // The two chained defeats and the two-player one add 10 each to the 500, with no bonus.
    EXPECT_EQ(Score, 530);
}

// The running cut scene's error state (hook slot 11 reporting 4) raises the warning:
// the cut scene is paused (slot 10 with 1) around it and resumed (0) afterwards.
std::vector<std::intptr_t> ReadErrCutPauses;
// What the slot 11 hook returns; the test sets it before each check.
std::intptr_t ReadErrCutState = 0;
// Records the argument of each call, so the test can compare both the values and their order.
std::intptr_t ReadErrCutPause(std::intptr_t on) {
    ReadErrCutPauses.push_back(on);
    return 0;
}
std::intptr_t ReadErrCutStateRead(std::intptr_t) { return ReadErrCutState; }

// ReadErrorCheck borrows the card warning byte to show its message, so the byte must hold its
// earlier kind on return. Pause and resume are both recorded by then, so the whole warning runs
// inside the call.
TEST_F(Dressing, ReadErrorWarningSavesTheCardWarningKind) {
    ReadErrorInstall();
    GameMode = ModeCutScene;
    ModuleHookTable[10] = ReadErrCutPause;
    ModuleHookTable[11] = ReadErrCutStateRead;
    struct Case {
        std::uint8_t kind;
        std::intptr_t cutState;
        bool drawn;
    };
    const Case cases[] = {{5, 0, false}, {5, 4, true}, {0, 4, true}, {21, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        CardWarningByte = c.kind;
        ReadErrCutState = c.cutState;
        ReadErrCutPauses.clear();
        dressdraw::DrawLogClear();
        ReadErrorCheck();
        EXPECT_EQ(CardWarningByte, c.kind);
        EXPECT_EQ(ReadErrorCode, 0);
        EXPECT_EQ(dressdraw::DrawsOf("message.text.at").size(), c.drawn ? 2u : 0u);
        const std::vector<std::intptr_t> pauses = c.drawn ? std::vector<std::intptr_t>{1, 0} : std::vector<std::intptr_t>{};
        EXPECT_EQ(ReadErrCutPauses, pauses);
    }
    // The hook slots and the mode are globals and are put back by hand, or later code would still
    // reach this test's functions.
    ModuleHookTable[10] = ModuleHookTable[11] = nullptr;
    GameMode = 0;
    ReadErrorKindSet(11);
    EXPECT_EQ(CardWarningByte, 22);
    EXPECT_EQ(ReadErrorCode, 236);
    CardWarningByte = 21;
    ReadErrorCode = 0;
}

} // namespace dressingtest
