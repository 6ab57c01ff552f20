// Camera collision sweeps and ray casts on the sample test land of stage 1, and a
// headless run in which the camera follows a scripted target around it.
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"
#include "tests/world/src/Camera/CameraTestSupport.h"

namespace {

using camtest::Dist;
using camtest::HDist;

// Sample land: floor y = 0; wall A at x = 100 (z -100..100, y 0..60) facing -x;
// wall B at z = -150 facing +z; a ledge with its top at y = 20 over x 20..60, z 20..60.
class CameraLandTest : public camtest::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            ASSERT_EQ(DataDllLoad(), 1);
        }
        LandTable* table = LandTableLookup(1);
        ASSERT_NE(table, nullptr);
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(table), 1);
        CameraInit(1);
    }
    void TearDown() override {
        PlayerTaskWorks[0] = PlayerTasks[0] ? PlayerTasks[0]->work : nullptr;
        CameraTest::TearDown();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
    }
    // Builds the land polygons near a point (the land build follows player 0).
    void BuildNear(Task* player) {
        PlayerTaskWorks[0] = player->work;
        LandPolyBuild();
    }
    int Sweep(KwVector from, KwVector to, CameraCast* cast) {
        *cast = CameraCast{};
        cast->start = from;
        cast->end = to;
        cast->ignoreMask = 0x802002u;
        cast->radius = 3.0f;
        return CameraSweep(cast);
    }
};

TEST_F(CameraLandTest, SweepsStopInFrontOfTheWall) {
    Task* p = AddPlayer(0, {80, 0, 0});
    BuildNear(p);
    CameraCast cast;
    // Through wall A: pushed back to the radius in front of it.
    ASSERT_GE(Sweep({80, 30, 0}, {120, 30, 0}, &cast), 1);
    EXPECT_NEAR(cast.result.x, 97.0f, 0.05f);
    EXPECT_NEAR(cast.passNormals[0].x, -1.0f, 1e-3f);
    // Moving parallel to the wall closer than the radius: out to the radius.
    ASSERT_GE(Sweep({98.5f, 30, -10}, {98.5f, 30, 10}, &cast), 1);
    EXPECT_NEAR(cast.result.x, 97.0f, 0.05f);
    EXPECT_NEAR(cast.result.z, 10.0f, 0.05f);
    // Free movement: no contact.
    EXPECT_EQ(Sweep({0, 30, 0}, {20, 30, 0}, &cast), 0);
    EXPECT_FLOAT_EQ(cast.result.x, 20.0f);
    // A teleport longer than 300 is not tested and passes through.
    EXPECT_EQ(Sweep({-250, 30, 0}, {120, 30, 0}, &cast), 0);
    EXPECT_FLOAT_EQ(cast.result.x, 120.0f);
    // The same polygon is never pushed from in two passes running.
    ASSERT_GE(Sweep({80, 30, 0}, {130, 30, 0}, &cast), 1);
    EXPECT_LE(CameraPolygonLogCount(), CameraSweepLogMax);
}

TEST_F(CameraLandTest, RayCastFindsTheNearestSurface) {
    Task* p = AddPlayer(0, {0, 0, 0});
    BuildNear(p);
    CameraCast cast{};
    cast.start = {10, 10, 10};
    cast.end = {10, -10, 10};
    ASSERT_EQ(CameraCastNearest(&cast), 1);
    EXPECT_NEAR(cast.result.y, 0.0f, 1e-3f);
    EXPECT_NEAR(cast.hitNormal.y, 1.0f, 1e-3f);
    cast.start = {10, 30, 10};
    cast.end = {10, 20, 10};
    EXPECT_EQ(CameraCastNearest(&cast), 0);
    // The view test: a point behind wall A is blocked from the player's head.
    Move(p, {80, 0, 0});
    BuildNear(p);
    EXPECT_EQ(CameraViewBlocked({120, 10, 0}, 0), 1);
    EXPECT_EQ(CameraViewBlocked({60, 10, 0}, 0), 0);
}

TEST_F(CameraLandTest, CarmelRecoversAViewBlockedByTheWall) {
    PlayerCharacter[0] = 4; // the characters whose blocked view CARMEL repairs
    Task* p = AddPlayer(0, {80, 0, 0});
    BuildNear(p);
    StageNumber = 60;
    CameraInit(1);
    Update(10);
    ASSERT_EQ(CameraGetMode(0, CameraTopLevel(0)), CamCarmel);
    // Put the view behind wall A; the follow step sees it blocked and recovers.
    CameraNoCollision = 1;
    B().view.pos = {130, 20, 0};
    CameraSetAdjust(0, 0, AdjNone);
    bool clear = false;
    for (int i = 0; i < 200 && !clear; ++i) {
        Update();
        BuildNear(p);
        clear = i > 5 && CameraViewBlocked(B().view.pos, 0) == 0;
    }
    EXPECT_TRUE(clear);
    EXPECT_LT(B().view.pos.x, 100.0f);
}

TEST_F(CameraLandTest, HeadlessRunFollowsAScriptedTargetAroundTheLand) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    StageNumber = 1;
    CameraDataLoad(); // the sample stage's camera file: a FIX sphere at (0, 0, -100)
    Task* p = AddPlayer(0, {0, 0, 0});
    CameraRelativeInput = 1;
    CameraInit(1);
    BuildNear(p);
    // The target walks +x toward wall A, along it, back across the floor and into
    // the FIX area near wall B.
    std::vector<KwVector> path;
    for (int i = 0; i <= 80; ++i) path.push_back({static_cast<float>(i), 0, 0});
    for (int i = 0; i <= 60; ++i) path.push_back({80, 0, static_cast<float>(-i)});
    for (int i = 0; i <= 80; ++i) path.push_back({80.0f - i, 0, -60.0f - 0.5f * i});
    bool sawFix = false;
    int frame = 0;
    for (const KwVector& at : path) {
        Move(p, at);
        // The target faces where it walks.
        Update();
        BuildNear(p);
        ++frame;
        const KwVector cam = B().view.pos;
        ASSERT_TRUE(std::isfinite(cam.x) && std::isfinite(cam.y) && std::isfinite(cam.z)) << frame;
        ASSERT_LT(cam.x, 100.0f) << frame;  // never behind wall A
        ASSERT_GT(cam.z, -150.0f) << frame; // never behind wall B
        if (CameraGetMode(0, CameraTopLevel(0)) == CamFix) sawFix = true;
        if (frame > 10 && !sawFix) {
            ASSERT_LE(Dist(cam, at), 80.0f) << frame;
        }
    }
    EXPECT_TRUE(sawFix);
    EXPECT_EQ(CameraGetMode(0, 2), CamFix);
    EXPECT_NEAR(B().view.pos.y, 40.0f, 1.0f); // the FIX row's camera position
    // The stick input turns with the view.
    std::uint32_t yaw = 0;
    EXPECT_TRUE(CameraRelativeYaw(0, &yaw));
    EXPECT_EQ(yaw, B().view.ang[1]);
    // The camera task publishes screen 0's view.
    ASSERT_NE(CameraTaskWorkPtr, nullptr);
    EXPECT_FLOAT_EQ(CameraTaskWorkPtr->position.x, B().view.pos.x);
    EXPECT_GT(CameraDrawViewCount(), 0);
}

} // namespace
