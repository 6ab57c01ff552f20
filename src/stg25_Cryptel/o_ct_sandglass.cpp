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

// The top cap's shape is offset 26 units above the origin and the body's 10, so a hit on the cap
// can be told apart from contact with the body below it.
const CollisionShape CtSandTopShape = {0, ColliFormCylinder, 0x70, 0xE0, 0x8000, {0.0f, 26.0f, 0.0f}, 5.0f, 2.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape CtSandBodyShape = {0, ColliFormCylinder, 0x77, 0x0C, 0xA000, {0.0f, 10.0f, 0.0f}, 7.5f, 10.0f, 0.0f, 0, 0, 0, 0};

// A treasure hunter's attack turns it; the lunges (actions 71 to 76) stop him.
bool CtHunterAttack(Task* hitter, int player, bool* stop) {
    // A false return leaves stop unwritten, so the caller may read it only after true.
    if (!HunterAttackTouch(hitter)) return false;
    // A player without a task counts as action 0, which lies outside 71 to 76, so the hit still
    // counts but does not stop him.
    const int action = PlayerTaskWorks[player] ? PlayerTaskWorks[player]->mode : 0;
    *stop = action >= 71 && action <= 76;
    return true;
}

// Only the sandglass that governs its id ticks.
void CtTick(Task* task) {
    // Several sandglasses may carry the same id; asking for the governing one keeps their ticks
    // from stacking.
    if (SandglassGoverning(SandglassId(task)) == task) SeRequest(4, nullptr, 0, 100);
}

// Placed and created sandglasses are both allocated with this one record, so a change to its
// shapes or callbacks reaches both.
const SandglassKind CryptelSandglassKind = {"o_ct_sandglass", &CtSandTopShape, &CtSandBodyShape, 2, CtHunterAttack, CtTick};

// Decides which pass draws the body: SandglassDisplay when false, SandglassLateDisplay when true.
// Both passes must ask this same question, or the body would be drawn twice or not at all. A
// placed sandglass never qualifies, as its external flag is 0.
bool CtSandSeeThrough(const Task* task, const CryptelSandglassWork* s) {
    return s->external && (task->work->mode == 0 || task->work->mode == SandglassStateRunning);
}

// Expects the sandglass's own matrix to be current already. While it flips or flies, one turning
// model stands in for the sand, tipped half a turn about X and swung to the turn direction:
// turnDirection 0x4000 gives -0x8000, half a turn about Y.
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
    // A held sandglass takes its sand frame as if in mode 0, while the draw call below still gets
    // the real mode. The run time is kept in scale.x.
    const float f = SandglassSandFrame(w->mode == SandglassHeld ? 0 : w->mode, s->counter, w->scale.x);
    SandglassSandDraw(w->mode, f);
}

} // namespace

void SandglassBaseDisplay(Task* task) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s) return;
    kwPushMatrixStack();
    // The mark uses the rest height and not the sandglass's own y, so it stays on the ground. The
    // small lifts, 0.1 and then another 0.01, keep the two layers from lying in the same plane as
    // the floor or each other.
    kwTranslateMatrix(kwGetCurrentMatrix(), task->work->position.x, s->restHeight + 0.1f, task->work->position.z);
    KwModel* mark = TombCnkModel(TombCnkDarkSpot);
    DrawChunkModelScaled(mark, 1.125f);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.01f, 0.0f);
    DrawChunkModelScaled(mark, 1.125f);
    kwPopMatrixStack();
}

// Only the low byte of the id counts, so 0x103 finds sandglass 3. With duplicate ids the earliest
// slot wins; a missing registry or id gives null.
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

// The run time in scale.x less the counter: 600 with a counter of 150 leaves 450. Zero also stands
// for a sandglass that is absent or not running.
float SandglassTimeLeft(std::int32_t id) {
    const Task* t = SandglassFind(id);
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(t);
    if (!t || !s || t->work->mode != SandglassStateRunning) return 0.0f;
    return t->work->scale.x - static_cast<float>(s->counter);
}

// Succeeds only from mode 0 and merely files a request; the mode changes at the next exec, so
// carrying or throwing before then does nothing.
int SandglassGrab(Task* task, const KwVector* position, std::int32_t angle) {
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || task->work->mode != 0) return 0;
    s->request = SandglassHeld;
    if (position) task->work->position = {position->x, position->y, position->z};
    // Keeps the facing relative to the holder, which SandglassCarry adds back: yaw 0x5000 grabbed
    // at 0x1000 stores 0x4000, and carried at 0x2000 it faces 0x6000.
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
    // The flip of the top bit turns the throw angle by half a turn, and taking off the yaw makes
    // it relative to the sandglass: angle 0 with yaw 0x4000 gives 0x4000. The 16-bit cast wraps
    // the result.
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
    // The destructor is not set yet at this point, so a failed allocation only frees the task.
    if (!task->work || !task->velocityWork || !SandglassWorkAllocKind(task, &CryptelSandglassKind)) {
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
    // Starts out held, so it can be carried and thrown without a grab, which would be refused in
    // this mode.
    w->mode = SandglassHeld;
    CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    s->request = SandglassNoRequest;
    // The rest height is a fixed level because the creation position may be up in the carrier's
    // hands.
    s->restHeight = -40.0f;
    s->extension = 1.0f;
    s->extensionRate = 0.0f;
    s->external = 1;
    return task;
}

namespace cryptel {

void SANDGLASS(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // On failure exec is left unchanged, so the setup is tried again at the next step.
    if (!SandglassWorkAllocKind(task, &CryptelSandglassKind)) return;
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
    // A created sandglass skips the range check, so distance does not remove it in the middle of
    // the fight.
    if (!s->external && ObjectRangeCheckDefault(task)) return;
    // Requests are taken before the switch, so the new state gets its first step in this same
    // call. Clearing the request keeps it from overriding later state changes.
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
    case SandglassStateRunning: SandglassRunning(task); break;
    default: break;
    }
    // Rebuilt last, after the state has moved or turned the sandglass, since both display passes
    // draw with this matrix.
    SandglassTurnMatrix(task);
}

void SandglassDisplay(Task* task) {
    const CryptelSandglassWork* s = CryptelSandglassWorkOf(task);
    if (!s || !s->matrix) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwMultiplyMatrix(m, m, s->matrix);
    if (!CtSandSeeThrough(task, s)) kwDrawChunkModel(TombrelModel(TrSandBody));
    // The flags are global, so they are saved here and put back after the caps, leaving the sand
    // and later objects unaffected.
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    SandglassDrawCaps(task, s, CtSandSeeThrough(task, s));
    kwDrawControlFlags = control;
    CtSandDrawSand(task, s);
    kwPopMatrixStack();
    const std::uint8_t mode = task->work->mode;
    // Drawn after the pop because the mark places itself by world position. It is left out while
    // the sandglass is off its resting place.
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
    // Leaves the registry before its work is freed, so a search by id cannot reach a sandglass
    // without work.
    SandglassUnregister(task);
    SandglassWorkFree(task);
}

} // namespace cryptel
