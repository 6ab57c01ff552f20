// STAND-INS: see FrameSeams.h. Each body is a placeholder until the owning issue
// replaces its call site with the real service and deletes it.
#include "src/main_gc/FrameSeams.h"

#include "graphics/rendercore/RenderCore.h"
#include "platform/app/AppLifecycle.h"


namespace fseam {

void KwPreInit() {}
void KwInitSystem(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void KwSetWorkBuffers(void*, void*) {}
void KwResetMaterialDefaults() {}
void KwSetScratch(void*) {}
void KwSetStateBlock(void*) {}
void KwStartupLighting() {}
void KwSceneDefaults() {}
// Until the renderer's frame begin exists: begin the scene on the whole back
// buffer and clear colour and depth to black and 1.0.
void KwBeginFrame() {
    Runix::RenderCore::RenderDevice* device = Runix::RenderCore::GetRenderDevice();
    if (!device) return;
    device->BeginScene();
    device->Clear(3, 0xFF000000u, 1.0f, 0);
}
void KwFullScreenViewport() {}
// Until the renderer's frame end exists: end the scene, save a requested
// screenshot of the frame being shown, present, and note a lost device.
void KwEndFrame() {
    Runix::RenderCore::RenderDevice* device = Runix::RenderCore::GetRenderDevice();
    if (!device) return;
    device->EndScene();
    if (!ScreenshotRequestPath.empty()) {
        Runix::RenderCore::RequestScreenshot(ScreenshotRequestPath);
        ScreenshotRequestPath.clear();
    }
    Runix::RenderCore::NotePresentResult(device->Present());
}
void KwFirstFrameState() {}
void KwReleaseNonResidentTextures() {}
void KwFinalRelease() {}
void KwClearPrimitiveCaches() {}
void KwScreenCopyGrab() {}
void KwDrawScreenCopy(int) {}

bool CameraRelativeYaw(int, std::uint32_t*) { return false; }

void MessageFontsLoad() {}
void MessageFontsFree() {}

} // namespace fseam
