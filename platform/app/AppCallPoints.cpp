#include "platform/app/AppCallPoints.h"

#include "platform/app/AppGlobals.h"
#include "platform/app/AppDialogs.h"
#include "graphics/rendercore/RenderCore.h"
#include "platform/input/Controllers.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/SoundManager.h"
#include "platform/input/InputManager.h"
#include "platform/steam/Leaderboards.h"
#include "platform/steam/SteamClient.h"

void AppCallSteamClientCreate() { TavikSteamClient::GetInstance(); }

bool AppCallSteamStartup() { return SteamStartup(TavikSteamClient::GetInstance()); }

void AppCallCreateRenderRoot() { Runix::RenderCore::CreateDeviceFactory(); }

bool AppCallCreateRenderDevice(const AppDeviceRequest& request) {
    Runix::RenderCore::DeviceCreateParams params;
    params.backBufferFormat = static_cast<uint32_t>(request.backBufferFormat);
    params.depthFormat = static_cast<uint32_t>(request.depthFormat);
    params.width = static_cast<uint32_t>(request.width);
    params.height = static_cast<uint32_t>(request.height);
    params.window = request.window;
    params.fullScreen = static_cast<uint8_t>(request.fullScreen);
    params.verticalSync = static_cast<uint8_t>(request.verticalSync);
    params.refreshRate = static_cast<uint32_t>(request.refreshRate);
    params.adapter = static_cast<uint32_t>(request.adapter);
    params.multisample = static_cast<uint32_t>(request.multisample);
    const Runix::RenderCore::RenderCoreStartResult started = Runix::RenderCore::StartRenderCore(params, request.window);
    if (!started.ok) {
        // No drawing is possible without a device: the start-up ends here.
        ShowErrorBox(("Render device creation failed: " + started.error).c_str());
        return false;
    }
    return true;
}

// STAND-IN until the renderer (KwRenderer) is built.
void AppCallCreateRenderer() {}

void AppCallInputInit() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Init(AppInstance, MainWindow);
}

void AppCallRestartInputWays() { RestartInputWays(); }

// The stream-sound system; the sound manager comes with the sound-system singleton.
void AppCallStreamSoundInit() {
    StreamSoundSystem::SetInitTarget(AppInstance, MainWindow);
    if (StreamSoundSystem* streams = StreamSoundSystem::GetInstance()) streams->Init();
}
void AppCallStreamSoundServer() {
    StreamSoundSystem* streams = StreamSoundSystem::GetInstance();
    if (streams && streams->initialised && streams->streamManager) streams->streamManager->Server();
}
void AppCallSoundInit() {}

bool AppCallCheckDeviceLost() { return CheckDeviceLost(AppActive != 0); }

// STAND-INS of the shut-down steps.
void AppCallSoundFinish() {}
void AppCallStreamSoundFinish() {
    if (StreamSoundSystem* streams = StreamSoundSystem::GetInstance()) streams->Finish();
}
void AppCallInputShutdown() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Shutdown();
}
void AppCallLeaderboardsDestroy() { VKCLB::DestroyInstance(); }
void AppCallDestroyRenderer() {}
void AppCallDestroyRenderRoot() { Runix::RenderCore::ShutdownRenderCore(); }
