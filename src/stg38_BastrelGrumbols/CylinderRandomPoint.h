#pragma once
// A random point in an upright cylinder standing on the origin: within 0.8 of
// the radius from the axis, anywhere up its height. Water particles of the
// final base's currents and the bubbles of the lagoon's updrafts start there.
#include "graphics/kw/KwMatrix.h"

// Three draws of the game's generator in this order: the distance from the
// axis, the angle round it, the height. Nothing without an output.
void CylinderRandomPoint(KwVector* out, float height, float radius);
