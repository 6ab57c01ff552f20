// The library camera.
#include "src/Kwutil/KwCamera.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"

namespace {

// Builds the view from a camera by looking from its position along its direction, turning in the
// roll and redoing the projection if a perspective was stored, and keeps one static camera, set to
// the defaults kwInitCamera writes, for callers of kwKeptCamera.
KwCamera kwCameraKept = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0x2AAA, -1.0f, -60000.0f};

} // namespace

void kwInitCamera(KwCamera* camera) {
    if (!camera) return;
    *camera = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0x2AAA, -1.0f, -60000.0f};
}

void kwSetViewFromCamera(const KwCamera* camera) {
    if (!camera) return;
    KwVector up = {0.0f, 1.0f, 0.0f};
    // Looking straight up or down: tilt the up vector so the view stays defined.
    if (camera->direction.x == 0.0f && camera->direction.z == 0.0f) up.x = 1.1920929e-07f;
    const KwVector target = {camera->position.x + camera->direction.x, camera->position.y + camera->direction.y,
                             camera->position.z + camera->direction.z};
    kwSetLookAtMatrix(&target, &camera->position, &up);
    KwMatrix roll;
    kwMakeRotationZMatrix(&roll, -camera->roll);
    KwMatrix* top = kwGetCurrentMatrix();
    kwMultiplyMatrix(&roll, top, top);
    while (kwGetMatrixStackDepth() > 0) kwPopMatrixStack();

    float aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    kwGetPerspectiveParameters(&aspect, &nearZ, &farZ);
    // A zero in any of the three values means no perspective is stored yet, so the projection is
    // left alone.
    if (aspect != 0.0f && nearZ != 0.0f && farZ != 0.0f) kwSetProjection(aspect, nearZ, farZ, camera->viewAngle);
}

KwCamera* kwKeptCamera() { return &kwCameraKept; }
