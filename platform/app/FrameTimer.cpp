/*
 * Two lazily created records live here, the frame timer and the flag block, each behind a
 * file-local pointer that its GetInstance fills on the first call. Both pointers are reset when
 * the static clean-up deletes the objects.
 */
#include "platform/app/FrameTimer.h"

#include <new>

namespace {
FrameTimer* g_frameTimerInstance = nullptr;
FrameFlagBlock* g_frameFlagBlockInstance = nullptr;

// Static clean-up after WinMain returns destroys what is still there.
struct FrameTimerStaticCleanup {
    ~FrameTimerStaticCleanup() {
        delete g_frameTimerInstance;
        g_frameTimerInstance = nullptr;
        delete g_frameFlagBlockInstance;
        g_frameFlagBlockInstance = nullptr;
    }
} g_frameTimerStaticCleanup;
} // namespace

FrameTimer* FrameTimer::GetInstance() {
    if (!g_frameTimerInstance) g_frameTimerInstance = new (std::nothrow) FrameTimer();
    return g_frameTimerInstance;
}

void FrameTimer::Advance() {
    // The old reading must move first: after 16.0 a new reading of 33.0 leaves previousMs 16.0 and
    // currentMs 33.0, a frame of 17 ms.
    previousMs = currentMs;
    currentMs = clock.ElapsedMs();
}

FrameFlagBlock* FrameFlagBlock::GetInstance() {
    if (!g_frameFlagBlockInstance) g_frameFlagBlockInstance = new (std::nothrow) FrameFlagBlock();
    return g_frameFlagBlockInstance;
}
