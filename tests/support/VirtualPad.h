#pragma once
// A virtual game controller for the tests that drive the game's pad reading
// without hardware.
#include <SDL.h>

namespace odytest {

// SDL's description of a virtual game controller with every axis and button;
// the caller may add callbacks before attaching it.
inline SDL_VirtualJoystickDesc VirtualGameControllerDesc(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return desc;
}

} // namespace odytest
