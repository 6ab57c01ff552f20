// Gravity state, hold classes and the simple object physics.
#include "tests/world/WorldTestSupport.h"

namespace {

using namespace worldtest;

class GravityTest : public WorldTest {};

ObjectPhysicsView* Phys(Task* t) { return TaskWorkView<ObjectPhysicsView>(t->velocityWork); }

// A stand-in land: every cast reports these contact bits and leaves the motion as it is.
int GravityLandBits = 0;
int GravityLandCasts = 0;
int GravityLand(KwVector*, KwVector*, KwAngles* angles, float) {
    ++GravityLandCasts;
    if (GravityLandBits && angles) angles->x = 0x100; // the cast's ground-aligned angle
    return GravityLandBits;
}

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

TEST_F(GravityTest, FallingObjectGainsSpeedUntilSix) {
    worldseam::SeamSetLandSphereCast(GravityLand);
    GravityLandBits = 0;
    Task* t = MakeObject({0, 100, 0}, {Shape(ColliFormSphere, 1)}, 4);
    ObjectMoveWithGravity(t);
    EXPECT_FLOAT_EQ(Phys(t)->velocity.y, -0.02f);
    EXPECT_NEAR(t->work->position.y, 99.98f, 1e-4f);
    ExpectVec(Phys(t)->acceleration, 0, 0, 0);
    EXPECT_EQ(ColliListCount[4], 1);
    for (int i = 0; i < 400; ++i) ObjectMoveWithGravity(t);
    EXPECT_FLOAT_EQ(Phys(t)->velocity.y, -6.0f);
    // The heavy and tall variants take 0.1 per update directly.
    Task* h = MakeObject({0, 100, 0}, {Shape(ColliFormSphere, 1)}, 4);
    ObjectMoveWithGravityHeavy(h);
    EXPECT_FLOAT_EQ(Phys(h)->velocity.y, -0.1f);
    Phys(h)->velocity.x = 10;
    ObjectMoveWithGravityTall(h);
    EXPECT_FLOAT_EQ(Phys(h)->velocity.x, 9.8f);
}

TEST_F(GravityTest, SlidingOnTheGroundStopsInTwoSteps) {
    worldseam::SeamSetLandSphereCast(GravityLand);
    GravityLandBits = 1;
    Task* t = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 1)}, 4);
    t->work->flags = ObjectOnGround;
    Phys(t)->velocity = {15, 3, 0};
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 1.5f, 0, 0);
    EXPECT_EQ(t->work->rotation[0], 0x100) << "landing takes the cast's angles";
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 0, 0, 0);
}

TEST_F(GravityTest, WallContactOfAGroundOnlyObject) {
    worldseam::SeamSetLandSphereCast(GravityLand);
    GravityLandBits = 2;
    Task* t = MakeObject({0, 10, 0}, {Shape(ColliFormSphere, 1)}, 4);
    t->work->flags = ObjectGroundLandingOnly;
    t->work->rotation[0] = 0x200;
    Phys(t)->velocity = {4, 0, 2};
    ObjectMoveWithGravity(t);
    ExpectVec(Phys(t)->velocity, 4 * 0.996f * 0.1f, -0.02f, 2 * 0.996f * 0.1f, 1e-5f);
    EXPECT_EQ(t->work->rotation[0], 0);
    EXPECT_FALSE(t->work->flags & ObjectOnGround);
    // Without the ground-only flag any contact lands it.
    t->work->flags = 0;
    ObjectMoveWithGravity(t);
    EXPECT_TRUE(t->work->flags & ObjectOnGround);
}

TEST_F(GravityTest, HeldObjects) {
    worldseam::SeamSetLandSphereCast(GravityLand);
    GravityLandBits = 0;
    // Basic: held objects neither move nor register, and keep their flags and acceleration.
    Task* t = MakeObject({0, 10, 0}, {Shape(ColliFormSphere, 1)}, 4);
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

TEST_F(GravityTest, HeavyObjectRestsOnTheGroundWithoutAcceleration) {
    worldseam::SeamSetLandSphereCast(GravityLand);
    GravityLandBits = 1;
    GravityLandCasts = 0;
    Task* t = MakeObject({5, 0, 5}, {Shape(ColliFormSphere, 1)}, 4);
    t->work->flags = ObjectOnGround;
    ObjectMoveWithGravityHeavy(t);
    EXPECT_EQ(GravityLandCasts, 0);
    ExpectVec(PosOf(t), 5, 0, 5);
    EXPECT_EQ(ColliListCount[4], 1);
}

TEST_F(GravityTest, RotateVectorAndSharedState) {
    TaskWork w{};
    w.rotation[1] = 0x4000;
    KwVector v{0, 0, 1};
    ObjectRotateVector(&w, &v);
    ExpectVec(v, 1, 0, 0);
    ObjectSharedWords[3] = 7;
    ObjectCommonWords[8] = 9;
    ObjectSharedStateReset();
    EXPECT_EQ(ObjectSharedWords[3], 0u);
    EXPECT_EQ(ObjectCommonWords[8], 0u);
}

} // namespace
