// STAND-IN definitions of the seams in KwScreenSeams.h. Delete each one when
// its owner (draw state, library start and projection) builds it.
#include "src/Kwutil/KwScreenSeams.h"

void kwGetViewportRect(float* out4) {
    if (!out4) return;
    out4[0] = 0.0f;
    out4[1] = 0.0f;
    out4[2] = 640.0f;
    out4[3] = 480.0f;
}

void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ) {
    if (aspect) *aspect = 0.0f;
    if (nearZ) *nearZ = 0.0f;
    if (farZ) *farZ = 0.0f;
}

void kwSetProjection(float, float, float, Angle) {}
