/*
 * Forwards the steps of start-up, the frame test and shut-down to the engine's singletons and
 * render core, so the caller needs none of their headers. The Steam client, render root, device
 * and renderer build on one another in that order, and AppInit stops when Steam or the device
 * reports failure. Input and sound are bound to the shared AppInstance and MainWindow, so the
 * window must exist before their steps run. The shut-down calls go through the singletons again,
 * and the renderer is deleted before the render root goes.
 */
#include "platform/app/AppCallPoints.h"

#include "platform/app/AppGlobals.h"
#include "platform/app/AppDialogs.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwMovieTexture.h"
#include "graphics/rendercore/RenderCore.h"
#include "platform/input/Controllers.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/SoundManager.h"
#include "platform/input/InputManager.h"
#include "platform/steam/Leaderboards.h"
#include "platform/steam/SteamClient.h"

void AppCallSteamClientCreate() { TavikSteamClient::GetInstance(); }

// The box is shown here, so a caller that gets false only has to stop.
bool AppCallSteamStartup() {
    if (SteamStartup(TavikSteamClient::GetInstance())) return true;
    ShowErrorBox("Steam must be running to play this game (SteamAPI_Init() failed).\n");
    return false;
}

void AppCallCreateRenderRoot() { Runix::RenderCore::CreateDeviceFactory(); }

// Copies the request field by field into the render core's own parameters. The two switches shrink
// to one byte, so they must be small numbers: AppInit passes 0 or 1, while 256 would arrive as 0.
bool AppCallCreateRenderDevice(const AppDeviceRequest& request, bool withoutPixels) {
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
    const Runix::RenderCore::RenderCoreStartResult started = Runix::RenderCore::StartRenderCore(params, request.window, withoutPixels);
    if (!started.ok) {
        // No drawing is possible without a device: the start-up ends here.
        ShowErrorBox(("Render device creation failed: " + started.error).c_str());
        return false;
    }
    return true;
}

// The renderer over the current device; it also fills the loading waits' device hooks.
void AppCallCreateRenderer() {
    // Without a current device nothing is made and the hooks stay unconnected. The new renderer's
    // pointer isn't kept here; AppCallDestroyRenderer deletes it through KwRendererInstance.
    if (Runix::RenderCore::RenderDevice* device = Runix::RenderCore::GetRenderDevice()) {
        new KwRenderer(device);
        kwConnectLoadingHooks();
        kwInstallMovieTextureHooks();
    }
}

void AppCallInputInit() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Init(AppInstance, MainWindow);
}

void AppCallRestartInputWays() { RestartInputWays(RestartedByLauncher != 0); }

// The stream-sound system; the sound manager comes with the sound-system singleton.
void AppCallStreamSoundInit() {
    // Init takes no arguments, so the instance and window have to be handed over first, through a
    // static call that needs no stream-sound object yet.
    StreamSoundSystem::SetInitTarget(AppInstance, MainWindow);
    if (StreamSoundSystem* streams = StreamSoundSystem::GetInstance()) streams->Init();
}
void AppCallSoundInit() {
    SoundSystem* sound = SoundSystem::GetInstance();
    if (sound && sound->soundManager) sound->soundManager->Init(AppInstance, MainWindow);
}

// Passes on whether the application has the focus; true tells the main loop to skip the game
// frame.
bool AppCallCheckDeviceLost() { return CheckDeviceLost(AppActive != 0); }

// Movie player stopped and handed back, sound manager finished, both destroyed.
void AppCallSoundFinish() { SoundSystem::Shutdown(); }
void AppCallStreamSoundFinish() {
    if (StreamSoundSystem* streams = StreamSoundSystem::GetInstance()) streams->Finish();
}
void AppCallInputShutdown() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Shutdown();
}
void AppCallLeaderboardsDestroy() { VKCLB::DestroyInstance(); }
// The renderer releases the device's resources and deletes the device.
void AppCallDestroyRenderer() { delete KwRendererInstance; }
// Comes after AppCallDestroyRenderer, because the renderer still has a device of this render core
// to release.
void AppCallDestroyRenderRoot() { Runix::RenderCore::ShutdownRenderCore(); }
