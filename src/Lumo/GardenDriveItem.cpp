// The garden's drive items: the crystals the player brings back from the
// action stages. One hovers over the ground spinning and bobbing with a glowing
// trail behind it, can be carried, and a pet that takes it absorbs it.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/Trail.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"

#include <cstdio>

namespace {

// Makes one crystal task, steps it and draws it. ALO_VorraDriveCreate swaps the task's work for a
// VorraDriveWork and attaches the display, trail and destructor functions. From then on
// ALO_VorraDriveExecutor runs the step that head.mode selects, then turns the crystal, advances
// its bob phase and registers its collision. The two display functions only read that shared work,
// so what they show is the state the last step left. The save record belongs to the caller;
// creation updates or clears it and hands its pointer to the world entry.
const char DriveSource[] = "Lumo\\alo_vorradrive";
constexpr int DriveKinds = 4, DriveFirstKind = 21, DriveTrailPoints = 8;
constexpr Angle DriveSpin = 640;
// The bob phase is masked to 16 bits, so at 384 a step it repeats after about 171 steps.
constexpr std::int32_t DriveBob = 384;

// Shape 0 the pick-up range, 1 the body while hovering, 2 the body in the player's hands.
const CollisionShape DriveShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400u, {0.0f, 1.5f, 0.0f}, 15.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x04, 0x0C, 0x0000u, {0.0f, 1.2f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {135, ColliFormCylinder, 0x70, 0x0C, 0x0000u, {0.0f, -4.0f, 0.0f}, 4.2f, 8.0f, 0.0f, 0, 0, 0, 0},
};
constexpr int DriveCollisionKind = 5;

constexpr std::uint32_t DriveColours[DriveKinds] = {0xFFFF00u, 0x33FF33u, 0xFF3333u, 0xC02222u};

// Gives null as soon as exec is no longer the executor, so a task already switched to TaskFree is
// neither stepped nor drawn.
VorraDriveWork* DriveOf(Task* task) {
    return task && task->exec == ALO_VorraDriveExecutor ? ALO_VorraDriveWorkOf(task) : nullptr;
}

bool DriveHeld(const VorraDriveWork* d) { return (d->head.flags & 0x8000u) != 0; }

void DriveDisplay(Task* task) {
    VorraDriveWork* d = DriveOf(task);
    if (!d) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, d->head.position.x, d->head.position.y + (DriveHeld(d) ? 0.7f : 0.0f), d->head.position.z);
    const Angle heading = static_cast<Angle>(d->head.rotation[1]);
    if (DriveHeld(d)) {
        kwRotateMatrixY(m, heading);
        kwScaleCurrentMatrix(1.1f, 1.1f, 1.1f);
        VorraDriveModelDraw(d->kind);
    } else if (d->head.scale.x > 0.05f) {
        kwRotateMatrixY(m, heading);
        kwPushMatrixStack();
        // The transform applied last reaches the model first: the crystal turns about its own axis
        // at half the heading, is tilted, and the tilted axis then sweeps round at the full
        // heading.
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x1555);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(heading / 2));
        const float s = d->head.scale.x;
        kwScaleCurrentMatrix(s, s, s);
        VorraDriveModelDraw(d->kind);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

// The glow: bright at the crystal, fading to almost nothing at the tail, added
// to what lies behind it.
void DriveTrailDisplay(Task* task) {
    VorraDriveWork* d = DriveOf(task);
    if (!d || !d->trail) return;
    KwVector view{};
    const KwVector at = {d->head.position.x, d->head.position.y, d->head.position.z};
    kwApplyCurrentMatrixToPoint(&at, &view);
    // Draws only while the view depth lies strictly between -500 and 500; the negated form also
    // rejects a NaN.
    if (!(-view.z < 500.0f && view.z < 500.0f)) return;
    const std::uint32_t rgb = ALO_VorraDriveColour(d->kind);
    // The colours leave their top byte zero, so the OR can fill it: kind 1 gives 0x3033FF33 at the
    // crystal and 0x0233FF33 at the tail.
    const ComObjTrailStyle style = {0, 0.6f, 0.1f, 0x30000000u | rgb, 0x02000000u | rgb, nullptr, 0};
    const std::uint32_t blend = kwMaterialBlendWord;
    // Only the top six bits change. The word is global, so the saved value must go back after the
    // draw or later materials would blend the same way.
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | 0x84000000u;
    ComObjTrailDraw(&style, d->trail, &at);
    kwMaterialBlendWord = blend;
}

void DriveDestructor(Task* task) {
    // DriveOf would not do here: it returns null once exec has become TaskFree, and the trail
    // would leak.
    if (VorraDriveWork* d = ALO_VorraDriveWorkOf(task); d && d->trail) {
        ComObjTrailFree(nullptr, d->trail);
        d->trail = nullptr;
    }
    ALW_Unregister(task);
}

} // namespace

std::uint32_t ALO_VorraDriveColour(int kind) { return DriveColours[kind & 3]; }

void ALO_VorraDriveExecutor(Task* task) {
    VorraDriveWork* d = DriveOf(task);
    if (!d) return;
    static void (*const Steps[5])(Task*) = {ALO_VorraDriveRest, ALO_VorraDriveFloat, ALO_VorraDriveCarried,
                                            ALO_VorraDriveAbsorb, ALO_VorraDriveVanish};
    // The mode is the index into Steps, so the table order is fixed: 1 is the hovering step that
    // creation starts in.
    if (d->head.mode < 5) Steps[d->head.mode](task);
    // A step may have ended the item; a task about to be freed must not be registered for
    // collision again.
    if (task->exec == TaskFree) return;
    d->head.rotation[1] = static_cast<Angle>(d->head.rotation[1] + DriveSpin);
    d->bob = (d->bob + DriveBob) & 0xFFFF;
    ColliRegister(task);
    const float at[3] = {d->head.position.x, d->head.position.y, d->head.position.z};
    AL_NoctelTexAdd(at, 0.1f);
}

Task* ALO_VorraDriveCreate(int kind, const float position[3], const float velocity[3], std::uint8_t* record) {
    if (kind < 0 || kind >= DriveKinds) {
        // A saved kind outside 21..24: the record is emptied and nothing is made.
        std::fprintf(stderr, "garden: drive item kind %d is outside 0..%d; none made\n", kind, DriveKinds - 1);
        if (record) AL_SaveClearRecord(record);
        return nullptr;
    }
    Task* task = TaskCreateWithWork(2, "ALO_VorraDriveExecutor", ALO_VorraDriveExecutor, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* d = task->extraWork ? static_cast<VorraDriveWork*>(MemCalloc(1, sizeof(VorraDriveWork), DriveSource, 1))
                              : nullptr;
    if (!d) {
        TaskFree(task);
        return nullptr;
    }
    if (task->work) MemFree(task->work, DriveSource, 1);
    // The default work has to be freed before this, as its only pointer is overwritten here.
    task->work = &d->head;
    task->display = DriveDisplay;
    task->displayLate = DriveTrailDisplay;
    task->destructor = DriveDestructor;
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.03f;
        move->probeHeight = 2.5f;
        move->wallRadius = 4.0f;
        if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
    }
    if (position) d->head.position = {position[0], position[1], position[2]};
    d->head.scale.x = 1.1f;
    ColliInit(task, DriveShapes, 3, DriveCollisionKind);
    ObjectSetHoldClass(&d->head, 10);
    d->head.mode = 1;
    d->head.subMode = 0;
    if (record) {
        ObjectRecord r = ObjectRecordRead(record);
        // Records and world entries number the kinds from 21, so kind 2 is stored as 23, while
        // d->kind stays 0 to 3.
        r.kind = static_cast<std::int16_t>(kind + DriveFirstKind);
        ObjectRecordWrite(record, r);
    }
    ALW_Register(task, ALW_Minimal, static_cast<std::uint16_t>(kind + DriveFirstKind),
                 reinterpret_cast<std::intptr_t>(record));
    d->head.id = static_cast<std::uint8_t>(kind + DriveFirstKind);
    d->kind = static_cast<std::uint8_t>(kind);
    // A null trail is tolerated: the trail display and the destructor both test for it.
    d->trail = ComObjTrailAlloc(DriveTrailPoints);
    if (ALW_Entry* entry = ALW_EntryOf(task)) {
        entry->size[0] = 1.3f;
        entry->size[1] = -0.3f;
    }
    TaskSetCarryAngle(task, static_cast<std::int32_t>(AL_GetHoldAngle(0.5f)));
    return task;
}
