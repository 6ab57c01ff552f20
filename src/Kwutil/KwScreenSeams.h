#pragma once
// ============================================================================
// STAND-IN SEAMS. The library start with its projection state (stored
// perspective parameters, kwSetProjection) is not built yet. The current
// viewport (kwGetViewportRect) is real and comes from the draw state. The camera and screen code call them through these declarations
// only; KwScreenSeamsStandIn.cpp gives stand-in definitions so that the
// library links and runs today. When the draw-state and projection work
// builds a function for real, it deletes the declaration here and its body in
// the stand-in file.
// ============================================================================
#include "graphics/kw/KwDrawState.h"  // kwGetViewportRect
#include "graphics/kw/KwMatrix.h"

// The aspect, near and far stored by the last kwSetPerspective.
// Stand-in: all three 0 (no perspective stored yet).
void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ);

// Field of view, perspective and the screen values that go with them.
// Stand-in: does nothing.
void kwSetProjection(float aspect, float nearZ, float farZ, Angle fieldOfView);
