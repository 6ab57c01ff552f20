// STAND-IN until the stages that own these shared objects land: each keeps its
// placement by the range check and does nothing else yet.
#include "src/StageModule/StageShared.h"

#include "graphics/kw/KwMatrix.h"
#include "src/set/SetObject.h"

void LandNearActiveExec(Task* task) { ObjectRangeCheckDefault(task); }
void DrawChildrenWithModel(KwObject*, KwModel*) {}
void DrawChildrenWithTexture(KwObject*, int) {}
void FogtaskKeepAlive() {}
void RandomSpherePoint(KwVector* out, float, int) {
    if (out) *out = KwVector{0.0f, 0.0f, 0.0f};
}
void MeteorSpinExec(Task* task) { ObjectRangeCheckDefault(task); }
void PyramidExec(Task* task) { ObjectRangeCheckDefault(task); }
int ColliTouchedByPlayer(CollisionRecord*, int) { return 0; }
void DrawChunkModelScaled(KwModel*, float) {}
