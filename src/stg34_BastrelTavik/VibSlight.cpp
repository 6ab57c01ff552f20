/*
 * Runs a task that sends timed vibration requests from settings in its TaskWork and then ends
 * itself.
 */
#include "src/stg34_BastrelTavik/VibSlight.h"

#include "src/misc/Misc.h"

void VibSlightExec(Task* task) {
    const TaskWork* w = task->work;
    if (!w) {
        task->exec = TaskFree;
        return;
    }
    // Kept at 1 or more because it divides below.
    const std::int32_t period = w->rotation[1] < 1 ? 1 : w->rotation[1];
    std::intptr_t& count = task->userData.word;
    if (count % period == 0) VibRequest(w->id, 0, w->rotation[0], w->timer);
    ++count;
    // Tested after the increment: 90 / 30 reaches the 3 pulses.
    if (count / period >= w->rotation[2]) task->exec = TaskFree;
}

Task* VibSlightCreate(int player) {
    Task* task = TaskCreateWithWork(2, "VibSlightExec", VibSlightExec, TaskWithWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->id = static_cast<std::uint8_t>(player);
    w->timer = 2;
    w->rotation[0] = 20;
    w->rotation[2] = 3;
    w->rotation[1] = 30;
    task->userData.word = 0;
    return task;
}
