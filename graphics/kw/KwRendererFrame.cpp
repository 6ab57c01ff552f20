// Frame begin and end of the renderer, the screen state and the loading
// waits' device hooks.
#include "graphics/kw/KwRenderer.h"

#include "graphics/kw/KwRendererSeams.h"
#include "graphics/rendercore/DeviceLost.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "platform/app/AppGlobals.h"
#include "platform/loading/Loading.h"
#include "src/Kwutil/KwTint.h"

namespace rc = Runix::RenderCore;

namespace {

rc::RenderDevice* KwFrameDevice() {
    if (KwRendererInstance && KwRendererInstance->Device()) return KwRendererInstance->Device();
    return rc::GetRenderDevice();
}

constexpr std::uint32_t kKwFrameClearAll = rc::kClearTarget | rc::kClearDepth | rc::kClearStencil;

} // namespace

void kwApplyViewport(const KwViewportRecord* viewport) {
    rc::RenderDevice* device = KwFrameDevice();
    if (!viewport || !device) return;
    device->SetViewport(static_cast<float>(viewport->x), static_cast<float>(viewport->y),
                        static_cast<float>(viewport->width), static_cast<float>(viewport->height));
}

void kwResetScreenState(KwRenderer* renderer) {
    if (!renderer || !renderer->Device()) return;
    rc::RenderDevice* device = renderer->Device();
    device->GetDisplaySettings(&renderer->display);
    renderer->viewport = KwViewportRecord{0, 0, renderer->display.width, renderer->display.height, 0.0f, 1.0f};
    kwApplyViewport(&renderer->viewport);
    // The application's screen size; without one (tests) the back buffer's.
    float width = ScreenWidth > 0.0f ? ScreenWidth : static_cast<float>(renderer->display.width);
    float height = ScreenHeight > 0.0f ? ScreenHeight : static_cast<float>(renderer->display.height);
    if (width <= 0.0f) width = 640.0f;
    if (height <= 0.0f) height = 480.0f;
    const float sx = width / 640.0f;
    const float screen[4] = {width, height, sx, (height / 480.0f) / sx};
    device->SetConstantVector(0, kwreg::kVsScreen, screen);
}

void kwBeginFrame() {
    rc::RenderDevice* device = KwFrameDevice();
    if (!device) return;
    device->BeginScene();
    KwRenderer* r = KwRendererInstance;
    if (!r) return;
    rc::DisplaySettings display;
    device->GetDisplaySettings(&display);
    r->viewport = KwViewportRecord{0, 0, display.width, display.height, 0.0f, 1.0f};
    kwApplyViewport(&r->viewport);
}

void kwEndFrame() {
    rc::RenderDevice* device = KwFrameDevice();
    if (!device) return;
    if (KwBlankFrameRequest == 1) {
        device->Clear(rc::kClearTarget | rc::kClearDepth, 0x00000000u, 0.0f, 0);
        KwBlankFrameRequest = 0;
    }
    if (LoadingActive) {
        ++LoadingFrames;
        if (NowLoadingMode) device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
        DrawLoadingOverlay();
        if (LoadingFrames >= 5) {
            LoadingFrames = 0;
            if (NowLoadingMode) LoadingActive = 0;
        }
    }
    device->EndScene();
    rc::NotePresentResult(device->Present());
    kwResetPrimitiveBatch();
    device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
}

void kwConnectLoadingHooks() {
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.drainMainThreadQueue = [] { rc::DrainMainThreadQueue(); };
    hooks.clear = [] {
        if (rc::RenderDevice* device = KwFrameDevice()) device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
    };
    hooks.setOverlayConstant = [] { kwSetScreenBrightness(1.0f); };
    hooks.present = [] {
        rc::RenderDevice* device = KwFrameDevice();
        if (!device) return;
        device->EndScene();
        rc::NotePresentResult(device->Present());
        kwResetPrimitiveBatch();
        device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
    };
}
