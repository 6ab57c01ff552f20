#include "graphics/rendercore/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Runix::RenderCore {

namespace {

struct MainThreadQueueJob {
    std::function<void()>* fn;
    bool done = false;
};

struct MainThreadQueueState {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<MainThreadQueueJob*> pending;
};

// Read on every device call, so kept outside the mutex.
std::atomic<std::thread::id> gMainThreadQueueMain{std::thread::id()};

MainThreadQueueState& MainThreadQueueGlobal() {
    static MainThreadQueueState state;
    return state;
}

} // namespace

namespace MainThreadDetail {

std::atomic<std::uint64_t> gEpoch{1};
thread_local Mark tMark;

bool Recompute() {
    // The epoch is read before the thread: a change in between leaves an
    // older epoch in the mark, so the next call works the answer out again.
    const std::uint64_t epoch = gEpoch.load(std::memory_order_acquire);
    const std::thread::id main = gMainThreadQueueMain.load();
    const bool isMain = main == std::thread::id() || main == std::this_thread::get_id();
    tMark.epoch = epoch;
    tMark.main = isMain;
    return isMain;
}

} // namespace MainThreadDetail

void SetMainThread() {
    gMainThreadQueueMain.store(std::this_thread::get_id());
    MainThreadDetail::gEpoch.fetch_add(1, std::memory_order_acq_rel);
}

void ClearMainThread() {
    gMainThreadQueueMain.store(std::thread::id());
    MainThreadDetail::gEpoch.fetch_add(1, std::memory_order_acq_rel);
}

void RunOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    if (IsMainThread()) {
        fn();
        return;
    }
    MainThreadQueueState& s = MainThreadQueueGlobal();
    MainThreadQueueJob job{&fn};
    std::unique_lock<std::mutex> lock(s.mutex);
    s.pending.push_back(&job);
    s.done.wait(lock, [&] { return job.done; });
}

size_t DrainMainThreadQueue() {
    MainThreadQueueState& s = MainThreadQueueGlobal();
    size_t count = 0;
    for (;;) {
        MainThreadQueueJob* job;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.pending.empty()) break;
            job = s.pending.front();
            s.pending.pop_front();
        }
        // Runs outside the lock so the call may itself use the queue's thread
        // test; the waiter stays blocked until 'done' is published below.
        (*job->fn)();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            job->done = true;
        }
        s.done.notify_all();
        ++count;
    }
    return count;
}

} // namespace Runix::RenderCore
