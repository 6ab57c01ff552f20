// The first last boss's rules: the walk choice, the hits on its weak point,
// the touch with its cooldown, push and shield flash, the attack rows, the
// arena boundary, the glide path's chain, the volley and the egg step.
#include "tests/bosslast1/src/BossLast1/BossLast1TestSupport.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

// A real boss on the arena: its task, records and watchers; player 0 a bare
// TaskWork at a chosen place.
class LastBoss1Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        // The global player slot is saved and then pointed at a member of this fixture, so
        // TearDown has to put the old pointer back; otherwise the slot would dangle once the
        // fixture is destroyed.
        savedPlayer_ = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player_;
        player_.position = {0.0f, 0.0f, 265.0f};
        boss_ = LastBoss1Create();
        ASSERT_NE(boss_, nullptr);
        e_ = BL1BossWorkOf(boss_);
        b_ = BossWorkOf(boss_);
    }
    void TearDown() override {
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = savedPlayer_;
        BL1BossTask = nullptr;
        // These globals outlive a test, so leftovers would change the next one: a set hurt flag
        // stops the volley from charging, and a stale guard makes BL1DefendCtlCreate refuse a new
        // flash.
        LastBoss1Hurt = 0;
        BL1DefendGuard = nullptr;
        std::memset(BL1BodyPoints, 0, sizeof(BL1BodyPoints));
        std::memset(BL1IkuraTable, 0, sizeof(BL1IkuraTable));
        BL1TexturesRelease();
        GameFreeze = 0;
    }
    void Frames(int n) {
        // One frame runs levels 0 to 3 in ascending order, so a task on a higher level sees what
        // the lower levels did in the same frame. Tests that need only the shield flash run level
        // 3 by itself instead.
        for (int i = 0; i < n; ++i)
            for (int level = 0; level < 4; ++level) TaskRunLevel(level);
    }
    int Named(int level, const char* name) {
        int n = 0;
        Task* const head = TaskLevelHeads[level];
        // The level's list is a ring, so the walk stops when next comes back to the head; an empty
        // level has a null head and counts 0. Unlike Live, this count includes tasks that are
        // already dying, which the glide chain test relies on to see when a task has really gone.
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            n += t->name && std::strcmp(t->name, name) == 0;
        return n;
    }
    int Live(int level, TaskFunc exec) {
        int n = 0;
        Task* const head = TaskLevelHeads[level];
        // Matches on the exec function rather than the name, and skips dying tasks. A task whose
        // exec has been swapped, for example to TaskFree, therefore drops out of this count at
        // once.
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) n += t->exec == exec && !TaskIsDying(t);
        return n;
    }
    void Strike() {
        Task* weak = e_->weakPointTask;
        // A failed ASSERT in a helper returns only from the helper, so the calling test would
        // carry on without a strike.
        ASSERT_NE(weak, nullptr);
        // Only the weak point's hit flag is raised here. Nothing happens to the boss until
        // LastBoss1Frame runs and finds it.
        weak->work->flags |= 0x4;
    }
    TaskWork player_{};
    TaskWork* savedPlayer_ = nullptr;
    Task* boss_ = nullptr;
    BL1BossWork* e_ = nullptr;
    BossWork* b_ = nullptr;
};

TEST_F(LastBoss1Fixture, CreationSetsTheBossOnTheCentreAndThePlayerOnTheCircle) {
    EXPECT_EQ(BL1BossTask, boss_);
    EXPECT_EQ(boss_->work->mode, LB1Intro);
    EXPECT_FLOAT_EQ(b_->health, 6.0f);
    ASSERT_NE(boss_->work->collision, nullptr);
    EXPECT_EQ(boss_->work->collision->shapeCount, LB1ShapeCount);
    EXPECT_EQ(boss_->work->collision->kind, 3);
    EXPECT_EQ(boss_->work->collision->flags & ColliRecTarget, 0);
    EXPECT_NE(e_->cameraTask, nullptr);
    EXPECT_NE(e_->weakPointTask, nullptr);
    // Point 5 is 300 from the centre on the boss's front.
    EXPECT_NEAR(BossArenaDistance(&BL1BodyPoints[5], nullptr), 300.0f, 0.5f);
}

TEST(LastBoss1Tables, AttackRowsByHealthClampedToOneToSix) {
    struct Case {
        float health;
        std::int8_t codes[4];
    };
    // Codes are compared up to and including the -1 that ends a row, so the zero-filled entry
    // after a short row is not checked. Health 5.5 must not get the row of 6, while 9 shares the
    // row of 6, and 0 and -3 share the row of 1.
    const Case cases[] = {{6.0f, {0, 2, -1}},   {5.5f, {1, 3, 2, -1}}, {4.0f, {1, 4, 2, -1}}, {3.0f, {1, 5, 6, -1}},
                          {2.0f, {1, 5, 6, -1}}, {1.0f, {7, 5, -1}},    {0.0f, {7, 5, -1}},    {9.0f, {0, 2, -1}},
                          {-3.0f, {7, 5, -1}}};
    for (const Case& c : cases) {
        const std::int8_t* row = LastBoss1AttackRow(c.health);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(row[i], c.codes[i]) << "health " << c.health << " entry " << i;
            if (c.codes[i] < 0) break;
        }
    }
    // The array index is the attack code. Codes 0 and 1 both lead to LB1Walk2 and differ only in
    // what SetMode later makes of them; code 8 and code -1 have no mode and give -1.
    const int modes[9] = {LB1Walk2, LB1Walk2, LB1Glide, LB1Energy, LB1Energy, LB1Energy, LB1Spit, LB1Spit, -1};
    for (int code = 0; code < 9; ++code) EXPECT_EQ(LastBoss1CodeMode(code), modes[code]) << code;
    EXPECT_EQ(LastBoss1CodeMode(-1), -1);
}

TEST(LastBoss1Tables, PushSpeedByShape) {
    struct Case {
        int shape;
        bool motion202;
        float speed;
    };
    // The motion flag overrides the shape: under it shape 21 drops from 10 to 7 and shape 0 rises
    // from 5 to 7.
    const Case cases[] = {{21, false, 10.0f}, {26, false, 10.0f}, {9, false, 7.0f},  {10, false, 7.0f},
                          {14, false, 7.0f},  {20, false, 7.0f},  {0, false, 5.0f},  {11, false, 5.0f},
                          {27, false, 5.0f},  {57, false, 5.0f},  {21, true, 7.0f},  {0, true, 7.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(LastBoss1PushSpeed(c.shape, c.motion202), c.speed) << c.shape;
}

TEST(LastBoss1Tables, NeckBlendFollowsTheDistanceByTwoHundredthsAFrame) {
    // The three points lie on (distance - 150) / 300: at 300 that is 150 / 300 = 0.5.
    EXPECT_FLOAT_EQ(LastBoss1DistanceFactor(150.0f), 0.0f);
    EXPECT_FLOAT_EQ(LastBoss1DistanceFactor(300.0f), 0.5f);
    EXPECT_FLOAT_EQ(LastBoss1DistanceFactor(450.0f), 1.0f);
    EXPECT_FLOAT_EQ(LastBoss1NeckEase(0.0f, 0.5f), 0.02f);
    EXPECT_FLOAT_EQ(LastBoss1NeckEase(0.5f, 0.0f), 0.48f);
    EXPECT_FLOAT_EQ(LastBoss1NeckEase(0.49f, 0.5f), 0.5f) << "closer than 0.02: taken outright";
}

TEST(LastBoss1Tables, WithoutABossTheAnswersAreEmpty) {
    // This test has no fixture, so it depends on earlier tests having cleared the boss pointer in
    // their TearDown; the ASSERT stops it if one did not.
    ASSERT_EQ(BL1BossTask, nullptr);
    EXPECT_EQ(LastBoss1GetPointHeading(), 0u);
    EXPECT_EQ(LastBoss1ForceAttack(2), -1);
}

TEST_F(LastBoss1Fixture, ForceAttackSetsTheCodeAndReturnsItsMode) {
    EXPECT_EQ(LastBoss1ForceAttack(6), LB1Spit);
    // The forced code is stored in the boss's record as well as being turned into a mode, and the
    // pattern index goes to -1 so that it names no entry of a row.
    EXPECT_EQ(e_->attackCode, 6);
    EXPECT_EQ(e_->patternIndex, -1);
    EXPECT_EQ(LastBoss1ForceAttack(8), -1);
}

// Body points placed about the centre at headings (16-bit units; 0 = +z).
KwVector PointAt(std::int32_t heading, float r = 200.0f) {
    // A full turn is 65536 units, with sine on x and cosine on z. So 0x4000 gives (r, 0, 0),
    // 0x8000 gives (0, 0, -r), and a negative heading such as -0x4000 gives (-r, 0, 0).
    const double a = heading * 6.283185307179586 / 65536.0;
    return {static_cast<float>(std::sin(a) * r), 0.0f, static_cast<float>(std::cos(a) * r)};
}

TEST_F(LastBoss1Fixture, PickWalkCaseTable) {
    struct Case {
        int first, current;
        std::int32_t p5, p1, p0, player;  // headings about the centre
        int result, code;
    };
    // Results are 0 for keep, 1 for switch and 2 for blend. Codes 0 and 2 are the two front sides,
    // 1 and 3 the two back sides. Worked for current code 3: a player at -0x4400 is 0x3C00 away
    // from point 1 at 0x8000, past the 0x3800 limit, so it switches to 2; at -0x5000 the gap is
    // 0x3000 and code 3 is kept.
    const Case cases[] = {
        // First: 0x5000 limit, always blend.
        {1, 0, 0, 0x8000, 0x8000, 0x4800, 2, 0},
        {1, 0, 0, 0x8000, 0x8000, -0x4800, 2, 2},
        {1, 0, 0, 0x8000, 0x8000, 0x6000, 2, 1},   // behind, on point 1's negative side
        // Not first: front to front within 0x1800 keeps, else blends.
        {0, 2, 0, 0x8000, 0x8000, 0x1000, 0, 0},
        {0, 2, 0, 0x8000, 0x8000, 0x3000, 2, 0},
        // Back to back: by point 1.
        {0, 1, 0, 0x8000, 0x8000, -0x7000, 0, 3},
        // Front to back: kept while point 0 is within 0x3800, else switch.
        {0, 0, 0, 0x8000, 0x6000, 0x5000, 0, 0},
        {0, 0, 0, 0x8000, 0x1000, 0x5000, 1, 1},
        // Back to front: switch at once.
        {0, 1, 0, 0x8000, 0x8000, 0x1000, 1, 0},
        // Same front code: keep.
        {0, 0, 0, 0x8000, 0x8000, 0x1000, 0, 0},
        // Same back code: far from point 1 switches to the front code, else keeps.
        {0, 3, 0, 0x8000, 0x8000, -0x4400, 1, 2},
        {0, 3, 0, 0x8000, 0x8000, -0x5000, 0, 3},
        {0, 1, 0, 0x8000, 0x8000, 0x7800, 0, 1},
    };
    for (const Case& c : cases) {
        // All three points and the player are set anew for every case, since the choice depends on
        // their headings relative to each other and a value left from the case before would alter
        // it.
        BL1BodyPoints[5] = PointAt(c.p5);
        BL1BodyPoints[1] = PointAt(c.p1);
        BL1BodyPoints[0] = PointAt(c.p0);
        const KwVector p = PointAt(c.player);
        player_.position = {p.x, p.y, p.z};
        e_->walkCode = static_cast<std::uint8_t>(c.current);
        // Starts at -1, which no case expects, so a call that leaves the output unwritten fails
        // the comparison below.
        int code = -1;
        EXPECT_EQ(LastBoss1PickWalk(boss_, c.first, &code), c.result)
            << "first " << c.first << " current " << c.current << " player " << c.player;
        EXPECT_EQ(code, c.code) << "first " << c.first << " current " << c.current << " player " << c.player;
    }
}

TEST_F(LastBoss1Fixture, SixHitsFiveDamagesThenDeath) {
    // Creation leaves the boss in LB1Intro, so the test moves it to a walking mode before the
    // first strike.
    boss_->work->mode = LB1Walk;
    for (int hit = 0; hit < 6; ++hit) {
        const float health = b_->health;
        Strike();
        // A hit takes two calls in this order: the frame notices the flag and picks the mode, then
        // the mode step takes the health. The choice is made on the health before the loss, so at
        // 1.0 the boss goes straight to LB1Death.
        LastBoss1Frame(boss_);
        if (health > 1.0f) {
            EXPECT_EQ(boss_->work->mode, LB1Damage) << "health " << health;
            EXPECT_NE(boss_->work->flags & LB1Hurting, 0);
        } else {
            EXPECT_EQ(boss_->work->mode, LB1Death) << "health " << health;
        }
        // The damage (or death) step takes the unit.
        LastBoss1ModeStep(boss_);
        EXPECT_FLOAT_EQ(b_->health, health - 1.0f);
        // A strike while hurt counts nothing.
        Strike();
        LastBoss1Frame(boss_);
        LastBoss1ModeStep(boss_);
        EXPECT_FLOAT_EQ(b_->health, health - 1.0f);
        // The flag is lowered by hand so that the next pass begins with a fresh strike. The cast
        // is there because ~0x4u is a full unsigned int, while the flags are 16 bits wide.
        e_->weakPointTask->work->flags &= static_cast<std::uint16_t>(~0x4u);
        // Skips the rest of the damage mode so the next strike can count. LB1Death is left alone,
        // which only the sixth pass reaches.
        if (boss_->work->mode == LB1Damage) boss_->work->mode = LB1Walk;
    }
    EXPECT_FLOAT_EQ(b_->health, 0.0f);
}

TEST_F(LastBoss1Fixture, SetModeWalkTurnsBySpeedAndPauseReturnsToWalk) {
    e_->attackCode = 1;
    // LB1Walk2 is a request, not a resting mode: SetMode turns it into LB1Walk and takes the turn
    // speed from the attack code, 72 for code 1 and 56 for code 0.
    LastBoss1SetMode(boss_, LB1Walk2);
    EXPECT_EQ(boss_->work->mode, LB1Walk);
    EXPECT_EQ(boss_->work->timer, 900);
    EXPECT_EQ(LastBoss1WorkOf(boss_)->turnSpeed, 72);
    e_->attackCode = 0;
    LastBoss1SetMode(boss_, LB1Walk2);
    EXPECT_EQ(LastBoss1WorkOf(boss_)->turnSpeed, 56);
    LastBoss1Hurt = 1;
    LastBoss1SetMode(boss_, LB1Pause);
    EXPECT_EQ(boss_->work->mode, LB1Pause);
    EXPECT_EQ(e_->returnMode, LB1Walk3);
    EXPECT_EQ(e_->pauseTimer, 120);
    EXPECT_EQ(LastBoss1Hurt, 1) << "the pause keeps the hurt flag";
    // Runs 121 steps, one more than the timer's 120, so that the step which finds the timer spent
    // and returns to walking is included. The hurt flag, kept through the pause, is clear by then.
    for (int i = 0; i <= 120; ++i) LastBoss1ModeStep(boss_);
    EXPECT_EQ(boss_->work->mode, LB1Walk);
    EXPECT_EQ(LastBoss1Hurt, 0);
}

// The touch: the player's body against shape 21 (push 10, a flash), then
// nothing for seven updates, then again.
TEST_F(LastBoss1Fixture, AContactPushesFlashesOnceAndCoolsDownSevenUpdates) {
    static const CollisionShape PlayerShape = {0, ColliFormSphere, 0x71, 0x00, 0, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
    // The hit record needs a Task with a collision record, which the fixture's bare player_ does
    // not have, so a separate player task is made for this test.
    Task* player = TaskCreateWithWork(1, "Player", EmptyFunc, TaskWithWork);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(ColliInit(player, &PlayerShape, 1, 0));
    boss_->work->mode = LB1Walk;
    // A cooldown left above zero would make the first touch count down instead of pushing.
    e_->contactCooldown = 0;
    CollisionHit* hit = &boss_->work->collision->hits[0];
    auto touch = [&] {
        // The entry after the hit carries -1 as an end mark, so exactly one contact is in the
        // list. The list is rebuilt and the cursor rewound on every touch, so each call of
        // LastBoss1Contact meets the same hit from the start.
        boss_->work->collision->hits[1] = {-1, -1, 0, nullptr};
        *hit = {21, 0, 0, player};
        ColliHitCursorReset();
        LastBoss1Contact(boss_);
    };
    touch();
    EXPECT_EQ(Live(3, BL1DefendCtlExec), 1) << "the shield flash";
    // The touch makes only the controller; level 3 must run once before its shell is looked for.
    TaskRunLevel(3);
    EXPECT_NE(BL1DefendGuard, nullptr) << "its shell";
    EXPECT_EQ(e_->contactCooldown, 7);
    EXPECT_EQ(LastBoss1Hurt, 1) << "shape 21 harms a player without guard";
    const int controllers = Live(3, BL1DefendCtlExec);
    EXPECT_EQ(controllers, 1);
    // Each touch during the cooldown takes one off it and does nothing else: 7 falls to 0 over
    // seven calls, and the eighth call pushes again and sets it back to 7.
    for (int i = 0; i < 7; ++i) touch();
    EXPECT_EQ(e_->contactCooldown, 0);
    EXPECT_EQ(Live(3, BL1DefendCtlExec), 1) << "no second flash while cooling down";
    touch();
    EXPECT_EQ(e_->contactCooldown, 7);
    // Level 3 has run only once, so the first flash is still alive when the second push comes, and
    // its guard keeps another from starting.
    EXPECT_EQ(Live(3, BL1DefendCtlExec), 1) << "one flash at a time";
    // The guard's test: guard bits against harm bits.
    player->work->collision->shapes[0].attack = 0x0C;
    EXPECT_EQ(LastBoss1ContactTest(hit, boss_), 0);
    EXPECT_EQ(LastBoss1ContactTest(nullptr, boss_), 0);
    EXPECT_EQ(LastBoss1ContactTest(hit, nullptr), 0);
}

TEST_F(LastBoss1Fixture, TheShieldFlashShellGrowsAndEnds) {
    const KwVector p = {0.0f, 30.0f, 100.0f}, v = {0.0f, 0.0f, 10.0f};
    Task* ctl = BL1DefendCtlCreate(&p, &v);
    ASSERT_NE(ctl, nullptr);
    Frames(1);
    ASSERT_NE(BL1DefendGuard, nullptr);
    EXPECT_EQ(BL1DefendCtlCreate(&p, &v), nullptr) << "the guard refuses a second";
    // The pointer is kept to read the shell's scale on the next frame. It must not be used after
    // the 60 frames below, by which time the shell has ended.
    Task* shell = BL1DefendGuard;
    Frames(1);
    EXPECT_NEAR(shell->work->scale.x, 0.32f, 1e-5f) << "0.3 plus 0.02 a frame";
    Frames(60);
    EXPECT_EQ(Live(3, BL1DefendCtlExec), 0);
    EXPECT_EQ(Live(3, BL1DefendExec), 0);
    EXPECT_EQ(BL1DefendGuard, nullptr);
}

TEST(LastBoss1Arena, BoundaryPutsBackBeyond345AndKillsInMotion202) {
    // There is no boss here, so the centre is set by hand; its y of -3 is what the rule measures
    // height from.
    BL1ArenaCentre = {0.0f, -3.0f, 0.0f};
    struct Case {
        float x, z;
        int row, mode, boss, rule;
    };
    // The offset's height is 6, so the circle's flat radius is just under 345.
    const float rim = std::sqrt(345.0f * 345.0f - 36.0f);
    // Rule 0 leaves the position alone, 1 puts it back on the circle, and 2 is the kill in motion
    // 202. The rim is the root of 119025 - 36, about 344.95, and still counts as inside. The kill
    // needs a place near (0, 0, 345): (0, 350) is 5 away, while (300, 300) is about 303 away and
    // gets neither the kill nor the push back. Mode 0x39 or a dying boss also rules it out.
    const Case cases[] = {
        {0.0f, rim, 0, 0, LB1Walk, 0},
        {0.0f, 346.0f, 0, 0, LB1Walk, 1},
        {346.0f, 0.0f, 0, 0, LB1Walk, 1},
        {0.0f, 350.0f, 202, 0, LB1Walk, 2},
        {0.0f, 350.0f, 202, 0, LB1Death, 0},
        {0.0f, 350.0f, 202, 0x39, LB1Walk, 0},
        {300.0f, 300.0f, 202, 0, LB1Walk, 0},  // far from (0, 0, 345)
    };
    for (const Case& c : cases) {
        // Copies are passed because rule 1 writes the corrected place back through the pointers.
        // From 346 the offset is about 346.05 long, so x or z shrinks to about 344.95.
        float x = c.x, z = c.z;
        EXPECT_EQ(BossLast1BoundaryRule(&x, &z, c.row, c.mode, c.boss), c.rule) << c.x << " " << c.z << " " << c.row;
        if (c.rule == 1) {
            // The offset with its height of 6 is scaled to 345.
            EXPECT_NEAR(std::sqrt(x * x + z * z + 36.0f), 345.0f, 0.01f);
        }
    }
    EXPECT_EQ(BossLast1LiquidFrame(0x4003, 35), 0x4003u);
    EXPECT_EQ(BossLast1LiquidFrame(0x2001, 16), 0u);
}

TEST_F(LastBoss1Fixture, ASecondGlideIsRefusedAndTheChainFreesOnePerFrame) {
    // Sets the player's carried flag by hand, so the test can show that it is held until the last
    // path task goes and cleared then.
    player_.flags = 0x2000;
    Task* first = BL1GlidePathCreate(BL1GlideTable(2), 4, 0x4000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BL1GlideFirst, first);
    ASSERT_NE(BL1GlideRider, nullptr);
    EXPECT_EQ(BL1GlidePathCreate(BL1GlideTable(0), 1, 0), nullptr) << "one glide at a time";
    const int built = Live(0, PathCtrlOrientedUp);
    EXPECT_EQ(built, 4);
    EXPECT_EQ(BL1GlidePathCreate(nullptr, 1, 0), nullptr);
    // Only the first task is told to free itself; the others must follow from that, one after
    // another.
    first->exec = TaskFree;
    int left = built;
    // The limit of 12 frames keeps a chain that stops freeing itself from looping for ever. A
    // frame in which nothing goes is allowed, but two going at once fails.
    for (int f = 0; f < 12 && left > 0; ++f) {
        Frames(1);
        const int now = Named(0, "BL1GlidePath");
        EXPECT_GE(now, left - 1) << "one a frame";
        left = now;
        if (left > 0) {
            EXPECT_NE(player_.flags & 0x2000, 0) << "carried until the last goes";
        }
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(player_.flags & 0x2000, 0);
    EXPECT_EQ(BL1GlideFirst, nullptr);
    EXPECT_EQ(BL1GlideRider, nullptr);
    // The glide tables: 19 points, turned to the angle, with an end at the fourth.
    Task* glide = BL1GlidePathCreate(BL1GlideTable(0), 1, 0);
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(BL1GlideRider->pointCount, 19);
    EXPECT_NE(glide->child, nullptr) << "the end platform and the tube";
}

// The glide is a rail: ridden upright all along whichever way the boss faces
// (a point's angles are those of the rail's up), and its top comes within a
// homing attack's reach of the weak point.
TEST_F(LastBoss1Fixture, TheGlideIsARailRiddenUprightToWithinReachOfTheWeakPoint) {
    ASSERT_NE(e_->weakPointTask, nullptr);
    for (int table = 0; table < 2; ++table)
        for (const std::int32_t heading : {0, 0x4000, 0x8000, 0xC000}) {
            boss_->work->rotation[1] = heading;
            LastBoss1Frame(boss_);
            // The glide is laid a quarter turn from the boss's heading. For 0xC000 the sum is
            // 0x10000, a whole turn, so the angle has to work past 16 bits.
            Task* glide = BL1GlidePathCreate(BL1GlideTable(table), 1, heading + 0x4000);
            ASSERT_NE(glide, nullptr);
            EXPECT_EQ(glide->exec, PathCtrlOrientedUp) << "the rail control";
            const PathData* path = BL1GlideRider;
            // The path is sampled every 5 units from its start, so the last sample can fall up to
            // 5 short of the end; the end point is checked separately below from the point table.
            for (float d = 0.0f; d <= path->totalLength; d += 5.0f) {
                PathPosition r{};
                r.distance = d;
                ASSERT_EQ(PathCalcPosition(path, &r), 1) << d;
                EXPECT_GT(r.up.y, 0.5f) << "table " << table << " heading " << heading << " at " << d;
            }
            const auto* points = static_cast<const PathPoint1*>(path->points);
            const PathPoint1& top = points[path->pointCount - 1];
            const KwVector& weak = BL1BodyPoints[2];
            const float dx = top.x - weak.x, dy = top.y - weak.y, dz = top.z - weak.z;
            EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0f) << "table " << table << " heading " << heading;
            EXPECT_GT(top.y, weak.y) << "the top is above the weak point";
            glide->exec = TaskFree;
            // The old glide must be gone before the next pass, or the next create would be
            // refused. The path and its points are read only before this.
            Frames(2);
            ASSERT_EQ(BL1GlideFirst, nullptr);
        }
}

TEST_F(LastBoss1Fixture, NoBallsWhileHurtAndTheBallsTouchRule) {
    const BL1EnergyParams params = {8, 0xFF, 0, 0, &BL1BodyPoints[6], &BL1BodyPoints[1], 2.0f, nullptr, 8.0f, 17.0f};
    int interval = 0;
    Task* volley = BL1EnergyCreate(boss_, &params, &interval);
    ASSERT_NE(volley, nullptr);
    // The interval comes back through the pointer: 88 frames, which at 0.0125 a frame makes 1.1.
    EXPECT_EQ(interval, 88);
    EXPECT_NEAR(static_cast<float>(interval) * 0.0125f, 1.1f, 1e-6f);
    EXPECT_EQ(BL1EnergyCount(volley), 8);
    LastBoss1Hurt = 1;
    // A charge while hurt neither uses up a ball nor makes a child task. The same call with the
    // flag cleared takes the count from 8 to 7 and adds the child.
    BL1EnergyCharge(volley);
    EXPECT_EQ(BL1EnergyCount(volley), 8) << "no ball while hurt";
    EXPECT_EQ(volley->child, nullptr);
    LastBoss1Hurt = 0;
    BL1EnergyCharge(volley);
    EXPECT_EQ(BL1EnergyCount(volley), 7);
    EXPECT_NE(volley->child, nullptr);
    EXPECT_EQ(BL1EnergyCount(nullptr), -1);

    const KwVector ball = {0.0f, 10.0f, 0.0f};
    struct Case {
        KwVector player;
        int action;
        bool hurt, touches;
    };
    // The reach lies between 38 and 40. With the player 20 above and 20 to the side, about 28.3
    // away, actions 62 and 68 pass untouched but 65 does not. Action 62 gives no cover from below:
    // at 10 under the ball, about 22.4 away, it touches.
    const Case cases[] = {{{0, 10, 38}, 0, false, true},   {{0, 10, 40}, 0, false, false},
                          {{0, 10, 38}, 0, true, false},   {{0, 30, 20}, 62, false, false},
                          {{0, 30, 20}, 65, false, true},  {{0, 0, 20}, 62, false, true},
                          {{0, 30, 20}, 68, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(BL1EnergyBallTouches(&ball, &c.player, c.action, c.hurt), c.touches) << c.action;
    // Both are at the same height of -5, so the gap is a flat 36. That would touch above height 0
    // but is past the shorter reach of 35.1 used below it.
    const KwVector low = {0.0f, -5.0f, 0.0f}, near = {0.0f, -5.0f, 36.0f};
    EXPECT_FALSE(BL1EnergyBallTouches(&low, &near, 0, false)) << "35.1 below height 0";
}

TEST(LastBoss1Eggs, StepIsFourAndAHalfOverTheRootOfTheDistanceAndGuardedAtZero) {
    // The root of 81 is 9, and 4.5 / 9 is 0.5. At distance 0 the same division would have no
    // finite result, so the step is 0 there.
    EXPECT_FLOAT_EQ(BL1EnergyEggStep(81.0f), 0.5f);
    EXPECT_FLOAT_EQ(BL1EnergyEggStep(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(BL1EggFirst.nearRange, 150.0f);
    EXPECT_FLOAT_EQ(BL1EggSecond.nearRange, 400.0f);
    EXPECT_FLOAT_EQ(BL1EggSecond.middleA, 0.25f);
}

} // namespace
