// The human driving model and the progress over the path: the drift window
// and its end, the crash spin, the booster, laps over the finish line.
#include "src/Cart/Cart.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Drives one human kart on pad 0 by calling the step functions directly, with no task scheduler.
// Input goes from PadStates through DelayKeyExec into the input ring, and the step functions
// change the state, phase and velocity in kart_. The kart's current position lives in work_,
// reached through task_, while the last one is in kart_.previous. The ring, the course and the
// story flag are globals, so TearDown puts them back for later tests. Two plain tests at the end
// check lookups that need no kart.
class CartDrive : public ::testing::Test {
protected:
    void SetUp() override {
        task_.work = &work_;
        kart_.task = &task_;
        kart_.human = 1;
        kart_.pad = 0;
        kart_.kind = 2;
        kart_.params = KartParamsDefault[2];
        KartRingsClear();
        std::memset(PadStates, 0, sizeof PadStates[0] * 2);
        KartInputDelay = 0;
        KartInputWrite = 0;
        // Comes after the ring and its write index are cleared, so the first step finds a neutral
        // pad in the ring.
        Pad(0, 0, 0);
    }
    void TearDown() override {
        std::memset(PadStates, 0, sizeof PadStates[0] * 2);
        KartInputWrite = KartInputRead = 0;
        KartRingsClear();
        KartBoosterReady[0] = 0;
        CartCourse.pointCount = 0;
        CartCourse.partCount = 0;
        CartStory = 0;
    }
    // This frame's pad 0 into the input ring.
    void Pad(std::uint32_t held, std::uint32_t pressed, int stick) {
        PadStates[0].held = held;
        PadStates[0].pressed = pressed;
        PadStates[0].stickX = static_cast<std::int16_t>(stick);
        DelayKeyExec(nullptr);
    }
    Task task_{};
    TaskWork work_{};
    KartWork kart_{};
};

TEST_F(CartDrive, ADriftStartsOnlyInTheWindowAboveDriftSpeed) {
    kart_.velocity = {0.0f, 0.0f, -10.0f};
    // The ring keeps this stick for the four drive calls up to the next Pad, so only accelerate,
    // phase and speed vary between them.
    Pad(0x4, 0, 100);
    kart_.accelerate = 1;
    kart_.phase = -5;
    KartDrive(&kart_);
    EXPECT_EQ(kart_.state, KartDriving) << "no window: accelerate held too long";
    kart_.accelerate = 0;
    KartDrive(&kart_);
    EXPECT_EQ(kart_.phase, 10) << "letting go opens the window";
    kart_.accelerate = 1;
    KartDrive(&kart_);
    EXPECT_EQ(kart_.state, KartDriftStarting);
    EXPECT_EQ(kart_.driftSide, 50);

    // The drift start changed the state, so state and phase are set again by hand. Accelerate is
    // still 1 and the window open, which leaves the speed of 6 as the one reason to refuse.
    kart_.state = KartDriving;
    kart_.phase = 10;
    kart_.velocity = {0.0f, 0.0f, -6.0f};
    KartDrive(&kart_);
    EXPECT_EQ(kart_.state, KartDriving) << "below the drift speed";
    // The phase is set afresh because the drive above may have moved it; now only the stick falls
    // short.
    kart_.phase = 10;
    kart_.velocity = {0.0f, 0.0f, -10.0f};
    Pad(0x4, 0, 40);
    KartDrive(&kart_);
    EXPECT_EQ(kart_.state, KartDriving) << "a stick of 40 is not enough";
}

TEST_F(CartDrive, ADriftEndsAfterTwentyStraightFramesOrAtHalfSpeed) {
    kart_.state = KartDrifting;
    kart_.velocity = {0.0f, 0.0f, -10.0f};
    kart_.accelerate = 1;
    int frames = 0;
    // The pad is neutral from SetUp, so these frames count as straight. The limit of 40 ends the
    // loop if the drift never does.
    while (kart_.state == KartDrifting && frames < 40) {
        // Restored before each call, so that a loss of speed cannot end the drift ahead of the
        // frame count.
        kart_.velocity = {0.0f, 0.0f, -10.0f};
        KartDrift(&kart_);
        ++frames;
    }
    EXPECT_EQ(kart_.state, KartDriving);
    EXPECT_EQ(frames, 20);
    kart_.state = KartDrifting;
    // With the phase back at 0, a drift that ends after a single call must have ended by its
    // speed.
    kart_.phase = 0;
    kart_.velocity = {0.0f, 0.0f, -3.4f};
    KartDrift(&kart_);
    EXPECT_EQ(kart_.state, KartDriving) << "below half the drift speed";
}

TEST_F(CartDrive, ASuddenStopSpinsTheKartUntilTheSpinRunsOut) {
    kart_.velocity = {0.0f, 0.0f, -7.0f};
    kart_.driftAngle = 100;
    // The second argument is the speed before the stop: 9.6 down to 7.0 is a drop of 2.6, which
    // spins the kart, while 9.4 below is a drop of 2.4, which does not. The spin takes its sign
    // from the drift angle.
    KartCrashCheck(&kart_, 9.6f);
    ASSERT_EQ(kart_.state, KartSpinning);
    EXPECT_EQ(kart_.spinSpeed, 1820);
    kart_.state = KartDriving;
    kart_.driftAngle = -100;
    KartCrashCheck(&kart_, 9.4f);
    EXPECT_EQ(kart_.state, KartDriving) << "a drop of 2.4 is no crash";
    KartCrashCheck(&kart_, 9.6f);
    EXPECT_EQ(kart_.spinSpeed, -1820);
    int frames = 0;
    while (kart_.state == KartSpinning && frames < 200) {
        KartSpin(&kart_);
        ++frames;
    }
    EXPECT_EQ(kart_.state, KartDriving);
    // The spin loses 18 a frame. 1820 / 18 is 101 in whole numbers, which leaves 2, so one more
    // frame ends it: 102 in all.
    EXPECT_EQ(frames, 1820 / 18 + 1);
    EXPECT_EQ(kart_.driftAngle, 0);
}

TEST_F(CartDrive, TwentyRingsReadyTheBoosterWhichTheButtonFires) {
    kart_.ringCount = 20;
    // A speed of 5, well away from the 20 that firing must give.
    kart_.velocity = {3.0f, 0.0f, -4.0f};
    KartBoost(&kart_);
    EXPECT_EQ(KartBoosterReady[0], 1);
    EXPECT_EQ(kart_.ringCount, 0);
    EXPECT_EQ(kart_.boostFrames, 0) << "not without the button";
    Pad(0x4, 0x200, 0);
    KartBoost(&kart_);
    EXPECT_EQ(kart_.boostFrames, 120);
    EXPECT_EQ(KartBoosterReady[0], 0);
    EXPECT_NEAR(std::sqrt(kart_.velocity.x * kart_.velocity.x + kart_.velocity.z * kart_.velocity.z), 20.0f, 1e-3f);
    // Read after the firing call, so the factor of 1.5 belongs to the first running frame, the one
    // that also takes the count from 120 to 119.
    const float accel = kart_.params.accel;
    KartBoost(&kart_);
    EXPECT_EQ(kart_.boostFrames, 119);
    EXPECT_FLOAT_EQ(kart_.params.accel, accel * 1.5f);
}

// Twenty points along -z, 100 apart, the finish line (point 0) after point 19.
void StraightCourse() {
    CartCourse.pointCount = 20;
    CartCourse.partCount = 10;
    for (int i = 0; i < 20; ++i) {
        // Point 1 stands at z -100 and point 19 at -1900. Point 0 is moved to -2000 so that the
        // finish line comes last on the way.
        const float z = -100.0f * static_cast<float>(i == 0 ? 20 : i);
        CartCourse.points[i] = {{{-60.0f, z}, {-20.0f, z}, {20.0f, z}, {60.0f, z}}};
        // Two points to a part, so the 20 points fill the 10 parts.
        CartCourse.pointPart[i] = static_cast<std::int16_t>(i / 2);
    }
}

TEST_F(CartDrive, ALapCountsOnceAndBackwardsTakesItAwayInRaces) {
    StraightCourse();
    // Two lines in one frame, the finish line among them: one lap, the point wrapped.
    kart_.coursePoint = 18;
    kart_.previous.position = {0.0f, 6.0f, -1850.0f};
    work_.position = {0.0f, 6.0f, -2005.0f};
    KartProgress(&kart_);
    EXPECT_EQ(kart_.laps, 0) << "the first line crossed decides";
    EXPECT_EQ(kart_.coursePoint, 19);
    kart_.previous.position = {0.0f, 6.0f, -1950.0f};
    work_.position = {0.0f, 6.0f, -2250.0f};
    KartProgress(&kart_);
    EXPECT_EQ(kart_.laps, 1);
    EXPECT_EQ(kart_.coursePoint, 0);
    EXPECT_EQ(kart_.bestLap, 1);
    // Back over line 19 from point 0 in a race: the lap goes again.
    kart_.previous.position = {0.0f, 6.0f, -1950.0f};
    work_.position = {0.0f, 6.0f, -1850.0f};
    KartProgress(&kart_);
    EXPECT_EQ(kart_.laps, 0);
    EXPECT_EQ(kart_.coursePoint, 18);
    // bestLap keeps the highest lap reached and does not follow laps down.
    EXPECT_EQ(kart_.bestLap, 1);
    // In the story the point stops at 0.
    CartStory = 1;
    kart_.coursePoint = 0;
    kart_.previous.position = {0.0f, 6.0f, -1950.0f};
    work_.position = {0.0f, 6.0f, -1850.0f};
    KartProgress(&kart_);
    EXPECT_EQ(kart_.coursePoint, 0);
    // laps was 0 before this move too, so the count must not fall to -1.
    EXPECT_EQ(kart_.laps, 0);
}

TEST(CartObjects, BalloonContentsByType) {
    EXPECT_EQ(BalloonRings(1, 0), 5);
    EXPECT_EQ(BalloonRings(2, 3), 10);
    EXPECT_EQ(BalloonRings(3, 3), 20);
    // A type without a ring count answers -1, not 0.
    EXPECT_EQ(BalloonRings(4, 0), -1);
    EXPECT_EQ(BalloonRings(0, 3), -1);
    EXPECT_EQ(BalloonRings(7, 1), 10);
}

TEST(CartModule, VariantsOfTheStagesAndChoices) {
    EXPECT_EQ(CartVariantFor(70, 5, 0), 1);
    EXPECT_EQ(CartVariantFor(70, 0, 2), 0);
    // For stage 71 the third argument counts up from variant 2, so 2 gives 4. For stage 70 above,
    // it is the second argument that differs with the result.
    EXPECT_EQ(CartVariantFor(71, 0, 0), 2);
    EXPECT_EQ(CartVariantFor(71, 0, 2), 4);
    EXPECT_EQ(CartVariantFor(71, 0, 3), -1) << "no course descriptor behind choice 3";
    EXPECT_STREQ(CartPlacementName(0, 4), "setCartRusko_hd.bin");
    EXPECT_STREQ(CartPlacementName(1, 0), "setCartZirra.bin");
    EXPECT_STREQ(CartPlacementName(3, 4), "setCartMini2.bin");
}

} // namespace
