// Stage 49's fog task: per drawn screen, the underwater fog and the debris
// while the camera is below the surface under it, fog off and locked above.
#include "src/stg49_Deepsulve2P/Stage49.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/task/Task.h"
#include "tests/support/RefusedAllocation.h"

#include <gtest/gtest.h>

namespace {

// Calls the fog task's display routine by hand for a chosen camera position, then reads the result
// from the global fog settings, the task's sub mode and the debris task's mode. SetUp replaces one
// camera slot, the screen hook and the stage's fog record before it creates the tasks. TearDown
// frees the tasks first and then puts back the saved camera, hook and fog settings. The second
// test covers creation when memory for the work is refused.
class DeepsulveFog : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        SuimenLevel = 0;
        saved_ = CameraViews[0];
        // The global slot now points into the fixture itself, so TearDown has to restore it before
        // this object is destroyed.
        CameraViews[0] = &view_;
        // The first screen is the one drawn, whatever a game run left behind.
        savedScreen_ = TaskHooks.currentScreen;
        TaskHooks.currentScreen = nullptr;
        fog_ = kwFogSettings();
        // The stage fog: linear, near 10, far 400.
        Stage49FogRecord = {};
        Stage49FogRecord.flags = 0x00030002u;
        Stage49FogRecord.farZ = 400.0f;
        Stage49FogRecord.nearZ = 10.0f;
        Stage49FogRecord.green = 0x48;
        task_ = StageFogTaskCreate(DeepsulveFogDisp, &Stage49FogTask);
        ASSERT_NE(task_, nullptr);
        ASSERT_EQ(Stage49FogTask, task_);
        debris_ = TaskCreate(1, EmptyFunc, "MizugomiExec");
        // This task is made without going through the stage's own creation, so it gets its work
        // block here; the checks read work->mode.
        debris_->work = TaskAllocData1();
        Stage49DebrisTask = debris_;
    }
    void TearDown() override {
        // The debris handle was set by hand and is emptied by hand, before the free leaves it
        // dangling. The fog handle is left alone on purpose, because the check below expects the
        // task's destructor to empty it.
        Stage49DebrisTask = nullptr;
        TaskFreeAll();
        EXPECT_EQ(Stage49FogTask, nullptr) << "the task's destructor clears its handle";
        CameraViews[0] = saved_;
        TaskHooks.currentScreen = savedScreen_;
        kwFogSettings() = fog_;
    }
    void DrawAt(float x, float y, float z) {
        ASSERT_NE(task_, nullptr);
        view_.pos = {x, y, z};
        task_->display(task_);
    }
    CameraView view_ = {};
    CameraView* saved_ = nullptr;
    std::int32_t (*savedScreen_)() = nullptr;
    KwFogSettings fog_ = {};
    Task* task_ = nullptr;
    Task* debris_ = nullptr;
};

TEST_F(DeepsulveFog, UnderTheSurfaceTheFogAndDebrisAtItOrWithoutABoxFogOffAndLocked) {
    const KwVector probe = {0.0f, 0.0f, 150.0f};
    // The height is asked from the water itself, and the cases are offsets from it: h - 1 is
    // under, while h exactly already counts as above.
    const float h = SuimenGetHeight(&probe);
    ASSERT_GT(h, SuimenNoWater) << "the basin has a surface box at the top level";
    const struct {
        const char* what;
        KwVector eye;
        bool under;
    } cases[] = {
        {"below the surface", {0.0f, h - 1.0f, 150.0f}, true},
        {"exactly at the surface", {0.0f, h, 150.0f}, false},
        {"below the surface's height but over no box", {100000.0f, h - 50.0f, 100000.0f}, false},
        {"below again", {0.0f, h - 80.0f, 150.0f}, true},
    };
    // The order matters: one task runs through all the cases, so the last one shows that fog
    // locked by the two before it is unlocked and enabled again.
    for (const auto& c : cases) {
        DrawAt(c.eye.x, c.eye.y, c.eye.z);
        const KwFogSettings& fog = kwFogSettings();
        EXPECT_EQ(task_->work->subMode, c.under ? 1 : 0) << c.what;
        EXPECT_EQ(fog.lock, c.under ? 0 : 1) << c.what;
        EXPECT_EQ(debris_->work->mode, c.under ? 0 : 1) << c.what << ": the debris shows under water only";
        if (c.under) {
            EXPECT_EQ(fog.enable, 1) << c.what;
            EXPECT_FLOAT_EQ(fog.farZ, 400.0f) << c.what << ": the stage's fog record";
        }
    }
}

TEST_F(DeepsulveFog, AFogTaskWithoutItsWorkIsFreedAgainAndItsHandleStaysEmpty) {
    TaskFree(task_);
    // The fixture's pointer is stale after the free, so it is cleared to keep DrawAt's null check
    // meaningful.
    task_ = nullptr;
    ASSERT_EQ(Stage49FogTask, nullptr);
    // A non-null start value makes the later null check prove that the creation call really
    // returned null.
    Task* made = reinterpret_cast<Task*>(1);
    odytest::WithRefusedAllocation("task.c", sizeof(TaskWork), [&made] {
        made = StageFogTaskCreate(DeepsulveFogDisp, &Stage49FogTask);
    });
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(Stage49FogTask, nullptr);
}

} // namespace
