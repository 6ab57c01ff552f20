#include "platform/app/AppCallPoints.h"

#include "platform/app/AppGlobals.h"
#include "platform/app/AppDialogs.h"
#include "platform/input/Controllers.h"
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

// STAND-INS until sound is connected.
void AppCallStreamSoundInit() {}
void AppCallStreamSoundServer() {}
void AppCallSoundInit() {}

// STAND-IN: without a device only the focus part of the test applies.
bool AppCallCheckDeviceLost() {
    return AppActive == 0;
}

// STAND-INS of the shut-down steps.
void AppCallSoundFinish() {}
void AppCallStreamSoundFinish() {}
void AppCallInputShutdown() {
    if (InputSystem* input = InputSystem::GetInstance()) input->inputManager->Shutdown();
}
void AppCallLeaderboardsDestroy() {}
void AppCallDestroyRenderer() {}
void AppCallDestroyRenderRoot() {}
