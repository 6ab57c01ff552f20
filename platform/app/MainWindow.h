#pragma once
// The one application window and its event handling.
#include <SDL.h>

struct AppInstanceTag;

// Creates, shows and focuses the window titled "TAVIK ODYSSA 2" with a client
// area of width x height, centred on the primary screen (an OpenGL window: the
// render core creates its context on it). Windowed: a fixed-size frame and a
// visible cursor; full screen: no frame, no cursor. Shows "Window Creation
// Error." and returns null on failure. Sets AppInstance and MainWindow.
SDL_Window* CreateMainWindow(int width, AppInstanceTag* instance, int height, bool windowed);

// What the window's event handling does on focus changes and on close; the
// defaults are the game's sound pause and resume, the vibration stop and the
// quit question. Tests put their own in.
struct MainWndProcActions {
    void (*soundPause)();
    void (*vibrationStop)();
    void (*soundResume)();
    int (*quitQuestion)(SDL_Window*);
};
extern MainWndProcActions WndProcActions;

// Handles one window event as the game's window procedure does:
// close -> at once in full screen, after the quit question in windowed mode;
// focus lost / gained -> AppActive, sound pause and vibration stop / sound
// resume, each only on a change; key presses are swallowed.
// Returns 0 when handled, 1 for events left to the default handling.
int MainWndProc(SDL_Window* window, const SDL_Event& event);

// Queues the quit message that ends the main loop.
void PostQuitMessage();

// The screen position of a window of width x height centred on a screen of
// screenWidth x screenHeight (x may be negative, y not).
void CentreWindowPosition(int screenWidth, int screenHeight, int width, int height, int* x, int* y);
