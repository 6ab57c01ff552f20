// The guard robots' energy gun and its weapons driven through the task system
// under a test robot at level 3: the charge's growth and fade, the shot's
// landing, the bomb's timing and its hold on the cursor's in-flight flag, and
// the target cursor's chase, spin and red light.
#include "src/boss/Wmech.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The task list is a ring, so the walk ends when it comes back to the head, and an empty level
// gives null at once. A task that has ended may still be linked with its exec set to TaskFree; it
// is passed over, so a hit means the task is still running.
Task* FindLevel(int level, const char* name) {
    Task* head = TaskLevelHeads[level];
    for (Task* t = head; t;) {
        if (t->name && std::strcmp(t->name, name) == 0 && t->exec != TaskFree) return t;
        t = t->next;
        if (t == head) break;
    }
    return nullptr;
}

// Matches by exec, so a child that has changed to TaskFree no longer counts. A null parent gives
// null.
Task* FindChild(Task* parent, TaskFunc exec) {
    Task* head = parent ? parent->child : nullptr;
    for (Task* t = head; t;) {
        if (t->exec == exec) return t;
        t = t->next;
        if (t == head) break;
    }
    return nullptr;
}

struct WmechEnergyTest : ::testing::Test {
    TaskWork player{};
    TaskWork* savedPlayer = nullptr;
    Task* robot = nullptr;
    // A member and not a local, so that its address stays valid while a gun lives across frames.
    KwVector muzzle = {0.0f, 20.0f, 0.0f};
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        savedPlayer = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player;
        robot = TaskCreateWithWork(3, "WmechEnergyRobot", EmptyFunc, TaskWithWork);
        ASSERT_NE(robot, nullptr);
    }
    void TearDown() override {
        // The tasks go first, while the player record and the muzzle whose addresses they were
        // given still exist. Freeing a cursor can also write LightPlayer, so that is reset
        // afterwards.
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = savedPlayer;
        LightPlayer[0] = 0;
        GameFreeze = 0;
    }
    void Frames(int n) {
        // Only the tasks of level 3 run here. The collision pass is not part of it; a test that
        // needs hits calls ColliUpdate itself.
        for (int i = 0; i < n; ++i) TaskRunLevel(3);
    }
};

TEST_F(WmechEnergyTest, TheChargeGrowsToItsFullRadiusAndFadesWhenFiredEarly) {
    Task* gun = WmechEgunCreate(robot, &muzzle, robot->work->rotation);
    ASSERT_NE(gun, nullptr);
    Task* charge = WmechEgunCharge(gun);
    ASSERT_NE(charge, nullptr);
    EXPECT_FLOAT_EQ(charge->work->scale.x, WmechChargeStart);
    Frames(294);
    EXPECT_LT(charge->work->scale.x, 3.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(charge->work->scale.x, 3.0f) << "295 frames to the full radius";
    Frames(20);
    EXPECT_FLOAT_EQ(charge->work->scale.x, 3.0f) << "held there";

    // Fired at radius 2.05 it fades by 0.1 a frame and goes below 1.0 on the eleventh.
    TaskFreeChildren(gun);
    Frames(1);
    struct Case {
        int grown, framesToRemoval;
    };
    // From 2.05 after 200 frames to 3.0 after 295 the radius gains 0.01 a frame. A charge grown
    // for 100 frames is therefore at 1.05, and its first fading step takes it to 0.95, below the
    // limit.
    for (const Case& c : {Case{200, 11}, Case{100, 1}}) {
        WmechEgunReload(gun);
        Task* next = WmechEgunCharge(gun);
        ASSERT_NE(next, nullptr);
        Frames(c.grown);
        std::int32_t flag = 0;
        const TaskVector target = {100.0f, 0.0f, 0.0f};
        WmechEgunFire(gun, &flag, &target);
        EXPECT_EQ(flag, 1);
        // The gun lets go of the charge at once, though it still fades as a child of the gun. From
        // here on it is followed through next.
        EXPECT_EQ(WmechEgunCharge(gun), nullptr);
        EXPECT_EQ(next->work->mode, 2);
        int frames = 0;
        // Only the pointer is compared, so next is not read once the charge is gone. The cap of 50
        // keeps a charge that never fades from hanging the test.
        while (FindChild(gun, WmechEChargeExec) == next && frames < 50) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToRemoval) << "grown " << c.grown;
        // Fire was given the address of flag, so the gun's children are cleared while flag is
        // still in scope, and the next case starts with an empty gun.
        TaskFreeChildren(gun);
        Frames(1);
    }
}

TEST_F(WmechEnergyTest, AShotWithinReachLandsInTwoFramesAndWaitsThere) {
    Task* gun = WmechEgunCreate(robot, &muzzle, robot->work->rotation);
    ASSERT_NE(gun, nullptr);
    const TaskVector start = {0.0f, 20.0f, 0.0f};
    // The offset (6, 0, 8) is 10 long, just one step of a shot at full speed, so this is the limit
    // case for landing.
    const TaskVector near = {6.0f, 20.0f, 8.0f};
    Task* shot = WmechEShotCreate(gun, &start, &near, nullptr);
    ASSERT_NE(shot, nullptr);
    Frames(1);
    EXPECT_NEAR(shot->work->position.x, 3.0f, 1e-4f) << "half the way first";
    EXPECT_NEAR(shot->work->position.z, 4.0f, 1e-4f);
    Frames(1);
    EXPECT_NEAR(shot->work->position.x, 6.0f, 1e-4f) << "then on the point";
    EXPECT_NEAR(shot->work->position.z, 8.0f, 1e-4f);
    Frames(5);
    EXPECT_NEAR(shot->work->position.x, 6.0f, 1e-4f) << "waiting there";
    EXPECT_NE(FindLevel(3, "BossWmechEBeamCExec"), nullptr) << "its beam";

    // A far target: ten a frame, homing in.
    const TaskVector far = {0.0f, 0.0f, 200.0f};
    // The target is about 201 away and five frames cover about 50, so the shot stays far from
    // landing during the whole loop.
    Task* homing = WmechEShotCreate(gun, &start, &far, nullptr);
    ASSERT_NE(homing, nullptr);
    for (int i = 0; i < 5; ++i) {
        const TaskVector before = homing->work->position;
        Frames(1);
        const float dx = homing->work->position.x - before.x, dy = homing->work->position.y - before.y,
                    dz = homing->work->position.z - before.z;
        // Ten along a blend of the old heading and the target's: a little short while turning.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 10.0f, 0.05f) << i;
    }
}

TEST_F(WmechEnergyTest, TheBombGrowsHoldsAndFadesAndFreesOnlyItsOwnCursorsFlag) {
    Task* cursor = WmechTargetCreate(robot, &player.position, 2.0f);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(WmechTargetTask, cursor);
    WmechTargetWork* t = WmechTargetWorkOf(cursor);
    // No shot was fired, so the flag is raised by hand to let the bomb's end be seen clearing it.
    t->inFlight = 1;
    const TaskVector at = {10.0f, 0.0f, 10.0f};
    Task* bomb = WmechEBombCreate(&at, WmechTargetHandle(&t->inFlight));
    ASSERT_NE(bomb, nullptr);
    int grow = 0, hold = 0, fade = 0;
    bool torus = false, pillar = false;
    while (FindLevel(3, "BossWmechEBombExec") && grow + hold + fade < 200) {
        // The phase is read before the frame runs, so the frame that changes it still counts for
        // the phase it began in. The loop condition has already found the bomb alive, which makes
        // these reads valid.
        const bool growing = bomb->work->mode == 0;
        const bool holding = !growing && bomb->work->timer > 0;
        Frames(1);
        (growing ? grow : holding ? hold : fade) += 1;
        // Both are latched, because either effect may end before the bomb does.
        torus = torus || FindLevel(3, "BossWmechETorusExec");
        pillar = pillar || FindLevel(3, "BossWmechEHasiraExec");
    }
    Frames(1);
    EXPECT_EQ(grow, 8);
    EXPECT_EQ(hold, 30);
    EXPECT_NEAR(fade, 21, 1);
    EXPECT_TRUE(torus && pillar) << "the wave and the pillar";
    EXPECT_EQ(t->inFlight, 0) << "the bomb's end frees the cursor";

    // A bomb of an old cursor leaves a newer cursor's flag alone.
    t->inFlight = 1;
    WmechEBombCreate(&at, WmechTargetHandle(&t->inFlight));
    // The bomb still runs with a handle to this cursor. After this t must not be used; the new
    // cursor's work is fetched afresh.
    TaskFree(cursor);
    Frames(1);
    EXPECT_EQ(WmechTargetTask, nullptr) << "the freed cursor clears its global";
    Task* next = WmechTargetCreate(robot, &player.position, 2.0f);
    ASSERT_NE(next, nullptr);
    WmechTargetWorkOf(next)->inFlight = 1;
    // Growing, holding and fading take about 8 + 30 + 21 = 59 frames, so 80 outlast the old bomb.
    Frames(80);
    EXPECT_EQ(FindLevel(3, "BossWmechEBombExec"), nullptr);
    EXPECT_EQ(WmechTargetWorkOf(next)->inFlight, 1);
}

TEST_F(WmechEnergyTest, TheCursorClosesInOnThePlayerAndStandsWhileAShotFlies) {
    player.position = {0.0f, 0.0f, 0.0f};
    Task* cursor = WmechTargetCreate(robot, &player.position, 2.0f);
    ASSERT_NE(cursor, nullptr);
    cursor->work->position = {100.0f, 0.0f, 0.0f};
    float last = 100.0f;
    int far = 0, near = 0;
    for (int i = 0; i < 60 && cursor->work->position.x > 0.0f; ++i) {
        Frames(1);
        const float step = last - cursor->work->position.x;
        // Ten steps of 1.94 lead from 100 to 80.6, still above 80, so the eleventh is slow too and
        // ends at 78.66. Then 39 steps of 2 reach 0.66, and the last, shorter step lands on 0 and
        // is not measured.
        if (last > 80.0f) {
            EXPECT_NEAR(step, 1.94f, 1e-3f);
            ++far;
        } else if (last > 2.0f) {
            EXPECT_NEAR(step, 2.0f, 1e-3f);
            ++near;
        }
        last = cursor->work->position.x;
    }
    EXPECT_FLOAT_EQ(cursor->work->position.x, 0.0f) << "lands on the player";
    EXPECT_EQ(far, 11);
    EXPECT_GT(near, 30);
    EXPECT_EQ(WmechTargetClose(cursor), 1);
    EXPECT_TRUE(cursor->work->flags & WmechTargetClosed);

    // A shot in flight: the cursor stands, spins fast and cannot be closed.
    cursor->work->flags = 0;
    WmechTargetWork* t = WmechTargetWorkOf(cursor);
    t->inFlight = 1;
    // Moved away so that a cursor still chasing would leave x = 0.
    player.position = {50.0f, 0.0f, 0.0f};
    const float frame = t->frame;
    Frames(3);
    EXPECT_FLOAT_EQ(cursor->work->position.x, 0.0f);
    // Three frames at 0.6 make 1.8 on a counter that wraps at 3. Adding 3 keeps the difference
    // positive after a wrap: from 2.0 to 0.8 gives -1.2 + 3 = 1.8.
    EXPECT_NEAR(std::fmod(t->frame - frame + 3.0f, 3.0f), std::fmod(1.8f, 3.0f), 1e-3f);
    EXPECT_EQ(WmechTargetClose(cursor), 0);
    EXPECT_FALSE(cursor->work->flags & WmechTargetClosed);

    // Freed while player 1 stands lit inside: the light goes back to entry 0.
    LightPlayer[0] = 4;
    TaskFree(cursor);
    Frames(1);
    EXPECT_EQ(LightPlayer[0], 0);
    EXPECT_EQ(WmechTargetTask, nullptr);
}

// The shot flies to the cursor's point and bursts there on the cursor.
TEST_F(WmechEnergyTest, AShotBurstsIntoABombOnItsCursor) {
    // The player stands off the cursor, so the cursor would move if the flag did not hold it.
    player.position = {120.0f, 0.0f, 60.0f};
    Task* cursor = WmechTargetCreate(robot, &player.position, 2.0f);
    ASSERT_NE(cursor, nullptr);
    cursor->work->position = {60.0f, 0.0f, 0.0f};
    WmechTargetWork* t = WmechTargetWorkOf(cursor);
    Task* gun = WmechEgunCreate(robot, &muzzle, robot->work->rotation);
    ASSERT_NE(gun, nullptr);
    WmechEgunFire(gun, &t->inFlight, &cursor->work->position);
    EXPECT_EQ(t->inFlight, 1);
    int frames = 0;
    while (!FindLevel(3, "BossWmechEBombExec") && frames < 60) {
        Frames(1);
        // Run once a frame, after the tasks have moved.
        ColliUpdate();
        ++frames;
    }
    // The cursor is about 63 from the muzzle point, some seven frames at ten a frame; 30 leaves
    // room for the turn.
    EXPECT_LT(frames, 30) << "the shot reached the cursor";
    EXPECT_EQ(FindChild(gun, WmechEShotExec), nullptr) << "and ended there";
    EXPECT_FLOAT_EQ(cursor->work->position.x, 60.0f) << "the cursor stood while the shot flew";
}

TEST_F(WmechEnergyTest, TheGunNeedsItsRobotAndMuzzle) {
    EXPECT_EQ(WmechEgunCreate(nullptr, &muzzle, robot->work->rotation), nullptr);
    EXPECT_EQ(WmechEgunCreate(robot, nullptr, robot->work->rotation), nullptr);
    EXPECT_EQ(WmechTargetCreate(nullptr, &player.position, 2.0f), nullptr);
    EXPECT_EQ(WmechTargetClose(nullptr), 0);
    std::int32_t flag = 0;
    WmechEgunFire(nullptr, &flag, &player.position);
    // A shot that was never made must not raise the flag, or a cursor would stand waiting for a
    // bomb that never comes.
    EXPECT_EQ(flag, 0);
}

} // namespace
