// Stage 43's rules: the rail stepping, the cart's boarding, speed and
// hand-over, the drill ring's rim and limits, the targets' hit counting and
// the laser's rhythm, the gates, and the launch arc.
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg43_Starvane/Stage43.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>
#include <vector>

namespace {

using stage42test::Player;
using stage42test::TasksNamed;

// Tests the stage's formulas directly with hand-made values, and its gates, cart and launch as
// tasks in a small world. The fixture empties that world around each of its tests and clears both
// riding flags with it, because the flags are globals: a cart writes them and a gate takes its
// mode from them. Straight supplies the rail, and CartRig puts a cart on it that is stepped by
// hand instead of through TaskRunLevel.
class Stage43World : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        stage42test::ResetWorld();
        CartRidingFlags[0] = CartRidingFlags[1] = 0;
    }
};

// A straight rail along +z: points 0, 100, 200, ... at y 0.
std::vector<PathPoint1> Straight(int n) {
    std::vector<PathPoint1> p(static_cast<std::size_t>(n));
    // A point is two angles, a segment length, then x, y and z; the length of 100 has to agree
    // with the spacing of the points.
    for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = {0, 0, 100.0f, 0.0f, 0.0f, 100.0f * static_cast<float>(i)};
    return p;
}

TEST(CartPath, PointsPastEitherEndGoOnInTheRailsDirection) {
    const std::vector<PathPoint1> p = Straight(5);
    struct Case {
        int i;
        float z;
        int extrapolated;
    } cases[] = {{0, 0.0f, 0}, {4, 400.0f, 0}, {5, 500.0f, 1}, {7, 700.0f, 1}, {-1, -100.0f, 1}, {-3, -300.0f, 1}};
    // The last of the five points is index 4 at 400, so index 7 is three steps of 100 beyond it,
    // at 700, and index -3 is three steps before the start. The result is 1 as soon as the index
    // has no point of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        KwVector at = {};
        std::int16_t ax = 0, az = 0;
        EXPECT_EQ(CartPathPoint(c.i, p.data(), 5, &at, &ax, &az), c.extrapolated);
        EXPECT_NEAR(at.z, c.z, 1e-3f);
        EXPECT_EQ(at.x, 0.0f);
    }
    // Under three points there is no direction: the end point, never a division by zero.
    KwVector at = {};
    std::int16_t ax = 0, az = 0;
    // Index 4 of a two-point path falls back to the last point, index 1 at z 100.
    EXPECT_EQ(CartPathPoint(4, p.data(), 2, &at, &ax, &az), 1);
    EXPECT_EQ(at.z, 100.0f);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
}

TEST(CartPath, AdvanceCrossesSegmentsBothWaysAndStandsStillOnShortOrForeignPaths) {
    std::vector<PathPoint1> p = Straight(5);
    // Kind 1, five points and the total length: four segments of 100.
    PathData path = {1, 5, 400.0f, p.data(), nullptr};
    struct Case {
        std::int32_t i;
        float t, d;
        std::int32_t wantI;
        float wantZ;
    } cases[] = {{0, 0.0f, 250.0f, 2, 250.0f}, {1, 0.5f, 120.0f, 2, 270.0f}, {3, 0.5f, -220.0f, 1, 130.0f},
                 {2, 0.0f, -100.0f, 1, 100.0f}, {3, 0.0f, 250.0f, 5, 550.0f}};
    // Index and fraction together are a distance along the rail: 3 and 0.5 stand for 350, and 350
    // - 220 = 130 is index 1 with 0.3 left. A move that ends exactly on a point takes that point's
    // index, as 200 - 100 gives index 1. The index may run past the last point: 300 + 250 = 550
    // gives 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        std::int32_t i = c.i;
        float t = c.t;
        KwVector at = {}, dir = {};
        std::int16_t ax = 0, az = 0;
        CartPathAdvance(&path, &i, &t, c.d, &at, &dir, &ax, &az);
        EXPECT_EQ(i, c.wantI);
        EXPECT_NEAR(at.z, c.wantZ, 1e-2f);
        EXPECT_GT(dir.z, 0.0f) << "the rail's forward direction, also going back";
    }
    std::int32_t i = 0;
    float t = 0.0f;
    KwVector at = {};
    std::int16_t ax = 0, az = 0;
    // The direction may be left out with a null pointer; 60 is still on the rail, so the result is
    // 0.
    EXPECT_EQ(CartPathAdvance(&path, &i, &t, 60.0f, &at, nullptr, &ax, &az), 0);
    // Past the end the result says so.
    i = 3;
    t = 0.9f;
    // 390 + 50 = 440, beyond the rail's 400.
    EXPECT_EQ(CartPathAdvance(&path, &i, &t, 50.0f, &at, nullptr, &ax, &az), 1);
    PathData two = {1, 2, 100.0f, p.data(), nullptr};
    i = 0;
    t = 0.0f;
    CartPathAdvance(&two, &i, &t, 500.0f, &at, nullptr, &ax, &az);
    EXPECT_EQ(i, 0) << "a path of two points stands still";
    EXPECT_EQ(t, 0.0f);
    PathData kind0 = {0, 5, 400.0f, p.data(), nullptr};
    // The 7s are markers: a path of another kind must leave the caller's point as it was.
    at = {7, 7, 7};
    EXPECT_EQ(CartPathAdvance(&kind0, &i, &t, 50.0f, &at, nullptr, &ax, &az), 0);
    EXPECT_EQ(at.x, 7.0f) << "nothing written";
}

TEST(CartSpeed, StaysWithinItsLimitsAndAZonePullsTowardItsTarget) {
    const KwVector level = {0, 0, 1}, down = {0, -1, 0}, up = {0, 1, 0};
    // A start near each limit and the steepest slope toward it carry one step over, so the result
    // is the limit itself.
    EXPECT_FLOAT_EQ(CartSpeedStep(13.0f, down, nullptr), CartSpeedMax);
    EXPECT_FLOAT_EQ(CartSpeedStep(3.5f, up, nullptr), CartSpeedMin);
    // On the level the step adds 0.025 and then keeps 99.8 percent: 5 becomes 5.025 * 0.998, about
    // 5.015.
    EXPECT_NEAR(CartSpeedStep(5.0f, level, nullptr), (5.0f + 0.025f) * 0.998f, 1e-5f);
    Task zone = {};
    TaskWork zw = {};
    zw.rotation[0] = 1;  // a speed zone
    zw.scale.z = 6.0f;
    zone.work = &zw;
    const float before = (13.0f + 0.025f) * 0.998f;
    // The pull comes after the level step and takes 5 percent of what separates the speed from the
    // zone's scale z: 12.999 moves toward 6 by 0.35, to about 12.649.
    EXPECT_NEAR(CartSpeedStep(13.0f, level, &zone), before + (6.0f - before) * 0.05f, 1e-4f);
    zw.rotation[0] = 0;  // a ring zone does not pull
    EXPECT_NEAR(CartSpeedStep(13.0f, level, &zone), before, 1e-4f);
}

TEST(DrillRing, RimPointsLieOnTheHexagonForEverySpinAndTheLimitsHold) {
    // Mid-edge 140 from the axis, corners 140 / cos 30 degrees.
    const float corner = 140.0f / std::cos(3.14159265f / 6.0f);
    // Six directions, 60 degrees apart, with no spin. The length alone is checked: a point on the
    // rim lies between 140, the middle of an edge, and about 161.7, a corner.
    for (int k = 0; k < 6; ++k) {
        const double a = k * 3.14159265358979 / 3.0;
        const KwVector v = {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f};
        const KwVector r = HexRimPoint(v, 0);
        const float len = std::sqrt(r.x * r.x + r.y * r.y);
        EXPECT_GE(len, 139.9f);
        EXPECT_LE(len, corner + 0.1f);
    }
    // Spins below the point's own angle (a negative spin - a) stay on the rim.
    const KwVector v = {-0.7f, 0.7f, 0.0f};
    // With 65536 units a turn, -70000 and 100000 are more than a full turn either way, and 5461 is
    // about 30 degrees, half of one side.
    for (Angle spin : {-70000, -40000, -16383, -1, 0, 5461, 30000, 65535, 100000}) {
        SCOPED_TRACE(spin);
        const KwVector r = HexRimPoint(v, spin);
        const float len = std::sqrt(r.x * r.x + r.y * r.y);
        EXPECT_GE(len, 139.9f);
        EXPECT_LE(len, corner + 0.1f);
    }
    std::int32_t timer = 0;
    EXPECT_FLOAT_EQ(DrillRingLimit(20.0f, &timer, 0), 16.0f);
    EXPECT_FLOAT_EQ(DrillRingLimit(20.0f, &timer, 5), 10.0f) << "five pods gone";
    EXPECT_FLOAT_EQ(DrillRingLimit(0.5f, &timer, 5), 1.0f);
    // A running timer changes the result at both ends: 10 comes back as 8, and 1 is raised to 2.
    // The two calls also take one each off the timer, from 13 to 11.
    timer = 13;
    EXPECT_FLOAT_EQ(DrillRingLimit(10.0f, &timer, 0), 8.0f) << "slowed while hit";
    EXPECT_FLOAT_EQ(DrillRingLimit(1.0f, &timer, 0), 2.0f);
    EXPECT_EQ(timer, 11);
}

TEST(Targets, ATurretHitEveryUpdateCountsEverySecondHitAndAMeteorOnlyAfterThreeQuietUpdates) {
    TaskWork w = {};
    ZvVulcanWork v = {};
    std::vector<int> counted;
    // The hit is held for six updates and three of them count; the timer field keeps that count.
    for (int u = 0; u < 6; ++u) counted.push_back(VulcanHitStep(&w, &v, true));
    EXPECT_EQ(counted, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(w.timer, 3);
    TaskWork m = {};
    float flash = 0.0f;
    std::vector<int> meteor;
    // The two quiet updates after the third hit are too few, so the hit that follows does not
    // count and the wait begins again. Three quiet updates then let the last hit count, which
    // makes two in subMode.
    for (bool hit : {true, true, true, false, false, true, false, false, false, true})
        meteor.push_back(MeteoHitStep(&m, &flash, hit));
    EXPECT_EQ(meteor, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m.subMode, 2);
}

TEST(Targets, TheLaserWaitsChargesAimsFiresAndCoolsInItsRhythm) {
    TaskWork w = {};
    w.scale.y = 5.7f;
    float charge = 0.0f;
    int updates = 0;
    auto until = [&](std::uint8_t mode) {
        int n = 0;
        // The cap of 1000 turns a mode that is never reached into a failed count instead of an
        // endless loop.
        while (w.mode != mode && n < 1000) {
            ZvLazerStep(&w, &charge);
            ++n;
        }
        return n;
    };
    updates = until(LazerCharge);
    EXPECT_EQ(updates, 6) << "trunc(scale y) + 1";
    EXPECT_EQ(until(LazerAim), 12);
    EXPECT_FLOAT_EQ(charge, 10.0f);
    int fired = 0, aim = 0;
    // This phase is stepped by hand because the step's return value, the shot, has to be added up
    // over the whole phase.
    while (w.mode == LazerAim) {
        fired += ZvLazerStep(&w, &charge);
        ++aim;
    }
    EXPECT_EQ(aim, 11);
    EXPECT_EQ(fired, 1);
    // The charge drains before the wait returns. One full round is 6 + 12 + 11 + 18 = 47 updates.
    EXPECT_EQ(until(LazerWait), 18) << "11 cooling and 7 of discharge";
    EXPECT_EQ(charge, 0.0f);
}

TEST_F(Stage43World, GatesShowTheRidingFlagOfTheirCartAndScrollTheirWay) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* gates[2] = {};
    for (int k = 0; k < 2; ++k) {
        gates[k] = TaskCreateWithWork(2, "GATE", ZvGateInit, TaskWithWork | TaskWithExtraWork);
        ASSERT_NE(gates[k], nullptr);
        gates[k]->work->position = {100.0f * static_cast<float>(k), 0, 50};
        // Scale x ties a gate to a riding flag, 0 to the first and 1 to the second, and also
        // decides which way its counter runs.
        gates[k]->work->scale.x = static_cast<float>(k);
    }
    // The first run is the set-up; the counters below come from the two runs after it.
    TaskRunLevel(2);
    CartRidingFlags[0] = 1;
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_EQ(gates[0]->work->mode, 1);
    EXPECT_EQ(gates[1]->work->mode, 0);
    EXPECT_EQ(ZvGateOf(gates[0])->counter, 16);
    EXPECT_EQ(ZvGateOf(gates[1])->counter, -16);
    CartRidingFlags[0] = 0;
    CartRidingFlags[1] = 1;
    TaskRunLevel(2);
    EXPECT_EQ(gates[0]->work->mode, 0);
    EXPECT_EQ(gates[1]->work->mode, 1);
}

// A cart on a straight rail with the player standing on it.
struct CartRig {
    // Has to stay declared before path: members are initialised in this order, and path keeps a
    // pointer to this vector's storage.
    std::vector<PathPoint1> points = Straight(6);
    PathData path = {1, 6, 500.0f, points.data(), nullptr};
    Task* control = nullptr;
    Task* cart = nullptr;
    bool Make(int number) {
        control = TaskCreateWithWork(2, "ObjSetManExec", EmptyFunc, TaskWithWork);
        if (!control) return false;
        cart = TaskCreateChild(TaskWithWork | TaskWithExtraWork, PathCartInit, control);
        if (!cart || !cart->work) return false;
        // The cart's number and its rail go in before the set-up is called by hand below, which is
        // where the cart picks them up.
        cart->work->subMode = static_cast<std::uint8_t>(number);
        cart->userData.pointer = &path;
        PathCartInit(cart);
        return ZvRailWorkOf(cart) != nullptr;
    }
    void Stand() {
        // The cart recognises its passenger by the ground flag and the ground object together, so
        // both are set.
        PlayerTaskWorks[0]->flags |= PlayerStatusGround;
        PlayerCharacterWorks[0]->groundObject = cart;
    }
    void Step() {
        // The player's own task does not run in this rig, so his mode is put back to 0 before the
        // cart's update.
        PlayerTaskWorks[0]->mode = 0;
        PathCartExec(cart);
    }
};

TEST_F(Stage43World, ACartBoardsFor65UpdatesThenRunsAndCartOneHandsThePlayerToTheArc) {
    ASSERT_NE(Player(0, {0, 0, 15}), nullptr);
    // VorbJumpArc refuses a gravity of 0, so the player is given a weight before the launch at the
    // end.
    PlayerCharacterWorks[0]->physics.weight = 0.1f;
    CartRig rig;
    ASSERT_TRUE(rig.Make(1));
    EXPECT_EQ(rig.cart->work->mode, CartWaiting);
    rig.Stand();
    rig.Step();
    EXPECT_EQ(rig.cart->work->mode, CartRunning);
    EXPECT_EQ(CartRidingFlags[1], 0) << "written before the state step";
    int boarding = 1;  // the update of the first contact boards too
    // The mode is already CartRunning while the cart boards; bit 0 of id is what marks the player
    // as seated.
    while (!(rig.cart->work->id & 1) && boarding < 200) {
        rig.Step();
        ++boarding;
    }
    EXPECT_EQ(boarding, CartBoardUpdates);
    EXPECT_EQ(CartRidingFlags[1], 1);
    const float startZ = rig.cart->work->position.z;
    rig.Step();
    EXPECT_GT(rig.cart->work->position.z, startZ) << "riding";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, rig.cart->work->position.y + 15.0f, 1e-3f) << "on the seat";
    int ride = 0;
    while (rig.cart->work->mode == CartRunning && ride < 1000) {
        rig.Step();
        ++ride;
    }
    ASSERT_EQ(rig.cart->work->mode, CartArrived);
    EXPECT_GT(rig.cart->work->position.z, 500.0f) << "arrives once its own point leaves the rail";
    EXPECT_EQ(rig.cart->work->id & 1, 0) << "cart 1 lets go at once";
    EXPECT_TRUE(TasksNamed(2, "ObjectVorbJump").empty());
    // The launch needs contact with the arrived cart, so the player is set on it again; one more
    // update then makes a single arc task.
    rig.Stand();
    rig.Step();
    EXPECT_EQ(rig.cart->work->mode, CartLaunched);
    EXPECT_EQ(TasksNamed(2, "ObjectVorbJump").size(), 1u);
}

TEST(LaunchArc, FlightTakesTruncTPlusOneUpdatesAndGravityZeroDoesNotLaunch) {
    const KwVector start = {3548.0f, -1306.0f, 28700.0f};
    VorbJumpWork arc = {};
    ASSERT_TRUE(VorbJumpArc(start, VorbJumpTarget, 0.1f, &arc));
    const float dx = VorbJumpTarget.x - start.x, dz = VorbJumpTarget.z - start.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The top lies 20 plus 0.3 of the level distance above the higher end. The flight time is the
    // rise from the start to it plus the fall to the target, each sqrt(2h / g).
    const float apex = std::max(start.y, VorbJumpTarget.y) + 20.0f + 0.3f * d;
    const float t = std::sqrt(2.0f * (apex - start.y) / 0.1f) + std::sqrt(2.0f * (apex - VorbJumpTarget.y) / 0.1f);
    EXPECT_EQ(arc.flightFrames, static_cast<std::int32_t>(t));
    // The points of frames 0..trunc(T) end at the landing point.
    const auto f = static_cast<float>(arc.flightFrames);
    // The height uses the time before truncation, since vy is meant for the full flight.
    const float endY = start.y + arc.vy * t - 0.5f * 0.1f * t * t;
    EXPECT_NEAR(endY, VorbJumpTarget.y, 0.5f);
    // Whole frames fall short of the full time by less than one, so x may miss by up to one
    // frame's move.
    EXPECT_NEAR(start.x + f * arc.vx, VorbJumpTarget.x, std::fabs(arc.vx) + 0.5f);
    VorbJumpWork none = {};
    EXPECT_FALSE(VorbJumpArc(start, VorbJumpTarget, 0.0f, &none));
}

TEST_F(Stage43World, TheArcFliesThePlayerAndHandsHimOverWithItsVelocity) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    PlayerCharacterWorks[0]->physics.weight = 0.2f;
    const KwVector start = {3400.0f, -1500.0f, 29500.0f};
    Task* arc = VorbJumpCreate(&start);
    ASSERT_NE(arc, nullptr);
    TaskRunLevel(2);  // the set-up
    const VorbJumpWork* j = VorbJumpWorkOf(arc);
    ASSERT_NE(j, nullptr);
    // Read before the flight, to compare with the updates counted below.
    const std::int32_t frames = j->flightFrames;
    int moved = 0;
    while (arc->work->mode == 2 && moved < 2000) {
        TaskRunLevel(2);
        // Mode 2 is the flight. The update that leaves it is not counted, so the count is frames 0
        // to flightFrames, one more than flightFrames.
        if (arc->work->mode == 2) ++moved;
    }
    EXPECT_EQ(moved, frames + 1);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, VorbJumpTarget.x, 20.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, VorbJumpTarget.z, 20.0f);
}

} // namespace
