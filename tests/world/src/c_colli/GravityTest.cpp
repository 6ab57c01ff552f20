// Gravity state, hold classes and the simple object physics, whose sphere cast meets
// the sample data library's test land of stage 1.
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

class GravityTest : public WorldTest {};

// The sample land: a floor at y = 0 over x, z -200..200, wall A at x = 100 facing -x,
// a ramp over x -150..-100 rising by 1 in 2 along z from z = 50.
class GravityLandTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            ASSERT_EQ(DataDllLoad(), 1);
        }
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(LandTableLookup(1)), 1);
    }
    void TearDown() override {
        WorldTest::TearDown();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
    }
    // An object the land is built around, as it is around a player.
    static Task* LandObject(KwVector pos) {
        Task* t = MakeObject(pos, {Shape(ColliFormSphere, 1)}, 4);
        PlayerTaskWorks[0] = t->work;
        LandPolyBuild();
        return t;
    }
};

ObjectPhysicsView* Phys(Task* t) { return TaskWorkView<ObjectPhysicsView>(t->velocityWork); }

TEST_F(GravityTest, ResetAndAngles) {
    GravitySetAngles(0x1234, 0x2000);
    CollisionUpAxis = 1;
    GravityReset();
    ExpectVec(Gravity.direction, 0, -1, 0);
    ExpectVec(Gravity2.direction, 0, -1, 0);
    EXPECT_EQ(CollisionUpAxis, 3);
    struct Case {
        Angle a, b;
        KwVector dir;
        Angle angleX, angleZ;
    };
    const Case cases[] = {
        {0, 0, {0, -1, 0}, 0, 0},
        // Tilted about z by 45 degrees: (sin b, -cos b, 0); Z angle = atan2(-x, -y) x -65536/2pi.
        {0, 0x2000, {0.70711f, -0.70711f, 0}, 0, 8192},
        // Tilted about x by 45 degrees: (0, -cos a, -sin a); X angle = asin(sin a).
        {0x2000, 0, {0, -0.70711f, -0.70711f}, 8192, 0},
        // Straight along -z: x and y both 0, so the Z angle is 0.
        {0x4000, 0, {0, 0, -1}, 16384, 0},
    };
    for (const Case& c : cases) {
        GravitySetAngles(c.a, c.b);
        ExpectVec(Gravity.direction, c.dir.x, c.dir.y, c.dir.z, 1e-4f);
        EXPECT_NEAR(Gravity.angleX, c.angleX, 1) << c.a << " " << c.b;
        EXPECT_NEAR(Gravity.angleZ, c.angleZ, 1) << c.a << " " << c.b;
    }
    ExpectVec(Gravity2.direction, 0, -1, 0);
}

TEST_F(GravityTest, HoldClasses) {
    struct Case {
        int objectClass;
        int result;
        std::uint16_t bits;
    };
    const Case cases[] = {{10, 1, 0x0240}, {12, 1, 0x0240}, {11, 1, 0x0440}, {13, 1, 0x0840},
                          {14, 1, 0x1040}, {9, 0, 0},       {15, 0, 0}};
    for (const Case& c : cases) {
        TaskWork w{};
        w.flags = 0x0001;
        w.objectClass = 3;
        EXPECT_EQ(ObjectSetHoldClass(&w, c.objectClass), c.result) << c.objectClass;
        EXPECT_EQ(w.flags, 0x0001 | c.bits) << c.objectClass;
        EXPECT_EQ(w.objectClass, c.result ? c.objectClass : 3) << c.objectClass;
    }
}

TEST_F(GravityLandTest, FallingObjectGainsSpeedUntilSix) {
    // Beyond the floor's edge nothing stops the fall.
    Task* t = LandObject({1000, 100, 0});
    ObjectMoveWithGravity(t);
    EXPECT_FLOAT_EQ(Phys(t)->velocity.y, -0.02f);
    EXPECT_NEAR(t->work->position.y, 99.98f, 1e-4f);
    ExpectVec(Phys(t)->acceleration, 0, 0, 0);
    EXPECT_EQ(ColliListCount[4], 1);
    for (int i = 0; i < 400; ++i) ObjectMoveWithGravity(t);
    EXPECT_FLOAT_EQ(Phys(t)->velocity.y, -6.0f);
    // The heavy and tall variants take 0.1 per update directly.
    Task* h = MakeObject({1000, 100, 0}, {Shape(ColliFormSphere, 1)}, 4);
    ObjectMoveWithGravityHeavy(h);
    EXPECT_FLOAT_EQ(Phys(h)->velocity.y, -0.1f);
    Phys(h)->velocity.x = 10;
    ObjectMoveWithGravityTall(h);
    EXPECT_FLOAT_EQ(Phys(h)->velocity.x, 9.8f);
}

TEST_F(GravityLandTest, DroppedObjectLandsOnTheFloor) {
    Task* t = LandObject({-40, 20, -40});
    for (int i = 0; i < 100 && !(t->work->flags & ObjectOnGround); ++i) {
        ObjectMoveWithGravity(t);
        LandPolyBuild();
    }
    ASSERT_TRUE(t->work->flags & ObjectOnGround);
    EXPECT_NEAR(t->work->position.y, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(t->work->position.x, -40.0f);
}

TEST_F(GravityLandTest, SlidingOnTheRampStopsInTwoStepsAndTakesItsSlope) {
    // On the ramp 30 units up: its normal (0, 2, -1) / sqrt 5 gives angle X
    // asin(-1 / sqrt 5) x 65536 / 2 pi.
    Task* t = LandObject({-125, 30, 110});
    t->work->flags = ObjectOnGround;
    Phys(t)->velocity = {15, 3, 0};
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 1.5f, 0, 0);
    EXPECT_NEAR(t->work->rotation[0], -4836, 1) << "landing takes the surface's angles";
    EXPECT_EQ(t->work->rotation[2], 0);
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
    std::int32_t angles[3] = {};
    EXPECT_NEAR(t->work->position.y, LandGroundHeight(t->work->position.x, 40, t->work->position.z, angles), 0.1f);
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 0, 0, 0);
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
}

TEST_F(GravityLandTest, WallContactOfAGroundOnlyObject) {
    // In the air beside wall A, moving into it.
    Task* t = LandObject({96, 10, 0});
    t->work->flags = ObjectGroundLandingOnly;
    t->work->rotation[0] = 0x200;
    Phys(t)->velocity = {4, 0, 2};
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 4 * 0.996f * 0.1f, -0.02f, 2 * 0.996f * 0.1f, 1e-5f);
    EXPECT_EQ(t->work->rotation[0], 0);
    EXPECT_FALSE(t->work->flags & ObjectOnGround);
    EXPECT_LE(t->work->position.x, 100.0f - 2.5f + 1e-3f) << "held off the wall by the probe's radius";
    // Without the ground-only flag any contact lands it.
    t->work->flags = 0;
    ObjectMoveWithGravity(t);
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
}

TEST_F(GravityLandTest, HeldObjects) {
    // Basic: held objects neither move nor register, and keep their flags and acceleration.
    Task* t = LandObject({0, 10, 0});
    t->work->flags = ObjectHeld | ObjectOnGround | 0x0010;
    Phys(t)->velocity = {1, 0, 0};
    Phys(t)->acceleration = {0, 0, 1};
    ObjectMoveWithGravity(t);
    ExpectVec(PosOf(t), 0, 10, 0);
    EXPECT_EQ(ColliListCount[4], 0);
    EXPECT_EQ(t->work->flags, ObjectHeld | 0x0010);
    ExpectVec(Phys(t)->acceleration, 0, 0, 1);
    // Heavy: a held object still moves but is not registered.
    ObjectMoveWithGravityHeavy(t);
    EXPECT_NEAR(t->work->position.x, 0.98f, 1e-5f);
    EXPECT_EQ(ColliListCount[4], 0);
    EXPECT_EQ(t->work->flags & 0x0010, 0);
    // Tall: a held object neither moves nor registers, but its flags and acceleration clear.
    Phys(t)->acceleration = {0, 0, 1};
    t->work->flags |= 0x0020;
    const KwVector before = PosOf(t);
    ObjectMoveWithGravityTall(t);
    ExpectVec(PosOf(t), before.x, before.y, before.z);
    ExpectVec(Phys(t)->acceleration, 0, 0, 0);
    EXPECT_EQ(t->work->flags & 0x0020, 0);
}

TEST_F(GravityLandTest, HeavyObjectRestsWithoutACast) {
    // Marked on the ground 3 units over the floor: a cast would find nothing there and
    // drop the mark, so a kept mark shows the resting object does not cast.
    Task* t = LandObject({5, 3, 5});
    t->work->flags = ObjectOnGround;
    ObjectMoveWithGravityHeavy(t);
    ExpectVec(PosOf(t), 5, 3, 5);
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
    EXPECT_EQ(ColliListCount[4], 1);
}

TEST_F(GravityTest, RotateVectorAndSharedState) {
    TaskWork w{};
    w.rotation[1] = 0x4000;
    KwVector v{0, 0, 1};
    ObjectRotateVector(&w, &v);
    ExpectVec(v, 1, 0, 0);
    // The once-per-visit word loses its low byte, except in the final stage's sections.
    struct Case {
        std::uint16_t stage;
        std::uint32_t onceFlags;
    };
    for (const Case c : {Case{3, 0x300u}, Case{33, 0x300u}, Case{34, 0x3A5u}, Case{38, 0x3A5u}, Case{39, 0x300u}}) {
        SetStageNumber(c.stage);
        SwitchTable[3] = 3;
        ObjectCommonWords[8] = 9;
        StageOnceFlags = 0x3A5u;
        ObjectSharedStateReset();
        EXPECT_EQ(SwitchTable[3], 0u);
        EXPECT_EQ(ObjectCommonWords[8], 0u);
        EXPECT_EQ(StageOnceFlags, c.onceFlags) << c.stage;
    }
    SetStageNumber(0);
    StageOnceFlags = 0;
}

} // namespace
