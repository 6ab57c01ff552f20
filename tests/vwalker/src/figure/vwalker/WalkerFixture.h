#pragma once
// A walker loaded as a stage loads it, on the sample tree and the sample data
// library's test land, stepped as a stage steps it; and test enemies (a task
// with the common enemy record and one shape in an enemy collision list).
#include "src/figure/vwalker/VWalker.h"
#include "tests/support/FamilyFixture.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cstring>

namespace walkertest {

// What the walker asked of its effects (the effects themselves live above the
// walkers; these tests see the calls through recording hooks).
struct WalkerEffectCalls {
    int bullets, bursts, beams, launches, gauges;
};
inline WalkerEffectCalls WalkerCalls = {};
inline void WalkerRecordEffectCalls() {
    WalkerCalls = {};
    WalkerEffectHooks = {};
    WalkerEffectHooks.bullet = [](Task*, const KwVector*, const KwVector*) -> Task* {
        ++WalkerCalls.bullets;
        return nullptr;
    };
    WalkerEffectHooks.homingShots = [](Task*, int, const KwVector*, const KwVector*) { ++WalkerCalls.bursts; };
    WalkerEffectHooks.bigBeam = [](int) { ++WalkerCalls.beams; };
    WalkerEffectHooks.launchPuff = [](int, const KwVector*, const KwVector*) { ++WalkerCalls.launches; };
    WalkerEffectHooks.healthGauge = [](int) { ++WalkerCalls.gauges; };
}

class WalkerFixture : public familytest::FamilyFixture {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        VWalkerConnect();
        ASSERT_NO_FATAL_FAILURE(LoadTestLand());
        ClearButtons();
        DemoMode = 0;
        FrozenPlayersMask = 0;
        VictoryPoseMask = 0;
        GameFrameCount = 100;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        CharacterCostume[0] = CharacterCostume[1] = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        SpecialAttackNotice[0] = SpecialAttackNotice[1] = 0;
        WalkerRecordEffectCalls();
    }
    void TearDown() override {
        FreeTestLand();
        TwoPlayerMode = 0;
        DemoMode = 0;
        PlayerWalkerRefillHook = nullptr;
        PlayerWalkerLockOnHook = nullptr;
        WalkerEffectHooks = {};
        PlayerTest::TearDown();
    }
    void Load(void (*loader)(int), int slot = 0) {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        loader(slot);
        ASSERT_NE(PlayerTasks[slot], nullptr);
        Take(slot);
    }
    void Take(int slot) {
        task_ = PlayerTasks[slot];
        w_ = task_->work;
        ww_ = WalkerWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
    }
    // One logic update (tasks, collision pass, land), then the display of the
    // walker on the null device so the next update reads fresh hardpoints.
    // The button edges last this update only.
    void Update(float strength = 0.0f, Angle angle = 0) {
        StepWorld(strength, angle);
        ++GameFrameCount;
        if (task_ && task_->display && PlayerTasks[ww_->playerNumber] == task_) task_->display(task_);
        JumpPressed[0] = ActionPressed[0] = 0;
        PadStates[0].pressed = 0;
    }
    // Frees the players (and what hangs below them) but keeps the land.
    void FreePlayers() {
        for (Task*& t : PlayerTasks)
            if (t) TaskFree(t);
        for (const char* name : {"WalkerTimeSubtractingTask", "VWalker2PSpecialMan", "VWalker2PLaserMan"})
            for (int level = 0; level < TaskLevelCount; ++level)
                while (Task* t = FindTask(level, name)) TaskFree(t);
        PlayerSystemInit();
        task_ = nullptr;
    }
    static Task* FindTask(int level, const char* name) {
        Task* const head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, name) == 0) return t;
        return nullptr;
    }
    void Settle(int limit = 240) {
        for (int i = 0; i < limit && !(w_->flags & 0x3); ++i) Update();
        for (int i = 0; i < 5; ++i) Update();
    }

    // A test enemy: a task with the common enemy record and one sphere in
    // collision list `list` (2 enemies, 3 boss bodies), registered every update.
    struct TestEnemy {
        Task* task;
        EnemyWork* enemy;
    };
    static void TestEnemyExec(Task* task) {
        if (task->work && task->work->collision) ColliRegister(task);
    }
    TestEnemy MakeEnemy(const KwVector& at, int list = 2, std::uint8_t objectClass = 0) {
        Task* t = TaskCreateWithWork(2, "TestEnemy", TestEnemyExec, TaskWithWork);
        t->work->position = {at.x, at.y, at.z};
        EnemyWork* e = EnemyWorkInit(t);
        t->destructor = EnemyDestructor;
        t->work->objectClass = objectClass;
        static const CollisionShape shape = {0, ColliFormSphere, 0x70, 0x00, 0x400, {0.0f, 0.0f, 0.0f},
                                             5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
        ColliInit(t, &shape, 1, list);
        return {t, e};
    }
    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    WalkerWork* ww_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

} // namespace walkertest
