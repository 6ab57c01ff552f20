// The physics record of loose objects and its step: gravity, damping, rolling,
// resting, carrying and the time stop; the ready-made physics object with its
// collision child; the stack list, the switch pressers and the objects'
// common sounds.
#include "src/OBJECT/ObjectPhysics.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Moves, draws and frees loose objects that a player can carry, and keeps two shared pointer lists
// and a sound table beside them. ComObjPhysSetup hangs a ComObjWork record on the task's extraWork
// and makes a collision child; after that the exec follows the carrier, runs ComObjPhysMove and
// hands the new position to the child. ComObjPhysMove needs the task work, the record and the
// velocity block, and does nothing when one is absent. The display reads the orientation built by
// the move step. The destructor has to run while the task work still exists, because the presser
// list points into it.
const char ComObjSourceFile[] = "ComObj";

constexpr float ComObjStill = 0.001f;

// The physics object's two tables and its collision child's row.
CollisionShape ComObjShapesFirst[2] = {
    {0, ColliFormCylinder, 0x70, 0, 0x00788008, {0, 5, 0}, 10, 6, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0, 0xD2, 0x00008400, {0, 4.5f, 0}, 2.5f, 6, 0, 0, 0, 0, 0},
};
CollisionShape ComObjShapesSecond[2] = {
    {0, ColliFormCylinder, 0x70, 0, 0x00788008, {0, 5, 0}, 10, 6, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0xD2, 0x00008400, {0, 4.5f, 0}, 2.5f, 6, 0, 0, 0, 0, 0},
};
CollisionShape ComObjChildShape = {0, ColliFormSphere, 0x70, 0xD2, 0x00448400, {0, 4.5f, 0}, 5, 0, 0, 0, 0, 0, 0};

// Set by the first registration and left set by ComObjListsClear, so the clearing in
// ComObjStackRegister happens only once.
bool ComObjStackUsed = false;

bool ComObjIsStill(const KwVector& v) {
    return std::fabs(v.x) < ComObjStill && std::fabs(v.y) < ComObjStill && std::fabs(v.z) < ComObjStill;
}

KwVector* ComObjVelocity(Task* task) {
    return task->velocityWork ? TaskWorkView<KwVector>(task->velocityWork) : nullptr;
}

// The carry word the players' carrying code reads, after the velocity.
struct ComObjVelocityView {
    KwVector velocity;
    std::uint32_t carryWord;
};

// The cast to 16 bits makes the angle signed, so it shrinks to zero the short way round: 0xF000
// becomes -4096, then -3686. Truncation lets small angles end at exactly 0.
std::int32_t ComObjStraighten(std::int32_t angle) {
    return static_cast<std::int32_t>(static_cast<std::int16_t>(angle) * 0.9f);
}

// An object whose record could not be had ends; its placement spawns it again later.
bool ComObjRecordMissing(Task* task) {
    if (ComObjWorkOf(task)) return false;
    TaskMarkFree(task);
    return true;
}

void ComObjExec(Task* task, bool mark) {
    TaskWork* w = task->work;
    if (!w || ComObjRecordMissing(task)) return;
    if ((w->mode & ComObjModeDespawn) && ObjectRangeCheckDefault(task)) return;
    if (w->flags & ComObjCarried) {
        // When neither player holds this task p is -1, and subMode and the yaw keep their last
        // values.
        const int p = ComObjHeldByPlayer(task);
        if (p == 0 || p == 1) {
            w->subMode = static_cast<std::uint8_t>(p);
            if (const TaskWork* carrier = PlayerTaskWorks[p]) w->rotation[1] = 0x4000 - carrier->rotation[1];
            if (mark && task->setStatus && !(task->setStatus->flags & SetStatusKeepRestart))
                task->setStatus->flags |= SetStatusKeepRestart;
        }
    }
    ComObjPhysMove(task);
    if (Task* child = task->child) {
        if (child->work) {
            // Copied after the move, so the child sits at this frame's position. Mode 1 keeps
            // ComObjBoxChildExec from registering the child's shape while the object is carried.
            child->work->position = w->position;
            child->work->mode = (w->flags & ComObjCarried) ? 1 : 0;
        }
    }
}

} // namespace

Task* ComObjStackList[ComObjStackSize] = {};
const TaskVector* SwitchPresserList[SwitchPresserCount] = {};

// A task without a collision record counts as touched, so ComObjPhysMove never treats it as
// resting.
bool ComObjTouched(const Task* task) {
    const CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    return !rec || (rec->flags & ColliRecMoved);
}

// Returns null when the allocation fails. Both matrices must start as identity: the display and
// the roll multiply by them, and a zero matrix would collapse the model.
ComObjWork* ComObjWorkAlloc(const KwVector* position) {
    auto* w = static_cast<ComObjWork*>(MemCalloc(1, sizeof(ComObjWork), ComObjSourceFile, 1));
    if (!w) return nullptr;
    w->orientation = kwIdentityMatrix();
    w->rollStep = kwIdentityMatrix();
    w->flags = 0x500;
    w->probeOffset = {0, 5, 0};
    w->topHeight = 15.0f;
    w->wallRadius = 10.0f;
    w->bottomOffset = -5.0f;
    w->ledgeReach = 50.0f;
    w->wallBounce = 0.8f;
    w->groundBounce = 0.7f;
    w->groundFriction = 0.7f;
    w->spareFactor = 0.1f;
    w->wallTurn = 0x400;
    if (position) w->previousPosition = *position;
    w->groundNormal = {0, 1, 0};
    return w;
}

namespace {
KwVector ComObjPositionOf(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
} // namespace

// Adds the record without the ready-made exec, display or child. It overwrites extraWork, so call
// it once per task; extraWork is null if the allocation failed.
void ComObjWorkAttach(Task* task) {
    if (!task || !task->work) return;
    if (task->velocityWork) ObjectSetHoldClass(task->work, 10);
    const KwVector p = ComObjPositionOf(task->work);
    task->extraWork = reinterpret_cast<ExtraWork*>(ComObjWorkAlloc(&p));
}

void ComObjWorkFree(Task* task) {
    if (!task) return;
    if (ComObjWork* w = ComObjWorkOf(task)) MemFree(w, ComObjSourceFile, 2);
    task->extraWork = nullptr;
}

// Runs one frame of motion. A carried object only loses its speed and straightens up; a free one
// gets gravity or rolling forces, damping, displacement and then the land step, in that order.
void ComObjPhysMove(Task* task) {
    TaskWork* tw = task->work;
    ComObjWork* W = ComObjWorkOf(task);
    KwVector* v = ComObjVelocity(task);
    if (!tw || !W || !v) return;
    const bool touched = ComObjTouched(task);
    if (tw->flags & ComObjCarried) {
        // This mark lets an object held during a time stop go on moving once released, although
        // GameFreeze is still set.
        if (GameFreeze) W->flags |= ComObjCarriedInTimeStop;
        *v = {0, 0, 0};
        tw->rotation[0] = ComObjStraighten(tw->rotation[0]);
        tw->rotation[2] = ComObjStraighten(tw->rotation[2]);
        W->flags &= ~ComObjOnGround;
        W->orientation = kwIdentityMatrix();
        W->rollStep = kwIdentityMatrix();
    } else {
        if (!GameFreeze || (W->flags & ComObjCarriedInTimeStop)) {
            if (!(W->flags & ComObjNoGravity)) {
                if (W->flags & ComObjOnGround) {
                    if (W->flags & ComObjRolling) {
                        KwMatrix m = kwIdentityMatrix();
                        kwRotateMatrixY(&m, tw->rotation[1]);
                        KwMatrix turned;
                        kwMultiplyMatrix(&m, &turned, &W->orientation);
                        const KwVector up = {0, 0.1f, 0};
                        KwVector g;
                        // The object's own up axis, 0.1 long, in world space. Its horizontal part
                        // pushes the object against the lean of whichever end points up, so the
                        // sign flips when g.y is not positive.
                        kwTransformVector(&up, &g, &turned);
                        if (g.y > 0) {
                            v->x -= g.x;
                            v->z -= g.z;
                        } else {
                            v->x += g.x;
                            v->z += g.z;
                        }
                        // Angles count 65536 to a full turn, and 10430.38 is 65536 / 2pi. The
                        // difference d is the travel direction relative to the object's yaw.
                        const auto h = static_cast<std::int32_t>(std::atan2(v->x, v->z) * 10430.38f);
                        const std::int32_t d = h - tw->rotation[1];
                        // 62.8 is the circumference for a radius of 10, so a speed of 3.14 rolls
                        // the object by a twentieth of a turn, about 3277 units.
                        const auto a =
                            static_cast<std::int32_t>(std::sqrt(v->x * v->x + v->z * v->z) / 62.8f * 65536.0f);
                        // Turning by d, rolling about X and turning back by -d puts the roll axis
                        // across the direction of travel. The step is rebuilt only on the ground;
                        // in the air the last one is applied again each frame, so the object keeps
                        // spinning.
                        W->rollStep = kwIdentityMatrix();
                        if (d) kwRotateMatrixY(&W->rollStep, d);
                        if (a) kwRotateMatrixX(&W->rollStep, a);
                        if (d) kwRotateMatrixY(&W->rollStep, -d);
                    }
                    // On the ground a downward speed is turned upward and a small one dies out:
                    // -0.3 becomes 0.3, while -0.2 becomes 0.
                    v->y = std::fabs(v->y);
                    if (v->y <= 0.24f) v->y = 0;
                } else if (!((W->flags & ComObjMayRest) && ComObjIsStill(*v) && !touched)) {
                    // Not reached by a resting object, whose speed would otherwise build up again
                    // and end its rest.
                    v->y -= (W->flags & ComObjSlowMotion) ? 0.016f : 0.08f;
                }
            }
            v->x *= 0.997f;
            v->y *= 0.997f;
            v->z *= 0.997f;
            // savedFlags still holds last frame's touch bit here. The small downward speed lifts a
            // still object out of the resting state, so the land step below runs for it.
            if ((W->flags & ComObjMayRest) && (W->savedFlags & 0x8000) && ComObjIsStill(*v)) v->y = -0.264f;
            if (std::fabs(v->y) > 2.45f) v->y = v->y > 0 ? 2.45f : -2.45f;
            // Slow motion halves the distance covered but leaves the stored velocity as it is.
            const float k = (W->flags & ComObjSlowMotion) ? 0.5f : 1.0f;
            tw->position.x += v->x * k;
            tw->position.y += v->y * k;
            tw->position.z += v->z * k;
            if (W->flags & ComObjRolling) {
                KwMatrix rolled;
                kwMultiplyMatrix(&W->orientation, &rolled, &W->rollStep);
                W->orientation = rolled;
            }
        }
        // Tested again because the velocity may have changed above. This also runs during a time
        // stop, when the displacement was skipped.
        if (!((W->flags & ComObjMayRest) && ComObjIsStill(*v) && !touched)) {
            KwVector p = ComObjPositionOf(tw);
            ComObjLandStep(W, v, tw->rotation, &p);
            tw->position = {p.x, p.y, p.z};
        }
        ColliRegister(task);
    }
    // Cleared only once the time stop is over, so a released object keeps moving for the whole
    // stop.
    if (!GameFreeze) W->flags &= ~ComObjCarriedInTimeStop;
    // Bit 0x8000 carries this frame's touch result into the next frame, on top of the task's
    // flags.
    W->savedFlags = static_cast<std::uint16_t>(tw->flags | (touched ? 0x8000 : 0));
}

// Turns a task into a ready-made physics object. It leaves the task unprepared if the range check
// already took it. Without a record ComObjExec ends the task on its first run.
void ComObjPhysSetup(Task* task, KwTexList* texList, KwGcModel* model, std::uint32_t carryWord, std::uint8_t mode) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w) return;
    if ((mode & ComObjModeDespawn) && ObjectRangeCheckDefault(task)) return;
    w->mode = mode;
    task->exec = ComObjPhysExec;
    task->destructor = ComObjPhysDestruct;
    if (task->velocityWork) TaskWorkView<ComObjVelocityView>(task->velocityWork)->carryWord = carryWord;
    ColliInitShared(task, (mode & ComObjModeSecondTable) ? ComObjShapesSecond : ComObjShapesFirst, 2, 9);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector p = ComObjPositionOf(w);
    ComObjWork* W = ComObjWorkAlloc(&p);
    task->extraWork = reinterpret_cast<ExtraWork*>(W);
    if (W) {
        // Replaces the 0.7 that ComObjWorkAlloc sets.
        W->groundBounce = (mode & ComObjModeBouncy) ? 0.6f : 0.3f;
        W->flags |= ComObjMayRest;
        if (mode & ComObjModeRolling) W->flags |= ComObjRolling;
        if (texList && model) {
            W->model = model;
            W->texList = texList;
            task->display = ComObjPhysDisplay;
        }
    }
    // The list keeps the address, not a copy, so it follows the object as it moves and must be
    // removed before the work is freed.
    if (!(mode & ComObjModeNoPresser)) SwitchPresserAdd(&w->position);
    if (Task* child = TaskCreateChild(TaskWithWork, ComObjBoxChildExec, task)) {
        if (child->work) {
            child->work->position = w->position;
            child->work->objectClass = 6;
            ColliInitShared(child, &ComObjChildShape, 1, 1);
        }
    }
}

void ComObjPhysExec(Task* task) { ComObjExec(task, true); }
void ComObjPhysExecNoMark(Task* task) { ComObjExec(task, false); }

void ComObjPhysDisplay(Task* task) {
    TaskWork* w = task->work;
    ComObjWork* W = ComObjWorkOf(task);
    if (!w || !W || !W->model) return;
    kwSetTextureList(W->texList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // subMode is the last carrier that ComObjExec stored; the bound keeps it a valid index into
    // the two players.
    if ((w->flags & ComObjCarried) && w->subMode < 2) {
        if (const TaskWork* carrier = PlayerTaskWorks[w->subMode]) {
            kwRotateMatrixZ(m, carrier->rotation[2]);
            kwRotateMatrixX(m, carrier->rotation[0]);
        }
    }
    kwRotateMatrixY(m, w->rotation[1]);
    // The orientation must turn the model about its centre, not its origin, hence the shift to the
    // centre before the multiply and back after it.
    const KwVector c = W->model->centre;
    kwTranslateMatrix(m, c.x, c.y, c.z);
    KwMatrix turned;
    kwMultiplyMatrix(m, &turned, &W->orientation);
    *m = turned;
    kwTranslateMatrix(m, -c.x, -c.y, -c.z);
    EpDrawModel(W->model);
    kwPopMatrixStack();
}

void ComObjPhysDestruct(Task* task) {
    // Tests the same mode bit as ComObjPhysSetup, so that bit must not change during the object's
    // life or the list entry would stay behind.
    if (task->work && !(task->work->mode & ComObjModeNoPresser)) SwitchPresserRemove(&task->work->position);
    ComObjWorkFree(task);
}

int ComObjHeldByPlayer(Task* task) {
    for (int p = 0; p < 2; ++p) {
        if (const CharacterWork* cw = PlayerCharacterWorks[p]; cw && cw->heldObject == task) return p;
    }
    return -1;
}

// ---- Stack list ------------------------------------------------------------------------------

int ComObjStackRegister(Task* task) {
    if (!ComObjStackUsed) {
        for (Task*& slot : ComObjStackList) slot = nullptr;
        ComObjStackUsed = true;
    }
    for (Task*& slot : ComObjStackList) {
        if (slot) continue;
        slot = task;
        // Each count in state stands for 20 units already sunk: a state of 2 places the object 40
        // units lower. A full list returns 0 and leaves the position alone.
        if (task->setStatus && task->work)
            task->work->position.y -= 20.0f * static_cast<std::int8_t>(task->setStatus->state);
        return 1;
    }
    return 0;
}

void ComObjStackLower(const KwVector* point) {
    for (Task* t : ComObjStackList) {
        if (!t || !t->work) continue;
        TaskWork* w = t->work;
        // Picks objects more than 11 units above the point and less than 8 units away horizontally
        // (8 * 8 = 64).
        if (!(w->position.y - point->y > 11.0f)) continue;
        const float dx = w->position.x - point->x, dz = w->position.z - point->z;
        if (!(dx * dx + dz * dz < 64.0f)) continue;
        // The position is not changed here: the 20 units are added to scale.y, and state counts
        // the drop for a later ComObjStackRegister.
        w->scale.y += 20.0f;
        if (t->setStatus) ++t->setStatus->state;
    }
}

void ComObjStackUnregister(Task* task) {
    for (Task*& slot : ComObjStackList) {
        if (slot == task) slot = nullptr;
    }
}

int SwitchPresserAdd(const TaskVector* position) {
    for (const TaskVector*& slot : SwitchPresserList) {
        if (slot) continue;
        slot = position;
        return 1;
    }
    return 0;
}

// Removes one entry per call. SwitchPresserAdd does not look for duplicates, so adds and removes
// have to be paired.
void SwitchPresserRemove(const TaskVector* position) {
    for (const TaskVector*& slot : SwitchPresserList) {
        if (slot != position) continue;
        slot = nullptr;
        return;
    }
}

void ComObjListsClear() {
    for (Task*& slot : ComObjStackList) slot = nullptr;
    for (const TaskVector*& slot : SwitchPresserList) slot = nullptr;
}

// ---- Common sounds ---------------------------------------------------------------------------

void ComObjPlaySe(int kind, const float* position) {
    static const int sounds[10] = {0x1011, 0x8015, 0x8015, 0x1022, 0x8015, 0x8015, 0x1010, 0x1011, 0x1004, 0x100C};
    static const int mixed[5] = {0x1010, 0x1011, 0x1004, 0x100C, 0x8015};
    // Kind 10 passes although the table ends at 9, because it is handled before the table is read.
    // Kind 5 also returns early, so its table entry is not used.
    if (kind < 0 || kind > 10) return;
    if (kind == 10) {
        // Scales the random number to 0..99 and takes it modulo 5, so each sound gets 20 of the
        // 100 values; 16384 gives 50 and picks entry 0.
        SeRequestAt(mixed[static_cast<int>(100.0f * (GameRand() / 32768.0f)) % 5], position, nullptr, 0, 127);
        return;
    }
    if (kind == 5) {
        // The enemies' blast sound, with the task that lives on after it.
        EnemyBlastSound(position, "ComObjDmySe");
        return;
    }
    SeRequestAt(sounds[kind], position, nullptr, 0, 127);
}
