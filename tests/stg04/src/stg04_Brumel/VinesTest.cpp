// Stage 04's vines: the rolling vine's catch speeds, turns and release, its
// launch bonus and creak keys; the swinging vines' gains and launch speeds,
// and a sideways arm that catches and throws; the bungee vine that holds its
// rider until the second bottom hit and throws it straight up.
#include "src/stg04_Brumel/Stage04.h"
#include "tests/stg03/src/stg03_Tolvery/TolveryTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace {

using tolverytest::BodyAt;
using tolverytest::Object;
using tolverytest::Step;
using tolverytest::TolveryWorld;

// Does nothing when the player has no velocity work, so a caller that relies on the speed must
// have made the player first.
void SetVelocity(int p, const KwVector& v) {
    if (PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[p])) pv->velocity = v;
}

// A rolling vine at the origin with the player near it, past its cool-down.
Task* RollingVine(const TaskVector& scale, std::int32_t rz = 0) {
    // The vine hangs from y 100, while each caller parks the player at z 300, far enough off that
    // these first updates catch nobody.
    Task* t = Object(BrumelRollVine, TaskWithWork, {0, 100, 0}, scale, 0x1000, 0, rz);
    if (!t) return nullptr;
    // One update more than the 30 in which a vine cannot catch; with fewer, the first BodyAt on
    // the tip would be ignored.
    Step(t, 31);
    return t;
}

// Puts the body on the tip with a known sideways velocity, runs one update and reads the speed the
// ride starts with: 12 is cut to 10, 1 is raised to 3, and 6.5 passes unchanged.
TEST_F(TolveryWorld, TheRollingVineCarriesAtTheArrivalSpeedKeptInThreeToTen) {
    const struct {
        float arrival, ride;
    } cases[] = {{12.0f, 10.0f}, {1.0f, 3.0f}, {6.5f, 6.5f}};
    for (const auto& c : cases) {
        // Each case begins from a reset world, so the land buffers and the player have to be made
        // again, and before the vine that looks for them.
        tolverytest::ResetWorld();
        LandBuffersAlloc();
        ASSERT_NE(tolverytest::Player(0, {0, 0, 300}), nullptr);
        Task* vine = RollingVine({60, 0, 1.5f});
        ASSERT_NE(vine, nullptr);
        RolVineWork* v = RolVineWorkOf(vine);
        BodyAt(0, v->tip);
        // Set before the update, because the catch takes its ride speed from the velocity the
        // player arrives with.
        SetVelocity(0, {c.arrival, 0, 0});
        Step(vine);
        // A negative catchTimer means the vine holds a rider; zero or more means it is free or
        // cooling down. The loops below rely on the same sign.
        ASSERT_LT(v->catchTimer, 0) << c.arrival;
        EXPECT_FLOAT_EQ(v->speed, c.ride) << c.arrival;
    }
}

// Scale z is the number of turns before the throw. 1.5 gives a release at 1.5 x 360 = 540 degrees
// and a limit at the next whole turn, 720. Zero gives no throw: the vine rides to 360 degrees,
// then slows until it lets go.
TEST_F(TolveryWorld, TheRollingVineThrowsAfterItsTurnsOrLetsGoOnceSlow) {
    const struct {
        float scaleZ, release, limit;
        bool thrown;
    } cases[] = {{1.5f, 540.0f, 720.0f, true}, {0.0f, 0.0f, 360.0f, false}};
    for (const auto& c : cases) {
        tolverytest::ResetWorld();
        LandBuffersAlloc();
        ASSERT_NE(tolverytest::Player(0, {0, 0, 300}), nullptr);
        Task* vine = RollingVine({60, 0, c.scaleZ});
        RolVineWork* v = RolVineWorkOf(vine);
        EXPECT_FLOAT_EQ(v->release, c.release);
        EXPECT_FLOAT_EQ(v->limit, c.limit);
        BodyAt(0, v->tip);
        SetVelocity(0, {5, 0, 0});
        Step(vine);
        ASSERT_LT(v->catchTimer, 0);
        float speedAtLimit = 0.0f;
        int updates = 0;
        // The cap of 2000 keeps a vine that never lets go from hanging the test; the assertion
        // after the loop then fails instead.
        while (v->catchTimer < 0 && updates < 2000) {
            Step(vine);
            // Keeps the last speed seen before the limit. The slowing down happens at the limit,
            // so v->speed at the end can no longer tell whether the turn itself ran at constant
            // speed.
            if (v->turned < c.limit) speedAtLimit = v->speed;
            ++updates;
        }
        ASSERT_GE(v->catchTimer, 0) << "let go";
        if (c.thrown) {
            EXPECT_GT(v->turned, c.release);
            EXPECT_LT(v->turned, c.limit);
            EXPECT_FLOAT_EQ(v->speed, 5.0f) << "thrown at full speed";
        } else {
            EXPECT_FLOAT_EQ(speedAtLimit, 5.0f) << "one whole turn at constant speed";
            // Exactly 360, not a little over: the angle is held at the limit while the speed runs
            // down.
            EXPECT_FLOAT_EQ(v->turned, 360.0f);
            EXPECT_LT(v->speed, 0.1f) << "let go only once slowed below 0.1";
            // Let go without a throw, the rider is handed back upright (the
            // rope held it with x and z half turns).
            const TaskWork* pw = PlayerTaskWorks[0];
            // The cast makes the angle signed, so a small tilt either way passes: 0xF000 becomes
            // -0x1000. A leftover half turn, 0x8000, becomes -0x8000 and fails, since its size is
            // over a quarter turn, 0x4000.
            EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[0])), 0x4000) << pw->rotation[0];
            EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[2])), 0x4000) << pw->rotation[2];
            EXPECT_EQ(pw->subMode, 15) << "into the fall action, out of the hang pose";
            EXPECT_NE(pw->flags & PlayerStatusForced, 0);
        }
        // Released: not caught again for 30 updates.
        BodyAt(0, v->tip);
        Step(vine);
        EXPECT_GE(v->catchTimer, 0);
    }
}

// A radius of zero gives the ride speed no arc to turn through. The rider is still caught and held
// for ten updates, but the angle must stay at zero, and the finite checks would show a division by
// the radius reaching the tip.
TEST_F(TolveryWorld, AZeroRadiusRollingVineStandsStill) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 300}), nullptr);
    Task* vine = RollingVine({0, -1.0f, 1.0f});
    RolVineWork* v = RolVineWorkOf(vine);
    BodyAt(0, v->tip);
    SetVelocity(0, {5, 0, 0});
    Step(vine, 10);
    EXPECT_LT(v->catchTimer, 0);
    EXPECT_EQ(v->turn, 0);
    EXPECT_FLOAT_EQ(v->turned, 0.0f);
    EXPECT_TRUE(std::isfinite(v->tip.x) && std::isfinite(v->tip.y) && std::isfinite(v->tip.z));
}

TEST(BrumelRollVine, TheLaunchBonusAndTheCreakKeys) {
    EXPECT_FLOAT_EQ(BrumelRollLaunchBonus(0), 0.0f);
    // 0x0800 is 2048, and the bonus is a tenth of that.
    EXPECT_FLOAT_EQ(BrumelRollLaunchBonus(0x41), 204.8f) << "8.0 read swapped: 0x0800";
    RolVineWork a{}, b{};
    // The keys change in blocks of 120 counted from 30, not from 0: 30 to 149 share one, and 150
    // starts the next. 570 and 600 lie 4.5 and 4.75 blocks past 30, so they share a key too;
    // counted from 0 they would fall on either side of a boundary.
    EXPECT_EQ(BrumelCreakOwner(&a, 30), BrumelCreakOwner(&a, 149));
    EXPECT_NE(BrumelCreakOwner(&a, 149), BrumelCreakOwner(&a, 150)) << "a new creak every 120";
    EXPECT_EQ(BrumelCreakOwner(&a, 600), BrumelCreakOwner(&a, 570));
    EXPECT_NE(BrumelCreakOwner(&a, 30), BrumelCreakOwner(&b, 30)) << "each vine its own";
}

TEST(BrumelSwingVine, GainsAndLaunchSpeeds) {
    // The scale passed is -2.0 and every gain is positive, so only its size counts. An empty arm
    // gains 0.3 of it up to 0xAAA and all of it from 0xAAB, which is where 15 degrees falls in a
    // turn of 65536. A hanging rider cuts the gain at rest to 0.2 of the scale, 0.4.
    const struct {
        bool hanging;
        std::int32_t swing;
        float gain;
    } gains[] = {{false, 0xAAA, 0.6f}, {false, 0xAAB, 2.0f}, {true, 0, 0.4f}, {true, 0x2000, 2.0f}};
    for (const auto& g : gains) EXPECT_FLOAT_EQ(SwingVineGain(g.hanging, -2.0f, g.swing), g.gain) << g.swing;
    EXPECT_NEAR(SwingVineLaunchSpeed(false, 2.0f, 0.0f), 13.6f, 0.02f);
    EXPECT_NEAR(SwingVineLaunchSpeed(true, 2.0f, 0.0f), 6.9f, 0.02f);
    // The negative scale launches as fast as the positive one above, and the last argument is
    // added as it is: 6.9 + 1.0 = 7.9.
    EXPECT_NEAR(SwingVineLaunchSpeed(true, -2.0f, 1.0f), 7.9f, 0.02f);
}

TEST_F(TolveryWorld, TheSwingingArmsCatchAndThrowPast100Degrees) {
    // Both arm kinds share one work type and the same rules, so the same numbers must hold for
    // each.
    for (TaskFunc kind : {YOKOTUTA, TATETUTA}) {
        tolverytest::ResetWorld();
        LandBuffersAlloc();
        ASSERT_NE(tolverytest::Player(0, {0, 0, 600}), nullptr);
        Task* arm = Object(kind, TaskWithWork, {0, 300, 0}, {1.0f, 0.0f, 2.0f});
        ASSERT_NE(arm, nullptr);
        SwingVineWork* v = SwingVineWorkOf(arm);
        ASSERT_NE(v, nullptr);
        Step(arm, 30);
        BodyAt(0, v->grab);
        Step(arm);
        ASSERT_LT(v->state, 0) << "caught";
        EXPECT_FLOAT_EQ(v->speed, 20.0f) << "the catch gives 10 x |scale z|";
        int updates = 0;
        // A state below zero means the arm holds the player. The loop stops in the very update of
        // the throw, so the swing, the speed and the control lock are read before anything has
        // changed them.
        while (v->state < 0 && updates < 200) {
            Step(arm);
            ++updates;
        }
        EXPECT_GT(v->swing, SwingVineRelease) << "thrown past 100 degrees";
        EXPECT_LT(v->speed, 0.0f) << "the arm swings back";
        EXPECT_EQ(PlayerCharacterWorks[0]->controlLockTimer, 60);
        // The empty arm settles back to rest.
        Step(arm, 120);
        // Exactly zero: the arm has to come to a full stop, not go on trembling around its rest
        // angle.
        EXPECT_EQ(v->swing, 0);
        TaskFree(arm);
    }
}

TEST(BrumelBungee, ReleaseRulesAndTheLaunch) {
    // A positive v is downward. The button needs no bottom hit but does need a slow v: 0.5 lets
    // go, 0.7 does not. Without it, two hits are needed and then either a downward v or a slack
    // rope, so a rider rising on a taut rope stays on even after three hits.
    const struct {
        float v;
        bool button;
        float slack;
        std::int32_t hits;
        bool release;
    } cases[] = {
        {0.5f, false, 0.0f, 1, false},  // no release before the second hit without the button
        {3.0f, false, 0.0f, 1, false},
        {0.5f, true, 0.0f, 0, true},    // the button near the top of a bounce
        {0.7f, true, 0.0f, 1, false},   // ... but not while falling faster
        {0.3f, false, 0.0f, 2, true},   // after two hits, going down
        {-1.0f, false, 5.0f, 2, true},  // ... or slack
        {-1.0f, false, 0.0f, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrumelBungeeReleases(c.v, c.button, c.slack, c.hits), c.release) << c.v << " " << c.hits;
    // The first argument is the direction, 0x4000 being straight up, and the sign of the speed is
    // dropped. In the second call the bonus joins the speed, 1.0 + 2.0 = 3.0 along x, and the 30
    // shows up as 3.0 of lift, a tenth of it.
    const KwVector up = BrumelBungeeLaunch(0x4000, 0, -6.0f, 0.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(up.y, 6.0f) << "straight up at |v|";
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    const KwVector side = BrumelBungeeLaunch(0, 30, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(side.x, 3.0f);
    EXPECT_FLOAT_EQ(side.y, 3.0f);
}

TEST_F(TolveryWorld, TheBungeeVineHoldsItsRiderUntilTheButtonAndThrowsItUp) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 600}), nullptr);
    Task* vine = Object(BrumelBungeeVine, TaskWithWork, {0, 20, 0}, {200.0f, 0.0f, 300.0f});
    BangieWork* v = BangieWorkOf(vine);
    ASSERT_NE(v, nullptr);
    // Scale x is how much of the rope is drawn in at rest; the first bottom hit below finds it
    // paid out to its full length.
    EXPECT_FLOAT_EQ(v->length, BrumelBungeeLength - 200.0f);
    Step(vine, 60);
    BodyAt(0, v->tip);
    Step(vine);
    EXPECT_GE(v->catchTimer, 0) << "not catchable for 120 updates";
    Step(vine, 60);
    BodyAt(0, v->tip);
    Step(vine);
    ASSERT_LT(v->catchTimer, 0) << "caught";
    // The catching update already moves the rider once, so the speed is 2.0 plus 0.2 of weight,
    // less the rope's pull of 0.000014 for each unit of length.
    EXPECT_FLOAT_EQ(v->speed, 2.0f + 0.2f - v->length * 0.000014f) << "dropped at 2.0 with the rider's weight";
    // The first bottom hit stops it dead; the rider bounces on without the button.
    bool hit = false;
    for (int i = 0; i < 600; ++i) {
        Step(vine);
        // The vine's work timer counts the bottom hits. Only the first update with a count of 1 is
        // checked, as the rope goes on changing afterwards.
        if (vine->work->timer == 1 && !hit) {
            hit = true;
            EXPECT_FLOAT_EQ(v->length, BrumelBungeeLength);
        }
        ASSERT_TRUE(vine->work->timer >= 2 || v->catchTimer < 0) << "no release before the second hit";
    }
    EXPECT_TRUE(hit);
    // The button near the top of a bounce lets go, thrown straight up.
    PadStates[0].held |= PadA;
    int updates = 0;
    while (v->catchTimer < 0 && updates < 400) {
        Step(vine);
        ++updates;
    }
    // The pad state is global. It is cleared before the assertions, because a failing ASSERT
    // returns at once and would leave the button held for later tests.
    PadStates[0].held = 0;
    ASSERT_GE(v->catchTimer, 0) << "let go with the button";
    const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[0]);
    ASSERT_NE(pv, nullptr);
    EXPECT_GT(pv->velocity.y, 0.0f) << "thrown upward";
    EXPECT_NEAR(pv->velocity.x, 0.0f, 1e-3f);
}

} // namespace
