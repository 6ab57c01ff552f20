#include "src/Enemy/saru/Saru.h"

#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/score/Score.h"
#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;

class SaruTest : public WeaponTest {
public:
    // A SARU as the placement makes it: kind in scale X, bomb kind and options
    // in rotation X, throw interval in rotation Z.
    static Task* Place(int kind, std::int32_t rotX, std::int32_t interval, KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E SARU", SaruExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;
        t->work->rotation[2] = interval;
        t->work->scale = {static_cast<float>(kind), 0.0f, 20.0f};
        t->work->position = {at.x, at.y, at.z};
        SaruExec(t);
        return t;
    }
    static int Bombs() { return static_cast<int>(Tasks(EnemyBombExecutor).size()); }
};

TEST_F(SaruTest, OnlyKindZeroAttacks) {
    struct Case {
        int kind;
        std::int32_t rotX;
        std::uint8_t firstMode;
        bool attacks;
    };
    const Case cases[] = {
        {0, 0x0000, SaruWatch, true},
        {1, 0x0000, SaruHop, false},
        {2, 0x0002, SaruHop, false},  // whatever its placement bytes say
        {5, 0x0001, SaruWatch, true},  // other kinds are kind 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        player_->work->position = {30.0f, 0.0f, 0.0f};
        Task* t = Place(c.kind, c.rotX, 0, {80.0f, 0.0f, 0.0f});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work->mode, c.firstMode);
        bool attacked = false;
        for (int f = 0; f < 300; ++f) {
            Step();
            attacked = attacked || t->work->mode == SaruAttack;
        }
        EXPECT_EQ(attacked, c.attacks);
        EXPECT_EQ(Bombs() > 0, c.attacks);
        TaskFreeAll();
        MemDeferredRelease(1);
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
    }
}

TEST_F(SaruTest, TheThrownBombsWordIsDroppedOnceTheBombIsGone) {
    player_->work->position = {30.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0x0001, 400, {60.0f, 0.0f, 0.0f});  // one throw in the run
    Task* bomb = nullptr;
    for (int f = 0; f < 600 && !bomb; ++f) {
        Step();
        bomb = SaruThrownBomb(t);
    }
    ASSERT_NE(bomb, nullptr) << "the monkey threw";
    EXPECT_NE(SaruBombSerial(bomb), 0u) << "the bomb carries the monkey's serial";
    TaskFree(bomb);
    Step(12);  // past the allocator's delayed release
    EXPECT_EQ(SaruThrownBomb(t), nullptr);
    EXPECT_EQ(t->userData.pointer, nullptr);
}

TEST_F(SaruTest, ANewTaskInTheThrownBombsPlaceIsNotTakenForIt) {
    player_->work->position = {30.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0x0001, 400, {60.0f, 0.0f, 0.0f});
    Task* bomb = nullptr;
    for (int f = 0; f < 600 && !bomb; ++f) {
        Step();
        bomb = SaruThrownBomb(t);
    }
    ASSERT_NE(bomb, nullptr);
    // A bomb made afresh where the old one lay starts with a spare word of its
    // own: as far as the monkey can tell it is a stranger, and a hit it scores
    // is no reason to chatter.
    bomb->userData.word = EnemyBombHitPlayer;
    EXPECT_EQ(SaruThrownBomb(t), nullptr);
    EXPECT_EQ(t->userData.pointer, nullptr);
}

TEST_F(SaruTest, ABombThatHitsIsCountedOnce) {
    player_->work->position = {30.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0x0001, 400, {60.0f, 0.0f, 0.0f});
    Task* bomb = nullptr;
    for (int f = 0; f < 600 && !bomb; ++f) {
        Step();
        bomb = SaruThrownBomb(t);
    }
    ASSERT_NE(bomb, nullptr);
    bomb->userData.word |= EnemyBombHitPlayer;
    Step();
    EXPECT_EQ(SaruThrownBomb(t), nullptr) << "the chatter took the word";
    Step();
    EXPECT_EQ(t->userData.pointer, nullptr);
}

TEST_F(SaruTest, WithTheBigBombAboutHalfTheWindUpsEndInTheMonkeysOwnBlast) {
    int throws = 0, blasts = 0;
    for (int trial = 0; trial < 40; ++trial) {
        player_->work->position = {30.0f, 0.0f, 0.0f};
        // (The big bomb is taken while the timer is within the interval.)
        Task* t = Place(0, 0x0002, 30, {60.0f, 0.0f, 0.0f});
        ASSERT_NE(t, nullptr);
        for (int f = 0; f < 600; ++f) {
            Step();
            if (t->work->mode == SaruHit) {
                // Held too long: its own bomb went off in its hands.
                EXPECT_NE(SaruThrownBomb(t), nullptr);
                ++blasts;
                break;
            }
            if (Task* b = SaruThrownBomb(t); b && !b->parent) {
                ++throws;
                break;
            }
        }
        TaskFreeAll();
        MemDeferredRelease(1);
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
    }
    EXPECT_EQ(throws + blasts, 40) << "every wind-up ends one way or the other";
    EXPECT_GE(blasts, 8);
    EXPECT_GE(throws, 8);
}

TEST_F(SaruTest, AHeldRingIsThrownAsAScatteredRing) {
    player_->work->position = {30.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0x0004, 0, {60.0f, 0.0f, 0.0f});
    ASSERT_NE(t, nullptr);
    // With no throw interval it picks up the next bomb right after a throw.
    // Wait for one in its hand; say the draw of the mixed bomb made it a ring.
    for (int f = 0; f < 600 && !((t->work->flags & SaruHolding) && t->child); ++f) Step();
    ASSERT_TRUE(t->child != nullptr) << "it picked up a bomb";
    t->child->work->subMode = 4;
    const std::int16_t stageRings = StageRingTotal, restartRings = RestartRingTotal;
    for (int f = 0; f < 600 && Named("Tobitiri") == 0; ++f) Step();
    ASSERT_EQ(Named("Tobitiri"), 1) << "thrown as a scattered ring";
    EXPECT_EQ(StageRingTotal, stageRings + 1);
    EXPECT_EQ(RestartRingTotal, restartRings + 1);
    EXPECT_EQ(SaruThrownBomb(t), nullptr) << "no bomb to follow";
}

TEST_F(SaruTest, TheRingSpeedIsAPathSpeedAndZeroWithoutARing) {
    EXPECT_EQ(SaruRingSpeed(40.0f), 46);  // 11796.48 / (2 pi 40)
    EXPECT_EQ(SaruRingSpeed(0.0f), 0);
    EXPECT_EQ(SaruRingSpeed(-5.0f), 0);
    // A monkey placed with scale Y -40 has no ring: it hops on its spot.
    Task* t = TaskCreateWithWork(2, "E SARU", SaruExec, TaskWithWork);
    t->work->scale = {1.0f, -40.0f, 0.0f};
    t->work->position = {200.0f, 0.0f, 0.0f};
    SaruExec(t);
    Step(400);
    EXPECT_FLOAT_EQ(t->work->position.x, 200.0f);
    EXPECT_FLOAT_EQ(t->work->position.z, 0.0f);
}

} // namespace
