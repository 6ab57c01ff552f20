// Gem pieces: the objects that stand for the treasure hunt's three targets.
// Every placed piece offers itself as a candidate; once the hunt has chosen,
// a piece that is a target shows itself and can be taken, every other one
// goes dormant for good. A player who touches a target takes it (the hunt
// counts the find and raises the sign); a piece hit by anything else that is
// no player is handed back to the hunt, which places it again through slot 3.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

#include <algorithm>

namespace {

// Collision list kind 6: a sphere that reports contacts and pushes nothing.
const CollisionShape GemShape = {0, ColliFormSphere, 0xF0, 0, 0x788000u, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};

int GemStage() { return static_cast<std::int16_t>(StageNumber); }
KwVector GemAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
bool GemQueueExists() { return EpQueueCapacity() > 0; }
std::int32_t GemSpin(const Task* task) { return static_cast<std::int32_t>(task->userData.word); }
void GemSpinStep(Task* task) { task->userData.word = static_cast<std::int32_t>(GemSpin(task) + GemStyle.spinStep); }

void GemCollisionMake(Task* task, int kind, float radius) {
    TaskWork* w = task->work;
    if (!w->collision && !ColliInit(task, &GemShape, 1, kind)) return;
    w->collision->shapes[0].a = radius;
    ColliCalcRadius(task);
}

// The piece ends: a placed one is not placed again before a stage restart.
void GemEnd(Task* task) {
    if (task->setStatus)
        ObjectDeletePermanent(task);
    else
        TaskMarkFree(task);
}

// Offers the piece where it stands; a placed piece out of range ends, any
// other gets its collision of the kind.
void GemSetUpHere(Task* task, int collisionKind) {
    TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    HuntCandidateRegister(GemKindOf(w), GemIdOf(w), at);
    if (w->mode == GemPlaced && ObjectRangeCheckDefault(task)) return;
    GemCollisionMake(task, collisionKind, w->scale.y + 1.0f);
}

// A target that shows: touchable this pass and spinning.
void GemTargetStep(Task* task) {
    const TaskWork* w = task->work;
    if (w->subMode != GemTarget || w->mode == GemInactive) return;
    ColliRegister(task);
    GemSpinStep(task);
}

void GemLookDraw(Task* task, int look) {
    const TaskWork* w = task->work;
    if (w->subMode != GemTarget || w->mode == GemInactive) return;
    const KwVector at = GemAt(w);
    const Task* carrier = task->parent;
    if (w->mode == GemCarried && carrier && carrier->work && w->id == 0xFF)
        GemDraw(&at, carrier->work->rotation[0], GemSpin(task), carrier->work->rotation[2], look);
    else
        GemDrawSpin(&at, GemSpin(task), look);
}

} // namespace

// Sub-modes 0 and 1: waits for the hunt's choice, then target or dormant.
void GemPieceAwaitChoice(Task* task, int kind, std::uint8_t id) {
    TaskWork* w = task->work;
    if (w->subMode < GemWaiting) w->subMode = GemWaiting;
    if (w->subMode != GemWaiting) return;
    // The hunt answers "no target" also while it still gathers, and it chooses
    // only in the update after the placement's first pass: a piece that asked
    // then would go dormant for good. It waits for the choice instead.
    if (const HuntManagerWork* hunt = CurrentHunt; hunt && hunt->state < 4) return;
    const int found = HuntTargetFind(kind, id, nullptr);
    if (found >= 1 && found <= 3)
        w->subMode = GemTarget;
    else if (found == 0)
        w->subMode = GemDormant;
}

// The taking of a target piece hit in the last pass; true when it ended.
bool GemPieceTake(Task* task, int kind, std::uint8_t id, const KwVector& at, bool touchTest) {
    TaskWork* w = task->work;
    if (w->subMode != GemTarget || w->mode == GemInactive || !ColliWasHit(task)) return false;
    const CollisionRecord* rec = w->collision;
    if (!rec) return false;
    if (GemStage() == 26 && !TwoPlayerMode && kind == 9 && rec->lastOtherShape != 0) return false;
    if (touchTest && GemTouchTest(task, kind, id) != 1) return false;
    const CollisionRecord* other = rec->lastOther;
    if (!other || other->kind > 1) return false;
    const int p = PlayerIndexOfTask(other->owner);
    if (GemMayTake(kind, p) != 1) return false;
    const float position[3] = {at.x, at.y, at.z};
    HuntTargetFound(kind, position, id, p);
    GemEnd(task);
    return true;
}

namespace {

// What every common exec does first; false when the piece left or ended.
bool GemExecStart(Task* task, bool touchTest) {
    TaskWork* w = task->work;
    if (!w) return false;
    if (w->mode == GemPlaced && ObjectRangeCheckDefault(task)) return false;
    const int kind = GemKindOf(w);
    const std::uint8_t id = GemIdOf(w);
    GemPieceAwaitChoice(task, kind, id);
    return !GemPieceTake(task, kind, id, GemAt(w), touchTest);
}

} // namespace

const GemKindRow GemKinds[GemKindCount] = {
    {0, "B NORMAL", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 0},
    {1, "C NORMAL", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 2},
    {2, "B HIDDEN", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 0},
    {3, "C HIDDEN", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 2},
    {4, "A UNDERGND", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 1},
    {5, "B UNDERGND", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 0},
    {6, "A 2P UNDGND", Gem2PInit, Gem2PExec, Gem2PPass, ObjWorkSlotsClear, 1},
    {7, "A PATHMOVE", GemPathInit, GemPathExec, GemPathPass, GemPathDestruct, 1},
    {8, "A 1P TeCH", GemCommonInit, GemCommonExec, GemCommonPass, ObjWorkSlotsClear, 1},
    {9, "? FINAL", GemCommonInit, GemCommonExec, GemFinalPass, ObjWorkSlotsClear, 1},
    {10, "? INENEMY", GemInEnemyInit, GemInEnemyExec, GemInEnemyPass, EmptyFunc, 1},
};

int GemKindOf(const TaskWork* work) { return ((work->rotation[0] >> 8) & 255) % GemKindCount; }
std::uint8_t GemIdOf(const TaskWork* work) { return static_cast<std::uint8_t>(work->rotation[0] & 255); }

void ObjWorkSlotsClear(Task* task) {
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
    task->auxWork = nullptr;
}

void ObjectGem(Task* task) {
    if (!task || !task->work) return;
    const GemKindRow& row = GemKinds[GemKindOf(task->work)];
    if (row.pass == GemPathPass && GemQueueExists())
        task->display = row.pass;
    else
        task->displaySorted = row.pass;
    task->destructor = row.destructor;
    task->exec = row.exec;
    row.setUp(task);
}

Task* GemSpawn(const KwVector* position, int kind, int id) {
    Task* task = TaskCreateWithWork(1, "ObjectGem", ObjectGem, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    if (position) task->work->position = {position->x, position->y, position->z};
    task->work->rotation[0] = ((kind & 255) << 8) | (id & 255);
    task->work->mode = GemHooked;
    return task;
}

void GemSpawnHook(const KwVector* position, int kind, int id) { GemSpawn(position, kind, id); }

Task* HuntPieceCreateChild(Task* carrier, const KwVector* position, std::uint8_t id) {
    if (!carrier) return nullptr;
    Task* child = TaskCreateChild(TaskWithWork, GemCommonExec, carrier);
    if (!child) return nullptr;
    if (!child->work) {
        TaskFree(child);
        return nullptr;
    }
    if (position) child->work->position = {position->x, position->y, position->z};
    child->work->rotation[0] = 0x700 | id;
    child->work->mode = GemCarried;
    if (GemQueueExists())
        child->display = GemCommonPass;
    else
        child->displayLate = GemCommonPass;
    child->destructor = ObjWorkSlotsClear;
    GemCommonInit(child);
    return child;
}

void GemCommonInit(Task* task) { GemSetUpHere(task, 6); }

void GemCommonExec(Task* task) {
    if (!GemExecStart(task, true)) return;
    TaskWork* w = task->work;
    if ((w->mode == GemCarried || w->mode == GemInactive) && w->subMode >= GemTarget) {
        float at[3] = {w->position.x, w->position.y, w->position.z};
        HuntTargetFind(GemKindOf(w), GemIdOf(w), at);
    }
    GemTargetStep(task);
}

void GemQueuedDraw(Task* task) {
    if (task && task->work) GemLookDraw(task, GemKinds[GemKindOf(task->work)].look);
}

void GemCommonPass(Task* task) {
    if (!task || !task->work) return;
    if (task->display && GemQueueExists()) {
        const KwVector at = GemAt(task->work);
        EpQueueTaskDrawFunc(task, &at, GemQueuedDraw, 20.0f);
        return;
    }
    GemQueuedDraw(task);
}

void GemFinalPass(Task* task) {
    if (!task || !task->work) return;
    const std::uint8_t id = GemIdOf(task->work);
    GemLookDraw(task, id == 0 ? 2 : id == 1 ? 0 : 1);
}

int GemTouchTest(Task* task, int kind, int id) {
    ColliHitCursorReset();
    while (const CollisionHit* hit = ColliFindPlayerHit(task)) {
        if (hit->otherShape == 0) return 1;
    }
    if (GemStage() == 8 && (kind == 4 || kind == 5 || (kind == 9 && id == 2))) return 0;
    return 1;
}

int GemMayTake(int kind, int player) {
    if (kind < 4 || kind > 6) return 1;
    // Only a player digs: a hitter with no player number has no action to ask.
    if (player < 0 || player >= PlayerArraySize) return 0;
    const TaskWork* w = PlayerTaskWorks[player];
    if (!w || w->mode == 62 || w->mode == 66) return 1;
    switch (GemStage()) {
    case 8: case 16: case 18: case 41: case 46: return 1;
    default: return 0;
    }
}

// ---- The two-player underground piece ----------------------------------------------------------------

std::uint8_t GemRandomByte() {
    return static_cast<std::uint8_t>(std::min(static_cast<int>(GameRand() / 32768.0f * 256.0f), 255));
}

KwVector GemRandomPlace(const TaskWork* work, std::uint8_t v) {
    const auto a = static_cast<Angle>(static_cast<std::int64_t>((v & 15) * 4096 * 182.0444) & 0xFFFF);
    const float r = static_cast<float>((v >> 4) & 15) / 15.0f;
    const KwVector offset = {kwGetCosine(a) * r * work->scale.x, 0.0f, kwGetSine(a) * r * work->scale.z};
    // Turned about y first, then about z.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, work->rotation[2]);
    kwRotateMatrixY(&m, work->rotation[1]);
    KwVector turned;
    kwTransformPoint(&m, &turned, &offset, 1);
    return {work->position.x + turned.x, work->position.y + turned.y, work->position.z + turned.z};
}

void Gem2PInit(Task* task) {
    TaskWork* w = task->work;
    SetStatus* status = task->setStatus;
    const std::uint8_t v = status && status->state ? status->state : GemRandomByte();
    if (status) status->state = v;
    const KwVector at = GemRandomPlace(w, v);
    w->position = {at.x, at.y, at.z};
    GemSetUpHere(task, 4);
}

void Gem2PExec(Task* task) {
    if (GemExecStart(task, false)) GemTargetStep(task);
}

void Gem2PPass(Task* task) {
    if (!task || !task->work) return;
    const TaskWork* w = task->work;
    if (w->subMode != GemTarget || w->mode == GemInactive) return;
    const KwVector at = GemAt(w);
    GemDraw(&at, 0, GemSpin(task), 0, GemKinds[6].look);
}

// ---- The piece an enemy group carries ----------------------------------------------------------------

void GemInEnemyInit(Task* task) {
    TaskWork* w = task->work;
    if (ColliInit(task, &GemShape, 1, 6)) {
        w->collision->shapes[0].a = 7.0f;
        ColliSetRadius(task, 7.0f);
    }
    const std::uint8_t id = GemIdOf(w);
    const HuntManagerWork* hunt = CurrentHunt;
    int slot = -1;
    for (int s = 0; hunt && s < HuntTargetSlots; ++s) {
        if (hunt->targets[s].kind == 10 && hunt->targets[s].id == id) {
            slot = s;
            break;
        }
    }
    if (slot == 0)
        w->subMode = 2;
    else if (slot == 1)
        w->subMode = 0;
    else
        TaskMarkFree(task);
}

void GemInEnemyExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other) {
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        HuntTargetFound(10, at, GemIdOf(w), PlayerIndexOfTask(hit->other));
        TaskMarkFree(task);
        return;
    }
    ColliRegister(task);
    GemSpinStep(task);
}

void GemInEnemyPass(Task* task) {
    if (!task || !task->work) return;
    const KwVector at = GemAt(task->work);
    GemDraw(&at, 0, GemSpin(task), 0, task->work->subMode);
}

// ---- Stage start and end ------------------------------------------------------------------------------

void GemHooksInstall() {
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
}

void GemHooksRemove() {
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    GemStyleReset();
}
