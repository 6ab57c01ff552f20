#pragma once
// What the input layer reads of services other parts own, and the one test
// hook of its time base.
#include <cstdint>

// STAND-IN definition of the front end's PlayerPortCount word (2 or 0 while
// players register for a two-player game). It lives in InputSeams.cpp until
// the front end defines it; delete it then.
extern int32_t PlayerPortCount;

// Milliseconds of the frame timer's clock, the time base of vibrations.
// Tests install a fake clock; null restores the frame timer.
using InputClockFunction = double (*)();
double InputClockNowMs();
void SetInputClock(InputClockFunction clock);
