#pragma once
// TaVibExec: a few pulses on player 1's pad, for the engine's blow-up, the
// tank's burst and the capsule bombs' explosions of stage 24.
#include "src/task/Task.h"

// n pulses P updates apart on player 1's pad, each of length frames at the
// strength; the task lives n x P updates. Null when it cannot be had.
Task* TaVibCreate(int strength, int pulses, int period, int length);
void TaVibExec(Task* task);
