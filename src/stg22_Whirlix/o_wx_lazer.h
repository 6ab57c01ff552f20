#pragma once
// LAZER, the laser fence: horizontal beams spanned between two emitters.
// A harmful fence hurts a player touching a beam through one touch sphere per
// player kept on the fence plane nearest that player; a solid fence is an
// invisible wall. While play is frozen the beams are harmless and drawn with
// no length. Placed by stages 22, 27 and 24; stages 34, 35, 37 and 47 place
// the same fence with their own look (src/stg34_BastrelTavik).
#include "src/task/Task.h"

#include <cstdint>

void ObjectWxLazer(Task* task);

// The beam count n of a placement (trunc of scale z, at least 1; a value that
// is not a number gives 1).
std::int32_t LazerBeams(float scaleZ);

// The bright segment of one beam of half length w at frame f: from s to e on
// the beam's axis (both within -w .. w).
struct LazerSpan {
    float s, e;
};
LazerSpan LazerSpanAt(float w, std::int32_t f, bool frozen);

// Where a player's touch sphere goes: the point of the fence plane (local
// frame) nearest the player's local point p, clamped to the fence.
struct LazerPoint {
    float x, y;
};
LazerPoint LazerClamp(float px, float py, float scaleX, float scaleY, std::int32_t beams);

// The fence's behaviour every stage shares, its look apart. Set-up: a harmful
// fence (angle X bit 0 clear) hangs one touch sphere per player below it, a
// solid one is a box turned with the fence.
void LazerFenceSetUp(Task* task);
// One update: while play is frozen the touch spheres go; otherwise each sits on
// the fence plane nearest its player and a touch plays the zap (at `volume`
// when not 0); then the collision is registered.
void LazerFenceUpdate(Task* task, std::int32_t volume);

