/*
 * Runs the task of VibSlightCreate frame by frame on level 2 and watches when it asks for
 * vibration and when it dies. The first test keeps the values the task is created with; the second
 * overwrites two of them before the first run. Neither has a fixture, so each clears the tasks
 * before creating its own and again at the end.
 */
#include "src/stg34_BastrelTavik/VibSlight.h"

#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VibSlight, PulsesOnFramesZeroThirtySixtyAndEndsAtNinety) {
    GameMemoryInstall();
    TaskFreeAll();
    DemoMode = 0;
    VibrationOn = 1;
    SaveStatus = 0;
    TwoPlayerMode = 0;
    PlayerControllerId[0] = 0;
    Task* task = VibSlightCreate();
    ASSERT_NE(task, nullptr);
    std::vector<int> pulses;
    int frame = 0;
    // The number goes up after each run, so the first run is frame 0 and the final value is the
    // count of runs: 3 periods of 30 make 90. The cap of 200 ends the loop for a task that does
    // not die.
    for (; frame < 200 && !TaskIsDying(task); ++frame) {
        TaskRunLevel(2);
        // A request starts the port's vibration task over (counter 0); mark it seen.
        if (Task* vib = VibPortTasks[0]; vib && vib->auxWork && vib->auxWork->words[1] == 0) {
            pulses.push_back(frame);
            vib->auxWork->words[1] = 99;
        }
    }
    EXPECT_EQ(pulses, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(frame, 90);
    TaskFreeAll();
    MemDeferredRelease(1);
}

TEST(VibSlight, APeriodOfZeroCountsAsOne) {
    GameMemoryInstall();
    TaskFreeAll();
    Task* task = VibSlightCreate();
    ASSERT_NE(task, nullptr);
    // The period sits in rotation[1] and the number of pulses in rotation[2]: a period of 0 taken
    // as 1, times 2 pulses, gives 2 frames.
    task->work->rotation[1] = 0;
    task->work->rotation[2] = 2;
    int frames = 0;
    while (!TaskIsDying(task) && frames < 10) {
        TaskRunLevel(2);
        ++frames;
    }
    EXPECT_EQ(frames, 2);
    TaskFreeAll();
    MemDeferredRelease(1);
}

} // namespace
