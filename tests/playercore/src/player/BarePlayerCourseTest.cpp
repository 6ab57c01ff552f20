// The bare player on the course of the sample data library's test land,
// stepped as a stage steps it (task levels, the collision pass, the land
// build) under a scripted stick: it reaches top speed, turns and brakes,
// climbs the 30-degree slope, slides off the 60-degree one, is stopped dead
// by the hard wall at dash speed but slides along it at an angle, steps back
// from a ledge at a walk, falls and lands, and rides a moving platform.
#include "tests/playercore/src/player/BarePlayerFixture.h"

#include "src/land/Land.h"
#include "tests/support/LandTestModels.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace playertest;
using namespace testland;

class BarePlayerCourseTest : public BarePlayerFixture {
protected:
    // Standing still at a point, facing along the heading.
    void Place(float x, float y, float z, Angle heading = 0, float speed = 0.0f) {
        w_->position = {x, y, z};
        w_->rotation[0] = w_->rotation[2] = 0;
        w_->rotation[1] = heading;
        v_->angles[1] = heading;
        w_->flags = PlayerStatusGround;
        cw_->moveStatus = PlayerStatusGround;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
        cw_->slopeCos = 1.0f;
        cw_->localVelocity = {speed, 0.0f, 0.0f};
        KwVector world = cw_->localVelocity;
        CalcVectorLocalToWorld(w_, &world);
        v_->velocity = world;
        LandPolyBuild();
    }
    float Speed() const { return cw_->localVelocity.x; }
    bool OnGround() const { return (w_->flags & PlayerStatusGround) != 0; }
    int Code() const { return cw_->familyWord; }
};

TEST_F(BarePlayerCourseTest, ReachesTopSpeedTurnsAndBrakes) {
    const PlayerPhysics& ph = cw_->physics;
    Place(-195.0f, 0.0f, -120.0f);
    int frames = 0;
    while (Speed() < ph.topSpeed && frames < 300) {
        Update(1.0f);
        ++frames;
        ASSERT_TRUE(OnGround()) << frames;
    }
    EXPECT_GE(Speed(), ph.topSpeed);
    EXPECT_NEAR(w_->position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(w_->position.z, -120.0f, 1e-3f);
    // A quarter turn to the left (+z): braking while it turns, then on at speed.
    for (int i = 0; i < 10; ++i) Update(1.0f, 0x4000);
    EXPECT_NEAR(static_cast<std::int16_t>(w_->rotation[1] - 0x4000), 0, 0x200);
    EXPECT_GT(v_->velocity.z, 1.0f) << "the motion followed the heading";
    // Released: it brakes to a stop and stays.
    for (int i = 0; i < 120 && Speed() > 0.0f; ++i) Update(0.0f);
    EXPECT_EQ(Speed(), 0.0f);
    const float x = w_->position.x, z = w_->position.z;
    Update(0.0f);
    EXPECT_FLOAT_EQ(w_->position.x, x);
    EXPECT_FLOAT_EQ(w_->position.z, z);
    EXPECT_TRUE(OnGround());
}

TEST_F(BarePlayerCourseTest, ClimbsTheThirtyDegreeSlope) {
    Place(CourseX0 + 5.0f, 0.0f, (Slope30Z0 + Slope30Z1) * 0.5f);
    float top = 0.0f;
    bool tilted = false;
    for (int i = 0; i < 400 && w_->position.x < SlopeX0 + 130.0f; ++i) {
        Update(1.0f);
        top = std::max(top, w_->position.y);
        if (OnGround() && w_->position.x > SlopeX0 + 10.0f && w_->position.x < SlopeX0 + 90.0f) {
            // On the slope it stands tilted with it and keeps the ground.
            tilted = tilted || std::abs(static_cast<std::int16_t>(w_->rotation[2])) > 0x1000;
            EXPECT_NEAR(w_->position.y, (w_->position.x - SlopeX0) * 0.57735f, 1.0f);
        }
    }
    EXPECT_GE(top, 100.0f * 0.57735f) << "up to the plateau";
    EXPECT_TRUE(tilted);
    for (int i = 0; i < 60; ++i) Update(0.0f);
    EXPECT_TRUE(OnGround());
    EXPECT_NEAR(w_->position.y, 100.0f * 0.57735f, 0.1f);
}

TEST_F(BarePlayerCourseTest, SlidesOffTheSixtyDegreeSlope) {
    const float x = SlopeX0 + 15.0f;
    Place(x, 15.0f * 1.7320508f, (Slope60Z0 + Slope60Z1) * 0.5f);
    for (int i = 0; i < 120; ++i) Update(0.0f);
    EXPECT_LT(w_->position.x, SlopeX0);
    EXPECT_NEAR(w_->position.y, 0.0f, 0.5f);
}

TEST_F(BarePlayerCourseTest, TheHardWallStopsADashDeadButAnAngledRunSlidesAlongIt) {
    const PlayerPhysics& ph = cw_->physics;
    const float z = (HardWallZ0 + HardWallZ1) * 0.5f;
    Place(HardWallX - 12.0f, 0.0f, z, 0, ph.dashSpeed + 0.1f);
    bool stopped = false;
    for (int i = 0; i < 10 && !stopped; ++i) {
        Update(1.0f);
        stopped = Code() == 2;
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(v_->velocity.x, 0.0f);
    EXPECT_LT(w_->position.x, HardWallX);

    Place(HardWallX - 12.0f, 0.0f, HardWallZ0 + 5.0f, 0x1800, ph.dashSpeed + 0.1f);
    bool codeTwo = false;
    for (int i = 0; i < 12; ++i) {
        Update(1.0f, 0x1800);
        codeTwo = codeTwo || Code() == 2;
        EXPECT_LT(w_->position.x, HardWallX);
    }
    EXPECT_FALSE(codeTwo);
    EXPECT_GT(w_->position.z, HardWallZ0 + 20.0f) << "along the wall";
}

TEST_F(BarePlayerCourseTest, AWalkerStepsBackFromTheLedgeARunnerFallsAndLands) {
    const float z = (DeepDropZ0 + DeepDropZ1) * 0.5f;
    Place(DropX - 8.0f, 0.0f, z);
    // Pushing on at a walk: at the edge it is set back instead of dropping.
    bool steppedBack = false;
    float last = w_->position.x;
    for (int i = 0; i < 200 && !steppedBack; ++i) {
        Update(0.5f);
        steppedBack = w_->position.x < last && w_->position.y > -1.0f;
        last = w_->position.x;
    }
    EXPECT_TRUE(steppedBack);
    EXPECT_GT(w_->position.x, DropX - 1.0f);
    EXPECT_LT(w_->position.x, DropX + 1.0f);

    // At full stick it runs off, falls the hundred and lands.
    Place(DropX - 8.0f, 0.0f, z);
    bool fell = false;
    for (int i = 0; i < 120; ++i) {
        Update(1.0f);
        fell = fell || (!OnGround() && w_->position.y < -10.0f);
        if (fell && OnGround()) break;
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(OnGround());
    EXPECT_NEAR(w_->position.y, -100.0f, 1e-2f);
}

// A platform moving +x a little each update and carrying whoever stands on it.
struct CourseMovingPlatform {
    landtest::Model model;
    KwObject* root = nullptr;
};
CourseMovingPlatform* CoursePlatform = nullptr;

void PlatformExec(Task* task) {
    const KwVector step = {0.25f, 0.0f, 0.0f};
    CoursePlatform->root->position.x += step.x;
    task->work->position.x += step.x;
    CarryRecordsOf(task)->player[0].displacement = step;
}

TEST_F(BarePlayerCourseTest, RidesAMovingPlatform) {
    CourseMovingPlatform platform;
    CoursePlatform = &platform;
    platform.model.Quad({-10, 0, -10}, {0, 0, 20}, {20, 0, 0});
    platform.root = platform.model.Finish({0, 0, 0}, 15.0f);
    platform.root->position = {0.0f, 30.0f, -300.0f};
    Task* task = TaskCreateWithWork(2, "Platform", PlatformExec, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(task, nullptr);
    task->work->position = {0.0f, 30.0f, -300.0f};
    task->work->flags |= 0x100;
    DynamicLandAdd(0x08000001, platform.root, task);
    Place(0.0f, 30.0f, -300.0f);
    for (int i = 0; i < 60; ++i) Update(0.0f);
    EXPECT_TRUE(OnGround());
    EXPECT_EQ(cw_->groundObject, task);
    EXPECT_NEAR(w_->position.x, platform.root->position.x, 0.3f);
    EXPECT_GT(w_->position.x, 10.0f);
    EXPECT_NEAR(w_->position.y, 30.0f, 1e-2f);
    DynamicLandRemove(task, platform.root);
    CoursePlatform = nullptr;
}

} // namespace
