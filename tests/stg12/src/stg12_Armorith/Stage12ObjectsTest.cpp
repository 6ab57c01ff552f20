// Stage 12's rules that need no stage: the sea's periods, the carriers' rail
// (a rail of length 0, the bare carrier's dead stop, the spring at the end),
// the truck's bounce, the running sounds with a second player, the land
// classes, the lamps' glow and the stopper's lamp.
#include "src/player/PlayerCore.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Stage12Sea, ColoursComeBackAfter50GFramesAndTexturesAfter40) {
    for (int g : {1, 3, 11}) {
        const SeaFrame start = SeaFrameAt(1000, g);
        // The colour period grows with g: 50 frames for g = 1, 150 for g = 3 and 550 for g = 11.
        const SeaFrame later = SeaFrameAt(1000 + 50u * static_cast<std::uint32_t>(g), g);
        EXPECT_EQ(start.rowShift, later.rowShift) << g;
        EXPECT_FLOAT_EQ(start.blend, later.blend) << g;
    }
    // Row shift r = (T mod 50g) div 50, blend (T mod 50) / 50.
    const SeaFrame f = SeaFrameAt(50 * 13 + 25, 11);
    // Frame 675 with g = 11: 675 mod 550 is 125, and 125 div 50 gives row 2. 675 mod 50 is 25,
    // half of a 50-frame step, hence the blend of 0.5.
    EXPECT_EQ(f.rowShift, 2);
    EXPECT_FLOAT_EQ(f.blend, 0.5f);
    for (std::uint32_t t : {0u, 7u, 39u, 1234u}) EXPECT_EQ(SeaFrameAt(t, 11).texture, SeaFrameAt(t + 40, 11).texture);
    // Frame 3 div 2 is texture 1 and frame 39 div 2 is texture 19, so twenty textures of two
    // frames make up the 40-frame period.
    EXPECT_EQ(SeaFrameAt(3, 11).texture, 1) << "one step every two frames";
    EXPECT_EQ(SeaFrameAt(39, 11).texture, 19);
}

TEST(Stage12Sea, RipplesAgeAndGoPastTheirDurationAnd455) {
    // The ripple table is global, so the test borrows entry 0. The duration here is 10, which
    // makes 465 the last age at which the ripple is still live.
    SeaRipples[0] = {0, 0, 1, 100, 0, 10, true};
    for (int i = 0; i < 465; ++i) SeaRipplesAge();
    EXPECT_TRUE(SeaRipples[0].live) << "age 465 = duration + 455";
    SeaRipplesAge();
    EXPECT_FALSE(SeaRipples[0].live);
    // Empties the borrowed entry again so that later tests do not find an old ripple in it.
    SeaRipples[0] = {};
}

// A carrier task with its own work, outside any stage.
struct CarrierFixture : ::testing::Test {
    TaskWork work{};
    Task task{};
    CarrierWork carrier{};
    void SetUp() override {
        task.work = &work;
        // x is the length of the rail and y the speed setting. The top speed comes out as y + 0.1,
        // here 1.1.
        work.scale = {100.0f, 1.0f, 0.0f};
    }
    void Run(int updates) {
        for (int i = 0; i < updates; ++i) CarrierRailStep(&task, &carrier);
    }
};

TEST_F(CarrierFixture, ARailOfLengthZeroStopsAtOnceAndFlipsEvery31Updates) {
    carrier.kind = CarrierContA;
    work.scale.x = 0.0f;
    Run(1);
    EXPECT_FLOAT_EQ(carrier.offset.z, 0.0f);
    EXPECT_EQ(work.timer, 1);
    std::uint8_t mode = work.mode;
    int flips = 0;
    // 124 updates are four waits of 31. Three flips are enough for the check, so it does not
    // depend on where in a wait the counting began.
    for (int i = 0; i < 31 * 4; ++i) {
        Run(1);
        if (work.mode != mode) ++flips, mode = work.mode;
        // The spring at the end may swing the carrier a little past a rail of no length, so the
        // offset is held to a band and not to exactly 0.
        EXPECT_NEAR(carrier.offset.z, 0.0f, 1.5f);
    }
    EXPECT_GE(flips, 3);
}

TEST_F(CarrierFixture, TheRunAcceleratesToScaleYPlusATenthAndStopsAtTheEnd) {
    carrier.kind = CarrierContA;
    Run(1);
    // The first update gives a tenth of the top speed: 0.1 * 1.1 = 0.11.
    EXPECT_FLOAT_EQ(carrier.speed, 0.1f * 1.1f);
    Run(20);
    EXPECT_FLOAT_EQ(carrier.speed, 1.1f) << "capped";
    // At 1.1 an update the 100 units take about 91 updates, and the wait at the end takes 31. 221
    // updates in all are therefore enough to be on the way back.
    Run(200);
    // At the end it springs (0.92, 0.6) and after 31 updates runs back.
    EXPECT_EQ(work.mode, 2);
    EXPECT_LE(carrier.offset.z, 100.0f);
}

TEST_F(CarrierFixture, TheBareCarrierStopsDeadAndTheWideOneRunsAlongX) {
    // The loop below relies on the timer staying 0 during the run and starting to count when the
    // end is reached, so it leaves the carrier in its first update at the stop.
    carrier.kind = CarrierContB;
    while (work.timer == 0) Run(1);
    for (int i = 0; i < 30; ++i) {
        Run(1);
        EXPECT_FLOAT_EQ(carrier.offset.z, 100.0f);
        EXPECT_FLOAT_EQ(carrier.speed, 0.0f);
    }
    Run(1);
    EXPECT_EQ(work.mode, 2) << "back after 31 updates";
    // The wide carrier gets a work and a task of its own, because the fixture's are already in the
    // middle of the other carrier's run.
    CarrierWork wide{};
    wide.kind = CarrierContC;
    TaskWork w2{};
    w2.scale = {50.0f, 1.0f, 0.0f};
    Task t2{};
    t2.work = &w2;
    // Ten updates at no more than 1.1 cover at most 11 of the 50 units, so the carrier is still
    // moving and no end rule is involved.
    for (int i = 0; i < 10; ++i) CarrierRailStep(&t2, &wide);
    EXPECT_GT(wide.offset.x, 0.0f);
    EXPECT_FLOAT_EQ(wide.offset.z, 0.0f);
}

TEST_F(CarrierFixture, TheTruckBouncesAfterItsBreak) {
    carrier.kind = CarrierTruck;
    work.id = 1;
    carrier.verticalSpeed = 2.0f;
    float top = 0.0f;
    int landings = 0;
    float previous = 0.0f;
    for (int i = 0; i < 200; ++i) {
        TruckBounce(&task, &carrier);
        top = std::max(top, carrier.offset.y);
        // A landing is a step from above 0 to exactly 0. The float comparison holds because the
        // bounce sets the height to 0 on contact; a height merely near 0 would not be counted.
        if (previous > 0.0f && carrier.offset.y == 0.0f) ++landings;
        previous = carrier.offset.y;
    }
    // Without damping, 2.0 upwards against 0.1 a frame would rise 2.0 * 2.0 / (2 * 0.1) = 20, so a
    // top above 15 leaves room for the 0.993.
    EXPECT_GT(top, 15.0f) << "thrown up by 2.0 a frame, damped by 0.993 and 0.1";
    EXPECT_GE(landings, 2) << "and bounces back at 23 %";
    EXPECT_LT(carrier.tilt, 0);
}

TEST(Stage12Carriers, ASecondPlayerSilencesTheContainersOnly) {
    TaskWork second{};
    // The player table is global, so the entry is kept and put back at the end. The second work
    // serves just as a pointer that is not null.
    TaskWork* saved = PlayerTaskWorks[1];
    PlayerTaskWorks[1] = nullptr;
    for (CarrierKind k : {CarrierTruck, CarrierContA, CarrierContB, CarrierContC}) EXPECT_TRUE(CarrierRunningSound(k));
    PlayerTaskWorks[1] = &second;
    EXPECT_TRUE(CarrierRunningSound(CarrierTruck));
    EXPECT_TRUE(CarrierRunningSound(CarrierContB));
    EXPECT_FALSE(CarrierRunningSound(CarrierContA));
    EXPECT_FALSE(CarrierRunningSound(CarrierContC));
    PlayerTaskWorks[1] = saved;
}

TEST(Stage12Carriers, LandClassesByRadius) {
    struct Row {
        float radius;
        // The carrier value has 0x08000000 added in all rows. The class bits agree except at 16.44
        // and 18.93, where the carrier falls into the class of the smaller radius, so the two
        // functions cannot share one set of limits.
        std::uint32_t carrier, fixed;
    } rows[] = {{27.41f, 0x48000001u, 0x40000001u},
                {16.44f, 0x68000001u, 0x40000001u},
                {18.93f, 0x68000001u, 0x40000001u},
                {10.0f, 0x68000001u, 0x60000001u},
                {96.0f, 0x28000001u, 0x20000001u},
                {250.0f, 0x08000001u, 0x00000001u}};
    for (const Row& r : rows) {
        EXPECT_EQ(CarrierLandClass(r.radius), r.carrier) << r.radius;
        EXPECT_EQ(FixedLandClass(r.radius), r.fixed) << r.radius;
    }
}

TEST(Stage12Lamps, GlowDarkestAt0And0x8000BrightestAt0x4000) {
    EXPECT_EQ(ArmorithGlowColour(0), 0xFF606060u);
    // The glow repeats after half a turn, so one full turn of the angle brightens the lamp twice.
    EXPECT_EQ(ArmorithGlowColour(0x8000), 0xFF606060u);
    EXPECT_EQ(ArmorithGlowColour(0x4000), 0xFFFFFFFFu);
    EXPECT_EQ(ArmorithGlowColour(0xC000), 0xFFFFFFFFu);
    // The stopper's lamp: grey for frames 0 to 20, white for 21 to 47.
    EXPECT_EQ(StopperLampColour(20), 0xFF808080u);
    // The four frames lie on both sides of the two changes; frame 48 is grey again, like frame 0.
    EXPECT_EQ(StopperLampColour(21), 0xFFFFFFFFu);
    EXPECT_EQ(StopperLampColour(47), 0xFFFFFFFFu);
    EXPECT_EQ(StopperLampColour(48), 0xFF808080u);
}

} // namespace

namespace {

TEST(Stage12Signals, ThePostFallsBouncesAtSeventyPercentAndSettlesDown) {
    // Upright and at rest. The step itself has to start the fall, since no speed is given.
    SignalFall f{0.0f, 0.0f};
    int bounces = 0;
    for (int i = 0; i < 600; ++i) {
        const float before = f.speed;
        SignalFallStep(&f);
        // A positive speed tilts the post down, so a change from positive to negative within one
        // step is a bounce. The tilt must then stand exactly at 1.0, the ground, and not beyond
        // it.
        if (before > 0.0f && f.speed < 0.0f) {
            ++bounces;
            EXPECT_FLOAT_EQ(f.tilt, 1.0f);
        }
        EXPECT_GE(f.tilt, 0.0f);
        EXPECT_LE(f.tilt, 1.0f);
    }
    EXPECT_GE(bounces, 2);
    EXPECT_NEAR(f.tilt, 1.0f, 0.05f) << "down at last";
}

TEST(Stage12Signals, TheMastHeadTurnsAtMost160TheShorterWay) {
    struct Row {
        std::uint16_t yaw;
        std::int32_t target;
        std::uint16_t next;
    } rows[] = {{0, 100, 100},         {0, 1000, 160},          {0, -1000, static_cast<std::uint16_t>(-160)},
                {0xFFF0, 0x10, 0x0010}, {0x0010, 0xFFF0, 0xFFF0}, {0x8000, 0x0000, 0x8000 - 160}};
    // The yaw wraps at 16 bits: from 0xFFF0 to 0x10 is a turn of 32, under the limit, so it
    // arrives at once. For an exact half turn, 0x8000 to 0, both ways are equally long and the
    // head turns downwards by 160.
    for (const Row& r : rows) EXPECT_EQ(SignlHeadTurn(r.yaw, r.target), r.next) << r.yaw << " to " << r.target;
}

} // namespace
