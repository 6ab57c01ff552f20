/*
 * Draws a model scaled and lit by nearby point lights, and releases an object's movable-land slot.
 * The draw borrows the model's radius field and restores it last. It leaves the caller's current
 * matrix scaled, so callers push and pop around it.
 */
#include "src/BossTitanox/TitanoxDraw.h"

#include "graphics/kw/KwGcModel.h"
#include "src/land/Land.h"

void DrawGcModelScaledLit(const KwVector* scale, const Angle angles[3], const KwVector* position, KwGcModel* model,
                          float lightFactor) {
    if (!scale || !angles || !position || !model) return;
    const float larger = scale->y > scale->x ? scale->y : scale->x;
    const float largest = scale->z > larger ? scale->z : larger;
    const float radius = model->radius;
    model->radius = radius * largest;
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    PointLightPick(position, model->radius * lightFactor);
    // The lights are placed in the model's frame: its own transform, built apart
    // from the caller's current matrix.
    KwMatrix light = kwIdentityMatrix();
    kwTranslateMatrix(&light, position->x, position->y, position->z);
    kwRotateMatrixZYX(angles[2], angles[1], angles[0], &light);
    kwPushMatrixStack();
    KwMatrix* top = kwGetCurrentMatrix();
    *top = light;
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    light = *top;
    kwPopMatrixStack();
    PointLightApplyMatrix(&light);
    kwDrawGcModel(model);
    PointLightEnd();
    model->radius = radius;
}

void LandObjectTaskRelease(Task* owner, MovableLandSlot*& slot) {
    if (!slot) return;
    // The entry leaves the dynamic land before the slot holding its node is freed. The caller's
    // pointer is then nulled, so a second call does nothing.
    DynamicLandRemove(owner, &slot->node);
    LandObjectFree(slot);
    slot = nullptr;
}
