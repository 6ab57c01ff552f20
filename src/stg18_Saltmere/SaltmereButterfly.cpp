/*
 * Steps a swarm's butterflies once per update unless the range check stops it, and draws a chunk
 * model at a uniform scale with a translucent tint.
 */
#include "src/stg18_Saltmere/SaltmereButterfly.h"

#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/set/SetObject.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/task/Task.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

void DrawChunkModelScaledTinted(KwModel* model, float factor) {
    if (!model) return;
    const float radius = model->radius;
    model->radius = radius * factor;
    MatrixScaleUniform(model, factor);
    CnkModelDrawTint(0xC0FFFFFFu, model);
    // Without this, each call would compound the factor on the model.
    model->radius = radius;
}

void ButterflyExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    for (ButterflyRecord* b = ButterflyListHead(task); b; b = b->next) ButterflyMove(b);
}
