// What the stage flow asks of the loose objects, given at program start.
#include "src/OBJECT/ObjectPhysics.h"

#include "src/Enemy/Enemy.h"
#include "src/main_gc/Game.h"

namespace {
void ObjPhysStageEnd() {
    MinimalFree();
    ComObjListsClear();
}
} // namespace

void ObjectPhysicsConnect() {
    StageSubsystems.objectsStageStart = MinimalLoad;
    StageSubsystems.objectsStageEnd = ObjPhysStageEnd;
    EnemyHooks.freeAnimal = MinimalRelease;
}
