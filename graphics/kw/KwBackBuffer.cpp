/*
 * Defines the shared screen settings, starting windowed at the default size.
 */
#include "graphics/kw/KwBackBuffer.h"

#include "platform/config/LaunchConfig.h"

float ScreenWidth = static_cast<float>(kDefaultWidth);
float ScreenHeight = static_cast<float>(kDefaultHeight);
std::int32_t FullScreenMode = 0;
