/*
 * Spawns OV enemies of different variants and checks which state each begins in, what it fires and
 * how it takes a hit. Placing one also runs its setup; after that the tests either step the whole
 * world or, where a hit is prepared by hand, call the enemy's own exec function directly. Shots
 * are recognised as tasks whose parent is the OV, and their numbers are compared from one step to
 * the next. The placement status outlives a single enemy, which is how the passive variant's
 * permanent removal can be tested.
 */
#include "src/Enemy/ov/Ov.h"

#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Capt/EnemyCapt.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;

// Placing an OV clears the shared status, including any flag left by an earlier one. A test about
// what survives a removal must therefore build its second enemy by hand.
class OvTest : public WeaponTest {
public:
    // An OV as its placement makes it: burst or laser length in rotation X,
    // the reload wait in rotation Z, the variant, shot speed and territory in the scale.
    Task* Place(float variant, std::int32_t rotX, std::int32_t rotZ, KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E OV", OvExec, TaskWithWork);
        if (!t) return nullptr;
        status_ = {};
        status_.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        t->setStatus = &status_;
        t->work->position = {at.x, at.y, at.z};
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->rotation[2] = rotZ;
        t->work->scale = {variant, 2.0f, 100.0f};
        // Runs the setup, which reads the variant, burst and wait from the scale and rotation,
        // then zeroes rotation X and Z so these numbers are not left behind as angles.
        OvExec(t);
        return t;
    }
    // Bullets, capturing bullets and lasers this OV fired over `frames` steps.
    struct Shots {
        int bullets = 0, captures = 0, lasers = 0;
        // Set once, on the first step with any shot, and not changed after that. If two kinds
        // appear in that same step, the lower number wins.
        int first = 0;  // 1 bullet, 2 capturing bullet, 3 laser
    };
    // Adds up only rises in the number of living shots: going from 2 to 4 adds 2, going from 4 to
    // 3 adds nothing. A shot that ends in the step in which another appears hides it, so the
    // totals are a lower bound. Shots already alive when the call begins count as fired in its
    // first step.
    Shots Fire(Task* t, int frames) {
        Shots s;
        std::size_t b = 0, c = 0, l = 0;
        for (int i = 0; i < frames; ++i) {
            Step();
            const std::size_t nb = Count(t, EnemyBulletExecutor), nc = Count(t, EnemyCapturingBulletExecutor),
                              nl = Count(t, EnemyLaserExecutor);
            s.bullets += nb > b ? static_cast<int>(nb - b) : 0;
            s.captures += nc > c ? static_cast<int>(nc - c) : 0;
            s.lasers += nl > l ? static_cast<int>(nl - l) : 0;
            if (!s.first) s.first = s.bullets ? 1 : s.captures ? 2 : s.lasers ? 3 : 0;
            b = nb;
            c = nc;
            l = nl;
        }
        return s;
    }
    // Compares parents so that shots of another enemy are left out of the tally.
    static std::size_t Count(Task* parent, TaskFunc exec) {
        std::size_t n = 0;
        for (Task* s : Tasks(exec))
            if (s->parent == parent) ++n;
        return n;
    }
    SetStatus status_{};
};

// The variant is the whole part of x, so 1.5 gives 1, while 10 and -1 fall back to 0. Variants 0,
// 1, 4 and 6 raise a wait of 30 or 10 to 60; 2, 3, 5 and 7 keep what they are given. Variant 9
// ignores the wait and gets 0x7FFF.
TEST_F(OvTest, TheVariantPicksWeaponFirstStateAndReload) {
    struct Case {
        float x;
        std::int32_t rotZ;
        std::uint8_t variant, mode;
        std::int16_t wait;
        std::uint8_t objectClass;
        float crouch, probeBottom;
    };
    // A reload below 60 is raised to 60 for the bullet variants only.
    const Case cases[] = {
        {0.0f, 30, 0, OvSleep, 60, 0, 10.0f, -20.0f},     {1.5f, 90, 1, OvFlyIdle, 90, 0, 25.0f, -12.0f},
        {2.0f, 30, 2, OvSleep, 30, 0, 10.0f, -20.0f},     {3.0f, 30, 3, OvFlyIdle, 30, 0, 25.0f, -12.0f},
        {4.0f, 10, 4, OvSleep, 60, 0, 10.0f, -20.0f},     {5.0f, 20, 5, OvWalk, 20, OvShieldClass, 22.0f, -6.0f},
        {6.0f, 30, 6, OvWaitHigh, 60, 0, 25.0f, -6.0f},   {7.0f, 30, 7, OvWaitHigh, 30, 0, 25.0f, -6.0f},
        {9.0f, 30, 9, OvPassive, 0x7FFF, 0, 25.0f, -6.0f}, {10.0f, 30, 0, OvSleep, 60, 0, 10.0f, -20.0f},
        {-1.0f, 30, 0, OvSleep, 60, 0, 10.0f, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Task* t = Place(c.x, 0x0203, c.rotZ);
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->subMode, c.variant);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(e->kindWord, c.wait);
        // Of the word 0x0203 only the low byte, 3, is kept as the burst; the passive variant has
        // none.
        EXPECT_EQ(e->kindByte1, c.variant == 9 ? 0 : 3);
        EXPECT_EQ(t->work->objectClass, c.objectClass);
        EXPECT_FLOAT_EQ(t->work->collision->shapes[0].centre.y, c.crouch);
        // A bottom of -20 marks the sleeping rows, whose probe is not compared.
        if (c.probeBottom != -20.0f) {
            EXPECT_FLOAT_EQ(e->probeBottom, c.probeBottom);
        }
        // The territory of 100 set by Place yields a range of 160, kept squared.
        EXPECT_FLOAT_EQ(e->nearRangeSq, 160.0f * 160.0f);
        EXPECT_FLOAT_EQ(t->work->scale.y, 2.0f);
        EXPECT_EQ(t->work->rotation[0], 0);
        EXPECT_EQ(t->work->rotation[2], 0);
        EXPECT_EQ(t->destructor, OrpelDestructor);
        // Each row frees its own enemy, since this loop does not reset the world between rows.
        TaskFree(t);
    }
}

// The player starts at 400, well outside the range of 160, and then moves to 80. The 400 steps
// that follow leave time to stand up and to get through several waits of 60, so a burst of 0 shows
// as no shots at all and not merely as late ones.
TEST_F(OvTest, ASleeperStandsUpForANearPlayerAndFiresItsBursts) {
    struct Case {
        float variant;
        std::int32_t burst;
        bool bullets, lasers;
    };
    // Burst 0 never fires; the laser walker charges and fires its laser.
    const Case cases[] = {{0.0f, 3, true, false}, {0.0f, 0, false, false}, {2.0f, 30, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " burst " << c.burst);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {400.0f, 0.0f, 0.0f};
        Task* t = Place(c.variant, c.burst, 60);
        Step(30);
        EXPECT_EQ(t->work->mode, OvSleep) << "asleep while nobody is near";
        EXPECT_TRUE(Tasks(EnemyLightExecutor).empty()) << "no glow";
        player_->work->position = {80.0f, 0.0f, 0.0f};
        const Shots s = Fire(t, 400);
        EXPECT_EQ(t->work->mode, OvWalk);
        // The collision shape's centre follows the posture: 10 while asleep, 25 once standing.
        EXPECT_FLOAT_EQ(t->work->collision->shapes[0].centre.y, 25.0f) << "it stood up";
        EXPECT_EQ(s.bullets > 0, c.bullets);
        EXPECT_EQ(s.lasers > 0, c.lasers);
        EXPECT_EQ(s.captures, 0);
        TaskFree(t);
    }
}

// Ordinary bullets are not ruled out in the first half, because the player may be caught during
// those 300 steps; only the first shot is fixed. The second half starts with a player who is
// already held.
TEST_F(OvTest, TheCatcherFiresCapturingBulletsUntilThePlayerIsHeld) {
    player_->work->position = {80.0f, 0.0f, 0.0f};
    Task* t = Place(4.0f, 2, 60);
    Shots s = Fire(t, 300);
    EXPECT_GT(s.captures, 0);
    EXPECT_EQ(s.first, 2) << "a capturing bullet first";
    // Held in a capturing bullet: ordinary bullets now.
    Reset();
    player_ = odytest::MakePlayer(0);
    player_->work->position = {80.0f, 0.0f, 0.0f};
    // Setting the player's action directly stands in for a real catch, so the result does not hang
    // on a capturing bullet hitting.
    player_->work->mode = EnemyCaptPlayerAction;
    t = Place(4.0f, 2, 60);
    s = Fire(t, 300);
    EXPECT_GT(s.bullets, 0);
    EXPECT_EQ(s.captures, 0);
}

TEST_F(OvTest, AFlyerBobsOnJetsAndAttacksANearPlayer) {
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(1.0f, 2, 60, {0.0f, 50.0f, 0.0f});
    Step(20);
    EXPECT_EQ(t->work->mode, OvFlyIdle);
    EXPECT_FALSE(Tasks(EnemyJetExecutor).empty()) << "its jets burn";
    // From (0, 50) to (60, 40) is about 61, well within the range of 160, whereas the first
    // position at 300 was outside it.
    player_->work->position = {60.0f, 40.0f, 0.0f};
    const Shots s = Fire(t, 300);
    EXPECT_EQ(t->work->mode, OvFlyAttack);
    EXPECT_GT(s.bullets, 0);
    EXPECT_FALSE(Tasks(EnemyLightExecutor).empty()) << "the glow burns while the player is near";
}

TEST_F(OvTest, ThePassiveOneOnceDestroyedNeverComesBack) {
    Task* t = Place(9.0f, 0, 0);
    ASSERT_EQ(t->work->mode, OvPassive);
    t->work->flags |= 0x4;  // hit
    Step(3);
    EXPECT_TRUE(Tasks(OvExec).empty());
    EXPECT_TRUE(status_.flags & OvGoneForGood);
    // Losing the active flag takes the placement out of play; the gone flag is what still stops it
    // when something sets active again.
    EXPECT_FALSE(status_.flags & SetStatusActive);
    // Spawned again after a re-arm: it ends at once, never drawn.
    const std::uint16_t kept = status_.flags;
    Task* again = TaskCreateWithWork(2, "E OV", OvExec, TaskWithWork);
    status_.flags = static_cast<std::uint16_t>(kept | SetStatusActive | SetStatusAlive);
    again->setStatus = &status_;
    again->work->rotation[1] = 0xFF;
    again->work->scale = {9.0f, 2.0f, 100.0f};
    // The setup itself sees the gone flag and chooses removal before a display function is
    // assigned; the next step then ends the task.
    OvExec(again);
    EXPECT_EQ(again->work->mode, OvRemove);
    EXPECT_EQ(again->display, nullptr);
    Step();
    EXPECT_TRUE(Tasks(OvExec).empty());
}

// The shield turns a hit away only if it is up and the enemy has a holder; with either one
// missing, the same hit defeats it.
TEST_F(OvTest, TheShieldDeflectsAHeldHitAndFallsToAnyOther) {
    struct Case {
        bool shieldUp, held;
        std::uint8_t after;
    };
    const Case cases[] = {{true, true, OvRecoil}, {true, false, OvDefeated}, {false, true, OvDefeated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shieldUp << c.held);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {400.0f, 0.0f, 0.0f};
        Task* t = Place(5.0f, 30, 600);
        Step();
        EnemyWork* e = EnemyWorkOf(t);
        Task* holder = Parent();
        if (c.held) e->holder = holder;
        if (!c.shieldUp) t->work->objectClass = 0;
        t->work->flags |= 0x4;
        std::vector<std::uint8_t> modes;
        for (int i = 0; i < 12 && !Tasks(OvExec).empty(); ++i) {
            // Cleared again before each run, so a shield raised by the previous run cannot change
            // the result.
            if (!c.shieldUp) t->work->objectClass = 0;
            // Called directly so that the prepared hit is handled before any other task runs. The
            // first recorded mode is the answer to the hit, the last shows where it led.
            OvExec(t);
            modes.push_back(t->work->mode);
            // Stops at defeat, because further runs could end the task that is still read and
            // freed below.
            if (t->work->mode >= OvDefeated) break;
        }
        ASSERT_FALSE(modes.empty());
        EXPECT_EQ(modes.front(), c.after);
        if (c.after == OvRecoil) {
            EXPECT_EQ(e->motion.request, 14) << "the deflect motion";
            EXPECT_EQ(modes.back(), OvWalk) << "back to walking after the recoil";
        }
        // The link is cut before either task is freed, so neither is left pointing at the other
        // while it goes.
        e->holder = nullptr;
        TaskFree(t);
        TaskFree(holder);
    }
}

// Here the enemy has no holder; what decides is the state of the player named in the contact
// record. A plain action is deflected and changes the player's velocity, while the invincible
// power makes the same contact count as an attack.
TEST_F(OvTest, AStrikeThatIsNoAttackActionBouncesOffTheShieldAndThrowsThePlayerBack) {
    static const CollisionShape body[1] = {
        {0, ColliFormCylinder, 0x07, 0x41, 0x400u, {0.0f, 8.0f, 0.0f}, 4.0f, 8.0f, 0.0f, 0, 0, 0, 0}};
    ASSERT_EQ(ColliInit(player_, body, 1, 0), 1);
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(5.0f, 30, 600);
    Step();
    ASSERT_EQ(t->work->objectClass, OvShieldClass);
    // This frame's contact: the player's body struck the shield in a plain action.
    CollisionRecord* rec = t->work->collision;
    // The contact is written by hand: one entry naming the player, a following entry with shape
    // -1, and a count of 1. The touched flag and the hit bit are both set along with it.
    rec->hits[0] = {0, 0, 0, player_};
    rec->hits[1].otherShape = -1;
    rec->hitCount = 1;
    rec->flags |= ColliRecTouched;
    t->work->flags |= 0x4;
    // Taken as a copy, since the enemy's run changes the velocity in place.
    const KwVector before = PlayerVelocityOf(player_->velocityWork)->velocity;
    OvExec(t);
    EXPECT_EQ(t->work->mode, OvRecoil) << "the shield held";
    EXPECT_EQ(EnemyWorkOf(t)->motion.request, 14);
    const KwVector after = PlayerVelocityOf(player_->velocityWork)->velocity;
    EXPECT_TRUE(after.x != before.x || after.y != before.y || after.z != before.z) << "thrown back";
    // The same strike in an attack action breaks it.
    Step(8);
    ASSERT_EQ(t->work->mode, OvWalk);
    rec->hits[0] = {0, 0, 0, player_};
    rec->hits[1].otherShape = -1;
    rec->hitCount = 1;
    rec->flags |= ColliRecTouched;
    t->work->objectClass = OvShieldClass;
    t->work->flags |= 0x4;
    // Without the character's work the strike would stay a plain one and the last check would
    // fail.
    if (CharacterWork* cw = reinterpret_cast<CharacterWork*>(player_->auxWork)) cw->powerFlags |= PlayerPowerInvincible;
    OvExec(t);
    EXPECT_EQ(t->work->mode, OvDefeated);
}

} // namespace
