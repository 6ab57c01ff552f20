// The breakable drum (DRMCN): an attack breaks it, and so does a linked object
// firing (the drum registers its link word under its link id; a firing object
// of that id writes it). It bursts into dust, gives points, throws player 1
// up and flies apart in fragments; broken, it is not placed again.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

namespace {

const CollisionShape DrumShape[1] = {
    {0, ColliFormCylinder, 0x77, 0x20, 0x400, {0, 9.0f, 0}, 5.0f, 9.0f, 0, 0, 0, 0, 0}};

// The fragments: six staves round the drum and its lid.
void DrumFragments(const TaskWork* w) {
    CravenyModelSet& m = CravenyModels();
    EfCrash3DPart parts[7];
    for (int i = 0; i < 6; ++i) {
        const Angle a = static_cast<Angle>(0x2AAA * i);
        parts[i] = {CravenyObjectTexList(), &m.drumPiece.model,
                    {5.0f * kwGetSine(a), 4.0f + 5.0f * static_cast<float>(i % 3), 5.0f * kwGetCosine(a)},
                    {0, a, 0}};
    }
    parts[6] = {CravenyObjectTexList(), &m.drumPiece.model, {0, 18.0f, 0}, {0x4000, 0, 0}};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector push = {0.0f, 0.5f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 7, 0.9f, 0.5f, at.y - 10000.0f, &push,
                    6u | EfCrashGcModel);
}

void DrumBreak(Task* task) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    for (int i = 0; i < 17; ++i) {
        const float speed = 3.0f + 4.0f * CravenyRandom();
        const float rise = 1.0f + 0.7f * CravenyRandom();
        const float size = 6.0f + 3.0f * CravenyRandom();
        DustPtclBurst(&at, speed, rise, size);
    }
    w->id = 1;
    ScoreAdd(20);
    // Player 1 is thrown also when player 2 broke the drum.
    EnemyBouncePlayer(0);
    const float p[3] = {w->position.x, w->position.y, w->position.z};
    ComObjPlaySe(0, p);
}

} // namespace

const KwVector** CravenyDrumLinkWord(Task* task) {
    static_assert(sizeof(task->userData.pointer) == sizeof(const KwVector*));
    return reinterpret_cast<const KwVector**>(reinterpret_cast<void*>(&task->userData));
}

void DRMCN(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = CravenyDrumDisplay;
    task->exec = CravenyDrumExec;
    task->destructor = CravenyDrumDestruct;
    w->subMode = 0;
    ColliInit(task, DrumShape, 1, 4);
    ObjLinkAdd(w->rotation[2] & 0x1F, CravenyDrumLinkWord(task));
    w->id = 0;
}

void CravenyDrumExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->id != 0) {
        if (w->id == 2) DrumFragments(w);
        if (w->id > 4) {
            if (task->setStatus) ObjectDeletePermanent(task);
            else task->exec = TaskFree;
        }
        ++w->id;
        ColliRegister(task);
        return;
    }
    bool hit = *CravenyDrumLinkWord(task) != nullptr;
    if (!hit && w->collision && (w->collision->flags & ColliRecTouched))
        if (Task* other = ColliGetPlayerHitTask(task)) hit = PlayerAttackHit(task, other) != 0;
    if (hit) DrumBreak(task);
    ColliRegister(task);
}

void CravenyDrumDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(CravenyObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&CravenyModels().drum.model);
    kwPopMatrixStack();
}

void CravenyDrumDestruct(Task* task) { ObjLinkRemove(CravenyDrumLinkWord(task)); }
