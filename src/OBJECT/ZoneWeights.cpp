// Holdable weights drawn only as dark shade shapes (one of them presses
// switches), the invisible lock-on target, and the pet pipe on which a player
// plays to free a small animal once.
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/OBJECT/StageZones.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Sets up and runs three kinds of stage object, each entered through an Exec function that stays
// current until its set-up succeeds and then replaces itself with a Run function. The weights
// share one table: WeightSetUp stores the row number in subMode, and WeightRun and WeightDisplay
// read their step function and shade from that row. The lock-on target only registers its
// collision each frame. The pet pipe keeps a small spring record beside its work; PetPipeRun
// advances it and PetPipeDisplay turns it into a stretch of the model.
struct WeightKind {
    std::uint8_t holdClass;
    CollisionShape shapes[2];
    TaskFunc step;
    float shadeY;
    KwVector shadeScale;
};

void WeightStepFixed(Task* task);

// Rows are indexed by the enum below, so the order of both must match. Each row has exactly two
// shapes, the count WeightSetUp passes to ColliInit.
const WeightKind WeightKinds[] = {
    // "SAMPLE S"
    {10,
     {{0, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15, 4, 0, 0, 0, 0, 0},
      {0, ColliFormCylinder, 0x27, 0, 0x2000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0}},
     ObjectMoveWithGravity, 2.5f, {2.5f, 5, 2.5f}},
    // "SAMPLE M"
    {11,
     {{0, ColliFormCylinder, 0x70, 0, 0, {0, 5, 0}, 10.2f, 6, 0, 0, 0, 0, 0},
      {0, ColliFormCylinder, 0x77, 0, 0, {0, 4.5f, 0}, 2.6f, 6, 0, 0, 0, 0, 0}},
     ObjectMoveWithGravityHeavy, 5, {5, 10, 5}},
    // "SAMPLE L"
    {12,
     {{0, ColliFormCylinder, 0x70, 0, 0, {0, 15, 0}, 22, 15, 0, 0, 0, 0, 0},
      {0, ColliFormCylinder, 0x77, 0, 0, {0, 15, 0}, 12.6f, 15, 0, 0, 0, 0, 0}},
     ObjectMoveWithGravityTall, 15, {15, 30, 15}},
    // "SAMPLESW"
    {13,
     {{0, ColliFormCylinder, 0x70, 0, 0, {0, 20, 0}, 1.2f, 20, 0, 0, 0, 0, 0},
      {0, ColliFormCylinder, 0x77, 0, 0, {0, 20, 0}, 0.1f, 20, 0, 0, 0, 0, 0}},
     WeightStepFixed, 20, {2.5f, 40, 2.5f}},
    // "SAMPLE U"
    {14,
     {{4, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15, 4, 0, 0, 0, 0, 0},
      {3, ColliFormCylinder, 0x27, 0, 0x2400, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0}},
     ObjectMoveWithGravity, 2.5f, {2.5f, 5, 2.5f}},
};
// WeightPresser has no row of its own: WeightSetUp maps it to WeightM before subMode is written,
// so WeightKindOf never indexes past the table.
enum { WeightS, WeightM, WeightL, WeightSw, WeightU, WeightPresser };

const WeightKind& WeightKindOf(Task* task) { return WeightKinds[task->work->subMode]; }

// The standing weight only registers; the holds may not push it.
void WeightStepFixed(Task* task) {
    ColliRegister(task);
    // Bits 3, 4 and 5 are cleared every frame, and the acceleration is zeroed below, so nothing
    // builds up from one frame to the next.
    task->work->flags &= ~0x38;
    if (task->velocityWork) TaskWorkView<ObjectPhysicsView>(task->velocityWork)->acceleration = {0, 0, 0};
}

void WeightRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    WeightKindOf(task).step(task);
}

// Draws the shade shadeY above the weight's origin, half the shade's height scale in every row:
// 2.5 of 5 for the small one, 20 of 40 for the standing one.
void WeightDisplay(Task* task) {
    const TaskWork* w = task->work;
    const WeightKind& k = WeightKindOf(task);
    KwVector at = {w->position.x, w->position.y + k.shadeY, w->position.z};
    // The standing weight's shade is shifted by whatever acceleration is present at draw time,
    // while its position stays put; WeightStepFixed zeroes that value on its next run.
    if (w->subMode == WeightSw && task->velocityWork) {
        const KwVector& a = TaskWorkView<ObjectPhysicsView>(task->velocityWork)->acceleration;
        at = {w->position.x + a.x, w->position.y + a.y + k.shadeY, w->position.z + a.z};
    }
    Angle angles[3] = {0, w->rotation[1], 0};
    // Classes 10 and 14, the S and U rows, lean with the player who holds them: x and z rotation
    // come from the holder, y stays the weight's own. The first of the four players whose
    // heldObject is this task decides.
    if (k.holdClass == 10 || k.holdClass == 14) {
        for (int p = 0; p < 4; ++p) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            const TaskWork* pw = PlayerTaskWorks[p];
            if (cw && pw && cw->heldObject == task) {
                angles[0] = pw->rotation[0];
                angles[2] = pw->rotation[2];
                break;
            }
        }
    }
    DrawShadeModel(&at, angles, &k.shadeScale, 2);
}

// The list holds pointers into this task's work, so they must be cleared while that work still
// exists; otherwise readers of SwitchPresserList would follow a dead pointer.
void PresserDestruct(Task* task) {
    const TaskVector* mine = &task->work->position;
    for (const TaskVector*& slot : SwitchPresserList)
        if (slot == mine) slot = nullptr;
}

// Nothing is changed when ColliInit fails, so exec is still the entry function and set-up is tried
// again on the next frame. subMode must be set before display and exec are swapped, as both
// replacements look up their row through it.
void WeightSetUp(Task* task, int kind) {
    TaskWork* w = task->work;
    const int table = kind == WeightPresser ? WeightM : kind;
    if (!w->collision && !ColliInit(task, WeightKinds[table].shapes, 2, 4)) return;
    w->subMode = static_cast<std::uint8_t>(table);
    if (task->velocityWork) ObjectSetHoldClass(w, WeightKinds[table].holdClass);
    task->display = WeightDisplay;
    task->destructor = EmptyFunc;
    task->exec = WeightRun;
    if (kind == WeightPresser) {
        task->destructor = PresserDestruct;
        // Takes the first free slot with the address of the position, so the list follows the
        // weight as it moves. If no slot is free the weight still runs, but is not listed.
        for (const TaskVector*& slot : SwitchPresserList)
            if (!slot) {
                slot = &w->position;
                break;
            }
    }
}

void WeightExec(Task* task, int kind) {
    if (ObjectRangeCheckDefault(task)) return;
    WeightSetUp(task, kind);
}

// ---- Lock-on target ------------------------------------------------------------------------------

const CollisionShape LockOnShape = {12, ColliFormSphere, 0x70, 0, 0x44A000, {0, 0, 0}, 1, 0, 0, 0, 0, 0, 0};

void LockOnRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
}

// ---- Pet pipe ---------------------------------------------------------------------------------------

const CollisionShape PetPipeShape = {0, ColliFormCapsule, 0x77, 0, 0, {0, 0, 0}, 2.5f, 4, 0, 0, 0, 0, 0};
// Passed to both StageRecordMake and StageRecordFree, so the record is made and freed under the
// same name.
const char PetPipeSourceFile[] = "PetPipe";

struct PetPipeRecord {
    float wobble;
    float speed;
};

void PetPipeDestruct(Task* task) { StageRecordFree(task, PetPipeSourceFile); }

// A play starts when a player in range is in PetPipePlayAction; a player merely in range gets that
// action's icon. The timer then runs from 300. With a set status the used flag ends all of this
// after the animal is out, leaving the timer at 269; without one the timer reaches 0 and the pipe
// can be played again.
void PetPipeRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* r = StageRecordOf<PetPipeRecord>(task);
    if (!r) return;
    SetStatus* status = task->setStatus;
    if (!status || !(status->flags & PetPipeUsed)) {
        const CharacterWork* lead = PlayerCharacterWorks[0];
        // Either of these lead characters gets the wider reach, 25 units in place of 13.
        const bool walker = (lead && lead->characterId == 7) || PlayerGetCharacter(0) == 6;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // The result is a player number counted from 1, with 0 for nobody, hence the p - 1 in the
        // lookups.
        const int p = PlayerInSphere(&at, walker ? 25.0f : 13.0f);
        if (w->timer == 0) {
            const TaskWork* pw = p ? PlayerTaskWorkAt(p - 1) : nullptr;
            if (pw && pw->mode == PetPipePlayAction) {
                w->timer = 300;
                r->wobble = 0.0f;
                r->speed = 0.08f;
            } else if (p) {
                if (CharacterWork* cw = PlayerCharacterWorks[p - 1]) cw->actionIcon = PetPipePlayAction;
            }
        } else {
            if (w->timer == 270) {  // 30 frames into the play
                KwMatrix m;
                StageMatrixZXY(&m, &at, w->rotation);
                // The point is 3 up and 2 forward in the pipe's own space, so the animal leaves by
                // the same side however the pipe is turned.
                const KwVector mouth = {0.0f, 3.0f, 2.0f};
                KwVector out;
                kwTransformPoint(&m, &out, &mouth, 0);
                MinimalPopOut(PetPipeGroup(w->scale.x), out.x, out.y, out.z);
                SeRequest(0x100A, task, 0, 0);
                if (status) {
                    status->state = 1;
                    status->flags |= PetPipeUsed;
                }
            }
            --w->timer;
        }
    }
    ColliRegister(task);
    // A damped spring, run even when the pipe is used up so that the wobble dies away. From 0 and
    // 0.08 the wobble goes 0.08, 0.144, 0.183, 0.193 and then swings back.
    r->wobble += r->speed;
    r->speed = r->speed * 0.95f - 0.15f * r->wobble;
}

GcColourModel PetPipeModel;
bool PetPipeModelBuilt = false;

void PetPipeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const auto* r = StageRecordOf<PetPipeRecord>(task);
    if (!r) return;
    // One model serves all pipes and is built at the first draw.
    if (!PetPipeModelBuilt) {
        PetPipeModelBuilt = true;
        PetPipeModel.Box(-2.5f, 0, -2.5f, 2.5f, 8, 2.5f, 0x30A060FFu);
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    // A positive wobble makes the pipe taller and thinner: at 0.193 it is about 1.17 high and 0.81
    // wide. Scaling comes after the rotations, so the stretch follows the pipe's own axes.
    kwScaleCurrentMatrix(1.0f - r->wobble, 1.0f + 0.9f * r->wobble, 1.0f - r->wobble);
    kwDrawGcModel(&PetPipeModel.model);
    kwPopMatrixStack();
}

} // namespace

void WeightSmallExec(Task* task) { WeightExec(task, WeightS); }
void WeightMediumExec(Task* task) { WeightExec(task, WeightM); }
void WeightLargeExec(Task* task) { WeightExec(task, WeightL); }
void WeightStandExec(Task* task) { WeightExec(task, WeightSw); }
void WeightUpperExec(Task* task) { WeightExec(task, WeightU); }
void WeightPresserExec(Task* task) { WeightExec(task, WeightPresser); }

void LockOnTargetExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Each resource is made only if absent, so a retry after a failed ColliInit keeps the enemy
    // work already made.
    if (!EnemyWorkOf(task) && !EnemyWorkInit(task)) return;
    TaskWork* w = task->work;
    if (!w->collision && !ColliInit(task, &LockOnShape, 1, 2)) return;
    w->objectClass = (w->rotation[0] & 1) ? LockOnMeasuredClass : LockOnClass;
    task->destructor = EnemyDestructor;
    task->exec = LockOnRun;
}

int PetPipeGroup(float scaleX) {
    const double whole = std::trunc(static_cast<double>(scaleX));
    // The range test keeps the cast defined; a NaN fails both comparisons and gives group 0.
    const auto value = (whole > -2147483648.0 && whole < 2147483648.0) ? static_cast<std::int32_t>(whole) : 0;
    // The remainder of a negative number is negative, so 3 is added before the second one: -4
    // gives -1, then 2. A scale of 5.9 is cut to 5 and also gives 2.
    return ((value % 3) + 3) % 3;  // a negative scale still names a group
}

void PetPipeExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!StageRecordMake<PetPipeRecord>(task, PetPipeSourceFile)) return;
    TaskWork* w = task->work;
    if (!w->collision && !ColliInit(task, &PetPipeShape, 1, 4)) return;
    w->subMode = 0;
    task->display = PetPipeDisplay;
    task->destructor = PetPipeDestruct;
    task->exec = PetPipeRun;
}
