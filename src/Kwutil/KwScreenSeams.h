#pragma once
// ============================================================================
// STAND-IN SEAM. The draw state (current viewport) is not built yet. The
// camera and screen code call it through this declaration only;
// KwScreenSeamsStandIn.cpp gives a stand-in definition so that the library
// links and runs today. When the draw state builds it for real, it deletes the
// declaration here and its body in the stand-in file.
// ============================================================================
#include "graphics/kw/KwLibrary.h" // kwGetPerspectiveParameters, kwSetProjection
#include "graphics/kw/KwMatrix.h"

// The current viewport in 640 x 480 units: x, y, width, height.
// Stand-in: the whole screen (0, 0, 640, 480).
void kwGetViewportRect(float* out4);

