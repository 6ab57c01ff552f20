// Stage 14's iron bar: stage 13's bar with one instance per player in
// two-player play (player 2's twin made by the placed bar), effect 0 in the
// launch window, and the bar freeing itself once the stage is cleared.
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

namespace {
const IronBarStyle SkelvaneBarStyle = {"o_sx_ironbar", 0, true, true, skelvane::BarArc};
} // namespace

void SxIronBar(Task* task) {
    TaskWork* w = task->work;
    if (StageCleared) return;
    const bool placed = w->timer == 0;
    if (placed && ObjectRangeCheckDefault(task)) return;
    const std::int32_t rotation[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    if (!IronBarSetUp(task, &SkelvaneBarStyle)) return;
    if (!placed || !PlayerTasks[1]) return;
    // Player 2's twin: the same placement, no range of its own.
    if (Task* twin = TaskCreateChild(TaskWithWork, SxIronBar, task)) {
        TaskWork* t = twin->work;
        t->position = w->position;
        t->scale = w->scale;
        for (int i = 0; i < 3; ++i) t->rotation[i] = rotation[i];
        t->timer = 1;
    }
}
