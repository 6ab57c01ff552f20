// Stage 10's rules that need no stage: the countdown shown, the grab's trick
// score, the wave sheet's ripples and the wave cap the missile's mode sets,
// the walkways that vanish under the flying missile, the rail runs of the
// truck and containers with their sounds, the gulls' steering and flock
// sizes, and the board's rider.
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/stg10_Fenquay/Stage10.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the stage's rules by calling them directly on hand-filled structs, mostly as tables whose
// rows sit on either side of a threshold. Where a rule reads a global, such as the missile, the
// wave cap, the ripple list or a player's work, a fixture or the test itself sets it and puts it
// back, because the globals outlive the test. Tasks here are plain local objects with a TaskWork
// attached, so their exec and destructor are called by hand.
TEST(FenquayCountdown, ShowsSecondsAndHundredthsLeftOfTheNineHundredFrames) {
    struct Case {
        int elapsed, seconds, hundredths;
    };
    // Hundredths are the leftover frames x 1.6666666, truncated.
    for (const Case c : {Case{0, 15, 0}, Case{240, 11, 0}, Case{30, 14, 50}, Case{899, 0, 1}, Case{900, 0, 0},
                         Case{2000, 0, 0}, Case{-5, 15, 0}}) {
        // With 899 frames gone one is left, and 1.67 is cut to 1 hundredth. Times outside the
        // countdown are held at its ends: 2000 gives 0 and -5 gives the full 15 seconds.
        const FqTimeLeft t = FqCountdownAt(c.elapsed);
        EXPECT_EQ(t.seconds, c.seconds) << c.elapsed;
        EXPECT_EQ(t.hundredths, c.hundredths) << c.elapsed;
    }
    EXPECT_FLOAT_EQ(FqCountdownX(4.0f / 3.0f), 219.0f) << "narrow windows move it left";
    EXPECT_FLOAT_EQ(FqCountdownX(16.0f / 9.0f), 300.0f);
}

TEST(FenquayGrab, TheUpperHandleScores1500AndTheLowerByTime) {
    struct Case {
        int handle, timer, points;
    };
    // The pairs 539/540, 659/660 and 779/780 pin the first frame of each lower score. Handle 1
    // gives 1500 at both ends of the countdown, whatever the timer.
    for (const Case c : {Case{1, 0, 1500}, Case{1, 899, 1500}, Case{0, 0, 800}, Case{0, 539, 800}, Case{0, 540, 400},
                         Case{0, 659, 400}, Case{0, 660, 200}, Case{0, 779, 200}, Case{0, 780, 0}, Case{0, 900, 0}})
        EXPECT_EQ(FqGrabScore(c.handle, c.timer), c.points) << c.handle << " at " << c.timer;
}

struct RippleFixture : ::testing::Test {
    void TearDown() override {
        // Resetting the count is enough to empty the list, since the next add starts again from
        // the first entry.
        FenquayRippleCount = 0;
        FenquayWaveCap = 0.0f;
    }
};

TEST_F(RippleFixture, FiveAtMostEachKeptUntil455FramesPastItsLife) {
    for (int i = 0; i < FenquayRippleMax; ++i) {
        SeaWave* r = FenquayRippleAdd();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->age, 0);
        // The lives are 10, 110, 210, 310 and 410, so the ripples run out one at a time and the
        // removal of a single one can be seen.
        r->life = 10 + 100 * i;
        r->x = static_cast<float>(i);
    }
    EXPECT_EQ(FenquayRippleAdd(), nullptr) << "a sixth is refused";
    // After 465 moves the first ripple has age 465 and life 10, a difference of exactly 455, which
    // is still kept. The move below adds no drift and takes the difference to 456.
    for (int i = 0; i < 465; ++i) FenquayRippleMove(1.0f, -2.0f);
    EXPECT_EQ(FenquayRippleCount, 5) << "age - life = 455 still stays";
    FenquayRippleMove(0.0f, 0.0f);
    ASSERT_EQ(FenquayRippleCount, 4) << "the first goes at 456";
    // The rest moved down in order, drifted by the moves.
    EXPECT_FLOAT_EQ(FenquayRipples[0].x, 1.0f + 465.0f);
    // Each of the 465 moves shifted z by -2, and the last one by nothing.
    EXPECT_FLOAT_EQ(FenquayRipples[0].z, -930.0f);
    // The ripple made last, with life 10 + 400, has moved down from index 4 to 3.
    EXPECT_EQ(FenquayRipples[3].life, 410);
    EXPECT_NE(FenquayRippleAdd(), nullptr) << "room again";
}

TEST_F(RippleFixture, TheCapHoldsVerticesDownAndAFarVertexWaitsForTheFront) {
    SeaWave* r = FenquayRippleAdd();
    *r = {0.0f, 0.0f, 800.0f, 4096, 30, 200};
    // Cap 0: the ripple can only lower the sheet.
    FenquayWaveCap = 0.0f;
    // The source height of 5 is itself above the cap, so the cap must bring down the finished
    // height and not just the ripple's share.
    for (float x : {0.0f, 50.0f, 120.0f, 300.0f}) EXPECT_LE(FenquaySheetHeight(x, 0.0f, 5.0f).y, 0.0f) << x;
    // Two frames old its sine is up: the centre rises, up to the cap.
    r->age = 2;
    FenquayWaveCap = 2000.0f;
    // The same ripple is measured under two caps: a high one shows that it lifts the centre past
    // 500, and a low one then cuts that height to exactly 100.
    EXPECT_GT(FenquaySheetHeight(0.0f, 0.0f, 0.0f).y, 500.0f);
    FenquayWaveCap = 100.0f;
    EXPECT_FLOAT_EQ(FenquaySheetHeight(0.0f, 0.0f, 0.0f).y, 100.0f);
    // 6500 away the front (k = trunc(0.07 d)) has not arrived: the source height stays.
    EXPECT_FLOAT_EQ(FenquaySheetHeight(6500.0f, 0.0f, -3.0f).y, -3.0f);
    // At 6500 the front needs about 455 frames and the ripple is 2 old. A sum of 0 shows that no
    // ripple added to the height, so the -3 is the source's own.
    EXPECT_FLOAT_EQ(FenquaySheetHeight(6500.0f, 0.0f, -3.0f).sum, 0.0f);
}

// A missile and a background task of their own, outside any stage.
struct BackgroundFixture : ::testing::Test {
    TaskWork missileWork{}, bgWork{};
    Task missile{}, bg{};
    std::uint32_t savedClock = 0;
    void SetUp() override {
        missile.work = &missileWork;
        bg.work = &bgWork;
        savedClock = ClockFrameCount;
        ClockFrameCount = 1000;
        // The global points into the fixture, so TearDown must clear it before the fixture and its
        // missile are destroyed.
        FenquayMissile = &missile;
    }
    void TearDown() override {
        FenquayMissile = nullptr;
        ClockFrameCount = savedClock;
        FenquayWaveCap = 0.0f;
    }
};

TEST_F(BackgroundFixture, TheWaveCapAndSeaFlagsFollowTheMissile) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t timer;
        float cap;
        std::uint8_t flags;
    };
    // While rising, the change comes between timers 240 and 241: the cap goes from 800 to 2000 and
    // the freeze request gives way to the flag for being above the clouds. Leaving stays at 800
    // even at 500, so the timer does not decide it in that mode.
    for (const Case c : {Case{FqWaiting, 0, 0.0f, 0}, Case{FqCountdown, 10, 800.0f, FqBgFreezeAsked},
                         Case{FqRising, 240, 800.0f, FqBgFreezeAsked}, Case{FqRising, 241, 2000.0f, FqBgAboveClouds},
                         Case{FqLeaving, 500, 800.0f, FqBgFreezeAsked},
                         Case{FqFreeRise, 300, 2000.0f, FqBgAboveClouds}}) {
        // The flags are cleared for each row because a frozen sheet would otherwise stay frozen
        // and hide what the mode asks for.
        bgWork.subMode = 0;
        missileWork.mode = c.mode;
        missileWork.timer = c.timer;
        FenquayBgExec(&bg);
        EXPECT_FLOAT_EQ(FenquayWaveCap, c.cap) << int(c.mode) << " " << c.timer;
        EXPECT_EQ(bgWork.subMode, c.flags) << int(c.mode) << " " << c.timer;
    }
    // A frozen sheet keeps frozen; no missile clears every flag.
    bgWork.subMode = FqBgFrozen;
    // The countdown asks for a freeze when the flags start at 0, but an already frozen sheet gets
    // no second request.
    missileWork.mode = FqCountdown;
    FenquayBgExec(&bg);
    EXPECT_EQ(bgWork.subMode, FqBgFrozen);
    FenquayMissile = nullptr;
    bgWork.subMode = FqBgFrozen | FqBgAboveClouds;
    FenquayBgExec(&bg);
    EXPECT_EQ(bgWork.subMode, 0);
    EXPECT_FLOAT_EQ(FenquayWaveCap, 0.0f);
}

TEST_F(BackgroundFixture, TheWalkwaysGoPastTimer44OfTheFlightOnly) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t timer;
        bool hidden;
    };
    // Mode and timer both have to fit: 45 hides the walkways while rising or leaving, yet 300 in
    // the free rise and 500 in the countdown do not.
    for (const Case c : {Case{FqRising, 44, false}, Case{FqRising, 45, true}, Case{FqLeaving, 45, true},
                         Case{FqFreeRise, 300, false}, Case{FqEnding, 10, false}, Case{FqCountdown, 500, false}}) {
        missileWork.mode = c.mode;
        missileWork.timer = c.timer;
        EXPECT_EQ(FqBridgesHidden(), c.hidden) << int(c.mode) << " " << c.timer;
    }
    FenquayMissile = nullptr;
    EXPECT_FALSE(FqBridgesHidden());
}

TEST(FenquayLand, WalkwayAndCarrierClassesComeFromTheRadius) {
    // The flags passed in are kept and class bits are added on top. The long walkway adds none,
    // the short and mini ones add 0x40000000, the slope 0x20000000, and the first container both,
    // so 0x08000001 becomes 0x68000001. Each radius is tried a little above the model's own.
    EXPECT_EQ(FqLandFlags(0x801u, FenquayLandRadius(FqLandBriLong) + 50.0f), 0x801u);
    EXPECT_EQ(FqLandFlags(0x801u, FenquayLandRadius(FqLandBriShort) + 50.0f), 0x40000801u);
    EXPECT_EQ(FqLandFlags(0x801u, FenquayLandRadius(FqLandBriMini) + 50.0f), 0x40000801u);
    EXPECT_EQ(FqLandFlags(0x801u, FenquayLandRadius(FqLandBriSlope) + 50.0f), 0x20000801u);
    EXPECT_EQ(FqLandFlags(0x08000001u, FenquayLandRadius(FqLandTruck) + 5.0f), 0x48000001u);
    EXPECT_EQ(FqLandFlags(0x08000001u, FenquayLandRadius(FqLandCont) + 5.0f), 0x68000001u);
    EXPECT_EQ(FqLandFlags(0x08000001u, FenquayLandRadius(FqLandCont0) + 5.0f), 0x48000001u);
}

// A carrier's rail outside any stage.
struct RailFixture : ::testing::Test {
    TaskWork work{};
    FqRailWork rail{};
    // Clears the rail and the work completely, so one test can start several runs. The scale's x
    // is the distance to the end of the run.
    void Start(FqRailKind kind, float sx, float v) {
        rail = {};
        rail.kind = kind;
        work = {};
        work.scale = {sx, v, 0.0f};
    }
    // One container kind travels along x, the truck and the other kinds along z.
    float Along() const { return rail.kind == FqRailCont0 ? rail.offset.x : rail.offset.z; }
};

TEST_F(RailFixture, TheTruckCreepsAtScaleY0AndBouncesFor31Frames) {
    Start(FqRailTruck, 5.0f, 0.0f);
    // The step returns the number of the sound to play, or -1 for none.
    EXPECT_EQ(FqRailStep(&work, &rail), -1) << "the truck is silent";
    EXPECT_FLOAT_EQ(rail.speed, 0.01f);
    EXPECT_GT(rail.wheelAngle, 0);
    // Starts at 1 for the step already taken. The bound of 1000 ends the loop even if the truck
    // does not arrive.
    int frames = 1;
    while (work.timer == 0 && frames < 1000) FqRailStep(&work, &rail), ++frames;
    EXPECT_FLOAT_EQ(Along(), 5.0f);
    EXPECT_LE(rail.speed, 0.1f) << "top speed 0.1";
    // The angle is taken on arrival, so it can show both that the wheels stand still through the
    // bounce and that they turn the other way afterwards.
    const std::int32_t wheel = rail.wheelAngle;
    int bounce = 0;
    while (work.mode != 2 && bounce < 100) FqRailStep(&work, &rail), ++bounce;
    EXPECT_EQ(bounce, 31);
    EXPECT_EQ(rail.wheelAngle, wheel) << "no wheel turn while bouncing";
    EXPECT_FLOAT_EQ(rail.speed, 0.0f);
    FqRailStep(&work, &rail);
    EXPECT_LT(rail.wheelAngle, wheel) << "backward on the way back";
    EXPECT_LT(Along(), 5.0f);
}

TEST_F(RailFixture, ContainersSoundAtTheirEndsOnlyAboveTenAndFqcontbRests32Frames) {
    for (const FqRailKind kind : {FqRailCont, FqRailCont0, FqRailContB}) {
        for (const float sx : {10.0f, 40.0f}) {
            Start(kind, sx, 2.0f);
            int arrivals = 0, leaves = 0, at = -1, rest = 0;
            // A sounding run ends at the leaving sound, while a silent one goes through all 200
            // steps.
            for (int i = 0; i < 200 && leaves == 0; ++i) {
                const int s = FqRailStep(&work, &rail);
                if (s == 2) ++arrivals;
                if (s == 1) leaves = 1;
                // Holds the first step that gave any sound and stays -1 for a silent run.
                if (s >= 0 && at < 0) at = i;
                if (std::fabs(Along() - sx) < 1e-4f) ++rest;
            }
            // A distance of exactly 10 is still silent.
            if (sx <= 10.0f) {
                EXPECT_EQ(at, -1) << int(kind) << ": silent at " << sx;
            } else {
                EXPECT_EQ(arrivals, 1) << int(kind);
                EXPECT_EQ(leaves, 1) << int(kind);
                EXPECT_EQ(work.mode, 2);
            }
            if (kind == FqRailContB && sx > 10.0f) {
                EXPECT_EQ(rest, 32) << "the arrival frame and 31 more";
            }
        }
    }
    // On the way back the leaving sound of the far end is 0.
    Start(FqRailCont, 40.0f, 2.0f);
    // Setting mode 2 by hand starts the way back from the middle, without the outward run. The far
    // end lies at -40, opposite the +40 reached first.
    work.mode = 2;
    int last = -1;
    for (int i = 0; i < 200 && work.mode == 2; ++i)
        if (const int s = FqRailStep(&work, &rail); s >= 0) last = s;
    EXPECT_EQ(last, 0);
    EXPECT_NEAR(rail.offset.z, -40.0f, 1.0f) << "it leaves from the far end";
}

TEST(FenquayLamps, TheSignalBlinksOver40AndTheOthersOver48) {
    EXPECT_EQ(FqSignalColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(FqSignalColour(19), 0xFFFFFFFFu);
    EXPECT_EQ(FqSignalColour(20), 0xFF808080u);
    EXPECT_EQ(FqLampColour(20), 0xFF808080u);
    EXPECT_EQ(FqLampColour(21), 0xFFFFFFFFu);
    // Update 48 begins a new cycle at 0. The lamps start dark and light up at 21, whereas the
    // signal starts lit and darkens at 20.
    EXPECT_EQ(FqLampColour(48), 0xFF808080u);
}

TEST(FenquayGulls, ATargetBehindTurnsTheGullAtMost0x238EToOneSide) {
    KamomeBird b{};
    b.velocity = {0.0f, 0.0f, 1.0f};
    b.target = {1.0f, 0.0f, -100.0f};  // just left of straight behind
    b.power = 0.01f;
    KamomeSteer(&b);
    // Angles count 0x10000 to a full turn, so 0x238E is 50 degrees. The target lies almost 180
    // degrees round, so the turn is cut to that limit.
    EXPECT_EQ(std::abs(b.roll), 0x238E);
    EXPECT_LT(b.roll, 0) << "banked into a turn toward +x";
    EXPECT_GT(b.velocity.x, 0.0f);
    EXPECT_GT(b.velocity.z, 0.9f) << "pushed sideways, not back";
    // Hardly moving horizontally: the roll decays and nothing turns.
    KamomeBird still{};
    still.roll = 1000;
    // The target is straight above, which leaves no horizontal heading to turn to. The climb is
    // 0.1 / 2 = 0.05.
    still.target = {0.0f, 10.0f, 0.0f};
    still.power = 0.1f;
    KamomeSteer(&still);
    EXPECT_EQ(still.roll, 970);
    EXPECT_FLOAT_EQ(still.velocity.y, 0.05f) << "climbing at half the thrust";
}

TEST(FenquayGulls, DrawnAnglesMoveAtMost0x5B0AFrameAndTheWingsKeepFlapping) {
    TaskWork w{};
    w.scale = {100.0f, 50.0f, 100.0f};
    Task flock{};
    flock.work = &w;
    KamomeBird b{};
    b.velocity = {0.0f, 0.0f, -2.0f};
    b.target = {0.0f, 0.0f, -500.0f};
    b.retarget = 500;
    b.flapFrame = 5.0f;
    KamomeStep(&flock, &b);
    // The gull starts at yaw 0 and must face the other way. Half a turn can be made to either
    // side, so just the size of the step is compared.
    EXPECT_EQ(std::abs(b.yaw), 0x5B0) << "toward 0x8000 by one step";
    b.power = 0.0f;
    // From 8.995 a small advance is enough to pass 9, so a value below 1 proves that the frame
    // moved on with no power.
    b.flapFrame = 8.995f;
    KamomeStep(&flock, &b);
    EXPECT_LT(b.flapFrame, 1.0f) << "past 9 it wraps even without power";
}

TEST(FenquayGulls, AFlockHoldsRotationXsLowBytePlusOneGulls) {
    TaskWork player{};
    TaskWork* const saved = PlayerTaskWorks[0];
    // The global points to a local here, so the saved pointer must go back before the test
    // returns.
    PlayerTaskWorks[0] = &player;
    // 255 and 0x1FF share the low byte 0xFF and both give 256 gulls; 0 still gives one.
    for (const int rx : {0, 255, 0x1FF}) {
        TaskWork w{};
        w.rotation[0] = rx;
        w.scale = {0.0f, 0.0f, 0.0f};
        Task flock{};
        flock.work = &w;
        ObjectKamome(&flock);
        const KamomeFlock* f = KamomeFlockOf(&flock);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->count, (rx & 0xFF) + 1);
        // A box of size 0 keeps every target at the centre.
        for (int i = 0; i < f->count; ++i) EXPECT_FLOAT_EQ(std::fabs(f->birds[i].target.x), 0.0f);
        ASSERT_NE(flock.destructor, nullptr);
        // The flock is a local task that TaskFree does not handle, so its destructor is called
        // directly, and it must also clear the flock pointer.
        flock.destructor(&flock);
        EXPECT_EQ(KamomeFlockOf(&flock), nullptr);
    }
    PlayerTaskWorks[0] = saved;
}

TEST(FenquayBoard, TheRiderIsPlayerOneForAnOddRotationX) {
    // Just the lowest bit counts: 2 picks player 0, while 3 and 0x4001 pick player 1.
    for (const int rx : {0, 1, 2, 3, 0x4001}) {
        TaskWork w{};
        w.rotation[0] = rx;
        Task board{};
        board.work = &w;
        ObjectBoardInit(&board);
        EXPECT_EQ(w.subMode, rx & 1) << rx;
        EXPECT_NE(board.display, nullptr);
        // Without its player the board neither moves nor changes.
        const TaskWork* const p = PlayerTaskWorks[rx & 1];
        // The board is stepped just when that player's slot is empty, which is the case this check
        // is about.
        if (!p) {
            board.exec(&board);
            EXPECT_EQ(w.mode, 0);
        }
    }
}

TEST(FenquayBoard, BlendsOnlyIntoASavedBoardMotion) {
    struct Case {
        std::uint8_t mode;
        bool found;
        int state, saved;
        bool savedFound;
        FqBoardPose pose;
    };
    // Outside mode 1 the board uses its own pose. In mode 1 a missing motion gives none, and state
    // 5 gives the motion found. State 2 blends with a saved motion of 130, but 120 and 145 lie
    // outside the range, and 144 fails because the saved motion was not found.
    for (const Case c : {Case{0, true, 5, 0, false, FqBoardPose::Own}, Case{2, false, 0, 0, false, FqBoardPose::Own},
                         Case{1, false, 5, 121, true, FqBoardPose::None}, Case{1, true, 5, 0, false, FqBoardPose::Motion},
                         Case{1, true, 2, 130, true, FqBoardPose::Blend}, Case{1, true, 2, 0, false, FqBoardPose::Own},
                         Case{1, true, 2, 145, true, FqBoardPose::Own}, Case{1, true, 2, 120, true, FqBoardPose::Own},
                         Case{1, true, 2, 144, false, FqBoardPose::Own}})
        EXPECT_EQ(FqBoardPoseOf(c.mode, c.found, c.state, c.saved, c.savedFound), c.pose)
            << int(c.mode) << " " << c.state << " " << c.saved;
}

} // namespace
