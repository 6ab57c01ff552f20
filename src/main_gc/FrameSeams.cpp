// STAND-INS: see FrameSeams.h. Each body is a placeholder until the owning issue
// replaces its call site with the real service and deletes it.
#include "src/main_gc/FrameSeams.h"

#include "graphics/rendercore/RenderCore.h"
#include "platform/app/AppLifecycle.h"
#include "platform/input/Controllers.h"

#include <cstring>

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
void KwTintEvent() {}
void KwTintStage(std::uint32_t, int, int, int) {}
void KwTintOverride() {}
void KwSetScreenTint(float) {}
void KwReleaseNonResidentTextures() {}
void KwFinalRelease() {}
void KwClearPrimitiveCaches() {}
void KwScreenCopyGrab() {}
void KwDrawScreenCopy(int) {}

namespace {

PadState SeamPortRecords[PadPortCount] = {};
RawPadRecord SeamPreviousRaw[RawPadPortCount] = {};

std::uint32_t SeamRemapButtons(std::uint32_t raw) {
    static const std::uint32_t pairs[12][2] = {
        {0x0001, 0x0040}, {0x0002, 0x0080}, {0x0004, 0x0020}, {0x0008, 0x0010}, {0x0040, 0x20000}, {0x0020, 0x10000},
        {0x0010, 0x0100}, {0x0100, 0x0004}, {0x0200, 0x0002}, {0x0400, 0x0400}, {0x0800, 0x0200}, {0x1000, 0x0008},
    };
    std::uint32_t out = 0;
    for (const auto& pair : pairs) {
        if (raw & pair[0]) out |= pair[1];
    }
    return out;
}

} // namespace

void KwReadControllers() {
    std::memcpy(SeamPreviousRaw, RawPadRecords, sizeof SeamPreviousRaw);
    PcPadRead();
    for (int port = 0; port < PadPortCount; ++port) {
        const RawPadRecord& raw = RawPadRecords[port];
        PadState& record = SeamPortRecords[port];
        auto* status = static_cast<std::uint32_t*>(record.info);
        if (raw.error != 0) {
            record.support = 0;
            if (status) *status = 0;
            continue;
        }
        const std::uint32_t current = raw.buttons & 0xFFFF;
        const std::uint32_t previous = SeamPreviousRaw[port].buttons & 0xFFFF;
        const std::uint32_t changed = current ^ previous;
        record.support = 0x001F07FE;
        record.held = SeamRemapButtons(current);
        record.notHeld = ~record.held;
        record.pressed = SeamRemapButtons(changed & current);
        record.released = SeamRemapButtons(changed & previous);
        record.triggerR = static_cast<std::uint16_t>(raw.triggerR);
        record.triggerL = static_cast<std::uint16_t>(raw.triggerL);
        record.stickX = static_cast<std::int16_t>(raw.stickX * 128 / 72);
        record.stickY = static_cast<std::int16_t>(-raw.stickY * 128 / 72);
        record.stick2X = static_cast<std::int16_t>(raw.substickX);
        record.stick2Y = static_cast<std::int16_t>(raw.substickY);
        if (status) *status = 0x101;
    }
}

PadState* KwGetControllerRecord(int portCode) {
    if (portCode < 0 || portCode % 6 != 0 || portCode / 6 >= PadPortCount) return nullptr;
    return &SeamPortRecords[portCode / 6];
}


bool SteamPauseHolds() { return false; }
void MessageFontsLoad() {}
void MessageFontsFree() {}

} // namespace fseam
