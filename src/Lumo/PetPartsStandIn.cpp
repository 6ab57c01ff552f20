// STAND-IN: the pet's behaviour, face and head mark, body shape and motions, part
// slots, perception, drop shade and body drawing, until the later garden work
// builds them. A pet stands where it was made and settles on the ground; its body
// is the data library's "AL_RootObject" drawn at its place.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Misc.h"

void AL_PartsClear(Task*) {}
void AL_PartsApply(Task*) {}
void AL_PerceptionInit(Task*) {}
void AL_BehaviorInit(Task*) {}
void AL_BehaviorControl(Task*) {}
void AL_MotionInit(Task*) {}
void AL_MotionAdvance(Task*) {}
void AL_MinimalMotionInit(Task*, int) {}
void AL_MinimalMotionAdvance(Task*) {}
void AL_ShapeInit(Task*) {}
void AL_ShapeExec(Task*) {}
void AL_ShapeFree(Task*) {}
void AL_HeadMarkInit(Task*) {}
void AL_FaceInit(Task*) {}
void AL_FaceExec(Task*) {}
void AL_EmotionMarkUpdate(Task*, int) {}
void AL_HeadMarkDraw(Task*) {}
void AL_NoctelTexAdd(const float*, float) {}
void AL_MinimalModelDraw(Task*, int) {}

// The feet stand at the pet's place.
void AL_LandStep(Task* task) {
    MoveLandCollide(task);
    if (PetWork* pet = AL_PetWorkOf(task)) {
        for (auto& foot : pet->footPoints) {
            foot[0] = pet->head.position.x;
            foot[1] = pet->head.position.y;
            foot[2] = pet->head.position.z;
        }
    }
}

void AL_DrawPet(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    KwObject* body = DataDllLookupBasicObject("AL_RootObject");
    if (!pet || !body) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, pet->head.position.x, pet->head.position.y, pet->head.position.z);
    kwRotateMatrixY(m, pet->head.rotation[1]);
    kwDrawBasicTree(body);
    kwPopMatrixStack();
}
