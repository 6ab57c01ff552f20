/*
 * Checks the life of a worker thread: created suspended, started by Resume, waited for with or
 * without a limit, and joined when its ThreadRunner is destroyed. Two small processes stand in for
 * real work: one records its run, the other blocks until the test lets it go. They are declared
 * before the runner, so that they outlive the worker that uses them. Priority and processor choice
 * are checked on threads that have not been resumed.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/runix/base/Thread.h"

namespace {

using Runix::Base::Thread;
using Runix::Base::ThreadRunner;

class ThreadTestCounter : public Thread::IThreadProcess {
public:
    void Run() override {
        ranOn = std::this_thread::get_id();
        // Slow enough that a destructor that did not join would return first.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        runs.fetch_add(1);
        // Stored last with release, so a reader that acquires true also sees the writes before it.
        done.store(true, std::memory_order_release);
    }
    // Plain fields: set delayMs before Resume, and read ranOn after a completed Wait.
    int delayMs = 0;
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    std::thread::id ranOn;
};

class ThreadTestGate : public Thread::IThreadProcess {
public:
    // Blocks until open is set, so a test controls how long the worker stays busy.
    void Run() override {
        while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> open{false};
};

} // namespace

TEST(Thread, RunsOnlyAfterResumeAndOnce) {
    ThreadTestCounter process;
    ThreadRunner runner(&process);
    Thread* thread = runner.GetThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->IsStarted());
    EXPECT_NE(thread->GetId(), 0u);
    EXPECT_EQ(thread->GetName(), "AsynDo");
    // Gives a wrongly started worker time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(process.runs.load(), 0) << "a suspended thread must not run";

    thread->Resume();
    // The second call must not start another run, as the count of 1 below shows.
    thread->Resume();
    EXPECT_TRUE(thread->IsStarted());
    EXPECT_EQ(thread->Wait(0), Thread::kWaitDone); // 0 waits without limit
    EXPECT_EQ(process.runs.load(), 1);
    EXPECT_NE(process.ranOn, std::this_thread::get_id());
}

TEST(Thread, DestroyingTheRunnerJoinsTheWorker) {
    ThreadTestCounter process;
    process.delayMs = 50;
    {
        ThreadRunner runner(&process);
        runner.GetThread()->Resume();
    } // must wait for Run to finish
    EXPECT_TRUE(process.done.load(std::memory_order_acquire));
    EXPECT_EQ(process.runs.load(), 1);
}

TEST(Thread, NeverResumedThreadIsLetGoWithoutRunning) {
    ThreadTestCounter process;
    {
        ThreadRunner runner(&process);
        // A thread that was not started has nothing to wait for, so even the wait without limit
        // has to return at once.
        EXPECT_EQ(runner.GetThread()->Wait(0), Thread::kWaitFailed);
    }
    EXPECT_EQ(process.runs.load(), 0);
}

TEST(Thread, WaitWithLimitTimesOutWhileRunning) {
    ThreadTestGate gate;
    ThreadRunner runner(&gate);
    runner.GetThread()->Resume();
    EXPECT_EQ(runner.GetThread()->Wait(5), Thread::kWaitTimeout);
    // Has to come before the wait without limit, which would hang on a closed gate.
    gate.open.store(true);
    EXPECT_EQ(runner.GetThread()->Wait(0), Thread::kWaitDone);
}

TEST(Thread, RunnerWithoutProcessEndsCleanly) {
    ThreadRunner runner(nullptr);
    runner.GetThread()->Resume();
    EXPECT_EQ(runner.GetThread()->Wait(0), Thread::kWaitDone);
}

TEST(Thread, PriorityLevelsOutsideTheTableAreNormal) {
    ThreadTestGate gate;
    ThreadRunner runner(&gate);
    Thread* thread = runner.GetThread();
    // 0 to 4 are kept as given; 7 and -1 become 2, the normal level.
    const struct { int given; int kept; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 2}, {-1, 2}};
    for (const auto& c : cases) {
        thread->SetPriority(c.given);
        EXPECT_EQ(thread->GetPriority(), c.kept) << "level " << c.given;
    }
    // Start the worker and open its gate, so the runner's destructor can join it.
    thread->Resume();
    gate.open.store(true);
}

TEST(Thread, IdealProcessorOnlyWhenTheProcessMayUseIt) {
    ThreadRunner runner(nullptr);
    Thread* thread = runner.GetThread();
    const int before = thread->GetIdealProcessor();
    thread->SetIdealProcessor(1000); // no machine here has 1001 processors
    EXPECT_EQ(thread->GetIdealProcessor(), before);
    thread->SetIdealProcessor(-3);
    EXPECT_EQ(thread->GetIdealProcessor(), before);
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // Process id 0 asks for the calling thread's own mask, from which the expected preference is
    // worked out: 2 if allowed, otherwise -1.
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_EQ(before, CPU_ISSET(2, &mask) ? 2 : -1) << "a new thread prefers processor 2 when it may use it";
}
