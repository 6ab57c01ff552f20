#include "platform/loading/Loading.h"

#include "platform/runix/base/Thread.h"

#include <thread>

std::int32_t NowLoadingMode = 1;
std::uint8_t CaptureFrameRequest = 1;
std::int32_t LoadingTipsShown = 0;
std::int32_t TipsTimer = 0;

std::int32_t LoadingActive = 0;
std::int32_t LoadingFrames = 0;

namespace {

void LoadingWaitScreenSize(const LoadingHooks& hooks, float* width, float* height) {
    *width = 640.0f;
    *height = 480.0f;
    if (hooks.screenSize) hooks.screenSize(width, height);
}

// The start of every turn: keep the window alive and run the job's queued
// device work. Returns true when the job is done and the wait may end.
bool LoadingWaitTurnStart(const VKC_AsynDo& job) {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.pumpEvents) hooks.pumpEvents();
    if (hooks.drainMainThreadQueue) hooks.drainMainThreadQueue();
    return job.IsDone();
}

// In full screen, present does not wait for the vertical blank: sleep one frame
// so that the worker gets the processor. Otherwise at least yield, since a
// headless present does not wait at all.
void LoadingWaitTurnEnd(const VKC_AsynDo& job) {
    if (!job.HasThread()) return;
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.fullScreen && hooks.fullScreen())
        Runix::Base::SleepFrame();
    else
        std::this_thread::yield();
}

void LoadingWaitPresent() {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.present) hooks.present();
}

// After the job is done: device work it queued without waiting for it is
// finished too before the wait returns to the loader.
void LoadingWaitFinalDrain() {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.drainMainThreadQueue) hooks.drainMainThreadQueue();
}

void LoadingWaitClear() {
    LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.clear) hooks.clear();
}

} // namespace

void VKC_AsynDoWithNowLoading(VKCJobFunction function, void* argument) {
    LoadingActive = 1;
    LoadingFrames = 0;
    VKC_AsynDo job(function, argument);
    job.Resume();
    while (!LoadingWaitTurnStart(job)) {
        LoadingHooks& hooks = GetLoadingHooks();
        float screenWidth, screenHeight;
        LoadingWaitScreenSize(hooks, &screenWidth, &screenHeight);

        // Keep the game's viewport and scissor, open both to the whole screen.
        LoadingViewport keptViewport;
        LoadingScissorRect keptScissor;
        const bool kept = static_cast<bool>(hooks.getView);
        if (kept) hooks.getView(&keptViewport, &keptScissor);
        if (hooks.setViewport) hooks.setViewport(LoadingViewport{0, 0, 1280, 720, 0, 1});
        if (hooks.setScissorRect)
            hooks.setScissorRect(LoadingScissorRect{0, 0, 1280 * (screenWidth / 640.0f),
                                                    720 * (screenHeight / 480.0f)});

        LoadingWaitClear();
        DrawLoadingOverlay();
        LoadingWaitPresent();

        // The kept scissor is in pixels already: it goes back as it was.
        if (kept) {
            if (hooks.setViewport) hooks.setViewport(keptViewport);
            if (hooks.setScissorRect) hooks.setScissorRect(keptScissor);
        }
        LoadingWaitTurnEnd(job);
    }
    LoadingWaitFinalDrain();
}

void VKC_AsynDoWithCurrentFrame(VKCJobFunction function, void* argument) {
    LoadingActive = 1;
    LoadingFrames = 0;
    VKC_AsynDo job(function, argument);
    job.Resume();
    {
        LoadingHooks& hooks = GetLoadingHooks();
        if (CaptureFrameRequest != 0) {
            if (hooks.captureFrame) hooks.captureFrame();
            CaptureFrameRequest = 0;
        }
    }
    static constexpr int kKeptStates[3] = {kLoadingStateDepthTest, kLoadingStateAlphaTest,
                                           kLoadingStateAlphaBlend};
    while (!LoadingWaitTurnStart(job)) {
        LoadingHooks& hooks = GetLoadingHooks();
        float screenWidth, screenHeight;
        LoadingWaitScreenSize(hooks, &screenWidth, &screenHeight);

        std::uint32_t keptValues[3] = {0, 0, 0};
        const bool kept = static_cast<bool>(hooks.getRenderState);
        for (int i = 0; i < 3; ++i) {
            if (kept) keptValues[i] = hooks.getRenderState(kKeptStates[i]);
            if (hooks.setRenderState) hooks.setRenderState(kKeptStates[i], 0);
        }

        LoadingWaitClear();
        // The still frame, widened to the back buffer's aspect.
        const float aspect = (screenWidth / 640.0f) / (screenHeight / 480.0f);
        LoadingQuad still;
        still.x = (aspect - 1.0f) * -320.0f;
        still.y = 0.0f;
        still.width = 640.0f * aspect;
        still.height = 480.0f;
        still.depth = 0.9f;
        if (hooks.drawPicture) hooks.drawPicture(LoadingPicture::ScreenCopy, still);
        DrawLoadingOverlay();

        if (kept && hooks.setRenderState)
            for (int i = 0; i < 3; ++i) hooks.setRenderState(kKeptStates[i], keptValues[i]);
        LoadingWaitPresent();
        LoadingWaitTurnEnd(job);
    }
    LoadingWaitFinalDrain();
}

void VKC_AsynDoByLoadingMode(VKCJobFunction function, void* argument) {
    if (NowLoadingMode != 0)
        VKC_AsynDoWithNowLoading(function, argument);
    else
        VKC_AsynDoWithCurrentFrame(function, argument);
}
