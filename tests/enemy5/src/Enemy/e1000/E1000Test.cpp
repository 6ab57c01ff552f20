/*
 * Places E 1000 enemies of both kinds and checks their set-up, burst timing, aim, muzzle positions
 * and cruising speed, along with the rewrite of texture pairs in a chunk model. The fixture class
 * fills the placement fields and runs the executor once, which moves those values into the enemy's
 * own work; the tests then step the game and count bullet tasks, or call the firing and seeding
 * functions themselves. The player's position and its slot in PlayerTaskWorks are shared state
 * that decides whether and where shots go, so tests set them before firing.
 */
#include "src/Enemy/e1000/E1000.h"

#include "src/Enemy/Bullet/EnemyBullet.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class E1000Test : public WeaponTest {
public:
    // An E 1000 as the placement makes it (kind in scale X, bullet speed in
    // scale Y, home radius - 60 in scale Z); its first step sets it up.
    static Task* Place(int kind, std::int32_t shots, std::int32_t interval, KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E 1000", E1000Exec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = shots;
        t->work->rotation[1] = 0xFF;
        t->work->rotation[2] = interval;
        // A bullet speed of 3 and a home radius of 40 + 60 = 100, the radius whose square the
        // set-up test expects in nearRangeSq.
        t->work->scale = {static_cast<float>(kind), 3.0f, 40.0f};
        t->work->position = {at.x, at.y, at.z};
        E1000Exec(t);
        return t;
    }
    // Frames (of `frames`) on which new bullets appeared, and how many each.
    std::vector<std::pair<int, int>> Shots(int frames) {
        std::vector<std::pair<int, int>> out;
        // Starting from 0 presumes that no bullets are alive at the call; bullets already in
        // flight would be reported as new on frame 1.
        std::size_t seen = 0;
        for (int f = 1; f <= frames; ++f) {
            Step();
            const std::size_t now = Tasks(EnemyBulletExecutor).size();
            if (now > seen) out.push_back({f, static_cast<int>(now - seen)});
            seen = now;
        }
        return out;
    }
};

TEST_F(E1000Test, SetUpReadsThePlacement) {
    struct Case {
        int kind;
        std::int32_t shots, interval;
        std::uint8_t mode;
        std::int8_t burst;
        std::int16_t wait;
    };
    // The burst count is kept as a signed byte, so 0x80 reads back as -128. The wait is the
    // interval with a floor of 60: 90 stays, while 10 and 0 become 60.
    const Case cases[] = {
        {0, 3, 90, E1000Idle, 3, 90},
        {1, 2, 10, E1000Cruise, 2, 60},    // below 60: raised
        {7, 0x80, 0, E1000Idle, -128, 60},  // kinds other than 1 stand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Task* t = Place(c.kind, c.shots, c.interval, {100.0f, 0.0f, 0.0f});
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(e->kindByte1, c.burst);
        EXPECT_EQ(e->kindWord, c.wait);
        // Scale Y carried the bullet speed only as far as set-up, which stores the 3 in the data
        // block and puts the scale back to 1 for the model.
        EXPECT_FLOAT_EQ(t->work->scale.y, 1.0f);
        EXPECT_FLOAT_EQ(E1000DataOf(EnemyWorkOf(t))->bulletSpeed, 3.0f);
        EXPECT_FLOAT_EQ(e->nearRangeSq, 100.0f * 100.0f);
        EXPECT_EQ(t->destructor, OrpelDestructor);
        // The muzzles are seeded ahead of the body before it is ever drawn.
        const E1000Work* k = E1000WorkOf(t);
        ASSERT_NE(k, nullptr);
        for (const KwVector& m : k->muzzle) EXPECT_GT(m.x, 105.0f);
        TaskFree(t);
    }
}

TEST_F(E1000Test, BurstsFireBothBarrelsInOneFrameAfterTheRaisedInterval) {
    // At a distance of 40 the player is well inside the home radius of 100.
    player_->work->position = {40.0f, 0.0f, 0.0f};
    Task* t = Place(0, 2, 0);  // interval 0: raised to 60
    ASSERT_NE(t, nullptr);
    const auto shots = Shots(400);
    ASSERT_GE(shots.size(), 4u);
    for (const auto& s : shots) EXPECT_EQ(s.second, 2) << "frame " << s.first;
    // The first burst comes once the timer (started 60 below the interval) passes it.
    EXPECT_GT(shots[0].first, 60);
    // Two shots a burst, then a pause of more than the interval.
    EXPECT_GT(shots[2].first - shots[1].first, 60);
}

TEST_F(E1000Test, ABurstByteOfZeroOrANegativeOneNeverFires) {
    player_->work->position = {40.0f, 0.0f, 0.0f};
    // As signed bytes these are 0, -128 and -1, so a burst counter that is tested for being above
    // zero has nothing to fire.
    for (std::int32_t shots : {0, 0x80, 0xFF}) {
        SCOPED_TRACE(shots);
        for (int kind : {0, 1}) {
            // (Over no land the hover kind sinks; it stays in range for 150 frames.)
            Task* t = Place(kind, shots, 60);
            EXPECT_TRUE(Shots(kind ? 150 : 400).empty());
            EXPECT_EQ(t->work->mode, kind ? E1000Attack : E1000Ready) << "it stays ready";
            TaskFree(t);
            Step();
        }
    }
}

TEST_F(E1000Test, TheBarrelsAimAboveAndBelowThePlayersCentre) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0, 2, 60);
    std::vector<float> dy;
    for (int barrel : {0, 1}) {
        ASSERT_TRUE(E1000FireBarrel(t, barrel));
        const auto b = Tasks(EnemyBulletExecutor);
        ASSERT_EQ(b.size(), static_cast<std::size_t>(barrel + 1));
        KwVector centre;
        ColliShapeWorldPos(player_->work, 0, &centre);
        const TaskWork* bw = b.back()->work;
        const EnemyWork* be = EnemyWorkOf(b.back());
        // Where the bullet's line passes the player's x.
        const float s = (centre.x - bw->position.x) / be->velocity[0];
        dy.push_back(bw->position.y + be->velocity[1] * s - centre.y);
    }
    // Barrel 0 passes about 2.5 above the centre and barrel 1 as far below, so the pair brackets
    // the player.
    EXPECT_NEAR(dy[0], 2.5f, 0.3f);
    EXPECT_NEAR(dy[1], -2.5f, 0.3f);
}

TEST_F(E1000Test, TheSeededMuzzlesAreWhereTheNodeHookPutsThem) {
    struct Case {
        int kind;
        Angle heading;
        Angle barrelPitch;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0x3000, 0}, {0, -0x5000, 0x1800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Task* t = Place(c.kind, 2, 60, {-40.0f, 12.0f, 70.0f});
        ASSERT_NE(t, nullptr);
        t->work->rotation[1] = c.heading;
        E1000Work* k = E1000WorkOf(t);
        // The pitch has to be set before seeding, because the seeded points must include it just
        // as the drawn ones do.
        k->barrelPitch = c.barrelPitch;
        E1000SeedMuzzles(t);
        const KwVector seeded[2] = {k->muzzle[0], k->muzzle[1]};
        // Cleared so that the comparison below can't pass on the seeded values if drawing writes
        // nothing.
        k->muzzle[0] = k->muzzle[1] = {0.0f, 0.0f, 0.0f};
        // Drawn under a plain view, the hook's world points are the model's own.
        ASSERT_TRUE(kwPushMatrixStack());
        *kwGetCurrentMatrix() = kwIdentityMatrix();
        E1000Display(t);
        kwPopMatrixStack();
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(k->muzzle[i].x, seeded[i].x, 1e-3f) << i;
            EXPECT_NEAR(k->muzzle[i].y, seeded[i].y, 1e-3f) << i;
            EXPECT_NEAR(k->muzzle[i].z, seeded[i].z, 1e-3f) << i;
        }
        // The gap is summed over x and z because the heading turns it from one axis towards the
        // other.
        EXPECT_GT(std::fabs(k->muzzle[0].z - k->muzzle[1].z) + std::fabs(k->muzzle[0].x - k->muzzle[1].x), 1.0f)
            << "two barrels, two muzzles";
        TaskFree(t);
        Step();
    }
}

TEST_F(E1000Test, NoLivingPlayerHoldsFire) {
    Task* t = Place(0, 2, 60);
    // The firing function finds its target through this slot; with it empty the call returns false
    // and makes no bullet. The slot is filled again at the end so that it agrees with player_.
    PlayerTaskWorks[0] = nullptr;
    EXPECT_FALSE(E1000FireBarrel(t, 0));
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
    PlayerTaskWorks[0] = player_->work;
}

TEST_F(E1000Test, TheHoverKindAlwaysCruises) {
    Task* t = Place(1, 0, 60, {30.0f, 20.0f, 0.0f});
    EnemyWork* e = EnemyWorkOf(t);
    for (int f = 0; f < 150; ++f) {
        // Zeroed before every step, so each step has to bring the speed back to at least 0.5 by
        // itself; a floor applied only at set-up would fail on the first frame.
        e->velocity[0] = 0.0f;  // brake it as hard as anything could
        Step();
        EXPECT_GE(e->velocity[0], 0.5f);
    }
}

TEST_F(E1000Test, TheThrusterRewriteStopsAtTheModelsOwnPairs) {
    EnemyChunkModel small, big;
    EnemyBallModelBuild(small, 1.0f, 1, 1, true);  // 4 pairs
    EnemyBallModelBuild(big, 1.0f, 2, 4, true);
    const std::vector<std::uint16_t> before = small.polygons;
    // Ten base pairs are offered. The small model has room for 4, so the count returned is the
    // smaller of the two numbers; the big one takes all 10, and a null model gives 0.
    const std::int16_t bases[10][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 20}};
    EXPECT_EQ(EnemyUvPairsRewrite(&small.model, bases, 10, 100, 200), 4);
    EXPECT_EQ(small.polygons.size(), before.size());
    // The end marker follows the last pair, so a rewrite that ran one pair too far would damage
    // it.
    EXPECT_EQ(small.polygons.back(), kKwChunkEnd);
    EXPECT_EQ(EnemyUvPairsRewrite(&big.model, bases, 10, 100, 200), 10);
    EXPECT_EQ(EnemyUvPairsRewrite(nullptr, bases, 10, 0, 0), 0);
}

} // namespace
