/*
 * Exercises a task's movement record, a set of angle and geometry helpers, and the animation of
 * texture coordinates inside a model. In the movement tests MoveWorkStep turns acceleration and
 * gravity into velocity and position, and MoveLandCollide then corrects the result against the
 * land. Some of them fill the record's probe results by hand and call the ground or wall response
 * directly, so no land is needed. The texture tests animate a model whose polygon words are an
 * array in the fixture, and read the outcome from that array and from the library's global set of
 * changed models.
 */
#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/misc/Misc.h"
#include "src/c_colli/Collision.h"
#include "tests/support/LandCameraView.h"
#include "tests/support/LandTestModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using landtest::LandFixture;

// Gives each test one task with a movement record on top of the land fixture. The base set-up has
// to run before the task is created.
class MoveWorkTest : public LandFixture {
protected:
    void SetUp() override {
        LandFixture::SetUp();
        task_ = TaskCreateWithWork(2, "mover", EmptyFunc, TaskWithWork);
        ASSERT_NE(task_, nullptr);
        mw_ = MoveWorkAlloc(task_);
        ASSERT_NE(mw_, nullptr);
    }
    void TearDown() override {
        // A test may have pointed this at a record on its own stack, which no longer exists by
        // now, so it is cleared before the base teardown handles the task.
        task_->work->collision = nullptr;
        LandFixture::TearDown();
    }
    // Builds a level floor at y = 0 covering -10 to 10 in x and z. The edge order matters: z cross
    // x points up, and swapping the two would turn the face over. The radius of 15 covers the
    // corners, which lie 14.14 from the centre.
    void FloorAtZero() {
        landtest::Model& m = NewModel();
        m.Quad({-10, 0, -10}, {0, 0, 20}, {20, 0, 0});
        AddEntry(m.Finish({0, 0, 0}, 15.0f));
        UseEntries();
        Build(0, 0, 0);
    }
    Task* task_ = nullptr;
    MoveWork* mw_ = nullptr;
};

TEST_F(MoveWorkTest, DefaultsAndTheRecordLivesInTheVelocityWork) {
    EXPECT_EQ(MoveWorkOf(task_), mw_);
    EXPECT_EQ(mw_->turnLimit, 256);
    EXPECT_FLOAT_EQ(mw_->probeHeight, 3.0f);
    EXPECT_FLOAT_EQ(mw_->wallRadius, 2.2f);
    EXPECT_FLOAT_EQ(mw_->bottomOffset, -3.0f);
    EXPECT_FLOAT_EQ(mw_->groundBounce, 0.9f);
    EXPECT_FLOAT_EQ(mw_->groundFriction, 0.8f);
    // Gravity enters the velocity before the position moves, so a single step already lowers y by
    // 0.1. The acceleration is used up by the step and has to be set again for the next one.
    MoveSetGravity(task_, -0.1f);
    mw_->acceleration = {1, 0, 0};
    MoveWorkStep(task_);
    EXPECT_FLOAT_EQ(mw_->velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(mw_->velocity.y, -0.1f);
    EXPECT_FLOAT_EQ(task_->work->position.y, -0.1f);
    EXPECT_FLOAT_EQ(mw_->acceleration.x, 0.0f);
}

TEST_F(MoveWorkTest, LandingBouncesAndRubsOnLevelGround) {
    FloorAtZero();
    task_->work->position = {2, 2.5f, 3};
    mw_->velocity = {1, -3, 0.5f};
    MoveWorkStep(task_);
    MoveLandCollide(task_);
    EXPECT_FLOAT_EQ(task_->work->position.y, 0.0f);
    EXPECT_NEAR(mw_->velocity.y, 2.4f, 1e-5);
    EXPECT_NEAR(mw_->velocity.x, 0.8f, 1e-6);
    EXPECT_NEAR(mw_->velocity.z, 0.4f, 1e-6);
    EXPECT_TRUE(mw_->flags & MoveOnGround);
    EXPECT_TRUE(task_->work->flags & 0x0001u);
    EXPECT_EQ(mw_->probe.side[GroundMinusY].hit, 1u);

    // Up in the air the flags clear again.
    task_->work->position.y = 20.0f;
    // The step is left out on purpose: at a height of 20 the probe finds no floor within reach,
    // and the collision call alone must drop both ground flags.
    MoveLandCollide(task_);
    EXPECT_FALSE(mw_->flags & MoveOnGround);
    EXPECT_FALSE(task_->work->flags & 0x0001u);
}

TEST_F(MoveWorkTest, SlopeReflectionOnlyOnSteepGroundAndTheFlagAlwaysClears) {
    // Completes a unit normal whose y is 0.7, since 0.7 squared is 0.49.
    const float nx = std::sqrt(1.0f - 0.49f);
    struct Case {
        KwVector normal;
        KwVector expected;
    };
    // Reflection about n with e = 0.9: v + n (-2 (v.n) 0.9); level ground: the plain bounce, no friction.
    for (const Case c : {Case{{nx, 0.7f, 0}, {nx * 2.52f, -2.0f + 0.7f * 2.52f, 0}}, Case{{0, 1, 0}, {1, 1.6f, 0}}}) {
        task_->work->position = {0, 0, 0};
        mw_->velocity = {c.normal.y < 1 ? 0.0f : 1.0f, -2, 0};
        mw_->flags = MoveReflectSlope;
        // Stands in for a land probe: a hit below at height 0.5, the height the object is then set
        // on.
        mw_->probe.side[GroundMinusY] = {1, 1, 0, 0, 0.5f, c.normal};
        MoveHitGround(task_);
        EXPECT_FLOAT_EQ(task_->work->position.y, 0.5f);
        EXPECT_NEAR(mw_->velocity.x, c.expected.x, 1e-5);
        EXPECT_NEAR(mw_->velocity.y, c.expected.y, 1e-5);
        EXPECT_FALSE(mw_->flags & MoveReflectSlope);
        EXPECT_TRUE(mw_->flags & MoveOnGround);
    }
}

// Follows one object through stopping, holding and release. A speed of 0.005 on the ground stops
// it and is zeroed; once stopped, 0.009 is too slow to free it, while 0.02 is enough.
TEST_F(MoveWorkTest, AutoStopHoldsStillUntilPushedOrGivenSpeed) {
    task_->work->position = {0, 0, 0};
    mw_->flags = MoveAutoStop | MoveOnGround;
    mw_->velocity = {0.005f, 0, 0};
    MoveWorkStep(task_);
    EXPECT_TRUE(mw_->flags & MoveStopped);
    EXPECT_FLOAT_EQ(mw_->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(task_->work->position.x, 0.0f);

    mw_->velocity = {0.009f, 0, 0};
    MoveWorkStep(task_);
    EXPECT_FLOAT_EQ(task_->work->position.x, 0.0f);
    // Moved by a solid this update: the collision record says so.
    CollisionRecord record{};
    record.flags = ColliRecMoved;
    task_->work->collision = &record;
    // The 0.009 set earlier is still in the record, because holding still skips the move without
    // clearing the speed. The push releases the object and that speed now counts.
    MoveWorkStep(task_);
    EXPECT_FALSE(mw_->flags & MoveStopped);
    EXPECT_FLOAT_EQ(task_->work->position.x, 0.009f);

    task_->work->collision = nullptr;
    mw_->flags |= MoveStopped;
    mw_->velocity = {0.02f, 0, 0};
    MoveWorkStep(task_);
    EXPECT_FALSE(mw_->flags & MoveStopped);
    // The new 0.02 adds to the 0.009 already travelled.
    EXPECT_FLOAT_EQ(task_->work->position.x, 0.029f);

    // Stopped objects skip the land collision.
    mw_->flags |= MoveStopped;
    // An arbitrary mark: if the collision ran, it would be free to overwrite it.
    mw_->contact = 7;
    MoveLandCollide(task_);
    EXPECT_EQ(mw_->contact, 7);
}

// Yaw 0 faces +z and 0x4000 faces +x. The turning calls return the angle still left after the
// turn.
TEST_F(MoveWorkTest, TurningTowardTargetsAndPlayers) {
    task_->work->position = {0, 0, 0};
    mw_->target = {0, 0, -10}; // straight behind
    EXPECT_FLOAT_EQ(MoveDistToTarget(task_), 10.0f);
    // A target straight behind is half a turn, 32768, away. The limit of 1000 leaves 31768, and at
    // this tie the turn goes to the negative side.
    EXPECT_EQ(MoveTurnToTarget(task_, 1000), 31768);
    EXPECT_EQ(task_->work->rotation[1], -1000);
    EXPECT_EQ(mw_->wantedYaw, 32768);

    mw_->target = {10, 0, 0};
    // 0x3F00 is 256 short of 0x4000, less than the limit, so the turn ends exactly on the target
    // with nothing left and does not overshoot.
    task_->work->rotation[1] = 0x3F00;
    EXPECT_EQ(MoveTurnToTarget(task_, 1000), 0);
    EXPECT_EQ(task_->work->rotation[1], 0x4000);

    player_.position = {0, 0, 10};
    // The order of these two calls matters: the turn that follows heads for the player's
    // direction, yaw 0, although the record's target still lies at +x. It moves by the default
    // turn limit of 256.
    EXPECT_EQ(MoveAngleToPlayer(task_, 0), 0);
    EXPECT_EQ(MoveTurnYawToTarget(task_), 0x4000 - 256);
    EXPECT_EQ(task_->work->rotation[1], 0x4000 - 256);
}

// The wall is at x = 1.5 and the radius is 2.2, so the object reaches 0.7 too far and is moved
// back by 0.95 of that. The speed of 1 turns into -0.6.
TEST_F(MoveWorkTest, WallsPushBackReflectAndKeepThePlaneFaced) {
    task_->work->position = {0, 0, 0};
    task_->work->rotation[1] = 0x4000; // facing +x
    mw_->velocity = {1, 0, 0};
    mw_->probe.side[GroundPlusX] = {1, 1, 0, 0, 1.5f, {-1, 0, 0}};
    MoveHitWall(task_);
    EXPECT_NEAR(task_->work->position.x, -0.95f * 0.7f, 1e-5);
    EXPECT_TRUE(mw_->flags & MoveAtWall);
    EXPECT_TRUE(mw_->flags & MoveFacingWall);
    // The plane is kept as a point followed by its normal, so index 0 is the point's x and index 3
    // the normal's x.
    EXPECT_FLOAT_EQ(mw_->wallPlane[0], 1.5f);
    EXPECT_FLOAT_EQ(mw_->wallPlane[3], -1.0f);
    EXPECT_NEAR(mw_->velocity.x, -0.6f, 1e-5);

    // A surface almost along the probe axis changes nothing.
    task_->work->position = {0, 0, 0};
    mw_->velocity = {1, 0, 0};
    // The distance of 1.0 is well inside the radius, so only the normal, which has just 0.1 along
    // the probe axis, rules this hit out. Both wall flags from the first call must clear too.
    mw_->probe.side[GroundPlusX] = {1, 1, 0, 0, 1.0f, {0.1f, 0, -0.995f}};
    MoveHitWall(task_);
    EXPECT_FLOAT_EQ(task_->work->position.x, 0.0f);
    EXPECT_FLOAT_EQ(task_->work->position.z, 0.0f);
    EXPECT_FALSE(mw_->flags & (MoveAtWall | MoveFacingWall));
}

// ---- Angle, vector and texture-coordinate utilities --------------------------------

TEST(AngleUtil, InterpolationDistancesAndDirections) {
    // The midpoint is taken the short way across the wrap, and the result is not cut to 16 bits,
    // hence 0x10000 and not 0.
    EXPECT_EQ(AngleInterpolate(0x0100, 0xFF00, 1, 1), 0x10000);
    // The last two arguments weight the two angles: (1 * 0x2000 + 3 * 0x1000) / 4 = 0x1400.
    EXPECT_EQ(AngleInterpolate(0x2000, 0x1000, 1, 3), 0x1400);
    EXPECT_EQ(AngleInterpolate(0x1000, 0x2000, 1, 1), 0x1800);

    const KwLine segment = {{0, 0, 0}, {10, 0, 0}};
    const KwVector beyond = {13, 4, 0}, before = {-3, 0, 4}, beside = {5, 2, 0};
    // Past either end the nearest point is the end itself: (13, 4) is 3 and 4 away from (10, 0),
    // giving 9 + 16 = 25. The result is squared, so no root is taken.
    EXPECT_FLOAT_EQ(SegmentPointDistSq(&beyond, &segment), 25.0f);
    EXPECT_FLOAT_EQ(SegmentPointDistSq(&before, &segment), 25.0f);
    EXPECT_FLOAT_EQ(SegmentPointDistSq(&beside, &segment), 4.0f);

    // The plane is a point followed by a normal, and the normal of length 2 shows that it need not
    // be a unit: the distance is still -2 - 1 = -3, negative below the plane.
    const KwPlane plane = {{0, 1, 0}, {0, 2, 0}};
    const KwVector p = {3, -2, 1};
    KwVector foot;
    EXPECT_FLOAT_EQ(PointPlaneSignedDistance(&plane, &p, &foot), -3.0f);
    EXPECT_FLOAT_EQ(foot.y, 1.0f);
    EXPECT_FLOAT_EQ(foot.x, 3.0f);

    const KwVector a = {0, 0, 10}, b = {0, 0, 0};
    KwVector out;
    // The distance is measured from the second point towards the first, giving z = 4 and not 6.
    // When both points coincide there is no direction, and the result is the point itself.
    PointTowards(&a, &b, 4.0f, &out);
    EXPECT_FLOAT_EQ(out.z, 4.0f);
    PointTowards(&b, &b, 4.0f, &out);
    EXPECT_FLOAT_EQ(out.z, 0.0f);

    Angle ay = 0, ax = 0;
    VectorToAnglesYX(1, 0, 0, &ay, &ax);
    EXPECT_EQ(ay, 0x4000);
    EXPECT_EQ(ax, 0);
    Angle az = 0;
    VectorToAnglesZX(0, 1, 0, &az, &ax);
    EXPECT_EQ(az, 0);
    EXPECT_EQ(ax, 0);
}

// Builds a matrix from three known angles in each rotation order and recovers them. The angles all
// differ, so swapped outputs would fail, and all are well under a quarter turn, where the split is
// unambiguous. The margin of 3 units allows for float and integer rounding.
TEST(AngleUtil, MatrixDecompositionRecoversTheAngles) {
    const Angle x = 0x1000, y = 0x0800, z = 0x0C00;
    KwMatrix zyx = kwIdentityMatrix();
    kwRotateMatrixZYX(z, y, x, &zyx); // Rz Ry Rx
    Angle ox, oy, oz;
    MatrixToAnglesZYX(&zyx, &ox, &oy, &oz);
    EXPECT_NEAR(ox, x, 3);
    EXPECT_NEAR(oy, y, 3);
    EXPECT_NEAR(oz, z, 3);

    KwMatrix zxy = kwIdentityMatrix(); // Rz Rx Ry
    kwRotateMatrixZ(&zxy, z);
    kwRotateMatrixX(&zxy, x);
    kwRotateMatrixY(&zxy, y);
    MatrixToAnglesZXY(&zxy, &ox, &oy, &oz);
    EXPECT_NEAR(ox, x, 3);
    EXPECT_NEAR(oy, y, 3);
    EXPECT_NEAR(oz, z, 3);

    KwMatrix yzx = kwIdentityMatrix(); // Ry Rz Rx
    kwRotateMatrixY(&yzx, y);
    kwRotateMatrixZ(&yzx, z);
    kwRotateMatrixX(&yzx, x);
    MatrixToAnglesYZX(&yzx, &ox, &oy, &oz);
    EXPECT_NEAR(ox, x, 3);
    EXPECT_NEAR(oy, y, 3);
    EXPECT_NEAR(oz, z, 3);

    kwResetMatrixStack();
    // Works on a pushed entry, so overwriting the current matrix leaves the one below untouched
    // after the pop.
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = zyx;
    MatrixStackToAnglesZYX(&ox, &oy, &oz);
    EXPECT_NEAR(oz, z, 3);
    kwPopMatrixStack();
}

// The result is 1 when the point is out of view. The camera looks along -z, yet a point 40 behind
// it still counts as in view while one 60 behind does not, so there is slack around the camera.
TEST(AngleUtil, CameraViewConeSkipsPointsBehindAndFar) {
    landtest::SetCameraView(0, {0, 0, 0});
    CameraCurrentScreen = 0;
    const KwVector behind40 = {0, 0, 40}, behind60 = {0, 0, 60}, ahead = {0, 0, -60};
    EXPECT_EQ(CameraOutOfView(&behind40, 0.0f), 0);
    EXPECT_EQ(CameraOutOfView(&behind60, 0.0f), 1);
    EXPECT_EQ(CameraOutOfView(&ahead, 0.0f), 0);
    landtest::ClearCameraViews();
}

class UvAnimTest : public ::testing::Test {
protected:
    // The changed-model set is global to the library, so it is emptied before and after each test
    // to keep one from seeing another's models.
    void SetUp() override { kwClearChangedModels(); }
    void TearDown() override { kwClearChangedModels(); }
    std::uint16_t words_[16] = {};
    // Points at words_ in the same fixture, so what the animation writes can be read back
    // directly.
    KwModel model_ = {nullptr, words_, {0, 0, 0}, 1.0f};
};

TEST_F(UvAnimTest, PingPongPhasesAndSteppedKeys) {
    // One group of one pair at word 1: keys u = 0, 100 (v = 0, 10).
    const std::int16_t keys[] = {1, 2, 1, 1, 0, 0, 100, 10};
    // The cycle is 10 frames one way and 10 back: frame 10 reaches the key of 100, frame 11 is
    // back at 90 and frame 20 at 0.
    const UvAnim anim = {1u, 10u, 1u, nullptr, keys, nullptr, nullptr};
    const int expected[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
    for (int frame = 0; frame <= 20; ++frame) {
        ModelUvAnimate(&anim, &model_, static_cast<std::uint32_t>(frame));
        EXPECT_NEAR(static_cast<std::int16_t>(words_[1]), expected[frame], 1) << frame;
    }
    // The rewritten model is in the library's set of changed models (once),
    // until the frame ends.
    EXPECT_TRUE(kwIsChangedModel(&model_));
    EXPECT_EQ(kwChangedModelCount(), 1u);
    kwEndFrame();
    EXPECT_FALSE(kwIsChangedModel(&model_));

    // Stepped with four keys: q = 0.99 uses key 3. Time is divided by the step.
    const std::int16_t four[] = {1, 4, 1, 1, 0, 0, 10, 0, 20, 0, 30, 0};
    const UvAnim stepped = {4u, 100u, 2u, nullptr, four, nullptr, nullptr};
    ModelUvAnimate(&stepped, &model_, 198);
    EXPECT_EQ(words_[1], 30);
    // 100 / 2 = 50 of 100 gives q = 0.5, and 0.5 * 4 picks key 2, whose u is 20, with no blending
    // between keys.
    ModelUvAnimate(&stepped, &model_, 100);
    EXPECT_EQ(words_[1], 20);
}

TEST_F(UvAnimTest, ScrollAndIndexWords) {
    // Two pairs three words apart from word 2.
    const std::int16_t keys[] = {1, 1, 2, 2, 5, 6, 7, 8};
    // The second field packs both speeds: 2 per frame for u in the low half, 3 for v in the high
    // half. At frame 5 the first pair goes from (5, 6) to (15, 21) and the second from (7, 8) to
    // (17, 23).
    const UvAnim scroll = {2u, 2u | (3u << 16), 1u, nullptr, keys, nullptr, nullptr};
    ModelUvAnimate(&scroll, &model_, 5);
    EXPECT_EQ(words_[2], 15);
    EXPECT_EQ(words_[3], 21);
    EXPECT_EQ(words_[5], 17);
    EXPECT_EQ(words_[6], 23);
    ModelUvAnimate(&scroll, &model_, 517); // frame mod 512 = 5
    EXPECT_EQ(words_[2], 15);

    EXPECT_TRUE(kwIsChangedModel(&model_));

    // Texture-number animation alone does not enter the model.
    kwClearChangedModels();
    // A count of entries, then three values for each: the word to write, the first texture number
    // and how many numbers follow in the cycle.
    const std::int16_t index[] = {2, 10, 100, 4, 11, 200, 3};
    const UvAnim counter = {1u, 1u, 1u, nullptr, nullptr, nullptr, index};
    ModelUvAnimate(&counter, &model_, 5); // ping-pong: 5 mod 8 = 5 -> 8 - 5 - 1 = 2; 5 mod 6 = 5 -> 0
    EXPECT_EQ(words_[10], 102);
    EXPECT_EQ(words_[11], 200);
    EXPECT_FALSE(kwIsChangedModel(&model_));
}

// Offsets and counts come from the data library: a pair past the model's
// polygon list, before it, or a key table without keys writes nothing.
TEST_F(UvAnimTest, WritesStayWithinAModelsKnownPolygonList) {
    struct Case {
        const char* what;
        std::int16_t keys[8];
        int written;  // the word expected to change, or -1
    };
    const Case cases[] = {
        {"a pair within the list", {1, 1, 8, 1, 5, 6, 0, 0}, 8},
        {"a pair whose v is the list's last word", {1, 1, 9, 1, 5, 6, 0, 0}, 9},
        {"a pair past the list", {1, 1, 10, 1, 5, 6, 0, 0}, -1},
        {"a pair before it", {1, 1, -2, 1, 5, 6, 0, 0}, -1},
        {"no keys", {1, 0, 2, 1, 5, 6, 0, 0}, -1},
    };
    // Words 0 to 10 belong to the list. The array has 16, so a write past the end lands in words
    // 11 to 15, where the test can see it.
    model_.polygonWords = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint16_t& w : words_) w = 0xEEEE;
        const UvAnim anim = {2u, 0u, 1u, nullptr, c.keys, nullptr, nullptr};
        ModelUvScroll(&anim, &model_, 1, 2);
        for (int i = 0; i < 16; ++i) {
            // A pair is written whole or not at all: with u at word 10, v would fall on word 11,
            // so word 10 stays untouched as well.
            const bool changed = c.written >= 0 && (i == c.written || i == c.written + 1);
            EXPECT_EQ(words_[i] != 0xEEEE, changed) << "word " << i;
        }
        ModelUvAnimate(&anim, &model_, 3);
        for (int i = 11; i < 16; ++i) EXPECT_EQ(words_[i], 0xEEEE) << "word " << i;
    }
    // An index entry past the list is skipped too.
    const std::int16_t index[] = {2, 12, 100, 4, 3, 200, 3};
    // With a first field of 0 the numbers run forward only: frame 1 of 3 gives 200 + 1 = 201. The
    // bad entry comes first in the table, so this also shows that skipping it does not end the
    // loop.
    const UvAnim counter = {0u, 1u, 1u, nullptr, nullptr, nullptr, index};
    for (std::uint16_t& w : words_) w = 0xEEEE;
    ModelUvAnimate(&counter, &model_, 1);
    EXPECT_EQ(words_[12], 0xEEEE);
    EXPECT_EQ(words_[3], 201);
    model_.polygonWords = 0;
}

} // namespace
