// The two-player result window's choice and the sign over the leading
// player's kart.
#include "src/Cart/Cart.h"
#include "src/main_gc/PadRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// CartResultInput writes the two globals reset here, so without TearDown a HUD switched off or a
// pending restart would carry into later tests. The work record needs no reset, since gtest builds
// a new fixture for each test.
class CartResultWindow : public ::testing::Test {
protected:
    void TearDown() override {
        RaceHudOff = 0;
        StageEndRequest = 0;
    }
    CartResultWork r_{};
};

TEST_F(CartResultWindow, ShowsTheWinnerFor300FramesThenAsksWithLeaveChosen) {
    for (int frame = 1; frame <= 300; ++frame)
        ASSERT_EQ(CartResultInput(&r_, PadA | PadLeft), CartResultStays) << frame;
    EXPECT_EQ(r_.state, 0) << "buttons do nothing while the winner shows";
    EXPECT_EQ(RaceHudOff, 0);
    // This is call 301: the first 300 leave state at 0, and this one opens the question without
    // needing a button.
    EXPECT_EQ(CartResultInput(&r_, 0), CartResultStays);
    EXPECT_EQ(r_.state, 1);
    EXPECT_EQ(r_.choice, 1);
    EXPECT_EQ(RaceHudOff, 1);
}

TEST_F(CartResultWindow, LeftAndRightChooseAndTheButtonsConfirm) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> presses;
        CartResultStep last;
        int choice, state;
        std::uint16_t request;
    };
    // Leaving returns CartResultCloses and requests nothing. Racing again returns CartResultStays,
    // moves to state 2 and leaves its request in StageEndRequest. With left and A in one frame the
    // direction counts first, so the restart is confirmed, not the default of leaving.
    const Case cases[] = {
        {"A leaves", {PadA}, CartResultCloses, 1, 1, 0},
        {"Start leaves", {PadStart}, CartResultCloses, 1, 1, 0},
        {"left, then A races again", {PadLeft, 0, PadA}, CartResultStays, 0, 2, EndRestartFade},
        {"left, right, then Start leaves", {PadLeft, PadRight, PadStart}, CartResultCloses, 1, 1, 0},
        {"left and A at once race again", {PadLeft | PadA}, CartResultStays, 0, 2, EndRestartFade},
        {"other buttons only wait", {PadB, PadUp, PadDown}, CartResultStays, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r_ = {1, 0, 1, 0};
        StageEndRequest = 0;
        CartResultStep step = CartResultStays;
        // Only the last press's result is kept; the choice made by earlier presses lives on in r_.
        for (std::uint32_t pressed : c.presses) step = CartResultInput(&r_, pressed);
        EXPECT_EQ(step, c.last);
        EXPECT_EQ(r_.choice, c.choice);
        EXPECT_EQ(r_.state, c.state);
        EXPECT_EQ(StageEndRequest, c.request);
    }
}

TEST_F(CartResultWindow, ClosesAfter3600FramesWithoutAChoiceAndWaitsOnceRacingAgain) {
    r_ = {1, 0, 1, 0};
    for (int frame = 1; frame <= 3600; ++frame) ASSERT_EQ(CartResultInput(&r_, 0), CartResultStays) << frame;
    // Call 3601 closes the window. Down is no choice, so pressing it here does not restart the
    // wait.
    EXPECT_EQ(CartResultInput(&r_, PadDown), CartResultCloses);

    // Right restarts the count even though choice is already 1. The same call then counts itself,
    // which gives 1 and not 0.
    r_ = {1, 0, 1, 3000};
    EXPECT_EQ(CartResultInput(&r_, PadRight), CartResultStays);
    EXPECT_EQ(r_.idle, 1) << "a choice starts the idle count again";

    // 4000 frames run past the 3600-frame limit, so state 2 is shown to ignore both the timeout
    // and A.
    r_ = {2, 0, 0, 0};
    for (int frame = 0; frame < 4000; ++frame) ASSERT_EQ(CartResultInput(&r_, PadA), CartResultStays);
}

TEST(KartSign, ShownOverTheOtherPlayersKartOnlyWhileItLeads) {
    struct Case {
        int pad, screen;
        std::int32_t ranks[2];
        bool shown;
    };
    // The ranks are indexed by pad, and a lower rank leads: pad 1 on screen 0 with {3, 2} compares
    // 2 against 3 and shows the sign. Equal ranks, a player's own screen, and pads -1 and 2, which
    // have no entry in ranks, show none.
    const Case cases[] = {
        {1, 0, {3, 2}, true},  {0, 1, {1, 4}, true},  {1, 0, {2, 3}, false}, {0, 1, {5, 2}, false},
        {1, 0, {2, 2}, false}, {0, 0, {6, 1}, false}, {1, 1, {1, 6}, false}, {-1, 0, {3, 2}, false},
        {2, 0, {3, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KartSignShown(c.pad, c.screen, c.ranks), c.shown)
            << "pad " << c.pad << " screen " << c.screen << " ranks " << c.ranks[0] << "/" << c.ranks[1];
}

TEST(KartSign, GrowsAndLiftsWithTheDistanceBetweenTheKarts) {
    EXPECT_FLOAT_EQ(KartSignScale(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(KartSignLift(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(KartSignScale(3700.0f), 22.0f);
    EXPECT_FLOAT_EQ(KartSignLift(3700.0f), 50.0f);
    // The end values alone would also fit a scale that jumps, so this checks growth in between.
    EXPECT_LT(KartSignScale(100.0f), KartSignScale(200.0f));
}

} // namespace
