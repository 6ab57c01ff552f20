/*
 * Checks how loose objects fall, rest, are carried and meet land, and how their helper tasks come
 * and go. The motion tests build a task with Loose, call the physics step by hand and read
 * velocity and position back. The land tests skip tasks altogether: they fill the probe sides of a
 * bare ComObjWork and call the floor, ceiling and wall steps on local vectors. The last group
 * watches the list of dynamic land gain and lose entries as a solid model is set up, run and
 * freed. Tasks and global lists are shared state, so they are cleared around each task-based test.
 */
#include "src/OBJECT/ObjectPhysics.h"

#include "src/Enemy/Enemy.h"

#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/PlayerSupport.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Reset runs both before and after each test, so a test may end with its tasks still alive, and
// one that stops at a failed ASSERT leaves nothing for the next. Tasks are freed before the
// deferred memory is released and the lists are cleared.
class ComObjTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        LandPolyReset();
        GameFreeze = 0;
        ComObjListsClear();
    }
    // A physics object at `at` (no land below it), resting allowed.
    static Task* Loose(KwVector at = {0, 500, 0}, std::uint8_t mode = 0) {
        // The task is made with velocity work because V reads and writes it; the position is
        // filled in before ComObjPhysSetup, so the set-up already finds the object at its place.
        Task* t = TaskCreateWithWork(2, "Loose", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
        t->work->position = {at.x, at.y, at.z};
        ComObjPhysSetup(t, nullptr, nullptr, 0, mode);
        return t;
    }
    // Returns a reference into the task's own velocity work, so assigning to V(t) changes what the
    // next step starts from.
    static KwVector& V(Task* t) { return *TaskWorkView<KwVector>(t->velocityWork); }
};

TEST_F(ComObjTest, ADroppedObjectGainsDampedSpeedUpToTheLimit) {
    Task* t = Loose();
    // With ComObjMayRest left on, a still and untouched object would simply stay where it is and
    // gravity would never begin.
    ComObjWorkOf(t)->flags &= ~ComObjMayRest;
    float expected = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const float y = t->work->position.y;
        ComObjPhysMove(t);
        // Gravity is added first, then damping, then the limit: the first step gives -0.08 * 0.997
        // = -0.07976, the second (-0.07976 - 0.08) * 0.997 = -0.1593. The limit of -2.45 is met
        // after some 33 steps, well inside the 60 run here.
        expected = std::fmax((expected - 0.08f) * 0.997f, -2.45f);
        ASSERT_NEAR(V(t).y, expected, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(t->work->position.y, y + expected, 1e-3f);
    }
    EXPECT_FLOAT_EQ(V(t).y, -2.45f) << "never faster than 2.45 per frame";

    Task* slow = Loose();
    ComObjWorkOf(slow)->flags = (ComObjWorkOf(slow)->flags & ~ComObjMayRest) | ComObjSlowMotion;
    ComObjPhysMove(slow);
    // Slow motion acts twice: gravity is 0.016 instead of 0.08, and the position takes only half
    // of the resulting velocity, about 0.008 in this step.
    EXPECT_NEAR(V(slow).y, -0.016f * 0.997f, 1e-6f);
    EXPECT_NEAR(slow->work->position.y, 500.0f - 0.5f * 0.016f * 0.997f, 1e-4f) << "half the velocity";
}

TEST_F(ComObjTest, ARestingObjectStaysUntilTouchedThenGetsANudge) {
    Task* t = Loose();
    CollisionRecord* rec = t->work->collision;
    ASSERT_NE(rec, nullptr);
    for (int i = 0; i < 5; ++i) ComObjPhysMove(t);
    EXPECT_EQ(t->work->position.y, 500.0f) << "still and untouched: no gravity, no probe";
    EXPECT_EQ(V(t).y, 0.0f);
    // The touch is set for a single step and taken away again, so whatever the following step does
    // can only come from the touch remembered in savedFlags.
    rec->flags |= ColliRecMoved;
    ComObjPhysMove(t);
    rec->flags &= static_cast<std::uint16_t>(~ColliRecMoved);
    // Touched: it falls one step, and the step records the touch.
    EXPECT_TRUE(ComObjWorkOf(t)->savedFlags & 0x8000);
    // Back to a standstill, so the next result owes nothing to the speed gained in the step
    // before. Plain gravity would give -0.07976 from here; -0.264 shows the nudge.
    V(t) = {0, 0, 0};
    ComObjPhysMove(t);
    EXPECT_FLOAT_EQ(V(t).y, -0.264f) << "a still object touched last step is nudged down";
}

TEST_F(ComObjTest, OnTheGroundSmallUpwardSpeedIsRemoved) {
    struct Case {
        float vy, after;
    };
    // On the ground no gravity is added: 0.3 upward moves the object by 0.3 * 0.997 = 0.2991. An
    // upward 0.2 is dropped altogether, and a downward 0.5 comes out as 0.4985 upward. The limit
    // for dropping lies between the two upward cases.
    for (const Case c : {Case{0.2f, 0.0f}, Case{0.3f, 0.3f * 0.997f}, Case{-0.5f, 0.5f * 0.997f}}) {
        Task* t = Loose();
        ComObjWork* w = ComObjWorkOf(t);
        w->flags = (w->flags | ComObjOnGround) & ~ComObjMayRest;
        V(t) = {0, c.vy, 0};
        // No land under it: only the integration moves it.
        ComObjPhysMove(t);
        EXPECT_NEAR(t->work->position.y - 500.0f, c.after, 1e-5f) << c.vy;
        TaskFree(t);
    }
}

TEST_F(ComObjTest, CarriedObjectsStraightenAndTimeStopFreezesOthers) {
    Task* t = Loose();
    Task* player = odytest::MakePlayer(0);
    // The carry has two halves that must agree: the player's heldObject names the task, and the
    // task's own flags say it is carried. Both are undone together further down.
    CharacterWorkOf(player)->heldObject = t;
    t->work->flags |= ComObjCarried;
    t->work->rotation[0] = 0x4000;
    V(t) = {1, 1, 1};
    ComObjPhysExec(t);
    // A tenth of the tilt goes each step: 0x4000 is 16384, times 0.9 is 14745.6, cut to 14745.
    EXPECT_EQ(t->work->rotation[0], static_cast<std::int32_t>(0x4000 * 0.9f));
    EXPECT_EQ(V(t).x, 0.0f);
    EXPECT_EQ(t->work->subMode, 0) << "carried by player 0";
    EXPECT_EQ(t->child->work->mode, 1) << "the collision child stops while carried";

    GameFreeze = 1;
    ComObjPhysMove(t);  // carried during the time stop: keeps moving afterwards
    t->work->flags &= static_cast<std::uint16_t>(~ComObjCarried);
    CharacterWorkOf(player)->heldObject = nullptr;
    Task* other = Loose({50, 500, 0});
    ComObjWorkOf(other)->flags &= ~ComObjMayRest;
    // Resting is switched off for both objects, so if one stands still in the next steps it is the
    // time stop that holds it.
    ComObjWorkOf(t)->flags &= ~ComObjMayRest;
    ComObjPhysMove(t);
    ComObjPhysMove(other);
    EXPECT_LT(t->work->position.y, 500.0f) << "carried during the stop, so it moves";
    EXPECT_EQ(other->work->position.y, 500.0f) << "created before the stop: stands still";
    GameFreeze = 0;
    // The first step after the stop has to clear the mark, or a later stop would let this object
    // move although nobody carried it then.
    ComObjPhysMove(t);
    EXPECT_FALSE(ComObjWorkOf(t)->flags & ComObjCarriedInTimeStop);
}

TEST_F(ComObjTest, PressersAndStackEntriesLeaveWithTheirOwners) {
    Task* a = Loose();
    Task* b = Loose({0, 0, 0}, ComObjModeNoPresser);
    int pressers = 0;
    for (const TaskVector* p : SwitchPresserList) pressers += p != nullptr;
    EXPECT_EQ(pressers, 1) << "mode 0x40 enters no presser";
    // The list holds the address of the position inside the task's work, not a copy, so an entry
    // that outlived its task would point at freed memory.
    EXPECT_EQ(SwitchPresserList[0], &a->work->position);
    TaskFree(a);
    TaskFree(b);
    for (const TaskVector* p : SwitchPresserList) EXPECT_EQ(p, nullptr);

    Task* box = TaskCreateWithWork(2, "Stacked", EmptyFunc, TaskWithWork);
    // The stack list holds task pointers as well; this destructor takes the box out when TaskFree
    // ends it.
    box->destructor = ComObjStackUnregister;
    EXPECT_EQ(ComObjStackRegister(box), 1);
    TaskFree(box);
    for (Task* s : ComObjStackList) EXPECT_EQ(s, nullptr);
}

TEST_F(ComObjTest, StackLowerReachesOnlyBoxesAboveWithinEightUnits) {
    struct Case {
        float dx, dy;
        bool lowered;
    };
    // The side distance is exclusive: 7.9 is reached, 8 is not. The height has a lower bound
    // between 11 and 11.5, which keeps a box at about the same level from being lowered.
    const Case cases[] = {{0, 20, true}, {7.9f, 20, true}, {8, 20, false}, {0, 11, false}, {0, 11.5f, true}};
    for (const Case& c : cases) {
        Task* box = TaskCreateWithWork(2, "Stacked", EmptyFunc, TaskWithWork);
        box->destructor = ComObjStackUnregister;
        box->work->position = {c.dx, c.dy, 0};
        SetStatus status = {};
        box->setStatus = &status;
        ASSERT_EQ(ComObjStackRegister(box), 1);
        const KwVector at = {0, 0, 0};
        ComObjStackLower(&at);
        // One call leaves a drop of 20 in scale.y and counts one level in the status; a box out of
        // reach keeps both at 0.
        EXPECT_EQ(box->work->scale.y, c.lowered ? 20.0f : 0.0f) << c.dx << "," << c.dy;
        EXPECT_EQ(status.state, c.lowered ? 1 : 0);
        // The status is a local of this loop, so the box lets go of it before being freed.
        box->setStatus = nullptr;
        TaskFree(box);
    }
    // Placed again after its stack dropped two levels: it starts 40 lower.
    Task* box = TaskCreateWithWork(2, "Stacked", EmptyFunc, TaskWithWork);
    box->destructor = ComObjStackUnregister;
    SetStatus status = {};
    // Each level counted in the status is worth 20 units, so registering at 100 gives 100 - 2 * 20
    // = 60.
    status.state = 2;
    box->setStatus = &status;
    box->work->position = {0, 100, 0};
    ComObjStackRegister(box);
    EXPECT_EQ(box->work->position.y, 60.0f);
    // This box lives until the fixture's Reset, when the local status is already out of scope, so
    // the pointer must not stay in the task.
    box->setStatus = nullptr;
}

TEST_F(ComObjTest, AnObjectWithoutItsRecordEnds) {
    Task* t = TaskCreateWithWork(2, "Loose", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
    // ComObjPhysSetup is skipped on purpose, since it would give the task its record; the exec and
    // destructor are therefore set by hand.
    t->exec = ComObjPhysExec;
    t->destructor = ComObjPhysDestruct;
    ComObjPhysExec(t);
    EXPECT_TRUE(TaskIsDying(t)) << "no record: the object ends and is placed again later";
}

TEST_F(ComObjTest, PlaySeKindFiveLeavesAShortLivedTask) {
    const float at[3] = {0, 0, 0};
    ComObjPlaySe(5, at);
    Task* found = nullptr;
    // The level's tasks form a ring, so the walk stops when next leads back to the head; a plain
    // test for null would never end. An empty level has a null head and skips the loop.
    for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        if (t->exec == dmyEnemy) found = t;
    ASSERT_NE(found, nullptr);
    EXPECT_GE(found->work->timer, 4);
    EXPECT_LE(found->work->timer, 11);
    // The bound of 60 turns a task that never ends into a failed check instead of a hang, and no
    // call is made once it is dying.
    for (int i = 0; i < 60 && !TaskIsDying(found); ++i) dmyEnemy(found);
    EXPECT_TRUE(TaskIsDying(found)) << "it ends once its sub-mode has run out";
}

// ---- Land step --------------------------------------------------------------------------

class ComObjLandTest : public ::testing::Test {
protected:
    // The land steps need only the work block, so no task exists here and nothing but TearDown
    // frees it.
    void SetUp() override { w = ComObjWorkAlloc(&origin); }
    void TearDown() override { MemFree(w, "test", 1); }
    KwVector origin = {0, 0, 0};
    ComObjWork* w = nullptr;
    // Builds one probe side from a plane's coordinate along its axis and its normal. A side left
    // as {} means no surface there.
    static LandSurfaceHit Hit(float coordinate, KwVector normal) { return {1, 0, 0, 0, coordinate, normal}; }
};

TEST_F(ComObjLandTest, FloorAndCeilingCases) {
    struct Case {
        const char* what;
        LandSurfaceHit ground, ceiling;
        KwVector v;
        float y;        // position y before
        float yAfter;
        KwVector vAfter;
        std::uint32_t flags;
    };
    // In the first case the ground is 0.5 above the bottom at y = 0: the object rises by 0.15
    // rather than the full depth, keeps 0.7 of its sideways speed, and its fall of 1 turns into a
    // rise of 0.3, the groundBounce set below.
    const Case cases[] = {
        {"resting on the ground", Hit(0.5f, {0, 1, 0}), {}, {1, -1, 1}, 0, 0.15f, {0.7f, 0.3f, 0.7f}, ComObjOnGround},
        {"ground below the bottom", Hit(-1, {0, 1, 0}), {}, {0, -1, 0}, 0, 0, {0, -1, 0}, 0},
        {"a ceiling within the top", {}, Hit(18, {0, -1, 0}), {0, 2, 0}, 0, -0.6f, {0, 0, 0}, ComObjCeiling},
        {"a ceiling facing up is ignored", {}, Hit(18, {0, 0, 1}), {0, 2, 0}, 0, 0, {0, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        // The work block is shared by all the cases, so flags raised by one must be cleared before
        // the next.
        w->flags = 0;
        w->groundBounce = 0.3f;
        w->probe.point = {0, c.y + 5, 0};
        w->probe.side[GroundMinusY] = c.ground;
        w->probe.side[GroundPlusY] = c.ceiling;
        KwVector v = c.v, p = {0, c.y, 0};
        std::int32_t rot[3] = {};
        // Both steps change the same v and p, so each case checks their joint result, including
        // that the step without a surface leaves them alone.
        ComObjHitCeiling(w, &v, &p);
        ComObjHitFloor(w, &v, &p, rot);
        EXPECT_NEAR(p.y, c.yAfter, 1e-5f) << c.what;
        EXPECT_NEAR(v.x, c.vAfter.x, 1e-5f) << c.what;
        EXPECT_NEAR(v.y, c.vAfter.y, 1e-5f) << c.what;
        EXPECT_EQ(w->flags & (ComObjOnGround | ComObjCeiling), c.flags) << c.what;
    }
}

TEST_F(ComObjLandTest, LedgeStopPutsBackThenMovesFreelyOneStep) {
    // Assigning instead of or-ing drops the default flags, among them 0x100, which would make this
    // first step skip the ledge test.
    w->flags = ComObjLedgeStop;
    w->previousPosition = {10, 0, 0};
    w->probe.point = {12, 5, 0};
    w->probe.side[GroundMinusY] = {};
    KwVector v = {2, -1, 0}, p = {12, 0, 0};
    std::int32_t rot[3] = {};
    ComObjHitFloor(w, &v, &p, rot);
    // The object goes back to its previous x of 10 and then 0.8 further against its motion, ending
    // at 9.2. It counts as standing on the ground although the probe found none.
    EXPECT_FLOAT_EQ(p.x, 10 - 0.8f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_TRUE((w->flags & ComObjAtLedge) && (w->flags & ComObjOnGround));
    // The next step skips the ledge test; without ground the object falls.
    v = {2, -1, 0};
    ComObjHitFloor(w, &v, &p, rot);
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_FALSE(w->flags & ComObjOnGround);
    // With default flags (0x100 set) the first step skips the test too.
    ComObjWork* fresh = ComObjWorkAlloc(&origin);
    // Or-ing keeps the default 0x100 here, unlike the assignment at the top of the test.
    fresh->flags |= ComObjLedgeStop;
    fresh->probe.point = {0, 5, 0};
    p = {0, 0, 0};
    v = {1, 0, 0};
    ComObjHitFloor(fresh, &v, &p, rot);
    EXPECT_EQ(v.x, 1.0f);
    MemFree(fresh, "test", 2);
}

TEST_F(ComObjLandTest, WallCases) {
    struct Case {
        const char* what;
        int block;
        LandSurfaceHit hit;
        KwVector v;
        float xAfter;   // position x after (probe point at x = 0, position at x = 0)
        float vxAfter;
        bool wall;
    };
    // In the first case the point is 4 from the wall, so it overlaps the radius by 10 - 4 = 6 and
    // one step takes out 0.35 of that, 2.1. A point behind the plane is moved the whole way at
    // once. Speed into a wall comes back at 0.6 of its size.
    const Case cases[] = {
        // A wall at x = -4 facing +x holds the probe point 4 inside its radius 10: d = 4 >= 0, push.
        {"pushed out", GroundMinusX, Hit(-4, {1, 0, 0}), {-1, 0, 0}, 0.35f * 6, 0.6f, true},
        {"exactly R away: no push, still a bounce", GroundMinusX, Hit(-10, {1, 0, 0}), {-1, 0, 0}, 0, 0.6f, true},
        {"along the wall: no bounce", GroundMinusX, Hit(-10, {1, 0, 0}), {0, 0, 1}, 0, 0, true},
        {"facing away", GroundMinusX, Hit(-4, {-1, 0, 0}), {-1, 0, 0}, 0, -1, false},
        // Inside: the probe point lies behind the wall plane x = 3 facing +x by 3.
        {"inside: onto the plane", GroundMinusX, Hit(3, {1, 0, 0}), {-1, 0, 0}, 3, 0.6f, true},
    };
    for (const Case& c : cases) {
        w->flags = 0;
        // Clears every side, so a wall from an earlier case cannot push in this one.
        for (LandSurfaceHit& s : w->probe.side) s = {};
        w->probe.point = {0, 5, 0};
        w->probe.side[c.block] = c.hit;
        KwVector v = c.v, p = {0, 0, 0};
        std::int32_t rot[3] = {};
        ComObjHitWall(w, &p, rot, &v);
        EXPECT_NEAR(p.x, c.xAfter, 1e-5f) << c.what;
        EXPECT_NEAR(v.x, c.vxAfter, 1e-5f) << c.what;
        EXPECT_EQ((w->flags & ComObjWall) != 0, c.wall) << c.what;
    }
}

TEST_F(ComObjLandTest, OfTwoWallsHoldingThePointTheShallowerWins) {
    w->flags = 0;
    w->probe.point = {0, 5, 0};
    w->probe.side[GroundMinusX] = Hit(3, {1, 0, 0});    // 3 deep
    w->probe.side[GroundPlusZ] = Hit(-2, {0, 0, -1});   // 2 deep
    KwVector v = {0, 0, 0}, p = {0, 0, 0};
    std::int32_t rot[3] = {};
    ComObjHitWall(w, &p, rot, &v);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f) << "no other wall pushes after the candidate";
    EXPECT_FLOAT_EQ(p.y, 5.0f) << "the probe point on the plane lifts the object by the probe height";
}

// ---- Child parts ----------------------------------------------------------------------

TEST_F(ComObjTest, LandSizeClassBounds) {
    struct Case {
        float radius;
        std::uint32_t sizeClass;
    };
    // Smaller radii get larger class values. 85 and 86 lie on either side of one limit, and 180
    // and 190 on either side of another.
    for (const Case c : {Case{180, 0x20000000u}, Case{190, 0}, Case{85, 0x40000000u}, Case{15, 0x60000000u},
                         Case{86, 0x20000000u}}) {
        EXPECT_EQ(ComObjLandSizeClass(c.radius), c.sizeClass) << c.radius;
    }
}

TEST_F(ComObjTest, BoxChildTurnsItsBoxAndSitsBehindTheParent) {
    Task* parent = TaskCreateWithWork(2, "Parent", EmptyFunc, TaskWithWork);
    parent->work->position = {100, 0, 0};
    const float half[3] = {10, 5, 2};
    const std::int32_t straight[3] = {0, 0, 0};
    Task* a = ComObjColliBoxChildCreate(parent, straight, half);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->work->scale.x, 10);
    EXPECT_FLOAT_EQ(a->work->scale.z, 2);
    EXPECT_NEAR(a->work->position.z, -30, 1e-4f);
    EXPECT_NEAR(a->work->position.x, 100, 1e-4f);
    EXPECT_EQ(a->work->objectClass, 0x17);
    // 0x4000 is a quarter turn about y, so the half sizes along x and z change places (10 and 2
    // become 2 and 10) and the offset of 30 moves from z to x.
    const std::int32_t turned[3] = {0, 0x4000, 0};
    Task* b = ComObjColliBoxChildCreate(parent, turned, half);
    EXPECT_NEAR(b->work->scale.x, 2, 1e-4f);
    EXPECT_NEAR(b->work->scale.z, 10, 1e-4f);
    EXPECT_NEAR(std::fabs(b->work->position.x - 100), 30, 1e-3f);
    EXPECT_NEAR(b->work->position.z, 0, 1e-3f);
    TaskFree(parent);
}

TEST_F(ComObjTest, HitChildReportsItsBitsAndTheAttacker) {
    struct Case {
        std::int8_t attacker;
        std::uint8_t bits;
    };
    // Index 3 in mode 1: bit 6 for the hit, bit 7 when player 1 hit it; nobody (-1) sets no player bit.
    for (const Case c : {Case{1, 0xC0}, Case{0, 0x40}, Case{-1, 0x40}}) {
        Task* parent = TaskCreateWithWork(2, "Parent", EmptyFunc, TaskWithWork);
        parent->work->subMode = 0x80;
        const KwVector at = {0, 0, 0};
        Task* child = ComObjHitChildCreateIdx(parent, &at, 3, nullptr);
        child->work->mode = 1;
        EnemyWorkOf(child)->attackerPlayer = c.attacker;
        // The hit is set by hand, so no collision pass has to run before the child looks for it.
        child->work->flags |= 0x4;
        ComObjHitChildExec(child);
        EXPECT_EQ(parent->work->subMode, c.bits) << int(c.attacker);
        EXPECT_TRUE(TaskIsDying(child));
        TaskFree(parent);
    }
}

TEST_F(ComObjTest, CollisionChildRegistersOnlyWhileItsTimerIsZero) {
    // Static storage keeps the shape valid for as long as a task may refer to it.
    static CollisionShape shape = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 5, 0, 0, 0, 0, 0, 0};
    Task* parent = TaskCreateWithWork(2, "Parent", EmptyFunc, TaskWithWork);
    Task* child = ComObjColliChildCreate(parent, &shape, 1, 0);
    ASSERT_NE(child, nullptr);
    // Counts are compared with this starting value, so entries already in the list do not matter.
    const int before = ColliListCount[4];
    child->work->timer = 1;
    ComObjColliChildExec(child);
    EXPECT_EQ(ColliListCount[4], before);
    child->work->timer = 0;
    ComObjColliChildExec(child);
    EXPECT_EQ(ColliListCount[4], before + 1);
    TaskFree(parent);
}

} // namespace

namespace {

// A 20 x 20 plate (radius 15) as the solid model of a land object.
struct SolidPlate {
    std::unique_ptr<basicbuild::BasicModelData> model = basicbuild::Build(chunkbuild::BasicPlateModel(10.0f));
    // The node is built from the model, so it must be declared after it: members are initialised
    // in order of declaration, and the other way round it would read a pointer not yet set.
    KwObject node = basicbuild::Node(&model->model);
};

// Gives the number of entries rather than a yes or no, so an owner entered twice shows up as 2.
int EntriesOf(const Task* owner) {
    int n = 0;
    for (int i = 0; i < DynamicLandCount; ++i) n += DynamicLandList[i].owner == owner;
    return n;
}

class ComObjSolidTest : public ComObjTest {
protected:
    void SetUp() override {
        // The base set-up frees every task, so it has to come before the player is made. The
        // player then waits at z = 500, out of reach of a model at the origin.
        ComObjTest::SetUp();
        LandBuffersAlloc();
        DynamicLandCount = 0;
        player = odytest::MakePlayer(0);
        static CollisionShape body = {0, ColliFormSphere, 0x70, 0, 0, {0, 5, 0}, 5, 0, 0, 0, 0, 0, 0};
        ColliInit(player, &body, 1, 0);
        player->work->position = {0, 0, 500};
    }
    void TearDown() override {
        // Tasks go first: their destructors take entries out of the land list, which must happen
        // before the land buffers are freed.
        ComObjTest::TearDown();
        LandBuffersFree();
    }
    Task* player = nullptr;
    SolidPlate plate;
};

TEST_F(ComObjSolidTest, ASolidModelIsLandFromItsSetUpToItsDestructor) {
    Task* t = TaskCreateWithWork(2, "Solid", EmptyFunc, TaskWithWork);
    t->work->position = {0, 0, 0};
    ASSERT_EQ(ComObjLandSetup(t, &plate.node, 0), 1);
    EXPECT_EQ(EntriesOf(t), 1) << "solid from the first frame";
    // The low bit is joined with the class that ComObjLandSizeClass gives for radius 15.
    EXPECT_EQ(ComObjLandRecordOf(t)->landFlags, 1u | 0x60000000u) << "radius 15: r = 30, the smallest class";
    ComObjLandExec(t);
    EXPECT_EQ(EntriesOf(t), 1) << "nobody near: an ordinary solid model keeps its entry";
    TaskFree(t);
    EXPECT_EQ(EntriesOf(t), 0);
}

TEST_F(ComObjSolidTest, AModelTiedToNearbyPlayersIsLandOnlyWhileOneIsNear) {
    Task* t = TaskCreateWithWork(2, "Solid", EmptyFunc, TaskWithWork);
    t->work->position = {0, 0, 0};
    // 0x80 goes into the work's mode as well as into the set-up call; with it the set-up enters no
    // land, and each exec decides anew from the players' distance.
    t->work->mode = 0x80;
    ASSERT_EQ(ComObjLandSetup(t, &plate.node, 0x80), 1);
    EXPECT_EQ(EntriesOf(t), 0);
    player->work->position = {0, 0, 5};
    ComObjLandExec(t);
    EXPECT_EQ(EntriesOf(t), 1) << "a player within reach: solid";
    ComObjLandExec(t);
    EXPECT_EQ(EntriesOf(t), 1) << "entered once";
    player->work->position = {0, 0, 500};
    ComObjLandExec(t);
    EXPECT_EQ(EntriesOf(t), 0) << "gone once nobody is near";
    // The player comes back so that the model is solid when freed; otherwise the last check would
    // hold without the destructor doing anything.
    player->work->position = {0, 0, 5};
    ComObjLandExec(t);
    TaskFree(t);
    EXPECT_EQ(EntriesOf(t), 0) << "and with the destructor";
}

} // namespace
