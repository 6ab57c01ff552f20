#include "graphics/rendercore/DeviceLost.h"

#include <atomic>
#include <cstdio>

namespace Runix::RenderCore {

namespace {
std::atomic<bool> gDeviceLostFlag{false};
DeviceResetClient* gDeviceLostResetClient = nullptr;
} // namespace

bool IsDeviceLostFlagSet() { return gDeviceLostFlag.load(); }
void SetDeviceLostFlag(bool lost) { gDeviceLostFlag.store(lost); }

void NotePresentResult(RenderResult result) {
    if (result == kRenderDeviceLost) gDeviceLostFlag.store(true);
}

void SetDeviceResetClient(DeviceResetClient* client) { gDeviceLostResetClient = client; }
DeviceResetClient* GetDeviceResetClient() { return gDeviceLostResetClient; }

} // namespace Runix::RenderCore

namespace rcDeviceLost = Runix::RenderCore;

int32_t CDeviceLostFunc::OnLost() {
    if (rcDeviceLost::RenderDevice* device = rcDeviceLost::GetRenderDevice()) device->ReleaseVolatileResources();
    return 1;
}

int32_t CDeviceResetFunc::OnReset() {
    rcDeviceLost::RenderDevice* device = rcDeviceLost::GetRenderDevice();
    rcDeviceLost::DeviceResetClient* client = rcDeviceLost::GetDeviceResetClient();
    if (client) {
        client->ResetScreenState();
        client->SelectShaderMode(1);
    }
    // The light blocks are kept as they are across a reset: freeing and
    // allocating them anew only to upload block 0 right after would upload
    // uninitialised memory; keeping them re-uploads the light last set.
    if (device) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // One register at a time, all four components: the registers read
        // as 0.0 whatever they held before the reset.
        for (uint32_t reg = 0; reg < 8; ++reg) device->SetConstantFloats(1, reg, zero, 4);
    }
    if (client) {
        client->RefreshFogAfterReset();
        client->UploadCurrentLight();
    }
    if (device) {
        device->RestoreVolatileResources();
        device->SetRenderState(rcDeviceLost::kRsCullMode, client ? client->CullModeForLibraryCode0() : 0u);
    }
    return 1;
}

CDeviceLostFunc& DeviceLostFuncInstance() {
    static CDeviceLostFunc instance;
    return instance;
}

CDeviceResetFunc& DeviceResetFuncInstance() {
    static CDeviceResetFunc instance;
    return instance;
}

bool CheckDeviceLost(bool windowActive) {
    if (!windowActive) return true;
    if (rcDeviceLost::IsDeviceLostFlagSet()) {
        std::fputs("check device lost! \n", stderr);
        rcDeviceLost::RenderDevice* device = rcDeviceLost::GetRenderDevice();
        if (device && device->TestAndReset(&DeviceLostFuncInstance(), &DeviceResetFuncInstance()))
            rcDeviceLost::SetDeviceLostFlag(false);
    }
    return rcDeviceLost::IsDeviceLostFlagSet();
}
