// Stage 28's sandglass: turned over by a hit on its top cap or the lead
// character's attack on its body, it lands, runs its sand for the placed
// number of frames while ticking faster, and is ready again when it runs out.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg28_Tombrel/SandglassSub.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const CollisionShape TrSandTopShape = {0, ColliFormCylinder, 0x70, 0xE0, 0x8000, {0.0f, 27.5f, 0.0f}, 6.25f, 2.5f, 0.0f, 0, 0, 0, 0};
// The offset of 10 is the same height that SandglassTurnMatrix adds, so with the child raised by
// `lift` this shape moves along with the drawn glass.
const CollisionShape TrSandBodyShape = {0, ColliFormCylinder, 0x77, 0x0C, 0xA000, {0.0f, 10.0f, 0.0f}, 7.5f, 10.0f, 0.0f, 0, 0, 0, 0};

// The lead character's attacks turn it; the first kinds of them stop him.
bool TrLeadAttack(Task* hitter, int, bool* stop) {
    // `stop` is written only when the hitter counts as a lead attack, so the caller has to set it
    // beforehand.
    if (!IsLeadAttackA(hitter)) return false;
    *stop = IsLeadAttackB(hitter) != 0;
    return true;
}

void TrTick(Task* task) {
    SeRequest(4, task, 0, 0);
    SeSetVolume(task, -1, 100);
}

// The 1 is `launchPlayers`: SandglassTopExec then launches player 0 from the cap and leaves player
// 1 out.
const SandglassKind TombrelSandglass = {"o_tr_sandglass", &TrSandTopShape, &TrSandBodyShape, 1, TrLeadAttack, TrTick};

// The child moves on to its working exec only once the parent's record is found and ColliInit has
// succeeded; otherwise `exec` stays as it is.
void SandglassTopInit(Task* child) {
    const SandglassWork* s = SandglassWorkOf(child->parent);
    if (s && ColliInit(child, s->kind->top, 1, 4)) child->exec = SandglassTopExec;
}

void SandglassBodyInit(Task* child) {
    const SandglassWork* s = SandglassWorkOf(child->parent);
    if (s && ColliInit(child, s->kind->body, 1, 4)) child->exec = SandglassBodyExec;
}

void SandCopyParent(Task* child, float raise) {
    const TaskWork* p = child->parent->work;
    TaskWork* c = child->work;
    c->position = p->position;
    c->position.y += raise;
    for (int i = 0; i < 3; ++i) c->rotation[i] = p->rotation[i];
}

// A placed sandglass standing idle takes hits; one the boss fight made does not.
bool PlacedIdle(const Task* parent, const SandglassWork* s) { return !s->external && parent->work->mode == 0; }

} // namespace

// Null for a null task, and also once SandglassWorkFree has cleared `auxWork`, which is why
// callers test the result.
SandglassWork* SandglassWorkOf(const Task* task) {
    return task ? reinterpret_cast<SandglassWork*>(task->auxWork) : nullptr;
}

void SandglassTurnMatrix(Task* task) {
    SandglassWork* s = SandglassWorkOf(task);
    const TaskWork* w = task->work;
    if (!s || !s->matrix || !w) return;
    // With `extension` at 1 and `lowerCap` at 0 the lift is 4, so the centre stands 14 above the
    // task's position.
    s->lift = s->extension * 4.0f + s->lowerCap;
    KwMatrix* m = s->matrix;
    kwMakeTranslationMatrix(m, w->position.x, w->position.y + 10.0f + s->lift, w->position.z);
    // The glass is turned toward the tipping direction, tipped about X and turned back by the same
    // amount. With no tip the two `turnDirection` turns cancel and only the heading is left.
    if (s->turnDirection + w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(s->turnDirection + w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (s->turnDirection) kwRotateMatrixY(m, static_cast<Angle>(-s->turnDirection));
}

// Each cap is a damped spring around 0 whose position moves before its speed. From -0.57 at speed
// 0, the first call leaves the cap there with speed 0.359, the second moves it to -0.211 and the
// third carries it past 0 to 0.216. `extension` moves by `rate` until it would leave 0 to 1, where
// it is clamped and the rate cleared.
void SandglassSprings(float& upper, float& upperSpeed, float& lower, float& lowerSpeed, float& extension,
                      float& rate) {
    upper += upperSpeed;
    upperSpeed = 0.82f * upperSpeed - 0.63f * upper;
    lower += lowerSpeed;
    lowerSpeed = 0.82f * lowerSpeed - 0.63f * lower;
    extension += rate;
    if (extension < 0.0f) {
        extension = 0.0f;
        rate = 0.0f;
    } else if (extension > 1.0f) {
        extension = 1.0f;
        rate = 0.0f;
    }
}

int SandglassWorkAlloc(Task* task) { return SandglassWorkAllocKind(task, &TombrelSandglass); }

// Gives 1 with the record, matrix and both children in place, or 0 after releasing whatever had
// been made so far.
int SandglassWorkAllocKind(Task* task, const SandglassKind* kind) {
    auto* matrix = static_cast<KwMatrix*>(MemAlloc(sizeof(KwMatrix), kind->source, 535));
    if (!matrix) return 0;
    auto* s = static_cast<SandglassWork*>(MemAlloc(sizeof(SandglassWork), kind->source, 538));
    if (!s) {
        MemFree(matrix, kind->source, 544);
        return 0;
    }
    std::memset(s, 0, sizeof *s);
    s->kind = kind;
    // The children read the kind's shapes through the record.
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    Task* top = TaskCreateChild(TaskWithWork, SandglassTopInit, task);
    Task* body = top ? TaskCreateChild(TaskWithWork, SandglassBodyInit, task) : nullptr;
    if (!top || !body) {
        if (top) TaskFree(top);
        MemFree(s, kind->source, 553);
        MemFree(matrix, kind->source, 554);
        // Cleared so that SandglassWorkOf cannot hand out the freed record.
        task->auxWork = nullptr;
        return 0;
    }
    // The zero fill is not enough here, because 0 is itself a request: it puts the sandglass back
    // to idle.
    s->request = SandglassNoRequest;
    s->matrix = matrix;
    s->top = top;
    s->body = body;
    SandglassTurnMatrix(task);
    return 1;
}

void SandglassWorkFree(Task* task) {
    SandglassWork* s = SandglassWorkOf(task);
    if (!s) return;
    const char* source = s->kind ? s->kind->source : "o_tr_sandglass";
    if (s->matrix) MemFree(s->matrix, source, 603);
    // The children are not freed on the spot. Their exec becomes TaskFree, so their next run
    // removes them instead of reading the record.
    if (s->top) s->top->exec = TaskFree;
    if (s->body) s->body->exec = TaskFree;
    MemFree(s, source, 615);
    task->auxWork = nullptr;
}

void SANDGLASS(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!SandglassWorkAlloc(task)) return;
    task->exec = SandglassExec;
    task->display = SandglassDisplay;
    task->displayLate = SandglassLateDisplay;
    task->destructor = SandglassDestruct;
    SandglassRegister(task);
    SandglassWork* s = SandglassWorkOf(task);
    task->work->mode = 0;
    s->request = SandglassNoRequest;
    // The placed height is kept apart from the position, for SandglassFlip to work with.
    s->restHeight = task->work->position.y;
    s->extension = 1.0f;
    s->extensionRate = 0.0f;
}

void SandglassDestruct(Task* task) {
    // Unregistering comes first, while the record is still attached to the task.
    SandglassUnregister(task);
    SandglassWorkFree(task);
}

void SandglassTickReset(Task* task) {
    if (SandglassWork* s = SandglassWorkOf(task)) s->tickCountdown = SandglassTickFrames(task->work->scale.x, s->counter);
}

void SandglassRunning(Task* task) {
    SandglassWork* s = SandglassWorkOf(task);
    if (!s) return;
    // The countdown drops before the test, so a value of 0 or 1 ticks on this very call. The next
    // interval is worked out from the current `counter`, which lets it change as the sand runs.
    if (--s->tickCountdown <= 0) {
        if (s->kind) s->kind->tickSound(task);
        SandglassTickReset(task);
    }
    // Written again every frame, because the spring in SandglassTopExec would otherwise draw the
    // cap back to 0.
    s->upperCap = -2.0f;
    // Counting from 0 with a `scale.x` of 300, the 300th call ends the run; a `scale.x` of 0 or
    // less ends it on the first.
    if (++s->counter >= task->work->scale.x) {
        s->request = 0;
        s->extensionRate = 0.2f;
        s->upperCap = s->lowerCap = 0.57f;
    }
}

void SandglassExec(Task* task) {
    if (task->setStatus && ObjectRangeCheckDefault(task)) return;
    SandglassWork* s = SandglassWorkOf(task);
    if (!s) return;
    // Requests from the children or from SandglassRunning wait until here, so they change `mode`
    // before a step is chosen and not in the middle of one.
    if (s->request != SandglassNoRequest) {
        task->work->mode = static_cast<std::uint8_t>(s->request);
        s->request = SandglassNoRequest;
    }
    switch (task->work->mode) {
    case 0: StateWordClear(task); break;
    case 1: SandglassFlip(task, s->restHeight, &s->turnDirection, &s->lowerCap); break;
    case 3: SandglassRunning(task); break;
    default: break;
    }
    // Done last so that the matrix includes whatever the step above changed in position, angles or
    // caps.
    SandglassTurnMatrix(task);
}

void SandglassTopExec(Task* child) {
    Task* parent = child->parent;
    SandglassWork* s = SandglassWorkOf(parent);
    if (!s || !child->work) return;
    SandCopyParent(child, 0.0f);
    // Both caps and the extension are advanced here alone; a second call from the body's exec
    // would run the springs at double speed.
    SandglassSprings(s->upperCap, s->upperSpeed, s->lowerCap, s->lowerSpeed, s->extension, s->extensionRate);
    CollisionRecord* record = child->work->collision;
    if (PlacedIdle(parent, s) && record) {
        record->flags |= ColliRecTarget;
        if (record->flags & ColliRecTouched) {
            // The touch is used up, so one landing on the cap asks for one turn.
            record->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
            SandglassSoundStart(parent);
            s->request = 1;
            if (SandglassMotion* v = SandglassMotionOf(parent)) {
                v->vy = 2.0f;
                v->turnSpeed = -2048;
            }
            const CollisionHit* hit = ColliFindPlayerHit(child);
            // The turn happens whoever touched the cap, but a launch needs the hit to be that
            // player's own task. The bound of 2 keeps `p` inside the player arrays.
            for (int p = 0; p < s->kind->launchPlayers && p < 2; ++p)
                if (hit && hit->other && hit->other == PlayerTasks[p]) {
                    SeRequest(0x1000, nullptr, 0, 0);
                    PlayerLaunch(p, 0.0f, 2.0f, 0.0f);
                    VibRequest(p, 15, 0, 4);
                }
            s->upperCap = -0.57f;
            s->lowerCap = 0.57f;
            // At -0.1 a frame the extension goes from 1 to 0 in about ten frames.
            s->extensionRate = -0.1f;
        }
    } else {
        // While it cannot be used, the cap's shape sits 10 lower and is no longer marked as a
        // target.
        child->work->position.y -= 10.0f;
        if (record) record->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
    ColliRegister(child);
}

void SandglassBodyExec(Task* child) {
    Task* parent = child->parent;
    SandglassWork* s = SandglassWorkOf(parent);
    if (!s || !child->work) return;
    SandCopyParent(child, s->lift);
    if (PlacedIdle(parent, s) && ColliWasHit(child)) {
        const CollisionHit* hit = ColliFindPlayerHit(child);
        Task* t = hit ? hit->other : nullptr;
        // A hitter that is not a player may give a negative index, which becomes 0 so that it
        // stays usable below.
        const int p = t ? std::max(PlayerIndexOfTask(t), 0) : 0;
        bool stop = false;
        if (t && s->kind->bodyAttack(t, p, &stop)) {
            if (stop) {
                PlayerForceAction(p, 15, 0);
                PlayerSetVelocity(p, 0.0f, 0.0f, 0.0f);
                if (PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[p])) pv->push = {0.0f, 0.0f, 0.0f};
            }
            SandglassSoundStart(parent);
            s->request = 1;
            // Flipping the top bit adds half a turn, giving the direction away from the player.
            // The heading is taken off because SandglassTurnMatrix adds it again: a player at
            // 0x2000 gives 0xA000, and with a heading of 0x4000 `turnDirection` becomes 0x6000.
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

void SandglassSoundStart(Task* owner) {
    SeRequest(3, owner, 0, 0);
    SeSetVolume(owner, -1, 100);
}

// Expects the sandglass's matrix to be current already. The draw flags and the constant colour are
// changed only for a tinted draw and put back at the end.
void SandglassDrawCaps(const Task* task, const SandglassWork* s, bool ghost) {
    const std::uint32_t control = kwDrawControlFlags;
    const bool tinted = ghost || task->work->mode != 0;
    if (tinted) {
        if (ghost) SetConstantMaterialColor(0.5f, 1.0f, 1.0f, 1.0f);
        else SetConstantMaterialColor(1.0f, 0.67f, 0.67f, 0.67f);
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
    }
    // The caps stand out by their extension (four units at most).
    KwModel* cap = TombrelModel(TrSandCap);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->upperCap + 4.0f * s->extension, 0.0f);
    kwDrawChunkModel(cap);
    kwPopMatrixStack();
    kwPushMatrixStack();
    // After the half turn, up in this matrix points down the glass, so the lower cap can use the
    // same formula as the upper one.
    kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->lowerCap + 4.0f * s->extension, 0.0f);
    kwDrawChunkModel(cap);
    kwPopMatrixStack();
    if (tinted) {
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {

void TrSandDrawSand(const Task* task, const SandglassWork* s) {
    const TaskWork* w = task->work;
    if (w->mode == 1) {
        kwPushMatrixStack();
        if (w->rotation[0]) {
            kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
            // After the half turn about X this Y turn works in the opposite sense to the one
            // ending the sandglass's matrix. The two `turnDirection` parts cancel, and the sand
            // keeps a fixed quarter turn to the tipping axis.
            if (-0x4000 - s->turnDirection) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(-0x4000 - s->turnDirection));
        }
        kwDrawChunkModel(TombrelModel(TrSandTurning));
        kwPopMatrixStack();
        return;
    }
    const float f = SandglassSandFrame(w->mode, s->counter, w->scale.x);
    SandglassSandDraw(w->mode, f);
}

} // namespace

void SandglassDisplay(Task* task) {
    const SandglassWork* s = SandglassWorkOf(task);
    if (!s || !s->matrix) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The stored matrix already holds position, lift and turn, so nothing is read from the task's
    // placement here.
    kwMultiplyMatrix(m, m, s->matrix);
    kwDrawChunkModel(TombrelModel(TrSandBody));
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    SandglassDrawCaps(task, s, false);
    kwDrawControlFlags = control;
    TrSandDrawSand(task, s);
    kwPopMatrixStack();
}

void SandglassLateDisplay(Task* task) {
    const SandglassWork* s = SandglassWorkOf(task);
    if (!s || !s->matrix) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwMultiplyMatrix(m, m, s->matrix);
    DrawModelScaledTinted(TombrelModel(TrSandGlass), 1.0f);
    kwPopMatrixStack();
}
