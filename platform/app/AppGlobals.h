#pragma once
// Process-wide values of the application spine. All live for the whole process
// and are written on the main thread only.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwBackBuffer.h"  // ScreenWidth, ScreenHeight, FullScreenMode
#include "platform/config/LaunchConfig.h"  // KeyTable

#include <cstdint>

struct SDL_Window;
struct AppInstanceTag;

extern SDL_Window* MainWindow;          // the application window; null until created
extern AppInstanceTag* AppInstance;     // what WinMain was given (no meaning on this platform)
extern int32_t AppActive;               // 1 while the application has the focus; starts at 1
extern int32_t RestartedByLauncher;     // 1 when the command line is exactly "-r"
extern uint8_t VibrationEnabled;        // low byte of player 1's launcher Vibrate
extern bool MetricsActive;              // the usage-metrics agent was initialised
extern bool ScreenSaverWasActive;       // the screen saver was on at start
extern int32_t DebugMode;               // [in_game_debug] debug of Config\StageSelectConfig.ini; 0 when absent
