/*
 * Runs a beeton from its placement into its hover and checks when it fires, how it aims and where
 * its nozzles sit. The fixture class fills the placement fields and runs the executor once by
 * hand; a test then either steps the game and watches the number of bullet tasks, or calls the
 * firing and seeding functions directly. Burst timing is given in hover frames, so counting starts
 * after the hover mode is reached. The nozzle tests compare points computed without drawing with
 * those that drawing writes into the same block.
 */
#include "src/Enemy/beeton/Beeton.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class BeetonTest : public WeaponTest {
public:
    // Shots per burst in rotation X, interval in rotation Z; approach
    // distance, hover range - 60 and trigger range - 60 in the scale.
    static Task* Place(std::int32_t shots, std::int32_t interval, KwVector at) {
        Task* t = TaskCreateWithWork(2, "E BEETON", BeetonExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = shots;
        t->work->rotation[1] = 0xFF;
        t->work->rotation[2] = interval;
        // The first 40 is the approach distance as it stands; the hover and trigger ranges both
        // come out as 40 + 60 = 100.
        t->work->scale = {40.0f, 40.0f, 40.0f};
        t->work->position = {at.x, at.y, at.z};
        // The fields above must be filled before this first run, and callers may look at the
        // result at once: the last nozzle test reads seeded points without a step in between.
        BeetonExec(t);
        return t;
    }
    // Steps until it hovers; then the hover frames on which bullets appeared,
    // the motion kept in its shooting entry throughout.
    std::vector<int> HoverShots(Task* t, int frames) {
        for (int f = 0; f < 200 && t->work->mode != BeetonHover; ++f) Step();
        EXPECT_EQ(t->work->mode, BeetonHover);
        EnemyWork* e = EnemyWorkOf(t);
        std::vector<int> out;
        std::size_t seen = Tasks(EnemyBulletExecutor).size();
        for (int f = 1; f <= frames; ++f) {
            // Written again before every step, because the step may change the motion; both the
            // current and the requested entry are set so that no switch is pending.
            e->motion.current = e->motion.request = BeetonEntryShoot;
            e->motion.mode = EnemyMotionLoop;
            Step();
            const std::size_t now = Tasks(EnemyBulletExecutor).size();
            if (now > seen) out.push_back(f);
            seen = now;
        }
        return out;
    }
};

TEST_F(BeetonTest, TheFirstShotComesOnHoverFrame62AndTheNextFortyTwoApart) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(3, 100, {10.0f, 40.0f, 0.0f});
    // Three shots a burst, 42 frames apart: 62, 104, 146. The fourth opens the next burst at 146 +
    // 101 + 41 = 288, well inside the 400 frames watched.
    const std::vector<int> shots = HoverShots(t, 400);
    ASSERT_GE(shots.size(), 4u);
    EXPECT_EQ(shots[0], 62);
    EXPECT_EQ(shots[1], 104);
    EXPECT_EQ(shots[2], 146);
    // The next burst: the timer restarts at 0; the 42nd frame after it passes the interval.
    EXPECT_EQ(shots[3], 146 + 101 + 41);
}

TEST_F(BeetonTest, WithoutShotsPerBurstItOnlyHovers) {
    Task* t = Place(0, 60, {10.0f, 40.0f, 0.0f});
    EXPECT_TRUE(HoverShots(t, 300).empty());
}

TEST_F(BeetonTest, APlayerAboveTheMuzzleGetsALevelShot) {
    Task* t = Place(1, 60, {0.0f, 0.0f, 0.0f});
    player_->work->position = {30.0f, 50.0f, 0.0f};
    ASSERT_TRUE(BeetonFire(t));
    const auto b = Tasks(EnemyBulletExecutor);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FLOAT_EQ(EnemyWorkOf(b[0])->velocity[1], 0.0f);
    // From below the muzzle the shot does tilt, which shows that the level shot above is a limit
    // on upward aim and not a fixed direction.
    player_->work->position = {30.0f, -200.0f, 0.0f};
    ASSERT_TRUE(BeetonFire(t));
    EXPECT_LT(EnemyWorkOf(Tasks(EnemyBulletExecutor).back())->velocity[1], -1.0f);
}

TEST_F(BeetonTest, NoLivingPlayerHoldsFire) {
    Task* t = Place(1, 60, {0.0f, 40.0f, 0.0f});
    PlayerTaskWorks[0] = nullptr;
    EXPECT_FALSE(BeetonFire(t));
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
    PlayerTaskWorks[0] = player_->work;
}

TEST_F(BeetonTest, TheSeededNozzlesAreWhereTheNodeHookPutsThem) {
    for (Angle heading : {0, 0x2400, -0x6000}) {
        SCOPED_TRACE(heading);
        Task* t = Place(1, 60, {500.0f, 40.0f, 300.0f});
        t->work->rotation[1] = heading;
        BeetonSeedNozzles(t);
        BeetonNozzles* n = BeetonNozzlesOf(t);
        ASSERT_NE(n, nullptr);
        // Copied by value, since n points at the block that is cleared next and that drawing fills
        // again.
        const BeetonNozzles seeded = *n;
        *n = {};
        t->work->mode = BeetonHover;  // drawn only once it shows
        ASSERT_TRUE(kwPushMatrixStack());
        *kwGetCurrentMatrix() = kwIdentityMatrix();
        BeetonDisplay(t);
        kwPopMatrixStack();
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(n->point[i].x, seeded.point[i].x, 1e-3f) << i;
            EXPECT_NEAR(n->point[i].y, seeded.point[i].y, 1e-3f) << i;
            EXPECT_NEAR(n->point[i].z, seeded.point[i].z, 1e-3f) << i;
            EXPECT_NEAR(n->exhaust[i].x, seeded.exhaust[i].x, 1e-4f) << i;
            EXPECT_NEAR(n->exhaust[i].y, seeded.exhaust[i].y, 1e-4f) << i;
            EXPECT_NEAR(n->exhaust[i].z, seeded.exhaust[i].z, 1e-4f) << i;
        }
        TaskFree(t);
        Step();
    }
}

TEST_F(BeetonTest, TheNozzlesAreSeededBeforeItIsDrawn) {
    Task* t = Place(1, 60, {500.0f, 40.0f, 300.0f});
    const BeetonNozzles* n = BeetonNozzlesOf(t);
    ASSERT_NE(n, nullptr);
    for (const KwVector& p : n->point) {
        EXPECT_NEAR(p.x, 500.0f, 8.0f);
        // 36.7 is 3.3 below the body's height of 40. The wide margin of 8 in x and z leaves the
        // heading open.
        EXPECT_NEAR(p.y, 36.7f, 0.1f);
        EXPECT_NEAR(p.z, 300.0f, 8.0f);
    }
}

} // namespace
