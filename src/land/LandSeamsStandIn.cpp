// The remaining land seams: two forwarders to built services (see LandSeams.h).
#include "src/land/LandSeams.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/task/Task.h"

namespace landseam {

CameraViewRecord CameraView(int screen) {
    // The range test runs before the array index, so a screen number outside 0 to CameraBlockCount
    // - 1 gets the same default view as a screen whose slot is null.
    const ::CameraView* view = (screen >= 0 && screen < CameraBlockCount) ? CameraViews[screen] : nullptr;
    if (!view) return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0};
    return {view->pos, view->dir, static_cast<Angle>(view->ang[0]), static_cast<Angle>(view->ang[1])};
}

bool ColliMovedBySolid(const Task* task) {
    // A null task, a task without work and work without a collision record all answer false.
    const CollisionRecord* record = (task && task->work) ? task->work->collision : nullptr;
    return record && (record->flags & ColliRecMoved);
}


} // namespace landseam
