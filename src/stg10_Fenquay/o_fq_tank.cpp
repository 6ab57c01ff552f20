// Stage 10's tank: a standable body whose upper part is drawn at the height
// its placement gives.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"

namespace {

void TankDisp(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(FenquayModel(FqTankBody));
    kwTranslateMatrix(m, 0.0f, w->scale.y, 0.0f);
    EpDrawModel(FenquayModel(FqTankTop));
    kwPopMatrixStack();
}

} // namespace

void ObjectTank(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    FqFixedLandInit(task, FqLandTank, 0x20000001u, TankDisp);
}
