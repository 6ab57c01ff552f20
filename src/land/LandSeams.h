#pragma once
// ============================================================================
// What is left of the land code's seams. The land, light and path code call
// the graphics library, the camera, the game counters and the collision
// records directly; only the services below stand apart:
//  - Two plain forwarders to built services (the camera's per-screen view and
//    the collision record's moved-by-a-solid flag) for the angle and move-work
//    utilities in src/misc/, which still call them through this header.
// The player's TaskWork, character record and path actions come from the
// players' face, src/player/Player.h.
// ============================================================================
#include "graphics/kw/KwObject.h"
#include "src/player/Player.h"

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


} // namespace landseam
