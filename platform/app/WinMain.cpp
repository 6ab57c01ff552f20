#include "platform/app/WinMain.h"

#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/app/InstanceLock.h"
#include "platform/app/Language.h"
#include "platform/app/MainWindow.h"
#include "platform/config/LaunchConfig.h"
#include "platform/memory/DeferredFree.h"

#include <SDL.h>

#include <cstdio>

namespace {

// Exit code of a start-up that could not complete.
constexpr int kWinMainStartupFailed = 1;
// Exit code of a copy that did not run because another holds the instance lock.
constexpr int kWinMainAlreadyRunning = 3;

void WinMainEndSdl() {
    if (MainWindow) SDL_DestroyWindow(MainWindow);
    MainWindow = nullptr;
    SDL_Quit();
}

} // namespace

int WinMain(AppInstanceHandle instance, AppInstanceHandle, const char* commandLine, int) {
    InstanceLock instanceLock;
    switch (instanceLock.Acquire()) {
    case InstanceLock::Result::AlreadyRunning:
        // A second copy never opens a window; it says why it did not run.
        std::fprintf(stderr, "Another copy of the game is running (it holds the lock %s); not started.\n",
                     InstanceLock::LockPath().c_str());
        return kWinMainAlreadyRunning;
    case InstanceLock::Result::Failed: return kWinMainStartupFailed;
    case InstanceLock::Result::Acquired: break;
    }

    RestartedByLauncher = IsLauncherRestartCommandLine(commandLine) ? 1 : 0;

    LaunchConfig* config = LaunchConfig::GetInstance();
    if (!config) return kWinMainStartupFailed;
    const LaunchSettings* settings = config->Load();
    ScreenWidth = static_cast<float>(settings->width);
    ScreenHeight = static_cast<float>(settings->height);
    VibrationEnabled = static_cast<uint8_t>(settings->vibrate[0] & 0xFF);

    ApplyLauncherLanguage(LaunchConfig::ReadLanguage());

    // SDL would switch the screen saver off by itself; the game decides that below.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing the window asks first; only our own quit message ends the loop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Failed To Register The Window Class. (%s)\n", SDL_GetError());
        return kWinMainStartupFailed;
    }
    const int displays = SDL_GetNumVideoDisplays();
    if (displays > 0 && config->settings.display >= displays) {
        std::fprintf(stderr, "Launcher setting Display = %d: no such display; using 0\n", config->settings.display);
        config->settings.display = kDefaultDisplay;
    }

    if (!CreateMainWindow(settings->width, instance, settings->height, settings->fullScreen == 0)) {
        WinMainEndSdl();
        return kWinMainStartupFailed;
    }
    const HeadlessControls controls = ReadHeadlessControls();
    if (!AppInit(MainWindow, controls)) {
        WinMainEndSdl();
        return kWinMainStartupFailed;
    }

    ScreenSaverWasActive = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    if (ScreenSaverWasActive) SDL_DisableScreenSaver();

    RunMainLoop(controls);

    AppShutdown();
    DeferredFreeUpdate(1);
    WinMainEndSdl();
    instanceLock.Release();
    return 0;
}
