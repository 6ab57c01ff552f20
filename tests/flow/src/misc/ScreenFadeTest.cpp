/*
 * Checks the screen fade, whose level is the top byte of the global FadeColor. Each step call
 * moves the level by 5, or by 6 at half rate outside a task callback, and stops exactly on the
 * target. Level fades report done only on the call after the target is reached, while the colour
 * fade does so on the call that reaches it. The tests share that global and HalfRateMode, which
 * the fixture puts back.
 */
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

namespace {

class ScreenFade : public ::testing::Test {
protected:
    void SetUp() override { HalfRateMode = 0; }
    void TearDown() override {
        HalfRateMode = 0;
        FadeColor = 0xFF000000u;
    }
};

TEST_F(ScreenFade, FadeOutFromClearTakesFiftyOneStepsAndReportsOnTheNext) {
    FadeColor = 0x00000000u;
    int changing = 0;
    while (FadeOutStep() == 0) ++changing;
    EXPECT_EQ(changing, 51);
    EXPECT_EQ(FadeLevel(), 255);
    changing = 0;
    while (FadeInStep() == 0) ++changing;
    EXPECT_EQ(changing, 51);
    EXPECT_EQ(FadeLevel(), 0);
}

TEST_F(ScreenFade, StepToLevelLandsOnTheTarget) {
    // From 8 down to 0 the levels are 3, then 0, since 3 is less than one step.
    struct Case {
        int from, target;
        std::vector<int> levels; // after each call until it reports done
    };
    const Case cases[] = {
        {3, 0, {0}},
        {8, 0, {3, 0}},
        {250, 255, {255}},
        {100, 110, {105, 110}},
    };
    for (const Case& c : cases) {
        FadeColor = static_cast<std::uint32_t>(c.from) << 24;
        for (int expected : c.levels) {
            EXPECT_EQ(FadeToLevelStep(c.target), 0);
            EXPECT_EQ(FadeLevel(), expected) << "from " << c.from;
        }
        EXPECT_EQ(FadeToLevelStep(c.target), 1) << "from " << c.from;
    }
}

TEST_F(ScreenFade, ColourFadeMovesEveryChannelAndFinishesInOneSnap) {
    FadeColor = 0xFFFFFFFFu;
    int calls = 0;
    while (FadeToColorStep(0, 0, 0, 0) == 0) {
        ++calls;
        ASSERT_LT(calls, 100);
    }
    // 255 -> 5 in 50 steps of 5; the 51st call is within one step and snaps to 0.
    EXPECT_EQ(calls, 50);
    EXPECT_EQ(FadeColor, 0u);
}

// Set inside the task callback, where the level rises by 5 although half rate is on.
int StepFromExec = 0;
void FadeExec(Task*) {
    const int before = FadeLevel();
    FadeOutStep();
    StepFromExec = FadeLevel() - before;
}

TEST_F(ScreenFade, HalfRateStepsBySixOnlyOutsideTaskCallbacks) {
    HalfRateMode = 2;
    FadeColor = 0;
    FadeOutStep();
    EXPECT_EQ(FadeLevel(), 6);
    Task* t = TaskCreate(0, FadeExec, "fader");
    TaskRunLevel(0);
    EXPECT_EQ(StepFromExec, 5);
    TaskFree(t);
    MemDeferredRelease(1);
}

} // namespace
