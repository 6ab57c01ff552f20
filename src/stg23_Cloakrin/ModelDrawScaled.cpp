#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

namespace {

// Draws with the radius times the factor, then puts the stored radius back.
void DrawWithRadiusScaled(KwModel* model, float factor) {
    const float radius = model->radius;
    model->radius = radius * factor;
    kwDrawChunkModel(model);
    model->radius = radius;
}

} // namespace

void DrawChunkModelScaled(KwModel* model, float factor) {
    if (!model) return;
    kwScaleCurrentMatrix(factor, factor, factor);
    DrawWithRadiusScaled(model, factor);
}

void DrawChunkModelScaledXYZ(KwModel* model, const KwVector* scale) {
    if (!model || !scale) return;
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    float largest = scale->y > scale->x ? scale->y : scale->x;
    if (scale->z > largest) largest = scale->z;
    DrawWithRadiusScaled(model, largest);
}
