#include "platform/app/AppCallPoints.h"

#include "platform/app/AppGlobals.h"
#include "platform/app/AppDialogs.h"
#include "platform/input/Controllers.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/SoundManager.h"
#include "platform/input/InputManager.h"
#include "platform/steam/SteamApi.h"

// STAND-IN until the Steam client exists.
void AppCallSteamClientCreate() {}

// STAND-IN until the Steam client's own start-up replaces it; it does the parts
// that need no client object.
bool AppCallSteamStartup() {
    if (!SteamAPI_Init()) {
        ShowErrorBox("Steam must be running to play this game (SteamAPI_Init() failed).\n");
        return false;
    }
    SteamUtils()->SetOverlayNotificationPosition(3);
    return true;
}

// STAND-INS until the render core and renderer are connected.
void AppCallCreateRenderRoot() {}
void AppCallCreateRenderDevice(const AppDeviceRequest&) {}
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

// STAND-IN: without a device only the focus part of the test applies.
bool AppCallCheckDeviceLost() {
    return AppActive == 0;
}

// STAND-INS of the shut-down steps.
void AppCallSoundFinish() {}
void AppCallStreamSoundFinish() {
    if (StreamSoundSystem* streams = StreamSoundSystem::GetInstance()) streams->Finish();
}
void AppCallInputShutdown() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Shutdown();
}
void AppCallLeaderboardsDestroy() {}
void AppCallDestroyRenderer() {}
void AppCallDestroyRenderRoot() {}
