/*
 * Checks the capturing bubble from flight to its end, mostly by calling its executor by hand on a
 * bubble whose timer, contact flags and collision record the test has just written. That makes one
 * call equal one frame and lets a test land exactly on a timer value. The bubble either catches
 * the player and holds, then shatters into pieces, or hits something else and bursts. The pieces
 * are also tested alone, straight from their create function.
 */
#include "src/Enemy/Capt/EnemyCapt.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class EnemyCaptTest : public WeaponTest {
protected:
    // A bubble of `parent` flying along +z from beside the player.
    Task* Bubble(Task* parent = nullptr) {
        // Start and velocity are fixed so that later checks can work from them: the burst test
        // relies on 0.5 per frame along z.
        const float at[3] = {0.0f, 5.0f, -3.0f};
        const float v[3] = {0.0f, 0.0f, 0.5f};
        EnemyCapturingBulletCreate(parent, at, v);
        // The new bubble is looked up through the task list, taking the last one listed; an empty
        // list gives null, which callers may assert on.
        auto bubbles = Tasks(EnemyCapturingBulletExecutor);
        return bubbles.empty() ? nullptr : bubbles.back();
    }
    // The contact the collision pass would leave: the bubble touched the player.
    void TouchPlayer(Task* bubble) {
        static const CollisionShape body = {0, ColliFormSphere, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
        // A player that already has a collision record keeps it.
        if (!player_->work->collision) ColliInit(player_, &body, 1, 0);
        // ASSERT needs a void function and leaves only this helper; the calling test carries on
        // after a failure here.
        ASSERT_NE(player_->work->collision, nullptr);
        bubble->work->collision->flags |= ColliRecTouched;
        // The partner is named by its collision record, not by its task.
        bubble->work->collision->lastOther = player_->work->collision;
    }
};

TEST_F(EnemyCaptTest, NoCaptureAndNoContactBurstInTheFirstSixFrames) {
    struct Case {
        std::uint16_t timer;
        bool touch;
        std::uint16_t contact;
        std::uint8_t mode;
    };
    // Timer 6 is the first value at which anything counts: the same touch or contact at 5 leaves
    // the bubble flying. The last row has both at once, and the capture wins over the burst.
    const Case cases[] = {{5, true, 0, EnemyCaptFlying},      {6, true, 0, EnemyCaptHolding},
                          {5, false, 0x4, EnemyCaptFlying},   {6, false, 0x4, EnemyCaptBursting},
                          {6, false, 0x0, EnemyCaptFlying},   {9, true, 0x4, EnemyCaptHolding}};
    for (const Case& c : cases) {
        Reset();
        SetUp();
        Task* parent = Parent();
        Task* b = Bubble(parent);
        ASSERT_NE(b, nullptr);
        b->work->timer = c.timer;
        b->work->flags = c.contact;
        if (c.touch) TouchPlayer(b);
        EnemyCapturingBulletExecutor(b);
        EXPECT_EQ(b->work->mode, c.mode) << c.timer << " " << c.touch << " " << c.contact;
        // The parent is told of a catch exactly when the bubble goes into holding, so a burst must
        // leave its flag clear.
        EXPECT_EQ((parent->work->flags & EnemyCaptCaughtFlag) != 0, c.mode == EnemyCaptHolding);
    }
}

TEST_F(EnemyCaptTest, ACaughtWalkerGetsABubbleThreeTimesAsLarge) {
    for (int character : {0, 3, 6, 7}) {
        Reset();
        // The player is made again for each character, since the size of the bubble depends on who
        // is caught: 0 and 3 keep scale 1, 6 and 7 get 3.
        player_ = odytest::MakePlayer(0, character);
        ASSERT_NE(player_, nullptr);
        Task* b = Bubble();
        b->work->timer = 6;
        TouchPlayer(b);
        EnemyCapturingBulletExecutor(b);
        ASSERT_EQ(b->work->mode, EnemyCaptHolding);
        EXPECT_EQ(b->work->subMode, 0);
        EXPECT_FLOAT_EQ(b->work->scale.x, character >= 6 ? 3.0f : 1.0f) << character;
    }
}

TEST_F(EnemyCaptTest, TheHoldLastsWhileThePlayerIsCapturedThenShattersIntoEightPieces) {
    Task* b = Bubble();
    b->work->timer = 6;
    TouchPlayer(b);
    EnemyCapturingBulletExecutor(b);
    ASSERT_EQ(b->work->mode, EnemyCaptHolding);
    // The hold looks at the player's mode on each call, so the test plays the captured player by
    // setting the mode itself. Moving the player afterwards shows that the bubble follows the
    // centre of collision shape 0.
    player_->work->mode = EnemyCaptPlayerAction;
    player_->work->position = {1.0f, 2.0f, 3.0f};
    EnemyCapturingBulletExecutor(b);
    EXPECT_EQ(b->work->mode, EnemyCaptHolding);
    KwVector centre;
    ColliShapeWorldPos(player_->work, 0, &centre);
    EXPECT_FLOAT_EQ(b->work->position.x, centre.x);
    EXPECT_TRUE(Tasks(EnemyCapturingBulletPiecesExecutor).empty());
    player_->work->mode = 0;
    EnemyCapturingBulletExecutor(b);
    // The executor has been swapped for TaskFree rather than the task freed on the spot, so b can
    // still be read here. The pieces are created in that same call.
    EXPECT_EQ(b->exec, TaskFree);
    EXPECT_EQ(Tasks(EnemyCapturingBulletPiecesExecutor).size(), 8u);
}

TEST_F(EnemyCaptTest, PiecesLeaveFortyFiveDegreesApartFromTheirUnturnedOffsets) {
    const float at[3] = {10.0f, 20.0f, 30.0f};
    const Angle rotation[3] = {0, 0, 0};
    EnemyCapturingBulletPiecesCreate(at, rotation);
    auto pieces = Tasks(EnemyCapturingBulletPiecesExecutor);
    ASSERT_EQ(pieces.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const EnemyCaptPiece* p = EnemyCaptPieceOf(pieces[i]);
        const float a = p->position[0] - at[0];
        const float b = p->position[1] - at[1];
        EXPECT_FLOAT_EQ(p->position[2], at[2]);
        EXPECT_GE(a, 0.4f);
        EXPECT_LT(a, 1.0f);
        EXPECT_GE(b, -0.6f);
        EXPECT_LT(b, -0.2f);
        // A turn about y leaves the y part alone, so this velocity equals the offset. The other
        // two parts mix: piece 1 turns 90 degrees and leaves with about (0, b, -a), piece 7 turns
        // 360 and leaves with (a, b, 0).
        EXPECT_NEAR(p->velocity[1], b, 1e-5f);
        // Turned (i + 1) x 45 degrees about y.
        const double turn = (i + 1) * 3.14159265358979 / 4.0;
        EXPECT_NEAR(p->velocity[0], a * std::cos(turn), 1e-4f);
        EXPECT_NEAR(p->velocity[2], -a * std::sin(turn), 1e-4f);
        EXPECT_FLOAT_EQ(p->alpha, 1.0f);
    }
    // A piece lives through 39 steps and is gone after the 40th.
    Step(39);
    EXPECT_EQ(Tasks(EnemyCapturingBulletPiecesExecutor).size(), 8u);
    Step();
    EXPECT_TRUE(Tasks(EnemyCapturingBulletPiecesExecutor).empty());
}

TEST_F(EnemyCaptTest, ABurstShrinksAndFadesThenEnds) {
    Task* b = Bubble();
    b->work->timer = 6;
    b->work->flags = 0x1;
    const float z = b->work->position.z;
    EnemyCapturingBulletExecutor(b);
    ASSERT_EQ(b->work->mode, EnemyCaptBursting);
    // One call moves the bubble 3 units, which is 6 x 0.5: the timer value set above times the
    // speed, not a single frame of flight.
    EXPECT_NEAR(b->work->position.z, z + 3.0f, 1e-5f);
    EXPECT_TRUE(b->work->collision->shapes[0].flags & ColliShapeDisabled);
    int frames = 0;
    // The number of fade steps is counted with the same float stepping instead of being written as
    // 1 / 0.02 = 50, because rounding may add a step.
    for (float fade = 0.0f; fade > -1.0f; fade = StepFloatToward(fade, -1.0f, 0.02f)) ++frames;
    Step(frames - 1);
    EXPECT_EQ(Tasks(EnemyCapturingBulletExecutor).size(), 1u);
    Step();
    EXPECT_TRUE(Tasks(EnemyCapturingBulletExecutor).empty());
}

} // namespace
