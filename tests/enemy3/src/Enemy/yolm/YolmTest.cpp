/*
 * Checks the YOLM orb by placing it with packed parameters, stepping the weapon test world and
 * reading its mode, shapes, shots and score. The first YolmExec call unpacks rotation and scale
 * into a variant, a mode and the variant's own values, and the tests then move the player or write
 * hits to provoke each behaviour. ClockFrameCount is shared by the tests: it does not advance by
 * itself here, so tests that need a running clock raise it after each Step, and TearDown puts it
 * back to 0.
 */
#include "src/Enemy/yolm/Yolm.h"

#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using weapontest::WeaponTest;

class YolmTest : public WeaponTest {
public:
    // A YOLM as its placement makes it: parameter bits in rotation X, the bob
    // speed in rotation Z, the variant, amplitude (or calm time, drop
    // interval, shot speed) and territory in the scale.
    Task* Place(float variant, std::int32_t rotX, std::int32_t rotZ, float y, KwVector at = {0.0f, 30.0f, 0.0f},
                float territory = 40.0f) {
        // Position, rotation and scale must all be written before the YolmExec call below, which
        // takes its parameters, and the home it bobs or circles around, from them.
        Task* t = TaskCreateWithWork(2, "E YOLM", YolmExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->position = {at.x, at.y, at.z};
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->rotation[2] = rotZ;
        t->work->scale = {variant, y, territory};
        YolmExec(t);
        return t;
    }
    // Shape 1 is the electric orb's discharge. The record and the shape count are tested first, so
    // an orb without a record or with a single shape reads as off instead of being indexed past
    // its end.
    static bool ShockOn(const Task* t) {
        const CollisionRecord* rec = t->work->collision;
        return rec && rec->shapeCount > 1 && !(rec->shapes[1].flags & ColliShapeDisabled);
    }
    void TearDown() override {
        // The clock is a global, and a value left over would shift the start phase of orbs in the
        // next test.
        ClockFrameCount = 0;
        WeaponTest::TearDown();
    }
};

TEST_F(YolmTest, TheVariantPicksItsStateShapesAndParameters) {
    struct Case {
        float x;
        std::int32_t rotX, rotZ;
        std::uint8_t variant, mode;
        int shapes;
        float radius;
        std::int8_t byte1;
        std::int16_t word;
        bool ignoreLand;
        std::int32_t rotZAfter;
    };
    // Gunner: burst in bits 0-3 and the land switch in bits 4-7 of rotation X,
    // the wait in the low byte of rotation Z (at least 60), which then keeps
    // only its high byte; bomb kinds past 4 read as 0.
    const Case cases[] = {
        {0.0f, 0x0100, 0x0300, 0, YolmFloat, 1, 9.0f, 0, 0, false, 0x0300},
        {1.0f, 0x0000, 0x0300, 1, YolmFloat, 1, 9.0f, 0, 0, false, 0x0300},
        {4.0f, 0x0013, 0x0550, 4, YolmGunner, 1, 9.0f, 3, 80, true, 0x0500},
        {4.0f, 0x0005, 0x0520, 4, YolmGunner, 1, 9.0f, 5, 60, false, 0x0500},
        {5.0f, 0x0000, 0x0301, 5, YolmHidden, 1, 9.0f, 0, 0, false, 0x0300},
        {6.0f, 0x0004, 0x0300, 6, YolmFloat, 2, 18.0f, 0, 0, false, 0x0300},
        {7.0f, 0x0003, 0x0010, 7, YolmBomber, 1, 9.0f, 3, 2, false, 0x0010},
        {7.0f, 0x0009, 0x0010, 7, YolmBomber, 1, 9.0f, 0, 2, false, 0x0010},
        {8.0f, 0x0000, 0x0300, 0, YolmFloat, 1, 9.0f, 0, 0, false, 0x0300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.rotX);
        Task* t = Place(c.x, c.rotX, c.rotZ, 2.5f);
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->subMode, c.variant);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(t->work->collision->shapeCount, c.shapes);
        EXPECT_FLOAT_EQ(t->work->collision->radius, c.radius);
        EXPECT_EQ(e->kindByte1, c.byte1);
        EXPECT_EQ(e->kindWord, c.word);
        EXPECT_EQ((t->work->flags & YolmShotsIgnoreLand) != 0, c.ignoreLand);
        EXPECT_EQ(t->work->rotation[2], c.rotZAfter);
        // The parameters in the low byte are gone after set-up and the high byte stays: 0x0100 is
        // kept whole, and 0x0013 becomes 0.
        EXPECT_EQ(t->work->rotation[0], c.rotX & 0xFF00);
        EXPECT_FLOAT_EQ(e->nearRangeSq, 100.0f * 100.0f);
        TaskFree(t);
    }
}

TEST_F(YolmTest, OrbsWithTheSameBobBobInStepWhateverTheirHeight) {
    ClockFrameCount = 1234;
    // The two orbs share rotation and amplitude and differ only in where they stand, so taking off
    // each one's own height, 30 or 80, must leave the same offset on each frame.
    Task* a = Place(0.0f, 0x2000, 0x0300, 4.0f, {0.0f, 30.0f, 0.0f});
    Task* b = Place(0.0f, 0x2000, 0x0300, 4.0f, {50.0f, 80.0f, 0.0f});
    // Starting the extremes the wrong way round lets the first frame set both.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 60; ++i) {
        Step();
        ++ClockFrameCount;
        EXPECT_NEAR(a->work->position.y - 30.0f, b->work->position.y - 80.0f, 1e-4f);
        low = std::min(low, a->work->position.y);
        high = std::max(high, a->work->position.y);
    }
    // The amplitude is 4 around height 30, so 34 is the top. A spread above 4 shows that the orb
    // really travels and does not just hover near one end.
    EXPECT_GT(high - low, 4.0f) << "it bobs";
    EXPECT_LE(high, 34.0f + 1e-3f);
}

TEST_F(YolmTest, AnElectricOrbDischargesForItsTimeOrForEverWithoutACalm) {
    struct Case {
        float calm;
        bool calmsDown;
    };
    const Case cases[] = {{0.0f, false}, {20.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calm);
        // Each case starts from an empty world with a new player and the clock at 0, since the
        // start phase of the discharge depends on the clock.
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {400.0f, 0.0f, 0.0f};
        ClockFrameCount = 0;
        Task* t = Place(2.0f, 0x0000, 0x0200, c.calm);
        // run is the current unbroken discharge and longest the best so far; a calm frame sets run
        // back to 0.
        int discharging = 0, longest = 0, run = 0;
        bool calmed = false;
        for (int i = 0; i < 700; ++i) {
            Step();
            if (t->work->mode == YolmDischarge) {
                EXPECT_TRUE(ShockOn(t));
                ++discharging;
                longest = std::max(longest, ++run);
            } else {
                EXPECT_FALSE(ShockOn(t));
                // A calm counts only after a discharge has been seen, so an orb that merely starts
                // calm does not pass as one that calms down.
                calmed = calmed || discharging > 0;
                run = 0;
            }
        }
        EXPECT_GT(discharging, 0);
        EXPECT_EQ(calmed, c.calmsDown);
        // Without a calm the discharge must hold from the first step through all 700. With a calm
        // of 20 the cycle is 322 frames, so 700 frames hold two whole cycles and at least one full
        // discharge to measure.
        EXPECT_EQ(longest, c.calmsDown ? YolmDischargeFrames : 700);
        TaskFree(t);
    }
}

TEST_F(YolmTest, TheElectricStartPhaseWrapsOnItsCycle) {
    struct Case {
        std::int32_t rotX;
        std::uint32_t clock;
        int calm, phase;
    };
    // The phase is the low byte of rotation X plus the clock, taken modulo 302 plus the calm. For
    // 0x1205 that is 5 + 310 = 315, and 315 % 312 = 3; the high byte 0x12 plays no part. The last
    // row gives 1255 % 302 = 47.
    const Case cases[] = {{0x0005, 0, 10, 5}, {0x1205, 310, 10, 3}, {0x00FF, 1000, 0, (255 + 1000) % 302}};
    for (const Case& c : cases) EXPECT_EQ(YolmElectricStartPhase(c.rotX, c.clock, c.calm), c.phase);
}

TEST_F(YolmTest, TheHiddenOrbShowsItselfToANearPlayer) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Task* t = Place(5.0f, 0, 0x0301, 2.0f);
    Step(20);
    EXPECT_EQ(t->work->mode, YolmHidden);
    EXPECT_TRUE(t->work->collision->shapes[0].flags & ColliShapeDisabled) << "untouchable while hidden";
    // At 40 away the player is inside the near range of 100 that a territory of 40 gives; at 400
    // it was well outside.
    player_->work->position = {40.0f, 30.0f, 0.0f};
    Step();
    EXPECT_EQ(t->work->mode, YolmAppearing);
    // The limit of 100 frames makes an orb that never finishes appearing fail the next check
    // instead of hanging the test.
    for (int i = 0; i < 100 && t->work->mode == YolmAppearing; ++i) Step();
    EXPECT_EQ(t->work->mode, YolmFloat);
    EXPECT_FLOAT_EQ(YolmWidth(EnemyWorkOf(t)), 1.0f);
    EXPECT_FALSE(t->work->collision->shapes[0].flags & ColliShapeDisabled);
}

TEST_F(YolmTest, TheBomberCirclesItsHomeAndDropsABombEachInterval) {
    player_->work->position = {250.0f, 0.0f, 0.0f};
    // Bomb kind 2, an interval of 30, and a territory of 50 that serves as the radius of the
    // circle.
    Task* t = Place(7.0f, 0x0002, 0x0100, 30.0f, {0.0f, 30.0f, 0.0f}, 50.0f);
    int bombs = 0;
    std::size_t seen = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        ++ClockFrameCount;
        const float dx = t->work->position.x, dz = t->work->position.z;
        // The home lies at x 0 and z 0, so the position is itself the offset from the centre. The
        // orb must be on the circle from the first step, without a run-in.
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 50.0f, 0.6f);
        const std::size_t now = Tasks(EnemyBombExecutor).size();
        if (now > seen) ++bombs;
        seen = now;
    }
    // Three intervals of 30 end within 100 frames and a fourth would not.
    EXPECT_EQ(bombs, 3);
}

TEST_F(YolmTest, TheGunnerFiresItsBurstsAtANearPlayerOnly) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Task* t = Place(4.0f, 0x0002, 0x0040, 2.0f);
    // The wait is 0x40, or 64 frames, so it runs out three times in 200 steps. The absence of
    // bullets is thus due to the distance and not to the wait.
    Step(200);
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
    player_->work->position = {60.0f, 30.0f, 0.0f};
    int shots = 0;
    std::size_t seen = 0;
    for (int i = 0; i < 200; ++i) {
        Step();
        const std::size_t now = Tasks(EnemyBulletExecutor).size();
        // Adds the growth itself, since several bullets may appear in one frame. Bullets that end
        // on the same frame lower the sum, so the check below asks only for at least one burst of
        // 2.
        if (now > seen) shots += static_cast<int>(now - seen);
        seen = now;
    }
    EXPECT_GE(shots, 2);
    EXPECT_EQ(t->work->mode, YolmGunner);
}

TEST_F(YolmTest, ATouchLaunchesOffTheSpringBreaksTheDrifterAndLeavesThePlainOrb) {
    static const CollisionShape body[1] = {
        {0, ColliFormCylinder, 0x07, 0x01, 0x400u, {0.0f, 8.0f, 0.0f}, 4.0f, 8.0f, 0.0f, 0, 0, 0, 0}};
    ASSERT_EQ(ColliInit(player_, body, 1, 0), 1);
    struct Case {
        float variant;
        std::int8_t shape;  // the orb's shape touched
        bool launched, broken;
    };
    // The spring launches through its shape 1 alone; a touch on shape 0 does nothing to the
    // player. The drifter breaks, and the plain orb neither launches nor breaks.
    const Case cases[] = {{6.0f, 1, true, false}, {6.0f, 0, false, false}, {1.0f, 0, false, true}, {0.0f, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " shape " << static_cast<int>(c.shape));
        player_->work->position = {0.0f, 30.0f, 0.0f};
        PlayerVelocityOf(player_->velocityWork)->velocity = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.variant, 0x0006, 0x0300, 2.0f);  // spring launch speed 6
        Step();
        CollisionRecord* rec = t->work->collision;
        // The touch is entered by hand with an end mark behind it, which lets the test choose the
        // orb's shape that was hit.
        rec->hits[0] = {c.shape, 0, 0, player_};
        rec->hits[1].otherShape = -1;
        rec->hitCount = 1;
        YolmExec(t);
        const KwVector v = PlayerVelocityOf(player_->velocityWork)->velocity;
        // Compared both ways: a launch must give speed, and the other cases must leave the player
        // at rest.
        EXPECT_EQ(v.x != 0.0f || v.y != 0.0f || v.z != 0.0f, c.launched);
        if (c.launched) {
            EXPECT_EQ(EnemyWorkOf(t)->motion.request, 5) << "the bounce";
        }
        // The first frame of breaking may already have moved on to removal, so either mode counts
        // as broken.
        EXPECT_EQ(t->work->mode == YolmDefeated || t->work->mode == YolmRemove, c.broken);
        TaskFree(t);
    }
}

TEST_F(YolmTest, AHitBreaksItForItsPoints) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Task* t = Place(0.0f, 0, 0x0300, 2.0f);
    Step();
    // The score is a global that other tests may have raised, so only the difference is compared.
    const std::uint32_t before = Score;
    // Setting this flag by hand marks the orb as hit, without the need for a weapon.
    t->work->flags |= 0x4;
    Step(3);
    EXPECT_TRUE(Tasks(YolmExec).empty());
    EXPECT_EQ(Score - before, YolmPoints);
}

} // namespace
