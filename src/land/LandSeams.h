#pragma once
// ============================================================================
// What is left of the land code's seams. The land, light and path code call
// the graphics library, the camera, the game counters and the collision
// records directly; only the services below stand apart:
//  - STAND-INS for services whose owners are not built: the renderer's
//    per-draw point-light counts and callbacks, the seven kind
//    parameters of the renderer's light 0, and the stage hook table's
//    water-ripple spawner. Each records what it was asked so that
//    tests can see it; when the owner builds the service, delete the stand-in
//    and call the owner at the call site.
//  - Two plain forwarders to built services (the camera's per-screen view and
//    the collision record's moved-by-a-solid flag) for the angle and move-work
//    utilities in src/misc/, which still call them through this header.
// The player's TaskWork, character record and path actions are in the one
// player seam, src/c_colli/PlayerSeams.h.
// ============================================================================
#include "graphics/kw/KwObject.h"
#include "src/c_colli/PlayerSeams.h"

#include <cstdint>

struct Task;

namespace landseam {

// ---- Camera: the per-screen view (forwards to CameraViews, src/Camera/Camera.h).
struct CameraViewRecord {
    KwVector pos;
    KwVector dir;   // view direction (position to target)
    Angle angleX;
    Angle angleY;
};
// The view of a screen; a screen without a camera looks from the origin down -z.
CameraViewRecord CameraView(int screen);

// ---- Object collision: record flag 0x0010 (moved by a solid) of the task's
// record (forwards to the collision record, src/c_colli/Collision.h).
bool ColliMovedBySolid(const Task* task);

// ---- STAND-IN: the stage hook table's water-ripple spawner (the player's
// ripple and splash are in the player seam).
bool StageHasWaterRipple();
void SetStageWaterRipple(bool present); // test hook of the stand-in

// ---- STAND-IN: the renderer's two point-light counts and its two per-draw
// point-light callbacks. This renderer keeps the picked lights' textures at
// the fixed stages 3 to 7, whose matrices PointLightApply sets, so it has no
// counts or callbacks; the calls are recorded only.
void SetPointLightCounts(int count);
void SetPointLightCallbacks(void (*a)(int), void (*b)(int));

// ---- STAND-IN: the seven kind-parameter fields of the renderer's light 0.
// The library has no call for them, and the fields of its light record at
// that place are the spot and distance attenuation coefficients that the
// chunk lighting applies; the console's values written there would dim every
// model that light 0 lights. Recorded only until the library maps them.
void SetLightKindParameters(int light, const float parameters[7]);

// What the stand-ins were asked (for tests).
struct Record {
    float lightParameters[7]{};
    int pointLightCount = 0;
    bool pointLightCallbacks = false;
};
Record& Recorded();
void ResetRecord();

} // namespace landseam
