/*
 * Spawns ORPEL cores, runs them frame by frame and checks the modes, positions and counts that
 * they and their pods reach. A test places a core, which also runs its setup, then moves the
 * player and steps the tasks so that the core reacts; results are read straight from the tasks'
 * work and from the shared placement status. Tests that loop over a table of spawned cores reset
 * the world and make a new player before each row, because the pod lookup does not tell one core's
 * pods from another's. The last test calls the aiming function directly, without a core.
 */
#include "src/Enemy/orpel/Orpel.h"

#include "src/Enemy/Laser/EnemyLaser.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using weapontest::WeaponTest;

// Holds a single placement status that each placed core points at. Placing a second core clears
// it, so the first one then shares the fresh flags; a test with two cores has to read what it
// needs from the first before it places the next.
class OrpelTest : public WeaponTest {
public:
    // A core as the placement makes it (rotation X and Z words, parameters in
    // the scale), kept alive by its status however far the player goes.
    Task* Place(std::int32_t rotX, std::int32_t rotZ, KwVector param, KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E ORPEL", OrpelExec, TaskWithWork);
        if (!t) return nullptr;
        status_ = {};
        status_.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        t->setStatus = &status_;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;  // no hunt group
        t->work->rotation[2] = rotZ;
        t->work->scale = {param.x, param.y, param.z};
        t->work->position = {at.x, at.y, at.z};
        // This first call is the setup: it decodes the rotation words and scale filled in above,
        // so they must be complete by now. Afterwards the scale no longer holds the parameter;
        // scale.y reads 2.0 whatever was passed in.
        OrpelExec(t);
        return t;
    }
    // Matches on the exec function alone, so pods of all living cores are returned, and a pod that
    // has ended drops out of the list.
    static std::vector<Task*> Pods() { return Tasks(OrpelPodExec); }
    SetStatus status_{};
};

// The whole part of x picks the kind, with 4.0 and -1.5 falling back to 0, and a fraction turns
// the shade off: 2.5 is kind 2 with shade 0. Except for the laser kind, the home range is y plus
// 60, so 20 gives 80. The z of 40 used in all rows yields a near range of 100, stored squared.
TEST_F(OrpelTest, TheParameterPicksKindPodsShadeAndRanges) {
    struct Case {
        float x, y;
        std::int32_t rotX, rotZ;
        std::uint8_t kind;
        int pods;
        std::uint8_t shade;
        float homeRange;
    };
    const Case cases[] = {
        {0.0f, 20.0f, 0, 0, 0, 3, 1, 80.0f},
        {1.0f, 0.0f, 0, 0, 1, 6, 1, 60.0f},
        {2.0f, 40.0f, 0, 0, 2, 9, 1, 100.0f},
        {2.5f, 40.0f, 0, 0, 2, 9, 0, 100.0f},
        {3.0f, 4.0f, 0x20, 90, 3, 3, 1, 60.0f},
        {4.0f, 0.0f, 0, 0, 0, 3, 1, 60.0f},
        {-1.5f, 0.0f, 0, 0, 0, 3, 0, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {300.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, c.rotZ, {c.x, c.y, 40.0f});
        ASSERT_NE(t, nullptr);
        const EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(t->work->mode, OrpelWatch);
        EXPECT_EQ(t->work->subMode, c.kind);
        EXPECT_EQ(t->work->id, c.shade);
        EXPECT_EQ(static_cast<int>(Pods().size()), c.pods);
        EXPECT_FLOAT_EQ(RobotHomeRange(e), c.homeRange);
        EXPECT_FLOAT_EQ(t->work->scale.y, 2.0f);
        EXPECT_FLOAT_EQ(e->nearRangeSq, 100.0f * 100.0f);
        EXPECT_EQ(e->turnStep, 768);
        EXPECT_EQ(t->destructor, OrpelDestructor);
        EXPECT_NE(OrpelTexKeeper, nullptr);
        // Only the laser kind is checked for its rotation words: X is kept as a byte and Z as a
        // word.
        if (c.kind == OrpelLaserKind) {
            EXPECT_EQ(e->kindByte1, 0x20);
            EXPECT_EQ(e->kindWord, 90);
        }
        for (Task* p : Pods()) EXPECT_EQ(p->parent, t);
    }
}

TEST_F(OrpelTest, ThePatrolBoxComesFromTheAnglesAndParameterFractions) {
    Task* t = Place(0x0310, 0x0208, {0.0f, 0.25f, 0.5f}, {100.0f, 10.0f, -50.0f});
    const OrpelPatrol* box = OrpelPatrolOf(t);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->box, 1);
    EXPECT_FLOAT_EQ(box->xMax, 100.0f + 6.0f + 32.0f);
    EXPECT_FLOAT_EQ(box->xMin, 100.0f + 6.0f - 32.0f);
    EXPECT_FLOAT_EQ(box->zMax, -50.0f + 4.0f + 16.0f);
    EXPECT_FLOAT_EQ(box->zMin, -50.0f + 4.0f - 16.0f);
    EXPECT_FLOAT_EQ(box->yMax, 10.0f + 50.0f);
    EXPECT_FLOAT_EQ(box->yMin, 10.0f - 100.0f);
    // One angle zero: no box.
    Task* u = Place(0x0310, 0, {0.0f, 0.25f, 0.5f});
    EXPECT_EQ(OrpelPatrolOf(u)->box, 0);
}

TEST_F(OrpelTest, ACoreTurnsToAPlayerBehindItAndLaunchesOnceFacingIt) {
    player_->work->position = {-60.0f, 0.0f, 0.0f};  // straight behind
    Task* t = Place(0, 0, {1.0f, 0.0f, 100.0f});
    int frames = 0;
    // The frame cap ends the loop if the core never launches; the assertion after it then reports
    // the mode.
    while (t->work->mode == OrpelWatch && frames < 100) {
        Step();
        ++frames;
    }
    ASSERT_EQ(t->work->mode, OrpelLaunch);
    // Half a turn at 768 a step, launched some 25 degrees short of facing it.
    EXPECT_GE(frames, 35);
    EXPECT_LE(frames, 39);
    EXPECT_TRUE(status_.flags & OrpelPodsGone);
    Step();
    for (Task* p : Pods()) EXPECT_EQ(p->work->mode, OrpelPodFlyingOut);
}

// Follows one pod through its timers: outward drift, a wait in place, homing, then the large
// blast. The pod pointer taken after the launch stays usable because the pod is still alive in the
// last mode checked.
TEST_F(OrpelTest, PodsFlyOutFloatHomeAndBlowUpOnTheirSchedule) {
    player_->work->position = {50.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0, {1.0f, 0.0f, 100.0f});
    Step();
    ASSERT_EQ(t->work->mode, OrpelLaunch);
    const std::vector<Task*> pods = Pods();
    ASSERT_EQ(pods.size(), 6u);
    Task* pod = pods[0];
    // The player rises far away: the pods' whole course is theirs.
    player_->work->position = {50.0f, 3000.0f, 0.0f};
    const TaskVector start = pod->work->position;
    Step(70);
    const TaskVector out = pod->work->position;
    // 0.01 of the offset (-16.1, -13.9, 0) a step while its timer is below
    // 70; the launch step itself counts as its first and moves nothing.
    EXPECT_NEAR(out.x - start.x, -16.1f * 0.69f, 0.01f);
    EXPECT_NEAR(out.y - start.y, -13.9f * 0.69f, 0.01f);
    Step(100);
    EXPECT_EQ(pod->work->mode, OrpelPodFlyingOut);
    EXPECT_FLOAT_EQ(pod->work->position.x, out.x);
    // 170 steps have passed since the launch, so 10 to 12 more put the start of homing at about
    // step 180.
    int frames = 0;
    while (pod->work->mode == OrpelPodFlyingOut && frames < 40) {
        Step();
        ++frames;
    }
    ASSERT_EQ(pod->work->mode, OrpelPodHoming);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
    const TaskVector before = pod->work->position;
    Step();
    EXPECT_EQ(t->work->mode, OrpelWatch) << "the core watches again once a pod has flown";
    const float dx = pod->work->position.x - before.x, dy = pod->work->position.y - before.y,
                dz = pod->work->position.z - before.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.4f, 1e-3f);
    // Starts at 1 because the step that measured the speed already belonged to the homing phase.
    frames = 1;
    while (pod->work->mode == OrpelPodHoming && frames < 400) {
        Step();
        ++frames;
    }
    EXPECT_EQ(pod->work->mode, OrpelPodBlastLarge);
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 302);
    EXPECT_EQ(pod->display, EmptyFunc);
}

// Puts a pod straight into a blast mode with a starting radius of 5, so the growth can be counted
// without a flight. The large blast gains 1.0 a step, (25 - 5) / 20, and the small one 0.04, (6 -
// 5) / 25.
TEST_F(OrpelTest, BlastsGrowThenFadeByTheRule) {
    struct Case {
        bool large;
        float radius;
        int growSteps;
    };
    // Both fade 0.05 a step until below -1.0: 20 steps in single precision.
    const Case cases[] = {{true, 25.0f, 20}, {false, 6.0f, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.large);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {300.0f, 0.0f, 0.0f};
        Place(0, 0, {0.0f, 0.0f, 0.0f});
        Task* pod = Pods()[0];
        pod->work->mode = c.large ? OrpelPodBlastLarge : OrpelPodBlastSmall;
        pod->work->scale = {5.0f, 0.0f, 0.0f};
        int grow = 0;
        // The small margin keeps rounding in the summed radius from costing an extra step.
        while (pod->work->scale.x < c.radius - 1e-4f && grow < 40) {
            Step();
            ++grow;
        }
        EXPECT_NEAR(grow, c.growSteps, 1);
        int fade = 0;
        float last = pod->work->scale.y;
        for (int i = 0; i < 40; ++i) {
            Step();
            const std::vector<Task*> live = Pods();
            // The pod's task ends during this loop, so its pointer is looked up among the living
            // pods before its work is read again.
            if (std::find(live.begin(), live.end(), pod) == live.end()) {
                ++fade;  // the step that took it below -1.0 ended it
                break;
            }
            // Counts only the steps in which the value fell, so a pause at full size would not add
            // to the fade.
            if (pod->work->scale.y < last) ++fade;
            last = pod->work->scale.y;
        }
        EXPECT_EQ(fade, 20);
    }
}

TEST_F(OrpelTest, PodsBlowingUpTogetherMakeOneFullBlastAndFlashes) {
    // A patrol box 18 to each side of the core: the pods cross its back wall
    // together, some 27 apart.
    player_->work->position = {50.0f, 0.0f, 0.0f};
    // The low bytes 0x09 and 0x40 make half widths of 18 on x and 128 on z, so the wall behind the
    // core is the nearest one the pods can meet.
    Task* t = Place(0x0009, 0x0040, {0.0f, 0.5f, 0.5f});
    Step();
    ASSERT_EQ(t->work->mode, OrpelLaunch);
    int frames = 0;
    std::vector<Task*> pods = Pods();
    ASSERT_EQ(pods.size(), 3u);
    // Only the first pod is watched, yet all three must be in a blast on the frame it leaves; that
    // is what makes them explode together.
    while (pods[0]->work->mode == OrpelPodFlyingOut && frames < 80) {
        Step();
        ++frames;
    }
    int full = 0, chained = 0;
    for (Task* p : pods) {
        EXPECT_EQ(p->work->mode, OrpelPodBlastLarge);
        if (p->work->subMode == 1) ++full;
        if (p->work->subMode == 9) ++chained;
    }
    EXPECT_EQ(full, 1) << "a wall: the first explodes as not grounded";
    EXPECT_EQ(chained, 2) << "the others within 30 only flash";
}

// The damage travels in two steps: the hit pod explodes and flags its core in the first, and the
// core acts on that flag and takes its pods along in the second.
TEST_F(OrpelTest, AHitAttachedPodTakesItsCoreWithIt) {
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* t = Place(0, 0, {0.0f, 0.0f, 0.0f});
    Step();
    Task* pod = Pods()[1];
    pod->work->flags |= 0x4;  // hurt: a blast reached it
    Step();
    EXPECT_EQ(pod->work->mode, OrpelPodBlastLarge);
    EXPECT_TRUE(t->work->flags & OrpelDefeatedFlag);
    Step();
    EXPECT_TRUE(Pods().empty()) << "the pods end with their core";
    EXPECT_GE(t->work->mode, OrpelDefeated);
}

TEST_F(OrpelTest, TheLaserKindFiresVolleysOfThreeWhileAPlayerStaysInRange) {
    player_->work->position = {80.0f, 0.0f, 0.0f};
    Task* t = Place(0x20, 40, {3.0f, 4.0f, 60.0f});
    std::vector<int> volleys;
    std::size_t seen = 0;
    for (int frame = 0; frame < 200; ++frame) {
        Step();
        const std::size_t now = Tasks(EnemyLaserExecutor).size();
        // A volley is seen as a rise in the number of living lasers, so all three must appear
        // within the same step to give a difference of 3.
        if (now > seen) {
            volleys.push_back(frame);
            EXPECT_EQ(now - seen, 3u);
        }
        seen = now;
        EXPECT_NE(t->work->mode, OrpelDefeated);
    }
    ASSERT_GE(volleys.size(), 2u);
    for (Task* p : Pods()) EXPECT_EQ(p->work->mode, OrpelPodAttached) << "its pods never go";
    // The player leaves: no more volleys.
    player_->work->position = {800.0f, 0.0f, 0.0f};
    Step(5);
    seen = Tasks(EnemyLaserExecutor).size();
    // Lasers already in flight may still end, so the count can fall; only a rise above this
    // starting value would mean another volley.
    std::size_t most = seen;
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        most = std::max(most, Tasks(EnemyLaserExecutor).size());
    }
    EXPECT_EQ(most, seen);
}

// A full turn is 0x10000 units, so 0x800 is 11.25 degrees and 0x1800 is 33.75. A player straight
// to the side therefore gets only x 4.90 and z -0.98 out of a speed of 5, and one steeply above
// gets x 4.16 and y 2.78; the speed itself is kept.
TEST_F(OrpelTest, TheLaserAimHoldsFireWithoutAPlayerAndKeepsItsLimits) {
    TaskWork w = {};
    w.rotation[1] = 0;
    KwVector target;
    ColliShapeWorldPos(player_->work, 0, &target);
    struct Case {
        KwVector toward;  // from the muzzle to the player's centre
        float vx, vy, vz;
    };
    const float c8 = 5.0f * std::cos(0x800 * 3.14159265f / 32768.0f);
    const float s8 = 5.0f * std::sin(0x800 * 3.14159265f / 32768.0f);
    const float c18 = 5.0f * std::cos(0x1800 * 3.14159265f / 32768.0f);
    const float s18 = 5.0f * std::sin(0x1800 * 3.14159265f / 32768.0f);
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f},   // straight ahead
        {{0.0f, 0.0f, -100.0f}, c8, 0.0f, -s8},     // far to the side: 0x800 at most
        {{10.0f, 500.0f, 0.0f}, c18, s18, 0.0f},    // steeply above: 0x1800 at most
        {{0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f},     // at the muzzle: the heading, level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toward.x + c.toward.y + c.toward.z);
        // The player stays put and the muzzle is moved instead: subtracting the wanted offset from
        // the shape's centre makes the aim direction exactly that offset.
        const KwVector muzzle = {target.x - c.toward.x, target.y - c.toward.y, target.z - c.toward.z};
        float v[3] = {5.0f, 0.0f, 0.0f};
        ASSERT_TRUE(OrpelAimLaser(&muzzle, &w, v));
        EXPECT_NEAR(v[0], c.vx, 0.01f);
        EXPECT_NEAR(v[1], c.vy, 0.01f);
        EXPECT_NEAR(v[2], c.vz, 0.01f);
    }
    // The lead player's slot is global, so it is put back at the end. The checks in between are
    // non-fatal, which means a failure still reaches that line.
    TaskWork* const lead = PlayerTaskWorks[0];
    PlayerTaskWorks[0] = nullptr;
    float v[3] = {5.0f, 0.0f, 0.0f};
    EXPECT_FALSE(OrpelAimLaser(&target, &w, v));
    EXPECT_FLOAT_EQ(v[0], 5.0f);
    PlayerTaskWorks[0] = lead;
}

} // namespace
