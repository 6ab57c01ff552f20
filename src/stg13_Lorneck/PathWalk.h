#pragma once
// Walking a position along a kind-0 path: the stage 13 traffic and truck, and
// objects of other stages, keep a (segment, fraction) position on a path and
// move it by signed distances. Points beyond the ends are extended in straight
// lines (TubePathPoint).
#include "src/land/Land.h"

#include <cstdint>

// The most a single move covers: a larger distance (or an infinite one) is cut
// to it, so a wild placement value cannot keep the walk going for ever.
inline constexpr float PathMoveLimit = 100000.0f;

// Moves (index, fraction) by `distance` (forward when above 0) and writes the new
// position, fraction and world point. 1 when a point it used lay beyond an end of
// the path, else 0. A path whose kind is not 0 (or that has no points) gives 0
// and writes nothing. A path of fewer than three points cannot be extended: the
// walk stops at its ends (and reports 1 there). A zero-length segment is passed
// over; a distance that is not a number moves nothing.
int PathMoveAlong(const PathData* path, std::int32_t* index, float* fraction, float distance, KwVector* out);

// The centre of the box around all points of a kind-0 path; the origin for a
// path without points.
void PathBoundsCentre(const PathData* path, KwVector* out);
