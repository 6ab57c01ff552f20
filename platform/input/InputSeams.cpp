#include "platform/input/InputSeams.h"

#include "platform/input/Controllers.h"

#include <chrono>

namespace {

int32_t gInputSeamsRestarted = 0; // stand-in for RestartedByLauncher
InputClockFunction gInputSeamsClock = nullptr;

double InputSeamsSteadyMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int32_t PlayerPortCount = 0; // stand-in: the front end owns this word

int32_t InputRestartedByLauncher() { return gInputSeamsRestarted; }
void SetInputRestartedByLauncherStandIn(int32_t value) { gInputSeamsRestarted = value; }

const KeyBinding* LauncherKeyBindings() { return DefaultKeyTable; }

double InputClockNowMs() { return gInputSeamsClock ? gInputSeamsClock() : InputSeamsSteadyMs(); }
void SetInputClock(InputClockFunction clock) { gInputSeamsClock = clock; }
