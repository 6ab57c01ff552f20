// The ventilation fan (a solid housing whose rotor turns at a steady random
// speed) and the barrel that bursts to an attack or when its link fires.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"

namespace {

constexpr float SvFanDegrees = 182.04445f;

// The timer is the rotor's angle in units of 1/65536 turn. The speed picked at set-up is added
// once per frame, and the 16-bit cast wraps it after a full turn.
void SvFanExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    SulvaneLandRetry(&work->land, task);
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + work->rotor);
    SulvaneLandNearFlag(task, &work->land);
}

void SvFanDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->rotation);
    EpDrawModel(SulvaneModel(SvFan).drawn);
    // The rotor turns about the housing's own Z axis, so this comes after the housing is drawn;
    // any earlier and the housing would spin too.
    if (w->timer != 0) kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(w->timer));
    EpDrawModel(SulvaneModel(SvFanRotor).drawn);
    kwPopMatrixStack();
}

const CollisionShape SvBarrelShapes[1] = {{0x20, ColliFormCylinder, 0x77, 0x00, 0x400, {0, 9, 0}, 5, 9, 0, 0, 0, 0, 0}};

void SvBarrelExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    // An id of 0 is the whole barrel. From 1 on, only the break step runs, so a bursting barrel no
    // longer reacts to hits or its link and is not entered for collision.
    if (w->id >= 1) {
        ObjectSvDrmcnBreakStep(task);
        return;
    }
    if (ObjectSvAttacked(task) || work->link) {
        SulvaneBreakBurst(task);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        ComObjPlaySe(0, at);
    }
    ColliRegister(task);
}

void SvBarrelDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Only the Y rotation is an angle to draw with: the Z value carries the barrel's link number,
    // which would tilt the model.
    const std::int32_t yOnly[3] = {0, w->rotation[1], 0};
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, yOnly);
    EpDrawModel(SulvaneModel(SvBarrel).drawn);
    kwPopMatrixStack();
}

void SvBarrelDestroy(Task* task) {
    // The link row goes with the barrel (its owner must not write into freed memory).
    if (SulvaneObjectWork* work = SulvaneWorkOf(task)) ObjLinkRemove(&work->link);
    // This comes last because the link field removed above lies inside the work.
    SulvaneWorkDestroy(task);
}

} // namespace

void ObjectSvMimocl(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    const std::int32_t angles[3] = {0, w->rotation[1], w->rotation[2]};
    SulvaneObjectWork* work = SulvaneWorkCreate(task, SvFan, angles);
    if (!work) return;
    task->display = SvFanDisplay;
    task->exec = SvFanExec;
    w->subMode = 0;
    w->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(SulvaneRandom() * 360.0f * SvFanDegrees));
    // The speed is 128 units plus up to 1.5 degrees' worth, so roughly 0.7 to 2.2 degrees per
    // frame. A random value of 0.5 gives 128 + 136 = 264 units.
    work->rotor = 128 + static_cast<std::int32_t>(SulvaneRandom() * 1.5f * SvFanDegrees);
}

std::int32_t MimoclRotorSpeed(const Task* task) {
    const SulvaneObjectWork* work = SulvaneWorkOf(task);
    return work ? work->rotor : 0;
}

void ObjectSvDrmcn(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkCreate(task, SvBarrel, w->rotation);
    if (!work) return;
    task->display = SvBarrelDisplay;
    task->exec = SvBarrelExec;
    task->destructor = SvBarrelDestroy;
    w->subMode = 0;
    ColliInit(task, SvBarrelShapes, 1, 4);
    // The low five bits of the Z rotation choose the link number, 0 to 31; 0x25 gives 5. The link
    // row keeps the address of the work's field, which is why the destructor has to take it out.
    ObjLinkAdd(w->rotation[2] & 0x1F, &work->link);
    w->id = 0;
}
