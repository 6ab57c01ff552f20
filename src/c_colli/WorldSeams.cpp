// STAND-INS for the camera, counter and land services (see WorldSeams.h).
#include "src/c_colli/WorldSeams.h"

#include "graphics/kw/KwMisc.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstdint>

namespace worldseam {

namespace {

// Holds the camera work, the ring totals and an optional land cast in file-level variables, which
// setters write and getters hand back unchanged. The camera work is kept as a bare pointer, so its
// owner must clear it here before freeing it.
TaskWork* SeamCameraWork = nullptr;
int SeamRestartRingTotal = 0;
int SeamStageRingTotal = 0;
LandSphereCastFn SeamLandCast = nullptr;

} // namespace

TaskWork* CameraTaskWork() { return SeamCameraWork; }
void SeamSetCameraWork(TaskWork* work) { SeamCameraWork = work; }

int RestartRingTotal() { return SeamRestartRingTotal; }
void SeamSetRestartRingTotal(int total) { SeamRestartRingTotal = total; }
void SetStageRingTotal(int total) { SeamStageRingTotal = total; }
int StageRingTotal() { return SeamStageRingTotal; }

void InGameSharedByteClear() {}

int LandSphereCast(KwVector* centre, KwVector* displacement, KwAngles* angles, float radius) {
    // An installed cast replaces the library probe entirely, with the same arguments and its
    // result passed straight back.
    if (SeamLandCast) return SeamLandCast(centre, displacement, angles, radius);
    return ProbeLandSphere(centre, displacement, angles, radius);
}

void SeamSetLandSphereCast(LandSphereCastFn cast) { SeamLandCast = cast; }

} // namespace worldseam
