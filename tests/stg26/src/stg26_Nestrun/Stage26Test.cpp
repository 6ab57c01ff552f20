// Stage 26's rules on a bare world: the land blocks and water levels, the
// pistons, the guards' path step, visibility and spacing, tracking into the
// alarm, the radar, the eyes' beam and spots, and the hiding flags one
// update late.
#include "src/stg26_Nestrun/Stage26.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/stg26_Nestrun/ColliHitByPlayerMain.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

TEST(NestrunZones, TheFirstMatchingTestGivesTheBlock) {
    const struct {
        float x, z;
        std::uint32_t zone;
    } cases[] = {{29.9f, 1500.0f, 0x400000u},  {30.0f, 1500.0f, 0x800000u},    {0.0f, 1499.9f, 0x200000u},
                 {-200.1f, 1120.0f, 0x1000000u}, {200.0f, 1120.0f, 0x2000000u}, {0.0f, 1119.9f, 0x40000000u},
                 {600.0f, 0.0f, 0x4u},           {-600.0f, 0.0f, 0x8000000u},    {-600.1f, 0.0f, 0x2u},
                 {-300.0f, 800.0f, 0x4000000u},  {300.0f, 799.9f, 0x20000000u},  {260.0f, 800.0f, 0x10000000u},
                 {0.0f, 325.0f, 0x40000000u},    {0.0f, 324.9f, 0x8u}};
    for (const auto& c : cases) EXPECT_EQ(NestrunZoneOf(c.x, 99.0f, c.z), c.zone) << c.x << " " << c.z;
}

TEST(NestrunWater, TheTwoBasinsAndNoWaterElsewhere) {
    const struct {
        float x, z, level;
    } cases[] = {{60.0f, 300.0f, 60.0f},  {0.0f, 390.0f, 60.0f},   {-60.0f, 300.0f, NestrunNoWater},
                 {-59.9f, 300.0f, 60.0f}, {-60.0f, 200.0f, 10.0f}, {145.0f, 21.0f, 10.0f},
                 {0.0f, 20.0f, NestrunNoWater}, {145.1f, 100.0f, NestrunNoWater}, {0.0f, 390.1f, NestrunNoWater}};
    for (const auto& c : cases) EXPECT_EQ(NestrunWaterLevelAt(c.x, c.z), c.level) << c.x << " " << c.z;
}

TEST(NestrunPistons, AnOvershootClampsAndTurnsInTheSameStep) {
    float h = 29.5f;
    std::int32_t falling = 0;
    NestrunPistonStep(&h, &falling, 1.2f);
    EXPECT_EQ(h, 30.0f);
    EXPECT_EQ(falling, 1);
    NestrunPistonStep(&h, &falling, 1.0f);
    EXPECT_EQ(h, 29.0f);
    h = 0.5f;
    NestrunPistonStep(&h, &falling, 0.8f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(falling, 0);
    EXPECT_NEAR(NestrunPistonSpeed(0, 0), 1.2f, 1e-6f);
    EXPECT_NEAR(NestrunPistonSpeed(0, 128), 0.8f, 1e-4f);  // 256 x 128 = half a turn
}

// A path of `count` points on the x axis, 10 apart (the loop closes over all
// but the last).
struct LinePath {
    std::vector<float> points;
    StagePath path{};
    explicit LinePath(int count, float step = 10.0f) {
        for (int i = 0; i < count; ++i) points.insert(points.end(), {step * static_cast<float>(i), 0.0f, 0.0f});
        path = {0, static_cast<std::int16_t>(count), 0.0f, reinterpret_cast<const float(*)[3]>(points.data())};
    }
};

TEST(RobotPath, ForwardCarriesOverASegmentEndAndBackwardWrapsPastZero) {
    LinePath line(301);
    std::int32_t point = 5;
    float fraction = 0.5f;
    KwVector at{};
    RobotPathStep(&line.path, &point, &fraction, 7.0f, &at, nullptr, nullptr);
    EXPECT_EQ(point, 6);
    EXPECT_NEAR(fraction, 0.2f, 1e-5f);
    EXPECT_NEAR(at.x, 62.0f, 1e-3f);
    // Back from point 0 at 0.3: 3 units to the start, then on into segment 299.
    point = 0;
    fraction = 0.3f;
    RobotPathStep(&line.path, &point, &fraction, -5.0f, &at, nullptr, nullptr);
    EXPECT_EQ(point, 299);
    // Segment 299 runs from point 299 to point 0 (the loop's closing leg).
    const float length = 2990.0f;
    EXPECT_NEAR(fraction, 1.0f - 2.0f / length, 1e-5f);
    // The guards' loop: 0.7 a step, 300 steps of it stay on the loop's points.
    const StagePath* loop = RobotPatrolPath();
    ASSERT_EQ(loop->count, RobotPathPoints);
    point = 120;
    fraction = 0.0f;
    for (int i = 0; i < 300; ++i) RobotPathStep(loop, &point, &fraction, -0.7f, &at, nullptr, nullptr);
    EXPECT_GE(point, 0);
    EXPECT_LT(point, 300);
}

TEST(RobotPath, CoincidentPointsAreSkippedAndAStillPathEnds) {
    // Points 3 to 6 sit on one spot: the step passes them without dividing by zero.
    LinePath line(12);
    for (int i = 3; i <= 6; ++i) line.points[3 * i] = 30.0f;
    std::int32_t point = 2;
    float fraction = 0.0f;
    KwVector at{};
    RobotPathStep(&line.path, &point, &fraction, 15.0f, &at, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(fraction));
    EXPECT_EQ(point, 6);
    EXPECT_NEAR(at.x, 35.0f, 1e-3f);
    // Every point on one spot: the step ends after one lap, where it started.
    LinePath still(12, 0.0f);
    point = 4;
    fraction = 0.5f;
    RobotPathStep(&still.path, &point, &fraction, 5.0f, &at, nullptr, nullptr);
    RobotPathStep(&still.path, &point, &fraction, -5.0f, &at, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(fraction));
    EXPECT_GE(point, 0);
    EXPECT_LT(point, 11);
    // A short path is read only up to its own count.
    LinePath shortLine(5);
    point = 3;
    fraction = 0.5f;
    RobotPathStep(&shortLine.path, &point, &fraction, 10.0f, &at, nullptr, nullptr);
    EXPECT_EQ(point, 3) << "segment 3 closes the loop of four, back to point 0";
    EXPECT_NEAR(at.x, 5.0f, 1e-3f);
    // A path that cannot be travelled leaves everything as it was.
    shortLine.path.flags = 1;
    RobotPathStep(&shortLine.path, &point, &fraction, 10.0f, &at, nullptr, nullptr);
    EXPECT_EQ(point, 3);
    EXPECT_NEAR(at.x, 5.0f, 1e-3f);
}

TEST(RobotGuards, VisibilityBySpacingAndRadar) {
    EXPECT_TRUE(RobotZoneVisible(0x8u, 0x8000000u));
    EXPECT_TRUE(RobotZoneVisible(0x40000000u, 0x8u));
    EXPECT_FALSE(RobotZoneVisible(0x40000000u, 0x40000000u));
    EXPECT_FALSE(RobotZoneVisible(0x400000u, 0x400000u));
    EXPECT_FALSE(RobotZoneVisible(0x2u, 0x4u));
    // Waiting below a gap of 149 behind the other guard.
    EXPECT_EQ(RobotSpacingWait(120, 270), 0);   // gap 151
    EXPECT_EQ(RobotSpacingWait(270, 120), 0);   // gap 150
    EXPECT_EQ(RobotSpacingWait(269, 120), 0);   // gap 149
    EXPECT_EQ(RobotSpacingWait(268, 120), 1);   // gap 148
    EXPECT_EQ(RobotSpacingWait(0, 300), 1);     // gap 1, round the loop

    const struct {
        bool chase, alarm;
        float nearest;
        bool finished;
        int mission;
        bool quiet;
        std::uint32_t colour;
        float speed;
    } cases[] = {{true, false, 999.0f, false, 0, false, 0xA02010u, 2.0f},
                 {false, true, 999.0f, false, 4, false, 0xA02010u, 2.0f},
                 {false, false, 149.9f, false, 0, false, 0x10A020u, 2.0f},
                 {false, false, 150.0f, false, 0, false, 0x10A020u, 1.0f},
                 {false, false, 300.0f, false, 0, true, 0, 0.0f},
                 {false, false, 100.0f, false, 4, true, 0, 0.0f},
                 {true, false, 10.0f, true, 0, true, 0, 0.0f}};
    for (const auto& c : cases) {
        const RadarChoice r = RadarChoose(c.chase, c.alarm, c.nearest, c.finished, c.mission);
        EXPECT_EQ(r.quiet, c.quiet) << c.nearest;
        if (!c.quiet) {
            EXPECT_EQ(r.colour, c.colour) << c.nearest;
            EXPECT_EQ(r.speed, c.speed) << c.nearest;
        }
    }
    EXPECT_EQ(RadarBeepPeriod(2.0f), 30);
    EXPECT_EQ(RadarBeepPeriod(1.0f), 60);
    std::int32_t level = 59, falling = 0;
    RadarPulseStep(&level, &falling, 2.0f);
    EXPECT_EQ(level, 60);
    EXPECT_EQ(falling, 1);
    level = 2;
    RadarPulseStep(&level, &falling, 2.0f);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(falling, 0);
    // At the pulse's height a third of red over the screen.
    EXPECT_EQ(RadarTint(0xA02010u, 60), 0x54350A05u);
    EXPECT_EQ(RadarTint(0xA02010u, 0), 0u);
}

TEST(AlarmEyes, TheBeamReachesThePlayerOnItsFifthUpdate) {
    EXPECT_EQ(EyeBeamLength(40.0f, 0), 0.0f);
    EXPECT_EQ(EyeBeamLength(40.0f, 4), 40.0f);
    EXPECT_EQ(EyeBeamLength(40.0f, 20), 200.0f);
    const KwVector s0 = EyeSpotOffset(0), s3 = EyeSpotOffset(3);
    EXPECT_NEAR(s0.z, 25.0f, 1e-4f);
    EXPECT_NEAR(s0.y, 20.0f, 1e-6f);
    EXPECT_NEAR(s3.x, 25.0f, 0.01f);  // a quarter turn
}

class NestrunWorld : public stagesharedtest::SharedWorld {
protected:
    CameraView view{};
    CameraView* viewWas = nullptr;
    void SetUp() override {
        SharedWorld::SetUp();
        viewWas = CameraViews[0];
        CameraViews[0] = &view;
        PlayActive = 1;
        StageCleared = 0;
        StageEndRequest = 0;
        LandBlockMask[0] = 0xFFFFFFFFu;
        ResetStage();
    }
    void TearDown() override {
        SharedWorld::TearDown();
        CameraViews[0] = viewWas;
        PlayActive = 0;
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        ResetStage();
    }
    static void ResetStage() {
        RobotTable[0] = RobotTable[1] = nullptr;
        NestrunAlarm = NestrunLiveEyes = NestrunEyeSpotCount = 0;
        for (int p = 0; p < 2; ++p)
            NestrunHideCollect[p] = NestrunHideCurrent[p] = NestrunDarkCollect[p] = NestrunDarkCurrent[p] = 0;
    }
};

TEST_F(NestrunWorld, SpotsNearTheCameraAreTakenAndEyesNeverShareOne) {
    Player(0, {0.0f, 0.0f, 0.0f});
    // The camera stands right at spot 0.
    const KwVector s0 = EyeSpotOffset(0);
    view.pos = {s0.x, s0.y, s0.z};
    EyeSpotsFind();
    const int free = NestrunEyeSpotCount;
    ASSERT_GT(free, 0);
    ASSERT_LT(free, 12);
    std::vector<int> listed(NestrunEyeSpots, NestrunEyeSpots + free);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 0), 0) << "the camera's own spot";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 6), 1) << "the far side of the ring";
    std::vector<int> spots;
    for (int k = 0; k < free; ++k) {
        Task* eye = ObjectEyeCreate(k);
        ASSERT_NE(eye, nullptr);
        spots.push_back(EyeWorkOf(eye)->spot);
    }
    EXPECT_EQ(ObjectEyeCreate(free), nullptr) << "no spot left";
    std::sort(spots.begin(), spots.end());
    EXPECT_EQ(std::unique(spots.begin(), spots.end()), spots.end()) << "no two eyes share a spot";
    EXPECT_EQ(NestrunLiveEyes, free);
}

TEST_F(NestrunWorld, TrackingRaisesTheAlarmOnUpdate151EvenWhenLostThenAndTheBeamIsRestoredOnce) {
    Player(0, {0.0f, 0.0f, -80.0f});
    view.pos = {0.0f, 40.0f, 200.0f};
    Task* guard = ObjectRobotCreate(0);
    ASSERT_NE(guard, nullptr);
    RobotWork* r = RobotWorkOf(guard);
    ASSERT_NE(r, nullptr);
    const CollisionShape* beam = guard->work->collision->shapes;
    // Out of every block's sight the guard is not registered, so it is not lost.
    LandBlockMask[0] = 0x400000u;
    r->nextState = 2;
    ObjectRobotExec(guard);
    EXPECT_EQ(r->state, 2);
    EXPECT_EQ(beam[0].a, 210.0f);
    EXPECT_EQ(beam[1].a, 350.0f);
    for (int i = 1; i < 150; ++i) ObjectRobotExec(guard);
    EXPECT_EQ(r->state, 2);
    EXPECT_EQ(r->nextState, -1);
    // The 151st update: hidden, so lost, and due: the alarm wins.
    NestrunDarkCurrent[0] = 1;
    ObjectRobotExec(guard);
    EXPECT_EQ(r->nextState, 3);
    EXPECT_EQ(beam[0].a, 30.0f);
    EXPECT_EQ(beam[1].a, 50.0f);
    EXPECT_EQ(beam[0].b, 25.0f);
    NestrunDarkCurrent[0] = 0;
    ObjectRobotExec(guard);
    EXPECT_EQ(r->state, 3);
    EXPECT_EQ(NestrunAlarm, 1);
    EXPECT_EQ(beam[0].a, 30.0f);
    // Play stops while tracking: the beam is given back on the way out.
    r->nextState = 2;
    ObjectRobotExec(guard);
    ASSERT_EQ(beam[0].a, 210.0f);
    PlayActive = 0;
    ObjectRobotExec(guard);
    EXPECT_EQ(beam[0].a, 30.0f);
    EXPECT_EQ(r->nextState, 0);
    TaskFree(guard);
    EXPECT_EQ(RobotTable[0], nullptr);
}

TEST_F(NestrunWorld, AGuardAloneKeepsNoSpacingAndItsCameraAreaIsWhole) {
    Player(0, {0.0f, 0.0f, 0.0f});
    Task* guard = ObjectRobotCreate(1);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(RobotWorkOf(guard)->pathPoint, 270);
    EXPECT_EQ(RobotTooCloseBehind(guard), 0);
    if (const RobotWork* r = RobotWorkOf(guard); r->cameraArea) {
        // The area's ten words follow the row's three of its own.
        EXPECT_EQ(r->cameraArea->words[3], 1u);
        EXPECT_EQ(r->cameraArea->F(10), 22.5f);
        EXPECT_EQ(r->cameraArea->words[11], 0u) << "the word the guard never set is cleared";
        EXPECT_EQ(r->cameraArea->F(4), guard->work->position.x);
    }
    TaskFree(guard);
}

TEST_F(NestrunWorld, HideFlagsArePublishedOneUpdateLateAndOnlyForThePlayersFirstShape) {
    Task* p1 = Player(0, {0.0f, 0.0f, 0.0f});
    Task* box = Placed(HideLightInit, {0.0f, 0.0f, 0.0f}, {20.0f, 20.0f, 20.0f}, 0);
    box->exec(box);
    ASSERT_EQ(box->exec, HideLightExec);
    Task* manager = TaskCreateWithWork(1, "manager", ObjectHideLightManager, TaskWithWork);
    manager->exec(manager);
    ASSERT_EQ(manager->exec, HideLightFlagsStep);
    // A hit of the player's first shape, as the last collision pass left it.
    CollisionRecord* rec = box->work->collision;
    rec->hits[0] = {0, 0, 0, p1};
    rec->hits[1] = {-1, -1, 0, nullptr};
    rec->hitCount = 1;
    EXPECT_EQ(ColliHitByPlayerMain(rec, 0), 1);
    EXPECT_EQ(ColliHitByPlayerMain(rec, 1), 0);
    box->exec(box);  // collected now...
    EXPECT_EQ(NestrunDarkCollect[0], 1);
    EXPECT_EQ(NestrunPlayerHidden(), 0);
    manager->exec(manager);  // ...published on the next update
    EXPECT_EQ(NestrunDarkCurrent[0], 1);
    EXPECT_EQ(NestrunPlayerHidden(), 1);
    EXPECT_EQ(NestrunHookHidingLight(), 1);
    EXPECT_EQ(LightPlayer[0], NestrunDarkLight);
    // Another shape of the player does not count.
    rec->hits[0] = {0, 1, 0, p1};
    rec->hitCount = 1;
    EXPECT_EQ(ColliHitByPlayerMain(rec, 0), 0);
    box->exec(box);
    manager->exec(manager);
    EXPECT_EQ(NestrunDarkCurrent[0], 0);
    EXPECT_NE(LightPlayer[0], NestrunDarkLight);
}

TEST_F(NestrunWorld, AHitReadAFrameLateNamesATaskFreedSinceAndStillReadsSafely) {
    Task* p1 = Player(0, {0.0f, 0.0f, 0.0f});
    Task* box = Placed(HideColiInit, {0.0f, 0.0f, 0.0f}, {20.0f, 20.0f, 20.0f}, 1);
    box->exec(box);
    ASSERT_EQ(box->exec, HideColiExec);
    CollisionRecord* rec = box->work->collision;
    rec->hits[0] = {0, 0, 0, p1};
    rec->hits[1] = {-1, -1, 0, nullptr};
    rec->hitCount = 1;
    // The player goes between the pass and the volume's update: the task
    // itself is released ten frames later, so the entry reads a task without
    // work, which counts for no one.
    TaskFree(p1);
    box->exec(box);
    EXPECT_EQ(NestrunHideCollect[0], 0);
}

} // namespace
