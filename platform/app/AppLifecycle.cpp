/*
 * Takes the program from an open window through start-up, the frame loop and shut-down. AppInit
 * reads the launcher's settings, brings up Steam, the render device, input and sound, then
 * registers the modules and starts the game. RunMainLoop alternates between emptying the event
 * queue and running one game frame, and AppShutdown takes the services down, the game first. The
 * environment controls feed both AppInit and RunMainLoop, so an unattended run can pick its
 * device, stage and length.
 */
#include "platform/app/AppLifecycle.h"

#include "platform/loading/LoadingHooks.h"

#include "platform/app/AppCallPoints.h"
#include "platform/app/AppGlobals.h"
#include "platform/app/BuiltInModules.h"
#include "src/Event/Event.h"
#include "platform/app/FrameTimer.h"
#include "platform/app/MainWindow.h"
#include "platform/app/MetricsAgent.h"
#include "platform/config/LaunchConfig.h"
#include "platform/runix/base/IniFile.h"
#include "platform/runix/base/Path.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamPause.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

// A skipped turn waits this long for the next event instead of spinning.
constexpr int kAppSkipWaitMs = 10;

// The optional debug stage selection: [in_game_debug] debug = n.
void AppReadDebugMode() {
    // Cleared first, so a file that fails to load leaves debug mode off.
    DebugMode = 0;
    Runix::Base::IniFile settings;
    if (settings.Load(Runix::Base::NormalizePath(".\\Config\\StageSelectConfig.ini")) == Runix::Base::IniFile::kOk)
        settings.GetInt("in_game_debug", "debug", 0, DebugMode);
}

} // namespace

// A null command line counts as no restart, and so does extra text: "-r " with a trailing space
// gives false.
bool IsLauncherRestartCommandLine(const char* commandLine) {
    return commandLine && std::strcmp(commandLine, "-r") == 0;
}

namespace {

MainLoopFrameObserver AppFrameObserver = nullptr;

// Highest stage number the game's tables know (the garden's).
constexpr long kAppHighestStage = 99;
// Highest player character id (the dark walker's).
constexpr long kAppHighestCharacter = 7;

// A whole number from 0 to `highest` out of the environment variable `name`;
// anything else is told and leaves `out` as it was.
void AppReadNumberControl(const char* name, const char* what, long highest, int* out) {
    // An unset or empty variable is passed over silently. The whole text must be a number: "7x"
    // stops at the x and is refused, and a number too big for long is clamped by strtol and then
    // fails the check against `highest`.
    const char* text = std::getenv(name);
    if (!text || !*text) return;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end && *end == '\0' && value >= 0 && value <= highest) {
        *out = static_cast<int>(value);
    } else {
        std::fprintf(stderr, "%s=%s is not %s (0 to %ld); ignored\n", name, text, what, highest);
    }
}

} // namespace

void SetMainLoopFrameObserver(MainLoopFrameObserver observer) { AppFrameObserver = observer; }

HeadlessControls ReadHeadlessControls() {
    HeadlessControls controls;
    if (const char* frames = std::getenv("ODYSSA2_FRAMES"); frames && *frames) {
        char* end = nullptr;
        const long value = std::strtol(frames, &end, 10);
        // Zero is accepted and means a run without any game frame; negative input is refused, so
        // -1 remains the "no limit" mark.
        if (end && *end == '\0' && value >= 0) {
            controls.frameLimit = value;
        } else {
            std::fprintf(stderr, "ODYSSA2_FRAMES=%s is not a frame count; ignored\n", frames);
        }
    }
    if (const char* shot = std::getenv("ODYSSA2_SCREENSHOT"); shot && *shot) controls.screenshotPath = shot;
    if (const char* null = std::getenv("ODYSSA2_NULL_DEVICE"); null && *null) {
        if (std::strcmp(null, "1") == 0) {
            controls.nullDevice = true;
        } else if (std::strcmp(null, "0") != 0) {
            std::fprintf(stderr, "ODYSSA2_NULL_DEVICE=%s is neither 1 nor 0; ignored\n", null);
        }
    }
    AppReadNumberControl("ODYSSA2_STAGE", "a stage number", kAppHighestStage, &controls.stage);
    AppReadNumberControl("ODYSSA2_CHARACTER", "a character id", kAppHighestCharacter, &controls.character);
    return controls;
}

// The loading waits read the back-buffer size and the screen mode from here.
static void AppConnectLoadingScreen() {
    // The hooks read the globals each time they are called, so a later change of screen size or
    // mode reaches the loading waits.
    LoadingHooks& hooks = GetLoadingHooks();
    hooks.screenSize = [](float* width, float* height) {
        *width = ScreenWidth;
        *height = ScreenHeight;
    };
    hooks.fullScreen = [] { return FullScreenMode > 0; };
}

bool AppInit(SDL_Window* window) { return AppInit(window, HeadlessControls{}); }

bool AppInit(SDL_Window* window, const HeadlessControls& controls) {
    LaunchConfig* config = LaunchConfig::GetInstance();
    // Stays null when there is no launcher configuration; the uses below then fall back to
    // defaults.
    const LaunchSettings* settings = config ? &config->settings : nullptr;

    AppCallSteamClientCreate();
    if (!AppCallSteamStartup()) return false;
    // The online client's pause and the hub's quit entry end the program through
    // the main loop's quit message.
    SteamPauseHooks.quit = PostQuitMessage;
    MenuPlatform.quit = PostQuitMessage;

    if (settings && settings->analytics != 0) {
        if (MetricsAgent* agent = MetricsAgent::GetInstance()) {
            agent->Initialize("1.0", 10);
            MetricsActive = true;
        }
    }

    // Must be set before the device request below, which derives its full-screen switch from it.
    FullScreenMode = settings ? settings->fullScreen : 0;
    AppConnectLoadingScreen();
    AppCallCreateRenderRoot();
    AppReadDebugMode();

    AppDeviceRequest request;
    // The screen size is rounded to the nearest pixel instead of cut off: 1279.6 becomes 1280.
    request.width = static_cast<int32_t>(std::lround(ScreenWidth));
    request.height = static_cast<int32_t>(std::lround(ScreenHeight));
    request.window = window;
    request.fullScreen = FullScreenMode > 0 ? 1 : 0;
    request.verticalSync = 1;
    request.refreshRate = settings ? settings->refreshRate : kDefaultRefreshRate;
    // A 50 Hz display shows five frames where the game's logic wants six: the
    // options offer the 50 Hz mode the first time they open.
    DisplayRateAsk = request.refreshRate == 50 ? 1 : 0;
    request.adapter = settings ? settings->display : kDefaultDisplay;
    request.multisample = settings ? settings->multisampleCode : 0;
    if (!AppCallCreateRenderDevice(request, controls.nullDevice)) return false;
    AppCallCreateRenderer();

    if (FrameTimer* timer = FrameTimer::GetInstance()) timer->clock.Restart();
    AppCallInputInit();
    // The bindings are filled in after the input manager's Init and before the input ways restart.
    for (int i = 0; i < kKeyBindingCount; ++i) KeyTable[i] = settings ? settings->keys[i] : DefaultKeyTable[i];
    AppCallRestartInputWays();
    AppCallStreamSoundInit();
    AppCallSoundInit();
    BuiltInModulesRegister();
    GameStartup();
    DataLibraryLoad();
    // Stage 0 is a real stage, so the test is for -1. Stage 14 with no character given takes
    // StageCharacterOf(14); with character 3 it is entered with 3. This comes last because the
    // modules must be registered and the game started first.
    if (controls.stage >= 0)
        GameEnterStageAtStartup(controls.stage,
                                controls.character >= 0 ? controls.character : StageCharacterOf(controls.stage));
    return true;
}

// The game ends while sound, input and renderer still exist, and the renderer goes before the
// render root. The screen saver is switched back on only if it was on at start.
void AppShutdown() {
    GameShutdown();
    AppCallSoundFinish();
    AppCallStreamSoundFinish();
    AppCallInputShutdown();
    if (MetricsActive) {
        MetricsAgent::GetInstance();
        MetricsAgent::CleanInstance();
        MetricsActive = false;
    }
    SteamAPI_Shutdown();
    AppCallLeaderboardsDestroy();
    AppCallDestroyRenderer();
    AppCallDestroyRenderRoot();
    if (ScreenSaverWasActive) SDL_EnableScreenSaver();
}

long RunMainLoop(const HeadlessControls& controls) {
    long framesRun = 0;
    // The full-screen movie loop pumps the window's events itself.
    EventWindowEventDispatch = [](const void* event) {
        MainWndProc(MainWindow, *static_cast<const SDL_Event*>(event));
    };
    // A limit of 0 returns before the observer hears anything and before events are polled, but
    // with the event dispatch above already installed.
    if (controls.frameLimit == 0) return 0;
    if (AppFrameObserver) AppFrameObserver(0);
    for (;;) {
        SDL_Event event;
        // The queue is emptied before each frame. A quit message returns at once, leaving later
        // events unhandled and counting only finished frames.
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return framesRun;
            MainWndProc(MainWindow, event);
        }
        // A skipped turn keeps music and sound effects served but runs no game frame: the timer
        // doesn't advance, the observer isn't called and the turn doesn't count towards the frame
        // limit.
        if (AppCallCheckDeviceLost()) {
            StreamSoundSystem::Serve();
            SeUpdate();
            // With a null event SDL only waits and leaves the event in the queue, so the next
            // turn's poll still receives it.
            SDL_WaitEventTimeout(nullptr, kAppSkipWaitMs);
            continue;
        }
        // Decided before the frame runs, because the screenshot path must be in place when that
        // frame is drawn. With a limit of 3, framesRun is 2 here and 2 + 1 >= 3 marks the last
        // frame; a limit of -1 never does.
        const bool lastFrame = controls.frameLimit > 0 && framesRun + 1 >= controls.frameLimit;
        if (lastFrame && !controls.screenshotPath.empty()) ScreenshotRequestPath = controls.screenshotPath;
        if (FrameTimer* timer = FrameTimer::GetInstance()) timer->Advance();
        const int result = GameRunFrame();
        // Counted before the result is looked at, so the frame that ends the game is included in
        // the returned number.
        ++framesRun;
        if (AppFrameObserver) AppFrameObserver(framesRun);
        if (result != 0 || lastFrame) return framesRun;
    }
}
