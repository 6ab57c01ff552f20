#pragma once
// Lost-device recovery: the process-wide lost flag, the per-turn check the
// main loop runs before every frame, and the two callbacks that release the
// video-memory resources before a reset and rebuild the device state after it.
#include "graphics/rendercore/RenderDevice.h"

#include <cstdint>

namespace Runix::RenderCore {

// Set when Present reports the device lost; only CheckDeviceLost clears it.
bool IsDeviceLostFlagSet();
void SetDeviceLostFlag(bool lost);
// For the frame's present check: sets the flag when the result says lost.
void NotePresentResult(RenderResult result);

// What the renderer rebuilds after a reset. The renderer registers one with
// SetDeviceResetClient; without one only the device-side steps run.
class DeviceResetClient {
public:
    virtual ~DeviceResetClient() = default;
    // Display record, full-screen viewport and the screen-size constants.
    virtual void ResetScreenState() = 0;
    virtual void SelectShaderMode(int32_t mode) = 0;
    // Fog enable on, then the stored fog applied again unless fog changes are locked.
    virtual void RefreshFogAfterReset() = 0;
    // Uploads light block 0 to the light slot that the current light kind selects.
    virtual void UploadCurrentLight() = 0;
    // The cull value that the library's culling table gives for library code 0.
    virtual uint32_t CullModeForLibraryCode0() = 0;
};
void SetDeviceResetClient(DeviceResetClient* client);
DeviceResetClient* GetDeviceResetClient();

} // namespace Runix::RenderCore

class CDeviceLostFunc : public Runix::RenderCore::RenderDevice::OnDeviceLostFunc {
public:
    // Releases every volatile resource of the current device; returns 1.
    int32_t OnLost() override;
};

class CDeviceResetFunc : public Runix::RenderCore::RenderDevice::OnDeviceResetFunc {
public:
    // Rebuilds the renderer's device state and the volatile resources; returns 1.
    int32_t OnReset() override;
};

// The one instance of each.
CDeviceLostFunc& DeviceLostFuncInstance();
CDeviceResetFunc& DeviceResetFuncInstance();

// Run by the main loop once per turn before any frame work; true when this
// turn must not run a frame (window inactive, or device still lost after the
// reset tried in this turn). The platform passes its window-active flag.
bool CheckDeviceLost(bool windowActive);
