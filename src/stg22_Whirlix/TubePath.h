#pragma once
// Stage 22's transport tubes walk their paths through this point fetch, and so do
// the path helpers of other stages: a point of a kind-0 path, extended in straight
// lines beyond both ends.
#include "src/land/Land.h"

#include <cstdint>

// Point i of a path of n points. Inside 0..n-1 the stored point (result 0);
// beyond the last point, the last point plus (i - n + 1) x 100 units along the
// unit direction from point n-3 to point n-1; before point 0, point 0 plus
// (-i) x 100 units along the unit direction from point 2 to point 0 (result 1).
// A path of fewer than three points has no direction to extend along: the
// nearest end point is given (result 1 all the same). A zero-length direction
// leaves the end point where it is. Nothing is written for n <= 0 (result 0).
int TubePathPoint(std::int32_t i, std::int32_t n, const PathPoint0* points, KwVector* out);
inline constexpr float TubePathExtension = 100.0f;
