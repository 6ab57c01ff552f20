// The maker-logo screen through the module table: its two logos with their
// timing, START during the first fade-in, the logo by picture language, and
// the screen records that end at once.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include <vector>

namespace otherprinttest {
namespace {

using fetest::FrontEndTest;

// Runs the screen as a module: Start loads and starts it, Frame steps it, and State reads the logo
// task's work.
class OtherPrintScreen : public FrontEndTest {
protected:
    void Start(std::int32_t kind) {
        // The kind must be set before start, which decides by it whether a logo task is made: kind
        // 1 makes one, kind 2 none.
        OtherPrintKind = kind;
        ASSERT_EQ(ModuleLoad(ModuleFixedArea, "OTHERPRINT"), 1);
        CurrentModuleRecord->start();
    }
    void TearDown() override {
        ModuleUnload();
        FrontEndTest::TearDown();
    }
    // Gives -1 once the task is gone, so the end of the screen shows up as one more state and the
    // pointer is not followed.
    int State() const { return VektLogoTask ? static_cast<VektLogoWork*>(VektLogoTask->userData.pointer)->state : -1; }
};

TEST_F(OtherPrintScreen, TwoLogosFadeInHoldAndFadeOutThenTheScreenEnds) {
    PictureLanguage = 0;
    Start(1);
    ASSERT_NE(VektLogoTask, nullptr);
    std::vector<int> states{State()};
    std::vector<int> frames{0};
    int frame = 0;
    std::int32_t result = 0;
    do {
        result = Frame();
        ++frame;
        ASSERT_LT(frame, 500);
        // A state is noted with its frame only when it differs from the last one, so the two lists
        // stay in step. The expected frames add up to 364, well below the limit of 500.
        if (State() != states.back()) {
            states.push_back(State());
            frames.push_back(frame);
        }
    } while (result == 0);
    EXPECT_EQ(result, 1) << "the screen ends in the frame its task goes";
    EXPECT_EQ(OtherPrintDone, 1u);
    EXPECT_EQ(states, (std::vector<int>{12, 13, 14, 15, 16, 17, -1}));
    // 30 frames of fade and 120 of hold, plus a frame at each change.
    EXPECT_EQ(frames[1], 31);
    EXPECT_EQ(frames[2] - frames[1], 120);
    EXPECT_EQ(frames[3] - frames[2], 31);
    EXPECT_EQ(frames[4] - frames[3], 31);
    EXPECT_EQ(frames[5] - frames[4], 120);
    EXPECT_EQ(frames[6] - frames[5], 31);
    EXPECT_NE(TipsSpriteTexture, nullptr) << "the loading tips are ready after the logos";
}

TEST_F(OtherPrintScreen, StartShowsTheMakerLogoAtFullStrengthButTheHoldStillFollows) {
    Start(1);
    Frame();
    Frame();
    // Two of the fade's 30 frames give about 0.067, so the jump to 1.0 can only come from START.
    EXPECT_LT(VektLogoFade, 0.1f);
    Press(PadStart);
    EXPECT_EQ(VektLogoFade, 1.0f);
    EXPECT_EQ(State(), 13);
    // A press takes one frame. The 119 presses and the plain frame after them make up the full 120
    // of the hold, after which state 14 begins.
    for (int i = 0; i < 119; ++i) Press(PadStart);
    EXPECT_EQ(State(), 13) << "START does not shorten the hold";
    Frame();
    EXPECT_EQ(State(), 14);
    Press(PadStart);
    EXPECT_LT(VektLogoFade, 1.0f) << "nor the fade-out";
}

TEST_F(OtherPrintScreen, TheMakerLogoFollowsThePictureLanguage) {
    for (std::uint8_t language : {0, 1, 2}) {
        PictureLanguage = language;
        Start(1);
        Frame();
        ASSERT_NE(VektLogoTask, nullptr);
        EXPECT_EQ(static_cast<VektLogoWork*>(VektLogoTask->userData.pointer)->frame, language == 1 ? 1 : 0);
        ModuleUnload();
    }
}

TEST_F(OtherPrintScreen, ASoftResetEndsTheScreenUnlessASaveIsBeingWritten) {
    Start(1);
    SoftResetPending = 1;
    SaveStatus = 1;
    // The pending reset is kept while the save status is 1 and taken in the first frame after it
    // is 0. That frame returns -2 and clears the flag, so the next returns 0 again.
    EXPECT_EQ(Frame(), 0);
    SaveStatus = 0;
    EXPECT_EQ(Frame(), -2);
    EXPECT_EQ(SoftResetPending, 0);
    EXPECT_EQ(Frame(), 0);
}

TEST_F(OtherPrintScreen, OtherKindsAndTheUnusedScreensEndAtOnce) {
    Start(2);
    EXPECT_EQ(VektLogoTask, nullptr);
    EXPECT_EQ(Frame(), 1);
    ModuleUnload();
    // These two modules are run without a start call, and their first exec already reports the end
    // with 1.
    for (const char* name : {"TITLE", "MCWARN"}) {
        ASSERT_EQ(ModuleLoad(ModuleFixedArea, name), 1) << name;
        EXPECT_EQ(CurrentModuleRecord->exec(), 1) << name;
        ModuleUnload();
    }
    Start(1);
}

} // namespace
} // namespace otherprinttest
