/*
 * Time comes from the installed clock, else from the frame timer, and is 0 when there is no timer.
 */
#include "platform/input/InputSeams.h"

#include "platform/app/FrameTimer.h"

namespace {
InputClockFunction gInputSeamsClock = nullptr;
}

double InputClockNowMs() {
    if (gInputSeamsClock) return gInputSeamsClock();
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? timer->clock.ElapsedMs() : 0.0;
}

void SetInputClock(InputClockFunction clock) { gInputSeamsClock = clock; }
