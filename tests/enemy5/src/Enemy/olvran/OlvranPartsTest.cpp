/*
 * Checks the pieces around an OLVRAN ship: the bombs it drops, the bullets it fires and the
 * switches that start it. Bombs and bullets are created directly without a parent ship and
 * followed step by step, while switches are placed as tasks and touched by the player's collision
 * body. Explosion counts and the trigger mask are globals that outlive a test, so set-up resets
 * both. A switch sets its trigger's bit in the mask, waiting ships read that bit, and GameFreeze
 * holds the whole chain back.
 */
#include "src/Enemy/olvran/Olvran.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class OlvranPartsTest : public WeaponTest {
public:
    // Gives the player a body that is registered on every step; without it the switches would have
    // nothing to touch them.
    void SetUp() override {
        WeaponTest::SetUp();
        // The player enters a body every step, as a playing one does.
        static const CollisionShape body[1] = {
            {0, ColliFormSphere, 0x07, 0x21, 0, {0.0f, 5.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0}};
        if (!player_->work->collision) ColliInit(player_, body, 1, 0);
        player_->exec = [](Task* t) { ColliRegister(t); };
        OlvranBombExplosions[0] = OlvranBombExplosions[1] = 0;
        OlvranTriggerMask = 0;
    }
    void TearDown() override {
        OlvranTriggerMask = 0;
        WeaponTest::TearDown();
    }
    // Does not run the executor itself, so the first Step after placing is the switch's set-up and
    // touches count from later steps.
    static Task* Switch(std::int32_t rotX, std::int32_t rotY, KwVector at, float size) {
        Task* t = TaskCreateWithWork(2, "E SW OLVRAN", OlvranSwitchExec, TaskWithWork);
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = rotY;
        t->work->position = {at.x, at.y, at.z};
        t->work->scale = {size, size, size};
        return t;
    }
    static Task* Bomb(KwVector start, KwVector target) {
        const float s[3] = {start.x, start.y, start.z}, t[3] = {target.x, target.y, target.z};
        // Drop 1 with a spread of 0 aims at the target itself, so start and target alone fix the
        // flight.
        OlvranBombCreate(nullptr, s, t, 0.0f, 1);
        const auto bombs = Tasks(EnemyOlvranBombExecutor);
        return bombs.empty() ? nullptr : bombs.back();
    }
    // Index 0 counts bombs that went off after landing, index 1 those that were struck; the sum
    // shows whether one went off twice.
    static int Explosions() { return OlvranBombExplosions[0] + OlvranBombExplosions[1]; }
};

TEST_F(OlvranPartsTest, DropsLandBeforeOnAndBehindTheTarget) {
    struct Case {
        int drop;
        float x, z;
    };
    // With a spread of 40 the outer drops lie 30 to either side along the level line from start to
    // target: 100 - 30 = 70, 100, and 100 + 30 = 130.
    const Case cases[] = {{0, 70.0f, 0.0f}, {1, 100.0f, 0.0f}, {2, 130.0f, 0.0f}};
    for (const Case& c : cases) {
        const KwVector t = OlvranBombAimPoint({0.0f, 100.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 40.0f, c.drop);
        EXPECT_FLOAT_EQ(t.x, c.x) << c.drop;
        EXPECT_FLOAT_EQ(t.z, c.z) << c.drop;
        EXPECT_FLOAT_EQ(t.y, 0.0f);
        // The bomb made for that drop falls to that point and lands on it.
        const float start[3] = {0.0f, 100.0f, 0.0f}, target[3] = {100.0f, 0.0f, 0.0f};
        OlvranBombCreate(nullptr, start, target, 40.0f, c.drop);
        Task* b = Tasks(EnemyOlvranBombExecutor).back();
        const EnemyWork* e = EnemyWorkOf(b);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->target[0], c.x) << c.drop;
        EXPECT_FLOAT_EQ(e->target[2], c.z) << c.drop;
        EXPECT_NEAR(std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] +
                              e->velocity[2] * e->velocity[2]),
                    7.0f, 1e-4f);
        // The longest flight, drop 2, covers sqrt(100 * 100 + 130 * 130), about 164, or 24 steps
        // of 7, so 40 steps are enough.
        for (int i = 0; i < 40 && b->work->mode == OlvranBombFalling; ++i) Step();
        EXPECT_EQ(b->work->mode, OlvranBombLanded);
        EXPECT_FLOAT_EQ(b->work->position.x, c.x);
        EXPECT_FLOAT_EQ(b->work->position.z, c.z);
        Step(50);
    }
    // Straight above the target there is no approach line: every drop aims at it.
    const KwVector above = OlvranBombAimPoint({5.0f, 100.0f, 5.0f}, {5.0f, 0.0f, 5.0f}, 40.0f, 0);
    EXPECT_FLOAT_EQ(above.x, 5.0f);
    EXPECT_FLOAT_EQ(above.z, 5.0f);
}

TEST_F(OlvranPartsTest, ABombGoesOffOnceWhereverItEnds) {
    struct Case {
        const char* what;
        int strikeAtStep;  // the step on which it is struck; -1 never; 0 its landing step
        int kind;          // the explosion's kind
    };
    // (It reaches the ground on its 40th step.)
    const Case cases[] = {{"lands", -1, 0},
                          {"struck on its landing step", 0, 1},
                          {"struck in flight", 25, 1},
                          {"struck on the step it reaches the ground", 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OlvranBombExplosions[0] = OlvranBombExplosions[1] = 0;
        Task* b = Bomb({0.0f, 280.0f, 0.0f}, {0.0f, 0.0f, 0.0f});  // 40 steps of 7
        ASSERT_NE(b, nullptr);
        bool landed = false;
        // The bomb's executor changes once it is finished, which ends the loop; the limit of 100
        // leaves 60 steps after the landing on step 40.
        for (int step = 1; step <= 100 && b->exec == EnemyOlvranBombExecutor; ++step) {
            // The hit flag is set before Step, so the bomb sees it during that same step. At step
            // 40 the hit therefore competes with the landing, and the hit wins.
            if (c.strikeAtStep > 0 && step == c.strikeAtStep) b->work->flags |= 0x4;
            if (c.strikeAtStep == 0 && b->work->mode == OlvranBombLanded) b->work->flags |= 0x4;
            // Sampled before Step, so a landing made on step 40 is noticed on round 41, while the
            // bomb still has its executor.
            landed = landed || b->work->mode == OlvranBombLanded;
            Step();
        }
        EXPECT_EQ(Explosions(), 1);
        EXPECT_EQ(OlvranBombExplosions[c.kind], 1);
        EXPECT_EQ(landed, c.strikeAtStep <= 0) << "a bomb struck in flight does not land";
        Step(2);
    }
}

TEST_F(OlvranPartsTest, ABombAimedAtItsOwnStartHasALevelFallAndLandsAtOnce) {
    Task* b = Bomb({20.0f, 5.0f, -3.0f}, {20.0f, 5.0f, -3.0f});
    ASSERT_NE(b, nullptr);
    const EnemyWork* e = EnemyWorkOf(b);
    // Start and target coincide, so there is no direction to scale to the speed of 7; the velocity
    // must stay zero and not become a division by zero.
    for (float v : e->velocity) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(b->work->rotation[0], 0) << "pitch of a zero vector";
    Step();
    EXPECT_EQ(b->work->mode, OlvranBombLanded);
    Step(3);
    EXPECT_EQ(OlvranBombExplosions[0], 1);
    EXPECT_TRUE(std::isfinite(b->work->position.x) && std::isfinite(b->work->position.y));
}

TEST_F(OlvranPartsTest, APlayersTouchFiresItsTriggerButNotDuringATimeStop) {
    Task* other = Switch(1, 0x05, {0.0f, 0.0f, 200.0f}, 5.0f);  // elsewhere
    // 0x13 gives trigger 3, so bit 0x10 is not part of the trigger number.
    Task* sw = Switch(1, 0x13, {0.0f, 5.0f, 0.0f}, 20.0f);      // trigger 3
    Step();
    EXPECT_EQ(sw->exec, OlvranSwitchStep);
    GameFreeze = 1;
    // The bodies overlap during these steps, so the frozen time alone keeps the mask at 0.
    Step(3);
    EXPECT_EQ(OlvranTriggerMask, 0) << "no trigger while time is stopped";
    GameFreeze = 0;
    Step(2);
    // Comparing the whole mask also proves that the far switch left its bit 5 clear.
    EXPECT_EQ(OlvranTriggerMask, 1u << 3);
    EXPECT_EQ(other->exec, OlvranSwitchStep) << "the other switch waits on";
    // A switch placed again arms its trigger afresh.
    Switch(1, 0x03, {0.0f, 0.0f, 200.0f}, 5.0f);
    Step();
    // The set-up of the new switch clears bit 3, which the earlier touch had left set.
    EXPECT_EQ(OlvranTriggerMask, 0);
}

TEST_F(OlvranPartsTest, ATouchStartsEveryShipOfItsTriggerButNoneDuringATimeStop) {
    const auto ship = [](std::int32_t kind, int trigger, float z) {
        Task* t = TaskCreateWithWork(2, "E OLVRAN", OlvranExec, TaskWithWork);
        t->work->rotation[0] = kind;
        t->work->rotation[1] = trigger;
        t->work->position = {0.0f, 60.0f, z};
        return t;
    };
    Task* ships[3] = {ship(0, 6, 30.0f), ship(1, 6, -30.0f), ship(0, 7, 90.0f)};
    Switch(1, 0x06, {0.0f, 5.0f, 0.0f}, 20.0f);  // trigger 6, where the player stands
    // One step for set-up and one to spare; the touch must not have started a ship before time is
    // stopped.
    Step(2);
    for (Task* s : ships) ASSERT_EQ(s->work->mode, OlvranWaiting);
    GameFreeze = 1;
    Step(4);
    for (Task* s : ships) EXPECT_EQ(s->work->mode, OlvranWaiting) << "no start while time is stopped";
    GameFreeze = 0;
    Step(2);
    EXPECT_NE(ships[0]->work->mode, OlvranWaiting);
    EXPECT_NE(ships[1]->work->mode, OlvranWaiting);
    // Equal timers mean that both ships left the waiting mode on the same step, whatever their
    // order in the task list.
    EXPECT_EQ(ships[0]->work->timer, ships[1]->work->timer) << "both on the same step";
    EXPECT_EQ(ships[2]->work->mode, OlvranWaiting) << "another trigger's ship waits on";
}

TEST_F(OlvranPartsTest, ABulletIsASegmentAlongItsFlightAndAZeroVelocityIsLevel) {
    const float muzzle[3] = {10.0f, 20.0f, 30.0f};
    const float v[3] = {0.0f, 0.0f, 5.0f};
    OlvranBulletCreate(nullptr, muzzle, v);
    const float still[3] = {0.0f, 0.0f, 0.0f};
    OlvranBulletCreate(nullptr, muzzle, still);
    const auto b = Tasks(EnemyOlvranBulletExecutor);
    ASSERT_EQ(b.size(), 2u);
    const KwVector front = OlvranBulletFront(b[0]->work);
    // A velocity of 5 along z puts the front at 30 + 2 and the position at 30 - 2, so the muzzle
    // is the middle of the segment. One step later the position is 28 + 5 = 33.
    EXPECT_NEAR(front.z, 32.0f, 1e-4f);
    EXPECT_NEAR(b[0]->work->position.z, 28.0f, 1e-4f);
    EXPECT_NEAR(front.x, 10.0f, 1e-4f);
    const KwVector f2 = OlvranBulletFront(b[1]->work);
    EXPECT_TRUE(std::isfinite(f2.x) && std::isfinite(f2.y) && std::isfinite(f2.z));
    Step();
    EXPECT_NEAR(b[0]->work->position.z, 33.0f, 1e-4f);
}

} // namespace
