// Box pair tests against hand-computed cases.
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

class ColliBoxTest : public WorldTest {};

// A box of half sizes 5 x 1 x 5 at the origin (top 1, bottom -1).
const CollisionShape FlatBox = Shape(ColliFormBox, 5, 1, 5);

TEST_F(ColliBoxTest, SphereAgainstBox) {
    struct Case {
        const char* what;
        KwVector pos;
        Angle boxYaw;
        int hits;
        KwVector end;
        std::uint16_t flags1;
        KwVector push; // checked for side contacts
    };
    const Case cases[] = {
        // 0.5 deep in the top (inside the lower two fifths): lifted to 0.01 below the top.
        {"0.5 deep", {0, 1.5f, 0}, 0, 1, {0, 1.99f, 0}, 0x8, {}},
        // 1.5 deep: a side contact, out of the -x side to -(5 + 1) + 0.001.
        {"1.5 deep at -x", {-5.5f, 0.5f, 0}, 0, 1, {-5.999f, 0.5f, 0}, 0x4, {-1, 0, 0}},
        // Near a corner: the enlarged rectangle has square corners (1.27 from the corner, radius 1).
        {"corner", {5.9f, 0.5f, 5.9f}, 0, 1, {5.999f, 0.5f, 5.9f}, 0x4, {1, 0, 0}},
        {"outside the rectangle", {6.1f, 0.5f, 0}, 0, 0, {6.1f, 0.5f, 0}, 0, {}},
        // The box's bottom 0.5 below the sphere's top: pushed down to 0.01 below it.
        {"under", {0, -1.5f, 0}, 0, 1, {0, -1.99f, 0}, 0x2, {}},
        // A quarter-turned box (half sizes 5 x 1 x 2): its local +z side faces world +x,
        // the sphere leaves through it to 2 + 1 - 0.001.
        {"turned box", {0, 0.5f, -1.5f}, 0x4000, 1, {2.999f, 0.5f, -1.5f}, 0x4, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Task* s = MakeObject(c.pos, {Shape(ColliFormSphere, 1)}, 0);
        CollisionShape box = FlatBox;
        box.solidMask = 0x01;
        box.c = c.boxYaw ? 2.0f : 5.0f;
        Task* b = MakeObject({}, {box}, 4);
        b->work->rotation[1] = c.boxYaw;
        ColliTestSphereBox(s, Sh(s), b, Sh(b));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(s)->hitCount, c.hits);
        ExpectVec(PosOf(s), c.end.x, c.end.y, c.end.z, 1e-3f);
        EXPECT_EQ(Rec(s)->flags & 0x0E, c.flags1);
        if (c.flags1 == 0x4) ExpectVec(Rec(s)->pushVector, c.push.x, c.push.y, c.push.z, 1e-3f);
        ExpectVec(PosOf(b), 0, 0, 0);
        TaskFree(s);
        TaskFree(b);
    }
}

TEST_F(ColliBoxTest, SphereKeepsItsOffsetACylinderOwnerLandsOnTheSide) {
    CollisionShape box = FlatBox;
    box.solidMask = 0x04;
    // Sphere 2 to the right of its owner: the owner keeps that offset.
    Task* s = MakeObject({-7.5f, 0.5f, 0}, {Shape(ColliFormSphere, 1, 0, 0, {2, 0, 0})}, 4);
    Task* b = MakeObject({}, {box}, 4);
    ColliTestSphereBox(s, Sh(s), b, Sh(b));
    ExpectVec(PosOf(s), -7.999f, 0.5f, 0, 1e-3f);
    // The same offset on a cylinder: the owner itself lands on the snapped point.
    Task* c = MakeObject({-7.5f, 0, 0}, {Shape(ColliFormCylinder, 1, 3, 0, {2, 0, 0})}, 4);
    ColliTestCylinderBox(c, Sh(c), b, Sh(b));
    ExpectVec(PosOf(c), -5.999f, 0, 0, 1e-3f);
}

struct BodyBoxRig {
    Task* body;
    Task* box;
};

// Body radius 1, half height 2, foot radius 0.5 (kind 0); box 5 x 1 x 5 at the origin.
BodyBoxRig MakeBodyBox(KwVector pos, bool player, KwVector prev, std::uint8_t form = ColliFormBox) {
    BodyBoxRig rig;
    rig.body = MakeObject(pos, {Shape(ColliFormBody, 1, 2, 0.5f)}, 0);
    CollisionShape box = FlatBox;
    box.form = form;
    box.solidMask = 0x01;
    rig.box = MakeObject({}, {box}, 4);
    if (player) {
        EXPECT_TRUE(odytest::MakePlayerOf(rig.body, 0));
        odytest::PlayerHistoryPush(0, prev);
        odytest::PlayerHistoryPush(0, pos);
    }
    return rig;
}

TEST_F(ColliBoxTest, BodyAgainstBox) {
    struct Case {
        const char* what;
        KwVector pos;
        bool player;
        KwVector prev;
        int hits;
        KwVector end;
        std::uint16_t flags1;
    };
    const Case cases[] = {
        // Fell from 10 to -1.9 in one update: the previous centre was above the top,
        // so it lands 0.01 below the top although its centre is inside the box now.
        {"fast fall onto a thin box", {0, -1.9f, 0}, true, {0, 10, 0}, 1, {0, 0.99f, 0}, 0x8},
        // The same place without a previous position: pushed out of the nearest (+x) side.
        {"same place, no path", {0, -1.9f, 0}, false, {}, 1, {5.999f, -1.9f, 0}, 0x4},
        // Walking diagonally into the corner: crosses the -x plane and the -z plane within the
        // edges (exactly at the corner), two contacts, the z side's point wins.
        {"diagonal corner", {-5, -2, -5}, true, {-7, -2, -7}, 2, {-6, -2, -5.999f}, 0x4},
        // A path lying on the -x side plane with no motion across it: no crossing (no division by 0).
        {"path along a side plane", {-6, -2, -8}, true, {-6, -2, -10}, 0, {-6, -2, -8}, 0},
        // The box's bottom just under the body's top: an object's body is flagged, not moved.
        {"box on an object's body", {0, -4.5f, 0}, false, {}, 1, {0, -4.5f, 0}, 0x2},
    };
    for (const Case& c : cases) {
        BodyBoxRig rig = MakeBodyBox(c.pos, c.player, c.prev);
        ColliTestBodyBox(rig.body, Sh(rig.body), rig.box, Sh(rig.box));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(rig.body)->hitCount, c.hits);
        EXPECT_EQ(Rec(rig.box)->hitCount, c.hits);
        ExpectVec(PosOf(rig.body), c.end.x, c.end.y, c.end.z, 1e-3f);
        EXPECT_EQ(Rec(rig.body)->flags & 0x0E, c.flags1);
        TaskFree(rig.body);
        TaskFree(rig.box);
        PlayerSystemInit();
    }
}

TEST_F(ColliBoxTest, BodyBoxSideResultsAndPlayerPushUnderTheBox) {
    // Diagonal corner: push vector of the z side; the corrected place becomes the newest history entry.
    BodyBoxRig rig = MakeBodyBox({-5, -2, -5}, true, {-7, -2, -7});
    ColliTestBodyBox(rig.body, Sh(rig.body), rig.box, Sh(rig.box));
    ExpectVec(Rec(rig.body)->pushVector, 0, 0, -1);
    odytest::PlayerHistoryPush(0, {});
    KwVector prev;
    ASSERT_TRUE(PlayerGetHistory(0, 1, &prev, nullptr));
    ExpectVec(prev, -6, -2, -5.999f, 1e-3f);
    TaskFree(rig.body);
    TaskFree(rig.box);
    PlayerSystemInit();
    // A player's body under the box gets only the y of its collision push: (-1 + 0.01) - (-0.5).
    rig = MakeBodyBox({0, -4.5f, 0}, true, {0, -4.5f, 0});
    *PlayerCollisionPush(0) = {3, 0, 4};
    ColliTestBodyBox(rig.body, Sh(rig.body), rig.box, Sh(rig.box));
    ExpectVec(*PlayerCollisionPush(0), 3, -0.49f, 4);
    ExpectVec(PosOf(rig.body), 0, -4.5f, 0);
    EXPECT_EQ(Rec(rig.box)->hits[0].flags & 3, 1) << "the box stands on the body";
    EXPECT_EQ(Rec(rig.body)->hits[0].flags & 3, 2);
}

TEST_F(ColliBoxTest, BodyAgainstAlignedBoxInTheFrameOfEachUpAxis) {
    struct Case {
        const char* what;
        int upAxis;
        CollisionShape box;
        KwVector pos;
        KwVector end;
        std::uint16_t flags1;
    };
    // The body's bottom 0.5 under the box's "top" face along the up axis: set 0.001 above it.
    const Case cases[] = {
        {"+y stands on y = 1", 3, Shape(ColliFormAlignedBox, 5, 1, 5), {0, 0.5f, 0}, {0, 0.999f, 0}, 0x8},
        {"-y stands on y = -1", 2, Shape(ColliFormAlignedBox, 5, 1, 5), {0, -0.5f, 0}, {0, -0.999f, 0}, 0x8},
        {"-x stands on x = -1", 0, Shape(ColliFormAlignedBox, 1, 5, 5), {-0.5f, 0, 0}, {-0.999f, 0, 0}, 0x8},
        {"+z stands on z = 1", 5, Shape(ColliFormAlignedBox, 5, 5, 1), {0, 0, 0.5f}, {0, 0, 0.999f}, 0x8},
        {"unknown code counts as +y", 9, Shape(ColliFormAlignedBox, 5, 1, 5), {0, 0.5f, 0}, {0, 0.999f, 0}, 0x8},
        // Deep inside at the centre: out of the +x side of the frame to 5 + 1 - 0.001.
        {"+y side", 3, Shape(ColliFormAlignedBox, 5, 1, 5), {0, -1.5f, 0}, {5.999f, -1.5f, 0}, 0x4},
        // Top 1.5 above the bottom face: moved down so that its top meets it.
        {"+y under", 3, Shape(ColliFormAlignedBox, 5, 1, 5), {0, -4.5f, 0}, {0, -5, 0}, 0x2},
    };
    for (const Case& c : cases) {
        CollisionUpAxis = c.upAxis;
        Task* body = MakeObject(c.pos, {Shape(ColliFormBody, 1, 2, 0.5f)}, 0);
        CollisionShape box = c.box;
        box.solidMask = 0x01;
        Task* b = MakeObject({}, {box}, 4);
        ColliTestBodyAlignedBox(body, Sh(body), b, Sh(b));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rec(body)->hitCount, 1);
        ExpectVec(PosOf(body), c.end.x, c.end.y, c.end.z, 1e-3f);
        EXPECT_EQ(Rec(body)->flags & 0x0E, c.flags1);
        TaskFree(body);
        TaskFree(b);
    }
    // Along a side plane without motion across it: no contact, no division by zero.
    CollisionUpAxis = 3;
    Task* body = MakeObject({-6, -2, -8}, {Shape(ColliFormBody, 1, 2, 0.5f)}, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(body, 0));
    odytest::PlayerHistoryPush(0, {-6, -2, -10});
    odytest::PlayerHistoryPush(0, {-6, -2, -8});
    CollisionShape box = Shape(ColliFormAlignedBox, 5, 1, 5);
    Task* b = MakeObject({}, {box}, 4);
    ColliTestBodyAlignedBox(body, Sh(body), b, Sh(b));
    EXPECT_EQ(Rec(body)->hitCount, 0);
    ExpectVec(PosOf(body), -6, -2, -8);
}

} // namespace
