// The first and third guard robots driven through their real per-frame
// functions: shots, passes and the attack choice by health, the salvo's
// launch frames, the damage gates and the energy gun's fallback when its
// cursor or gun cannot be had.
#include "src/BossWardmech/BossWardmech.h"

#include "src/boss/BossWork.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts back the shared world and the flags a fight can change. It runs before and after each test,
// and again between table cases through Fresh, so a defeat in one case cannot colour the next.
void ResetEnergyWorld() {
    stagesharedtest::ResetWorld();
    StageCleared = 0;
    ResultRunning = 0;
    MiniEventRunning = 0;
    StageEndRequest = 0;
    GameState = StatePlay;
    PlayerControl[0] = PlayerControl[1] = 0;
}

// Walks the level 2 task list and returns the first task with this frame function. The list is a
// ring, so the walk ends when next comes back to the head; an empty list gives null at once. With
// two robots of one kind alive, only the first would be found.
Task* FindEnergyBoss(TaskFunc exec) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->exec == exec) return t;
    return nullptr;
}

class WardmechEnergyBossTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { ResetEnergyWorld(); }
    // Called by SetUp and again by tests that loop over cases, so that each case has a new player
    // and no robot from the case before.
    void Fresh() {
        ResetEnergyWorld();
        lead_ = odytest::MakePlayer(0, 0, 0);
        ASSERT_NE(lead_, nullptr);
        lead_->work->position = {-90.0f, 0.0f, 0.0f};
    }
    // Makes the robot through its real creator, then looks it up by its frame function. The result
    // is null when no such task is on the list, so callers check it first.
    Task* Scorchel() {
        CreateBossScorchel(&ScorchelStartPoint);
        return FindEnergyBoss(BossScorchelExec);
    }
    Task* Morvask() {
        CreateBossMorvask(&MorvaskStartPoint);
        return FindEnergyBoss(BossMorvaskExec);
    }
    Task* lead_ = nullptr;
};

TEST_F(WardmechEnergyBossTest, ShotsPassesAndTheAttackChoiceFollowTheHealth) {
    struct ScorchelCase {
        float health;
        int shots, passes;
    };
    // The step lies between health 1 and 2: on its last point the robot fires three shots and
    // makes one pass, above that one shot and two passes.
    for (const ScorchelCase& c : {ScorchelCase{1.0f, 3, 1}, ScorchelCase{2.0f, 1, 2}, ScorchelCase{3.0f, 1, 2}}) {
        EXPECT_EQ(ScorchelShotsFor(c.health), c.shots) << c.health;
        EXPECT_EQ(ScorchelPassesAfterGun(c.health), c.passes) << c.health;
    }
    struct MorvaskCase {
        float health;
        bool onePassLess;
        int passes, shots, hover;
    };
    // Three bands: health 1, health 2 to 3, and health 4 and up, where no shots are fired and the
    // hover grows from 60 to 300 frames. The flag takes one pass off, so health 4 gives 4 - 1 = 3.
    const MorvaskCase cases[] = {{1.0f, false, 5, 3, 60},  {2.0f, false, 4, 1, 60},  {3.0f, false, 4, 1, 60},
                                 {4.0f, false, 4, 0, 300}, {4.0f, true, 3, 0, 300},  {5.0f, false, 4, 0, 300}};
    for (const MorvaskCase& c : cases) {
        const MorvaskAttack a = MorvaskAttackFor(c.health, c.onePassLess);
        EXPECT_EQ(a.passes, c.passes) << c.health << " " << c.onePassLess;
        EXPECT_EQ(a.shots, c.shots) << c.health;
        EXPECT_EQ(MorvaskHoverFrames(c.health), c.hover) << c.health;
    }
    // B0 B2 A0 A2 B1 B3 A1 A3 B0 B2 A0 A2 and A0 A2 B0 B2 A1 A3 B1 B3 A0 A2 B0 B2.
    const int scorchel[12] = {4, 6, 0, 2, 5, 7, 1, 3, 4, 6, 0, 2};
    // Tubes 0 to 3 are rack A and 4 to 7 rack B, so A0 A2 B0 B2 reads 0 2 4 6. Both racks launch
    // their even tubes before their odd ones, and the order repeats after eight, so launch 8 uses
    // the tube of launch 0.
    const int morvask[12] = {0, 2, 4, 6, 1, 3, 5, 7, 0, 2, 4, 6};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ScorchelLaunchTube(i), scorchel[i]) << i;
        EXPECT_EQ(MorvaskLaunchTube(i), morvask[i]) << i;
    }
}

// Morvask's choice itself: the energy gun first from health 3, passes above.
TEST_F(WardmechEnergyBossTest, MorvasksChoiceOpensWithTheEnergyGunFromHealthThree) {
    struct Case {
        float health;
        std::uint16_t flags;
        std::uint8_t mode;
        int passes;
    };
    for (const Case& c : {Case{5.0f, 0, MorvaskPass, 4}, Case{4.0f, MorvaskOnePassLess, MorvaskPass, 3},
                          Case{3.0f, 0, MorvaskEnergyGun, 4}, Case{1.0f, 0, MorvaskEnergyGun, 5}}) {
        Fresh();
        Task* boss = Morvask();
        ASSERT_NE(boss, nullptr);
        BossWork* b = BossWorkOf(boss);
        boss->work->mode = MorvaskChoice;
        boss->work->subMode = 0;
        boss->work->flags = c.flags;
        b->health = c.health;
        // A single frame both picks the next mode and stores the pass count in bytes[2]. The count
        // is set even when the energy gun comes first, as health 3 shows with its 4.
        BossMorvaskExec(boss);
        EXPECT_EQ(boss->work->mode, c.mode) << c.health;
        EXPECT_EQ(b->bytes[2], c.passes) << c.health;
        // The choice clears the flag, so the shorter run applies to one choice and not to those
        // after it.
        EXPECT_FALSE(boss->work->flags & MorvaskOnePassLess) << "used once";
    }
}

// Twelve racked missiles: one at once, 12 frames apart, 35 after each fourth.
TEST_F(WardmechEnergyBossTest, TheSalvoLaunchesOnItsFrames) {
    Task* boss = Scorchel();
    ASSERT_NE(boss, nullptr);
    BossWork* b = BossWorkOf(boss);
    ScorchelWork* sw = ScorchelWorkOf(boss);
    boss->work->mode = ScorchelSalvo;
    boss->work->subMode = 0;
    boss->work->flags = ScorchelOnFoot | ScorchelRackOpen;
    b->bytes[1] = 12;
    // Twelve missiles share eight tubes, so slots 8 to 11 sit on the same tubes as slots 0 to 3.
    for (int i = 0; i < 12; ++i)
        sw->missiles[i] = WmechMissileCreate(boss, &sw->tubes[ScorchelLaunchTube(i)], boss->work->rotation, 300.0f);
    std::vector<int> launches;
    int walkAt = -1;
    // The limit leaves room beyond the expected 246 frames; a salvo that never ended would fail on
    // walkAt = -1 instead of hanging the test.
    for (int frame = 1; frame <= 400 && walkAt < 0; ++frame) {
        const int before = b->bytes[1];
        BossScorchelExec(boss);
        // bytes[1] holds the missiles still racked, so a drop across one call marks that frame as
        // a launch.
        if (b->bytes[1] < before) launches.push_back(frame);
        if (boss->work->mode == ScorchelWalk) walkAt = frame;
    }
    // Frames count from 1. Within a group of four the step is 12, as in 1, 13, 25, 37; from the
    // fourth launch to the fifth it is 36, so 37 leads to 73 and 109 to 145.
    EXPECT_EQ(launches, (std::vector<int>{1, 13, 25, 37, 73, 85, 97, 109, 145, 157, 169, 181}));
    // 181 + 35 + 30 = 246.
    EXPECT_EQ(walkAt, 246) << "35 after the last, then 30 while the racks close";
}

TEST_F(WardmechEnergyBossTest, TheWeakPointCountsOnlyWhenTheRobotIsOpenToIt) {
    struct Case {
        const char* what;
        bool morvask;
        std::uint8_t mode;
        std::uint16_t flags;
        float health, y;
        float healthAfter;
        std::uint8_t modeAfter;
    };
    // A counted hit costs one point. The hurt modes ignore hits even without the hurt flag, as the
    // on-foot and recovering rows show, and a robot already beaten stays at 0 in its end mode.
    // Scorchel's last hit leads to a wreck at y = 0 but a crash at y = 10.
    const Case cases[] = {
        {"scorchel hurt", false, ScorchelHurtInAir, ScorchelHurt, 3.0f, 10.0f, 3.0f, ScorchelHurtInAir},
        {"scorchel hurt on foot", false, ScorchelHurtOnFoot, ScorchelOnFoot, 3.0f, 0.0f, 3.0f, ScorchelHurtOnFoot},
        {"scorchel standing", false, ScorchelWalk, ScorchelOnFoot, 4.0f, 0.0f, 3.0f, ScorchelHurtOnFoot},
        {"scorchel flying", false, ScorchelTurn, 0, 3.0f, 10.0f, 2.0f, ScorchelHurtInAir},
        {"scorchel energy gun", false, ScorchelEnergyGun, 0, 3.0f, 10.0f, 2.0f, ScorchelHurtInAir},
        {"scorchel last, low", false, ScorchelWalk, ScorchelOnFoot, 1.0f, 0.0f, 0.0f, ScorchelWreck},
        {"scorchel last, high", false, ScorchelTurn, 0, 1.0f, 10.0f, 0.0f, ScorchelCrash},
        {"scorchel wreck", false, ScorchelWreck, ScorchelOnFoot, 0.0f, 0.0f, 0.0f, ScorchelWreck},
        {"scorchel crash", false, ScorchelCrash, 0, 0.0f, 10.0f, 0.0f, ScorchelCrash},
        {"morvask hurt", true, MorvaskHurtMode, MorvaskHurt, 4.0f, 20.0f, 4.0f, MorvaskHurtMode},
        {"morvask recovering", true, MorvaskHurtMode, 0, 4.0f, 20.0f, 4.0f, MorvaskHurtMode},
        {"morvask hovering", true, MorvaskHover, 0, 5.0f, 20.0f, 4.0f, MorvaskHurtMode},
        {"morvask last", true, MorvaskPass, 0, 1.0f, 20.0f, 0.0f, MorvaskDefeat},
        {"morvask defeat", true, MorvaskDefeat, 0, 0.0f, 20.0f, 0.0f, MorvaskDefeat},
    };
    for (const Case& c : cases) {
        Fresh();
        Task* boss = c.morvask ? Morvask() : Scorchel();
        ASSERT_NE(boss, nullptr) << c.what;
        BossWork* b = BossWorkOf(boss);
        Task* pit = c.morvask ? MorvaskWorkOf(boss)->pit : ScorchelWorkOf(boss)->pit;
        ASSERT_NE(pit, nullptr);
        TaskWork* w = boss->work;
        w->mode = c.mode;
        // The robot is caught in the middle of its mode, with 100 left on the timer, so that a
        // change of mode can be put down to the hit.
        w->subMode = 1;
        w->timer = 100;
        w->flags = c.flags;
        w->position.y = c.y;
        b->health = c.health;
        // The hit is faked by setting the damaged bit on the weak point's own collision record,
        // which the robot's next frame reads. It has to be set before that frame runs.
        pit->work->collision->flags |= ColliRecDamaged;
        if (c.morvask) BossMorvaskExec(boss);
        else BossScorchelExec(boss);
        EXPECT_FLOAT_EQ(b->health, c.healthAfter) << c.what;
        EXPECT_EQ(w->mode, c.modeAfter) << c.what;
    }
}

// Without the player there is no cursor to chase: the energy gun is skipped
// and the passes follow at once, leaving no gun, cursor or global behind.
TEST_F(WardmechEnergyBossTest, WithoutItsCursorTheEnergyGunGoesStraightToThePasses) {
    Task* boss = Scorchel();
    ASSERT_NE(boss, nullptr);
    BossWork* b = BossWorkOf(boss);
    ScorchelWork* sw = ScorchelWorkOf(boss);
    boss->work->mode = ScorchelEnergyGun;
    boss->work->subMode = 0;
    boss->work->flags = 0;
    boss->work->position.y = 10.0f;
    b->health = 2.0f;
    // Only the global entry is cleared, and only once the robot exists, so its creation still had
    // a player to work with.
    PlayerTaskWorks[0] = nullptr;
    BossScorchelExec(boss);
    EXPECT_EQ(boss->work->mode, ScorchelPass);
    // Health 2 gives two passes, the same count ScorchelPassesAfterGun returns.
    EXPECT_EQ(b->bytes[2], 2);
    EXPECT_EQ(sw->target, nullptr);
    EXPECT_EQ(sw->egun, nullptr);
    EXPECT_EQ(WmechTargetTask, nullptr);
}

// One node callback serves both robots by their point maps: a draw leaves the
// body point, every nozzle (nine on Morvask) and each gun's base and muzzle
// on the robot's own work, all about the robot (the floor's points are 0).
TEST_F(WardmechEnergyBossTest, ADrawLeavesEachRobotsPointsOnItsWork) {
    // Compares squared distances, 60 * 60 = 3600, and turns down a point at exactly zero. The
    // points are cleared before each draw, so a zero means the draw never wrote that one.
    auto near = [](const KwVector& p, const TaskWork* w) {
        const float dx = p.x - w->position.x, dy = p.y - w->position.y, dz = p.z - w->position.z;
        return dx * dx + dy * dy + dz * dz < 60.0f * 60.0f && (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f);
    };
    Task* scorchel = Scorchel();
    ASSERT_NE(scorchel, nullptr);
    ScorchelWork* sw = ScorchelWorkOf(scorchel);
    *static_cast<WmechBodyPoints*>(sw) = {};
    BossScorchelDisp(scorchel);
    const TaskWork* w = scorchel->work;
    for (const KwVector* p : {&sw->refPoint, &sw->gunBase[0], &sw->muzzle[0], &sw->muzzle[1], &sw->nozzles[2],
                              &sw->tubes[7], &sw->limbWorld[0], &sw->limbWorld[1]})
        EXPECT_TRUE(near(*p, w)) << p - &sw->refPoint;
    // Both muzzles could pass the distance check while holding the same spot; differing x values
    // show that each gun fills its own entry.
    EXPECT_NE(sw->muzzle[0].x, sw->muzzle[1].x) << "the rotary gun's muzzle and the energy gun's";
    // Both robots use one world here, with no Fresh between them, so the first is freed before the
    // second is made.
    TaskFree(scorchel);

    Task* morvask = Morvask();
    ASSERT_NE(morvask, nullptr);
    MorvaskWork* mw = MorvaskWorkOf(morvask);
    *static_cast<WmechBodyPoints*>(mw) = {};
    BossMorvaskDisp(morvask);
    // The distance check measures from w, which still points at the freed robot's work until this
    // line moves it on.
    w = morvask->work;
    for (const KwVector* p : {&mw->refPoint, &mw->nozzles[0], &mw->nozzles[MorvaskJetCount - 1], &mw->gunBase[0],
                              &mw->gunBase[1], &mw->muzzle[0], &mw->muzzle[1]})
        EXPECT_TRUE(near(*p, w)) << p - &mw->refPoint;
    // Still at the zero set before the draw, so the shared callback wrote no limb point for this
    // robot.
    EXPECT_EQ(mw->limbWorld[0].x, 0.0f) << "no limbs";
    TaskFree(morvask);
}

} // namespace
