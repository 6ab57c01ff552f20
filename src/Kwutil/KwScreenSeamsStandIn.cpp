// STAND-IN definitions of the seams in KwScreenSeams.h. Delete each one when
// its owner (the draw state) builds it.
#include "src/Kwutil/KwScreenSeams.h"

void kwGetViewportRect(float* out4) {
    if (!out4) return;
    out4[0] = 0.0f;
    out4[1] = 0.0f;
    out4[2] = 640.0f;
    out4[3] = 480.0f;
}

