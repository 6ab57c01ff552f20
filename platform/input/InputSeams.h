#pragma once
// The one test hook of the input layer's time base.
#include <cstdint>

// Milliseconds of the frame timer's clock, the time base of vibrations.
// Tests install a fake clock; null restores the frame timer.
using InputClockFunction = double (*)();
double InputClockNowMs();
void SetInputClock(InputClockFunction clock);
