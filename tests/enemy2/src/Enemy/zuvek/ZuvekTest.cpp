/*
 * Checks the ZUVEK enemy, whose variant, weapon and range are all unpacked from the rotation and
 * scale words of its placement. Place fills those words and runs the executor once, so a test sees
 * the enemy set up before its first Step. The tests then move the player about or change the
 * player's mode, and watch the enemy's mode, its motion and the bullets, lasers and jets that
 * appear as tasks under it. The last ones cover the dash and the defeat.
 */
#include "src/Enemy/zuvek/Zuvek.h"

#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Capt/EnemyCapt.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

// Adds only the placement; stepping, the player and the task lookup come from the shared fixture.
class ZuvekTest : public WeaponTest {
public:
    // A ZUVEK as the placement makes it: rotation X and Z words, scale (shot
    // speed, band height, territory - 80), at `at`; its first step sets it up.
    static Task* Place(std::int32_t rotX, std::int32_t rotZ, KwVector scale, KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E ZUVEK", ZuvekExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->rotation[2] = rotZ;
        t->work->scale = {scale.x, scale.y, scale.z};
        t->work->position = {at.x, at.y, at.z};
        // Run directly rather than through Step, so nothing else moves before the test looks at
        // the result.
        ZuvekExec(t);
        return t;
    }
};

TEST_F(ZuvekTest, TheVariantPicksTheFirstStateAndTheWeaponSetUp) {
    struct Case {
        std::int32_t rotX, rotZ;
        std::uint8_t variant, mode;
        std::int8_t byte0, byte1;
        std::int16_t wait;
    };
    // The variant sits in the low bits of X, and values above 9 such as 0x0A and 0x1F fall back to
    // 0. For variants 1 and 2 the low byte of Z becomes kindByte1: 0x0203 gives 3 and 0x0005 gives
    // 5. Variant 3 takes 0x20 from the high byte of 0x2003 and its wait straight from Z.
    const Case cases[] = {
        {0x00, 0, 0, ZuvekWalk, 0, 0, 0},
        {0x01, 0x0203, 1, ZuvekHover, 1, 3, 60},
        {0x22, 0x0005, 2, ZuvekWalk, 0, 5, 60},          // bit 5: bullets pass through the land
        {0x2003, 90, 3, ZuvekHover, 0, 0x20, 90},        // laser length in bits 8..15, interval in Z
        {0x04, 0, 4, ZuvekHover, 0, 0, 180},
        {0x05, 0, 5, ZuvekPopUp, 0, 0, 0},
        {0x09, 0, 9, ZuvekPopUp, 0, 0, 180},
        {0x0A, 0, 0, ZuvekWalk, 0, 0, 0},
        {0x1F, 0, 0, ZuvekWalk, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        Task* t = Place(c.rotX, c.rotZ, {2.0f, 30.0f, 100.0f});
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->subMode, c.variant);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(e->kindByte0, c.byte0);
        EXPECT_EQ(e->kindByte1, c.byte1);
        EXPECT_EQ(e->kindWord, c.wait);
        // The packed words are cleared once read; left in place they would act as tilt angles.
        EXPECT_EQ(t->work->rotation[0], 0);
        EXPECT_EQ(t->work->rotation[2], 0);
        // Bit 4 of X asks for the dust and is independent of the variant: 0x1F has it although its
        // variant is 0.
        EXPECT_EQ((t->work->flags & ZuvekDust) != 0, (c.rotX & 0x10) != 0);
        // The scale's z of 100 plus 80, kept squared so that distances can be compared without a
        // root.
        EXPECT_FLOAT_EQ(e->nearRangeSq, 180.0f * 180.0f);
        EXPECT_EQ(t->destructor, OrpelDestructor);
        EXPECT_NE(EnemyJetTexKeeper, nullptr);
        TaskFree(t);
    }
    EXPECT_EQ(ZuvekVariant(0xFC0F), 0);
    EXPECT_EQ(ZuvekVariant(0x0007), 7);
}

TEST_F(ZuvekTest, ABurstOfZeroFiresOneBulletPerReload) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0x01, 0, {3.0f, 0.0f, 100.0f});
    std::vector<int> shotFrames;
    std::size_t seen = 0;
    // With a first shot after frame 60 and gaps above 120, the third comes at 303 or later and a
    // fourth not before 424, so 330 frames should show three.
    for (int frame = 1; frame <= 330; ++frame) {
        Step();
        const std::size_t now = Tasks(EnemyBulletExecutor).size();
        // A rise in the number of live bullets marks a shot. The old count is refreshed every
        // frame, because bullets that end lower it.
        if (now > seen) shotFrames.push_back(frame);
        seen = now;
    }
    ASSERT_EQ(shotFrames.size(), 3u);
    // The first after the first wait (60), the rest 120 apart plus the fire motion.
    EXPECT_GT(shotFrames[0], 60);
    EXPECT_EQ(shotFrames[2] - shotFrames[1], shotFrames[1] - shotFrames[0]);
    EXPECT_GT(shotFrames[1] - shotFrames[0], 120);
    EXPECT_EQ(t->work->id, 0);
    for (Task* b : Tasks(EnemyBulletExecutor)) EXPECT_EQ(b->parent, t);
}

TEST_F(ZuvekTest, TimeStopFreezesMovementButNotCollision) {
    // About 67 units away, well inside the range of 180, so the walker has a player to react to
    // when time stops.
    player_->work->position = {60.0f, 0.0f, 30.0f};
    Task* t = Place(0x00, 0, {2.0f, 0.0f, 100.0f});
    Step(3);
    GameFreeze = 1;
    const TaskVector at = t->work->position;
    const Angle heading = t->work->rotation[1];
    const float frame = EnemyWorkOf(t)->motion.frame;
    for (int i = 0; i < 10; ++i) {
        TaskRunLevels();
        // Counted between the task run and the collision update: the frozen enemy must still enter
        // its shape every frame.
        EXPECT_GE(ColliListCount[3], 1);
        ColliUpdate();
    }
    EXPECT_FLOAT_EQ(t->work->position.x, at.x);
    EXPECT_FLOAT_EQ(t->work->position.z, at.z);
    EXPECT_EQ(t->work->rotation[1], heading);
    EXPECT_FLOAT_EQ(EnemyWorkOf(t)->motion.frame, frame);
}

TEST_F(ZuvekTest, AHoverBandBelowHomeHoldsBetweenItsEnds) {
    for (float band : {-20.0f, 20.0f}) {
        Reset();
        player_ = odytest::MakePlayer(0);
        // The player is placed far past the end of the band, so the enemy is drawn against that
        // end and has to be stopped by the limit.
        player_->work->position = {40.0f, band < 0 ? -100.0f : 100.0f, 0.0f};
        // Z is the laser interval for this variant, and 1000 is longer than the 200 steps, so no
        // shot falls into the test.
        Task* t = Place(0x03, 1000, {2.0f, band, 100.0f}, {0.0f, 0.0f, 0.0f});
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < 200; ++i) {
            Step();
            lowest = std::min(lowest, t->work->position.y);
            highest = std::max(highest, t->work->position.y);
        }
        // For a negative band the home height is the top and the band the bottom, so the two
        // extremes change places.
        EXPECT_FLOAT_EQ(band < 0 ? lowest : highest, band);
        EXPECT_FLOAT_EQ(band < 0 ? highest : lowest, 0.0f);
    }
}

TEST_F(ZuvekTest, APopUpWaitsForAPlayerThenRisesIntoItsState) {
    struct Case {
        std::int32_t rotX;
        std::uint8_t mode;
    };
    const Case cases[] = {{5, ZuvekWalk}, {6, ZuvekHover}, {7, ZuvekWalk}, {8, ZuvekHover}, {9, ZuvekHover}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {300.0f, 0.0f, 0.0f};  // out of notice, within reach
        // The z of 20 gives a range of 100: the player at 300 is outside it, and at 50 inside.
        Task* t = Place(c.rotX, 0, {2.0f, 30.0f, 20.0f});
        Step(20);
        EXPECT_EQ(t->work->mode, ZuvekPopUp);
        EXPECT_FLOAT_EQ(t->work->position.y, 0.0f);
        player_->work->position = {50.0f, 0.0f, 0.0f};
        int frames = 0;
        while (t->work->mode == ZuvekPopUp && frames < 200) {
            Step();
            ++frames;
        }
        EXPECT_EQ(t->work->mode, c.mode);
        // It ends exactly at the band height of 30, whichever state follows.
        EXPECT_FLOAT_EQ(t->work->position.y, 30.0f);
        EXPECT_GT(frames, 15);
    }
}

TEST_F(ZuvekTest, TheLaserVariantChargesReAimsAndFires) {
    player_->work->position = {80.0f, 0.0f, 0.0f};
    Task* t = Place(0x2003, 30, {2.0f, 0.0f, 100.0f});
    Task* laser = nullptr;
    int frame = 0;
    // The interval is 30 frames, so 100 leave ample room for the first laser, and the loop stops
    // as soon as one exists.
    for (; frame < 100 && !laser; ++frame) {
        Step();
        for (Task* l : Tasks(EnemyLaserExecutor)) laser = l;
    }
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->parent, t);
    EXPECT_EQ(EnemyWorkOf(t)->motion.request, 5);
    // The player rises while it charges: the charging laser tilts after it.
    const float before = EnemyWorkOf(laser)->velocity[1];
    const Angle pitch = laser->work->rotation[0];
    player_->work->position = {80.0f, 40.0f, 0.0f};
    // Fewer than the 51 frames of the charge, so the laser can still be aimed.
    Step(30);
    ASSERT_EQ(laser->work->mode, EnemyLaserCharging);
    EXPECT_GT(EnemyWorkOf(laser)->velocity[1], before + 0.5f);
    // Pitch falls as the aim rises, so a smaller angle means the laser has tilted up.
    EXPECT_LT(laser->work->rotation[0], pitch);
    Step(40);
    // Seventy steps in all are past the charge. The test accepts any later mode, which relies on
    // the modes being numbered in order.
    EXPECT_GE(laser->work->mode, EnemyLaserGrowing);
}

TEST_F(ZuvekTest, TheCaptureVariantWalksWhileThePlayerIsHeldAndHoversAgainAfter) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0x04, 0, {2.0f, 0.0f, 100.0f});
    Step();
    EXPECT_EQ(t->work->mode, ZuvekHover);
    // The player's mode alone drives this, so no bubble is needed. The variant's own wait of 180
    // frames is longer than the whole test.
    player_->work->mode = EnemyCaptPlayerAction;
    Step();
    EXPECT_EQ(t->work->mode, ZuvekWalk);
    Step(30);
    EXPECT_TRUE(EnemyWorkOf(t)->motion.current == 6 || EnemyWorkOf(t)->motion.current == 7);
    player_->work->mode = 0;
    Step();
    EXPECT_EQ(t->work->mode, ZuvekHover);
}

TEST_F(ZuvekTest, TheUnarmedWalkerDashesOnTwoJetsAtANearPlayer) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0x00, 0, {2.0f, 0.0f, 100.0f});
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        int jets = 0;
        // Puffs fade and are replaced, so the count changes from frame to frame; the highest count
        // shows whether two were ever alive together.
        for (Task* j : Tasks(EnemyJetExecutor)) jets += j->parent == t;
        most = std::max(most, jets);
    }
    EXPECT_EQ(EnemyWorkOf(t)->motion.current, 7);
    EXPECT_GE(most, 2);
    // Far away again: the dash ends.
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Step(60);
    EXPECT_NE(EnemyWorkOf(t)->motion.current, 7);
}

TEST_F(ZuvekTest, AHitBreaksItApartScoresAndRemovesIt) {
    Task* t = Place(0x01, 3, {2.0f, 0.0f, 100.0f});
    // Score is global and may already hold points, so only the difference is compared.
    const std::uint32_t before = Score;
    // Stands in for the collision pass, which would leave the contact in these flags. Points, mode
    // and the four pieces all come from the one step after it, and the enemy itself goes a step
    // later.
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(Score - before, ZuvekPoints);
    EXPECT_EQ(t->work->mode, ZuvekDefeated);
    EXPECT_EQ(Tasks(EnemyPieceExec).size(), 4u);
    Step();
    EXPECT_TRUE(Tasks(ZuvekExec).empty());
}

} // namespace
