// Stage 25's sandglass: placed ones turn over at a hit on the top cap or a
// treasure hunter's attack on the body; the ghost boss fight makes its own,
// carries and throws them. Doors follow the sandglass their id governs.
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/TombModels.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const CollisionShape CtSandTopShape = {0, ColliFormCylinder, 0x70, 0xE0, 0x8000, {0.0f, 26.0f, 0.0f}, 5.0f, 2.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape CtSandBodyShape = {0, ColliFormCylinder, 0x77, 0x0C, 0xA000, {0.0f, 10.0f, 0.0f}, 7.5f, 10.0f, 0.0f, 0, 0, 0, 0};

void CtSandMatrix(Task* task) {
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    const TaskWork* w = task->work;
    if (!s || !s->matrix || !w) return;
    s->lift = s->extension * 4.0f + s->lowerCap;
    KwMatrix* m = s->matrix;
    kwMakeTranslationMatrix(m, w->position.x, w->position.y + 10.0f + s->lift, w->position.z);
    if (s->turnDirection + w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(s->turnDirection + w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (s->turnDirection) kwRotateMatrixY(m, static_cast<Angle>(-s->turnDirection));
}

bool CtSandPlacedIdle(const Task* parent, const CryptelSandglassWork* s) {
    return !s->external && parent->work->mode == 0;
}

void CtSandCopyParent(Task* child, float raise) {
    const TaskWork* p = child->parent->work;
    TaskWork* c = child->work;
    c->position = p->position;
    c->position.y += raise;
    for (int i = 0; i < 3; ++i) c->rotation[i] = p->rotation[i];
}

void CtSandTopExec(Task* child) {
    Task* parent = child->parent;
    CryptelSandglassWork* s = CryptelSandglassWorkOf(parent);
    if (!s || !child->work) return;
    CtSandCopyParent(child, 0.0f);
    SandglassSprings(s->upperCap, s->upperSpeed, s->lowerCap, s->lowerSpeed, s->extension, s->extensionRate);
    CollisionRecord* record = child->work->collision;
    if (CtSandPlacedIdle(parent, s) && record) {
        record->flags |= ColliRecTarget;
        if (record->flags & ColliRecTouched) {
            record->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
            SandglassSoundStart(parent);
            s->request = 1;
            if (SandglassMotion* v = SandglassMotionOf(parent)) {
                v->vy = 2.0f;
                v->turnSpeed = -2048;
            }
            const CollisionHit* hit = ColliFindPlayerHit(child);
            for (int p = 0; p < 2; ++p)
                if (hit && hit->other && hit->other == PlayerTasks[p]) {
                    SeRequest(0x1000, nullptr, 0, 0);
                    PlayerLaunch(p, 0.0f, 2.0f, 0.0f);
                    VibRequest(p, 15, 0, 4);
                }
            s->upperCap = -0.57f;
            s->lowerCap = 0.57f;
            s->extensionRate = -0.1f;
        }
    } else {
        child->work->position.y -= 10.0f;
        if (record) record->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
    ColliRegister(child);
}

void CtSandBodyExec(Task* child) {
    Task* parent = child->parent;
    CryptelSandglassWork* s = CryptelSandglassWorkOf(parent);
    if (!s || !child->work) return;
    CtSandCopyParent(child, s->lift);
    if (CtSandPlacedIdle(parent, s) && ColliWasHit(child)) {
        const CollisionHit* hit = ColliFindPlayerHit(child);
        Task* t = hit ? hit->other : nullptr;
        if (t && HunterAttackTouch(t)) {
            const int p = std::max(PlayerIndexOfTask(t), 0);
            const int action = PlayerTaskWorks[p] ? PlayerTaskWorks[p]->mode : 0;
            if (action >= 71 && action <= 76) {
                PlayerForceAction(p, 15, 0);
                PlayerSetVelocity(p, 0.0f, 0.0f, 0.0f);
                if (PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[p])) pv->push = {0.0f, 0.0f, 0.0f};
            }
            SandglassSoundStart(parent);
            s->request = 1;
            const std::int32_t away = (MoveAngleToPlayer(parent, p) ^ 0x8000) & 0xFFFF;
            s->turnDirection = static_cast<std::int16_t>(away - parent->work->rotation[1]);
            if (SandglassMotion* v = SandglassMotionOf(parent)) {
                v->vy = 1.5f;
                v->turnSpeed = -2048;
            }
            s->extensionRate = -0.1f;
        }
    }
    if (!s->external) ColliRegister(child);
}

void CtSandTopInit(Task* child) {
    if (ColliInit(child, &CtSandTopShape, 1, 4)) child->exec = CtSandTopExec;
}

void CtSandBodyInit(Task* child) {
    if (ColliInit(child, &CtSandBodyShape, 1, 4)) child->exec = CtSandBodyExec;
}

int CtSandWorkAlloc(Task* task) {
    auto* matrix = static_cast<KwMatrix*>(MemAlloc(sizeof(KwMatrix), "o_ct_sandglass", 558));
    if (!matrix) return 0;
    auto* s = static_cast<CryptelSandglassWork*>(MemAlloc(sizeof(CryptelSandglassWork), "o_ct_sandglass", 561));
    if (!s) {
        MemFree(matrix, "o_ct_sandglass", 567);
        return 0;
    }
    std::memset(s, 0, sizeof *s);
    Task* top = TaskCreateChild(TaskWithWork, CtSandTopInit, task);
    Task* body = top ? TaskCreateChild(TaskWithWork, CtSandBodyInit, task) : nullptr;
    if (!top || !body) {
        if (top) TaskFree(top);
        MemFree(s, "o_ct_sandglass", 586);
        MemFree(matrix, "o_ct_sandglass", 587);
        return 0;
    }
    s->request = SandglassNoRequest;
    s->matrix = matrix;
    s->top = top;
    s->body = body;
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    CtSandMatrix(task);
    return 1;
}

void CtSandTick(Task* task, CryptelSandglassWork* s) {
    if (--s->tickCountdown <= 0) {
        if (SandglassGoverning(SandglassId(task)) == task) {
            SeRequest(4, nullptr, 0, 100);
        }
        s->tickCountdown = SandglassTickFrames(task->work->scale.x, s->counter);
    }
    s->upperCap = -2.0f;
    if (++s->counter >= task->work->scale.x) {
        s->request = 0;
        s->extensionRate = 0.2f;
        s->upperCap = s->lowerCap = 0.57f;
    }
}

bool CtSandSeeThrough(const Task* task, const CryptelSandglassWork* s) {
    return s->external && (task->work->mode == 0 || task->work->mode == SandglassStateRunning);
}

void CtSandDrawCaps(const Task* task, const CryptelSandglassWork* s) {
    const std::uint32_t control = kwDrawControlFlags;
    const bool ghost = CtSandSeeThrough(task, s), tinted = ghost || task->work->mode != 0;
    if (tinted) {
        if (ghost) SetConstantMaterialColor(0.5f, 1.0f, 1.0f, 1.0f);
        else SetConstantMaterialColor(1.0f, 0.67f, 0.67f, 0.67f);
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
    }
    KwModel* cap = TombrelModel(TrSandCap);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->upperCap + 4.0f * s->extension, 0.0f);
    kwDrawChunkModel(cap);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->lowerCap + 4.0f * s->extension, 0.0f);
    kwDrawChunkModel(cap);
    kwPopMatrixStack();
    if (tinted) {
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
    }
}

void CtSandDrawSand(const Task* task, const CryptelSandglassWork* s) {
    const TaskWork* w = task->work;
    if (w->mode == 1 || w->mode == SandglassThrown) {
        kwPushMatrixStack();
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
        if (-0x4000 - s->turnDirection) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(-0x4000 - s->turnDirection));
        kwDrawChunkModel(TombrelModel(TrSandTurning));
        kwPopMatrixStack();
        return;
    }
    const float f = SandglassSandFrame(w->mode == SandglassHeld ? 0 : w->mode, s->counter, w->scale.x);
    SandglassSandDraw(w->mode, f);
}

} // namespace

CryptelSandglassWork* CryptelSandglassWorkOf(const Task* task) {
    return task ? reinterpret_cast<CryptelSandglassWork*>(task->auxWork) : nullptr;
}

void SandglassSoundStart(Task* owner) {
    SeRequest(3, owner, 0, 0);
    SeSetVolume(owner, -1, 100);
}

void SandglassBaseDisplay(Task* task) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), task->work->position.x, s->restHeight + 0.1f, task->work->position.z);
    KwModel* mark = TombCnkModel(TombCnkDarkSpot);
    DrawChunkModelScaled(mark, 1.125f);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.01f, 0.0f);
    DrawChunkModelScaled(mark, 1.125f);
    kwPopMatrixStack();
}

Task* SandglassFind(std::int32_t id) {
    if (!SandglassRegistry) return nullptr;
    for (Task* t : SandglassRegistry->slots)
        if (t && SandglassId(t) == (id & 0xFF)) return t;
    return nullptr;
}

int SandglassIsRunning(std::int32_t id) {
    const Task* t = SandglassFind(id);
    return t && t->work->mode == SandglassStateRunning ? 1 : 0;
}

float SandglassTimeLeft(std::int32_t id) {
    const Task* t = SandglassFind(id);
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(t);
    if (!t || !s || t->work->mode != SandglassStateRunning) return 0.0f;
    return t->work->scale.x - static_cast<float>(s->counter);
}

int SandglassGrab(Task* task, const KwVector* position, std::int32_t angle) {
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || task->work->mode != 0) return 0;
    s->request = SandglassHeld;
    if (position) task->work->position = {position->x, position->y, position->z};
    s->holdOffset = static_cast<std::int16_t>(task->work->rotation[1] - angle);
    return 1;
}

void SandglassCarry(const KwVector* position, Task* task, std::int32_t angle) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || task->work->mode != SandglassHeld) return;
    if (position) task->work->position = {position->x, position->y, position->z};
    task->work->rotation[1] = s->holdOffset + angle;
}

void SandglassThrow(Task* task, std::int32_t angle) {
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    SandglassMotion* v = SandglassMotionOf(task);
    if (!s || !v || task->work->mode != SandglassHeld) return;
    s->request = SandglassThrown;
    s->turnDirection = static_cast<std::int16_t>(((angle ^ 0x8000) & 0xFFFF) - task->work->rotation[1]);
    v->vx = -0.5f * kwGetSine(static_cast<Angle>(angle));
    v->vz = -0.5f * kwGetCosine(static_cast<Angle>(angle));
    v->vy = 1.5f;
    v->turnSpeed = -2048;
}

Task* SandglassCreate(std::int32_t id, const KwVector* position, std::int32_t facing, std::int32_t runTime) {
    Task* task = TaskCreateWithWork(2, "ObjectSandglassExec", cryptel::ObjectSandglassExec,
                                    TaskWithWork | TaskWithVelocityWork);
    if (!task) return nullptr;
    if (!task->work || !task->velocityWork || !CtSandWorkAlloc(task)) {
        TaskFree(task);
        return nullptr;
    }
    task->display = cryptel::SandglassDisplay;
    task->displayLate = cryptel::SandglassLateDisplay;
    task->destructor = cryptel::SandglassDestruct;
    TaskWork* w = task->work;
    if (position) w->position = {position->x, position->y, position->z};
    w->rotation[1] = facing;
    w->rotation[2] = id & 0xFF;
    SandglassRegister(task);
    w->scale.x = static_cast<float>(runTime);
    w->mode = SandglassHeld;
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    s->request = SandglassNoRequest;
    s->restHeight = -40.0f;
    s->extension = 1.0f;
    s->extensionRate = 0.0f;
    s->external = 1;
    return task;
}

namespace cryptel {

void SANDGLASS(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!CtSandWorkAlloc(task)) return;
    task->exec = ObjectSandglassExec;
    task->display = SandglassDisplay;
    task->displayLate = SandglassLateDisplay;
    task->destructor = SandglassDestruct;
    SandglassRegister(task);
    task->work->mode = 0;
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    s->request = SandglassNoRequest;
    s->restHeight = task->work->position.y;
    s->extension = 1.0f;
    s->extensionRate = 0.0f;
    s->external = 0;
}

void ObjectSandglassExec(Task* task) {
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s) return;
    if (!s->external && ObjectRangeCheckDefault(task)) return;
    if (s->request != SandglassNoRequest) {
        task->work->mode = static_cast<std::uint8_t>(s->request);
        s->request = SandglassNoRequest;
    }
    switch (task->work->mode) {
    case 0: StateWordClear(task); break;
    case 1: SandglassFlip(task, s->restHeight, &s->turnDirection, &s->lowerCap); break;
    case SandglassThrown:
        SandglassThrownStep(task, s->restHeight, &s->turnDirection, &s->lowerCap, &s->tickCountdown);
        break;
    case SandglassStateRunning: CtSandTick(task, s); break;
    default: break;
    }
    CtSandMatrix(task);
}

void SandglassDisplay(Task* task) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || !s->matrix) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwMultiplyMatrix(m, m, s->matrix);
    if (!CtSandSeeThrough(task, s)) kwDrawChunkModel(TombrelModel(TrSandBody));
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    CtSandDrawCaps(task, s);
    kwDrawControlFlags = control;
    CtSandDrawSand(task, s);
    kwPopMatrixStack();
    const std::uint8_t mode = task->work->mode;
    if (!((s->external && mode == SandglassHeld) || mode == 1 || mode == SandglassThrown)) SandglassBaseDisplay(task);
}

void SandglassLateDisplay(Task* task) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || !s->matrix) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwMultiplyMatrix(m, m, s->matrix);
    if (CtSandSeeThrough(task, s)) {
        DrawModelConstColor(TombrelModel(TrSandBody), 0.5f, 1.0f, 1.0f, 1.0f);
        DrawModelConstColor(TombrelModel(TrSandGlass), 0.5f, 1.0f, 1.0f, 1.0f);
    } else {
        DrawModelScaledTinted(TombrelModel(TrSandGlass), 1.0f);
    }
    kwPopMatrixStack();
}

void SandglassDestruct(Task* task) {
    SandglassUnregister(task);
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s) return;
    if (s->matrix) MemFree(s->matrix, "o_ct_sandglass", 627);
    if (s->top) s->top->exec = TaskFree;
    if (s->body) s->body->exec = TaskFree;
    MemFree(s, "o_ct_sandglass", 639);
    task->auxWork = nullptr;
}

} // namespace cryptel
