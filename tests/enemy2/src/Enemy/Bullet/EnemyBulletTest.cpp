/*
 * Tests enemy bullets: how creation orients them, when contact starts to count, the spent phase,
 * the trail puffs, time stop and what ends them. A bullet is usually made with Fire and then
 * stepped, while the test writes its hit flags, its timer or the global frame clock to reach a
 * given moment. ClockFrameCount outlives a test, so tests that change it set it back to 0.
 */
#include "src/Enemy/Bullet/EnemyBullet.h"

#include "src/Enemy/Spark/EnemySpark.h"
#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;
using EnemyBulletTest = WeaponTest;

const float BulletAt[3] = {0.0f, 10.0f, 0.0f};

// The new bullet is looked up as the last one in the executor's task list, so this relies on new
// tasks being listed last. Null means that no bullet exists.
Task* Fire(const float* velocity, std::uint8_t land = 0, Task* parent = nullptr) {
    EnemyBulletCreate(parent, land, BulletAt, velocity);
    auto bullets = WeaponTest::Tasks(EnemyBulletExecutor);
    return bullets.empty() ? nullptr : bullets.back();
}

TEST_F(EnemyBulletTest, CreationFacesTheVelocityAndFlashesAtTheMuzzle) {
    struct Case {
        float v[3];
        Angle pitch, heading;
    };
    // A zero velocity has no pitch (instead of asin of 0 / 0).
    const Case cases[] = {{{0.0f, 0.0f, 2.0f}, 0, 0},
                          {{2.0f, 0.0f, 0.0f}, 0, 0x4000},
                          {{0.0f, -2.0f, 0.0f}, 0x4000, 0},
                          {{0.0f, 0.0f, 0.0f}, 0, 0}};
    for (const Case& c : cases) {
        Reset();
        player_ = odytest::MakePlayer(0);
        Task* b = Fire(c.v);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->name, "EnemyBulletExecutor");
        EXPECT_EQ(b->work->rotation[0], c.pitch);
        EXPECT_EQ(b->work->rotation[1], c.heading);
        EXPECT_EQ(b->destructor, EnemyDestructor);
        EXPECT_EQ(b->displayLate, EnemyBulletDisplay);
        ASSERT_NE(b->work->collision, nullptr);
        // The radius is the speed plus 2, so 4 for the moving cases and 2 for the zero velocity.
        EXPECT_FLOAT_EQ(b->work->collision->radius, EnemyShotSpeed(c.v) + 2.0f);
        EXPECT_FALSE(b->work->collision->flags & ColliRecTarget);
        EXPECT_EQ(Tasks(SparkExecute).size(), 8u);
        EXPECT_NE(EnemyBulletTexKeeper, nullptr);
    }
}

TEST_F(EnemyBulletTest, ContactCountsFromItsTwentySecondFrame) {
    const float v[3] = {0.0f, 0.0f, 0.1f};
    Task* b = Fire(v);
    for (int frame = 1; frame <= 22; ++frame) {
        // Raised again before each step, so that 21 contacts in a row are shown to be ignored
        // before the 22nd ends the flight.
        b->work->flags |= 0x4;
        Step();
        EXPECT_EQ(b->work->mode, frame < 22 ? EnemyBulletFlying : EnemyBulletSpent) << frame;
    }
    EXPECT_EQ(b->displayLate, nullptr);
    EXPECT_TRUE(b->work->collision->shapes[0].flags & ColliShapeDisabled);
}

TEST_F(EnemyBulletTest, ASpentBulletGrowsThenEndsWhenItsFadeFirstDropsBelowMinusOne) {
    const float v[3] = {0.0f, 0.0f, 0.1f};
    Task* b = Fire(v);
    // Puts the bullet on the last frame that ignores contact, so the next step is the 22nd and the
    // hit counts.
    b->work->timer = 21;
    b->work->flags |= 0x1;
    Step();
    ASSERT_EQ(b->work->mode, EnemyBulletSpent);
    int fading = 0;
    for (float y = 0.0f; !(y < -1.0f); y -= 0.05f) ++fading;
    // Twenty frames of growth come first, then the fade held in scale.y. One step short of the sum
    // the bullet still exists, and the next step ends it.
    for (int i = 0; i < 20 + fading - 1; ++i) Step();
    EXPECT_EQ(Tasks(EnemyBulletExecutor).size(), 1u);
    EXPECT_FLOAT_EQ(b->work->scale.x, 25.0f);
    EXPECT_GE(b->work->scale.y, -1.0f);
    Step();
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
}

TEST_F(EnemyBulletTest, TrailPuffsComeOnEvenFramesWhileFlyingAndStartBySpeed) {
    struct Case {
        float speed, fade;
    };
    // The starting fade is -1 plus 0.3 times the speed, capped at -0.5: speed 1 gives -0.7, 5/3
    // just reaches the cap, and 3 stays on it.
    const Case cases[] = {{0.0f, -1.0f}, {1.0f, -0.7f}, {5.0f / 3.0f, -0.5f}, {3.0f, -0.5f}};
    for (const Case& c : cases) {
        Reset();
        player_ = odytest::MakePlayer(0);
        const float v[3] = {0.0f, 0.0f, c.speed};
        Task* b = Fire(v);
        ClockFrameCount = 1;
        Step();
        EXPECT_EQ(Tasks(EnemyBulletPuffExec).size(), 0u);
        ClockFrameCount = 2;
        Step();
        auto puffs = Tasks(EnemyBulletPuffExec);
        ASSERT_EQ(puffs.size(), 1u);
        EXPECT_EQ(puffs[0]->parent, b);
        // The new child may already have run once in the frame that made it.
        const int ran = puffs[0]->work->timer;
        EXPECT_NEAR(puffs[0]->work->scale.x, c.fade - 0.04f * ran, 1e-5f);
        // A puff fades for 10 frames and ends on the 11th.
        ClockFrameCount = 1;
        // The clock is held on an odd frame, so no new puff joins the count.
        Step(10 - ran);
        EXPECT_EQ(Tasks(EnemyBulletPuffExec).size(), 1u);
        Step();
        EXPECT_EQ(Tasks(EnemyBulletPuffExec).size(), 0u);
    }
    ClockFrameCount = 0;
}

TEST_F(EnemyBulletTest, TimeStopFreezesFlightButKeepsTheCollision) {
    const float v[3] = {0.0f, 0.0f, 1.0f};
    Task* b = Fire(v);
    GameFreeze = 1;
    // An even frame would otherwise bring a puff, so its absence below is due to the freeze.
    ClockFrameCount = 2;
    TaskRunLevels();
    EXPECT_EQ(ColliListCount[3], 1);
    EXPECT_FLOAT_EQ(b->work->position.z, 0.0f);
    EXPECT_EQ(b->work->timer, 0);
    EXPECT_TRUE(Tasks(EnemyBulletPuffExec).empty());
    ColliUpdate();
    ClockFrameCount = 0;
}

TEST_F(EnemyBulletTest, ABulletEndsWithItsParentAndFarAway) {
    const float v[3] = {0.0f, 0.0f, 1.0f};
    Task* parent = Parent();
    Task* b = Fire(v, 0, parent);
    EXPECT_EQ(b->parent, parent);
    // The parent is merely marked as freed, and the bullet's executor is called directly so that
    // it meets the parent in that state.
    parent->exec = TaskFree;
    EnemyBulletExecutor(b);
    EXPECT_EQ(b->exec, TaskFree);
    Reset();
    const float far[3] = {0.0f, 0.0f, 0.0f};
    EnemyBulletCreate(nullptr, 0, far, v);
    Step();  // no player near at all
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
}

} // namespace
