/*
 * Checks the QEV enemy by running its task inside the weapon test world and reading back mode,
 * velocity, collision and spawned tasks. A test places the enemy with parameters packed into
 * rotation and scale, and the first QevExec call turns these into a variant and a starting mode.
 * After that, Step advances the world a frame at a time, or QevExec is called directly when a
 * hand-made state must reach it at once. The player's position and action number are the main
 * inputs, and bombs and jets are counted through their executors.
 */
#include "src/Enemy/qev/Qev.h"

#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class QevTest : public WeaponTest {
public:
    // A QEV as the placement makes it (bomb kind in rotation X, the variant,
    // bomb interval and territory in the scale), on the floor.
    Task* Place(float variant, std::int32_t rotX = 0, float interval = 0.0f, float territory = 40.0f) {
        // The parameters have to be in rotation and scale before the first QevExec, because that
        // call reads them as its set-up. It runs here by hand, so a test gets back an enemy that
        // already has its mode.
        Task* t = TaskCreateWithWork(2, "E QEV", QevExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->scale = {variant, interval, territory};
        QevExec(t);
        if (EnemyWork* e = EnemyWorkOf(t)) e->flags |= EW_ON_FLOOR;
        return t;
    }
    // Keeps it standing on an even floor at height 0 (the test world has no land).
    static void Floor(Task* t) {
        EnemyWork* e = EnemyWorkOf(t);
        t->work->position.y = 0.0f;
        e->velocity[1] = 0.0f;
        e->flags |= EW_ON_FLOOR;
        e->groundNormal[1] = 1.0f;
    }
};

TEST_F(QevTest, TheVariantPicksFirstModeAndItsSetUp) {
    struct Case {
        float x;
        std::int32_t rotX;
        std::uint8_t variant, mode;
        std::int8_t bombKind;
        std::int16_t interval;
    };
    // The variant is the whole part of scale X: 1.5 gives 1, while 5.0 and -1.0 lie outside 0 to 4
    // and give 0. Bomb kind 2 is kept, but 7 falls back to 0. The interval 90.5 passed to Place is
    // cut to 90.
    const Case cases[] = {
        {0.0f, 0, 0, QevWander, 0, 0},  {1.5f, 0, 1, QevWander, 0, 0}, {2.0f, 0, 2, QevPassive, 0, 0},
        {3.0f, 0x02, 3, QevBomber, 2, 90}, {3.0f, 0x07, 3, QevBomber, 0, 90}, {4.0f, 0, 4, QevWander, 0, 0},
        {5.0f, 0, 0, QevWander, 0, 0},  {-1.0f, 0, 0, QevWander, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Task* t = Place(c.x, c.rotX, 90.5f);
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->subMode, c.variant);
        EXPECT_EQ(t->work->mode, c.mode);
        // Only the bomber rows state a real bomb kind and interval; the zeros in the other rows
        // are fillers and are not compared.
        if (c.variant == 3) {
            EXPECT_EQ(e->kindByte1, c.bombKind);
            EXPECT_EQ(e->kindWord, c.interval);
        }
        EXPECT_FLOAT_EQ(e->nearRangeSq, 120.0f * 120.0f);
        EXPECT_EQ(e->groupId == EnemyNoGroup, true);
        EXPECT_EQ(t->destructor, OrpelDestructor);
        // The bomb kind shared this field with the tilt, so it must be back at 0 after set-up,
        // also in the rows that passed 0x02 or 0x07.
        EXPECT_EQ(t->work->rotation[0], 0);
        TaskFree(t);
    }
}

TEST_F(QevTest, AWindUpTurnsIntoADashOnJetsThatBrakesOncePastThePlayer) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(0.0f);
    // Seen by the headless run on the sample land: spotting the player.
    t->work->mode = QevWindUp;
    EnemyWorkOf(t)->target[0] = 60.0f;
    // Starts with the mode set above, so the loop appends changes only. It ends once four modes
    // are listed, or after 400 frames if the enemy gets stuck.
    std::vector<std::uint8_t> modes = {QevWindUp};
    int windUp = 0;
    int jets = 0;
    for (int frame = 0; frame < 400 && modes.size() < 4; ++frame) {
        Floor(t);
        Step();
        if (modes.back() != t->work->mode) modes.push_back(t->work->mode);
        // The mode is read after the step, so the frame that switches to the dash is not counted.
        // A count of QevWindUpFrames therefore means that the switch comes on the step after that
        // many.
        if (t->work->mode == QevWindUp) ++windUp;
        if (t->work->mode == QevDash) jets = std::max(jets, static_cast<int>(Tasks(EnemyJetExecutor).size()));
        // The player steps aside once it dashes: it passes it by.
        if (t->work->mode == QevDash) player_->work->position = {t->work->position.x - 40.0f, 0.0f, 30.0f};
    }
    const std::vector<std::uint8_t> want = {QevWindUp, QevDash, QevBrake, QevTurn};
    EXPECT_EQ(modes, want);
    EXPECT_GT(jets, 0) << "it dashes on jet flames";
    EXPECT_EQ(windUp, QevWindUpFrames);
}

TEST_F(QevTest, TheBomberLobsABombEachInterval) {
    player_->work->position = {60.0f, 0.0f, 0.0f};
    Task* t = Place(3.0f, 0x00, 30.0f);
    int bombs = 0;
    std::size_t seen = 0;
    for (int frame = 0; frame < 200; ++frame) {
        Step();
        const std::size_t now = Tasks(EnemyBombExecutor).size();
        // Counts the frames on which the number of live bombs grows. A bomb that ends on the frame
        // another appears hides it, so the total is a lower bound. An interval of 30 fits about
        // six times into 200 frames, and the test asks for two.
        if (now > seen) ++bombs;
        seen = now;
    }
    EXPECT_EQ(t->work->mode, QevBomber);
    EXPECT_GE(bombs, 2);
}

TEST_F(QevTest, ANearPlayerKeepsItFromTheRangeCheckWhereverItIs) {
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    // The square of 400, the distance the range check works with.
    status.rangeSq = 160000.0f;
    Task* t = TaskCreateWithWork(2, "E QEV", QevExec, TaskWithWork);
    // Place has no way to pass a placement record, so the task is built by hand here, with the
    // record attached before the set-up call.
    t->setStatus = &status;
    t->work->rotation[1] = 0xFF;
    t->work->scale = {2.0f, 0.0f, 40.0f};
    QevExec(t);
    player_->work->position = {100.0f, 0.0f, 0.0f};  // near home
    // The enemy is now about 900 from the player, well past 400, while the player is only 100 from
    // its home. Being near the home alone has to keep the task.
    t->work->position.x = 1000.0f;                   // far from the player
    Step(3);
    EXPECT_EQ(t->exec, QevExec) << "kept while the player stays near its home";
    // Now 600 from the home and about 1600 from the enemy, so neither distance holds it any
    // longer.
    player_->work->position = {-600.0f, 0.0f, 0.0f};
    Step();
    EXPECT_TRUE(Tasks(QevExec).empty());
}

TEST_F(QevTest, TheHeavyOneThrowsATouchingPlayerBackAndRecoilsFromAnAttack) {
    static const CollisionShape body[1] = {
        {0, ColliFormCylinder, 0x07, 0x01, 0x400u, {0.0f, 8.0f, 0.0f}, 4.0f, 8.0f, 0.0f, 0, 0, 0, 0}};
    ASSERT_EQ(ColliInit(player_, body, 1, 0), 1);
    struct Case {
        std::uint8_t action;
        bool thrown;
    };
    // Actions 61..68 are the lead's attacks.
    const Case cases[] = {{0, true}, {62, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        player_->work->position = {14.0f, 0.0f, 0.0f};
        player_->work->mode = c.action;
        // Cleared for each case, so that a nonzero component afterwards shows the throw and not a
        // rest from the case before.
        PlayerVelocityOf(player_->velocityWork)->velocity = {0.0f, 0.0f, 0.0f};
        Task* t = Place(4.0f);
        Floor(t);
        Step();
        // The step may have changed height, fall speed or the floor flag, so the enemy is stood up
        // again before the call under test.
        Floor(t);
        CollisionRecord* rec = t->work->collision;
        // One touch by the player is written straight into the record, closed by a second entry
        // whose otherShape is -1. QevExec follows directly, so no other step comes between the hit
        // and its handling.
        rec->hits[0] = {0, 0, 0, player_};
        rec->hits[1].otherShape = -1;
        rec->hitCount = 1;
        QevExec(t);
        const KwVector v = PlayerVelocityOf(player_->velocityWork)->velocity;
        if (c.thrown) {
            EXPECT_TRUE(v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) << "thrown back";
            EXPECT_EQ(t->work->id, 4) << "its touch goes harmless for five steps";
            // The low two bits of the attack value carry the harm of the touch: 0 while it is
            // harmless, and 1 again after the five steps below.
            EXPECT_EQ(rec->shapes[0].attack & 3, 0);
            EXPECT_NE(t->work->mode, QevRecoil);
            for (int i = 0; i < 5; ++i) {
                Floor(t);
                Step();
            }
            EXPECT_EQ(rec->shapes[0].attack & 3, 1) << "and hurts again after";
        } else {
            EXPECT_EQ(t->work->mode, QevRecoil) << "the attack pushes it away";
            // velocity[0] is the forward speed, so the negative value drives it backwards, away
            // from the player standing at x 14.
            EXPECT_FLOAT_EQ(EnemyWorkOf(t)->velocity[0], -8.0f);
        }
        TaskFree(t);
    }
}

TEST_F(QevTest, TheTreadsScrollWithTheForwardSpeed) {
    Task* t = Place(0.0f);
    EnemyWork* e = EnemyWorkOf(t);
    const std::int16_t before = e->uvV;
    t->work->mode = QevIdle;
    e->velocity[0] = 0.5f;
    Floor(t);
    QevExec(t);
    // A forward speed of 0.5 moves the texture by 16, and uvV goes down. The cast keeps the
    // difference right when the 16-bit value wraps: from -32760 it goes to 32760, and the
    // difference still reads as 16.
    EXPECT_EQ(static_cast<std::int16_t>(before - e->uvV), 16);
}

} // namespace
