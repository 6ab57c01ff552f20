#pragma once
// TBCONT, a container carried along a straight conveyor run: it fades in at
// the start, rides fully visible, fades out at the end and starts again,
// rolling about its direction of travel; an invisible collision child rides
// with it. Placed by stages 24 and 22.
#include "src/task/Task.h"

void ObjectTbCont(Task* task);

// The distance after one update of speed s on a run of fade f and visible v:
// below 0 it wraps to 2f + v, beyond 2f + v to 0.
float TbContAdvance(float d, float s, float f, float v);
// The opacity at distance d (0 .. 1). A run without fade (f <= 0) is opaque.
float TbContOpacity(float d, float f, float v);
