/*
 * Spreads a run of vibration requests over time with a small task that ends itself. TaVibCreate
 * packs the settings into the task's work, and TaVibExec makes one request at the start of each
 * period.
 */
#include "src/stg24_Turbane/TaVib.h"

#include "src/misc/Misc.h"

#include <algorithm>

Task* TaVibCreate(int strength, int pulses, int period, int length) {
    Task* t = TaskCreateWithWork(3, "TaVibExec", TaVibExec, TaskWithWork);
    if (!t) return nullptr;
    if (!t->work) {
        TaskFree(t);
        return nullptr;
    }
    TaskWork* w = t->work;
    // Mode = port, sub-mode = pulses left, id = period, timer = updates left
    // in this period, angle X = length, the spare word = strength.
    w->mode = 0;
    w->subMode = static_cast<std::uint8_t>(std::clamp(pulses, 0, 255));
    // At least 1, because the timer is lowered before it is tested and a 0 would wrap.
    w->id = static_cast<std::uint8_t>(std::clamp(period, 1, 255));
    w->timer = w->id;
    w->rotation[0] = length;
    t->userData.word = strength;
    return t;
}

void TaVibExec(Task* task) {
    TaskWork* w = task->work;
    // Reached when the pulse count was clamped to 0: the task ends without a request.
    if (w->subMode == 0) {
        task->exec = TaskFree;
        return;
    }
    if (w->timer == w->id) VibRequest(w->mode, w->rotation[0], 0, static_cast<int>(task->userData.word));
    if (--w->timer == 0) {
        --w->subMode;
        w->timer = w->id;
        if (w->subMode == 0) task->exec = TaskFree;
    }
}
