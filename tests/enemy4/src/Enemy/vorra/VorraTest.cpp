/*
 * Checks the Vorra enemy by placing one as a task, moving the player in or out of its range and
 * stepping frame by frame, then reading back its mode, motion, collision shapes and the tasks it
 * spawned. Place runs the setup step itself, so a test sees a finished Vorra before the first
 * Step. The arm, fuse, eye beam and shimmer routines are also called directly, partly on zeroed
 * structures, so their numbers can be checked apart from the rest of the enemy. Loops that place
 * several Vorras either free each one or call Reset and make a new player between cases.
 */
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/set/SetStatus.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using weapontest::WeaponTest;

class VorraTest : public WeaponTest {
public:
    // A Vorra as the placement makes it: kind in scale X, the words of
    // rotation X and Z, beam speed or blobs in scale Y, near range - 60 in
    // scale Z; its first step sets it up.
    static Task* Place(float kind, std::int32_t rotX, std::int32_t rotZ, float scaleY, float scaleZ,
                       KwVector at = {0.0f, 0.0f, 0.0f}, SetStatus* status = nullptr) {
        Task* t = TaskCreateWithWork(2, "E VORRA", VorraExec, TaskWithWork);
        if (!t) return nullptr;
        t->setStatus = status;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->rotation[2] = rotZ;
        t->work->scale = {kind, scaleY, scaleZ};
        t->work->position = {at.x, at.y, at.z};
        // Setup reads its settings out of rotation and scale and then clears or reuses them, so
        // those fields must be filled before this call and cannot be read back as settings after
        // it.
        VorraExec(t);
        return t;
    }
    static VorraWork* V(Task* t) { return VorraWorkOf(t); }
    static EnemyWork* E(Task* t) { return EnemyWorkOf(t); }
    // Frames until `done` holds (at most `limit`), -1 when it never does.
    template <class F>
    static int FramesUntil(F done, int limit) {
        // The condition is tested after each step, so the smallest result is 1, even for a
        // condition that already held on entry.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    void TearDown() override {
        // The base tears down first, because a placed task may still hold the address of status_
        // when the test ends.
        WeaponTest::TearDown();
        status_ = {};
    }
    SetStatus status_{};
};

// The kind is the whole part of scale X, so 1.5 gives 1, and values outside the known kinds, here
// 10 and -3, fall back to 0. A radius of -1 in the table means that the radius is not compared.
TEST_F(VorraTest, TheKindPicksBodyCollisionAndFirstMode) {
    struct Case {
        float kind;
        std::uint8_t expectKind, mode;
        std::int8_t entry;
        int shapes;
        float radius;
        std::int16_t word;
    };
    const Case cases[] = {
        {0.0f, 0, VorraWatch, VorraStand, 18, 400.0f, 30},
        {1.5f, 1, VorraWatch, VorraStand, 2, -1.0f, 30},
        {2.0f, 2, VorraWatch, VorraStand, 2, -1.0f, 30},
        {5.0f, 5, VorraInWater, VorraWaterIdle, 18, 400.0f, 30},
        {6.0f, 6, VorraInWater, VorraWaterIdle, 2, -1.0f, 12},
        {7.0f, 7, VorraWatch, VorraStand, 18, 400.0f, 30},
        {8.0f, 8, VorraPuddle, VorraPuddleIdle, 18, 400.0f, 30},
        {9.0f, 9, VorraInWater, VorraWaterIdle, 2, -1.0f, 12},
        {10.0f, 0, VorraWatch, VorraStand, 18, 400.0f, 30},
        {-3.0f, 0, VorraWatch, VorraStand, 18, 400.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One placement serves every kind: the low byte of 0x8005 gives kindByte1 5, and scale Z
        // 40 gives a near range of 40 + 60 = 100. The word is 30 from rotation Z, except for kinds
        // 6 and 9, which take the fraction of scale Y instead: 0.125 x 100, cut to 12 blobs. Their
        // height goes from 10 to 10 + 40 = 50.
        Task* t = Place(c.kind, 0x8005, 30, 40.125f, 40.0f, {0.0f, 10.0f, 0.0f});
        ASSERT_NE(t, nullptr);
        ASSERT_NE(E(t), nullptr);
        ASSERT_NE(V(t), nullptr);
        EXPECT_EQ(t->work->subMode, c.expectKind);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(E(t)->motion.request, c.entry);
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->shapeCount, c.shapes);
        if (c.radius > 0.0f) {
            EXPECT_FLOAT_EQ(t->work->collision->radius, c.radius);
        }
        EXPECT_EQ(E(t)->kindWord, c.word);
        EXPECT_EQ(E(t)->kindByte1, 5);
        EXPECT_EQ(t->work->rotation[0], 0);
        EXPECT_EQ(t->work->rotation[2], 0);
        EXPECT_FLOAT_EQ(E(t)->nearRangeSq, 100.0f * 100.0f);
        const bool bursting = c.expectKind == 6 || c.expectKind == 9;
        // The bursting kinds rise by the whole part of scale Y; the others forget it.
        EXPECT_FLOAT_EQ(t->work->position.y, bursting ? 50.0f : 10.0f);
        EXPECT_FLOAT_EQ(t->work->scale.y, bursting ? 40.125f : 0.0f);
        EXPECT_FLOAT_EQ(VorraDataOf(E(t))->beamSpeed, 40.125f);
        EXPECT_EQ(t->work->objectClass, c.expectKind == 8 ? VorraPuddleClass : 0);
        // Both eyes start at the body point 30 up.
        EXPECT_FLOAT_EQ(V(t)->eyes[0].y, t->work->position.y + 30.0f);
        EXPECT_FLOAT_EQ(V(t)->eyes[1].y, V(t)->eyes[0].y);
        EXPECT_EQ(V(t)->arms[0].root != nullptr, VorraHasArms(c.expectKind));
        EXPECT_NE(VorraTexKeeper, nullptr);
        TaskFree(t);
    }
}

TEST_F(VorraTest, TheFirstArmAttackStartsTheFrameAfterNoticingLaterOnesWait) {
    // The near range is 40 + 60 = 100, so a player at 300 leaves the Vorra watching and one at 60
    // sets it off.
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(0.0f, 0, 50, 2.0f, 40.0f);
    Step(3);
    ASSERT_EQ(t->work->mode, VorraWatch);
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Step();
    ASSERT_EQ(t->work->mode, VorraWindUp);
    Step();
    EXPECT_EQ(t->work->mode, VorraArmAttack);
    EXPECT_TRUE(E(t)->motion.current == VorraAttackBeamHigh || E(t)->motion.current == VorraAttackBeamLow)
        << "a player within 100 draws the beam attack";
    // The attack ends once the first segment is rolled in; the next waits 50 frames.
    const int end = FramesUntil([&] { return t->work->mode != VorraArmAttack; }, 200);
    // This also catches the -1 that FramesUntil gives when the attack never ends.
    ASSERT_GT(end, 70);
    EXPECT_EQ(t->work->mode, VorraWindUp);
    const int next = FramesUntil([&] { return t->work->mode == VorraArmAttack; }, 200);
    // The 50 frames from rotation Z come on top of the single wind-up frame that even the first
    // attack takes, which makes 51.
    EXPECT_EQ(next, 51);
}

TEST_F(VorraTest, ArmsRollOutSegmentBySegmentAndInFromTheTip) {
    VorraWork v{};
    TaskWork w{};
    // No player 1 or 2: the arms stretch to the full 6.
    TaskFreeAll();
    PlayerSystemInit();
    VorraArmsReset(&w, &v);
    EXPECT_FLOAT_EQ(v.arms[0].target, 6.0f);
    // The fixture's player went with TaskFreeAll, so a new one is needed before distances can be
    // measured.
    player_ = odytest::MakePlayer(0);
    struct Case {
        float distance, target;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{50.0f, 3.0f}, Case{400.0f, 6.0f}}) {
        player_->work->position = {c.distance, 0.0f, 0.0f};
        w.position = {0.0f, 0.0f, 0.0f};
        KwVector centre;
        // The reach is taken from the player's first collision shape, not from its origin. Giving
        // the arm owner the same y and z as that shape leaves exactly c.distance along x.
        ColliShapeWorldPos(player_->work, 0, &centre);
        w.position.y = centre.y;
        w.position.z = centre.z;
        w.position.x = centre.x - c.distance;
        VorraArmsReset(&w, &v);
        EXPECT_NEAR(v.arms[1].target, c.target, 1e-4f) << c.distance;
    }
    // Both targets are set by hand to exactly 6, so the timing below does not rest on the rounding
    // of the last distance case.
    v.arms[0].target = v.arms[1].target = 6.0f;
    int firstOut = -1, allOut = -1;
    for (int frame = 1; frame <= 80 && allOut < 0; ++frame) {
        VorraArmsExtend(&v);
        const float* e = v.arms[0].extension;
        if (firstOut < 0 && e[0] >= 1.0f) firstOut = frame;
        // Segment i moves only once the one before is out.
        for (int i = 2; i < VorraArmSegments; ++i)
            if (e[i] > 0.0f) {
                EXPECT_GE(e[i - 1], 6.0f) << frame;
            }
        if (e[7] >= 6.0f) allOut = frame;
    }
    // The first segment reaches 1 on the tenth call. The order check in the loop begins at segment
    // 2, so it says nothing about when segment 1 starts.
    EXPECT_EQ(firstOut, 10);
    EXPECT_GE(allOut, 38);
    EXPECT_LE(allOut, 45) << "fully out about when aiming stops";
    // A single call shortens the tip alone: segment 7 drops below 6 while segment 6 is still at
    // its full 6.
    VorraArmsRetract(&v);
    EXPECT_LT(v.arms[0].extension[7], 6.0f);
    EXPECT_FLOAT_EQ(v.arms[0].extension[6], 6.0f);
}

// An extension above 0 counts as out. Where a joint is steered, its index is the number of
// segments out minus 2: 3 out steers joint 1, 5 out joint 3 and 8 out joint 6. With only 2 out
// nothing turns.
TEST_F(VorraTest, AimingSteersTheFrontJointAndTheBasePitchOnlyWhenThreeAreOut) {
    player_->work->position = {50.0f, 0.0f, 40.0f};
    VorraWork v{};
    TaskWork w{};
    // A straight arm along +x at y 20, joints 5 apart.
    for (VorraArm& arm : v.arms)
        for (int i = 0; i < VorraArmJoints; ++i) {
            arm.joints[i][0] = 5.0f * static_cast<float>(i);
            arm.joints[i][1] = 20.0f;
        }
    struct Case {
        int out;         // segments out
        int steered;     // the joint whose rotation Z moves (-1 none)
        bool basePitch;  // a[1].y moves
    };
    // Seven and eight out: joint 6 when segment 7 is the front (an arm has no ninth segment).
    for (const Case& c : {Case{2, -1, false}, Case{3, 1, true}, Case{5, 3, false}, Case{8, 6, false}}) {
        SCOPED_TRACE(c.out);
        for (VorraArm& arm : v.arms) {
            for (int i = 0; i < VorraArmSegments; ++i) arm.extension[i] = i < c.out ? 1.0f : 0.0f;
            // The angles go back to zero for each case, because a non-zero angle afterwards is
            // what shows that a joint was steered.
            for (auto& a : arm.angles) a[0] = a[1] = a[2] = 0;
        }
        VorraArmsAim(&w, &v);
        for (int j = 0; j < VorraArmSegments; ++j) {
            EXPECT_EQ(v.arms[0].angles[j][2] != 0, j == c.steered) << j;
            EXPECT_EQ(v.arms[1].angles[j][2], -v.arms[0].angles[j][2]) << "the second arm mirrors the first";
        }
        EXPECT_EQ(v.arms[0].angles[1][1] != 0, c.basePitch);
        if (c.steered > 0) {
            // Starting from zero, one aiming call may turn the joint by at most 0x800 either way.
            EXPECT_LE(std::abs(v.arms[0].angles[c.steered][2]), 0x800);
        }
    }
}

TEST_F(VorraTest, TheCapsulesFollowTheSegmentsAndGoOffWithAHit) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0.0f, 0, 0, 2.0f, 40.0f);
    VorraWork* v = V(t);
    // Neighbouring joints lie 4 apart in x and 3 in y, so each segment is 5 long and rises with a
    // sine of 3 / 5 = 0.6, the value used for the capsule's angle below.
    for (VorraArm& arm : v->arms)
        for (int i = 0; i < VorraArmJoints; ++i) {
            arm.joints[i][0] = 4.0f * static_cast<float>(i);
            arm.joints[i][1] = 10.0f + 3.0f * static_cast<float>(i);
            arm.joints[i][2] = 1.0f;
            if (i < VorraArmSegments) arm.extension[i] = 0.5f;
        }
    VorraArmsPlaceShapes(v, t);
    // This is segment 2 of the second arm. Its capsule sits midway between joints 2 and 3: x
    // between 8 and 12 is 10, y between 16 and 19 is 17.5.
    const CollisionShape& s = t->work->collision->shapes[VorraArmShape[1] + 2];
    EXPECT_FLOAT_EQ(s.centre.x, 10.0f);
    EXPECT_FLOAT_EQ(s.centre.y, 17.5f);
    EXPECT_FLOAT_EQ(s.b, 1.0f);
    EXPECT_EQ(s.angX, 0x4000 - static_cast<Angle>(std::asin(0.6f) * kKwAnglePerRadian));
    EXPECT_EQ(s.flags & ColliShapeDisabled, 0u);
    // A hit in the middle of an attack takes the capsules away at once.
    t->work->mode = VorraArmAttack;
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(t->work->mode, VorraHit);
    // Shapes 0 and 1 belong to the body. The 16 after them are the capsules of two arms with eight
    // segments each, and none may stay active once the Vorra is hit.
    for (int i = 2; i < 18; ++i) EXPECT_NE(t->work->collision->shapes[i].flags & ColliShapeDisabled, 0u) << i;
    Step();
    EXPECT_TRUE(Tasks(VorraExec).empty());
}

TEST_F(VorraTest, TheBlobCountDecidesSpittingAndTheCollapse) {
    struct Case {
        float scaleY;
        int blobs;
        int collapseOnFrame;  // spitting frames before the collapse is requested
    };
    for (const Case& c : {Case{20.0f, 0, 1}, Case{20.0625f, 6, 1}, Case{20.25f, 25, 15}}) {
        SCOPED_TRACE(c.scaleY);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {300.0f, 0.0f, 0.0f};
        Task* t = Place(6.0f, 0x0010, 0x0010, c.scaleY, 40.0f);
        ASSERT_EQ(E(t)->kindWord, c.blobs);
        // The whole part of scale Y has lifted the body to y 20, so this puts the player level
        // with it and well inside the range of 100.
        player_->work->position = {30.0f, 20.0f, 0.0f};
        Step();
        ASSERT_EQ(t->work->mode, VorraBurst);
        EXPECT_EQ(E(t)->motion.current, VorraRising);
        // Once burst it no longer watches: far away, no blob reaches the player.
        player_->work->position = {300.0f, 0.0f, 0.0f};
        int spitting = 0, collapseAt = -1;
        for (int i = 0; i < 200 && E(t)->motion.current != VorraSpent; ++i) {
            Step();
            // The frame is counted before the request is looked at, so a collapse asked for on the
            // first spitting frame is recorded as 1.
            if (E(t)->motion.current == VorraSpitting) ++spitting;
            if (collapseAt < 0 && E(t)->motion.request == VorraCollapsing) collapseAt = spitting;
        }
        EXPECT_EQ(E(t)->motion.current, VorraSpent);
        EXPECT_EQ(collapseAt, c.collapseOnFrame);
        int blobs = 0;
        // A blob changes its exec as it goes from flying to hopping, fuse and blast, so all four
        // lists are needed to find every blob of this Vorra.
        for (TaskFunc exec : {VorraBlobFly, VorraBlobHop, VorraBlobFuse, VorraBlobBlast})
            for (Task* b : Tasks(exec)) blobs += b->parent == t;
        EXPECT_EQ(blobs, c.blobs);
    }
}

TEST_F(VorraTest, ABurstVorraComesBackSpentWithoutBlobs) {
    player_->work->position = {30.0f, 20.0f, 0.0f};
    status_.flags = SetStatusActive | SetStatusAlive;
    Task* t = Place(9.0f, 0, 0, 20.25f, 40.0f, {0.0f, 0.0f, 0.0f}, &status_);
    Step();
    EXPECT_EQ(t->work->mode, VorraBurst);
    EXPECT_EQ(status_.state, 1);
    // The status is unhooked before the free, because the second placement depends on the state of
    // 1 that the first one left there.
    t->setStatus = nullptr;
    TaskFree(t);
    Task* again = Place(9.0f, 0, 0, 20.25f, 40.0f, {0.0f, 0.0f, 0.0f}, &status_);
    // No frame has run since the second placement, so the burst mode and the spent pose come from
    // setup alone. The player is still in range, which would otherwise start a new burst.
    EXPECT_EQ(again->work->mode, VorraBurst);
    EXPECT_EQ(E(again)->motion.request, VorraSpent);
    EXPECT_EQ(E(again)->kindWord, 0);
    Step(30);
    EXPECT_TRUE(Tasks(VorraBlobFly).empty());
    again->setStatus = nullptr;
}

TEST_F(VorraTest, AFuseFlashesEachTimeItsThresholdHalvesThenBlasts) {
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(6.0f, 0, 0x0040, 20.0f, 40.0f);
    VorraBlobSpawn(t);
    std::vector<Task*> blobs = Tasks(VorraBlobFly);
    ASSERT_EQ(blobs.size(), 1u);
    Task* b = blobs[0];
    // The blob is switched to its fuse by hand and that function is called directly, so nothing
    // else moves the timer or triggers the blast early.
    b->exec = VorraBlobFuse;
    b->work->subMode = 63;
    b->work->timer = 120;
    std::vector<int> flashes;
    for (int i = 0; i < 130 && b->exec == VorraBlobFuse; ++i) {
        VorraBlobFuse(b);
        if (b->work->id == 1) flashes.push_back(b->work->timer);
    }
    // The timer is read after it has counted down. Each flash falls one below the current
    // threshold, which starts at 63 and is halved in whole numbers: 63, 31, 15, 7, 3, 1 give 62,
    // 30, 14, 6, 2, 0.
    EXPECT_EQ(flashes, (std::vector<int>{62, 30, 14, 6, 2, 0}));
    EXPECT_EQ(b->exec, VorraBlobBlast);
    EXPECT_EQ(b->display, nullptr);
    EXPECT_FLOAT_EQ(b->work->collision->shapes[0].a, 15.0f);
    // Ten frames of blast, then gone.
    Step(12);
    EXPECT_TRUE(Tasks(VorraBlobBlast).empty());
}

TEST_F(VorraTest, BlobsStayInTheSwimAreaAndBurstWhenTheirVorraIsDestroyed) {
    // At z 200 the player is out of range, so the area can be read before the burst begins. The
    // later move to z 0 sets it off.
    player_->work->position = {30.0f, 20.0f, 200.0f};
    // Area: x -10..10 (half-size 5 steps of 2), z 10..30 (centre 10 steps up).
    Task* t = Place(6.0f, 0x0005, 0x0A05, 20.25f, 40.0f);
    const VorraWork* v = V(t);
    // The bounds are stored as x maximum, x minimum, z maximum, z minimum.
    EXPECT_FLOAT_EQ(v->swimArea[0], 10.0f);
    EXPECT_FLOAT_EQ(v->swimArea[1], -10.0f);
    EXPECT_FLOAT_EQ(v->swimArea[2], 30.0f);
    EXPECT_FLOAT_EQ(v->swimArea[3], 10.0f);
    player_->work->position = {30.0f, 20.0f, 0.0f};
    for (int i = 0; i < 150; ++i) {
        Step();
        // Where each blob's step left it (the collision pass may push it before its next step).
        for (TaskFunc exec : {VorraBlobFly, VorraBlobHop})
            for (Task* b : Tasks(exec)) {
                const KwVector& at = VorraBlobOf(b)->node.position;
                EXPECT_GE(at.x, -10.0f);
                EXPECT_LE(at.x, 10.0f);
                EXPECT_GE(at.z, 10.0f);
                EXPECT_LE(at.z, 30.0f);
            }
    }
    // Without a live hopping blob here, both the bounds check above and the empty list below could
    // pass without testing anything.
    ASSERT_FALSE(Tasks(VorraBlobHop).empty());
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(t->work->mode, VorraHit);
    EXPECT_TRUE(Tasks(VorraBlobHop).empty()) << "every blob burst on the frame its Vorra was destroyed";
    Step();
    EXPECT_TRUE(Tasks(VorraExec).empty());
}

TEST_F(VorraTest, TheHeadTurretFiresBeamsOfItsLengthAndReturnsOnlyAtTheEndOfATurn) {
    struct Case {
        std::int32_t rotX;  // high byte: head turning rate; low byte: beam length
        float speed;
        float length;
    };
    // The first case has neither speed nor length, and its beams must still come out with finite
    // velocities. In the second, the low byte 0x20 is a length of 32, of which the laser keeps
    // half as its maximum.
    for (const Case& c : {Case{0x4000, 0.0f, 0.0f}, Case{0x4020, 3.0f, 32.0f}}) {
        SCOPED_TRACE(c.rotX);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {40.0f, 0.0f, 0.0f};
        Task* t = Place(1.0f, c.rotX, 5, c.speed, 40.0f);
        Step();
        ASSERT_EQ(t->work->mode, VorraHeadTurret);
        const int fired = FramesUntil([] { return !Tasks(EnemyLaserExecutor).empty(); }, 60);
        ASSERT_GT(fired, 0);
        const std::vector<Task*> lasers = Tasks(EnemyLaserExecutor);
        EXPECT_EQ(lasers.size(), 2u);
        for (Task* l : lasers) {
            EXPECT_EQ(l->parent, t);
            for (float f : EnemyWorkOf(l)->velocity) EXPECT_TRUE(std::isfinite(f));
            EXPECT_FLOAT_EQ(EnemyLaserMaxLength(EnemyWorkOf(l)) * 2.0f, c.length);
        }
        // Gone away: it watches again at the moment its head completes a turn.
        player_->work->position = {400.0f, 0.0f, 0.0f};
        float before = E(t)->motion.frame;
        for (int i = 0; i < 40 && t->work->mode == VorraHeadTurret; ++i) {
            // The frame is saved before each step because it wraps at 16 when the turn completes.
            // At 4 a step, the last turret frame must therefore be 12 or later.
            before = E(t)->motion.frame;
            Step();
        }
        EXPECT_EQ(t->work->mode, VorraWatch);
        EXPECT_GE(before + 4.0f, 16.0f) << "the last turret frame was one step from the wrap";
    }
}

TEST_F(VorraTest, EyeBeamsHoldFireWithoutAPlayer) {
    Task* t = Place(0.0f, 0x10, 0, 3.0f, 40.0f);
    // The player is taken away only after the placement, so the Vorra is fully set up and just the
    // firing call meets an empty player list.
    TaskFree(player_);
    PlayerSystemInit();
    VorraEyeBeams(t, E(t));
    EXPECT_TRUE(Tasks(EnemyLaserExecutor).empty());
}

TEST_F(VorraTest, AHeldPuddleShrugsOffWeakHits) {
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(8.0f, 0, 0, 0.0f, 40.0f);
    Step(3);
    ASSERT_EQ(t->work->objectClass, VorraPuddleClass);
    Task holder{};
    E(t)->holder = &holder;
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(t->work->mode, VorraPuddle);
    // The hurt flag must be cleared while the puddle is held. Left set, the old hit would destroy
    // it as soon as it was let go.
    EXPECT_EQ(t->work->flags & 0x4, 0);
    // Let go, a hit destroys it.
    E(t)->holder = nullptr;
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(t->work->mode, VorraHit);
}

// The texture is 4 plus half the counter, cut to a whole number: 5 gives 6 and 12 gives 10. A list
// of six textures caps it at its last index, 5, and without a list it stays at 4.
TEST_F(VorraTest, TheShimmerShowsTexturesFourToTenBoundedByTheList) {
    KwTexName names[6] = {};
    KwTexList shortList = {names, 6};
    struct Case {
        int counter;
        const KwTexList* list;
        int texture;
    };
    const Case cases[] = {{0, VorraTexList(), 4}, {5, VorraTexList(), 6}, {12, VorraTexList(), 10},
                          {12, &shortList, 5}, {0, nullptr, 4}};
    for (const Case& c : cases) EXPECT_EQ(VorraShimmerTexture(c.counter, c.list), c.texture) << c.counter;
    KwModel* body = VorraBodyModel(VorraBodyWater);
    body->polygonList[EnemyBallTextureWord] = 0xC003;
    VorraShimmerApply(body, 12, VorraTexList());
    // Only the texture number in the word changes, from 3 to 10. The upper bits, 0xC000, must
    // survive.
    EXPECT_EQ(body->polygonList[EnemyBallTextureWord], 0xC00A);
}

} // namespace
