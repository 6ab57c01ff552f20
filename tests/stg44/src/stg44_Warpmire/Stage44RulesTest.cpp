// Stage 44's rules: every player's gravity from the sources that reach him
// and the turn that shakes the pad, the closed-path stepping, the box
// platform's speed and the gap its follower keeps, the fireball's fuse and
// touch, the ore's hits and stump, the shutter kept open, the light line's
// phase and the meteor's orbit, and the fog's blend by the camera's pitch.
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageZones.h"
#include "src/set/SetStatus.h"
#include "src/stg44_Warpmire/Stage44.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>
#include <vector>

namespace {

using stage42test::Player;

// Tests the stage's rules in two ways: the stepping functions are called directly with hand-made
// records, and gravity, platforms, fireballs, ores, shutters and meteors run as tasks. The fixture
// empties the task world around each of its tests; Source adds gravity fields to it, which the
// gravity step and the frame hook then read. The hook also builds the platforms under
// WarpmireControlTask, a global that the reset of the world is followed by clearing, so that no
// later test meets a pointer to a task that is gone.
class Stage44World : public ::testing::Test {
protected:
    void SetUp() override { stage42test::ResetWorld(); }
    void TearDown() override {
        stage42test::ResetWorld();
        WarpmireControlTask = nullptr;
    }
    // A gravity source of a kind (0 point, 1 axis along y, 2 down) reaching scale x + 10.
    static Task* Source(int kind, const TaskVector& at, float reach, float halfLength = 0.0f) {
        Task* t = TaskCreateWithWork(2, "GRAV_SW", EmptyFunc, TaskWithWork);
        if (!t) return nullptr;
        t->work->position = at;
        // The kind travels in the first rotation value, the reach in scale x and the half length
        // in scale y.
        t->work->rotation[0] = kind;
        t->work->scale = {reach, halfLength, 0.0f};
        // The field is registered with the task itself, so the destructor has to take it off the
        // list before the task goes away.
        t->destructor = [](Task* task) { ForceFieldRemove(task); };
        ForceFieldAdd(t, GravSwField);
        return t;
    }
};

float Length(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(Stage44World, GravityComesFromTheFirstPointOrAxisThatReachesADownSourceOverridesAndNoneMeansDown) {
    struct Case {
        const char* name;
        std::vector<int> kinds;  // made in this order: the last made is asked first
        KwVector at;
        KwVector want;
    };
    // Point at (0, -200, 0) reach 310; axis along y at x 100 reach 60 (half length 50); down at
    // (0, 0, 0) reach 60.
    const Case cases[] = {
        {"nothing reaches", {}, {0, 0, 0}, {0, -1, 0}},
        {"the point pulls toward its centre", {0}, {150, -200, 0}, {-1, 0, 0}},
        {"the axis pulls across itself", {1}, {150, 20, 0}, {-1, 0, 0}},
        {"out of the point's reach", {0}, {0, 200, 0}, {0, -1, 0}},
        {"the axis made last is asked first and wins", {0, 1}, {150, 20, 0}, {-1, 0, 0}},
        {"the point made last wins over the axis", {1, 0}, {150, -150, 0}, {-150.0f / 158.1f, -50.0f / 158.1f, 0}},
        {"down overrides the point before it", {2, 0}, {0, 40, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so the world is emptied here as well; otherwise the sources of
        // earlier cases would still pull.
        stage42test::ResetWorld();
        for (int kind : c.kinds) {
            const TaskVector at = kind == 0 ? TaskVector{0, -200, 0} : kind == 1 ? TaskVector{100, 0, 0} : TaskVector{0, 0, 0};
            ASSERT_NE(Source(kind, at, kind == 0 ? 300.0f : 50.0f, 50.0f), nullptr);
        }
        // The record starts as plain down, which is also the answer when no source reaches.
        GravityRecord g = {{0, -1, 0}, 0, 0};
        // In the fifth case both sources reach (150, 20, 0): the axis is 50 away and the point
        // about 266. The point alone would give roughly (-0.56, -0.83), so the expected (-1, 0)
        // shows that the axis was taken. In the sixth, the way to the point is (-150, -50), whose
        // length is 158.1.
        WarpmireGravityStep(0, c.at, g);
        EXPECT_NEAR(g.direction.x, c.want.x, 0.01f);
        EXPECT_NEAR(g.direction.y, c.want.y, 0.01f);
        EXPECT_NEAR(g.direction.z, c.want.z, 0.01f);
        EXPECT_NEAR(Length(g.direction), 1.0f, 1e-4f);
    }
}

TEST(WarpmireGravity, ATurnPastAbout45DegreesShakesAndTheAnglesFollowTheDirection) {
    const KwVector down = {0, -1, 0};
    struct Case {
        float degrees;
        bool shakes;
    } cases[] = {{0.0f, false}, {44.0f, false}, {45.0f, false}, {46.0f, true}, {90.0f, true}, {180.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float r = c.degrees * 3.14159265f / 180.0f;
        // Down turned about z by the angle; 0 gives (0, -1) and 90 gives (1, 0). Exactly 45 does
        // not shake, so the cases at 44 and 46 close in on the limit from both sides.
        const KwVector turned = {std::sin(r), -std::cos(r), 0.0f};
        EXPECT_EQ(WarpmireTurnShakes(down, turned), c.shakes);
    }
    // Angle X from -z, angle Z from x and y (65536 units a turn).
    ForceFieldResult none{};
    const KwVector g = WarpmireGravityFrom(none);
    EXPECT_EQ(g.y, -1.0f);
    // The angles start at 123 and 456 so that a step that left them alone would show. Down means 0
    // for both.
    GravityRecord rec = {{0, -1, 0}, 123, 456};
    // This test has no fixture and adds no source; it depends on the field list being empty.
    WarpmireGravityStep(1, {0, 0, 0}, rec);
    EXPECT_EQ(rec.angleX, 0);
    EXPECT_EQ(rec.angleZ, 0);
}

TEST_F(Stage44World, TheHookTurnsEachPlayersOwnGravityAndBuildsThePlatformsOnce) {
    ASSERT_NE(Player(0, {150, -200, 0}), nullptr);
    ASSERT_NE(Player(1, {0, 0, 0}), nullptr);
    ASSERT_NE(Source(0, {0, -200, 0}, 300.0f), nullptr);
    // Both records are globals, so they are set to plain down before the hook turns them.
    Gravity = Gravity2 = {{0, -1, 0}, 0, 0};
    WarpmireFrameHook();
    EXPECT_NEAR(Gravity.direction.x, -1.0f, 1e-3f) << "player 1 on the planetoid's side";
    // Gravity along -x is down turned by 90 degrees, 16384 of the 65536 units, with a negative
    // sign for this side.
    EXPECT_EQ(Gravity.angleZ, -16384) << "a quarter turn";
    EXPECT_NEAR(Gravity2.direction.y, -1.0f, 1e-3f) << "player 2 on its top";
    ASSERT_NE(WarpmireControlTask, nullptr);
    int members = 0;
    // The children form a ring: the last one's next is the first again, and the walk has to end
    // there.
    for (Task* c = WarpmireControlTask->child; c; c = c->next == WarpmireControlTask->child ? nullptr : c->next)
        ++members;
    EXPECT_EQ(members, 3) << "two trucks and a box platform on the first frame";
    Task* first = WarpmireControlTask->child;
    WarpmireFrameHook();
    EXPECT_EQ(WarpmireControlTask->child, first) << "made once";
}

// A closed square path of four 100-unit sides (points at its corners).
std::vector<PathPoint1> Square() {
    // A point is two angles, the side's length, then x, y and z. The fourth side leads from the
    // last point back to the first, so the whole way round is 400.
    return {{0, 0, 100, 0, 0, 0}, {100, 0, 100, 100, 0, 0}, {200, 0, 100, 100, 0, 100}, {300, 0, 100, 0, 0, 100}};
}

TEST(WarpmirePath, TheCursorWrapsBothWaysAndDegeneratePathsLeaveItAlone) {
    std::vector<PathPoint1> p = Square();
    PathData path = {1, 4, 400.0f, p.data(), nullptr};
    struct Case {
        std::int32_t i;
        float t, d;
        std::int32_t wantI;
        float wantX, wantZ;
    } cases[] = {
        {0, 0.0f, 150.0f, 1, 100, 50},   {3, 0.5f, 100.0f, 0, 50, 0},     {0, 0.5f, -100.0f, 3, 0, 50},
        {0, 0.0f, -50.0f, 3, 0, 50},     {1, 0.0f, 1250.0f, 1, 100, 50},  {2, 0.0f, -1000.0f, 0, 0, 0},
    };
    // As distances from the start: 350 + 100 = 450 wraps to 50 on side 0, and 50 - 100 = -50 wraps
    // to 350 on side 3. Several rounds at once work too: 100 + 1250 = 1350 less three rounds is
    // 150, side 1. Going back 1000 from 200 ends exactly on the start, which is index 0 and not
    // the end of side 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        std::int32_t i = c.i;
        float t = c.t;
        KwVector at{};
        std::int16_t a = 0, b = 0;
        PathAdvance(&path, &i, &t, c.d, &at, nullptr, &a, &b);
        EXPECT_EQ(i, c.wantI);
        EXPECT_NEAR(at.x, c.wantX, 0.05f);
        EXPECT_NEAR(at.z, c.wantZ, 0.05f);
    }
    // The angles run between the points' angles (taken as 16 bits).
    std::int32_t i = 1;
    float t = 0.0f;
    std::int16_t a = 0, b = 0;
    KwVector at{};
    PathAdvance(&path, &i, &t, 50.0f, &at, nullptr, &a, &b);
    // Half of side 1, between the angles 100 and 200.
    EXPECT_EQ(a, 150);
    // All points in one place: no endless walk, the cursor stays; no points: nothing at all.
    std::vector<PathPoint1> still(3, PathPoint1{0, 0, 0, 5, 5, 5});
    PathData flat = {1, 3, 0.0f, still.data(), nullptr};
    i = 2;
    t = 0.25f;
    // The point is still written although the cursor stays, and the null angle pointers are
    // accepted.
    PathAdvance(&flat, &i, &t, 10.0f, &at, nullptr, nullptr, nullptr);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(at.x, 5.0f);
    PathData empty = {1, 0, 0.0f, p.data(), nullptr};
    // 7 is no valid index; with no points it must come back untouched, neither wrapped nor used to
    // read a point.
    i = 7;
    PathAdvance(&empty, &i, &t, 10.0f, &at, nullptr, nullptr, nullptr);
    EXPECT_EQ(i, 7);
    PathData kind0 = {0, 4, 400.0f, p.data(), nullptr};
    i = 0;
    at = {9, 9, 9};
    PathAdvance(&kind0, &i, &t, 10.0f, &at, nullptr, nullptr, nullptr);
    EXPECT_EQ(at.x, 9.0f);
    // A distance that is not a number moves nothing.
    i = 1;
    t = 0.5f;
    // Comparisons with such a number are false, so a walk that relied on them could lose its
    // place; index and fraction must both survive.
    PathAdvance(&path, &i, &t, std::nanf(""), &at, nullptr, nullptr, nullptr);
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST(WarpmirePlatforms, TheBoxSpeedStartsAtOneAndRampsTowardItsLimit) {
    float s = 0.0f;
    s = BoxPlatformSpeedStep(s);
    EXPECT_FLOAT_EQ(s, 1.0f);
    // The later steps add 0.03 and keep 98 percent. The speed settles where both cancel out,
    // 0.0294 / 0.02 = 1.47, and 500 steps bring it well within the tolerance.
    for (int k = 0; k < 500; ++k) s = BoxPlatformSpeedStep(s);
    EXPECT_NEAR(s, 0.03f * 0.98f / (1.0f - 0.98f), 1e-3f) << "about 1.47";
    // 20 is above the limit, so the step comes back with the limit of 13.
    EXPECT_FLOAT_EQ(BoxPlatformSpeedStep(20.0f), 13.0f);
    // Up to half of the second number a value stays; beyond it the rest is returned, so 5 of 8
    // gives 3 and 4 of 8 stays 4.
    EXPECT_EQ(WarpmireFold(5, 8), 3);
    EXPECT_EQ(WarpmireFold(4, 8), 4);
    EXPECT_EQ(WarpmireFold(3, 4), 1);
}

// How far along its closed path the cursor (i, t) lies from the start.
float Along(const PathData* path, std::int32_t i, float t) {
    const auto* p = static_cast<const PathPoint1*>(path->points);
    const int n = path->pointCount;
    float s = 0.0f;
    // Sides before the cursor count in full, the cursor's own side by its fraction. On the square,
    // index 3 with 0.5 gives 300 + 50 = 350.
    for (int k = 0; k <= i; ++k) {
        const PathPoint1& a = p[k % n];
        // The remainder leads the last point back to the first, which makes the closing side.
        const PathPoint1& b = p[(k + 1) % n];
        const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        s += k < i ? len : len * t;
    }
    return s;
}

TEST_F(Stage44World, EachLeaderRunsAheadOfItsFollowerByItsGapAndTheFollowerCarriesThePiece) {
    ASSERT_NE(Player(0, {0, 2000, 0}), nullptr);
    WarpmireFrameHook();
    ASSERT_NE(WarpmireControlTask, nullptr);
    std::vector<Task*> leaders;
    for (Task* c = WarpmireControlTask->child; c; c = c->next == WarpmireControlTask->child ? nullptr : c->next)
        leaders.push_back(c);
    ASSERT_EQ(leaders.size(), 3u);
    auto gapOf = [](Task* leader) {
        const DvRideWork* a = DvRideWorkOf(leader);
        const DvRideWork* b = DvRideWorkOf(leader->child);
        float gap = Along(a->path, a->index, a->fraction) - Along(b->path, b->index, b->fraction);
        // Once the leader has passed the start and the follower has not, the difference is
        // negative. On a way of 400, a leader at 10 and a follower at 350 give -340, which becomes
        // 60.
        if (gap < 0.0f) gap += a->path->totalLength;
        return gap;
    };
    // The gap is measured once after 100 frames and again 300 later; the second must agree with
    // the first, which a slow drift would break.
    for (int frame = 0; frame < 100; ++frame) TaskRunLevel(2);
    float early[3] = {};
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(leaders[static_cast<std::size_t>(k)]->child, nullptr);
        early[k] = gapOf(leaders[static_cast<std::size_t>(k)]);
    }
    for (int frame = 0; frame < 300; ++frame) TaskRunLevel(2);
    // In the order of the control task's children: two trucks, then the box.
    const float gaps[3] = {TruckLeadOffset, TruckLeadOffset, BoxLeadOffset};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Task* leader = leaders[static_cast<std::size_t>(k)];
        Task* follower = leader->child;
        ASSERT_NE(follower, nullptr);
        const float gap = gapOf(leader);
        // The follower starts an update later: the gap is the offset and one move, and it stays.
        EXPECT_GE(gap, gaps[k] - 0.01f);
        // The 1.5 leaves room for one move of the leader, which for the box is at most about 1.47.
        EXPECT_LE(gap, gaps[k] + 1.5f);
        EXPECT_NEAR(gap, early[k], 0.1f);
        ASSERT_NE(follower->child, nullptr) << "the hunt piece";
        EXPECT_EQ(follower->child->work->id, 255);
        EXPECT_EQ(follower->work->subMode, 1);
    }
    // The box ramps up from 1 toward about 1.47, while a truck keeps one fixed speed.
    EXPECT_GT(DvRideWorkOf(leaders[2])->speed, 1.4f) << "the box has ramped up";
    EXPECT_FLOAT_EQ(DvRideWorkOf(leaders[0])->speed, TruckSpeed);
}

TEST_F(Stage44World, AFireballsFuseStartsOnlyNearAndBurstsAt121OrAtATouchNeverToReturn) {
    // The fuse alone.
    EXPECT_EQ(DvFuseStep(0, false), 0);
    EXPECT_EQ(DvFuseStep(0, true), 1);
    EXPECT_EQ(DvFuseStep(5, false), 6) << "leaving cannot stop it";
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    SetStatus status{};
    // Both flags start set, so that the burst can be seen to clear them.
    status.flags = SetStatusActive | SetStatusAlive;
    Task* fire = TaskCreateWithWork(2, "FIREBALL", DvFireBallInit, TaskWithWork);
    ASSERT_NE(fire, nullptr);
    fire->setStatus = &status;
    fire->work->position = {100, 20, 0};
    fire->work->scale.x = 20.0f;
    for (int k = 0; k < 20; ++k) TaskRunLevel(2);
    EXPECT_EQ(fire->work->timer, 0) << "the player is 100 away, out of 50";
    // 30 away along x: near enough to light the fuse.
    PlayerTaskWorks[0]->position = {70, 20, 0};
    int updates = 0;
    // The burst gives the task another exec function, which ends the loop; 400 is a guard in case
    // it does not.
    while (fire->exec == DvFireBallExec && updates < 400) {
        TaskRunLevel(2);
        ++updates;
        // One update near the ball was enough to light it, and from here on the fuse has to run by
        // itself.
        PlayerTaskWorks[0]->position = {0, 0, 0};  // walked away again
    }
    EXPECT_EQ(updates, 122) << "the update that lights it, 120 of fuse and the burst";
    EXPECT_EQ(fire->work->subMode, 1);
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0) << "never placed again";
    EXPECT_GT(EfCrash3DCount(), 0);
    // Without a placement status it bursts just the same.
    Task* loose = TaskCreateWithWork(2, "FIREBALL", DvFireBallInit, TaskWithWork);
    ASSERT_NE(loose, nullptr);
    loose->work->position = {0, 0, 0};
    // A timer already at 121 skips the wait: one run is the set-up and the next is the burst.
    loose->work->timer = 121;
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_EQ(loose->work->subMode, 1);
}

TEST(WarpmireOre, ALargeOreWobblesThenBreaksASmallOneBreaksAtOnceAndHitsCoolDown) {
    struct Case {
        const char* name;
        // 0 makes a large ore and 1 a small one.
        float scaleX;
        std::vector<bool> hits;
        std::vector<int> want;
    } cases[] = {
        {"large: wobble, then break after the cool-down", 0.0f, {true, false, false, false, false, false, false, false, false,
                                                                  false, false, false, false, false, false, false, true},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"large: a hit within 15 updates does not count", 0.0f, {true, false, true, false}, {1, 0, 0, 0}},
        {"large: a continuous hit keeps the cool-down", 0.0f, std::vector<bool>(40, true), std::vector<int>(40, 0)},
        {"small: one hit", 1.0f, {true, false}, {2, 0}},
    };
    // The list was filled with 40 zeros, but the first hit of a held one still counts. The others
    // do not, since a hit inside the cool-down starts it over.
    cases[2].want[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskWork w{};
        w.scale.x = c.scaleX;
        std::vector<int> got;
        // The return value is 0 for nothing, 1 for the first hit on a large ore and 2 for the
        // break. In the first case 15 quiet updates lie between the two hits, just enough for the
        // second to break it.
        for (bool hit : c.hits) got.push_back(DvOreHitStep(&w, hit));
        EXPECT_EQ(got, c.want);
    }
    // A broken ore counts no more hits.
    TaskWork w{};
    // subMode 2 is the broken state.
    w.subMode = 2;
    EXPECT_EQ(DvOreHitStep(&w, true), 0);
    // The wobble dies away.
    TaskWork wob{};
    DvOreHitStep(&wob, true);
    // Scale y carries the wobble, which has to run down in updates without a hit.
    for (int k = 0; k < 300; ++k) DvOreHitStep(&wob, false);
    EXPECT_NEAR(wob.scale.y, 0.0f, 0.01f);
}

TEST_F(Stage44World, ABrokenOreAndAnOpenedShutterStaySoWhenPlacedAgain) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    SetStatus oreStatus{}, shutStatus{};
    Task* ore = TaskCreateWithWork(2, "ORE", DvOreInit, TaskWithWork);
    Task* shut = TaskCreateWithWork(2, "SHUT", DvShutInit, TaskWithWork | TaskWithExtraWork);
    ASSERT_TRUE(ore && shut);
    // The status is attached before the first run, because the set-up looks there for what
    // happened to an earlier ore or shutter in this place.
    ore->setStatus = &oreStatus;
    shut->setStatus = &shutStatus;
    ore->work->position = {50, 0, 0};
    ore->work->scale.x = 1.0f;
    shut->work->position = {-50, 0, 0};
    TaskRunLevel(2);
    ASSERT_EQ(ore->exec != DvOreInit, true);
    EXPECT_TRUE(ore->work->collision->shapes[1].flags & 0x10u) << "the stump shape starts off";
    EXPECT_EQ(DvOreHitStep(ore->work, true), 2);
    EXPECT_TRUE(DvShutHitStep(shut->work, true));
    EXPECT_FALSE(DvShutHitStep(shut->work, true)) << "points once";
    // The tasks go, but the two status records belong to the test and outlast them; what they hold
    // is all that the next pair learns.
    TaskFree(ore);
    TaskFree(shut);
    TaskRunLevel(2);
    EXPECT_EQ(oreStatus.state, 2);
    EXPECT_EQ(shutStatus.state, 1);
    Task* ore2 = TaskCreateWithWork(2, "ORE", DvOreInit, TaskWithWork);
    Task* shut2 = TaskCreateWithWork(2, "SHUT", DvShutInit, TaskWithWork | TaskWithExtraWork);
    ASSERT_TRUE(ore2 && shut2);
    ore2->setStatus = &oreStatus;
    shut2->setStatus = &shutStatus;
    TaskRunLevel(2);
    EXPECT_EQ(ore2->work->subMode, 2);
    EXPECT_EQ(shut2->work->mode, 1);
    // The set-up has restored the open state; the flag is looked at after one ordinary update.
    TaskRunLevel(2);
    EXPECT_FALSE(shut2->work->flags & 0x100) << "an open shutter lets players pass";
}

TEST(WarpmireLine, APhaseRunsByScaleXOverAHundredAndAZeroScaleNeverMoves) {
    Task t{};
    TaskWork w{};
    t.work = &w;
    w.scale.x = 0.0f;
    for (int k = 0; k < 50; ++k) LineExec(&t);
    EXPECT_EQ(w.scale.z, 0.0f);
    w.scale.x = 3.0f;
    int steps = 0;
    // The phase starts at 0, which is also the value that ends the loop, so one step has to come
    // before the test.
    do {
        LineExec(&t);
        ++steps;
    } while (w.scale.z != 0.0f && steps < 100);
    // 33 steps make 0.99 and the 34th 1.02, where the phase goes back to exactly 0.
    EXPECT_EQ(steps, 34) << "0.03 an update, past 1 on the 34th";
}

TEST_F(Stage44World, AMeteorCirclesItsAnchorAtHalfAUnitAnUpdateWithScaleXZeroAndComesBack) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* anchor = TaskCreateWithWork(2, "FB2", DvFb2Init, TaskWithWork);
    ASSERT_NE(anchor, nullptr);
    anchor->work->position = {0, 100, 0};
    TaskRunLevel(2);  // the anchor makes its meteor
    TaskRunLevel(2);  // the meteor's set-up
    Task* meteor = anchor->child;
    ASSERT_NE(meteor, nullptr);
    ASSERT_NE(DvMeteorWorkOf(meteor), nullptr);
    // The anchor stands at x 0 and z 0, so the meteor's own x and z are its offset from the
    // centre.
    const float dx0 = meteor->work->position.x, dz0 = meteor->work->position.z;
    EXPECT_NEAR(std::sqrt(dx0 * dx0 + dz0 * dz0), 52.35f, 1.0f) << "the loop's own size (scale y 0)";
    EXPECT_NEAR(meteor->work->position.y, 100.0f, 1e-3f);
    KwVector before = {meteor->work->position.x, meteor->work->position.y, meteor->work->position.z};
    TaskRunLevel(2);
    const KwVector after = {meteor->work->position.x, meteor->work->position.y, meteor->work->position.z};
    const float moved = std::sqrt((after.x - before.x) * (after.x - before.x) + (after.z - before.z) * (after.z - before.z));
    // The distance is a straight line and not the arc, but over half a unit on a circle of about
    // 52 the two hardly differ.
    EXPECT_NEAR(moved, 0.5f, 0.02f);
    // A meteor that is gone comes back at the next update.
    TaskFree(meteor);
    // Two runs again: the anchor makes a new meteor, then the meteor is set up.
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_NE(anchor->child, nullptr);
}

TEST(WarpmireFog, LevelShowsNoFogAndPitchFadesTowardAOrB) {
    EXPECT_FLOAT_EQ(WarpmireFogFor(0).weight, 0.0f);
    EXPECT_EQ(WarpmireFogFor(0x2000).to, 1);
    // The weight follows the sine of the pitch without its sign: 0x2000 is 45 degrees and gives
    // 0.7071, and a quarter turn gives 1. The sign picks the fog, 1 for a positive pitch and 2 for
    // a negative one.
    EXPECT_NEAR(WarpmireFogFor(0x2000).weight, 0.7071f, 1e-3f);
    EXPECT_EQ(WarpmireFogFor(-0x4000).to, 2);
    EXPECT_NEAR(WarpmireFogFor(-0x4000).weight, 1.0f, 1e-4f);
    EXPECT_TRUE(WarpmireScreenHidden(3, 0));
    // Screen value 2 depends on the second argument: hidden with 1, shown with 0.
    EXPECT_TRUE(WarpmireScreenHidden(2, 1));
    EXPECT_FALSE(WarpmireScreenHidden(2, 0));
}

} // namespace
