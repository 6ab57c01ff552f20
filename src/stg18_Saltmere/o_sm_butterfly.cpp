// The lagoon's butterfly swarms: the two-player lagoon's flight and wings,
// smaller, and drawn plain in the depth-sorted pass.
#include "src/stg18_Saltmere/SaltmereObjects.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg18_Saltmere/SaltmereButterfly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg46_Saltmere2P/Butterfly.h"

namespace {

KwTexName SmButterflyNames[ButterflyVariants][1] = {{{"dz_sm_butterfly_blue32", 0, nullptr}},
                                                    {{"dz_sm_butterfly_white32", 0, nullptr}},
                                                    {{"dz_sm_butterfly_yellow32", 0, nullptr}}};
// Indexed by the butterfly's variant, so the order must match the wing models ButterflyWingModel
// returns for the same number.
KwTexList SmButterflyLists[ButterflyVariants] = {
    {SmButterflyNames[0], 1}, {SmButterflyNames[1], 1}, {SmButterflyNames[2], 1}};

} // namespace

// Sets the swarm up and, once past the range check, hands the task over to ButterflyExec. A failed
// ButterflyCreate ends the loop, which leaves a smaller swarm rather than undoing it.
void ObjectSmButterfly(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->displaySorted = SmButterflyDisp;
    task->exec = ButterflyExec;
    task->destructor = ButterflySwarmDestruct;
    const std::int32_t count = ButterflyCountOf(task->work->rotation[2]);
    for (std::int32_t i = 0; i < count; ++i) {
        ButterflyRecord* b = ButterflyCreate(task);
        if (!b) break;
        // The same draws as the two-player swarm's: there 2.0 .. 2.5, here 1.0 .. 1.25.
        b->size = (b->size - 2.0f) * 0.5f + 1.0f;
    }
}

void SmButterflyDisp(Task* task) {
    for (ButterflyRecord* b = ButterflyListHead(task); b; b = b->next) {
        // An out-of-range variant is drawn as 0, since the number indexes the texture lists here
        // as well as picking the model.
        const int variant = b->variant >= 0 && b->variant < ButterflyVariants ? b->variant : 0;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), b->position.x, b->position.y, b->position.z);
        // The Y turn goes on first, so the X turn acts about an axis already swung to the
        // butterfly's heading.
        if (b->headingY) kwRotateMatrixY(kwGetCurrentMatrix(), b->headingY);
        if (b->headingX) kwRotateMatrixX(kwGetCurrentMatrix(), b->headingX);
        kwSetTextureList(&SmButterflyLists[variant]);
        // The shared clock and the butterfly's own phase pick the wing frame together, so members
        // of a swarm can beat out of step.
        DrawChunkModelScaled(ButterflyWingModel(variant, ButterflyWingFrame(ClockFrameCount, b->phase)), b->size);
        kwPopMatrixStack();
    }
}
