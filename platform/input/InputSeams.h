#pragma once
// Seams to services that other parts of the platform and the game own.
//
// STAND-IN NOTICE: the definitions behind the functions and the word marked
// "stand-in" below live in InputSeams.cpp until their owners land; each is
// then replaced by a read of the owner's value and its stand-in deleted.
#include "platform/input/KeyBindingSeam.h"

#include <cstdint>

// Stand-in for the application spine's RestartedByLauncher (1 when the
// command line was exactly "-r"). Once platform/app defines the global this
// returns it.
int32_t InputRestartedByLauncher();
void SetInputRestartedByLauncherStandIn(int32_t value);

// Stand-in for the launcher settings' 36 key bindings (LaunchConfig keys).
// Until platform/config lands it answers the built-in default table.
const KeyBinding* LauncherKeyBindings();

// Stand-in definition of the front end's PlayerPortCount word (2 or 0 while
// players register for a two-player game); the front end owns it.
extern int32_t PlayerPortCount;

// Milliseconds of the frame timer's clock, the time base of vibrations.
// The default (a stand-in until FrameTimer lands) is a steady clock started on
// first use; tests install a fake clock.
using InputClockFunction = double (*)();
double InputClockNowMs();
void SetInputClock(InputClockFunction clock); // null restores the default
