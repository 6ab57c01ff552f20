// Helpers that stage 23's objects share: the range check, the hitter of the
// last hit, the random fraction, the placed push, the shake by distance, the
// fog switch of scenery and the plain draw.
#include "src/stg23_Cloakrin/CloakrinInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

bool CnRangeGone(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

Task* CnLastHitter(Task* task) {
    const CollisionRecord* rec = task && task->work ? task->work->collision : nullptr;
    if (!rec || !ColliWasHit(task) || !rec->lastOther) return nullptr;
    return rec->lastOther->owner;
}

bool CnHitByClass(Task* task, std::uint8_t objectClass) {
    const Task* h = CnLastHitter(task);
    return h && h->work && h->work->objectClass == objectClass;
}

float CnRand() { return static_cast<float>(GameRand()) / 32768.0f; }

void CnPushAt(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

void CnShakeFrom(const KwVector& at, float strength, int count) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector me = CnAt(p);
    const float d = kwGetPointDistance(&me, &at);
    CameraBlock& camera = CameraBlocks[0];
    camera.shakeMode = 1;
    camera.shakeTimer = count;
    // At the point itself (or within a unit) the full strength: no division by zero.
    camera.shakeAmplitude = d > 1.0f ? strength / d : strength;
}

void CnFogSwitch(bool on) { EffFogSwitch(on); }

void CnDraw(CnCnkId id) { kwDrawChunkModel(CloakrinCnk(id)); }
