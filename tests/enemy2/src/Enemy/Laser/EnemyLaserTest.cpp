/*
 * Checks the laser through its modes: charging, growing, flying and spent. A laser made with
 * EnemyLaserCreate starts in the charge and keeps flagging its parent, while
 * EnemyLaserCreateCharged starts it growing, which lets the later modes be tested without waiting.
 * Aiming goes through the parent and affects a laser only while it charges. Time stop is checked
 * last: the charge halts but the collision entry is still made.
 */
#include "src/Enemy/Laser/EnemyLaser.h"

#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;
using EnemyLaserTest = WeaponTest;

const float LaserAt[3] = {0.0f, 10.0f, 0.0f};

// Finds a laser by its parent, null meaning one without a parent, and gives the first match or
// null.
Task* Laser(Task* parent) {
    auto lasers = WeaponTest::Tasks(EnemyLaserExecutor);
    for (Task* t : lasers)
        if (t->parent == parent) return t;
    return nullptr;
}

TEST_F(EnemyLaserTest, ItChargesFiftyOneFramesTellingItsParentEveryFrame) {
    Task* parent = Parent();
    const float v[3] = {0.0f, 0.0f, 2.0f};
    EnemyLaserCreate(parent, LaserAt, 32.0f, v);
    Task* l = Laser(parent);
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->work->scale.x, 0.02f);
    EXPECT_FLOAT_EQ(EnemyLaserMaxLength(EnemyWorkOf(l)), 16.0f);
    for (int frame = 1; frame <= 51; ++frame) {
        // Cleared before every step, so a flag left from the frame before cannot pass for a new
        // one.
        parent->work->flags = 0;
        Step();
        EXPECT_TRUE(parent->work->flags & EnemyLaserChargeFlag) << frame;
        EXPECT_EQ(l->work->mode, frame < 51 ? EnemyLaserCharging : EnemyLaserGrowing) << frame;
    }
    EXPECT_FLOAT_EQ(l->work->scale.x, 1.0f);
    parent->work->flags = 0;
    Step();
    EXPECT_FALSE(parent->work->flags & EnemyLaserChargeFlag);
}

TEST_F(EnemyLaserTest, TheBeamGrowsByHalfItsSpeedAndClampsAtHalfTheLength) {
    struct Case {
        float speed, length;
        int growthFrames;
    };
    // The beam grows by speed / 2 up to length / 2. Speed 2 needs 16 frames to reach 16; speed 3
    // adds 1.5 a frame, passes 10 with 10.5 on frame 7 and is clamped. Speed 0 never grows, and -1
    // marks that case.
    const Case cases[] = {{2.0f, 32.0f, 16}, {3.0f, 20.0f, 7}, {0.0f, 32.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Reset();
        player_ = odytest::MakePlayer(0);
        const float v[3] = {c.speed, 0.0f, 0.0f};
        EnemyLaserCreateCharged(nullptr, LaserAt, c.length, v);
        Task* l = Laser(nullptr);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->work->mode, EnemyLaserGrowing);
        const int frames = c.growthFrames < 0 ? 40 : c.growthFrames;
        Step(frames);
        EXPECT_EQ(l->work->mode, EnemyLaserGrowing);
        if (c.growthFrames < 0) {
            EXPECT_FLOAT_EQ(l->work->scale.z, 0.0f);
            continue;
        }
        // The position is not clamped with the length: in the second case it stands at 10.5 while
        // the beam ends up 10 long.
        EXPECT_FLOAT_EQ(l->work->position.x, 0.5f * c.speed * frames);
        Step();
        EXPECT_EQ(l->work->mode, EnemyLaserFlying);
        EXPECT_FLOAT_EQ(l->work->scale.z, c.length * 0.5f);
        EXPECT_FLOAT_EQ(l->work->collision->shapes[0].b, c.length * 0.5f);
        // The collision shape is turned a quarter turn, 0x4000, from the laser's own pitch.
        EXPECT_EQ(l->work->collision->shapes[0].angX, l->work->rotation[0] + 0x4000);
    }
}

TEST_F(EnemyLaserTest, ContactCountsByTheTimerSinceCreation) {
    // Created charged: no reaction before its timer passes 20.
    const float v[3] = {0.0f, 0.0f, 2.0f};
    EnemyLaserCreateCharged(nullptr, LaserAt, 2.0f, v);
    Task* l = Laser(nullptr);
    // Half of length 2 is 1, reached in one growing frame at speed 2, so three steps are enough to
    // be flying.
    Step(3);
    ASSERT_EQ(l->work->mode, EnemyLaserFlying);
    for (int timer = l->work->timer; timer <= 21; ++timer) {
        // Set again each frame, so the contact is present at every timer value; the first to count
        // is 21.
        l->work->flags |= 0x8;
        Step();
        EXPECT_EQ(l->work->mode, timer <= 20 ? EnemyLaserFlying : EnemyLaserSpent) << timer;
    }
    EXPECT_EQ(l->displayLate, nullptr);
}

TEST_F(EnemyLaserTest, AimMovesOnlyAChargingLaser) {
    Task* parent = Parent();
    const float v[3] = {0.0f, 0.0f, 2.0f};
    const float there[3] = {5.0f, 6.0f, 7.0f};
    const float up[3] = {0.0f, 2.0f, 0.0f};
    EnemyLaserCreate(parent, LaserAt, 8.0f, v);
    Task* l = Laser(parent);
    EnemyLaserAim(parent, there, up);
    EXPECT_FLOAT_EQ(l->work->position.y, 6.0f);
    EXPECT_FLOAT_EQ(EnemyWorkOf(l)->velocity[1], 2.0f);
    // Straight up is a pitch of minus a quarter turn, so a rising aim makes the angle smaller.
    EXPECT_EQ(l->work->rotation[0], -0x4000);
    EnemyLaserAim(parent, nullptr, v);  // only the velocity
    EXPECT_FLOAT_EQ(l->work->position.y, 6.0f);
    EXPECT_EQ(l->work->rotation[0], 0);
    l->work->mode = EnemyLaserFlying;
    EnemyLaserAim(parent, LaserAt, up);
    EXPECT_FLOAT_EQ(l->work->position.y, 6.0f);
    // A null parent matches no laser here; the call only has to return.
    EnemyLaserAim(nullptr, LaserAt, up);
}

TEST_F(EnemyLaserTest, TimeStopHoldsTheChargeButKeepsTheCollision) {
    const float v[3] = {0.0f, 0.0f, 2.0f};
    EnemyLaserCreate(nullptr, LaserAt, 8.0f, v);
    Task* l = Laser(nullptr);
    GameFreeze = 1;
    // The tasks and the collision update are run separately so that the list can be counted
    // between the two.
    TaskRunLevels();
    EXPECT_EQ(ColliListCount[3], 1);
    EXPECT_FLOAT_EQ(l->work->scale.x, 0.02f);
    EXPECT_EQ(l->work->timer, 0);
    ColliUpdate();
}

} // namespace
