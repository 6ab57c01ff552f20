#pragma once
// ============================================================================
// STAND-IN SEAMS. The draw state (current viewport) and the library start with
// its projection state (stored perspective parameters, kwSetProjection) are not
// built yet. The camera and screen code call them through these declarations
// only; KwScreenSeamsStandIn.cpp gives stand-in definitions so that the
// library links and runs today. When the draw-state and projection work
// builds a function for real, it deletes the declaration here and its body in
// the stand-in file.
// ============================================================================
#include "graphics/kw/KwMatrix.h"

// The current viewport in 640 x 480 units: x, y, width, height.
// Stand-in: the whole screen (0, 0, 640, 480).
void kwGetViewportRect(float* out4);

// The aspect, near and far stored by the last kwSetPerspective.
// Stand-in: all three 0 (no perspective stored yet).
void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ);

// Field of view, perspective and the screen values that go with them.
// Stand-in: does nothing.
void kwSetProjection(float aspect, float nearZ, float farZ, Angle fieldOfView);
