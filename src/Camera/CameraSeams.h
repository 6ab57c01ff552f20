#pragma once
// ============================================================================
// The camera's calls into other subsystems. The drawing camera goes to the
// library's view (kwSetViewFromCamera), real camera motions to the library's
// motion code and the light selection to the world's lights; each also records
// what it was handed for the tests, which may script a camera motion. The
// viewport goes straight to the library's viewport calls (KwViewport.h).
// STAND-IN: the event camera's victory motions. The player's height comes
// from the player (src/player/Player.h).
// ============================================================================
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"

#include <cstdint>

struct KwMotion;

namespace camseam {

// ---- Graphics library: the drawing camera of a screen ---------------------------------
// The view of the screen being drawn (kwSetViewFromCamera with the block's
// drawing record).
void SetViewFromCamera(const CameraDrawRecord& camera);
// Test side: the last camera handed over, and how many.
CameraDrawRecord LastDrawCamera();
int DrawCameraCount();

// ---- Graphics library: camera motions ----------------------------------------------------
// Frame count of a camera motion (0 for none).
int CameraMotionFrameCount(const KwMotion* motion);
// Position, direction and roll of a camera motion at a frame.
void EvaluateCameraMotion(const KwMotion* motion, float frame, KwVector* position, KwVector* direction,
                          std::uint32_t* roll);
// Test side: a scripted motion: frame count, and position = start + frame x step,
// direction fixed.
struct ScriptedMotion {
    int frames;
    KwVector start;
    KwVector step;
    KwVector direction;
};
void SeamSetScriptedMotion(const KwMotion* motion, const ScriptedMotion& script);

// ---- Scene lights --------------------------------------------------------------------------
void LightSelectCurrent();

} // namespace camseam

// ---- STAND-IN: the event camera's victory motions ---------------------------------------
// The victory camera motion of a character is only recorded until the event
// camera's victory motions are built.
struct CameraVictoryLog {
    int motions = 0;
    int camera = -1;
    std::int32_t facing = 0;
};
extern CameraVictoryLog CameraVictoryRecord;
void CameraVictoryMotion(int camera, int characterId, int modelKind, std::int32_t facing);
