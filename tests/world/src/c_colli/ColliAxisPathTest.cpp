// Oriented cylinder, capsule, slope, wall and segment pair tests against hand-computed cases.
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

class ColliAxisPathTest : public WorldTest {};

using PairTest = void (*)(Task*, CollisionShape*, Task*, CollisionShape*);

struct AxisCase {
    const char* what;
    PairTest test;
    KwVector pos;        // sphere's (or body's) owner
    CollisionShape axis; // the cylinder or capsule, owner at the origin
    int hits;
    KwVector end;
    std::uint16_t flags1, flags2;
};

TEST_F(ColliAxisPathTest, SpheresAgainstOrientedCylindersAndCapsules) {
    const CollisionShape cyl = Shape(ColliFormOrientedCylinder, 2, 10);
    const CollisionShape cap = Shape(ColliFormCapsule, 2, 10);
    CollisionShape lying = cyl;
    lying.angZ = 0x4000; // axis along -x
    const AxisCase cases[] = {
        // 2.5 from the axis of a radius-2 cylinder: pushed out by (3 - 2.5) - 0.1 = 0.4.
        {"cylinder side", ColliTestSphereOrientedCylinder, {2.5f, 0, 0}, cyl, 1, {2.9f, 0, 0}, 0, 0x4},
        // 0.5 above the top end on the axis: up by 0.5 ... 1 - 0.5 - 0.1 = 0.4.
        {"cylinder top end", ColliTestSphereOrientedCylinder, {0, 10.5f, 0}, cyl, 1, {0, 10.9f, 0}, 0, 0x2},
        {"cylinder bottom end", ColliTestSphereOrientedCylinder, {0, -10.5f, 0}, cyl, 1, {0, -10.9f, 0}, 0, 0x8},
        // 1.5 beyond the top, 1.5 off the axis: inside radius + radius, but no end contact.
        {"beyond the flat end", ColliTestSphereOrientedCylinder, {1.5f, 11.5f, 0}, cyl, 0, {1.5f, 11.5f, 0}, 0, 0},
        {"lying cylinder", ColliTestSphereOrientedCylinder, {0, 2.5f, 0}, lying, 1, {0, 2.9f, 0}, 0, 0x4},
        {"capsule side", ColliTestSphereCapsule, {-2.5f, 3, 0}, cap, 1, {-2.9f, 3, 0}, 0, 0x4},
        // 2.5 above the end point: pushed away from it by 3 - 2.5 - 0.1.
        {"capsule top", ColliTestSphereCapsule, {0, 12.5f, 0}, cap, 1, {0, 12.9f, 0}, 0, 0x2},
        // 2.5 from the end point along (0.6, 0.8): 0.4 along that direction.
        {"capsule shoulder", ColliTestSphereCapsule, {1.5f, 12, 0}, cap, 1, {1.74f, 12.32f, 0}, 0, 0x2},
        {"capsule bottom", ColliTestSphereCapsule, {0, -12.5f, 0}, cap, 1, {0, -12.9f, 0}, 0, 0x8},
        {"capsule far", ColliTestSphereCapsule, {0, 13.5f, 0}, cap, 0, {0, 13.5f, 0}, 0, 0},
    };
    for (const AxisCase& c : cases) {
        Task* s = MakeObject(c.pos, {Shape(ColliFormSphere, 1)}, 0);
        CollisionShape axis = c.axis;
        axis.solidMask = 0x01;
        Task* a = MakeObject({}, {axis}, 4);
        c.test(s, Sh(s), a, Sh(a));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(s)->hitCount, c.hits);
        ExpectVec(PosOf(s), c.end.x, c.end.y, c.end.z, 1e-3f);
        EXPECT_EQ(Rec(s)->flags & 0x0E, c.flags1);
        EXPECT_EQ(Rec(a)->flags & 0x0E, c.flags2);
        ExpectVec(PosOf(a), 0, 0, 0);
        TaskFree(s);
        TaskFree(a);
    }
    // In a side contact a movable cylinder owner is pushed the other way.
    Task* s = MakeObject({2.5f, 0, 0}, {Shape(ColliFormSphere, 1, 0, 0, {}, 0x04)}, 4);
    CollisionShape movable = cyl;
    movable.solidMask = 0x04;
    Task* a = MakeObject({}, {movable}, 4);
    ColliTestSphereOrientedCylinder(s, Sh(s), a, Sh(a));
    ExpectVec(PosOf(a), -0.4f, 0, 0, 1e-3f);
}

TEST_F(ColliAxisPathTest, BodyOnOrientedCylinders) {
    // Body radius 1, half height 5, foot radius 1, centred on its owner; cylinder radius 2,
    // half length 10, so the lengthened half length is 15 and the last 3 units are the end.
    const CollisionShape body = Shape(ColliFormBody, 1, 5, 1);
    CollisionShape cyl = Shape(ColliFormOrientedCylinder, 2, 10, 0, {}, 0x01);
    Task* b = MakeObject({0.5f, 13, 0}, {body}, 0);
    b->work->flags = 0x0008;
    Task* c = MakeObject({}, {cyl}, 4);
    ColliTestBodyOrientedCylinder(b, Sh(b), c, Sh(c));
    ExpectVec(PosOf(b), 0.5f, 15, 0, 1e-3f);
    EXPECT_EQ(Rec(b)->flags & 0x0E, 0x8);
    EXPECT_EQ(Rec(c)->flags & 0x0E, 0x6);
    EXPECT_EQ(c->work->flags & 0x0010, 0x0010);
    EXPECT_EQ(b->work->flags & 0x0008, 0);
    EXPECT_EQ(Rec(b)->hits[0].flags & 1, 1);
    TaskFree(b);
    // Side: dir (2.5, 0, 0) gets z raised by 1 (its z lies in 0..0.1), then 0.4 along (2.5, 0, 1) / 2.6926.
    b = MakeObject({2.5f, 0, 0}, {body}, 0);
    ColliTestBodyOrientedCylinder(b, Sh(b), c, Sh(c));
    ExpectVec(PosOf(b), 2.5f + 0.37139f, 0, 0.14856f, 1e-3f);
    TaskFree(b);
    TaskFree(c);
    // Tilted 60 degrees: the end faces up by only 0.5, so the body is pushed out along the axis
    // (to 15 along it) without standing flags.
    cyl.angZ = 10923; // 60 degrees
    c = MakeObject({}, {cyl}, 4);
    KwVector u;
    ColliShapeAxis(c->work, Sh(c), &u);
    ExpectVec(u, -0.866f, 0.5f, 0, 1e-3f);
    b = MakeObject({u.x * 13, u.y * 13, 0.2f}, {body}, 0);
    ColliTestBodyOrientedCylinder(b, Sh(b), c, Sh(c));
    ExpectVec(PosOf(b), u.x * 15, u.y * 15, 0.2f, 1e-3f);
    EXPECT_EQ(Rec(b)->flags & 0x8, 0);
    EXPECT_EQ(c->work->flags & 0x0010, 0);
}

// Body radius 1, half height 5, foot radius 1 (kind 0).
Task* MakeBody(KwVector pos) { return MakeObject(pos, {Shape(ColliFormBody, 1, 5, 1)}, 0); }

TEST_F(ColliAxisPathTest, BodyOnSlopes) {
    struct Case {
        const char* what;
        CollisionShape slope;
        KwVector pos;
        float endY;
    };
    // Level slope (half height 1): the top at 1; bottom 1.5 below it: set 0.001 under the top.
    // Tilted 0x1000 (22.5 degrees): the top face at x is 1/cos 22.5 + tan 22.5 * x = 1.0824 + 0.41421 x.
    CollisionShape level = Shape(ColliFormSlope, 10, 1, 10);
    CollisionShape tilted = level;
    tilted.angZ = 0x1000;
    CollisionShape swapped = Shape(ColliFormSlope, 1, 10, 10);
    swapped.angZ = 0x5000; // a quarter turn more with a and b exchanged: the same slope
    const Case cases[] = {
        {"level", level, {0, -0.5f, 0}, 0.999f},
        {"tilted at x = 2", tilted, {2, 1.5f, 0}, 1.0824f + 0.82843f - 0.001f},
        {"tilted at x = 3", tilted, {3, 1.5f, 0}, 1.0824f + 1.24264f - 0.001f},
        {"0x5000 with a and b exchanged", swapped, {2, 1.5f, 0}, 1.0824f + 0.82843f - 0.001f},
    };
    for (const Case& c : cases) {
        Task* body = MakeBody(c.pos);
        CollisionShape s = c.slope;
        s.solidMask = 0x01;
        Task* sl = MakeObject({}, {s}, 4);
        ColliTestBodySlope(body, Sh(body), sl, Sh(sl));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(body)->hitCount, 1);
        EXPECT_NEAR(body->work->position.y, c.endY, 2e-3f);
        EXPECT_EQ(Rec(body)->flags & 0x8, 0x8);
        EXPECT_EQ(sl->work->flags & 0x10, 0x10);
        TaskFree(body);
        TaskFree(sl);
    }
}

TEST_F(ColliAxisPathTest, FastBodyLandsOnTheSlopeAtTheFirstTouchingSample) {
    CollisionShape level = Shape(ColliFormSlope, 10, 1, 10, {}, 0x01);
    Task* sl = MakeObject({}, {level}, 4);
    // Fell 10 in one update, from bottom 5 to bottom -5: samples at bottoms 2.5, 0, -2.5 and -5;
    // the second finds its bottom within 3 under the top (at 1) and lands it 0.001 under.
    Task* body = MakeBody({0, -5, 0});
    EXPECT_TRUE(odytest::MakePlayerOf(body, 0));
    odytest::PlayerHistoryPush(0, {0, 5, 0});
    odytest::PlayerHistoryPush(0, {0, -5, 0});
    ColliTestBodySlope(body, Sh(body), sl, Sh(sl));
    EXPECT_NEAR(body->work->position.y, 0.999f, 1e-3f);
    // The corrected place is the newest history entry.
    odytest::PlayerHistoryPush(0, {});
    KwVector prev;
    PlayerGetHistory(0, 1, &prev, nullptr);
    EXPECT_NEAR(prev.y, 0.999f, 1e-3f);
}

TEST_F(ColliAxisPathTest, SlopeSidePushIsHorizontalOnTheGround) {
    // Slope 10 x 5 x 10 tilted 0x1000. The body centre at (-10, -4, 0) meets its -x end:
    // s = Rz(-22.5)(-10, -4) = (-10.7695, 0.1313); d = (-0.999 x 11 + 10.7695, 0, 0) = (-0.2195, 0, 0);
    // w = Rz(22.5) d = (-0.20279, -0.08400, 0), applied by 0.3.
    CollisionShape slope = Shape(ColliFormSlope, 10, 5, 10, {}, 0x01);
    slope.angZ = 0x1000;
    for (bool onGround : {false, true}) {
        Task* sl = MakeObject({}, {slope}, 4);
        Task* body = MakeBody({-10, -9, 0});
        if (onGround) body->work->flags |= 0x0001;
        ColliTestBodySlope(body, Sh(body), sl, Sh(sl));
        SCOPED_TRACE(onGround ? "on the ground" : "in the air");
        EXPECT_EQ(Rec(body)->flags & 0x4, 0x4);
        ExpectVec(PosOf(body), -10 - 0.06084f, onGround ? -9.0f : -9 - 0.02520f, 0, 1e-3f);
        ExpectVec(Rec(body)->pushVector, -0.92388f, -0.38268f, 0, 1e-3f);
        TaskFree(body);
        TaskFree(sl);
    }
}

TEST_F(ColliAxisPathTest, OneSidedWalls) {
    struct Case {
        const char* what;
        Angle yaw;
        KwVector pos;
        KwVector end;
    };
    // Wall: half width 10, half height 10 at the origin, facing +z; body radius 1.
    const Case cases[] = {
        {"0.5 in front", 0, {0, -5, 0.5f}, {0, -5, 1.1f}},
        {"20 behind is pulled to the front", 0, {3, -5, -20}, {3, -5, 1.1f}},
        {"35 behind is left alone", 0, {0, -5, -35}, {0, -5, -35}},
        {"beside the wall", 0, {12, -5, 0.5f}, {12, -5, 0.5f}},
        {"above the wall", 0, {0, 10.5f, 0.5f}, {0, 10.5f, 0.5f}},
        {"wall turned to face +x", 0x4000, {0.5f, -5, 0}, {1.1f, -5, 0}},
    };
    for (const Case& c : cases) {
        Task* body = MakeBody(c.pos);
        Task* wall = MakeObject({}, {Shape(ColliFormWall, 10, 10)}, 8);
        wall->work->rotation[1] = c.yaw;
        ColliTestBodyWall(body, Sh(body), wall, Sh(wall));
        SCOPED_TRACE(c.what);
        ExpectVec(PosOf(body), c.end.x, c.end.y, c.end.z, 1e-3f);
        EXPECT_EQ(Rec(body)->hitCount, 0);
        EXPECT_EQ(Rec(body)->flags, Rec(body)->flags & ~0x3F);
        TaskFree(body);
        TaskFree(wall);
    }
    // A player that went through the wall in one update is stopped at its front.
    Task* body = MakeBody({0, -5, -10});
    EXPECT_TRUE(odytest::MakePlayerOf(body, 0));
    odytest::PlayerHistoryPush(0, {0, -5, 10});
    odytest::PlayerHistoryPush(0, {0, -5, -10});
    Task* wall = MakeObject({}, {Shape(ColliFormWall, 10, 10)}, 8);
    ColliTestBodyWall(body, Sh(body), wall, Sh(wall));
    ExpectVec(PosOf(body), 0, -5, 1.1f, 1e-3f);
}

TEST_F(ColliAxisPathTest, SweptSegments) {
    struct Case {
        const char* what;
        bool hasPrevious;
        KwVector previous;
        KwVector owner;
        KwVector target; // sphere of radius 1
        bool contact;
    };
    const Case cases[] = {
        {"swept through, ends far", true, {-10, 0, 0}, {10, 0, 0}, {0, 1.5f, 0}, true},
        {"passes 2.5 away", true, {-10, 0, 0}, {10, 0, 0}, {0, 2.5f, 0}, false},
        {"beyond the end", true, {-10, 0, 0}, {10, 0, 0}, {12.5f, 0, 0}, false},
        {"near the end", true, {-10, 0, 0}, {10, 0, 0}, {11.5f, 0, 0}, true},
        {"near the start", true, {-10, 0, 0}, {10, 0, 0}, {-11.5f, 0, 0}, true},
        {"first update: a sphere at the owner", false, {}, {1.5f, 0, 0}, {0, 0, 0}, true},
        {"first update, 3 away", false, {}, {0, 3, 0}, {0, 0, 0}, false},
        {"no motion: a sphere at the owner", true, {5, 0, 0}, {5, 0, 0}, {5, 1.5f, 0}, true},
    };
    for (const Case& c : cases) {
        CollisionShape seg = Shape(ColliFormSegment, 1, 0, 0, c.previous, 0x0F, 0xE3);
        if (c.hasPrevious) seg.flags |= ColliShapeHasPrevious;
        Task* s = MakeObject(c.owner, {seg}, 4);
        Task* t = MakeObject(c.target, {Shape(ColliFormSphere, 1, 0, 0, {}, 0x0F, 0, 0x400)}, 0);
        ColliTestSegment(s, Sh(s), t, Sh(t));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(s)->hitCount, c.contact ? 1 : 0);
        EXPECT_EQ(ColliWasDamaged(t), c.contact ? 1 : 0);
        EXPECT_TRUE(Sh(s)->flags & ColliShapeHasPrevious);
        ExpectVec(PosOf(t), c.target.x, c.target.y, c.target.z);
        ExpectVec(PosOf(s), c.owner.x, c.owner.y, c.owner.z);
        TaskFree(s);
        TaskFree(t);
    }
}

} // namespace
