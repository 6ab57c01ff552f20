// Frame begin and end of the renderer, the screen state and the loading
// waits' device hooks.
#include "graphics/kw/KwRenderer.h"

#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRendererSeams.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/DeviceLost.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/kw/KwBackBuffer.h"
#include "platform/loading/Loading.h"
#include "src/Kwutil/KwTint.h"
#include "platform/resource/PakTexture.h"

namespace rc = Runix::RenderCore;

namespace {

// Brackets every frame on the render device and lends that device to the loading waits.
// kwBeginFrame opens the scene and sets a viewport over the whole display; kwEndFrame draws any
// loading overlay, closes the scene, presents, resets the primitive batch and clears for the next
// frame. KwFrameDevice prefers the renderer's own device and falls back to the global one, so its
// result can be null and is tested before use. kwConnectLoadingHooks fills a table of callbacks
// with which a wait can draw and present in the middle of a frame.
rc::RenderDevice* KwFrameDevice() {
    if (KwRendererInstance && KwRendererInstance->Device()) return KwRendererInstance->Device();
    return rc::GetRenderDevice();
}

constexpr std::uint32_t kKwFrameClearAll = rc::kClearTarget | rc::kClearDepth | rc::kClearStencil;

// Holders for the library's own pictures (the screen copy and the two loading
// pictures) as the loading overlay draws them; the textures stay the library's.
TextureHolder kwFrameScreenCopyHolder;
// Indexed by kLoadingPictureIcon and kLoadingPictureText, so both constants must stay below 2.
TextureHolder kwFrameLoadingHolders[2];

// The library's pictures are fetched again on each call, so a holder follows a texture that has
// been replaced since. The result points to shared storage and must not be freed; a value outside
// the cases gives null.
TextureHolder* kwFrameLoadingHolder(LoadingPicture picture) {
    switch (picture) {
    case LoadingPicture::ScreenCopy:
        kwFrameScreenCopyHolder.desc.texture = kwScreenCopyTexture();
        return &kwFrameScreenCopyHolder;
    case LoadingPicture::TipsSprite:
        return TipsSpriteTexture;
    case LoadingPicture::TipsPage:
        return TipsPageTexture;
    case LoadingPicture::LoadingIcon:
        kwFrameLoadingHolders[kLoadingPictureIcon].desc.texture = kwLoadingPicture(kLoadingPictureIcon);
        return &kwFrameLoadingHolders[kLoadingPictureIcon];
    case LoadingPicture::LoadingText:
        kwFrameLoadingHolders[kLoadingPictureText].desc.texture = kwLoadingPicture(kLoadingPictureText);
        return &kwFrameLoadingHolders[kLoadingPictureText];
    }
    return nullptr;
}

} // namespace

void kwApplyViewport(const KwViewportRecord* viewport) {
    rc::RenderDevice* device = KwFrameDevice();
    if (!viewport || !device) return;
    device->SetViewport(static_cast<float>(viewport->x), static_cast<float>(viewport->y),
                        static_cast<float>(viewport->width), static_cast<float>(viewport->height));
}

// The display settings are read first because the viewport, and the screen size when the
// application has set none, come from them.
void kwResetScreenState(KwRenderer* renderer) {
    if (!renderer || !renderer->Device()) return;
    rc::RenderDevice* device = renderer->Device();
    device->GetDisplaySettings(&renderer->display);
    renderer->viewport = KwViewportRecord{0, 0, renderer->display.width, renderer->display.height, 0.0f, 1.0f};
    kwApplyViewport(&renderer->viewport);
    // The application's screen size; without one (tests) the back buffer's.
    float width = ScreenWidth > 0.0f ? ScreenWidth : static_cast<float>(renderer->display.width);
    float height = ScreenHeight > 0.0f ? ScreenHeight : static_cast<float>(renderer->display.height);
    // A size of zero would make sx zero and the division below meaningless, so each side has its
    // own last fallback.
    if (width <= 0.0f) width = 640.0f;
    if (height <= 0.0f) height = 480.0f;
    const float sx = width / 640.0f;
    // The fourth value is the vertical scale relative to the horizontal one. At 1280 by 720, sx is
    // 2 and height / 480 is 1.5, which gives 0.75; a 4:3 screen gives 1.
    const float screen[4] = {width, height, sx, (height / 480.0f) / sx};
    device->SetConstantVector(0, kwreg::kVsScreen, screen);
}

// The scene is opened even when no renderer exists; only the viewport needs one. The display is
// read anew each frame, so a changed size takes effect at the next begin.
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

// Uses the current clear colour and leaves the stencil alone, unlike the black clear of all three
// buffers at the end of a frame.
void kwClearFrame() {
    if (rc::RenderDevice* device = KwFrameDevice())
        device->Clear(rc::kClearTarget | rc::kClearDepth, kwClearColor.word, 1.0f, 0);
}

void kwEndFrame() {
    // The frame's model changes have been drawn.
    kwClearChangedModels();
    rc::RenderDevice* device = KwFrameDevice();
    if (!device) {
        // A run without a device still writes each frame's vertices: the batch is
        // set back all the same, or it would fill up over a long run.
        kwResetPrimitiveBatch();
        return;
    }
    // A one-shot request: the clear comes after the frame's drawing and so wipes it, but before
    // the overlay, which still shows. Depth is cleared to 0 here, not to 1 as elsewhere.
    if (KwBlankFrameRequest == 1) {
        device->Clear(rc::kClearTarget | rc::kClearDepth, 0x00000000u, 0.0f, 0);
        KwBlankFrameRequest = 0;
    }
    if (LoadingActive) {
        ++LoadingFrames;
        // In this mode the overlay stands on plain black; otherwise it is drawn over the frame's
        // own picture.
        if (NowLoadingMode) device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
        DrawLoadingOverlay();
        // The count wraps at the fifth frame. In NowLoadingMode that also ends the overlay, so
        // counting from 0 it shows for five frames; otherwise LoadingActive stays as it is and the
        // count starts again.
        if (LoadingFrames >= 5) {
            LoadingFrames = 0;
            if (NowLoadingMode) LoadingActive = 0;
        }
    }
    // All drawing, the overlay included, has to come before this, and the batch is reset only
    // after the picture is presented.
    device->EndScene();
    rc::NotePresentResult(device->Present());
    kwResetPrimitiveBatch();
    device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
}

// Each hook that needs the device looks it up when called, so the hooks can be connected before a
// device exists and keep working if it is replaced.
void kwConnectLoadingHooks() {
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.drainMainThreadQueue = [] { rc::DrainMainThreadQueue(); };
    hooks.clear = [] {
        if (rc::RenderDevice* device = KwFrameDevice()) device->Clear(kKwFrameClearAll, 0xFF000000u, 1.0f, 0);
    };
    hooks.setOverlayConstant = [] { kwSetScreenBrightness(1.0f); };
    hooks.screenSize = [](float* width, float* height) {
        *width = ScreenWidth > 0.0f ? ScreenWidth : 640.0f;
        *height = ScreenHeight > 0.0f ? ScreenHeight : 480.0f;
    };
    hooks.fullScreen = [] { return FullScreenMode != 0; };
    hooks.getView = [](LoadingViewport* viewport, LoadingScissorRect* scissor) {
        float v[6];
        kwGetViewport(v);
        *viewport = LoadingViewport{v[0], v[1], v[2], v[3], v[4], v[5]};
        float s[4];
        kwGetScissorRect(s);
        *scissor = LoadingScissorRect{s[0], s[1], s[2], s[3]};
    };
    hooks.setViewport = [](const LoadingViewport& v) {
        kwSetViewport(v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth);
    };
    hooks.setScissorRect = [](const LoadingScissorRect& r) {
        if (rc::RenderDevice* device = KwFrameDevice()) device->SetScissorRect(r.x, r.y, r.width, r.height);
    };
    // Without a device the answer is 0, which a caller cannot tell from a state that really is 0.
    hooks.getRenderState = [](int state) -> std::uint32_t {
        std::uint32_t value = 0;
        if (rc::RenderDevice* device = KwFrameDevice()) device->GetRenderState(static_cast<std::uint32_t>(state), &value);
        return value;
    };
    hooks.setRenderState = [](int state, std::uint32_t value) {
        if (rc::RenderDevice* device = KwFrameDevice()) device->SetRenderState(static_cast<std::uint32_t>(state), value);
    };
    hooks.captureFrame = [] { kwCaptureScreen(); };
    hooks.drawPicture = [](LoadingPicture picture, const LoadingQuad& q) {
        DrawScreenTexture(kwFrameLoadingHolder(picture), q.x, q.y, q.width, q.height, q.depth, q.u0, q.v0, q.u1, q.v1,
                          q.colour);
    };
    // Ends and presents like kwEndFrame, then opens a new scene, because the wait runs inside a
    // frame whose own kwEndFrame will still call EndScene. The overlay count and the changed
    // models are not touched.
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
