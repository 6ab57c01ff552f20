/*
 * Turns vibration requests of players into one timed task per port. VibRequest and
 * VibRequestByTime ask VibPortFor whether the player may vibrate, bring power and frequency into
 * range and pass a mode and length to VibTaskRequest, which creates the port's task or refills the
 * running one. VibTask then counts updates, starts the motors and frees itself, and VibTaskEnd
 * stops them and clears the port's entry in VibPortTasks.
 */
#include "src/misc/Misc.h"

#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include "platform/input/Controllers.h"

std::int32_t PlayerControllerId[2] = {0, 1};
Task* VibPortTasks[4] = {nullptr, nullptr, nullptr, nullptr};

namespace {

int VibNoGardenAreaChange() { return 0; }

} // namespace

// Starts with a function that returns 0, so VibTask can call it without a null test.
int (*VibGardenAreaChangePendingHook)() = VibNoGardenAreaChange;

namespace {

constexpr std::int32_t VibPortTable[4] = {0, 1, 2, 3};

// 0 stays 0. Because 1 and -1 become 2 and -2, a pulse from VibRequest, which lasts |power| - 1,
// gets at least 1 for a nonzero power.
int VibClampPower(int power) {
    if (power > 7) power = 7;
    if (power < -7) power = -7;
    if (power == 1) power = 2;
    if (power == -1) power = -2;
    return power;
}

int VibClampFrequency(int frequency) {
    if (frequency > 59) return 59;
    if (frequency < 15) return 15;
    return frequency;
}

// The port of a player, or -1 when the request is refused.
int VibPortFor(int player) {
    if (DemoMode != 0 || !VibrationOn || SaveStatus == 1) return -1;
    if (player < 0 || player > 1) return -1;
    if (!TwoPlayerMode && player != 0 && !StageIsGarden(static_cast<std::int16_t>(StageNumber))) return -1;
    const std::int32_t id = PlayerControllerId[player];
    if (id < 0 || id > 3) return -1;
    return VibPortTable[id];
}

VibWork* VibWorkOf(Task* task) { return static_cast<VibWork*>(task->userData.pointer); }

// Stops the controller that a port maps to (a port always reaches the pad that
// drives its record).
void VibStopPort(int port) {
    if (VKCController* controller = VibrationPortController(port)) controller->StopVibration();
}

void VibTaskEnd(Task* task) {
    VibWork* work = VibWorkOf(task);
    if (!work) return;
    const int port = work->port;
    // Only the task the port still names may stop the motors; the work is released either way.
    if (port >= 0 && port < 4 && VibPortTasks[port] == task) {
        VibPortTasks[port] = nullptr;
        if (work->mode == 3) {
            PadVibrate(port, 0, 0, 0);
        } else {
            VibStopPort(port);
        }
    }
    MemFree(work, __FILE__, __LINE__);
    task->userData.pointer = nullptr;
}

void VibTask(Task* task) {
    VibWork* work = VibWorkOf(task);
    if (!work || !task->auxWork || SaveStatus == 1 ||
        (StageIsGarden(static_cast<std::int16_t>(StageNumber)) && VibGardenAreaChangePendingHook())) {
        TaskFree(task);
        return;
    }
    // VibTaskRequest sets this to 0, so the motors start on the second run. With a duration of 3,
    // frames is 4 and the run that finds 5 ends the task, four runs after the start.
    std::uint32_t& counter = task->auxWork->words[1];
    if (counter == 1) {
        const std::int32_t level = VibLevel(work->power);
        PadVibrate(work->port, 1, level, level);
    }
    if (static_cast<std::int32_t>(counter) > work->frames) {
        TaskFree(task);
        return;
    }
    ++counter;
}

} // namespace

std::int32_t VibLevel(int power) { return static_cast<std::int32_t>(static_cast<double>(power) / 7.0 * 32767.0); }

void VibTaskRequest(int port, int mode, int power, int frequency, int argument, int duration) {
    if (port < 0 || port > 3) return;
    Task* task = VibPortTasks[port];
    if (!task) {
        task = TaskCreate(0, VibTask, "VibTask");
        if (!task) return;
        task->auxWork = TaskAllocWork4();
        auto* work = static_cast<VibWork*>(MemCalloc(1, sizeof(VibWork), __FILE__, __LINE__));
        if (!task->auxWork || !work) {
            // VibTaskEnd is not set yet, so the work must be released here.
            if (work) MemFree(work, __FILE__, __LINE__);
            TaskFree(task);
            return;
        }
        task->userData.pointer = work;
        task->destructor = VibTaskEnd;
        VibPortTasks[port] = task;
    }
    VibWork* work = VibWorkOf(task);
    work->port = static_cast<std::int8_t>(port);
    work->mode = static_cast<std::uint8_t>(mode);
    work->power = static_cast<std::int8_t>(power);
    work->frequency = static_cast<std::uint8_t>(frequency);
    work->argument = argument;
    work->frames = duration + 1;
    // Restarts the count for a task that was already running too, so the motors are set again with
    // the new power.
    task->auxWork->words[1] = 0;
}

void VibRequest(int player, int duration, int frequency, int power) {
    const int port = VibPortFor(player);
    if (port < 0) return;
    power = VibClampPower(power);
    frequency = VibClampFrequency(frequency);
    int mode = 2;
    if (duration > 255) {
        duration = 255;
    } else if (duration <= 0) {
        mode = 1;
        // A power of -5 gives a pulse of 4.
        duration = (power < 0 ? -power : power) - 1;
    }
    VibTaskRequest(port, mode, power, frequency, 0, duration);
}

void VibRequestByTime(int player, int power, int frequency, int time) {
    const int port = VibPortFor(player);
    if (port < 0) return;
    power = VibClampPower(power);
    frequency = VibClampFrequency(frequency);
    // Power 4, frequency 20 and time 40 give 800 / 16 = 50, and then 255 / 50 = 5 as the argument.
    // A zero power skips the division.
    int length = power != 0 ? frequency * time / (power * 4) : 1;
    if (length < 1) length = 1;
    VibTaskRequest(port, 3, power, frequency, 255 / length, length);
}

// Goes straight to the controllers, past the refusals of VibPortFor, so it also works with
// vibration switched off; the tasks stay and end by their own count.
void VibStopAll() {
    for (int player = 0; player < 2; ++player) {
        const std::int32_t id = PlayerControllerId[player];
        if (id >= 0 && id <= 3) VibStopPort(VibPortTable[id]);
    }
}
