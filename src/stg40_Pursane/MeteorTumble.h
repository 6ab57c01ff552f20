#pragma once
// The tumble exec of stage 40's placed rocks (METEO_MOVE), which the placed
// meteors of other stages share.

struct Task;

// The range check; while the rock stays: its collision record entered in this
// frame's lists and, unless the game is frozen, rotation x += trunc((scale y +
// 0.36) x 182.04445) and rotation y += trunc((scale z + 0.45) x 182.04445): the
// placement's scale y and z are extra degrees per update.
void MeteorSpinExec(Task* task);
