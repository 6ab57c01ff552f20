#pragma once
// What the stage 30 tests share: the clean world of the stage-module tests, and
// the globals a stage 30 start changes put back afterwards.
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

namespace stage30test {

class Stage30World : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        stage42test::ResetWorld();
        Stage30BurstCount = 0;
        Stage30BgTask = nullptr;
        EfCrash3DTuning = EfCrashDefaultTuning;
        BgmDeferredName[0] = '\0';
        FogCurrent = {};
    }
    // The background task as the start makes it, without the rest of the start.
    static Task* Background() {
        Task* task = TaskCreateWithWork(1, "BgExec", BgExec, TaskWithWork);
        if (task) {
            task->destructor = Stage30BgExecFree;
            Stage30BgTask = task;
        }
        return task;
    }
    static int Bursts() { return static_cast<int>(stage42test::TasksNamed(2, "ObjectBurst").size()); }
};

using stage42test::Player;

} // namespace stage30test
