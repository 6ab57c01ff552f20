// What the stage flow asks of the gimmicks, given at program start: a fresh
// link table and cage counter at every stage start and restart, and their
// texture lists let go at the stage's end.
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/GimmickInternal.h"

#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"

namespace {

void (*GimmickNextStageStart)() = nullptr;

void GimmickStageStart() {
    ObjLinkClear();
    CageBreakCount = 0;
    if (GimmickNextStageStart) GimmickNextStageStart();
}

} // namespace

void StageGimmicksConnect() {
    GimmickTexturesConnect();
    if (StageSubsystems.objectsStageStart == GimmickStageStart) return;
    GimmickNextStageStart = StageSubsystems.objectsStageStart;
    StageSubsystems.objectsStageStart = GimmickStageStart;
}

void SkullHookInstall() { StageHookInstall(StageHooks.skull, &SkullSpawn); }
void SkullHookRemove() { StageHookRemove(StageHooks.skull, &SkullSpawn); }
