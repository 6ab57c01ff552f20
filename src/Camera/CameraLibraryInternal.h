#pragma once
// The camera's calls into the graphics library and the world's lights: the
// drawing camera becomes the library's view, camera motions are evaluated by
// the library's motion code and the screen's lights are chosen. Each also
// keeps what it was handed, so tests can read the drawing camera and script a
// camera motion. (The viewport goes straight to KwViewport.h.)
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"

#include <cstdint>

struct KwMotion;

// ---- The drawing camera of a screen ------------------------------------------------------
// The view of the screen being drawn (kwSetViewFromCamera with the block's
// drawing record).
void CameraSetDrawView(const CameraDrawRecord& camera);
// Test side: the last camera handed over, and how many.
CameraDrawRecord CameraLastDrawView();
int CameraDrawViewCount();

// ---- Camera motions ------------------------------------------------------------------------
// Frame count of a camera motion (0 for none).
int CameraMotionFrameCount(const KwMotion* motion);
// Position, direction and roll of a camera motion at a frame.
void CameraMotionEvaluate(const KwMotion* motion, float frame, KwVector* position, KwVector* direction,
                          std::uint32_t* roll);
// Test side: a scripted motion: frame count, and position = start + frame x step,
// direction fixed.
struct CameraScriptedMotion {
    int frames;
    KwVector start;
    KwVector step;
    KwVector direction;
};
void CameraScriptMotion(const KwMotion* motion, const CameraScriptedMotion& script);

// ---- Scene lights --------------------------------------------------------------------------
// The lights of the screen being drawn.
void CameraLightSelect();
