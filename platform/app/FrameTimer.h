#pragma once
// The frame timer and the small lazily created records of the application.
//
// Public for other subsystems: FrameTimer::GetInstance, FrameFlagBlock::GetInstance.
#include "platform/runix/base/Clock.h"

#include <cstdint>

class FrameTimer {
public:
    // Created on first use with its clock started and both times 0.0; null
    // only when allocation failed.
    static FrameTimer* GetInstance();

    // Before each game frame: previousMs = currentMs, currentMs = the clock's elapsed ms.
    void Advance();

    Runix::Base::Clock clock;
    double currentMs = 0.0;
    double previousMs = 0.0;
};

// A small record of flag bytes and counters that the game's frame makes sure
// exists; nothing reads its fields.
struct FrameFlagBlock {
    static FrameFlagBlock* GetInstance();

    uint8_t flags[4] = {0, 0, 0, 0};
    int32_t counters[2] = {0, 0};
};
