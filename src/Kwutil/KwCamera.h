#pragma once
// The library camera and the view built from it.
//
// kwSetViewFromCamera writes the view into the matrix stack's bottom (callers set
// the view with the stack at its bottom, so every draw of the frame starts from
// it) and, once a perspective has been stored, rebuilds the projection for the
// camera's field of view.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"

struct KwCamera {
    KwVector position;
    KwVector direction;   // from the eye toward the target; need not be unit length
    Angle roll;
    Angle viewAngle;      // horizontal field of view
    float nearClip;
    float farClip;
};

// Position 0, direction (0, 0, -1), roll 0, view angle 0x2AAA (60 degrees),
// near -1, far -60000.
void kwInitCamera(KwCamera* camera);
void kwSetViewFromCamera(const KwCamera* camera);
// The camera kept by the motion-driven view (the cut-scene player reads it).
KwCamera* kwKeptCamera();
