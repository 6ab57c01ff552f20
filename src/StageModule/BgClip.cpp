/*
 * Gives a stage a task that sets which land blocks a screen shows: BgClipCreate stores the stage's
 * rule in the task's auxWork, and BgClipExec calls it for each screen in play to fill
 * LandBlockMask.
 */
#include "src/StageModule/BgClip.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

namespace {

struct BgClipView {
    BgClipRule rule;
};

} // namespace

Task* BgClipCreate(BgClipRule rule) {
    Task* task = TaskCreateWithWork(0, "BgClip", BgClipExec, TaskWithWork | TaskWithAuxWork);
    if (!task) return nullptr;
    // A task lacking either work is freed, so callers get null and not a half-built task.
    if (!task->work || !task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    TaskWorkView<BgClipView>(task->auxWork)->rule = rule;
    return task;
}

void BgClipExec(Task* task) {
    const BgClipRule rule = task->auxWork ? TaskWorkView<BgClipView>(task->auxWork)->rule : nullptr;
    if (!rule) return;
    const int screens = TwoPlayerMode ? 2 : 1;
    for (int screen = 0; screen < screens; ++screen) {
        // A screen whose camera is not up yet keeps its mask.
        const CameraView* view = CameraViews[screen];
        if (view) LandBlockMask[screen] = rule(screen, view->pos);
    }
}
