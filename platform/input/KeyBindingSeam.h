#pragma once
// STAND-IN: the launcher key binding record. platform/config/LaunchConfig.h
// owns KeyBinding; once it lands, include it here instead and delete this
// definition.
#include <cstdint>

struct KeyBinding {
    int32_t slot;
    int32_t key;
};

constexpr int KeyBindingCount = 36;
