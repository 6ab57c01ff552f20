#pragma once
// What the ghost's own files share: the expressions' motions and their frames.
#include "src/Enemy/ghost/Ghost.h"

// Steps the expression frame of the current expression (and the chase and
// medium motions), as the exec does once per frame.
void GhostAdvanceExpression(TaskWork* w, EnemyWork* e);
// Frames of the grab motion (expression 6 starts at its last).
float GhostGrabLastFrame();

// The parts of a model set with their deformers (kind, factor, parameters A
// and B), chained for drawing; the parts made before are freed first.
void GhostMakeParts(GhostWork* g, int set, std::uint8_t kind, float factor, Angle a, Angle b);
void GhostFreeParts(GhostWork* g);
// Draws the part tree at the task's place, see-through by the alpha offset,
// turned Z, X, then Y + a quarter (the path ghost banks; the ghost stays level).
void GhostDrawParts(const TaskWork* w, float alpha, KwObject* parts, int list, const KwMotion* motion, float frame);
