#pragma once
// ============================================================================
// What is left of the land code's seams. The land, light and path code call
// the graphics library, the camera, the game counters and the collision
// records directly; only the services below stand apart:
//  - A STAND-IN for the stage hook table's water-ripple spawner (the object
//    framework, not built yet), with a test hook; when the object framework
//    builds the hook table, delete it and call the table at the call site.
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

// ---- STAND-IN (object framework): the stage hook table's water-ripple spawner
// (the player's ripple and splash are in the player seam).
bool StageHasWaterRipple();
void SetStageWaterRipple(bool present); // test hook of the stand-in

} // namespace landseam
