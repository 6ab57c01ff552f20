#pragma once
// The description of a virtual game controller with every axis and button of
// SDL's controller layout, for tests that drive input without hardware.
#include <SDL.h>

namespace odytest {

inline SDL_VirtualJoystickDesc VirtualPadDesc(const char* name) {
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
