// Drawing a kart: its model turned by heading, drift and leans, the far model
// beyond 200 units, nothing beyond 5,000.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"

void CartDrawBasicTree(KwObject* root);

namespace {
float CameraDistanceSq(const KwVector& p) {
    const CameraView* view = CameraViews[CameraCurrentScreen] ? CameraViews[CameraCurrentScreen] : CameraViews[0];
    if (!view) return 0.0f;
    const float dx = view->pos.x - p.x, dy = view->pos.y - p.y, dz = view->pos.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

bool KartUseFarModel(const KartWork* k, float distanceSq) { return k->farModel && distanceSq > 40000.0f; }

void KartDraw(Task* task) {
    KartWork* k = KartWorkOf(task);
    if (!k) return;
    const TaskWork* w = task->work;
    if (k->human) {
        if (!CartStory) CartBgMode = 2;
        else if (w->position.y > -2500.0f) CartBgMode = 1;
        else if (k->grounded) CartBgMode = 2;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float d2 = CameraDistanceSq(at);
    if (d2 > 25000000.0f) return;
    KwObject* model = KartUseFarModel(k, d2) ? k->farModel : k->model;
    if (!model) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y - 5.0f, at.z);
    if (k->texList) kwSetTextureList(k->texList);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1] + k->driftAngle - 0x8000);
    kwRotateMatrixZ(m, k->rollLean);
    kwRotateMatrixX(m, k->pitchLean + k->airPitch);
    kwTranslateMatrix(m, 0.0f, -1.0f, 0.0f);
    CartDrawBasicTree(model);
    kwPopMatrixStack();
}
