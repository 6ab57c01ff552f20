// The real start-up enters stage 61, the first guard robot's arena, and the
// lead fights Scorchel: it waits through the intro, keeps moving through the
// passes, the salvos and the energy gun, whose target cursor chases it and
// whose shot bursts into a bomb on the floor, and strikes the weak point (the
// strike reaches the weak point's record, high on the robot's back where a
// run cannot reach) while the robot walks, then in the air after its shots.
// The last strike comes while it flies, so it crashes and the stage clears;
// it holds its result pose. A second fight ends with it wrecked where it stands.
#include "src/OBJECT/Object.h"
#include "src/BossWardmech/BossWardmech.h"
#include "src/boss/BossWork.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cmath>
#include <cstring>
#include <set>

namespace headlessstage61 {
namespace {

class HeadlessStage61Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter() {
        HeadlessControls controls;
        controls.stage = 61;
        controls.nullDevice = true;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && Boss(); }, 900));
        ASSERT_EQ(CurrentModuleRecord, &ScorchelModuleRecord);
        ASSERT_NE(LandCurrentTable, nullptr) << "the sample arena";
    }
    // The lead keeps running from side to side, away from the robot when near.
    void Move(int frame, const TaskWork* robot) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (!p || !robot) return;
        const float dx = p->position.x - robot->position.x, dz = p->position.z - robot->position.z;
        // The boss camera looks past the lead at the robot: the stick's sides
        // circle round it at full speed, its back and front keep the distance.
        const float d = std::sqrt(dx * dx + dz * dz);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, (frame / 240) % 2 ? 1.0f : -1.0f);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, d < 80.0f ? 0.5f : d > 150.0f ? -0.4f : 0.0f);
    }
    static Task* Boss() {
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->exec == BossScorchelExec) return t;
        return nullptr;
    }
    static bool BombOut() {
        Task* head = TaskLevelHeads[3];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, "BossWmechEBombExec") == 0 && !TaskIsDying(t)) return true;
        return false;
    }
    static void Strike(Task* boss) {
        ScorchelWork* sw = ScorchelWorkOf(boss);
        if (sw && sw->pit && sw->pit->work->collision) sw->pit->work->collision->flags |= ColliRecDamaged;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage61Run, ScorchelIsFoughtToItsCrashAndTheStageClears) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->health, 4.0f);
    EXPECT_EQ(PlayerControl[0], 0);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == ScorchelTakeOff; }, 600));
    EXPECT_EQ(PlayerControl[0], 1) << "the lead is free after the intro";

    std::set<int> modes;
    int frame = 0, crashAt = -1, clearAt = -1, cursorFrames = 0, bombFrames = 0, firstPassAimed = -1;
    float cursorToLead = 1e9f, highest = 0.0f;
    bool lost = false;
    int lastMode = 0;
    watch_ = [&] {
        ++frame;
        if (Boss() != boss) {
            lost = true;
            return;
        }
        TaskWork* w = boss->work;
        if (w->mode == ScorchelPass && lastMode != ScorchelPass && firstPassAimed < 0)
            firstPassAimed = (w->flags & ScorchelAimedPass) ? 1 : 0;
        lastMode = w->mode;
        modes.insert(w->mode);
        highest = std::fmax(highest, w->position.y);
        if (WmechTargetTask) {
            ++cursorFrames;
            const TaskWork* p = PlayerTaskWorks[0];
            const float dx = p->position.x - WmechTargetTask->work->position.x,
                        dz = p->position.z - WmechTargetTask->work->position.z;
            cursorToLead = std::fmin(cursorToLead, std::sqrt(dx * dx + dz * dz));
        }
        if (BombOut()) ++bombFrames;
        if (w->mode == ScorchelCrash && crashAt < 0) crashAt = frame;
        if (StageCleared && clearAt < 0) clearAt = frame;
        if (PlayerControl[0]) Move(frame, w);
        // One strike while it walks at full health; then one each time its
        // energy gun has fired (it hovers there); the last as its gun opens.
        const bool walking = w->mode == ScorchelWalk && w->subMode >= 2 && b->health >= 4.0f;
        const bool fired = w->mode == ScorchelEnergyGun && w->subMode == 4 && bombFrames > 0;
        const bool last = w->mode == ScorchelEnergyGun && w->subMode == 1 && b->health <= 1.0f;
        if (walking || fired || last) Strike(boss);
    };
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 15000));
    ASSERT_FALSE(lost) << "the fight went on to the end; restarts " << RestartCount << " at frame " << frame;
    ASSERT_GE(crashAt, 0) << "shot down in the air";
    EXPECT_EQ(clearAt - crashAt, 240) << "the crash lasts 240 frames";
    for (int m : {ScorchelTakeOff, ScorchelPass, ScorchelTurn, ScorchelRackLanding, ScorchelSalvo, ScorchelWalk,
                  ScorchelEnergyGun, ScorchelHurtOnFoot, ScorchelHurtInAir, ScorchelCrash})
        EXPECT_TRUE(modes.count(m)) << "mode " << m;
    EXPECT_FALSE(modes.count(ScorchelWreck));
    EXPECT_EQ(firstPassAimed, 0) << "the first pass at full health is plain";
    EXPECT_GT(cursorFrames, 300) << "the energy gun's cursor hunted";
    EXPECT_LT(cursorToLead, 20.0f) << "and came close to the running lead";
    EXPECT_GT(bombFrames, 30) << "its shot burst into a bomb";
    EXPECT_GT(highest, 9.0f) << "it flew";
    EXPECT_EQ(WmechTargetTask, nullptr) << "the crash freed the cursor and its global";
    EXPECT_EQ(PlayerControl[0], 0) << "the lead stops at the clear";
    ASSERT_TRUE(FramesUntil([] { return ResultRunning == 1; }, 600));
    Frames(3);
    ASSERT_EQ(Boss(), boss);
    EXPECT_FLOAT_EQ(boss->work->position.x, 0.0f);
    EXPECT_FLOAT_EQ(boss->work->position.z, 40.0f);
    EXPECT_EQ(boss->work->rotation[1] & 0xFFFF, 0xA000);
}

TEST_F(HeadlessStage61Run, AStrikeOnTheGroundAtLastHealthWrecksIt) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == ScorchelTakeOff; }, 600));
    b->health = 1.0f;
    int frame = 0, wreckAt = -1, clearAt = -1, shots = 0;
    watch_ = [&] {
        ++frame;
        if (Boss() != boss) return;
        if (boss->work->mode == ScorchelEnergyGun && boss->work->subMode == 2) ++shots;
        if (boss->work->mode == ScorchelWreck && wreckAt < 0) wreckAt = frame;
        if (StageCleared && clearAt < 0) clearAt = frame;
        if (PlayerControl[0]) Move(frame, boss->work);
    };
    // Three shots at the last health, one pass, then it lands with twelve missiles.
    ASSERT_TRUE(FramesUntil([boss] { return Boss() != boss || boss->work->mode == ScorchelSalvo; }, 6000));
    ASSERT_EQ(Boss(), boss) << "restarts " << RestartCount;
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(b->bytes[1], 12);
    Strike(boss);
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0; }, 600));
    ASSERT_GE(wreckAt, 0);
    EXPECT_EQ(clearAt - wreckAt, 330) << "90 frames of explosions, 240 of collapse";
}

} // namespace
} // namespace headlessstage61
