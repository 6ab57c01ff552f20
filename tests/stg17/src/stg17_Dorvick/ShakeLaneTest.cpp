// The shaking lanes' shared parts: the wave sum, the controller table and the
// shake clock, the burst markers and which look a lane shows.
#include "src/stg17_Dorvick/ShakeLane.h"

#include "graphics/kw/KwMatrix.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::SharedWorld;

TEST(CalcWaveSum, SumsFourSinesOfTheAngleLowBits) {
    for (const WaveRow* table : {ShakeWaveCameraX, ShakeWaveCameraY, ShakeWaveCameraZ, ShakeWaveLaneBob})
        EXPECT_EQ(CalcWaveSum(0, table), 0.0f) << "angle 0 gives nothing";
    // The third row has multiplier 0, so its angle stays 0 and even an amplitude of 9 adds
    // nothing. The total is 0.75.
    const WaveRow quarter[4] = {{1, 1.0f}, {2, 0.5f}, {0, 9.0f}, {3, 0.25f}};
    // sin(90) + 0.5 sin(180) + 0 + 0.25 sin(270), each product wrapping at a turn.
    EXPECT_NEAR(CalcWaveSum(0x4000, quarter), 1.0f - 0.25f, 1e-3f);
    for (std::int32_t angle : {0x1234, 0x7FFF, 0xC000}) {
        EXPECT_EQ(CalcWaveSum(angle | 0x30000, ShakeWaveLaneBob), CalcWaveSum(angle, ShakeWaveLaneBob))
            << "bits above 16 are ignored";
        // Taking away a full turn makes the angle negative but leaves its low 16 bits as they
        // were, so the result must be identical.
        EXPECT_EQ(CalcWaveSum(angle - 0x10000, ShakeWaveCameraX), CalcWaveSum(angle, ShakeWaveCameraX));
    }
    float expected = 0.0f;
    // The rows are added in table order because the check below is exact, and float sums can
    // change with the order.
    for (const WaveRow& r : ShakeWaveCameraZ)
        expected += kwGetSine(static_cast<Angle>((static_cast<std::uint32_t>(r.multiplier) * 777u) & 0xFFFFu)) * r.amplitude;
    EXPECT_EQ(CalcWaveSum(777, ShakeWaveCameraZ), expected);
}

TEST_F(SharedWorld, ASecondControllerOnASlotStaysOutAndTheTableGoesWithTheLast) {
    Task* a = TaskCreateWithWork(2, "a", EmptyFunc, TaskWithWork);
    Task* b = TaskCreateWithWork(2, "b", EmptyFunc, TaskWithWork);
    // The slot is the low byte's remainder by 17. Both values have low byte 3 and so collide,
    // whereas the whole numbers, 259 and 1283, would leave 4 and 8.
    ShakeColliderRegister(a, ShakeSlotOf(0x103));
    ShakeColliderRegister(b, ShakeSlotOf(0x503));
    ASSERT_NE(ShakeColliderTable, nullptr);
    EXPECT_EQ(ShakeColliderAt(3), a) << "the first keeps slot 3";
    EXPECT_EQ(ShakeSlotOf(0x15), 4) << "21 mod 17";
    // The refused controller also unregisters, which must not clear the slot that the first one
    // holds.
    ShakeColliderUnregister(b);
    EXPECT_EQ(ShakeColliderAt(3), a);
    ShakeColliderUnregister(a);
    EXPECT_EQ(ShakeColliderTable, nullptr) << "freed with the last controller";
}

TEST(ShakeClock, RunsSixtyFramesAfterTheLastActivityAndThenRestarts) {
    TaskWork w{};
    EXPECT_EQ(ShakeClockStep(&w, true), 1.0f) << "timer 60 over 60";
    EXPECT_EQ(w.timer, 1);
    // The active call returns 60/60, these 58 run from 59/60 down to 2/60, and the next gives
    // 1/60: sixty calls in all. The id field holds the frames left, while timer counts up.
    for (int i = 0; i < 58; ++i) ShakeClockStep(&w, false);
    EXPECT_NEAR(ShakeClockStep(&w, false), 1.0f / 60.0f, 1e-6f) << "the last frame of the shake";
    EXPECT_EQ(w.id, 0);
    EXPECT_EQ(w.timer, 60) << "the counter holds while the timer runs out";
    EXPECT_EQ(ShakeClockStep(&w, false), 0.0f);
    EXPECT_EQ(w.timer, 0) << "back to 0 once no shake is left";
}

TEST(ShakeLaneBursts, OnlyOddCountsBetween57And65FindAMarker) {
    KwObject root{}, markers[6]{};
    root.child = &markers[0];
    for (int i = 0; i < 5; ++i) markers[i].sibling = &markers[i + 1];
    ShakeLaneLooks looks{};
    looks.markers = &root;
    // This global points at a local, so it is cleared again at the end. The loop uses EXPECT, not
    // ASSERT, so that a failure cannot skip the clearing.
    ShakeLaneLookSet = &looks;
    for (int c = 40; c < 90; ++c) {
        const int n = ShakeLaneBurstMarker(c);
        // A count finds no burst if its number is not positive or if the chain has no such marker,
        // so either half may refuse it.
        const bool bursts = n > 0 && ShakeLaneMarker(n) != nullptr;
        EXPECT_EQ(bursts, c == 57 || c == 59 || c == 61 || c == 63 || c == 65) << c;
    }
    ShakeLaneLookSet = nullptr;
}

TEST(ShakeLaneLook, LitOnceLandedOrFlaggedWhileShakingOrSwinging) {
    struct Case {
        int mode;
        std::uint32_t bits;
        bool lit;
    };
    // The lit bit matters only while shaking or swinging: idle and rocking lanes stay dark with
    // it, and falling, settled, fading and resting lanes are lit without it.
    const Case cases[] = {{LaneIdle, LaneBitLit, false},      {LaneShaking, 0, false}, {LaneShaking, LaneBitLit, true},
                          {LaneFalling, 0, true},             {LaneSettled, 0, true},  {LaneFading, 0, true},
                          {LaneResting, 0, true},             {LaneSwinging, 0, false}, {LaneSwinging, LaneBitLit, true},
                          {LaneRocking, LaneBitLit, false}};
    for (const Case& c : cases) EXPECT_EQ(LaneLit(c.mode, c.bits), c.lit) << c.mode << " " << c.bits;
    // The two kinds come from different bits of the word: 0x2B gives its low four bits, 11, and
    // 0x7001 gives the 7 from bit 12 up.
    EXPECT_EQ(LaneKindOf(0x2B), 5) << "11 mod 6";
    EXPECT_EQ(Lane2KindOf(0x7001), 1) << "7 mod 6";
}

} // namespace
