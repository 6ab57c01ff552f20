// The display-rate setting: the cursor starts on the rate in use, a rate sets
// the logic rate and returns to the options, the test picture counts its
// five seconds down before the buttons come back, and asked at start-up the
// hub's options open it once before their ring.
#include "tests/frontend/src/FrontEndTestSupport.h"

namespace tvsettingtest {
namespace {

using fetest::FrontEndTest;

class TvSetting : public FrontEndTest {
protected:
    void TearDown() override {
        FrontEndTest::TearDown();
        HalfRateMode = 0;
        DisplayRateAsk = 0;
    }
    // The hub's options entry, as the player reaches it.
    void OptionsFromTheHub() {
        MainMenuModulesActivate();
        MenuScreenId = 1;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
        NewMenuState.pages[NewMenuPageTop].cursor = 4;
        Press(PadA);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 60));
        NewMenuState.pages[NewMenuPageOptions].cursor = 4;
        Press(PadA);
    }
    void Open(std::int8_t rate) {
        HalfRateMode = rate;
        Enter();
        OptionsTvModulesActivate();
        MenuScreenId = 7;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    }
};

TEST_F(TvSetting, RatesSetTheLogicRateAndReturnToTheOptions) {
    struct Case {
        std::int8_t rateBefore;
        std::int8_t startCursor;
        std::uint32_t move;
        std::int8_t chosen;
        std::int8_t rateAfter;
    };
    const Case cases[] = {{2, 1, PadRight, 2, 1}, {1, 2, PadRight, 2, 1}, {0, 2, PadLeft, 1, 2}, {2, 1, 0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rateBefore));
        Open(c.rateBefore);
        EXPECT_EQ(TvSettingState.cursor, c.startCursor);
        if (c.move) Press(c.move);
        EXPECT_EQ(TvSettingState.cursor, c.chosen);
        Press(PadA);
        EXPECT_EQ(MenuSubState, 8);
        EXPECT_EQ(HalfRateMode, c.rateAfter);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6; }, 120)) << "the options again";
        ModuleUnload();
    }
}

TEST_F(TvSetting, TheTestCountsFiveSecondsWithADigitPerSecond) {
    Open(1);
    Press(PadLeft);
    Press(PadLeft);
    Press(PadLeft);
    EXPECT_EQ(TvSettingState.cursor, 0) << "stops at the test";
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5 && !TvSettingState.head.busy; }, 120));
    // The countdown steps once a frame while the picture is up (not while it fades in).
    std::vector<int> digits;
    int steps = 0;
    for (int frames = 0; MenuSubState == 5 && frames < 600; ++frames) {
        const std::int32_t before = TvSettingState.countdown;
        const int digit = TvSettingCountdownFrame(before);
        if (digits.empty() || digits.back() != digit) digits.push_back(digit);
        Frame();
        steps += before - TvSettingState.countdown;
    }
    EXPECT_EQ(steps, 300);
    EXPECT_EQ(digits, (std::vector<int>{12, 11, 10, 9, 8}));
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200)) << "the buttons again";
    EXPECT_EQ(HalfRateMode, 1) << "the test sets no rate";
}

TEST_F(TvSetting, AskedAtStartUpTheOptionsOpenTheDisplayRateOnceBeforeTheirRing) {
    DisplayRateAsk = 1;
    Enter();
    ASSERT_NO_FATAL_FAILURE(OptionsFromTheHub());
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 7 && MenuSubState == 3; }, 120));
    EXPECT_EQ(MenuModule[MenuRowTvSetting].active, 1u);
    EXPECT_EQ(MenuModule[MenuRowOptions].active, 1u);
    EXPECT_EQ(DisplayRateAsk, 0) << "asked once";
    Press(PadLeft);
    Press(PadA);
    EXPECT_EQ(HalfRateMode, 2) << "the 50 Hz mode";
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6 && MenuSubState == 3; }, 200)) << "the options' ring";
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 2; }, 120));
    // Opened again, the options go straight to their ring.
    ASSERT_NO_FATAL_FAILURE(OptionsFromTheHub());
    bool rateShown = false;
    ASSERT_TRUE(FramesUntil(
        [&rateShown] {
            rateShown = rateShown || MenuScreenId == 7;
            return MenuScreenId == 6 && MenuSubState == 3;
        },
        120));
    EXPECT_FALSE(rateShown);
}

} // namespace
} // namespace tvsettingtest
