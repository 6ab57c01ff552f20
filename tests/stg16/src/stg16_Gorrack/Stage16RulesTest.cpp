// Stage 16's rules on a bare world: the halves at 600 for one and two
// players, the clip's low flag and block masks on the way up and down, the
// player light on the shaft's axis and 300 away, the cone and cylinder
// membership of the winds, the debris limits, the stone head's track and
// saved bytes, the rock's bob quarters, the burrow trip's frames and a box
// that stays broken.
#include "src/stg16_Gorrack/GorrackWind.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/stg16_Gorrack/WarpTrip.h"

#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using stagesharedtest::Player;

class Stage16World : public stagesharedtest::SharedWorld {
protected:
    void TearDown() override {
        SharedWorld::TearDown();
        TwoPlayerMode = 0;
        ClockStopped = 0;
        PauseForbidden = 0;
        FadeColor = 0xFF000000u;
    }
};

TEST_F(Stage16World, TheHalvesSplitAt600AndTwoPlayersKeepBothHalves) {
    const float below = 599.9f, at = 600.0f;
    // One player: the point's half against player 1's.
    EXPECT_EQ(GorrackOtherHalfOf(at, below, nullptr), 1) << "600 is the upper half";
    EXPECT_EQ(GorrackOtherHalfOf(below, below, nullptr), 0);
    EXPECT_EQ(GorrackOtherHalfOf(at, 700.0f, nullptr), 0);
    // Two players: other only when other than both.
    const float upper = 650.0f, lower = 10.0f;
    EXPECT_EQ(GorrackOtherHalfOf(700.0f, lower, &upper), 0) << "player 2 is up there";
    EXPECT_EQ(GorrackOtherHalfOf(100.0f, upper, &lower), 0) << "player 1 is up, player 2 down";
    EXPECT_EQ(GorrackOtherHalfOf(100.0f, upper, &upper), 1);

    ASSERT_NE(Player(0, {0.0f, 10.0f, 0.0f}), nullptr);
    const KwVector high = {0.0f, 600.0f, 0.0f};
    EXPECT_EQ(GorrackOtherHalf(&high), 1);
    ASSERT_NE(Player(1, {0.0f, 650.0f, 0.0f}), nullptr);
    EXPECT_EQ(GorrackOtherHalf(&high), 1) << "without two-player play only player 1 counts";
    TwoPlayerMode = 1;
    EXPECT_EQ(GorrackOtherHalf(&high), 0);
}

TEST_F(Stage16World, TheLowFlagAndMasksFollowTheHeightWithItsBand) {
    // Rising from 560 to 580: the previous height below 570 clears the flag at once.
    bool low = GorrackLowFlag(true, 560.0f, 550.0f);
    EXPECT_TRUE(low);
    low = GorrackLowFlag(low, 580.0f, 560.0f);
    EXPECT_FALSE(low);
    EXPECT_EQ(GorrackClipMask(low, 0.0f), 0x1400u);
    EXPECT_EQ(GorrackClipMask(low, -300.0f), 0xC00u);
    EXPECT_EQ(GorrackClipMask(low, 950.0f), 0x1C00u);
    // Falling from 610 to 590: from above 600 the flag is set at once.
    low = GorrackLowFlag(false, 610.0f, 620.0f);
    EXPECT_FALSE(low);
    low = GorrackLowFlag(low, 590.0f, 610.0f);
    EXPECT_TRUE(low);
    EXPECT_EQ(GorrackClipMask(low, 0.0f), 0x1Eu);
    EXPECT_EQ(GorrackClipMask(low, 600.0f), 0x100000u);
    // Inside the band from inside the band: kept either way.
    EXPECT_TRUE(GorrackLowFlag(true, 585.0f, 580.0f));
    EXPECT_FALSE(GorrackLowFlag(false, 585.0f, 580.0f));
    // Near the shaft: camera below 550, player within 65, camera beyond 40.
    EXPECT_TRUE(GorrackNearShaft({210.0f, 0.0f, 0.0f}, {200.0f, 100.0f, 100.0f}));
    EXPECT_FALSE(GorrackNearShaft({210.0f, 0.0f, 0.0f}, {200.0f, 100.0f, 10.0f}));
    EXPECT_FALSE(GorrackNearShaft({300.0f, 0.0f, 0.0f}, {200.0f, 100.0f, 100.0f}));
}

TEST_F(Stage16World, ThePlayerLightIsFullOnTheAxisAndGone300Away) {
    LightEntry light = {};
    GorrackLightFill(&light, {200.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(GorrackLightStrength(200.0f, 0.0f), 1.0f);
    EXPECT_NEAR(light.ambient, 0.1f, 1e-6f);
    EXPECT_NEAR(light.red, 0.85f, 1e-6f);
    EXPECT_NEAR(light.blue, 1.0f, 1e-6f);
    EXPECT_NEAR(light.direction.y, -1.0f, 1e-6f) << "straight down from (200, 600, 0)";
    GorrackLightFill(&light, {200.0f, 0.0f, 300.0f});
    EXPECT_FLOAT_EQ(GorrackLightStrength(200.0f, 300.0f), 0.0f);
    EXPECT_NEAR(light.ambient, 0.45f, 1e-6f);
    EXPECT_NEAR(light.green, 0.4f, 1e-6f);
    EXPECT_NEAR(light.blue, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(GorrackLightStrength(200.0f, 1000.0f), 0.0f) << "never below 0";
}

TEST_F(Stage16World, ConeAndCylinderMembershipUseHeightsOverTheFoot) {
    // A cone standing at 400 reaching to 700: its apex comes from 600 - 400.
    const GorrackWindShape cone = {400.0f, 300.0f, 50.0f, 20.0f, false};
    EXPECT_TRUE(GorrackWindIsCone(cone, 500.0f));
    EXPECT_FALSE(GorrackWindIsCone(cone, 650.0f)) << "above 600 an unfixed column is a cylinder";
    EXPECT_NEAR(GorrackWindApex(cone), 50.0f * 200.0f / 30.0f, 1e-3f);
    EXPECT_TRUE(GorrackWindInCone(cone, 400.0f, 49.9f));
    EXPECT_FALSE(GorrackWindInCone(cone, 400.0f, 50.01f));
    EXPECT_FALSE(GorrackWindInCone(cone, 397.9f, 0.0f)) << "below the foot's band";
    // The same cone on the floor takes the full height: the foot radius stays 50.
    const GorrackWindShape floor = {0.0f, 300.0f, 50.0f, 20.0f, false};
    EXPECT_NEAR(GorrackWindApex(floor), 500.0f, 1e-3f);
    EXPECT_TRUE(GorrackWindInCone(floor, 250.0f, 24.9f));
    EXPECT_FALSE(GorrackWindInCone(floor, 250.0f, 25.1f));
    // Equal radii: no cone, no apex (nothing divides by zero).
    const GorrackWindShape cyl = {0.0f, 100.0f, 50.0f, 50.0f, false};
    EXPECT_FALSE(GorrackWindIsCone(cyl, 10.0f));
    EXPECT_EQ(GorrackWindApex(cyl), 0.0f);
    EXPECT_FALSE(GorrackWindInCone(cyl, 10.0f, 0.0f));
    EXPECT_TRUE(GorrackWindInCylinder(cyl, 102.0f, 29.9f)) << "unfixed: the radius less 20";
    EXPECT_FALSE(GorrackWindInCylinder(cyl, 50.0f, 30.0f));
    const GorrackWindShape fixed = {0.0f, 100.0f, 50.0f, 50.0f, true};
    EXPECT_TRUE(GorrackWindInCylinder(fixed, 50.0f, 49.9f));
    EXPECT_FALSE(GorrackWindInCylinder(fixed, 102.1f, 0.0f));
}

TEST_F(Stage16World, DebrisStopsAtOneHundredPiecesAndResumesAsTheyGo) {
    Task* wind = TaskCreateWithWork(2, "WIND", EmptyFunc, TaskWithWork);
    ASSERT_NE(wind, nullptr);
    auto* ww = static_cast<GorrackWindWork*>(MemCalloc(1, sizeof(GorrackWindWork), __FILE__, __LINE__));
    wind->userData.pointer = ww;
    wind->work->scale = {40.0f, 200.0f, 20.0f};
    const KwVector at = {0.0f, 0.0f, 0.0f};
    int made = 0;
    while (FlyingRockSpawn(&at, wind) && made < 400) ++made;
    EXPECT_EQ(made, FlyingRockLimit);
    EXPECT_EQ(GorrackWindDebrisLive(wind), FlyingRockLimit);
    // A freed piece makes room again.
    FlyingRockFree(ww->head);
    EXPECT_NE(FlyingRockSpawn(&at, wind), nullptr);
    EXPECT_EQ(FlyingRockSpawn(&at, wind), nullptr);
    // Children do not count toward the hundred, but all count toward 250.
    ww->children = FlyingRockChildLimit;
    while (FlyingRockSpawn(&at, wind) && made < 400) ++made;
    EXPECT_EQ(GorrackWindDebrisLive(wind), FlyingRockLiveLimit);
    // With 150 children a big piece cannot shatter: none is made.
    ww->children = FlyingRockChildLimit;
    wind->work->timer = 10;
    FlyingRockShatter(ww->head);
    EXPECT_EQ(GorrackWindDebrisLive(wind), 10);
    ww->children = 0;
    // A piece above the column's top fades over 15 frames, then goes.
    while (ww->head) FlyingRockFree(ww->head);
    wind->work->timer = 0;
    const KwVector high = {0.0f, 250.0f, 0.0f};
    FlyingRock* r = FlyingRockSpawn(&high, wind);
    ASSERT_NE(r, nullptr);
    int frames = 0;
    while (FlyingRockHead(wind) && frames < 40) {
        FlyingRockMove(FlyingRockHead(wind));
        ++frames;
    }
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(GorrackWindDebrisLive(wind), 0);
    MemFree(ww, __FILE__, __LINE__);
    wind->userData.pointer = nullptr;
}

TEST_F(Stage16World, TheStoneHeadKeepsToItsGrooveAndSavesItsPlaceAsAByte) {
    // Heading 0: the groove runs along z; k 1, scale y 1: half length 30.
    const StoneHeadTrack t = StoneHeadTrackOf({0.0f, 5.0f, 0.0f}, 0, 1.0f, 1.0f);
    EXPECT_NEAR(t.a.z, 42.0f, 1e-4f);
    EXPECT_NEAR(t.b.z, -18.0f, 1e-4f);
    EXPECT_EQ(t.a.x, t.b.x);
    const KwVector start = StoneHeadPlace(t, 0);
    EXPECT_NEAR(start.z, t.a.z, 1e-4f) << "byte 0 puts the head at A";
    EXPECT_EQ(StoneHeadSave(t, start.x, start.z), 1) << "never 0";
    EXPECT_EQ(StoneHeadSave(t, t.b.x, t.b.z), 255) << "from z when the groove has no x";
    const KwVector mid = StoneHeadPlace(t, 128);
    EXPECT_NEAR(StoneHeadSave(t, mid.x, mid.z), 128, 1);
    // Pushed beyond an end it stops exactly there.
    const KwVector past = StoneHeadConstrain(t, {3.0f, 5.0f, -100.0f});
    EXPECT_EQ(past.x, t.b.x);
    EXPECT_EQ(past.z, t.b.z);
    const KwVector before = StoneHeadConstrain(t, {0.0f, 5.0f, 100.0f});
    EXPECT_EQ(before.z, t.a.z);
    // A groove of no length: the head stays at A and saves 1.
    const StoneHeadTrack none = StoneHeadTrackOf({0.0f, 0.0f, 0.0f}, 0x4000, 1.0f, -0.5f);
    EXPECT_EQ(StoneHeadSave(none, none.a.x, none.a.z), 1);
    const KwVector held = StoneHeadConstrain(none, {5.0f, 0.0f, 5.0f});
    EXPECT_FALSE(std::isnan(held.x));
}

TEST_F(Stage16World, TheRockBobsInFourQuadraticQuarters) {
    const float h = 2.0f, t = 10.0f;
    struct Case {
        int step;
        float height;
    };
    const Case cases[] = {{0, 0.0f}, {5, 0.5f}, {10, 2.0f}, {15, 3.5f}, {20, 4.0f},
                          {25, 3.5f}, {30, 2.0f}, {35, 0.5f}, {39, 0.02f}};
    for (const Case& c : cases) EXPECT_NEAR(GorrackRockBob(h, t, c.step), c.height, 1e-4f) << c.step;
    EXPECT_EQ(GorrackRockBobStep(3, 45, t), 8);
    // A period below one frame has no steps, and a period of 0 divides nothing.
    EXPECT_EQ(GorrackRockBobStep(3, 45, 0.2f), 0);
    EXPECT_EQ(GorrackRockBobStep(3, 45, -1.0f), 0);
    EXPECT_EQ(GorrackRockBob(h, 0.0f, 0), 0.0f);
}

TEST_F(Stage16World, TheBurrowTripMovesAt75AndGivesTheClockBackAt116) {
    Task* p = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(WarpTripDigs(64, 20.0f));
    EXPECT_FALSE(WarpTripDigs(65, 9.9f));
    EXPECT_TRUE(WarpTripDigs(67, 10.0f));
    WarpTrip trip = {};
    trip.to = {300.0f, 40.0f, -20.0f};
    trip.heading = 0x2000;
    FadeColor = 0;
    WarpTripStart(&trip, 0);
    EXPECT_EQ(ClockStopped, 1);
    EXPECT_EQ(PauseForbidden, 1);
    while (trip.timer < WarpTripMoveFrame - 1) WarpTripStep(&trip);
    EXPECT_NE(p->work->position.x, 300.0f) << "not before 75";
    WarpTripStep(&trip);
    EXPECT_EQ(trip.timer, 75);
    EXPECT_EQ(p->work->position.x, 300.0f);
    EXPECT_EQ(p->work->position.z, -20.0f);
    EXPECT_EQ(static_cast<Angle>(p->work->rotation[1]), static_cast<Angle>(0x2000));
    EXPECT_EQ(FadeLevel(), 0xFF);
    while (trip.timer != 0 && trip.timer < 200) {
        EXPECT_EQ(ClockStopped, 1);
        WarpTripStep(&trip);
    }
    EXPECT_EQ(trip.timer, 0);
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(PauseForbidden, 0);
    // A trip cut short gives them back too.
    WarpTripStart(&trip, 0);
    WarpTripAbandon(&trip);
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(Stage16World, ABoxBrokenOnceStaysBrokenAndHoldsNoLand) {
    LandBuffersAlloc();
    SetStatus status = {};
    status.flags = SetStatusKeepAlive | SetStatusActive;
    status.state = 1;
    Task* box = stagesharedtest::Placed(ObjectGrBox, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(box, nullptr);
    box->setStatus = &status;
    const std::int16_t landBefore = DynamicLandCount;
    ObjectGrBox(box);
    EXPECT_EQ(GorrackBoxMode(box), 1);
    EXPECT_EQ(DynamicLandCount, landBefore) << "no land slot for a broken box";
    TaskFree(box);
    // A whole box claims its land, and its end gives it back once.
    SetStatus whole = {};
    whole.flags = SetStatusKeepAlive | SetStatusActive;
    Task* box2 = stagesharedtest::Placed(ObjectGrBox, {0.0f, 0.0f, 0.0f});
    box2->setStatus = &whole;
    ObjectGrBox(box2);
    EXPECT_EQ(GorrackBoxMode(box2), 0);
    EXPECT_EQ(DynamicLandCount, landBefore + 1);
    TaskFree(box2);
    EXPECT_EQ(DynamicLandCount, landBefore);
    LandBuffersFree();
}

} // namespace
