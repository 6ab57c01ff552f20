// Sphere, cylinder and body pair tests against hand-computed cases.
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

class ColliRoundTest : public WorldTest {};

using PairTest = void (*)(Task*, CollisionShape*, Task*, CollisionShape*);

struct RoundCase {
    const char* what;
    PairTest test;
    KwVector pos1;
    CollisionShape s1;
    int kind1;
    KwVector pos2;
    CollisionShape s2;
    int kind2;
    int hits;              // contacts recorded in R1
    KwVector end1, end2;   // owner positions afterwards
    std::uint16_t flags1, flags2; // record flags among 0x2, 0x4, 0x8 afterwards
};

void RunRoundCases(const RoundCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const RoundCase& c = cases[i];
        Task* t1 = MakeObject(c.pos1, {c.s1}, c.kind1);
        Task* t2 = MakeObject(c.pos2, {c.s2}, c.kind2);
        c.test(t1, Sh(t1), t2, Sh(t2));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(t1)->hitCount, c.hits);
        EXPECT_EQ(Rec(t2)->hitCount, c.hits);
        ExpectVec(PosOf(t1), c.end1.x, c.end1.y, c.end1.z, 1e-3f);
        ExpectVec(PosOf(t2), c.end2.x, c.end2.y, c.end2.z, 1e-3f);
        EXPECT_EQ(Rec(t1)->flags & 0x0E, c.flags1);
        EXPECT_EQ(Rec(t2)->flags & 0x0E, c.flags2);
        TaskFree(t1);
        TaskFree(t2);
    }
}

constexpr std::uint8_t Solid4 = 0x04; // may move kinds 4 and 5

TEST_F(ColliRoundTest, SphereAgainstSphere) {
    const CollisionShape r5 = Shape(ColliFormSphere, 5, 0, 0, {}, Solid4);
    const CollisionShape r5fixed = Shape(ColliFormSphere, 5);
    const RoundCase cases[] = {
        // Centres 6 apart on the vertical: dir (0,0,0) becomes (0,0,0.1); push 0.49 x 4 x 0.1.
        {"vertical overlap", ColliTestSphereSphere, {0, 6, 0}, r5, 4, {0, 0, 0}, r5, 4, 1, {0, 6, 0.196f}, {0, 0, -0.196f}, 0, 0},
        {"10 apart: d2 = r2", ColliTestSphereSphere, {10, 0, 0}, r5, 4, {0, 0, 0}, r5, 4, 0, {10, 0, 0}, {0, 0, 0}, 0, 0},
        // 8 apart: overlap 2, each moved by 0.98 along x.
        {"side by side", ColliTestSphereSphere, {8, 0, 0}, r5, 4, {0, 0, 0}, r5, 4, 1, {8.98f, 0, 0}, {-0.98f, 0, 0}, 0, 0},
        {"the second has no solid mask", ColliTestSphereSphere, {8, 0, 0}, r5, 4, {0, 0, 0}, r5fixed, 4, 1, {8, 0, 0}, {-0.98f, 0, 0}, 0, 0},
    };
    RunRoundCases(cases, std::size(cases));

    // Push vector x and z only, no side flag.
    Task* a = MakeObject({8, 0, 0}, {r5}, 4);
    Task* b = MakeObject({0, 0, 0}, {r5}, 4);
    Rec(a)->pushVector.y = 7;
    ColliTestSphereSphere(a, Sh(a), b, Sh(b));
    ExpectVec(Rec(a)->pushVector, 1, 7, 0);
    EXPECT_EQ(ColliGetPushVector(a->work, nullptr), 0);
}

TEST_F(ColliRoundTest, SphereAgainstSphereStoresAPlayersPushInsteadOfMovingIt) {
    Task* player = MakeObject({8, 0, 0}, {Shape(ColliFormSphere, 5)}, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(player, 0));
    Task* obj = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 5, 0, 0, {}, 0x01)}, 4);
    ColliTestSphereSphere(player, Sh(player), obj, Sh(obj));
    ExpectVec(PosOf(player), 8, 0, 0);
    ExpectVec(*PlayerCollisionPush(0), 0.98f, 0, 0);
    // A child task of the player is moved, not pushed.
    Task* child = TaskCreateChild(TaskWithWork, EmptyFunc, player);
    child->work->position = {8, 0, 0};
    const CollisionShape s = Shape(ColliFormSphere, 5);
    ColliInit(child, &s, 1, 0);
    *PlayerCollisionPush(0) = {};
    ColliTestSphereSphere(child, Sh(child), obj, Sh(obj));
    ExpectVec(PosOf(child), 8.98f, 0, 0);
    ExpectVec(*PlayerCollisionPush(0), 0, 0, 0);
}

TEST_F(ColliRoundTest, SphereAndCylinderStandSideAndBelow) {
    const CollisionShape ball = Shape(ColliFormSphere, 2, 0, 0, {}, Solid4);
    const CollisionShape cyl = Shape(ColliFormCylinder, 3, 10, 0, {}, Solid4);
    const RoundCase cases[] = {
        // Bottom 1 below the top (inside the top fifth): lifted by 1, standing.
        {"on the top", ColliTestSphereCylinder, {1, 11, 0}, ball, 4, {0, 0, 0}, cyl, 4, 1, {1, 12, 0}, {0, 0, 0}, 0x8, 0x2},
        // Bottom 5 below the top: side contact, overlap 5 - 1, k = 1.8 each way.
        {"at the side", ColliTestSphereCylinder, {1, 7, 0}, ball, 4, {0, 0, 0}, cyl, 4, 1, {2.8f, 7, 0}, {-1.8f, 0, 0}, 0x4, 0x4},
        // The cylinder's bottom 0.5 below the sphere's top: the cylinder is lifted.
        {"cylinder on the sphere", ColliTestSphereCylinder, {1, 0, 0}, ball, 4, {0, 11.5f, 0}, cyl, 4, 1, {1, 0, 0}, {0, 12, 0}, 0x2, 0x8},
        {"far apart", ColliTestSphereCylinder, {5, 0, 0}, ball, 4, {0, 0, 0}, cyl, 4, 0, {5, 0, 0}, {0, 0, 0}, 0, 0},
        {"above, no vertical overlap", ColliTestSphereCylinder, {1, 13, 0}, ball, 4, {0, 0, 0}, cyl, 4, 0, {1, 13, 0}, {0, 0, 0}, 0, 0},
    };
    RunRoundCases(cases, std::size(cases));
}

TEST_F(ColliRoundTest, CylinderOnCylinderUsesTheTopThreeTenths) {
    const CollisionShape upper = Shape(ColliFormCylinder, 1, 2, 0, {}, Solid4);
    const CollisionShape lower = Shape(ColliFormCylinder, 3, 10, 0, {}, Solid4);
    const RoundCase cases[] = {
        // Bottom 2.5 below the top of the lower one (band 6 units): ends 0.001 below touching.
        {"2.5 below the top", ColliTestCylinderCylinder, {1, 9.5f, 0}, upper, 4, {0, 0, 0}, lower, 4, 1, {1, 11.999f, 0}, {0, 0, 0}, 0x8, 0x2},
        {"5 below the top", ColliTestCylinderCylinder, {1, 7, 0}, upper, 4, {0, 0, 0}, lower, 4, 1, {1, 11.999f, 0}, {0, 0, 0}, 0x8, 0x2},
        // 7 below: outside the band; side contact, overlap 3, k = 1.35.
        {"7 below the top", ColliTestCylinderCylinder, {1, 5, 0}, upper, 4, {0, 0, 0}, lower, 4, 1, {2.35f, 5, 0}, {-1.35f, 0, 0}, 0x4, 0x4},
        // The lower one first: the second cylinder rests on it, 0.001 above.
        {"second on the first", ColliTestCylinderCylinder, {0, 0, 0}, lower, 4, {1, 9.5f, 0}, upper, 4, 1, {0, 0, 0}, {1, 12.001f, 0}, 0x2, 0x8},
    };
    RunRoundCases(cases, std::size(cases));
}

TEST_F(ColliRoundTest, BodyAgainstCylinder) {
    // Body radius 2, half height 5, foot radius 1; cylinder radius 3, half height 2.
    const CollisionShape body = Shape(ColliFormBody, 2, 5, 1);
    const CollisionShape cyl = Shape(ColliFormCylinder, 3, 2, 0, {}, 0x05);
    const RoundCase cases[] = {
        // Bottom at 1.5 under the top 2, within the foot radius: set 0.01 below the top.
        {"standing", ColliTestBodyCylinder, {3, 1.5f, 0}, body, 4, {0, 0, 0}, cyl, 4, 1, {3, 1.99f, 0}, {0, 0, 0}, 0x8, 0x2},
        // Too far out to stand on it (4.5 > 1 + 3), too low for a side contact.
        {"beside a low cylinder", ColliTestBodyCylinder, {4.5f, 1.5f, 0}, body, 4, {0, 0, 0}, cyl, 4, 0, {4.5f, 1.5f, 0}, {0, 0, 0}, 0, 0},
        // Top 1.5 above the cylinder's bottom: pushed down to 0.01 below it.
        {"cylinder on the body", ColliTestBodyCylinder, {1, -10.5f, 0}, body, 4, {0, 0, 0}, cyl, 4, 1, {1, -11.99f, 0}, {0, 0, 0}, 0x2, 0x8},
        // Side: gap 4 - 2 - 3 = -1, k = 0.9, half of it applied; the cylinder stays.
        {"side", ColliTestBodyCylinder, {4, -3, 0}, body, 4, {0, 0, 0}, cyl, 4, 1, {4.45f, -3, 0}, {0, 0, 0}, 0x4, 0x4},
    };
    RunRoundCases(cases, std::size(cases));
}

TEST_F(ColliRoundTest, BodyAgainstBodySharesTheSeparationBySpeed) {
    const CollisionShape body = Shape(ColliFormBody, 2, 5, 1, {0, 5, 0}, 0x01);
    struct Case {
        const char* what;
        float speed1, speed2;
        float push1, push2; // along x
    };
    const Case cases[] = {
        {"one moving at 3, one still", 3, 0, 1.0f, 0.0f},
        {"both still", 0, 0, 0.5f, -0.5f},
        {"1 and 3", 1, 3, 0.25f, -0.75f},
    };
    for (const Case& c : cases) {
        Task* a = MakeObject({3, 0, 0}, {body}, 0);
        Task* b = MakeObject({0, 0, 0}, {body}, 0);
        EXPECT_TRUE(odytest::MakePlayerOf(a, 0));
        EXPECT_TRUE(odytest::MakePlayerOf(b, 1));
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {c.speed1, 0, 0};
        PlayerVelocityOf(PlayerVelocityWorks[1])->velocity = {0, 0, c.speed2};
        ColliTestBodyBody(a, Sh(a), b, Sh(b));
        SCOPED_TRACE(c.what);
        ExpectVec(*PlayerCollisionPush(0), c.push1, 0, 0);
        ExpectVec(*PlayerCollisionPush(1), c.push2, 0, 0);
        ExpectVec(PosOf(a), 3, 0, 0);
        TaskFree(a);
        TaskFree(b);
        PlayerSystemInit();
    }
    // Bodies of objects record the contact and damage but move neither.
    Task* a = MakeObject({3, 0, 0}, {body}, 4);
    Task* b = MakeObject({0, 0, 0}, {body}, 4);
    ColliTestBodyBody(a, Sh(a), b, Sh(b));
    EXPECT_EQ(Rec(a)->hitCount, 1);
    ExpectVec(PosOf(a), 3, 0, 0);
    ExpectVec(PosOf(b), 0, 0, 0);
}

} // namespace
