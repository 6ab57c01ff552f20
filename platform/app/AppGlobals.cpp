#include "platform/app/AppGlobals.h"

SDL_Window* MainWindow = nullptr;
AppInstanceTag* AppInstance = nullptr;
int32_t AppActive = 1;
int32_t RestartedByLauncher = 0;
int32_t FullScreenMode = 0;
float ScreenWidth = static_cast<float>(kDefaultWidth);
float ScreenHeight = static_cast<float>(kDefaultHeight);
uint8_t VibrationEnabled = 1;
bool MetricsActive = false;
bool ScreenSaverWasActive = false;
int32_t DebugMode = 0;
KeyBinding KeyTable[kKeyBindingCount] = {};
