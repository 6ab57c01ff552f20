/*
 * Drives stage play one GameStateStep at a time and checks which states it passes through, what
 * each step returns and which globals it leaves behind. The flow keeps its state in globals, so a
 * case sets them, steps the machine or calls one flow function, and reads them back. A stage's
 * code is stood in for by flowtest::TestStage, whose record has to be registered on a module row
 * before the stage loads. Tables of cases that enter play repeat the fixture's TearDown and SetUp
 * by hand, so that one case does not start from what the last one left.
 */
#include "src/player/PlayerCore.h"
#include "tests/support/FlowTestSupport.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestStageRows.h"

#include "graphics/kw/KwLibrary.h"
#include "platform/loading/Loading.h"
#include "src/Enemy/Enemy.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/set/SetObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace statetest {

// The test's stage stands on the row kept for tests. A stage with a title
// card (05), a stage to go on to (06), the mission chain (34 to 36), the
// garden and the kart race go their own ways by their stage numbers, so their
// cases still put the test's stage on those rows.
constexpr int Stage = testrows::kStage;
constexpr int NextStage = 6;
// SetUp registers the test's module on these rows and TearDown takes it off the same ones. A case
// that loads a stage on another row needs that row added here; a stage that is only named as the
// next one, such as 66, does not.
const char* const TestRows[] = {testrows::kStageRow, "stg05", "stg06", "stg34", "stg35", "stg36", "LUMOMAIN", "cart"};

// Gives each test a reset flow with the test's module registered, and two helpers: EnterPlay
// brings a stage up to the play state, and Run steps the machine while noting the states in path.
class InGameStates : public ::testing::Test {
protected:
    void SetUp() override {
        flowtest::ResetFlow();
        for (const char* row : TestRows) ModuleRegister(row, &flowtest::TestStage::record);
    }
    void TearDown() override {
        flowtest::ResetFlow();
        for (const char* row : TestRows) ModuleUnregister(row);
    }

    // Enters stage play on `stage` and steps until the play state.
    void EnterPlay(int stage) {
        // StageNumber has to be set before StageInit, which starts the machine for that stage. The
        // ASSERTs below end only this helper, not the test that called it, so a failed entry is
        // reported but the caller runs on.
        StageNumber = static_cast<std::uint16_t>(stage);
        StageInit();
        path.clear();
        Run([] { return GameState == StatePlay; });
        ASSERT_EQ(GameState, StatePlay);
        // The title card finishes its exit during play and forbids pausing until then.
        Run([] { return TitleCardTask == nullptr; });
        ASSERT_EQ(GameState, StatePlay);
        // Emptied again so that a test's next Run records only what follows the entry.
        path.clear();
    }
    // Steps the machine (as the mode machine does each frame) until `done` or a
    // non-zero result; records each new state.
    std::int32_t Run(const std::function<bool()>& done, int limit = 600) {
        // A step comes before done() is asked, so at least one frame runs even when the condition
        // already holds. Zero is returned both when done() is met and when the limit runs out, so
        // a caller that needs the difference checks GameState afterwards.
        for (int i = 0; i < limit; ++i) {
            const std::int32_t r = GameStateStep();
            ++GameFrameCount;
            // The state is read after the step and repeats are folded together: ten frames in
            // state 7 give a single 7. The state the machine stood in before the first step is
            // missing unless that step stays in it.
            if (path.empty() || path.back() != GameState) path.push_back(GameState);
            if (r != 0) return r;
            if (done()) return 0;
        }
        return 0;
    }
    std::vector<int> path;
};

TEST_F(InGameStates, EnteringStagePlayLoadsStartsAndFadesIn) {
    // What the previous stage left: its lights, a fog lock and the land hidden.
    LightTable[3].intensity = 5.0f;
    LightTableEx[2].flags = 1;
    kwFogSettings().lock = 1;
    LandDrawSwitch = 0;
    // Set as if left by an earlier stage, so that the zero expected after StageInit shows a real
    // reset.
    SetFirstPassDone = 1;
    StageNumber = 5;
    StageInit();
    EXPECT_EQ(GameState, StateLoad);
    EXPECT_EQ(SetFirstPassDone, 0) << "nothing of the new stage placed yet";
    Run([] { return GameState == StatePlay; });
    // The last entry, 16, is StatePlay, since Run stops there. The load's states come before it,
    // each listed once however many frames it took.
    EXPECT_EQ(path, (std::vector<int>{1, 2, 7, 16})); // stage 5 opens with its title card
    EXPECT_EQ(LightTable[3].intensity, 0.0f);
    EXPECT_EQ(LightTableEx[2].flags, 0u);
    EXPECT_EQ(kwFogSettings().lock, 0);
    EXPECT_EQ(LandDrawSwitch, 1u);
    // The title card's loads keep the current frame on screen.
    EXPECT_EQ(NowLoadingMode, 0);
    EXPECT_EQ(flowtest::TestStage::starts, 1);
    EXPECT_EQ(GameInputActive, 1);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(FadeLevel(), 0);
    EXPECT_NE(SubProgramTask, nullptr);
    // The module's per-frame function runs once per logic update from its task.
    const int before = flowtest::TestStage::frames;
    // A condition that is never met turns Run into a plain frame counter: exactly three steps,
    // provided none returns a non-zero result.
    Run([] { return false; }, 3);
    EXPECT_EQ(flowtest::TestStage::frames - before, 3);
    // Loads during play show the loading screen again.
    EXPECT_EQ(NowLoadingMode, 1);
}

TEST_F(InGameStates, ChainContinueStartsWithTheQuickStart) {
    StageNumber = 35;
    // Has to be set before StageInit, which picks the first state from it: StateQuickStart here,
    // where a plain entry begins in StateLoad. The path then lacks the 1 and 2 of a full load.
    ChainContinue = 1;
    StageInit();
    EXPECT_EQ(GameState, StateQuickStart);
    Run([] { return GameState == StatePlay; });
    EXPECT_EQ(path, (std::vector<int>{7, 16}));
}

// One stage end request: setup runs once play is reached, so what it sets does not go through the
// stage load; request is then posted, path and result are what Run must see, and check reads the
// globals left at the end.
struct RequestCase {
    const char* name;
    int stage;
    std::function<void()> setup;
    std::uint16_t request;
    std::vector<int> path;
    std::int32_t result;
    std::function<void()> check;
};

TEST_F(InGameStates, EveryStageEndRequestTakesItsPath) {
    // In these rows a result of 0 means play goes on or comes back on the same stage, 1 that
    // another stage follows and -1 that the game is over. Paths that leave end in 3 when they lead
    // to another chain stage, 35 or 36, and in 0 otherwise. A miss with one life left, for
    // instance, runs 9, 5, 7 and is back in play at 16 with RestartCount at 1.
    const RequestCase cases[] = {
        {"clear", Stage, [] { NextStageNumber = NextStage; }, EndCleared, {8, 19, 0}, 1,
         [] { EXPECT_EQ(StageNumber, NextStage); EXPECT_EQ(PrevStageNumber, Stage); }},
        {"miss with a life left", Stage, [] { Lives[0] = 1; }, EndMiss, {9, 5, 7, 16}, 0,
         [] { EXPECT_EQ(RestartCount, 1); EXPECT_EQ(StageEndRequest, 0); }},
        {"miss without lives", Stage, [] { Lives[0] = 0; }, EndMiss, {14, 21, 0}, -1,
         [] { EXPECT_EQ(NextStageNumber, 0); }},
        {"miss in the chain's mission 3", 34, [] { MissionNumber = 3; }, EndMiss, {11, 19, 3}, 1,
         [] { EXPECT_EQ(StageNumber, 36); EXPECT_EQ(ChainContinue, 1); }},
        {"next stage elsewhere", Stage, [] { NextStageNumber = NextStage; }, EndNextStage, {11, 19, 0}, 1,
         [] { EXPECT_EQ(StageNumber, NextStage); }},
        {"next stage is this stage", Stage, [] { NextStageNumber = Stage; }, EndNextStage, {11, 7, 16}, 0,
         [] { EXPECT_EQ(StageNumber, Stage); }},
        {"restart without life loss", Stage, [] {}, EndRestartFade, {12, 5, 7, 16}, 0,
         [] { EXPECT_EQ(RestartCount, 0); }},
        {"time-out", Stage, [] {}, EndRestartTimeOut, {13, 7, 16}, 0,
         [] {
             // This ASSERT ends only the lambda, and it has to come before the line that reads
             // through the task.
             EXPECT_EQ(RestartCount, 1);
             ASSERT_NE(PlayerTasks[0], nullptr);
             // The restart's forced stand keeps only the ground bits, so the
             // time-out's no-control bit is gone again by the player's next update.
             EXPECT_FALSE(PlayerTasks[0]->work->flags & 0x4000);
         }},
        {"time-out in the chain", 35, [] {}, EndRestartTimeOut, {11, 19, 3}, 1,
         [] { EXPECT_EQ(StageNumber, 36); }},
        {"title card done during play", Stage, [] {}, EndTitleCardDone, {16}, 0, [] {}},
        {"restart from the start", Stage, [] {}, EndRestartFromStart, {15, 7, 16}, 0,
         [] { EXPECT_EQ(StageNumber, Stage); }},
        {"restart from the start on 34", 34, [] {}, EndRestartFromStart, {11, 19, 3}, 1,
         [] { EXPECT_EQ(StageNumber, 36); EXPECT_EQ(ChainContinue, 1); }},
        {"game over", Stage, [] {}, EndGameOver, {14, 21, 0}, -1, [] {}},
        {"clear in the chain goes to the next section", 36, [] { ChainContinue = 1; }, EndCleared, {8, 19, 3}, 1,
         [] { EXPECT_EQ(StageNumber, 35); EXPECT_EQ(ChainContinue, 1); }},
        {"clear of 34 leads to the last boss", 34, [] {}, EndCleared, {8, 19, 0}, 1,
         [] { EXPECT_EQ(StageNumber, 66); }},
        {"clear with the garden key", Stage, [] { LumoKeyTaken = 1; }, EndCleared, {11, 19, 0}, 1,
         [] { EXPECT_EQ(StageNumber, 90); }},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EnterPlay(c.stage);
        c.setup();
        StageEndRequest = c.request;
        // A path of one entry means the request leaves play running, so there is no change of
        // state to wait for and five frames are stepped instead. Other cases wait for play to come
        // back, and the size test makes sure another state was seen first; those that leave the
        // stage end on the non-zero result. Both lambdas are wrapped because the two arms need a
        // common type, and the counter n lives on inside the wrapper between calls.
        const bool stays = c.path.size() == 1;
        const std::int32_t r = Run(stays ? std::function<bool()>([n = 0]() mutable { return ++n == 5; })
                                         : std::function<bool()>([&] { return path.size() > 1 && GameState == StatePlay; }));
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(r, c.result);
        c.check();
    }
}

TEST_F(InGameStates, PauseOpensOnStartButNotWithAClearOrInDemoPlay) {
    struct PauseCase {
        const char* name;
        int stage;
        std::function<void()> setup;
        int port;
        std::int16_t state;
        std::uint8_t owner;
        int items;
    };
    // The owner is the port plus one, or 0 when no pause opens. The menu has six items, but five
    // in the garden and five with no lives left. An items value of 0 marks rows where no menu
    // opens, and the count is not compared there.
    const PauseCase cases[] = {
        {"player 1", Stage, [] {}, 0, StatePause, 1, 6},
        {"garden menu has five items", 90, [] {}, 0, StatePause, 1, 5},
        {"no lives left", Stage, [] { Lives[0] = 0; }, 0, StatePause, 1, 5},
        {"player 2 in two-player mode", Stage, [] { TwoPlayerMode = 1; }, 1, StatePause, 2, 6},
        {"player 2 alone is ignored", Stage, [] {}, 1, StatePlay, 0, 0},
        {"Start with a clear", Stage, [] { StageEndRequest = EndCleared; }, 0, StateLeaveAfterClear, 0, 0},
        {"after the stage was cleared", Stage, [] { StageCleared = 1; }, 0, StatePlay, 0, 0},
        {"demo play ends instead", Stage, [] { DemoMode = 1; }, 0, StateLeaveAfterClear, 0, 0},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EnterPlay(c.stage);
        c.setup();
        // The press and the setup are both in place before the single step, so the rows with a
        // clear or demo play show which of the two wins within one frame.
        flowtest::PressOnPort(c.port, PadStart);
        GameStateStep();
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(PauseOwner, c.owner);
        if (c.items) {
            EXPECT_EQ(PauseMenuItems, c.items);
        }
    }
}

TEST_F(InGameStates, UnknownStateGoesToTheNextModule) {
    EnterPlay(Stage);
    NextStageNumber = NextStage;
    // Each number is forced in turn, and one step must answer it with StateNextModule and a result
    // of 0. Only after the loop is StateNextModule itself stepped, and that step gives the 1 that
    // ends the stage.
    for (std::int16_t state : {4, 6, 27, 28, 34, 51}) {
        GameState = state;
        EXPECT_EQ(GameStateStep(), 0);
        EXPECT_EQ(GameState, StateNextModule) << state;
    }
    EXPECT_EQ(GameStateStep(), 1);
}

TEST_F(InGameStates, SaveNoticeHoldsPlayForThreeHundredFrames) {
    EnterPlay(Stage);
    SaveStatus = -1; // 255: saved
    GameStateStep();
    EXPECT_EQ(GameState, StateSaveNotice);
    // A value apart from the 1 and 2 that stand for the players' own pauses.
    EXPECT_EQ(PauseOwner, 3);
    int frames = 0;
    // The step above only enters the notice, so the count starts with its first full frame, and
    // the 300th step is the one that goes back to play. The bound of 400 keeps a notice that never
    // ends from hanging the test.
    while (GameState == StateSaveNotice && frames < 400) {
        GameStateStep();
        ++frames;
    }
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(PauseOwner, 0);
    EXPECT_EQ(SaveStatus, 0);
}

TEST_F(InGameStates, TheSaveStatesDrawTheSaveMessageOverTheHeldDisplay) {
    EnterPlay(Stage);
    odytest::DrawRecording recording;
    // No picture, no window.
    GameState = StateSaveNotice;
    GameStateStep();
    EXPECT_TRUE(dressdraw::DrawsOf("message.frame").empty());
    SaveMessagePicture = EfMsgTexCreate("SAVED", TextLanguage);
    for (const std::int16_t state : {StateSaveNotice, StateSaveRunning}) {
        // Cleared for each state, so the single draw expected below belongs to this step and not
        // to the state before.
        dressdraw::DrawLogClear();
        GameState = state;
        SaveStatus = 1; // still running: the running state keeps its window
        GameStateStep();
        const auto frames = dressdraw::DrawsOf("message.frame");
        ASSERT_EQ(frames.size(), 1u) << state;
        EXPECT_EQ(frames[0].text, "SAVED");
    }
    // The test made the picture, so it frees it here, and clears the pointer because the save
    // states draw from whatever it holds.
    EfMsgTexFree(SaveMessagePicture);
    SaveMessagePicture = nullptr;
}

TEST_F(InGameStates, StageLoadStartAndRestartClearTheEnemyTable) {
    // The hooks are global and are replaced below, so they are kept here and put back at the end.
    // The checks between are EXPECTs, which do not return early and so cannot skip that.
    const StageSubsystemHooks saved = StageSubsystems;
    // Before the enemies register the flow skips the reset.
    StageSubsystems = {};
    EnemyGroupCounts[7] = 2;
    StageStartFlags();
    EXPECT_EQ(EnemyGroupCounts[7], 2);
    // Fills in the hooks emptied above; from here on the three entry points reach the enemy reset.
    EnemyRegister();
    const std::function<void()> resets[] = {[] { StageInit(); }, [] { StageStartFlags(); },
                                            [] { StageRestartReset(); }};
    for (const auto& reset : resets) {
        // Filled again for each entry point, since the one before has just cleared the table and
        // would hide one that does nothing.
        EnemyGroupCounts[7] = 2;
        EnemyGroupCounts[255] = 1;
        OlvranTriggerMask = 0x8001;
        reset();
        EXPECT_EQ(EnemyGroupCounts[7], 0);
        EXPECT_EQ(EnemyGroupCounts[255], 0);
        EXPECT_EQ(OlvranTriggerMask, 0);
    }
    StageSubsystems = saved;
}

// The game flow asks the running hunt for new targets: a new start of play
// keeps the pieces found (new ones in the third mission), a restart from the
// stage's beginning does not; with no hunt nothing is asked.
TEST_F(InGameStates, StageStartsAndRestartsAskTheHuntForNewTargets) {
    struct Case {
        const char* what;
        void (*step)();
        int mission;
        std::uint8_t restartInPlace, full, keepFound;
    };
    // A start of play asks to keep the found pieces except in mission 3, where it asks for a full
    // restart. Going back to the beginning asks for the full one, and a restart in place asks for
    // neither, so at most one of the two requests is set.
    const Case cases[] = {
        {"start of play", [] { StageStartFlags(); }, 0, 0, 0, 1},
        {"start of play, third mission", [] { StageStartFlags(); }, 3, 0, 1, 0},
        {"restart from the beginning", [] { StageRestartReset(); }, 0, 0, 1, 0},
        {"restart in place", [] { StageRestartReset(); }, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives only for this pass of the loop, so CurrentHunt has to be cleared before the pass
        // ends or it would point at a dead object.
        HuntManagerWork hunt{};
        CurrentHunt = &hunt;
        MissionNumber = static_cast<std::int8_t>(c.mission);
        RestartInPlace = c.restartInPlace;
        c.step();
        EXPECT_EQ(hunt.fullRestartRequest, c.full);
        EXPECT_EQ(hunt.keepFoundRestartRequest, c.keepFound);
        CurrentHunt = nullptr;
        // The same step with no hunt; nothing is compared, it only has to get through without one.
        c.step();
    }
    MissionNumber = 0;
    RestartInPlace = 0;
}

TEST_F(InGameStates, GameOverOfARecordingDemoWritesAPlayableDemo) {
    // The directory is made before the working directory is changed and, as locals end in reverse
    // order, outlives that change.
    odytest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
    odytest::ScopedCwd cwd(dir.path());
    TwoPlayerMode = 1;
    TwoPlayerKind = 1;
    EnterPlay(Stage);
    DemoMode = 2;
    flowtest::PressOnPort(0, PadRight);
    Run([] { return false; }, 10);
    // The clock at the end of the recorded input. It serves below both as the least number of
    // records to find in the file and as the place to look for the press.
    const std::uint32_t index = ClockFrameCount;
    StageEndRequest = EndGameOver;
    const std::int32_t r = Run([] { return false; });
    EXPECT_EQ(r, -1);
    const auto file = dir.path() / "resource" / "gd_PC" / "demo02_2p.bin";
    ASSERT_TRUE(std::filesystem::exists(file));
    // Records 0 to index must be there at 44 bytes each: with the clock at 10, that is 11 records
    // or 484 bytes.
    EXPECT_GE(std::filesystem::file_size(file), (index + 1) * 44u);
    DemoMode = 1;
    // Wipes the recording still held in memory, so the press found below can only have come from
    // the file. DemoMode 2 recorded it; 1 plays it back.
    std::memset(DemoRecords, 0, sizeof DemoRecords);
    ASSERT_TRUE(DemoLoad(Stage, true));
    EXPECT_EQ(DemoRecords[index - 1].held[0], PadRight);
}

// Four frames run one logic update and the fifth runs two, so five frames make six. The clock and
// the module's per-frame function follow the updates, not the frames. The counter starts at 0 to
// put the double update on the fifth frame.
TEST_F(InGameStates, HalfRateRunsSixUpdatesInFiveFrames) {
    EnterPlay(Stage);
    HalfRateMode = 2;
    HalfRateCounter = 0;
    const std::uint32_t clock = ClockFrameCount;
    const int frames = flowtest::TestStage::frames;
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        GameStateStep();
        counts.push_back(LogicUpdateCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 2}));
    EXPECT_EQ(ClockFrameCount - clock, 6u);
    EXPECT_EQ(flowtest::TestStage::frames - frames, 6);
}

TEST_F(InGameStates, RingMissionClearsAtAHundredRings) {
    // Set before entering play, as the mission has to come through the stage load; the check after
    // the entry makes sure it did.
    MissionNumber = 1;
    EnterPlay(Stage);
    EXPECT_EQ(MissionNumber, 1);
    Rings[0] = 100;
    GameStateStep();
    EXPECT_EQ(StageCleared, 1);
}

TEST_F(InGameStates, SecondBoutNeverReplaysTheFirst) {
    TwoPlayerMode = 1;
    TwoPlayerKind = 3;
    PlayerCharacter[0] = 0;
    const std::uint16_t list[] = {3, 6, 14};
    // The next stage is drawn at random, so 39 seeds are tried to reach the different picks.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        GameRandSeed(seed * 7919);
        // 0xFFFF matches no stage number in the list, so the history starts empty. It is not reset
        // between the two calls below, because the second has to know both stages already played:
        // after 3 and 6 only 14 is left.
        StageHistory[0] = StageHistory[1] = StageHistory[2] = 0xFFFF;
        StageNumber = 3;
        TwoPlayerBoutWins[0] = 1;
        TwoPlayerBoutWins[1] = 0;
        StageNextAfterClear();
        EXPECT_EQ(GameState, StateNextStage);
        const std::uint16_t second = NextStageNumber;
        EXPECT_NE(second, 3);
        EXPECT_TRUE(second == 6 || second == 14);
        StageNumber = second;
        TwoPlayerBoutWins[1] = 1;
        StageNextAfterClear();
        EXPECT_NE(NextStageNumber, 3);
        EXPECT_NE(NextStageNumber, second);
        EXPECT_TRUE(std::find(std::begin(list), std::end(list), NextStageNumber) != std::end(list));
    }
    // Two wins end the match.
    TwoPlayerBoutWins[0] = 2;
    StageNextAfterClear();
    EXPECT_EQ(GameState, StateGameOver);
}

TEST_F(InGameStates, KindFourBoutsAlternateOnlyOnceBothStagesWereMarked) {
    TwoPlayerMode = 1;
    TwoPlayerKind = 4;
    TwoPlayerBoutWins[0] = 1;
    TwoPlayerBoutWins[1] = 0;
    struct Case {
        int character, stage, other;
    };
    for (const Case& c : {Case{0, 30, 40}, Case{4, 44, 59}}) {
        SCOPED_TRACE(c.stage);
        PlayerCharacter[0] = c.character;
        // The marks are kept in the save block, so each pair of stages starts with none.
        SaveBlockLive = SaveBlock{};
        // Marked by the saves after two-player results on these stages.
        for (int played : {c.stage, c.other}) {
            StageHistory[0] = StageHistory[1] = StageHistory[2] = 0xFFFF;
            StageNumber = static_cast<std::uint16_t>(c.stage);
            StageNextAfterClear();
            EXPECT_EQ(NextStageNumber, c.stage) << "before stage " << played << " was marked";
            // The save marks the current stage, so the number is switched to the one being marked
            // first.
            StageNumber = static_cast<std::uint16_t>(played);
            SaveGameAfterResult(0);
        }
        StageHistory[0] = StageHistory[1] = StageHistory[2] = 0xFFFF;
        StageNumber = static_cast<std::uint16_t>(c.stage);
        StageNextAfterClear();
        EXPECT_EQ(NextStageNumber, c.other);
    }
    SaveBlockLive = SaveBlock{};
}

TEST_F(InGameStates, StageLoadSwapsRidersAndWalkers) {
    struct Case {
        int stage, chosen, played;
    };
    // The characters swap in pairs four apart, 2 with 6 and 3 with 7. Stages 5 and 70 turn 2 or 3
    // into 6 or 7, stages 90 and 0 turn them back, and 62 leaves 3 as chosen.
    const Case cases[] = {{5, 3, 7}, {5, 2, 6}, {90, 7, 3}, {90, 6, 2}, {0, 7, 3}, {62, 3, 3}, {70, 2, 6}};
    for (const Case& c : cases) {
        StageNumber = static_cast<std::uint16_t>(c.stage);
        PlayerCharacter[0] = c.chosen;
        StageLoad();
        EXPECT_EQ(PlayerCharacter[0], c.played) << "stage " << c.stage << " character " << c.chosen;
    }
}

TEST_F(InGameStates, ScreenSplitByPlayersAndCharacters) {
    struct Case {
        int stage;
        std::uint8_t twoPlayer, kind;
        int c1, c2;
        std::uint8_t splitBefore, split;
    };
    // One player clears the split and two players set it, except for characters 6 and 7 together
    // in kind 2: stage 20 then clears it, while stage 71 keeps whatever was there, which is why 71
    // appears with both starting values.
    const Case cases[] = {
        {20, 1, 2, 6, 7, 1, 0}, {71, 1, 2, 6, 7, 1, 1}, {71, 1, 2, 6, 7, 0, 0},
        {20, 1, 1, 6, 7, 0, 1}, {20, 1, 2, 0, 7, 0, 1}, {20, 0, 0, 6, 7, 1, 0},
    };
    for (const Case& c : cases) {
        flowtest::ResetFlow();
        StageNumber = static_cast<std::uint16_t>(c.stage);
        TwoPlayerMode = c.twoPlayer;
        TwoPlayerKind = c.kind;
        PlayerCharacter[0] = c.c1;
        PlayerCharacter[1] = c.c2;
        SplitScreen = c.splitBefore;
        MissionNumber = 2;
        StageInit();
        EXPECT_EQ(SplitScreen, c.split) << "stage " << c.stage;
        EXPECT_EQ(MissionNumber, c.twoPlayer ? 0 : (c.stage == 20 ? 0 : 2));
    }
}

TEST_F(InGameStates, TwoPlayerStageHoldsItsBannerPicturesUntilTheTeardown) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    StageNumber = Stage;
    TwoPlayerMode = 1;
    TwoPlayerKind = 2;
    PlayerCharacter[1] = 1;
    StageInit();
    Run([] { return GameState == StatePlay; });
    ASSERT_EQ(GameState, StatePlay);
    EXPECT_GT(TwoPlayerBannerCounter, 0);
    EXPECT_NE(TwoPlayerBannerList.textures[0].memEntry, nullptr);
    // Each play frame shows the banner's first picture centred at its own size (the
    // sample picture is 16 x 16) until the counter runs out after 120 frames; its
    // pictures stay until the teardown.
    dressdraw::DrawLogRecord(true);
    // Taken after play is reached, since frames already run have used up part of the counter. One
    // draw is expected for each count left, and the 130 steps are enough to run it out.
    const int left = TwoPlayerBannerCounter;
    Run([] { return false; }, 130);
    ASSERT_EQ(GameState, StatePlay);
    EXPECT_EQ(TwoPlayerBannerCounter, 0);
    const auto banners = dressdraw::DrawsOf("twoPlayer.banner");
    EXPECT_EQ(static_cast<int>(banners.size()), left);
    ASSERT_FALSE(banners.empty());
    // A 16 by 16 picture centred on a 640 by 480 screen has its left edge at (640 - 16) / 2 = 312
    // and its lower edge at 240 + 8 = 248.
    EXPECT_FLOAT_EQ(banners[0].x0, 312.0f);
    EXPECT_FLOAT_EQ(banners[0].y1, 248.0f);
    EXPECT_EQ(banners[0].value, 0);
    dressdraw::DrawLogRecord(false);
    EXPECT_NE(TwoPlayerBannerList.textures[0].memEntry, nullptr);
    StageTeardown();
    EXPECT_EQ(TwoPlayerBannerCounter, 0);
    EXPECT_EQ(TwoPlayerBannerList.textures[0].memEntry, nullptr);
}

TEST_F(InGameStates, TwoPlayerStageStartsBothPlayersAtTheirTwoPlayerStarts) {
    TwoPlayerMode = 1;
    TwoPlayerKind = 2;
    PlayerCharacter[0] = 0;
    PlayerCharacter[1] = 1;
    EnterPlay(Stage);
    // The starts lie 15 to either side of the middle, at the same depth and facing the same way.
    const float x[2] = {15.0f, -15.0f};
    for (int player = 0; player < 2; ++player) {
        const Task* task = PlayerTasks[player];
        ASSERT_NE(task, nullptr);
        EXPECT_FLOAT_EQ(task->work->position.x, x[player]);
        EXPECT_FLOAT_EQ(task->work->position.z, -416.0f);
        EXPECT_EQ(task->work->rotation[1], 0x4000);
    }
}

TEST_F(InGameStates, DemoShowsThePressStartPictureOfJapaneseAndEnglishEveryOtherPeriod) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    struct Case {
        std::int8_t language;
        bool loaded;
        std::size_t shown; // of 128 frames: the half with bit 0x40 of the frame counter
    };
    for (const Case& c : {Case{0, true, 64}, Case{1, true, 64}, Case{2, false, 0}}) {
        SCOPED_TRACE(c.language);
        TearDown();
        SetUp();
        // Set after the reset and before the stage loads, because the load decides by language
        // whether there is a picture.
        TextLanguage = c.language;
        EnterPlay(Stage);
        EXPECT_EQ(PressStartList.textures[0].memEntry != nullptr, c.loaded);
        DemoMode = 1;
        dressdraw::DrawLogRecord(true);
        // Bit 0x40 changes every 64 frames, so a run of 128 holds it set for exactly 64 wherever
        // the frame counter stood at the start.
        Run([] { return false; }, 128);
        ASSERT_EQ(GameState, StatePlay);
        const auto shown = dressdraw::DrawsOf("demo.pressStart");
        EXPECT_EQ(shown.size(), c.shown);
        if (!shown.empty()) {
            EXPECT_FLOAT_EQ(shown[0].x0, 312.0f);
            EXPECT_FLOAT_EQ(shown[0].y0, 272.0f);
        }
        dressdraw::DrawLogRecord(false);
        DemoMode = 0;
        StageExit();
        EXPECT_EQ(PressStartList.textures[0].memEntry, nullptr);
    }
    // The last case leaves the language at 2, which would otherwise reach later tests.
    TextLanguage = 0;
}

TEST_F(InGameStates, KartRestartWithBothSlotsEmptyCostsOneLife) {
    StageNumber = 70;
    Lives[0] = 3;
    PlayerSystemInit();
    ClockFrameCount = 55;
    ++GameFrameCount;
    StageRetryPrepare();
    PlayersReset();
    // The sum leaves open which slot pays: 3 + 4 - 1 = 6. A life taken for each of the two empty
    // slots would give 5.
    EXPECT_EQ(Lives[0] + Lives[1], 3 + 4 - 1);
    EXPECT_EQ(ClockFrameCount, 0u);
}

} // namespace statetest
