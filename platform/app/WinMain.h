#pragma once
// The application around the game: entry, window, main loop, start-up and shut-down.

struct AppInstanceTag;
using AppInstanceHandle = AppInstanceTag*;

// Returns the process exit code: 0 after a normal run (or when another copy
// already runs), non-zero after a fatal start-up failure.
int WinMain(AppInstanceHandle instance, AppInstanceHandle previous, const char* commandLine, int showCommand);
