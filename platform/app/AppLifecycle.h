#pragma once
// Start-up, main loop and shut-down of the application.
#include "src/main_gc/Game.h"  // ScreenshotRequestPath

#include <string>

struct SDL_Window;

// The command-line rule of a restart by the launcher: the whole text is exactly "-r".
bool IsLauncherRestartCommandLine(const char* commandLine);

struct HeadlessControls;

// The start-up sequence after the window exists; false ends the program.
// The headless controls pick the null render device and a stage to enter.
bool AppInit(SDL_Window* window);
bool AppInit(SDL_Window* window, const HeadlessControls& controls);
// The shut-down sequence, in reverse dependency order.
void AppShutdown();

// Controls of unattended runs, read from the environment (the command line
// keeps only "-r"): ODYSSA2_FRAMES=N ends the loop after N game frames;
// ODYSSA2_SCREENSHOT=file.png asks for a picture of the last frame;
// ODYSSA2_NULL_DEVICE=1 draws on the null render device (no pixels, every
// model walk and node callback still runs); ODYSSA2_STAGE=N leaves start-up
// straight for stage N, as the front end leaves for a chosen stage, with the
// character the game gives that stage; ODYSSA2_CHARACTER=id (0..7) plays it
// with another character instead.
struct HeadlessControls {
    long frameLimit = -1;  // -1: no limit
    std::string screenshotPath;
    bool nullDevice = false;
    int stage = -1;        // -1: the game starts at its title as usual
    int character = -1;    // -1: the character the stage map or story gives the stage
};
HeadlessControls ReadHeadlessControls();

// The main loop sets the game frame's ScreenshotRequestPath (Game.h) before
// the last frame of a limited run.

// Runs the main loop until the quit message, a nonzero game frame or the
// frame limit. Returns the number of game frames run.
long RunMainLoop(const HeadlessControls& controls);

// Called before the main loop's first game frame (with 0) and after every game
// frame with the number of frames run so far (benchmarks measure the run
// through it); null for none.
using MainLoopFrameObserver = void (*)(long framesRun);
void SetMainLoopFrameObserver(MainLoopFrameObserver observer);
