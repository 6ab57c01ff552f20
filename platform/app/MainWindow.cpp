/*
 * Creates the SDL window and turns its events into game actions. CreateMainWindow publishes the
 * window in MainWindow; MainWndProc then answers events through the WndProcActions table and the
 * AppActive flag. A close that goes ahead becomes an SDL_QUIT event in the queue, so the window is
 * not destroyed here.
 */
#include "platform/app/MainWindow.h"

#include "platform/app/AppDialogs.h"
#include "platform/app/AppGlobals.h"
#include "graphics/rendercore/GlRenderDevice.h"
#include "src/main_gc/Game.h"

#include <cstdio>

// Filled by position: the order must match the fields of MainWndProcActions.
MainWndProcActions WndProcActions = {SoundPause, VibStopAll, SoundResumeOnFocus, ShowQuitDialog};

// Each half is an integer division: 1280 x 720 on a 1920 x 1080 screen gives x = 960 - 640 = 320
// and y = 540 - 360 = 180.
void CentreWindowPosition(int screenWidth, int screenHeight, int width, int height, int* x, int* y) {
    *x = screenWidth / 2 - width / 2;
    *y = screenHeight / 2 - height / 2;
    // A window taller than the screen would otherwise start above its top edge, with the title bar
    // out of reach.
    if (*y < 0) *y = 0;
}

SDL_Window* CreateMainWindow(int width, AppInstanceTag* instance, int height, bool windowed) {
    AppInstance = instance;
    // Cleared first, so a failed creation leaves null here.
    MainWindow = nullptr;

    // The client area is the given size; SDL adds the frame itself.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    flags |= windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN);
    // These stay in use only when the bounds of display 0 cannot be read.
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(0, &screen) == 0) {
        CentreWindowPosition(screen.w, screen.h, width, height, &x, &y);
        // The centring is relative to the screen, whose own origin need not be 0, 0 on a desktop
        // with several displays.
        x += screen.x;
        y += screen.y;
    }
    SDL_Window* window = SDL_CreateWindow("TAVIK ODYSSA 2", x, y, width, height, flags);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        ShowErrorBox("Window Creation Error.");
        return nullptr;
    }
    // SDL has loaded the GL driver for the window (see KeepGlDriverMapped).
    Runix::RenderCore::KeepGlDriverMapped();
    SDL_RaiseWindow(window);
    SDL_ShowCursor(windowed ? SDL_ENABLE : SDL_DISABLE);
    MainWindow = window;
    return window;
}

void PostQuitMessage() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

int MainWndProc(SDL_Window* window, const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (FullScreenMode != 0) {
                PostQuitMessage();
            } else if (WndProcActions.quitQuestion(window) != kQuitAnswerNo) {
                PostQuitMessage();
            }
            // Also reached when the player answers no: the event counts as handled and the window
            // stays open.
            return 0;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Testing AppActive makes a repeated focus event do nothing, so pause and resume stay
            // paired.
            if (AppActive == 0) {
                AppActive = 1;
                WndProcActions.soundResume();
            }
            return 0;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (AppActive == 1) {
                AppActive = 0;
                WndProcActions.soundPause();
                WndProcActions.vibrationStop();
            }
            return 0;
        default:
            return 1;
        }
    case SDL_QUIT:
        return 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Swallowed: keys reach the game through the input devices only, and no
        // key combination closes or menus the window.
        return 0;
    default:
        return 1;
    }
}
