#pragma once
// The lift of an updraft: a pulse between 0.5 and 1.0 that repeats every 64
// frames, times a push that weakens with height, from 0.2625 at the base to
// 0.0875 at the top. The updrafts of the canyon and of the lagoon share it.
struct Task;

// The task's TaskWork holds the base (position) and the height (scale y); a
// player that does not exist, or a task without height, gets no lift (0).
float WindLift(const Task* task, int player);
// The same from the numbers: the frame counter, the player's height above the
// base and the updraft's height.
float WindLiftAt(unsigned frame, float rise, float height);
