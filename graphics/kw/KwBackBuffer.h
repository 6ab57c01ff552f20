#pragma once
// The back buffer's size in pixels and the full-screen switch. They are the app
// spine's values (it writes them from the launcher settings before the library
// starts); they live here, below the spine, so that the library and the game
// read them without reaching up to the application.
#include <cstdint>

extern float ScreenWidth;             // back-buffer size in pixels
extern float ScreenHeight;
extern std::int32_t FullScreenMode;   // launcher FullScreen; nonzero = full screen
