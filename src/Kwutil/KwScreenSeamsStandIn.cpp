// STAND-IN definitions of the seams in KwScreenSeams.h. Delete each one when
// its owner (draw state, library start and projection) builds it.
#include "src/Kwutil/KwScreenSeams.h"

void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ) {
    if (aspect) *aspect = 0.0f;
    if (nearZ) *nearZ = 0.0f;
    if (farZ) *farZ = 0.0f;
}

void kwSetProjection(float, float, float, Angle) {}
