#pragma once
// What the ghost's own files share: the expressions' motions and their frames.
#include "src/Enemy/ghost/Ghost.h"

// Steps the expression frame of the current expression (and the chase and
// medium motions), as the exec does once per frame.
void GhostAdvanceExpression(TaskWork* w, EnemyWork* e);
// Frames of the grab motion (expression 6 starts at its last).
float GhostGrabLastFrame();
