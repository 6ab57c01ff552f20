/*
 * Defines the shared application globals with the values they hold before start-up runs.
 */
#include "platform/app/AppGlobals.h"

SDL_Window* MainWindow = nullptr;
AppInstanceTag* AppInstance = nullptr;
int32_t AppActive = 1;
int32_t RestartedByLauncher = 0;
uint8_t VibrationEnabled = 1;
bool MetricsActive = false;
bool ScreenSaverWasActive = false;
int32_t DebugMode = 0;
