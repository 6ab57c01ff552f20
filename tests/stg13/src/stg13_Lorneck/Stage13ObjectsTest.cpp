// Stage 13's objects of the second set: the press cycle, the truck's speed and
// angle steps and its published view, the music switch across game states, the
// guidance bonus, the siren's pitch and the arrow sign's lamps.
#include "src/stg13_Lorneck/Stage13.h"

#include "src/main_gc/GameMemory.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "graphics/kw/KwLibrary.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::SharedWorld;

// The placement values steer the press: the low byte of rx is the hold in frames, 0x100 in rx
// makes it rise instead of press down, ry is the phase in 256ths of a cycle, rz the speed, and
// scale z the length of the stroke.
TaskWork PressWork(std::int32_t rx, std::int32_t ry, std::int32_t rz, float stroke) {
    TaskWork w{};
    w.rotation[0] = rx;
    w.rotation[1] = ry;
    w.rotation[2] = rz;
    w.scale.z = stroke;
    return w;
}

TEST(HammerCycle, StrokesHoldsAndPhases) {
    struct Case {
        std::int32_t rx, ry, rz;
        std::uint32_t frame;
        // The half of the cycle. During a hold it already names the half that comes next: frame 70
        // gives 1 while the press still waits.
        std::uint8_t mode;
        // Frames since the stroke began, and 0 during a hold. Frame 100 lies 100 - 84 = 16 frames
        // into the second half; with phase 128, frame 10 counts as 94 and gives 10.
        std::uint16_t timer;
        std::uint8_t hold;
    };
    // Speed 0x200 strokes in 64 frames, 20 held at each end: a cycle of 168.
    const Case cases[] = {
        {20, 0, 0x200, 10, 0, 10, 0},      // first half, moving
        {20, 0, 0x200, 64, 0, 64, 0},      // the stroke's last frame
        {20, 0, 0x200, 70, 1, 0, 14},      // held: 84 - 70 frames to go
        {20, 0, 0x200, 100, 1, 16, 0},     // second half, moving back
        {20, 0, 0x200, 160, 0, 0, 8},      // held at the other end
        {20, 0, 0x200, 168 + 10, 0, 10, 0},
        {20, 128, 0x200, 10, 1, 10, 0},    // phase 128: half a cycle on
        {0, 0, 0x200, 63, 0, 63, 0},       // no hold: the halves are the strokes
        {0, 0, 0x200, 64, 1, 0, 0},
        {0, 0, 0x200, 65, 1, 1, 0},
        {5, 0, 0, 100, 0, 100, 0},         // speed 0: strokes of 32768 frames
        {5, 0, 0, 32769, 1, 0, 4},
        {5, 0, 0, 32773, 1, 0, 0},
    };
    for (const Case& c : cases) {
        TaskWork w = PressWork(c.rx, c.ry, c.rz, 60.0f);
        // A value that no case expects, so the test notices if the cycle leaves the hold count
        // unwritten.
        w.id = 99;
        HammerCycle(&w, c.frame);
        EXPECT_EQ(w.mode, c.mode) << c.rz << " frame " << c.frame;
        EXPECT_EQ(w.timer, c.timer) << c.rz << " frame " << c.frame;
        EXPECT_EQ(w.id, c.hold) << c.rz << " frame " << c.frame;
    }
}

TEST(HammerCycle, ThePressHangsAndPressesDownOrRisesUp) {
    // At the start of the first half the press stands at the far end of its
    // stroke; at the start of the second half at its placement height.
    TaskWork down = PressWork(20, 0, 0x200, 60.0f);
    HammerCycle(&down, 0);
    EXPECT_NEAR(HammerStrokeOffset(&down), -60.0f, 1e-3f);
    // 84 = 64 + 20 is the first frame of the second half, after the stroke and its hold.
    HammerCycle(&down, 84);
    EXPECT_NEAR(HammerStrokeOffset(&down), 0.0f, 1e-3f);
    // 0x100 lies above the hold byte, so the hold stays 20 and only the direction of the stroke
    // changes.
    TaskWork up = PressWork(20 | 0x100, 0, 0x200, 60.0f);
    HammerCycle(&up, 0);
    EXPECT_NEAR(HammerStrokeOffset(&up), 60.0f, 1e-3f);
    // Frame 32 is half of the 64-frame stroke. The offset is read from the state HammerCycle has
    // just written, so the cycle has to run before each reading.
    HammerCycle(&up, 32);
    EXPECT_NEAR(HammerStrokeOffset(&up), 30.0f, 0.5f) << "half way at half the stroke";
    // Speed 0 never slides: the offset sits at an end for the whole stroke.
    TaskWork still = PressWork(0, 0, 0, 60.0f);
    for (std::uint32_t f : {0u, 1000u, 30000u}) {
        HammerCycle(&still, f);
        EXPECT_NEAR(HammerStrokeOffset(&still), -60.0f, 1e-3f) << f;
    }
}

TEST(Truck, SpeedByTheDistanceToPlayerOne) {
    struct Case {
        float speed, dist;
        bool mission5;
        int lock;
        float want;
    };
    // The truck's own speed, to which the near rules pull it: down from 8 by 0.01 of the
    // difference, and up from 2 by 0.025 of it in mission 5.
    const float sx = 5.0f;
    const Case ground[] = {
        {8.0f, 150.0f, false, 0, 8.0f + (5.0f - 8.0f) * 0.01f},  // exactly 150: the near rules
        {8.0f, 151.0f, false, 0, 8.01f * 1.015f},                 // beyond: accelerate
        {12.0f, 400.0f, false, 0, 12.0f},                         // at most 12
        {13.9f, 400.0f, true, 0, 14.0f},                          // 14 in mission 5
        {-3.0f, 400.0f, false, 0, 0.01f * 1.015f},                // from a recoil: from 0
        {8.0f, 100.0f, false, 0, 8.0f * 0.95f},                   // near: brake
        {0.0f, 140.0f, false, 0, 0.1f},                           // stopped, far enough: move off
        {0.0f, 140.0f, false, 5, 0.0f},                           // ... not while player 1 is locked
        {0.0f, 130.0f, false, 0, 0.0f},                           // ... nor when near
        {6.0f, 130.0f, true, 0, 6.0f + (5.0f - 6.0f) * 0.015f},
        {6.0f, 100.0f, true, 0, 6.0f * 0.97f},
        {2.0f, 130.0f, true, 0, 2.0f + 3.0f * 0.025f},
    };
    // Accelerating adds 0.01 first and multiplies by 1.015 afterwards, which is how a truck gets
    // away from 0. The cap comes last: 13.9 becomes 13.91 * 1.015 = 14.12 and is cut to 14.
    for (const Case& c : ground)
        EXPECT_NEAR(TruckGroundSpeed(c.speed, sx, c.dist, c.mission5, c.lock), c.want, 1e-4f)
            << c.speed << " at " << c.dist;
    // In the air the limit for accelerating is 300, or less in mission 5, where 260 is already
    // beyond it. At 300 the speed falls by 0.99 and close by 0.95. The lock column is unused here.
    const Case air[] = {
        {8.0f, 100.0f, false, 0, 7.6f},  {8.0f, 300.0f, false, 0, 7.92f},
        {8.0f, 301.0f, false, 0, 8.01f * 1.015f}, {8.0f, 260.0f, true, 0, 8.01f * 1.015f},
        {11.95f, 900.0f, false, 0, 12.0f},
    };
    for (const Case& c : air)
        EXPECT_NEAR(TruckAirSpeed(c.speed, sx, c.dist, c.mission5), c.want, 1e-4f) << c.speed << " at " << c.dist;
}

TEST(Truck, AngleStepsOnTheGroundAndInTheAir) {
    const std::int32_t zero[3] = {0, 0, 0};
    std::int32_t t[3] = {3000, 3000, 3000};
    // The second array is both input and output: it comes in as the target angles and goes out as
    // the new angles. 3000 / 3 gives 1000 for the first two axes, while the third is capped at
    // 364.
    TruckAngleStepGround(zero, t);
    EXPECT_EQ(t[0], 1000);
    EXPECT_EQ(t[1], 1000);
    EXPECT_EQ(t[2], 364);
    std::int32_t u[3] = {-6000, 6000, -4000};
    TruckAngleStepGround(zero, u);
    EXPECT_EQ(u[0], -1456);
    EXPECT_EQ(u[1], 1456);
    EXPECT_EQ(u[2], -364);
    std::int32_t a[3] = {3000, 3000, 3000};
    TruckAngleStepAir(zero, a);
    EXPECT_EQ(a[0], 91);
    EXPECT_EQ(a[1], 236);
    EXPECT_EQ(a[2], 91);
    // The difference is taken as a signed 16-bit angle: the short way round.
    const std::int32_t near[3] = {65000, 0, 0};
    std::int32_t w[3] = {100, 0, 0};
    TruckAngleStepGround(near, w);
    // 100 - 65000 is -64900, which as a signed 16-bit angle is +636. A third of that is 212, so
    // the angle goes on upwards through the wrap instead of turning back almost a full circle.
    EXPECT_EQ(w[0], 65000 + 636 / 3);
}

TEST(Truck, ThePoseFollowsThePathAndPassingAnEndIsReported) {
    // Index and fraction form a cursor on the path. Each call moves it on by the distance given
    // and writes it back, so a later call with the same pair continues from there.
    std::int32_t index = 1;
    float fraction = 0.0f;
    KwVector centre, side;
    std::int32_t angles[3], trailer[3];
    EXPECT_EQ(TruckPoseFromPath(&TruckPath, &index, &fraction, 0.0f, 0.0f, 100.0f, &centre, angles, trailer, &side), 0);
    EXPECT_EQ(angles[1], 16384) << "the sample path runs along +x";
    EXPECT_NEAR(centre.z, 0.0f, 1e-3f);
    // Offset to the side by 20.
    std::int32_t i2 = 1;
    float f2 = 0.0f;
    KwVector offset;
    TruckPoseFromPath(&TruckPath, &i2, &f2, 20.0f, 20.0f, 100.0f, &offset, angles, trailer, nullptr);
    // Compares the size of the offset, not the side it falls on. The position along the path must
    // stay the same.
    EXPECT_NEAR(std::fabs(offset.z - centre.z), 20.0f, 1e-3f);
    EXPECT_NEAR(offset.x, centre.x, 1e-3f);
    // Far past the last point, and back before the first.
    EXPECT_EQ(TruckPoseFromPath(&TruckPath, &index, &fraction, 0.0f, 0.0f, 5000.0f, &centre, angles, nullptr, nullptr), 1);
    // Another fresh cursor, since the call above has already run off the far end. The null
    // pointers show that the trailer angles and the side vector are optional outputs.
    std::int32_t i3 = 1;
    float f3 = 0.0f;
    EXPECT_EQ(TruckPoseFromPath(&TruckPath, &i3, &f3, 0.0f, 0.0f, -100.0f, &centre, angles, nullptr, nullptr), 1);
}

TEST_F(SharedWorld, ATrucksEndClearsOnlyItsOwnView) {
    Task* first = TaskCreateWithWork(2, "TRUCK", EmptyFunc, TaskWithWork);
    Task* second = TaskCreateWithWork(2, "TRUCK", EmptyFunc, TaskWithWork);
    ASSERT_TRUE(first && second);
    // Each truck owns its work block. The destructor has to release it and clear the pointer,
    // which the checks at the end look at.
    for (Task* t : {first, second}) t->userData.pointer = MemCalloc(1, sizeof(TruckWork), __FILE__, __LINE__);
    // The published view lies inside the truck's work block, so it must be withdrawn before that
    // block is freed, or readers would follow a dangling pointer.
    CurrentTruck = &TruckWorkOf(second)->view;
    ObjectTruckDestructor(first);
    EXPECT_EQ(CurrentTruck, &TruckWorkOf(second)->view) << "the first truck's end leaves the second published";
    ObjectTruckDestructor(second);
    EXPECT_EQ(CurrentTruck, nullptr);
    EXPECT_EQ(first->userData.pointer, nullptr);
    TaskFree(first);
    TaskFree(second);
}

TEST(AdxChg, ModesAcrossTheGameStates) {
    TaskWork w{};
    AdxChgStep(&w, false, 5);
    EXPECT_EQ(w.mode, AdxChgSpawned) << "outside play and the fade-out nothing changes";
    AdxChgStep(&w, false, 16);
    EXPECT_EQ(w.mode, AdxChgPlaying);
    AdxChgStep(&w, false, 9);
    EXPECT_EQ(w.mode, AdxChgLifeLost);
    // The trigger condition already holds here, but the step from a lost life back to playing uses
    // up this update. It takes effect in the next one, where the mode is already playing.
    AdxChgStep(&w, true, 16);
    EXPECT_EQ(w.mode, AdxChgPlaying) << "entering after a lost life is not a trigger";
    AdxChgStep(&w, true, 16);
    EXPECT_EQ(w.mode, AdxChgTriggered);
    // Goes through the state of a lost life, play and another state, since these could each have
    // moved an earlier mode.
    for (int state : {9, 16, 7}) {
        AdxChgStep(&w, true, state);
        EXPECT_EQ(w.mode, AdxChgTriggered) << "triggered is final (state " << state << ")";
    }
}

TEST(Guidance, TheSpeedBonusAndTheBox) {
    // The limit is tested before the 0.1 is added: 1.15 is under 1.2 and ends at 1.25, above the
    // limit, while 1.2 itself gets nothing more.
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0, 0, 1.15f), 1.25f);
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0, 0, 1.2f), 1.2f) << "stops at 1.2";
    EXPECT_NEAR(GuidanceSpeedBonus(0, 0, 1.19f), 1.29f, 1e-5f) << "the last step ends under 1.3";
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0x17FF, 0, 1.0f), 1.1f);
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0x1800, 0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0x8000, 0, 1.0f), 1.0f) << "a half turn off gets nothing";
    // The same limit on the other side of 0. The difference has to be taken as a wrapped angle, or
    // 0xE801 would count as far off instead of 0x17FF away.
    EXPECT_FLOAT_EQ(GuidanceSpeedBonus(0x10000 - 0x17FF, 0, 1.0f), 1.1f);
    TaskWork box{};
    box.position = {100.0f, 0.0f, 0.0f};
    // The size comes from the low byte alone, so 0x300 is no width at all. A point exactly on the
    // centre plane still counts as inside, but 0.1 beside it does not.
    box.rotation[0] = 0x300;  // low byte 0: a box of no width in x
    box.rotation[2] = 10;
    EXPECT_TRUE(GuidanceContains(&box, {100.0f, 0.0f, 5.0f}));
    EXPECT_FALSE(GuidanceContains(&box, {100.1f, 0.0f, 5.0f}));
    box.rotation[0] = 10;
    // A size of 10 reaches 20 units to each side of the centre at 100: 119 is inside and 121 is
    // outside.
    EXPECT_TRUE(GuidanceContains(&box, {119.0f, 0.0f, -19.0f}));
    EXPECT_FALSE(GuidanceContains(&box, {121.0f, 0.0f, 0.0f}));
}

TEST(Emitters, SirenPitchAndTheWindBox) {
    EXPECT_EQ(SirenPitch(100.0f, 100.0f), 0);
    // Takes the distance before and the distance now. Coming closer by 3.25 is half of 6.5 and
    // gives half of 16384, which is 8192; moving away gives the same with a minus sign.
    EXPECT_EQ(SirenPitch(100.0f, 96.75f), 8192) << "approaching sounds higher";
    EXPECT_EQ(SirenPitch(100.0f, 103.25f), -8192);
    EXPECT_EQ(SirenPitch(100.0f, 50.0f), 16383) << "saturates at 6.5 a frame";
    EXPECT_EQ(SirenPitch(100.0f, 150.0f), -16383);
    TaskWork box{};
    box.scale = {100.0f, 50.0f, 30.0f};
    box.rotation[1] = 16384;
    // After the quarter turn the 90 along world z is measured against the half size 100 and the 20
    // along x against 30. The next point swaps the two, and its 90 exceeds 30.
    EXPECT_TRUE(WindBoxContains(&box, {20.0f, 0.0f, 90.0f})) << "turned a quarter: z along its x";
    EXPECT_FALSE(WindBoxContains(&box, {90.0f, 0.0f, 20.0f}));
    box.scale.y = 0.0f;
    EXPECT_FALSE(WindBoxContains(&box, {0.0f, 0.0f, 0.0f})) << "a zero half size never plays";
}

TEST(SceneObjects, KindsAreCappedAndTheLampsChase) {
    // A kind that is too large becomes the last one, unlike the decorations, where it wraps: 7 of
    // 3 gives 2. The low byte is taken first, so 0x102 is 2.
    EXPECT_EQ(SceneKindOf(5, 1), 0);
    EXPECT_EQ(SceneKindOf(0x102, 3), 2);
    EXPECT_EQ(SceneKindOf(7, 3), 2);
    // Lamp 2 lights first, 1 next, then 0, with 8-frame cross-fades.
    EXPECT_FLOAT_EQ(SceneLampBrightness(0, 2), 0.0f);
    // At frame 0 lamp 0 is still full and lamp 2 starts to rise. The two brightnesses add up to 1
    // during the fade, and frame 8 completes it.
    EXPECT_FLOAT_EQ(SceneLampBrightness(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(4, 2), 0.5f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(4, 0), 0.5f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(8, 2), 1.0f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(8, 0), 0.0f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(40, 1), 1.0f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(40, 2), 0.0f);
    // Frames 4 and 64 are both the middle of a fade, 60 frames and two lamp changes apart.
    EXPECT_FLOAT_EQ(SceneLampBrightness(64, 0), 0.5f);
    EXPECT_FLOAT_EQ(SceneLampBrightness(64, 1), 0.5f);
}

} // namespace

namespace {

TEST(IronBar, LaunchSolutionAndNoLaunchWithoutGravity) {
    IronBarWork bar{};
    // The result has to be checked before the solution is used: when it is false no flight time
    // has been set, as the 0 below shows.
    EXPECT_FALSE(IronBarLaunchSolve({0, 100, 0}, {0, 0, 300}, 0.0f, &bar)) << "no gravity: the arc never ends";
    EXPECT_EQ(bar.flightFrames, 0);
    ASSERT_TRUE(IronBarLaunchSolve({0, 100, 0}, {0, 0, 300}, 0.5f, &bar));
    // A target below still gets its apex 20 above the bar plus 0.3 of the distance: 210.
    const float t1 = std::sqrt(2.0f * 110.0f / 0.5f), t2 = std::sqrt(2.0f * 210.0f / 0.5f);
    EXPECT_EQ(bar.riseFrames, static_cast<int>(t1));
    EXPECT_EQ(bar.fallFrames, static_cast<int>(t2));
    // The sum is cut to a whole number after adding: 20.98 + 28.98 = 49.96 gives 49, one more than
    // the rise of 20 and the fall of 28 together.
    EXPECT_EQ(bar.flightFrames, static_cast<int>(t1 + t2));
    EXPECT_NEAR(bar.launch.y, t1 * 0.5f, 1e-3f);
    // The forward speed uses the uncut time, about 300 / 49.96 = 6.0 a frame. Dividing by the 49
    // whole frames would throw the bar too fast.
    EXPECT_NEAR(bar.launch.z, 300.0f / (t1 + t2), 1e-3f);
    EXPECT_NEAR(bar.launch.x, 0.0f, 1e-6f);
}

TEST(IronBar, TheWindowAndTheSwingsDirection) {
    // The cases give the distance from the bar to the launch angle. For larger distances launch -
    // d is negative, so the check must wrap the difference to 16 bits.
    const std::int32_t launch = 0x3000;
    struct Case {
        std::int32_t d;
        float speed;
        bool in;
    };
    const Case cases[] = {{0x6000, 1.0f, true},   {0x2000, 1.0f, false}, {0x5556, 1.0f, false},
                          {0x5557, 1.0f, true},   {0xAAAA, 1.0f, true},  {0xAAAB, 1.0f, false},
                          {0, -1.0f, false},      {1, -1.0f, true},      {0x5554, -1.0f, true},
                          {0x5555, -1.0f, false}};
    // The sign of the speed selects the window. Forwards it runs from just over a third of a turn,
    // 0x5557, to two thirds, 0xAAAA; backwards it runs from 1 to just under a third, 0x5554.
    for (const Case& c : cases)
        EXPECT_EQ(IronBarInWindow(launch, launch - c.d, c.speed), c.in) << std::hex << c.d << " " << c.speed;
    EXPECT_FALSE(IronBarStartsBackward(0x6000)) << "0x6000 keeps its sign";
    EXPECT_TRUE(IronBarStartsBackward(0x2000)) << "0x2000 is reversed";
    EXPECT_TRUE(IronBarStartsBackward(0x4000));
    // The rule repeats every half turn: 0x4000 is still reversed and 0x4001 is not, and the same
    // goes for 0xC000 and 0xC001. 0x1C000 counts as 0xC000, since the bits above 16 are dropped.
    EXPECT_FALSE(IronBarStartsBackward(0x4001));
    EXPECT_TRUE(IronBarStartsBackward(0x8000));
    EXPECT_TRUE(IronBarStartsBackward(0x1C000));
    EXPECT_FALSE(IronBarStartsBackward(0xC001));
}

} // namespace

namespace {

using stagesharedtest::SharedWorld;

// A start trigger of radius 20 + 10 at the origin.
Task* BoardTrigger(bool start) {
    Task* t = TaskCreateWithWork(2, "BOARDCOL", ObjectBoardTriggerExec, TaskWithWork);
    // A 1 here makes it the start trigger, which forces code 34 on the player; with 0 it is the
    // end trigger and forces code 15.
    t->work->rotation[0] = start ? 1 : 0;
    t->work->scale.x = 20.0f;
    return t;
}

class BoardTriggerTest : public SharedWorld {
protected:
    void TearDown() override {
        // The mode is a global, so it is put back to one player even when a check in the middle of
        // the loop stops the test.
        TwoPlayerMode = 0;
        SharedWorld::TearDown();
    }
    // Whether the trigger forced `code` on the player this update.
    static bool Fired(Task* trigger, Task* player, int code) {
        // Clears the code and its 0x1000 flag first, so that a result left from an earlier call
        // cannot count as a new one. Both must then be set by this one run of the trigger.
        player->work->subMode = 0;
        player->work->flags &= static_cast<std::uint16_t>(~0x1000);
        ObjectBoardTriggerExec(trigger);
        return (player->work->flags & 0x1000) && player->work->subMode == code;
    }
};

TEST_F(BoardTriggerTest, OnePlayerFiresOncePerPlayerTwoPlayersReArm) {
    for (int two = 0; two < 2; ++two) {
        TwoPlayerMode = static_cast<std::uint8_t>(two);
        Task* trigger = BoardTrigger(true);
        Task* p1 = stagesharedtest::Player(0, {29.9f, 0.0f, 0.0f});
        ASSERT_NE(p1, nullptr);
        EXPECT_TRUE(Fired(trigger, p1, 34)) << "inside: the board start";
        p1->work->mode = 78;  // riding: the update that sees it re-arms with two players
        // The update that sees the rider does not fire in either mode. Re-arming takes effect in
        // the next call, so the two modes differ only from the line below on.
        EXPECT_FALSE(Fired(trigger, p1, 34));
        EXPECT_EQ(Fired(trigger, p1, 34), two == 1) << (two ? "two players re-arm a rider" : "one player: once");
        TaskFree(trigger);
        TaskFree(p1);
    }
}

TEST_F(BoardTriggerTest, TheEdgeAndTheEndTrigger) {
    Task* trigger = BoardTrigger(false);
    Task* p1 = stagesharedtest::Player(0, {30.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    EXPECT_FALSE(Fired(trigger, p1, 15)) << "exactly at the radius: outside";
    // The same trigger is still unused, because the check at exactly 30 did not fire; moving the
    // player inside is enough.
    p1->work->position.x = 10.0f;
    EXPECT_TRUE(Fired(trigger, p1, 15)) << "the board end";
    // The trigger keeps in its mode that it has fired for the first player.
    EXPECT_EQ(trigger->work->mode, 1);
    TaskFree(trigger);
    TaskFree(p1);
}

} // namespace

namespace {

TEST(Posters, PictureTintAndRampSizes) {
    // The value is rounded before its last digit is taken: 18.4 becomes 18 and gives 8, while 10.6
    // becomes 11 and gives 1.
    EXPECT_EQ(PosterPicture(18.4f), 8);
    EXPECT_EQ(PosterPicture(10.6f), 1);
    EXPECT_EQ(PosterPicture(0.0f), 0);
    EXPECT_EQ(PosterTint(0x300), 0xFF000000u) << "low byte 0: drawn black";
    // The low byte is repeated for red, green and blue with full alpha, so 0x80 is a middle grey.
    EXPECT_EQ(PosterTint(0x80), 0xFF808080u);
    EXPECT_EQ(RampEntryFlags(196.0f), 1u) << "r = 201: no size class";
    // 5 is added to the radius before the class is chosen: 155, 55 and 15 fall into three classes,
    // and the class value rises as the ramp gets smaller.
    EXPECT_EQ(RampEntryFlags(150.0f), 0x20000001u);
    EXPECT_EQ(RampEntryFlags(50.0f), 0x40000001u);
    EXPECT_EQ(RampEntryFlags(10.0f), 0x60000001u);
}

TEST_F(SharedWorld, ARampWithoutAPlacementStatusLeavesItAlone) {
    Task* p1 = stagesharedtest::Player(0, {0.0f, 50.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    Task* ramp = TaskCreateWithWork(2, "TJUMPDAI", TJUMPDAI, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(ramp, nullptr);
    // The point of the test: the ramp was created without a placement, so the code below runs with
    // a null status and must get by without one.
    ASSERT_EQ(ramp->setStatus, nullptr);
    // The first call is the set-up, which replaces exec with the running function; from then on
    // that one is called.
    TJUMPDAI(ramp);
    ASSERT_EQ(ramp->exec, ObjectJumpRampExec);
    EXPECT_EQ(ramp->work->objectClass, 24);
    // Sets the state by hand instead of letting the player walk over the ramp. The player created
    // at height 50 is not standing on it, so one update is enough to move on to 2.
    ramp->work->mode = 1;  // player 1 stood on it and has left
    ObjectJumpRampExec(ramp);
    EXPECT_EQ(ramp->work->mode, 2);
    EXPECT_TRUE(ramp->work->flags & 0x100) << "a player near: its land is active";
    TaskFree(ramp);
    TaskFree(p1);
}

} // namespace

// Every board shares one model: its face goes into the model's texture word
// (word 7 of the polygon list, top two bits kept) before its own draw.
TEST(Signboard, TheFaceOfARotationAndTheSharedModelsTextureWord) {
    const struct {
        std::int32_t rotationX;
        int face;
    } cases[] = {{0, 0}, {4, 4}, {5, 0}, {8, 3}, {0x1FF, 0}, {0x107, 2}};
    // The face is the low byte modulo 5: 0x1FF gives 255 and so 0, and 0x107 gives 7 and so 2. The
    // bits above the byte have no effect.
    for (const auto& c : cases) EXPECT_EQ(SignboardFace(c.rotationX), c.face) << c.rotationX;
    KwModel* sign = LorneckSignboardModel();
    ASSERT_NE(sign, nullptr);
    // Words 6 and 7 are accessed below, so the list must have at least eight words.
    ASSERT_GT(sign->polygonWords, 7u);
    EXPECT_EQ(sign->polygonList[6] & 0xFF, 8) << "a texture chunk";
    sign->polygonList[7] = static_cast<std::uint16_t>(0xC000u | 5u);
    // The number written is the face plus a base of 5: rotation 8 is face 3, which gives 8. The
    // two top bits set above have to survive, as a plain assignment would lose them.
    ChunkModelSetTexture(sign, SignboardFace(8) + 5);
    EXPECT_EQ(sign->polygonList[7], 0xC000u | 8u);
    ChunkModelSetTexture(sign, 5);
    EXPECT_EQ(sign->polygonList[7], 0xC000u | 5u);
    // The model is shared and stays in memory after the test, so the two top bits set for the
    // check are removed again.
    sign->polygonList[7] = 5;
}
