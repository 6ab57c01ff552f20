#include "platform/app/WinMain.h"

#include "src/main_gc/GameSeams.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int WinMain(AppInstanceHandle, AppInstanceHandle, const char*, int) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("TAVIK ODYSSA 2", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 853, 480, SDL_WINDOW_OPENGL);
    if (!window) {
        std::fprintf(stderr, "Window Creation Error.\n");
        SDL_Quit();
        return 1;
    }
    GameStartup();
    long frameLimit = -1;
    if (const char* frames = std::getenv("ODYSSA2_FRAMES")) frameLimit = std::strtol(frames, nullptr, 10);
    bool running = true;
    for (long frame = 0; running && (frameLimit < 0 || frame < frameLimit); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        if (running && GameRunFrame() != 0) running = false;
    }
    GameShutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
