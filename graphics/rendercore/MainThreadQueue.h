#pragma once
// The GL context belongs to the main thread. A render-device call made on
// another thread (a loading job creating textures) is handed to the main
// thread through this queue and the caller waits for it; the main thread's
// wait loops run DrainMainThreadQueue each turn.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Runix::RenderCore {

// The calling thread becomes the main thread (device creation calls this).
void SetMainThread();
// No thread is the main thread any more (the device's context is gone, so
// nothing needs handing over; calls from any thread run where they are made).
void ClearMainThread();
// True on the main thread, and on any thread while none is set. Every device
// call asks, so the answer is kept per thread and looked up again only after
// the main thread changed.
bool IsMainThread();
// Runs fn at once on the main thread; from any other thread queues it and
// waits until the main thread has run it.
void RunOnMainThread(std::function<void()> fn);
// Runs every queued call; returns how many ran. Main thread only.
size_t DrainMainThreadQueue();

// RunOnMainThread for a call with a result.
template <class F>
auto CallOnMainThread(F&& f) -> decltype(f()) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        RunOnMainThread(std::forward<F>(f));
    } else {
        std::optional<R> result;
        RunOnMainThread([&] { result.emplace(f()); });
        return std::move(*result);
    }
}

namespace MainThreadDetail {
// Bumped by SetMainThread and ClearMainThread (after the new thread is stored).
extern std::atomic<std::uint64_t> gEpoch;
// This thread's answer and the epoch it was worked out in (0: never).
struct Mark {
    std::uint64_t epoch = 0;
    bool main = false;
};
extern thread_local Mark tMark;
bool Recompute();
} // namespace MainThreadDetail

inline bool IsMainThread() {
    const MainThreadDetail::Mark& mark = MainThreadDetail::tMark;
    if (mark.epoch == MainThreadDetail::gEpoch.load(std::memory_order_acquire)) return mark.main;
    return MainThreadDetail::Recompute();
}

} // namespace Runix::RenderCore

// First line of a device operation: off the main thread the whole call is
// handed to the main thread and its result returned.
#define RENDERCORE_ON_MAIN_THREAD(call)                                                    \
    do {                                                                                   \
        if (!::Runix::RenderCore::IsMainThread())                                         \
            return ::Runix::RenderCore::CallOnMainThread([&]() { return call; });          \
    } while (0)
