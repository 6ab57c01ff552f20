// The remaining land seams: two forwarders to built services and the
// STAND-INS of services whose owners are not built (see LandSeams.h). Each
// stand-in records what it was asked so that tests can check it; delete each
// one when its owner builds the real service.
#include "src/land/LandSeams.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/task/Task.h"

namespace landseam {

namespace {
Record SeamRecord;
bool SeamRippleSpawner = false;
} // namespace

Record& Recorded() { return SeamRecord; }
void ResetRecord() { SeamRecord = Record{}; }

CameraViewRecord CameraView(int screen) {
    const ::CameraView* view = (screen >= 0 && screen < CameraBlockCount) ? CameraViews[screen] : nullptr;
    if (!view) return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0};
    return {view->pos, view->dir, static_cast<Angle>(view->ang[0]), static_cast<Angle>(view->ang[1])};
}

bool ColliMovedBySolid(const Task* task) {
    const CollisionRecord* record = (task && task->work) ? task->work->collision : nullptr;
    return record && (record->flags & ColliRecMoved);
}

bool StageHasWaterRipple() { return SeamRippleSpawner; }
void SetStageWaterRipple(bool present) { SeamRippleSpawner = present; }

void SetLightKindParameters(int light, const float parameters[7]) {
    if (light != 0 || !parameters) return;
    for (int i = 0; i < 7; ++i) SeamRecord.lightParameters[i] = parameters[i];
}

void SetPointLightCounts(int count) { SeamRecord.pointLightCount = count; }
void SetPointLightCallbacks(void (*a)(int), void (*)(int)) { SeamRecord.pointLightCallbacks = a != nullptr; }

} // namespace landseam
