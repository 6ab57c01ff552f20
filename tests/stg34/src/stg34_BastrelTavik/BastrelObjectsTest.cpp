// The Bastrel objects' schedules as tables: light zones, steps, blocks, the
// shutter's states, the countdown, the laser's rectangle and beams, the glow atlas.
#include "tests/stg34/src/stg34_BastrelTavik/BastrelTestSupport.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg27_Driftel/SlideDoor.h"

#include <vector>

namespace {

TEST(GLightZones, OverlappingZonesCountAsOneAndEachPlayerIsItsOwn) {
    // Per frame: the touches of players 1 and 2, then the lights expected after.
    struct Frame {
        std::uint8_t t1, t2;
        std::uint8_t light1, light2;
    };
    const Frame frames[] = {
        {0, 0, 9, 9},  // nothing changes a light that nobody touched
        {1, 0, 5, 9},  // player 1 enters
        {1, 0, 5, 9},  // from one zone straight into an overlapping one
        {0, 1, 0, 5},  // player 1 leaves every zone, player 2 enters
        {0, 0, 0, 0},
    };
    GLightZoneState state = {};
    std::uint8_t selector[2] = {9, 9};
    for (const Frame& f : frames) {
        state.touched[0] = f.t1;
        state.touched[1] = f.t2;
        GLightManagerStep(state, 0, selector);
        EXPECT_EQ(selector[0], f.light1);
        EXPECT_EQ(selector[1], f.light2);
        EXPECT_EQ(state.touched[0], 0);
    }
}

TEST(Steps, TheModeIsTheLowBitsModuloSix) {
    const std::pair<std::int32_t, int> cases[] = {{0, 0}, {5, 5}, {6, 0}, {7, 1}, {15, 3}, {0x0304, 4}};
    for (const auto& [rx, mode] : cases) EXPECT_EQ(StepMode(rx), mode) << rx;
}

TEST(Steps, TheTravelFractionRestsTravelsRestsAndReturns) {
    const StepTiming t = {10, 2};
    const std::pair<std::uint32_t, float> cases[] = {
        {0, 0.0f}, {1, 0.0f},    {2, 0.0f},   {3, 0.125f}, {9, 0.875f}, {10, 1.0f},
        {11, 1.0f}, {12, 1.0f}, {13, 0.875f}, {19, 0.125f}, {20, 0.0f}, {23, 0.125f},
    };
    for (const auto& [f, fraction] : cases) EXPECT_FLOAT_EQ(StepFraction(f, t), fraction) << f;
    // No schedule (h 0): the platform stands.
    EXPECT_FLOAT_EQ(StepFraction(17, {0, 0}), 0.0f);
    EXPECT_FLOAT_EQ(StepFraction(17, {-4, 2}), 0.0f);
}

TEST(Steps, TimingsOfShuttlesAndSwings) {
    struct Case {
        const char* what;
        bool swing;
        float sx, sy, sz;
        std::int32_t h, w;
    };
    const Case cases[] = {
        {"100 at 1 per frame, 10 frames rest", false, 100.0f, 0.9f, 10.0f, 110, 10},
        {"a slow speed is at least 0.01", false, 1.0f, -0.5f, 0.0f, 100, 0},
        {"no travel and no rest: no schedule", false, 0.0f, 0.9f, -0.1f, 0, 0},
        {"a swing of radius 31.4 at 1", true, 31.4f, 0.9f, 0.0f, 49, 0},
        {"a swing of radius 0 stands", true, 0.0f, 0.9f, 5.0f, 0, 0},
        {"a swing of speed -0.1 turns at 0.1 degrees", true, 10.0f, -0.1f, 0.0f, 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StepTiming t = c.swing ? StepSwingTiming(c.sx, c.sy, c.sz) : StepShuttleTiming(c.sx, c.sy, c.sz);
        EXPECT_NEAR(t.h, c.h, 1);  // float rounding of the truncated quotient
        EXPECT_EQ(t.w, c.w);
    }
}

TEST(Steps, PlatformsBobOutOfPhaseByTheirDistance) {
    EXPECT_FLOAT_EQ(StepBob(0.0f, 0), 0.0f);
    EXPECT_NEAR(StepBob(0.0f, 32), 3.0f, 1e-3f);
    EXPECT_NEAR(StepBob(32.0f, 0), 3.0f, 1e-3f);
    EXPECT_NEAR(StepBob(0.0f, 96), -3.0f, 1e-3f);
    EXPECT_NEAR(StepBob(0.0f, 128), 0.0f, 1e-3f);
}

BlockSchedule Schedule(std::uint32_t m, std::uint32_t w, std::uint32_t q, float sx, float sy, float sz) {
    TaskWork work = {};
    work.rotation[0] = static_cast<std::int32_t>(m << 8 | w);
    work.rotation[1] = static_cast<std::int32_t>(0x4000 | q);
    work.scale = {sx, sy, sz};
    return BlockScheduleOf(&work);
}

TEST(Blocks, PhaseAndOffsetsFollowTheRotationWords) {
    // m 5, w 5: 20 frames of movement, 20 of rest; k 1, travel 60 (BLOCK) or 30 (BLOCK2).
    const BlockSchedule s = Schedule(5, 5, 0, 0.0f, 0.0f, 0.0f);
    struct Case {
        std::uint32_t f, phase;
        float block, block2;
    };
    const Case cases[] = {
        {0, 0, 30.0f, -15.0f},  {10, 10, 0.0f, 0.0f},  {19, 19, -27.0f, 13.5f},
        {20, 20, 30.0f, 15.0f}, {39, 39, 30.0f, 15.0f}, {40, 0, 30.0f, -15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(BlockPhase(s, c.f), c.phase);
        EXPECT_FLOAT_EQ(BlockOffset(s, c.f), c.block);
        EXPECT_FLOAT_EQ(Block2Offset(s, c.f), c.block2);
    }
    // A quarter-cycle phase offset (q 64) and an odd scale y reversing the direction.
    EXPECT_EQ(BlockPhase(Schedule(5, 5, 64, 0.0f, 0.0f, 0.0f), 0), 10u);
    EXPECT_FLOAT_EQ(BlockOffset(Schedule(5, 5, 0, 0.0f, 1.0f, 0.0f), 0), -30.0f);
    EXPECT_FLOAT_EQ(BlockOffset(Schedule(5, 5, 0, 0.0f, -3.5f, 0.0f), 0), -30.0f);
    // Scale z adds travel; scale x grows the cube.
    EXPECT_FLOAT_EQ(BlockOffset(Schedule(5, 5, 0, 1.0f, 0.0f, 40.0f), 0), 80.0f);
}

TEST(Blocks, ABlockWithoutMovementRestsAtPlusH) {
    const struct {
        std::uint32_t m, w;
    } cases[] = {{0, 5}, {0, 0}};
    for (const auto& c : cases) {
        const BlockSchedule s = Schedule(c.m, c.w, 0, 0.0f, 0.0f, 0.0f);
        for (std::uint32_t f : {0u, 7u, 1000u}) {
            if (c.w == 0) {
                EXPECT_EQ(BlockPhase(s, f), 0u);  // no cycle at all
            }
            EXPECT_FLOAT_EQ(BlockOffset(s, f), 30.0f);
            EXPECT_FLOAT_EQ(Block2Offset(s, f), 15.0f);
        }
    }
}

TEST(Blocks, TheGlowPeriodAndItsRamp) {
    EXPECT_EQ(BlockGlowPeriod(Schedule(5, 5, 0, 0.0f, 0.0f, 30.0f)), 20);
    EXPECT_EQ(BlockGlowPeriod(Schedule(5, 5, 0, 1.0f, 0.0f, 30.0f)), 40);
    EXPECT_EQ(BlockGlowPeriod(Schedule(5, 5, 0, 0.0f, 0.0f, 0.0f)), 1);   // scale z 0
    EXPECT_EQ(BlockGlowPeriod(Schedule(0, 5, 0, 0.0f, 0.0f, 0.0f)), 1);   // m 0 and scale z 0
    EXPECT_EQ(BlockGlowPeriod(Schedule(0, 5, 0, 0.0f, 0.0f, 30.0f)), 1);  // m 0
    // P 20: ramp a 2, hold b 6: up over frames 0, 1, full 2..7, down 8, 9, dark after.
    const std::pair<std::uint32_t, float> cases[] = {{0, 0.0f},  {1, 0.45f}, {2, 1.0f},   {7, 1.0f},
                                                      {8, 0.9f},  {9, 0.45f}, {10, -1.0f}, {19, -1.0f},
                                                      {20, 0.0f}, {21, 0.45f}};
    for (const auto& [f, level] : cases) EXPECT_FLOAT_EQ(BlockGlowLevel(f, 0, 20), level) << f;
    EXPECT_FLOAT_EQ(BlockGlowLevel(8, 8, 20), 0.0f);  // the second face starts at trunc(0.4 P)
    // P below 10: a ramp of one frame.
    EXPECT_FLOAT_EQ(BlockGlowLevel(0, 0, 5), 0.0f);
    EXPECT_FLOAT_EQ(BlockGlowLevel(1, 0, 5), 1.0f);
    EXPECT_FLOAT_EQ(BlockGlowLevel(2, 0, 5), 0.9f);
    EXPECT_FLOAT_EQ(BlockGlowLevel(3, 0, 5), -1.0f);
}

// A door under a fixed condition, run until it reaches a state.
struct Door {
    std::uint8_t state = 0;
    std::uint16_t count = 0;
    SlideDoorWork work = {};
    std::uint8_t sounds = 0;
    int kind;
    // Frames until the state is reached (at most 500).
    int Until(std::uint8_t target, bool condition) {
        sounds = 0;
        int n = 0;
        while (state != target && n < 500) {
            sounds |= SlideDoorStep(state, count, work, kind, condition).sounds;
            ++n;
        }
        return n;
    }
};

TEST(Shutter, ASwitchDoorOpensInStagesAndSnapsShutWhenTheSwitchGoesOff) {
    Door door{.kind = 0};
    EXPECT_EQ(door.Until(1, true), 1);
    EXPECT_EQ(door.sounds, SlideDoorSoundUnlock);
    EXPECT_EQ(door.Until(2, true), 15);  // 16 frames of warning in all
    const int unlock = door.Until(3, true);
    EXPECT_GE(unlock, 20);
    EXPECT_LE(unlock, 21);
    EXPECT_FLOAT_EQ(door.work.bolt, 1.0f);
    const int slide = door.Until(4, true);
    EXPECT_GE(slide, 67);
    EXPECT_LE(slide, 68);
    EXPECT_EQ(door.sounds, SlideDoorSoundOpen);
    EXPECT_FLOAT_EQ(door.work.open, 1.0f);
    for (int i = 0; i < 200; ++i) SlideDoorStep(door.state, door.count, door.work, 0, true);
    for (float s : door.work.recoil) EXPECT_GE(s, 0.0f);
    EXPECT_EQ(door.state, 4);
    SlideDoorStep(door.state, door.count, door.work, 0, false);
    EXPECT_EQ(door.state, 0);
    EXPECT_FLOAT_EQ(door.work.open, 0.0f);
    EXPECT_FLOAT_EQ(door.work.lampA, 1.0f);
}

TEST(Shutter, TheAutomaticDoorFinishesWhatItStarted) {
    Door door{.kind = 3};
    door.Until(2, true);
    // Left while opening: it keeps opening and closes only from fully open.
    EXPECT_LT(door.Until(4, false), 500);
    EXPECT_EQ(door.Until(5, false), 1);
    // Back while closing: it closes fully and settles first.
    EXPECT_LT(door.Until(6, true), 500);
    EXPECT_EQ(door.sounds & SlideDoorSoundClose, SlideDoorSoundClose);
    EXPECT_FLOAT_EQ(door.work.open, 0.0f);
    EXPECT_EQ(door.Until(0, true), 21);
    for (float s : door.work.recoil) EXPECT_LE(s, 0.0f);
    EXPECT_EQ(door.Until(1, true), 1);
}

TEST(Shutter, OnlyTheAutomaticDoorNearerTheCameraThanItsPlayerIsSeenThrough) {
    // Stage 22's doors (every kind) are seen through the same way.
    const struct {
        int kind;
        bool everyKind, demo;
        float door, player;
        bool seeThrough;
    } cases[] = {
        {3, false, false, -50.0f, -100.0f, true},  {3, false, false, -150.0f, -100.0f, false},
        {3, false, false, -100.0f, -100.0f, false}, {3, false, true, -50.0f, -100.0f, false},
        {0, false, false, -50.0f, -100.0f, false}, {2, false, false, -50.0f, -100.0f, false},
        {0, true, false, -50.0f, -100.0f, true},   {1, true, true, -50.0f, -100.0f, false},
        {2, true, false, -150.0f, -100.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideDoorSeeThrough(c.kind, c.everyKind, c.demo, c.door, c.player), c.seeThrough)
            << c.kind << " " << c.everyKind << " " << c.demo << " " << c.door << " " << c.player;
}

TEST(CountDown, TicksQuickenAsTimeRunsOut) {
    const struct {
        std::int32_t t;
        std::uint8_t lit;
        std::int32_t k;
    } cases[] = {{40, 1, 1}, {0, 0, 1}, {41, 1, 1}, {140, 1, 7}, {140, 0, 5}, {640, 1, 37}, {640, 0, 25}};
    for (const auto& c : cases) EXPECT_EQ(CountDownTicks(c.t, c.lit), c.k) << c.t << " " << int(c.lit);
}

TEST(CountDown, ARunningCountdownStopsTimeTicksEveryFourFramesAtTheEndAndSoundsTimeUpOnce) {
    CountDownState s = {0, 0, 1, 0, 0, 255, nullptr};
    std::uint8_t freeze = 0;
    int sounds[3];
    s.remaining = 100;
    std::vector<int> tickFrames;
    int timeUp = 0, frame = 0;
    while (s.remaining > 0 && frame < 200) {
        const int n = CountDownStep(s, freeze, sounds);
        EXPECT_EQ(freeze, 2) << frame;
        for (int i = 0; i < n; ++i) {
            if (sounds[i] == CountDownTickSound) tickFrames.push_back(frame);
            if (sounds[i] == CountDownTimeUpSound) ++timeUp;
        }
        ++frame;
    }
    EXPECT_EQ(frame, 100);
    EXPECT_EQ(timeUp, 1);
    // In the last 40 frames the ticks come every 4 frames.
    std::vector<int> late;
    for (int f : tickFrames)
        if (f >= 64 && f < 99) late.push_back(f);
    ASSERT_GE(late.size(), 5u);
    for (std::size_t i = 1; i < late.size(); ++i) EXPECT_EQ(late[i] - late[i - 1], 4);
    // Time runs again from the next frame, and no more time-up sounds.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0, n = CountDownStep(s, freeze, sounds); j < n; ++j) EXPECT_NE(sounds[j], CountDownTimeUpSound);
        EXPECT_EQ(freeze, 0);
    }
}

TEST(CountDown, AHeldCountdownKeepsItsTimeAndTheStop) {
    CountDownState s = {300, 0, 0, 0, 0, 255, nullptr};
    std::uint8_t freeze = 0;
    int sounds[3];
    EXPECT_EQ(CountDownStep(s, freeze, sounds), 1);  // a new T: one tick
    EXPECT_EQ(sounds[0], CountDownTickSound);
    for (int i = 0; i < 50; ++i) CountDownStep(s, freeze, sounds);
    EXPECT_EQ(s.remaining, 300);
    EXPECT_EQ(freeze, 2);
    // T set to 0 while time stands: one tick, time runs at once.
    s.remaining = 0;
    EXPECT_EQ(CountDownStep(s, freeze, sounds), 1);
    EXPECT_EQ(freeze, 0);
}

TEST(Lazer, TheTrackingRectangleAndTheRows) {
    // A player far off the fence: his tracker stops at the rectangle's corner.
    const struct {
        float sx, sy;
        std::int32_t n;
        float hx, hy;
    } cases[] = {{50.0f, 20.0f, 1, 54.0f, 2.5f}, {50.0f, 100.0f, 1, 54.0f, 2.5f}, {50.0f, 20.0f, 3, 54.0f, 37.5f}};
    for (const auto& c : cases) {
        const LazerPoint far = LazerClamp(1.0e6f, -1.0e6f, c.sx, c.sy, c.n);
        EXPECT_FLOAT_EQ(far.x, c.hx);
        EXPECT_FLOAT_EQ(far.y, -c.hy);
    }
    EXPECT_EQ(LazerBeams(0.0f), 1);
    EXPECT_EQ(LazerBeams(-3.0f), 1);
    EXPECT_EQ(LazerBeams(2.7f), 2);
}

TEST(Lazer, BeamSegmentsAreClampedAndVanishDuringATimeStop) {
    const struct {
        float s;
        std::int32_t t;
        bool stopped;
        float x0, x1;
    } cases[] = {
        // s 50, L 200: odd t runs c = 5t mod L - 100 with half length 40.
        {50.0f, 19, false, -45.0f, 35.0f},  // wholly inside
        {50.0f, 3, false, -50.0f, -45.0f},  // cut at the near post
        {50.0f, 1, false, -50.0f, -50.0f},  // wholly past it: no length
        // Even t starts half a length on, half length 38.
        {50.0f, 2, false, -28.0f, 48.0f},
        // A fence of no width still has a length of 1 to run the pulses along.
        {0.0f, 5, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const LazerSpan span = LazerSpanAt(c.s, c.t, c.stopped);
        EXPECT_FLOAT_EQ(span.s, c.x0) << c.s << " " << c.t;
        EXPECT_FLOAT_EQ(span.e, c.x1) << c.s << " " << c.t;
    }
    for (float s : {11.0f, 50.0f}) {
        const LazerSpan stop = LazerSpanAt(s, 7, true);
        EXPECT_FLOAT_EQ(stop.e - stop.s, 0.0f) << s;
    }
}

TEST(ElePil, AtlasCoordinatesTruncateTowardZero) {
    const struct {
        std::int16_t uv;
        std::uint32_t cell;
        std::int16_t out;
    } cases[] = {{-3, 0, 0}, {-3, 1, 64}, {-18, 0, -16}, {14, 0, 16}, {30, 3, 224}, {0, 2, 128}};
    for (const auto& c : cases) EXPECT_EQ(ElePilAtlasCoord(c.uv, c.cell), c.out) << c.uv << " " << c.cell;
}

TEST(ElePil, TheGlowCopyMovesEveryStripAndStopsAtTheBuffersBounds) {
    std::vector<std::int16_t> list(11, 7);
    for (std::int16_t w : {2, 0, 0, 0, 1, 16, 16, 1, 1, -3, 14, 0x00FF}) list.push_back(w);
    std::vector<std::int16_t> out(list.size(), 0);
    // Frame 6: column 2, row 1.
    ASSERT_EQ(ElePilGlowCopy(list.data(), static_cast<int>(list.size()), out.data(), static_cast<int>(out.size()), 6),
              static_cast<int>(list.size()));
    const std::vector<std::int16_t> expect = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 2, 0, 128, 64, 1, 144, 80, 1, 1, 128, 80, 0x00FF};
    EXPECT_EQ(out, expect);
    // No end code, a strip running past the list, an output too small: refused.
    EXPECT_EQ(ElePilGlowCopy(list.data(), static_cast<int>(list.size()) - 1, out.data(), static_cast<int>(out.size()), 0), -1);
    std::vector<std::int16_t> runaway = list;
    runaway[11] = 40;
    EXPECT_EQ(ElePilGlowCopy(runaway.data(), static_cast<int>(runaway.size()), out.data(), static_cast<int>(out.size()), 0), -1);
    EXPECT_EQ(ElePilGlowCopy(list.data(), static_cast<int>(list.size()), out.data(), 15, 0), -1);
}

} // namespace
