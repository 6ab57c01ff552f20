// The ghost boss without the whole game: the geometry about the arena
// centre, the arena's edge, the level table's effect on the hunt, the lunge
// that repeats, the threat limits, the escape planner, the hourglass that
// ends the hiding, and the strikes that count only while the boss flees.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/boss/BossWork.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/task/Task.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The cases fix the centre at x 200, z 0 and the orbit at 200 units, with distance measured on the
// floor plane only. Angles are 65536 units to a turn, so 0x4000 is a quarter turn and points along
// +x.
TEST(GloomsbyGeometry, PointsAboutTheCentre) {
    struct Case {
        const char* what;
        KwVector p;
        float distance;
        KwVector clamped;
    };
    // The clamp leaves points on or inside the orbit alone and pulls others in along their own
    // bearing. For (500, 0, 400) the offset is (300, 400), length 500; scaled by 200 / 500 it
    // becomes (120, 160), which gives (320, 0, 160).
    const Case cases[] = {
        {"on the centre", {200, 10, 0}, 0.0f, {200, 10, 0}},
        {"inside", {200, 5, 150}, 150.0f, {200, 5, 150}},
        {"on the orbit", {400, 0, 0}, 200.0f, {400, 0, 0}},
        {"outside keeps its height", {200, 33, -300}, 300.0f, {200, 33, -200}},
        {"outside on a diagonal", {500, 0, 400}, 500.0f, {320, 0, 160}},
    };
    for (const Case& c : cases) {
        KwVector off;
        EXPECT_NEAR(GloombArenaOffset(&c.p, &off), c.distance, 1e-3f) << c.what;
        // The offset handed back is the raw difference from the centre, not a unit or clamped
        // vector.
        EXPECT_FLOAT_EQ(off.x, c.p.x - 200.0f) << c.what;
        const KwVector q = GloombArenaClamp(&c.p);
        EXPECT_NEAR(q.x, c.clamped.x, 1e-3f) << c.what;
        EXPECT_NEAR(q.y, c.clamped.y, 1e-3f) << c.what;
        EXPECT_NEAR(q.z, c.clamped.z, 1e-3f) << c.what;
    }
    // Angle points and rays lie on the floor at the asked distance.
    const KwVector a = GloombArenaAnglePoint(0x4000, 100.0f);
    EXPECT_NEAR(a.x, 300.0f, 1e-3f);
    EXPECT_NEAR(a.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a.y, -40.0f);
    const KwVector dir = {0, 0, -5};
    // The direction has length 5, yet the point lies 130 away and not 650, so the ray is
    // normalised first.
    const KwVector r = GloombArenaRayPoint(&dir, 130.0f);
    EXPECT_NEAR(r.z, -130.0f, 1e-3f);
    const KwVector none = {0, 0, 0};
    const KwVector centre = GloombArenaRayPoint(&none, 130.0f);
    EXPECT_FLOAT_EQ(centre.x, 200.0f) << "a direction of no length gives the centre, not a division by 0";
    // The tangent is a quarter turn past the bearing, another half when reversed.
    const KwVector east = {400, 0, 0};
    // East lies at bearing 0x4000. A quarter turn more gives 0x8000, and the reversed case adds
    // another 0x8000, which wraps round to 0.
    EXPECT_EQ(GloombArenaTangent(&east, false), 0x8000);
    EXPECT_EQ(GloombArenaTangent(&east, true), 0);
    // A rotation keeps the distance and turns the bearing the circling's way.
    KwVector turned;
    // The same point is turned a quarter each way. The two results must mirror each other in z and
    // lie half a turn apart, 0x8000.
    GloombArenaRotate(&east, 0x4000, false, &turned);
    EXPECT_NEAR(GloombArenaOffset(&turned, nullptr), 200.0f, 1e-2f);
    KwVector back;
    GloombArenaRotate(&east, 0x4000, true, &back);
    EXPECT_NEAR(turned.z, -back.z, 1e-2f);
    EXPECT_EQ(GloombBearingGap(&turned, &back), 0x8000);
}

// Anchor 0 sits at the origin, 200 units from the centre. Each following anchor is 8192 units
// further round, an eighth of a turn; the tolerance of 8 allows for rounding in the angle
// conversion.
TEST(GloomsbyCameras, AnchorsRingTheArenaAndTheNearestIgnoresHeight) {
    KwVector anchors[GloombAnchorCount];
    GloombCameraAnchorsBuild(anchors);
    EXPECT_NEAR(anchors[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(anchors[0].z, 0.0f, 1e-3f);
    for (const KwVector& a : anchors) {
        EXPECT_NEAR(GloombArenaOffset(&a, nullptr), 200.0f, 0.05f);
        EXPECT_FLOAT_EQ(a.y, 140.0f);
    }
    for (int i = 1; i < GloombAnchorCount; ++i) EXPECT_NEAR(GloombBearingGap(&anchors[i - 1], &anchors[i]), 8192, 8) << i;
    struct Case {
        const char* what;
        KwVector point;
        int anchor;
    };
    // The heights of 900 and -5000 would swamp the floor distance if y were counted. From the
    // centre the anchors are equally far, so a tie has to keep the lowest index.
    const Case cases[] = {
        {"beside the first", {10, -40, 5}, 0},
        {"high above the first", {10, 900, 5}, 0},
        {"deep below the fourth", {anchors[4].x + 3, -5000, anchors[4].z}, 4},
        {"on the centre: the earlier wins", {200, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        KwVector out{};
        GloombNearestAnchor(GloombAnchorCount, anchors, &c.point, &out);
        EXPECT_FLOAT_EQ(out.x, anchors[c.anchor].x) << c.what;
        EXPECT_FLOAT_EQ(out.z, anchors[c.anchor].z) << c.what;
    }
}

TEST(GloomsbyArena, TheObjectListPlacesTheSharedEnemiesAndTheArenasOwnRows) {
    // The list is 44 shared rows followed by 4 of the arena's own, which is why the own names are
    // read from index 44 and the door is row 45. Adding a shared row shifts all of these indices.
    ASSERT_EQ(GloomsbyObjectList.count, 48u);
    const ObjectListRow* rows = GloomsbyObjectList.rows;
    EXPECT_STREQ(rows[0].name, "SAMPLE S");
    EXPECT_STREQ(rows[43].name, "EFFOBJ0");
    bool ghost = false;
    // The name alone does not pass: the same row must also carry GhostExec, so a placeholder row
    // with the right name would fail.
    for (int i = 0; i < 44; ++i) ghost = ghost || (std::string(rows[i].name) == "E GHOST" && rows[i].init == GhostExec);
    EXPECT_TRUE(ghost) << "the shared rows carry the ghost enemy";
    const char* const own[4] = {"SANDGLASS", "DOOR", "EFLENSF0", "MSGER"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(rows[44 + i].name, own[i]) << i;
    EXPECT_EQ(rows[45].init, GloombDoorInit);
    // The distance is stored squared: 4000000 is 2000 units.
    EXPECT_FLOAT_EQ(rows[45].spawnDistSq, 4000000.0f);
}

// The lead's limit of 260 is wider than the boss's orbit of 200 but has the same centre. At x -100
// the offset is -300, which is cut to -260 and gives x -60; exactly 260 is left as it is.
TEST(GloomsbyArena, TheLeadIsKeptWithin260) {
    struct Case {
        float x, z, ex, ez;
    };
    const Case cases[] = {
        {200, 0, 200, 0}, {460, 0, 460, 0}, {461, 0, 460, 0}, {200, -400, 200, -260}, {-100, 0, -60, 0},
    };
    for (const Case& c : cases) {
        float x = c.x, z = c.z;
        GloomsbyKeepInArena(&x, &z);
        EXPECT_NEAR(x, c.ex, 1e-3f) << c.x << "," << c.z;
        EXPECT_NEAR(z, c.ez, 1e-3f) << c.x << "," << c.z;
    }
}

TEST(GloomsbyRules, LevelsRequestsAndThreatLimits) {
    EXPECT_EQ(GloomsbyLevelFor(4.0f).chaseSeconds, 0);
    EXPECT_EQ(GloomsbyLevelFor(3.0f).chaseSeconds, 0);
    EXPECT_EQ(GloomsbyLevelFor(2.0f).chaseSeconds, 10);
    EXPECT_EQ(GloomsbyLevelFor(1.0f).fireBowls, 8);
    EXPECT_EQ(GloomsbyLevelFor(4.0f).floorFireSeconds, 15);
    // The addresses are compared, not the values, so this proves that health 0 shares row 0
    // instead of reading before the table.
    EXPECT_EQ(&GloomsbyLevelFor(0.0f), &GloomsbyLevels[0]) << "a spent boss reads the first row";
    struct Request {
        int state, moveMode, bowls, expected;
    };
    // Only state 4 is redirected, to 6, and only with move mode 0 and no bowls left; a count of -1
    // is treated like 0. One remaining bowl or another move mode keeps state 4.
    const Request requests[] = {{4, 0, 0, 6}, {4, 0, -1, 6}, {4, 0, 1, 4}, {4, 3, 0, 4}, {7, 0, 0, 7}};
    for (const Request& r : requests)
        EXPECT_EQ(GloomsbyRequestedState(r.state, r.moveMode, r.bowls), r.expected) << r.state << "/" << r.moveMode << "/" << r.bowls;
    // The knock-back limit is inclusive: 129.9 does not push back, 130 does.
    for (const float d : {0.0f, 129.9f}) EXPECT_FALSE(GloomsbyKnocksBack(d)) << d;
    for (const float d : {130.0f, 250.0f}) EXPECT_TRUE(GloomsbyKnocksBack(d)) << d;
    const std::int32_t limits[] = {0, 26089, 20578, 15653, 13044};
    for (int health = 0; health <= 4; ++health) EXPECT_EQ(GloombThreatLimit(health), limits[health]) << health;
}

TEST(GloomsbyRules, TheDefeatShakeStaysInItsBand) {
    float s = 1.0f, step = 0.0f;
    for (int i = 0; i < 600; ++i) {
        // Both the scale and the step are fed back into the next call, so the 600 rounds follow
        // one continuous shake and would expose a drift out of the band.
        s = GloomsbyJitterScale(s, &step);
        EXPECT_GT(s, 0.15f);
        EXPECT_LT(s, 1.01f);
    }
}

// The door's modes run 0 shut, 1 opening, 2 open, 3 closing. A pending value of -1 means that the
// mode stays; any other value is the mode asked for next. Closing starts at E, which depends on
// the run time S: 1380 * 0.0667 + 12 = 104.046.
TEST(GloomsbyDoor, OpensRattlesAndSinksInSixteenSteps) {
    const float S = 1380.0f, E = S * 0.0667f + 12.0f; // 104.046
    struct Case {
        const char* what;
        int mode;
        int running;
        float t, runTime;
        float h;
        int pending;
    };
    // Closing drops the door from 48 in 16 steps of 3 units, so one step leaves 45 and eight leave
    // 24. With a run time of 20, E is 13.334 and the remaining 6.666 gives less than one time unit
    // per step, so the door goes straight to 0.
    const Case cases[] = {
        {"shut waits", 0, 0, 0, S, 0.0f, -1},
        {"shut opens when the glass runs", 0, 1, 0, S, 0.0f, 1},
        {"half way up", 1, 1, 6, S, 48.0f * (1.0f - std::cos(6 * 1365 * 6.2831853f / 65536.0f)), -1},
        {"open at 12", 1, 1, 12, S, 48.0f, 2},
        {"closing from E", 2, 1, 105, S, 48.0f, 3},
        {"one step down", 3, 1, E + 79.5f, S, 45.0f, -1},
        {"eight steps down", 3, 1, E + 8 * 79.0f + 0.5f, S, 24.0f, -1},
        {"all the way down", 3, 1, S, S, 0.0f, -1},
        {"a short glass snaps shut", 3, 1, 15, 20, 0.0f, -1},
    };
    for (const Case& c : cases) {
        const GloombDoorFrame f = GloombDoorStep(c.mode, c.mode == 0 ? 0.0f : 48.0f, 0.0f, c.running, c.t, c.runTime);
        EXPECT_NEAR(f.h, c.h, 0.05f) << c.what;
        EXPECT_EQ(f.pending, c.pending) << c.what;
    }
    // An hourglass that stops shuts the door at once, in every mode but shut.
    for (int mode = 1; mode <= 3; ++mode) {
        const GloombDoorFrame f = GloombDoorStep(mode, 30.0f, 0.2f, 0, 0.0f, S);
        EXPECT_EQ(f.h, 0.0f) << mode;
        EXPECT_EQ(f.pending, 0) << mode;
    }
}

// The boss on a bare lead, every table of the fight put back after.
class GloomsbyFight : public ::testing::Test {
protected:
    // The player slot is pointed at the fixture's own player_, so tests place the lead by writing
    // to it. Leftover tasks and collision are cleared first so that only this fight runs. w_ and
    // bw_ are looked up for this one boss: a test that frees it and makes another must fetch them
    // again before using them.
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        saved_ = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player_;
        player_.position = {200, -40, 250};
        boss_ = GloomsbyCreate(&start_, 0, GloomsbyArenaCentre);
        ASSERT_NE(boss_, nullptr);
        w_ = GloomsbyWorkOf(boss_);
        bw_ = BossWorkOf(boss_);
    }
    // The slot must get its saved pointer back, since player_ dies with the fixture and the global
    // would otherwise point at dead memory. GloomsbyCurrent is global as well and is cleared so
    // that the next test does not find this boss.
    void TearDown() override {
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = saved_;
        GloomsbyCurrent = nullptr;
    }
    // Only task level 2 is run, which is where the boss updates. Fire bowls are stepped on level
    // 3, so tests that need them call TaskRunLevel themselves.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) TaskRunLevel(2);
    }
    // The state is written straight into the task's work and nothing else is prepared. Form, move
    // mode, timer and velocity keep their old values, so tests set the ones that their state
    // depends on.
    void Enter(int state, int sub = 0) {
        boss_->work->mode = static_cast<std::uint8_t>(state);
        boss_->work->subMode = static_cast<std::uint8_t>(sub);
    }
    TaskWork player_{};
    TaskWork* saved_ = nullptr;
    const KwVector start_ = {0, -40, 0};
    Task* boss_ = nullptr;
    GloomsbyWork* w_ = nullptr;
    BossWork* bw_ = nullptr;
};

TEST_F(GloomsbyFight, TheIntroWaitsThenTheChaseLeadsOnByHealth) {
    EXPECT_EQ(GloomsbyStateOf(), 0);
    EXPECT_EQ(GloomsbyHealthOf(), 4);
    EXPECT_NE(SandglassFind(0), nullptr) << "the hourglass hangs over the small ghost";
    Frames(GloomsbyIntroFrames);
    EXPECT_EQ(GloomsbyStateOf(), 0);
    Frames(2);
    EXPECT_EQ(GloomsbyStateOf(), 1);
    // At health 3 and 4 the chase goes straight to the bowls; below, to the timed chase.
    struct Case {
        float health;
        int after;
    };
    // The split agrees with the level table: the chase lasts 0 seconds at health 4 and 3, and 10
    // seconds at health 2.
    for (const Case c : {Case{4.0f, 4}, Case{3.0f, 4}, Case{2.0f, 2}, Case{1.0f, 2}}) {
        bw_->health = c.health;
        Enter(1, 2);
        // The chase's turn (row 12) at its last frame: it ends on the next update.
        SetMotionCtrlRow(bw_->motion, 12);
        // Row 12 ends at frame 12, so setting the frame by hand saves playing the whole turn.
        bw_->motion->frame = 12.0f;
        player_.position = {200, -40, 250};
        Frames(2);
        EXPECT_EQ(GloomsbyStateOf(), c.after) << c.health;
    }
}

TEST_F(GloomsbyFight, TheSmallGhostWaitsOutTheIntroThenFliesToTheBossWhenThreatened) {
    Frames(1);
    Task* ghost = GloombSmallGhost(boss_);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->exec, GhostExec) << "the placed ghost enemy";
    EXPECT_EQ(ghost->work->subMode, GhostTrapper);
    // Both heights are set to 0, leaving the bearing between boss and ghost about the arena
    // centre. The expected 9216 is about 50.6 degrees and the tolerance of 200 about 1.1.
    const auto gap = [&] {
        const KwVector b = {boss_->work->position.x, 0, boss_->work->position.z};
        const KwVector g = {ghost->work->position.x, 0, ghost->work->position.z};
        return GloombBearingGap(&b, &g);
    };
    Frames(GloomsbyIntroFrames);
    EXPECT_NEAR(gap(), 9216, 200) << "it keeps its angle round the circle from the boss";
    // It bobs about its hover height, never falling through the floor.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_GT(ghost->work->position.y, -45.0f) << i;
        ASSERT_LT(ghost->work->position.y, 40.0f) << i;
    }
    // The lead on the small ghost's bearing threatens it: it flies to the boss and back.
    KwVector lead;
    const KwVector g = {ghost->work->position.x, 0, ghost->work->position.z};
    const KwVector dir = {g.x - 200.0f, 0, g.z};
    // The lead is put on the ghost's own bearing at 250 units, which is outside the orbit but
    // still inside the lead's limit of 260.
    lead = GloombArenaRayPoint(&dir, 250.0f);
    player_.position = {lead.x, -40, lead.z};
    // No frame runs between this call and the next two checks, so the flight must already be on
    // when the threat test returns.
    ASSERT_EQ(GloombCompanionThreatTest(boss_), 1);
    EXPECT_EQ(GloombCompanionIsFleeing(boss_), 1);
    EXPECT_EQ(GloombCompanionSettle(boss_), 0) << "not while it flies";
    // The lead moves away so that the threat does not last, and the loop allows up to 900 frames
    // for the flight there and back. Afterwards the ghost must be the same task, not a new one.
    player_.position = {200, -40, -250};
    bool back = false;
    for (int i = 0; i < 900 && !back; ++i) {
        Frames(1);
        back = !GloombCompanionIsFleeing(boss_);
    }
    EXPECT_TRUE(back) << "it returns to its place";
    EXPECT_EQ(GloombSmallGhost(boss_), ghost);
}

TEST(GloomsbyFire, TheFloorFiresSweepOutBackAndEndsAtTheFarSide) {
    std::int32_t step = 256, angle = -8192;
    int frames = 0;
    bool turned = false;
    // The way from -8192 to 8192 is 16384 units, or 64 steps of 256. A step of 0 is the end
    // signal, and the limit of 1000 frames turns a sweep that fails to end into a failed check
    // instead of a hang.
    while (step != 0 && frames < 1000) {
        angle = GloombSweepStep(angle, &step);
        turned = turned || step < 0;
        ++frames;
    }
    EXPECT_TRUE(turned) << "it swings back at 8192";
    EXPECT_EQ(step, 0) << "the sweep ends";
    EXPECT_EQ(angle, 8192) << "below -8192 it is left at 8192";
}

TEST_F(GloomsbyFight, FireBowlsExplodeNearTheCentreAndBurnOnlyOutsideTheDefeat) {
    struct Case {
        const char* what;
        KwVector from, lead;
        int state;
        bool hurt;
        float within; // the explosion's greatest distance from the centre
    };
    // The third case puts the bowl exactly on its target, where the direction has no length. The
    // last repeats the second in state 12, so only the defeat can account for the missing hurt
    // flag and the longer flight.
    const Case cases[] = {
        {"thrown across the column: it explodes within 120 of the centre", {200, 20, 200}, {200, -40, -200}, 1, false, 120.0f},
        {"thrown at the lead beside it", {0, -30, 0}, {8, -30, 0}, 1, true, 215.0f},
        {"at its own target: straight on, no division by 0", {0, -30, 0}, {0, -30, 0}, 1, true, 215.0f},
        {"in the defeat the fire does not burn: it flies out of the arena", {0, -30, 0}, {8, -30, 0}, 12, false, 411.0f},
    };
    for (const Case& c : cases) {
        boss_->work->mode = static_cast<std::uint8_t>(c.state);
        player_.position = {c.lead.x, c.lead.y, c.lead.z};
        // The hurt bit 0x4 would otherwise carry over from an earlier case and make a harmless
        // bowl look harmful.
        player_.flags = 0;
        Task* bowl = GloombFireBowlCreate(boss_, nullptr);
        ASSERT_NE(bowl, nullptr) << c.what;
        // The bowl must be moved before the throw, because the throw takes its course from where
        // the bowl is at that moment.
        bowl->work->position = {c.from.x, c.from.y, c.from.z};
        GloombFireBowlThrow(bowl);
        bool exploded = false;
        for (int i = 0; i < 60 && !exploded; ++i) {
            // Only level 3 runs, so the boss stands still and the state written above holds for
            // the whole flight. A bowl counts as exploded when it is in mode 2 or already dying.
            TaskRunLevel(3);
            exploded = TaskIsDying(bowl) || bowl->work->mode == 2;
        }
        ASSERT_TRUE(exploded) << c.what;
        EXPECT_LT(GloombArenaOffset(reinterpret_cast<const KwVector*>(&bowl->work->position), nullptr), c.within) << c.what;
        EXPECT_EQ((player_.flags & 0x4) != 0, c.hurt) << c.what;
        // A fresh fight for each case keeps a bowl or an explosion from reaching into the next
        // one.
        TaskFreeAll();
        boss_ = GloomsbyCreate(&start_, 0, GloomsbyArenaCentre);
        ASSERT_NE(boss_, nullptr);
    }
}

TEST_F(GloomsbyFight, APillarChainEndsAtHalfATurn) {
    const KwVector p = {200, -40, 230};
    struct Case {
        std::int32_t chain;
        bool made;
    };
    // The chain value is the angle covered so far. 30720 is 15 * 2048 and still makes a pillar;
    // 32768 is half a turn and returns null, which ends the chain. A value of 0 is the first
    // pillar and stands at the given bearing, while a link stands 2048 further on, 11.25 degrees.
    // Each keeps the distance of 230 and is raised from -40 to -30.
    for (const Case c : {Case{0, true}, Case{2048, true}, Case{30720, true}, Case{32768, false}, Case{40000, false}}) {
        Task* pillar = GloombFireBreathCreate(&p, c.chain);
        EXPECT_EQ(pillar != nullptr, c.made) << c.chain;
        if (!pillar) continue;
        EXPECT_FLOAT_EQ(pillar->work->position.y, -30.0f);
        EXPECT_NEAR(GloombArenaOffset(reinterpret_cast<const KwVector*>(&pillar->work->position), nullptr), 230.0f, 0.1f);
        // One further along the circle for a link of a chain.
        EXPECT_NEAR(GloombBearingGap(&p, reinterpret_cast<const KwVector*>(&pillar->work->position)), c.chain ? 2048 : 0, 8)
            << c.chain;
        TaskFree(pillar);
    }
}

TEST_F(GloomsbyFight, TheEyesRollFollowOrSpinByTheStateAndGiveTheModelBackItsAngles) {
    Task* eye = w_->eyes[1];
    ASSERT_NE(eye, nullptr);
    struct Case {
        int state;
        int mode;
    };
    // The eyes choose by state: idle in the intro, following over the bowls,
    // spinning in the retreat and while exposed, centred otherwise.
    for (const Case c : {Case{4, 1}, Case{5, 3}, Case{11, 3}, Case{6, 2}, Case{8, 2}, Case{0, 0}}) {
        bool reached = false;
        for (int i = 0; i < 200 && !reached; ++i) {
            boss_->work->mode = static_cast<std::uint8_t>(c.state);
            // The eye is called directly and the boss does not run, so the boss cannot leave the
            // state under test. Up to 200 calls are allowed because the eye need not change mode
            // at once.
            eye->exec(eye);
            reached = GloombEyeMode(eye) == c.mode;
        }
        EXPECT_TRUE(reached) << "state " << c.state << " mode " << GloombEyeMode(eye);
    }
    // The eye wrote its node's angles while it lived; freed, they are as before.
    KwObject* node = GloomsbyModelRoot();
    // The first step goes down to the root's child and the later ones along its siblings, so the
    // loop ends on that child in the row whose number, counted from 1, equals the sum. The node
    // belongs to the model and not to a task, so it can be read after TaskFreeAll.
    for (int i = 0; i < GloombFirstPointNode + GloombPointE2; ++i) node = i == 0 ? node->child : node->sibling;
    TaskFreeAll();
    EXPECT_EQ(node->angles[0], 0);
    EXPECT_EQ(node->angles[2], 0);
    boss_ = GloomsbyCreate(&start_, 0, GloomsbyArenaCentre);
}

TEST_F(GloomsbyFight, ACameraMoveHoldsItsFirstViewAndGlidesExactlyToItsLast) {
    // The four points are two views, each with the target before the position: the first view
    // looks from points[1] at points[0], the last from points[3] at points[2].
    const KwVector points[4] = {{0, 0, 0}, {10, 80, 10}, {200, -40, 0}, {300, -20, 30}};
    Task* move = GloombCameraMoveCreate(boss_, points);
    ASSERT_NE(move, nullptr);
    Frames(5);
    EXPECT_FLOAT_EQ(CameraEasySet[0].pos.x, 10.0f) << "not started: the first view holds";
    EXPECT_FLOAT_EQ(CameraEasySet[0].target.x, 0.0f);
    ASSERT_EQ(GloombCameraMoveStart(move, 7), 1);
    // The refusal must not disturb the glide of 7 frames already running: after 4 frames the
    // camera is strictly between the views, and after 14 it rests exactly on the last.
    EXPECT_EQ(GloombCameraMoveStart(move, 0), 0) << "a glide of no frames is refused";
    Frames(4);
    EXPECT_GT(CameraEasySet[0].pos.x, 10.0f);
    EXPECT_LT(CameraEasySet[0].pos.x, 300.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(CameraEasySet[0].pos.x, 300.0f);
    EXPECT_FLOAT_EQ(CameraEasySet[0].pos.y, -20.0f);
    EXPECT_FLOAT_EQ(CameraEasySet[0].target.x, 200.0f);
    TaskFree(move);
}

TEST_F(GloomsbyFight, OneGlowPulsesBetweenItsBoundsOverItsPeriod) {
    EXPECT_EQ(GloombGlowCreate(boss_, nullptr), nullptr) << "the boss's glow already runs";
    const GloombGlowDesc d;
    std::int32_t phase = -16384;
    float low = 1000.0f, high = -1000.0f;
    for (int i = 0; i < 2 * d.period; ++i) {
        // The phase advances by 65536 / period, one full turn per period, from -16384, the low
        // point of a sine. Two periods therefore pass both extremes, 64 and 100, and also show
        // that the phase wraps and does not grow without end.
        const float v = GloombGlowStep(d, 65536 / d.period, &phase);
        low = std::min(low, v);
        high = std::max(high, v);
        ASSERT_LE(phase, 0x10000);
    }
    EXPECT_NEAR(low, 64.0f, 0.5f);
    EXPECT_NEAR(high, 100.0f, 0.5f);
    TaskFreeAll();
    boss_ = GloomsbyCreate(&start_, 0, GloomsbyArenaCentre);
    ASSERT_NE(boss_, nullptr) << "with the first gone a new fight has its glow again";
    EXPECT_EQ(GloombGlowCreate(boss_, nullptr), nullptr);
}

TEST_F(GloomsbyFight, ALungeRepeatsWhileTheLeadStaysNear) {
    for (const bool near : {true, false}) {
        Enter(7, 3);
        w_->form = 5;
        // With no velocity left over, the distance to the lead is what decides: 50 units repeats
        // the lunge in state 7, 300 returns to the chase in state 1.
        w_->velocity = {0, 0, 0};
        const TaskVector& p = boss_->work->position;
        player_.position = near ? TaskVector{p.x + 50.0f, p.y, p.z} : TaskVector{p.x + 300.0f, p.y, p.z};
        Frames(1);
        EXPECT_EQ(GloomsbyStateOf(), near ? 7 : 1) << near;
    }
}

TEST_F(GloomsbyFight, TheEscapePlannerAnswersOnlyOnTheFloorAndTheWall) {
    for (int form = 0; form <= 11; ++form) {
        w_->form = static_cast<std::uint8_t>(form);
        boss_->work->position = {380, -40, 0};
        const int planned = GloomsbyPlanEscape(boss_);
        // The conditional applies to the whole "or", so forms 6 and 7 expect 1 and the other ten
        // expect 0. The boss is put back 180 units from the centre for each form, so only the form
        // differs.
        EXPECT_EQ(planned, form == 6 || form == 7 ? 1 : 0) << form;
    }
}

// Nothing here starts the hourglass, so both states must give up and reach state 9 within 60
// frames. The move mode is set to match the sub-state, since Enter leaves it alone.
TEST_F(GloomsbyFight, WithoutARunningHourglassTheHiddenAndExposedBossRecovers) {
    for (const int state : {10, 11}) {
        Enter(state, state == 10 ? 2 : 3);
        w_->moveMode = state == 10 ? 2 : 3;
        Frames(60);
        EXPECT_EQ(GloomsbyStateOf(), 9) << state;
    }
}

TEST_F(GloomsbyFight, StrikesCountOnlyInTheFlightsAndTheFourthDefeats) {
    // The small ghost is gone: the hourglass drops and runs, the boss shrinks.
    Enter(1);
    ASSERT_NE(GloombSmallGhost(boss_), nullptr);
    TaskFree(GloombSmallGhost(boss_));
    // The drop, the start of the glass and the shrinking take a varying number of frames, so the
    // state is polled for up to 600 instead of waiting a fixed time.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 600; ++i) {
            Frames(1);
            if (GloomsbyStateOf() == 10) return true;
        }
        return false;
    }()) << "state " << GloomsbyStateOf();
    // The glass has to be running for what follows: without it the exposed boss recovers to state
    // 9 and the strikes could not be counted.
    EXPECT_EQ(SandglassIsRunning(0), 1);
    // Before hit n the health is 5 - n, and strikes in sub-states 1, 2 and 5 must leave it there.
    // The counted strike then falls in sub-state 3 for odd hits and 4 for even ones, giving 4 - n.
    // At the fourth, health reaches 0 and the state becomes 12 instead of staying at 11.
    for (int hit = 1; hit <= 4; ++hit) {
        for (const int sub : {1, 2, 5}) {
            // The sub-state is set again for each strike because the frame run after the last one
            // may have moved it on.
            Enter(11, sub);
            w_->moveMode = 3;
            boss_->work->timer = 50;
            GloomsbyStrike(boss_);
            Frames(1);
            EXPECT_EQ(GloomsbyHealthOf(), 5 - hit) << "no effect in sub-state " << sub;
        }
        Enter(11, hit % 2 ? 3 : 4);
        GloomsbyStrike(boss_);
        Frames(1);
        EXPECT_EQ(GloomsbyHealthOf(), 4 - hit);
        EXPECT_EQ(GloomsbyStateOf(), hit < 4 ? 11 : 12) << hit;
    }
}

TEST_F(GloomsbyFight, TheSilhouetteIsPulledOutOnlyByTheComboStep) {
    struct Case {
        std::uint8_t action;
        int state;
    };
    // Actions 62 and 66 pull the boss out into state 11. Action 61, just below, and 0 only
    // register a touch, which keeps state 10 and moves it to sub-state 5.
    for (const Case c : {Case{0, 10}, Case{61, 10}, Case{62, 11}, Case{66, 11}}) {
        SandglassFind(0)->work->mode = 3; // running, so the hiding is not timed out
        Enter(10, 2);
        w_->form = 6;
        w_->moveMode = 2;
        boss_->work->scale.x = 1.5f;
        player_.mode = c.action;
        GloomsbyTouch(boss_);
        Frames(1);
        EXPECT_EQ(GloomsbyStateOf(), c.state) << static_cast<int>(c.action);
        if (c.state == 10) {
            EXPECT_EQ(boss_->work->subMode, 5) << "touched";
        }
    }
}

TEST_F(GloomsbyFight, AReelingLeadMakesTheHuntingBossDrawBack) {
    struct Case {
        int state;
        std::uint8_t action;
        int after;
    };
    // Action 15 sends states 1 and 2 to 5 but does not interrupt state 6, and action 0 changes
    // nothing. The lead stands in the same place each time, so only the state and the action
    // decide.
    for (const Case c : {Case{1, 15, 5}, Case{2, 15, 5}, Case{1, 0, 1}, Case{6, 15, 6}}) {
        Enter(c.state, 1);
        w_->moveMode = 0;
        boss_->work->timer = 100;
        player_.position = {200, -40, 250};
        player_.mode = c.action;
        Frames(1);
        EXPECT_EQ(GloomsbyStateOf(), c.after) << c.state << "/" << static_cast<int>(c.action);
    }
}

// Every row of the motion table plays inside its motion, and the rows the
// states wait on hold, hand on or loop as they must.
TEST(GloomsbyMotions, EveryRowPlaysInsideItsMotion) {
    const MotionTableRow* table = GloomsbyMotionTable();
    for (int r = 0; r < GloombMotionRows; ++r) {
        const MotionTableRow& row = table[r];
        ASSERT_NE(row.motion, nullptr) << r;
        EXPECT_LE(row.start, row.end) << r;
        // The end must be strictly below the frame count because frames are numbered from 0: a
        // motion of 127 frames has 126 as its last.
        EXPECT_LT(row.end, static_cast<float>(row.motion->frameCount)) << r;
        EXPECT_LT(row.nextRow, GloombMotionRows) << r;
    }
    struct Case {
        int row, motion, mode, next;
        float end;
    };
    // The values are row, motion, mode, next row and end frame. A next row of -1 means that none
    // follows; row 3 hands on to row 4 after frame 23, and row 22 goes back to row 0 after frame
    // 8.
    const Case cases[] = {{3, 3, 4, 4, 23}, {7, 4, 3, -1, 126}, {12, 7, 3, -1, 12},
                          {16, 2, 3, -1, 23}, {22, 13, 5, 0, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(table[c.row].motion, GloomsbyMotion(c.motion)) << c.row;
        EXPECT_EQ(table[c.row].mode, c.mode) << c.row;
        EXPECT_EQ(table[c.row].nextRow, c.next) << c.row;
        EXPECT_FLOAT_EQ(table[c.row].end, c.end) << c.row;
    }
    // The longest motion, the floor fire's breath, runs to frame 126.
    EXPECT_EQ(GloomsbyMotion(4)->frameCount, 127u);
    // Motion numbers start at 1, and both 0 and 14 lie outside the set and give null.
    EXPECT_EQ(GloomsbyMotion(0), nullptr);
    EXPECT_EQ(GloomsbyMotion(14), nullptr);
}

// The tails sway on their own copies of the tail model: the shared model's
// vertices never move, and a freed tail hands its node its own model back.
TEST_F(GloomsbyFight, TheTailsSwayOnTheirOwnCopies) {
    KwObject* tails[2] = {GloomsbyModelNode(GloombTailNodes[0]), GloomsbyModelNode(GloombTailNodes[1])};
    ASSERT_NE(tails[0], nullptr);
    ASSERT_NE(tails[1], nullptr);
    EXPECT_NE(tails[0]->model, tails[1]->model) << "each tail draws its own copy";
    for (KwObject* node : tails) {
        const auto* model = static_cast<const KwGcModel*>(node->model);
        const float* moving = static_cast<const float*>(model->attributes[0].data);
        // The vertices are copied out before the frames run, three floats each, while the pointer
        // keeps showing the live array that the tail writes in place. One changed float is enough
        // to count as sway.
        const std::vector<float> before(moving, moving + 3 * model->attributes[0].count);
        Frames(8);
        bool swayed = false;
        for (std::size_t i = 0; i < before.size(); ++i) swayed = swayed || moving[i] != before[i];
        EXPECT_TRUE(swayed);
    }
    // The fight's end gives both tail nodes the one shared model back, unmoved.
    TaskFreeAll();
    boss_ = nullptr;
    // The pointers are compared, so two equal but separate copies would not pass.
    ASSERT_EQ(tails[0]->model, tails[1]->model) << "the shared tail model";
    const auto* model = static_cast<const KwGcModel*>(tails[0]->model);
    const float* rest = static_cast<const float*>(model->attributes[0].data);
    float far = 0.0f;
    // Every third float is an x coordinate; the largest must be exactly 60, which a sway written
    // into the shared model would be likely to change.
    for (std::uint16_t i = 0; i < model->attributes[0].count; ++i) far = std::max(far, rest[3 * i]);
    EXPECT_FLOAT_EQ(far, 60.0f) << "the shared tail keeps its own vertices";
}


// The room's light is scene light 2's ambient: dim through the hunt, up to
// full while the boss hides, and the stage's own again once the fight ends.
TEST_F(GloomsbyFight, TheRoomLightIsTheLandLightsAmbient) {
    // SetUp has already started a fight that took over the light. It must be freed before 0.25 is
    // written, so that the new fight finds 0.25 as the stage's value and can restore it at the
    // end.
    TaskFreeAll();
    LightTable[2].ambient = 0.25f;
    boss_ = GloomsbyCreate(&start_, 0, GloomsbyArenaCentre);
    ASSERT_NE(boss_, nullptr);
    w_ = GloomsbyWorkOf(boss_);
    EXPECT_FLOAT_EQ(LightTable[2].ambient, 0.6f);
    // The light follows the boss's lightLevel at its next update, so one frame is enough to carry
    // 1.0 into the table.
    w_->lightLevel = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(LightTable[2].ambient, 1.0f);
    TaskFreeAll();
    boss_ = nullptr;
    EXPECT_FLOAT_EQ(LightTable[2].ambient, 0.25f);
}

} // namespace
