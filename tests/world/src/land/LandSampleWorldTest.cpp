// A ball of scripted positions on the sample test land of stage 1 (the sample data
// library): it falls and bounces, rolls into walls, settles on the ramp and the
// ledge, passes the water and follows the floor path.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Misc.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LandCameraView.h"
#include "tests/support/LandTestModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Runs the real land and movement code on the sample stage. SetUp loads the data library, starts
// the land manager on its table and makes a ball task that stands in as player 0. Tests put the
// ball down with Place and then call Update in a loop, reading position, velocity and flags after
// each step. Collision works on the polygons left by the last LandPolyBuild, so Place and Update
// both end with one. Nearly all expected numbers follow from the land's shape: floor at 0, wall at
// x = 100, ledge top at 20, water at 10.
class SampleLand : public ::testing::Test {
protected:
    void SetUp() override {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            // A failed ASSERT leaves SetUp at once, as the table lookup below needs the loaded
            // library.
            ASSERT_EQ(DataDllLoad(), 1);
        }
        table_ = LandTableLookup(1);
        ASSERT_NE(table_, nullptr);
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(table_), 1);
        ball_ = TaskCreateWithWork(2, "ball", EmptyFunc, TaskWithWork);
        ASSERT_NE(ball_, nullptr);
        mw_ = MoveWorkAlloc(ball_);
        ASSERT_NE(mw_, nullptr);
        MoveSetGravity(ball_, -0.1f);
        PlayerTaskWorks[0] = ball_->work;
        PlayerTaskWorks[1] = nullptr;
    }
    void TearDown() override {
        // Cleared first, since it points at the work of a task that TaskFreeAll is about to free.
        // The library goes last because table_ came from it. GoogleTest also runs this after a
        // failed ASSERT in SetUp.
        PlayerTaskWorks[0] = nullptr;
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
    }
    // Sets the position alone. Velocity and flags carry over, so a test that places the ball again
    // resets what it needs.
    void Place(float x, float y, float z) {
        ball_->work->position = {x, y, z};
        LandPolyBuild();
    }
    // One logic update: the ball's exec, then the land build of the update's end.
    void Update() {
        MoveWorkStep(ball_);
        // Has to follow the step: it checks the position just reached against the polygons built
        // at the end of the previous update.
        MoveLandCollide(ball_);
        LandPolyBuild();
    }
    KwVector At() const { return {ball_->work->position.x, ball_->work->position.y, ball_->work->position.z}; }

    LandTable* table_ = nullptr;
    Task* ball_ = nullptr;
    MoveWork* mw_ = nullptr;
};

TEST_F(SampleLand, TheTableHoldsTheFloorsPiecesAndTheCourseAndDraws) {
    // The first floor's six pieces, then the course's 37.
    EXPECT_EQ(table_->entryCount, 43);
    EXPECT_EQ(table_->visibleCount, -1);
    landtest::SetCameraView(0, {0, 50, 300});
    // Zeroed here so that the counts below belong to this one display.
    kwBasicDrawCounters() = {};
    LandManagerDisplay(LandManagerTask);
    landtest::ClearCameraViews();
    // Every piece but the twelve farthest of the course is visible and drawn as
    // the basic model it holds.
    EXPECT_EQ(LandVisibleCount, 28);
    for (int i = 0; i < table_->entryCount; ++i)
        EXPECT_EQ(table_->entries[i].object->form, KwModelForm::Basic) << i;
    EXPECT_EQ(kwBasicDrawCounters().models, 28u);
    EXPECT_EQ(kwBasicDrawCounters().skippedPolygons, 0u);
}

TEST_F(SampleLand, BallFallsBouncesAndComesToRestOnTheFloor) {
    Place(-40, 20, -40);
    bool landed = false;
    float peakAfterLanding = 0.0f;
    for (int i = 0; i < 400; ++i) {
        Update();
        // Checked on every update, so a ball that sinks through the floor and is pushed back later
        // still fails.
        ASSERT_GE(At().y, -0.001f) << i;
        // Heights count only after the first contact and while off the ground, so the drop from 20
        // cannot pass for a bounce.
        if (mw_->flags & MoveOnGround) landed = true;
        else if (landed) peakAfterLanding = std::max(peakAfterLanding, At().y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(peakAfterLanding, 5.0f); // the first bounce goes well up again
    EXPECT_LT(At().y, 0.2f);
    EXPECT_FLOAT_EQ(At().x, -40.0f);
}

TEST_F(SampleLand, BallRollsIntoTheWallAndTheLedgeAndComesBack) {
    struct Case {
        KwVector start;
        KwVector velocity;
        Angle heading;
        int axis;      // 0: x, 2: z
        float surface; // of the wall ahead
    };
    // Heading 0x4000 is a quarter turn and goes with motion along +x, heading 0 with motion along
    // +z. Both balls start 10 units from the surface at speed 2, so about five updates of the 60
    // bring them there.
    for (const Case c : {Case{{90, 0, 0}, {2, 0, 0}, 0x4000, 0, 100.0f}, Case{{40, 0, 10}, {0, 0, 2}, 0, 2, 20.0f}}) {
        SCOPED_TRACE(c.surface);
        Place(c.start.x, c.start.y, c.start.z);
        mw_->velocity = c.velocity;
        // Otherwise the second case would start with the wall flags left by the first.
        mw_->flags = 0;
        ball_->work->rotation[1] = c.heading;
        bool touched = false, faced = false;
        float furthest = -1e9f;
        for (int i = 0; i < 60; ++i) {
            Update();
            const float along = c.axis == 0 ? At().x : At().z;
            furthest = std::max(furthest, along);
            // Gathered over all updates, because the flags need not still be set once the ball has
            // come back.
            touched |= (mw_->flags & MoveAtWall) != 0;
            faced |= (mw_->flags & MoveFacingWall) != 0;
        }
        EXPECT_TRUE(touched);
        EXPECT_TRUE(faced);
        // The ball's centre has to stop short of the surface: below 98.5 for the wall at 100.
        EXPECT_LT(furthest, c.surface - 1.5f);
        EXPECT_LE(c.axis == 0 ? mw_->velocity.x : mw_->velocity.z, 0.0f);
        // The ball must not have climbed the ledge, whose top is at 20.
        EXPECT_LT(At().y, 0.2f);
    }
}

TEST_F(SampleLand, BallSettlesOnTheRampAndTheLedge) {
    Place(-125, 40, 110);
    std::int32_t angles[3] = {};
    // The ramp rises 1 for every 2 units of z from z = 50, so at z = 110 the height is 0.5 x 60 =
    // 30.
    EXPECT_FLOAT_EQ(LandGroundHeight(-125, 40, 110, angles), 30.0f);
    // The ramp's normal is (0, 2, -1) / sqrt 5: asin(-1 / sqrt 5) x 65536 / 2 pi.
    EXPECT_NEAR(angles[0], -4836, 1);
    EXPECT_EQ(angles[2], 0);

    for (int i = 0; i < 200; ++i) Update();
    // Asks from 1 unit above the ball, so that a ball resting a little below the surface still has
    // the ground beneath the query point.
    const float under = LandGroundHeight(At().x, At().y + 1.0f, At().z, angles);
    EXPECT_NEAR(At().y, under, 0.3f);
    // Uses the ball's present z, as it may have moved along the slope while settling.
    EXPECT_NEAR(At().y, 0.5f * (At().z - 50.0f), 0.3f);

    Place(40, 30, 40);
    mw_->velocity = {0, 0, 0};
    for (int i = 0; i < 200; ++i) Update();
    EXPECT_NEAR(At().y, 20.0f, 0.2f);
}

TEST_F(SampleLand, BallFallsThroughTheWaterOntoTheFloor) {
    Place(150, 20, 0);
    bool sawWater = false;
    for (int i = 0; i < 300; ++i) {
        Update();
        if (mw_->flags & MoveInWater) {
            sawWater = true;
            EXPECT_FLOAT_EQ(mw_->waterHeight, 10.0f);
        }
    }
    EXPECT_TRUE(sawWater);
    EXPECT_LT(At().y, 0.2f);
    std::int32_t angles[3] = {};
    // The ground height passes over the water and gives the floor, while the six-direction query
    // below stops at the water surface, at 10.
    EXPECT_FLOAT_EQ(LandGroundHeight(150, 20, 0, angles), 0.0f);

    GroundQuery q = {};
    q.point = {150, 20, 0};
    EXPECT_EQ(LandRaySixDirAll(&q), 1);
    EXPECT_FLOAT_EQ(q.side[GroundMinusY].coordinate, 10.0f);
    EXPECT_FLOAT_EQ(q.side[GroundMinusX].coordinate, 100.0f); // wall A's back seen from behind
}

TEST_F(SampleLand, BallFollowsTheFloorPath) {
    auto** list = DataDllLookupPathList("pathList0001");
    ASSERT_NE(list, nullptr);
    const PathData* path = list[0];
    ASSERT_NE(path, nullptr);
    // The list ends with a null entry and holds a single path.
    EXPECT_EQ(list[1], nullptr);

    Place(-80, 0, 0);
    float worst = 0.0f;
    for (int i = 0; i < 200; ++i) {
        PathPosition r = {};
        // The target moves 1.5 units per update and waits at the path's end once the distance
        // reaches the total length.
        r.distance = std::min(1.5f * static_cast<float>(i + 1), path->totalLength);
        ASSERT_EQ(PathCalcPosition(path, &r), 1);
        // Steers in the horizontal plane only and leaves the height to gravity and the land.
        KwVector to = {r.position.x - At().x, 0.0f, r.position.z - At().z};
        const float l = std::sqrt(to.x * to.x + to.z * to.z);
        // The cap of 2 is above the target's 1.5, so a ball that lags can catch up. Closer than 2,
        // the speed equals the distance left, which avoids overshooting.
        const float speed = std::min(l, 2.0f);
        // The zero case avoids dividing by a zero length when the ball is exactly on target.
        mw_->velocity.x = l > 0.0f ? to.x / l * speed : 0.0f;
        mw_->velocity.z = l > 0.0f ? to.z / l * speed : 0.0f;
        mw_->target = r.position;
        MoveTurnToTarget(ball_, 0x800);
        Update();
        const KwVector at = At();
        // Keeps the largest distance from the path over the whole run, so cutting a corner shows
        // even if the ball ends in the right place.
        worst = std::max(worst, PathNearestPoint(path, &at, nullptr, nullptr));
        ASSERT_GE(at.y, -0.001f);
        ASSERT_LT(at.y, 0.5f);
    }
    EXPECT_LT(worst, 2.5f);
    EXPECT_NEAR(At().x, 60.0f, 1.0f);
    EXPECT_NEAR(At().z, 80.0f, 1.0f);
}

TEST_F(SampleLand, RayCastAndTheGraphicsLibrarysSphereProbeMeetTheRealLand) {
    Place(0, 0, 0);
    LandRayCastQuery ray = {};
    ray.length = 300.0f;
    ray.origin = {0, 10, 0};
    ray.direction = {1, 0, 0};
    ASSERT_EQ(LandRayCast(&ray), 1);
    EXPECT_FLOAT_EQ(ray.bestDistance, 100.0f);

    // A sphere over the ramp (normal (0, 2, -1) / sqrt 5), 5 units up at z = 110:
    // 4.47 from the plane, pushed out to 5 along the normal.
    Place(-125, 30, 110);
    LandSphereQuery q = {};
    q.radius = 5.0f;
    q.centre = {-125, 35, 110};
    q.movement = {0, -1, 0};
    LandPolygonsGather(&q);
    const LandCandidate* list = LandCandidateList();
    bool hitRamp = false;
    for (int i = 0; i < LandCandidateCount(); ++i) {
        // The sphere test writes its result into q, so only the ramp is tested and no other piece
        // can overwrite it.
        if (list[i].root != table_->entries[3].object) continue;
        *LandSphereTestOrigin() = {0, 0, 0};
        hitRamp = LandModelSphereHit(list[i].root, &q, 0) == 1;
    }
    ASSERT_TRUE(hitRamp);
    EXPECT_NEAR(q.facingNormal.y, 0.894427f, 1e-4);
    EXPECT_NEAR(q.facingNormal.z, -0.447214f, 1e-4);
    // The centre is 5 units straight above the plane, so its distance along the normal is 5 x
    // 0.894 = 4.472. The missing 0.528 along the normal adds 0.472 to y and takes 0.236 from z.
    EXPECT_NEAR(LandSphereHitList()[q.chosenHit].startHeight, 4.472136f, 2e-3);
    EXPECT_NEAR(q.pushedCentre.y, 35.472136f, 2e-3);
    EXPECT_NEAR(q.pushedCentre.z, 109.763932f, 2e-3);
    // The movement (0, -1, 0) has -0.894 along the normal, which gives (0, -0.8, 0.4). The rest,
    // (0, -0.2, -0.4), runs down the ramp, and the two parts add up to the movement.
    EXPECT_NEAR(q.moveAlongNormal.y, -0.8f, 2e-3);
    EXPECT_NEAR(q.moveAlongNormal.z, 0.4f, 2e-3);
    EXPECT_NEAR(q.moveAlongSurface.y, -0.2f, 2e-3);
    EXPECT_NEAR(q.moveAlongSurface.z, -0.4f, 2e-3);

    Place(0, 0, 0);
    KwVector position = {10, 1, 5};
    KwVector motion = {0, -2, 0};
    // The centre starts at height 1 with radius 2, so the floor lifts it to 2. Null angles are
    // accepted.
    EXPECT_EQ(ProbeLandSphere(&position, &motion, nullptr, 2.0f), 1); // ground below
    EXPECT_NEAR(position.y, 2.0f, 1e-4);
    EXPECT_NEAR(position.x, 10.0f, 1e-4);
}

} // namespace
