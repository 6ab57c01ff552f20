#pragma once
// The tear drop: a water drop that leaves an eye sideways (up to 40 degrees
// either way of straight out) and falls. The garden's weeping pets shed them.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"

// One drop from `position`, its sideways angle drawn about `heading` (16-bit angle units).
void TearDropPtclCreate(const KwVector* position, int heading);
