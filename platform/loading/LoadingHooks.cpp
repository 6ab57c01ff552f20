#include "platform/loading/LoadingHooks.h"

#include <SDL.h>

namespace {

LoadingHooks MakeDefaultLoadingHooks() {
    LoadingHooks hooks;
    hooks.pumpEvents = LoadingPumpWindowEvents;
    return hooks;
}

LoadingHooks gLoadingHooks = MakeDefaultLoadingHooks();

} // namespace

LoadingHooks& GetLoadingHooks() { return gLoadingHooks; }

void ResetLoadingHooks() { gLoadingHooks = MakeDefaultLoadingHooks(); }

void LoadingPumpWindowEvents() {
    // The events stay queued for the main loop, which handles them (a quit
    // request included) once the load is over; pumping is what keeps the
    // window answering the window system in the meantime.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_PumpEvents();
}
