#pragma once
// A few slight vibration pulses on a player's pad, for the stage objects that
// give a small knock (stage 34 and its neighbours).
#include "src/task/Task.h"

#include <cstdint>

// The task's view of its TaskWork: the id byte is the player index, the timer the
// power, rotation x the frequency, y the period in frames (at least 1), z the pulses.
// The frame count lives in the task's user word.
void VibSlightExec(Task* task);
// On the player's pad (0 is player 1): power 2, frequency 20, period 30, 3
// pulses (pulses on frames 0, 30, 60; the task ends at frame 90). Null when the
// task cannot be had.
Task* VibSlightCreate(int player = 0);
