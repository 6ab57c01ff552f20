// The frame steps of the harbour-to-arena stages: the option rows, the fog
// state at start, the shared smoke tasks made once, the hunt-piece look of
// one-player play, and the ends that free a task only through a handle its
// destructor has not cleared.
#include "src/StageModule/StageFrameSteps.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <gtest/gtest.h>

namespace {

using stage42test::Stage42World;

// Rows are found by stage number, and a stage without one yields null, so a caller has to check
// before reading the options.
TEST(StageFrameOptions, EachStageOfTheFrameHasItsRowAndOthersNone) {
    const StageFrameOptions* s49 = StageFrameOptionsOf(49);
    ASSERT_NE(s49, nullptr);
    EXPECT_TRUE(s49->fogTask);
    EXPECT_TRUE(s49->blockMap);
    EXPECT_TRUE(s49->smokeSecondPlayer);
    EXPECT_EQ(s49->fogAtStart, StageFogAtStart::Untouched);
    EXPECT_EQ(s49->hints, StageHintsGuide | StageHintsBox | StageHintsHunt);
    const StageFrameOptions* s55 = StageFrameOptionsOf(55);
    ASSERT_NE(s55, nullptr);
    EXPECT_EQ(s55->fogAtStart, StageFogAtStart::On);
    EXPECT_EQ(s55->exec, StageFrameExec::Own);
    EXPECT_EQ(StageFrameOptionsOf(10)->footstepPlayer, 0);
    EXPECT_EQ(StageFrameOptionsOf(28)->fogAtStart, StageFogAtStart::On);
    EXPECT_TRUE(StageFrameOptionsOf(23)->brokenDownSmoke);
    EXPECT_EQ(StageFrameOptionsOf(7), nullptr) << "stage 07 has a frame of its own";
}

// The fog settings are shared by the whole program, so the complete record is saved and written
// back, lock included.
class StageFogAtStartTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = kwFogSettings(); }
    void TearDown() override { kwFogSettings() = saved_; }
    KwFogSettings saved_ = {};
};

TEST_F(StageFogAtStartTest, OffOnOrUntouchedAndALockedFogKeepsItsMode) {
    KwFogSettings& fog = kwFogSettings();
    const struct {
        StageFogAtStart state;
        std::int8_t enableBefore, enableAfter;
    } cases[] = {{StageFogAtStart::On, 0, 1}, {StageFogAtStart::Off, 1, 0}, {StageFogAtStart::Untouched, 1, 1}};
    // Each case starts from a value that would expose a wrong write: On starts from 0 and Off from
    // 1, while Untouched starts from 1 and must still read 1.
    for (const auto& c : cases) {
        fog.enable = c.enableBefore;
        fog.lock = 0;
        StageFogStateAtStart(c.state);
        EXPECT_EQ(fog.enable, c.enableAfter) << static_cast<int>(c.state);
    }
    // Locked: the byte still changes (the next refresh reads it).
    fog.lock = 1;
    // Enable starts at 0 so that the change to 1 is visible despite the lock.
    fog.enable = 0;
    StageFogStateAtStart(StageFogAtStart::On);
    EXPECT_EQ(fog.enable, 1);
}

TEST_F(Stage42World, TheSharedSmokeTasksAreMadeOnceAndThePlayerTwoSmokeOnlyForTwo) {
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    ASSERT_NE(odytest::MakePlayer(1), nullptr);
    const StageFrameOptions& options = *StageFrameOptionsOf(49);
    StageSmokeStart(options);
    Task* first = SmokeTasks[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SmokeTasks[1], nullptr) << "one-player play";
    // A second start with the same row must find the running task and keep it; a new task here
    // would replace the handle held in first.
    StageSmokeStart(options);
    EXPECT_EQ(SmokeTasks[0], first) << "once";
    // The row of stage 49 allows a second player's smoke, but the slot is filled only once
    // two-player play is also on. The first slot is already taken by then.
    TwoPlayerMode = 1;
    StageSmokeStart(options);
    EXPECT_NE(SmokeTasks[1], nullptr);
    EXPECT_EQ(BrokenDownSmokeTasks[0], nullptr);
    // The broken-down smoke depends on the row: the starts with stage 49 left its slot empty, and
    // the row of stage 23 fills it.
    StageSmokeStart(*StageFrameOptionsOf(23));
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr);
    TwoPlayerMode = 0;
}

TEST(StageHuntLook, SetInOnePlayerPlayOnlyAndPutBackAtTheEnd) {
    const GemStyleRecord before = GemStyle;
    GemStyleRecord look = before;
    // Any step that differs from the current one will do; the checks compare against before, not
    // against a fixed number.
    look.spinStep = before.spinStep + 77;
    TwoPlayerMode = 1;
    StageHuntLookSet(look);
    EXPECT_EQ(GemStyle.spinStep, before.spinStep) << "two-player play keeps the shared look";
    // This restore follows a set that changed nothing, so it has to leave the shared look as it
    // was.
    StageHuntLookRestore();
    TwoPlayerMode = 0;
    StageHuntLookSet(look);
    EXPECT_EQ(GemStyle.spinStep, before.spinStep + 77);
    StageHuntLookRestore();
    EXPECT_EQ(GemStyle.spinStep, before.spinStep);
}

TEST(StageClearColourAndClip, TheClipTaskRunsTheStagesRuleAtLevelZero) {
    // The lists are emptied first so that the new clip task can be the head of level 0, which the
    // check below relies on.
    TaskFreeAll();
    Task* clip = StageClearColourAndClip(0xFF102030u, 0xFF102030u, 0xFF102030u,
                                         [](int, const KwVector&) { return 0x6u; });
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(TaskLevelHeads[0], clip);
    EXPECT_STREQ(clip->name, "BgClip");
    TaskFreeAll();
}

TEST(StageTaskFreeHeld, OnlyAHandleStillSetIsFreed) {
    TaskFreeAll();
    // The destructor is a lambda without captures, so it can reach the handle only if that is
    // static.
    static Task* handle = nullptr;
    Task* task = TaskCreate(1, EmptyFunc, "held");
    ASSERT_NE(task, nullptr);
    handle = task;
    task->destructor = [](Task* t) {
        // Clears the handle only while it still names this task, so a handle already moved to a
        // newer task would survive.
        if (handle == t) handle = nullptr;
    };
    // The runtime frees the play tasks first: the destructor clears the handle.
    TaskFree(task);
    EXPECT_EQ(handle, nullptr);
    StageTaskFreeHeld(&handle);  // nothing left to free
    // This task is given no destructor, so the handle ends up null because StageTaskFreeHeld
    // clears it itself.
    Task* again = TaskCreate(1, EmptyFunc, "held");
    handle = again;
    StageTaskFreeHeld(&handle);
    EXPECT_EQ(handle, nullptr);
    HintFile* none = nullptr;
    StageHuntHintsEnd(&none);  // a missing hunt text frees nothing
    EXPECT_EQ(none, nullptr);
    TaskFreeAll();
}

} // namespace
