#pragma once
// A structure that falls apart from the bottom up: the crash fragments of
// EfCrash3DObject, each released later the higher it sits.
#include "src/OBJECT/ObjectEffects.h"

// As EfCrash3DObject, with part i released after (height of i above the
// lowest part) / heightStep updates (at once for a step of 0 or less). The
// parts are copied: the caller's table may go. Nothing happens without parts
// or when the releasing task cannot be had.
void EfCrash3DObjectByHeight(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count,
                             float speed, float spread, float floor, const KwVector* velocity, std::uint32_t flags,
                             float heightStep);
