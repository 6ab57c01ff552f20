// The guard-robot fight's voice commentary: an opening line with its
// follow-up, a line at the last hit point and one at the end, each started
// once the boss's health has come down to its trigger and after the line
// before it has ended.
#include "src/boss/Wmech.h"

#include "src/adx/Bgm.h"
#include "src/boss/BossWork.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

const WmechAdxRow WmechAdxTable[9] = {
    {2091, 2092, 10}, {2093, -1, 1}, {2094, -1, 0},  // Stompor
    {2103, 2092, 10}, {2104, -1, 1}, {2105, -1, 0},  // Scorchel
    {2098, 2092, 10}, {2099, -1, 1}, {2100, -1, 0},  // Morvask
};

namespace {

// TaskWork: mode 0..4, subMode the step (0..3), id the kind, timer; the
// voice channel in rotation[2]; the health watch in the user word.
std::int32_t& AdxChannel(TaskWork* w) { return w->rotation[2]; }

void WmechAdxDestruct(Task* task) { BossWatchClose(static_cast<std::int32_t>(task->userData.word)); }

// A channel counts as idle when its stream has stopped, ended or never ran;
// a line that got no channel counts as ended at once.
bool AdxChannelIdle(std::int32_t channel) {
    if (channel < 0 || channel > 2 || !MusicWork) return true;
    const std::int32_t s = MusicWork->voices[channel].lastStatus;
    return s == -1 || s == 0 || s == 5;
}

} // namespace

Task* WmechAdxCreate(std::uint8_t kind, const float* health) {
    if (kind > 2) {
        // Kinds beyond the table's three would read past it.
        RuntimeDiagnostic("guard robot: voice cues of kind %d are refused (0 to 2)\n", kind);
        return nullptr;
    }
    if (!health) return nullptr;
    Task* task = TaskCreateWithWork(3, "WmechAdxExec", WmechAdxExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    const std::int32_t watch = BossWatchOpen(health);
    if (watch < 0) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.word = watch;
    task->destructor = WmechAdxDestruct;
    TaskWork* w = task->work;
    w->mode = 0;
    w->subMode = 0;
    w->id = kind;
    w->timer = 5;
    AdxChannel(w) = -1;
    return task;
}

void WmechAdxExec(Task* task) {
    TaskWork* w = task->work;
    const float* health = BossWatchValue(static_cast<std::int32_t>(task->userData.word));
    if (!w || !health) {
        // The boss whose health this watched is gone.
        task->exec = TaskFree;
        return;
    }
    if (GameFreeze || MiniEventRunning) return;
    const int h = static_cast<int>(*health);
    const int kind = w->id;
    const WmechAdxRow& row = WmechAdxTable[kind * 3 + (w->subMode < 3 ? w->subMode : 2)];
    // A health that skipped past a trigger (2 straight to 0) still makes the
    // step due: a trigger at or above the health counts.
    const bool nextDue = w->subMode < 2 && WmechAdxTable[kind * 3 + w->subMode + 1].trigger >= h;
    switch (w->mode) {
    case 0:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->mode = 1;
        break;
    case 1:
        if (row.trigger == 10 || row.trigger >= h) {
            AdxChannel(w) = VoiceRequest(2, row.voice);
            w->mode = 2;
        }
        break;
    case 2:
        if (nextDue) {
            ++w->subMode;
            w->timer = 0;
            w->mode = 1;
        } else if (AdxChannelIdle(AdxChannel(w))) {
            w->timer = 15;
            w->mode = 3;
        }
        break;
    case 3:
        if (nextDue) {
            ++w->subMode;
            w->timer = 0;
            w->mode = 1;
        } else if (w->timer > 0) {
            --w->timer;
        } else {
            if (row.followUp > 0) VoiceRequest(3, row.followUp);
            ++w->subMode;
            w->timer = 0;
            w->mode = 1;
            if (w->subMode == 3) {
                w->timer = 90;
                w->mode = 4;
            }
        }
        break;
    default:
        if (w->timer == 0) task->exec = TaskFree;
        else --w->timer;
        break;
    }
}
