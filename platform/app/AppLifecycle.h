#pragma once
// Start-up, main loop and shut-down of the application.
#include "src/main_gc/GameMain.h"  // ScreenshotRequestPath

#include <string>

struct SDL_Window;

// The command-line rule of a restart by the launcher: the whole text is exactly "-r".
bool IsLauncherRestartCommandLine(const char* commandLine);

// The start-up sequence after the window exists; false ends the program.
bool AppInit(SDL_Window* window);
// The shut-down sequence, in reverse dependency order.
void AppShutdown();

// Controls of unattended runs, read from the environment (the command line
// keeps only "-r"): ODYSSA2_FRAMES=N ends the loop after N game frames;
// ODYSSA2_SCREENSHOT=file.png asks for a picture of the last frame.
struct HeadlessControls {
    long frameLimit = -1;  // -1: no limit
    std::string screenshotPath;
};
HeadlessControls ReadHeadlessControls();

// The main loop sets the game frame's ScreenshotRequestPath (GameMain.h) before
// the last frame of a limited run.

// Runs the main loop until the quit message, a nonzero game frame or the
// frame limit. Returns the number of game frames run.
long RunMainLoop(const HeadlessControls& controls);
