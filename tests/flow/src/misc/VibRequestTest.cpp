/*
 * Checks the life of a vibration request from the call to the motor commands. A request that is
 * accepted becomes one task per controller port, reachable through VibPortTasks, whose VibWork
 * holds the limited values; the tests step that task with TaskRunLevel(0) and watch for its slot
 * to turn null. Requests and running tasks both depend on shared globals such as SaveStatus,
 * StageNumber and TwoPlayerMode, so Reset must put these back before each case. The last test
 * plugs in a scripted input backend to see the commands sent to the pad.
 */
#include <gtest/gtest.h>

#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"

#include "platform/input/Controllers.h"
#include "platform/input/InputSeams.h"
#include "tests/support/ScriptedInputBackend.h"

#include <algorithm>
#include <memory>

namespace {

// Runs Reset on both sides of each test, because the tests leave globals and running tasks behind;
// tests with a case table also call it between cases.
class VibRequests : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        DemoMode = 0;
        VibrationOn = 1;
        SaveStatus = 0;
        TwoPlayerMode = 0;
        // Stage 10 is outside the garden and the game is single-player, so by default a request
        // for player 1 is refused. Tests that want port 1 change one of these two values first.
        StageNumber = 10;
        // Player and port numbers coincide here, which lets the tests use the same index for a
        // request and for VibPortTasks.
        PlayerControllerId[0] = 0;
        PlayerControllerId[1] = 1;
        // By default no area change is pending, so a garden stage alone does not end a task.
        VibGardenAreaChangePendingHook = [] { return 0; };
    }
    // Returns null when the port has no task. The pointer belongs to the running task, so it must
    // be read before the updates that end it.
    static const VibWork* Work(int port) {
        Task* task = VibPortTasks[port];
        return task ? static_cast<const VibWork*>(task->userData.pointer) : nullptr;
    }
    // Runs the vibration tasks for `frames` logic updates; the number of updates the
    // port's task lived through.
    static int LifeOf(int port, int frames) {
        int alive = 0;
        // Stops early once the slot is null, so a result equal to `frames` can mean the task is
        // still running.
        for (int i = 0; i < frames && VibPortTasks[port]; ++i) {
            TaskRunLevel(0);
            // Counted after the update, so the update in which the task ends is included.
            ++alive;
        }
        return alive;
    }
};

// Power is held to a size of 2 to 7 with its sign kept, frequency to 15..59 and duration to 255.
// Duration 400 therefore gives 255 + 1 = 256 frames, while zero or a negative duration selects
// mode 1, whose length comes from the power.
TEST_F(VibRequests, RequestsAreLimitedAndTimed) {
    struct Case {
        int duration, frequency, power;
        int mode, port0Power, frequencyOut, frames;
    } cases[] = {
        {0, 30, 5, 1, 5, 30, 5},      // a pulse of |power| - 1 frames, + 1
        {10, 70, 9, 2, 7, 59, 11},
        {400, 5, -9, 2, -7, 15, 256},
        {-3, 30, 1, 1, 2, 30, 2},     // power 1 vibrates as 2
        {20, 30, -1, 2, -2, 30, 21},
    };
    for (const Case& c : cases) {
        Reset();
        VibRequest(0, c.duration, c.frequency, c.power);
        const VibWork* work = Work(0);
        ASSERT_NE(work, nullptr) << c.duration;
        EXPECT_EQ(work->mode, c.mode) << c.duration;
        EXPECT_EQ(work->power, c.port0Power) << c.duration;
        EXPECT_EQ(work->frequency, c.frequencyOut) << c.duration;
        // In mode 2 this is the limited duration + 1: 10 gives 11.
        EXPECT_EQ(work->frames, c.frames) << c.duration;
        // The task lives its frames + 1 updates and then ends.
        EXPECT_EQ(LifeOf(0, 400), c.frames + 2) << c.duration;
        EXPECT_EQ(VibPortTasks[0], nullptr);
    }
    // Levels are steps of 32767 / 7 = 4681, so 2 gives 9362 and -5 gives -23405.
    EXPECT_EQ(VibLevel(2), 9362);
    EXPECT_EQ(VibLevel(7), 32767);
    EXPECT_EQ(VibLevel(-5), -23405);
}

TEST_F(VibRequests, TimeSpanRequest) {
    VibRequestByTime(0, 5, 30, 10); // length 30 x 10 / 20 = 15, argument 255 / 15
    const VibWork* work = Work(0);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->mode, 3);
    EXPECT_EQ(work->argument, 17);
    // As with a plain request, one frame is added to the length: 15 + 1.
    EXPECT_EQ(work->frames, 16);
    Reset();
    VibRequestByTime(0, 7, 15, 0); // below one becomes one
    ASSERT_NE(Work(0), nullptr);
    EXPECT_EQ(Work(0)->frames, 2);
    EXPECT_EQ(Work(0)->argument, 255);
}

// The second request keeps the same Task object but overwrites its work and zeroes its counter.
// Without that the 8 updates already run would shorten the new life of 3 + 1 frames plus 2
// updates.
TEST_F(VibRequests, ANewRequestReplacesTheOldOneAndRestartsItsCount) {
    VibRequest(0, 10, 30, 5);
    Task* first = VibPortTasks[0];
    for (int i = 0; i < 8; ++i) TaskRunLevel(0);
    VibRequest(0, 3, 30, 4);
    EXPECT_EQ(VibPortTasks[0], first);
    EXPECT_EQ(first->auxWork->words[1], 0u);
    EXPECT_EQ(LifeOf(0, 100), 3 + 1 + 2);
}

TEST_F(VibRequests, Refusals) {
    struct Case {
        const char* what;
        void (*arrange)();
        int player;
    } cases[] = {
        {"demo", [] { DemoMode = 1; }, 0},
        {"setting off", [] { VibrationOn = 0; }, 0},
        {"saving", [] { SaveStatus = 1; }, 0},
        {"second player alone", [] {}, 1},
        {"no controller", [] { PlayerControllerId[0] = -1; }, 0},
        {"bad player", [] {}, 2},
    };
    for (const Case& c : cases) {
        Reset();
        c.arrange();
        VibRequest(c.player, 10, 30, 5);
        VibRequestByTime(c.player, 5, 30, 10);
        // Both request forms were tried, and neither may leave a task on any port.
        for (Task* task : VibPortTasks) EXPECT_EQ(task, nullptr) << c.what;
    }
    // The second player vibrates in the garden and in a two-player game.
    StageNumber = 90;
    // The last case changed no globals, so the stage number is the only difference from the
    // refused "second player alone" case.
    VibRequest(1, 10, 30, 5);
    EXPECT_NE(VibPortTasks[1], nullptr);
    Reset();
    TwoPlayerMode = 1;
    VibRequest(1, 10, 30, 5);
    EXPECT_NE(VibPortTasks[1], nullptr);
}

TEST_F(VibRequests, ASaveEndsEveryPortsTaskAtItsNextFrame) {
    TwoPlayerMode = 1;
    VibRequest(0, 100, 30, 5);
    VibRequest(1, 100, 30, 5);
    // Lets both tasks run one ordinary update, so the save meets tasks already under way.
    TaskRunLevel(0);
    SaveStatus = 1;
    TaskRunLevel(0);
    EXPECT_EQ(VibPortTasks[0], nullptr);
    EXPECT_EQ(VibPortTasks[1], nullptr);
    // A stop of both controllers with nothing vibrating is harmless.
    VibStopAll();
}

TEST_F(VibRequests, AGardenAreaChangeEndsTheTaskOnlyInTheGarden) {
    struct Case {
        int stage;
        int (*pending)();
        bool ends;
    } cases[] = {
        {90, [] { return 1; }, true},
        {90, [] { return 0; }, false},
        {10, [] { return 1; }, false},  // outside the garden the garden's state is not asked
    };
    for (const Case& c : cases) {
        Reset();
        StageNumber = c.stage;
        VibRequest(0, 100, 30, 5);
        TaskRunLevel(0);
        ASSERT_NE(VibPortTasks[0], nullptr) << c.stage;
        // Installed only after the task has survived an update, so that what follows is due to the
        // hook and the stage.
        VibGardenAreaChangePendingHook = c.pending;
        TaskRunLevel(0);
        EXPECT_EQ(VibPortTasks[0] == nullptr, c.ends) << c.stage << " " << c.pending();
    }
}

TEST_F(VibRequests, MotorsStartOnTheSecondFrameAndStopAtTheEnd) {
    auto backend = std::make_unique<odytest::ScriptedInputBackend>();
    // Ownership moves into the input system below; this raw pointer is kept to read the recorded
    // vibrations and must not be used after DestroyInstance.
    odytest::ScriptedInputBackend* script = backend.get();
    script->Plug(0);
    InputSystem* system = InputSystem::CreateInstance(std::move(backend));
    system->inputManager->Init(nullptr, nullptr);
    std::fill(InputWay, InputWay + 4, 1);
    PlayerPortCount = 0;
    PcPadRead();

    VibRequest(0, 3, 30, 7);
    TaskRunLevel(0);
    EXPECT_TRUE(script->vibrations.empty()); // first frame: nothing yet
    TaskRunLevel(0);
    ASSERT_EQ(script->vibrations.size(), 1u);
    EXPECT_EQ(script->vibrations[0].slot, 0);
    EXPECT_GT(script->vibrations[0].left, 0);
    // Duration 3 makes 4 frames and 6 updates, two of them already run, so ten more pass the end.
    // Only one further command may appear, the stop.
    for (int frame = 0; frame < 10; ++frame) TaskRunLevel(0);
    EXPECT_EQ(VibPortTasks[0], nullptr);
    ASSERT_EQ(script->vibrations.size(), 2u);
    EXPECT_EQ(script->vibrations[1].left, 0);
    EXPECT_EQ(script->vibrations[1].right, 0);
    // Stopping both players reaches the same pad while it vibrates.
    VibRequest(0, 100, 30, 7);
    TaskRunLevel(0);
    TaskRunLevel(0);
    ASSERT_EQ(script->vibrations.size(), 3u);
    VibStopAll();
    // Exactly one command is added, although both players are stopped.
    ASSERT_EQ(script->vibrations.size(), 4u);
    EXPECT_EQ(script->vibrations.back().slot, 0);
    EXPECT_EQ(script->vibrations.back().left, 0);
    InputSystem::DestroyInstance();
}

} // namespace
