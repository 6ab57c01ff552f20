// The villain's per-frame task: the common step, the action machine, the
// movement of the action, the motion machine, the body and attack shapes,
// the collision registration and the frame reset.
#include "src/figure/vorbex/VorbexInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"

#include <cmath>

namespace {

void VorbexShapeOn(CollisionShape& shape, bool on) {
    if (on) shape.flags &= ~static_cast<std::uint32_t>(ColliShapeDisabled);
    else shape.flags |= ColliShapeDisabled;
}

} // namespace

void VorbexCrash(TaskWork* work, CharacterWork* cw) {
    OnFootSetAction(work, 16);
    OnFootRow(cw, 24);
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(0x300F, at, work, 2, 127);
    CrashStarCreate(cw->playerNumber);
}

void VorbexPlaceBodyShapes(TaskWork* work, CharacterWork* cw) {
    CollisionRecord* record = work->collision;
    if (!record || record->shapeCount < 3) return;
    const float heights[3] = {4.0f, cw->physics.centerHeight, cw->physics.eyeHeight};
    for (int s = 0; s < 3; ++s) {
        KwVector v = {0.0f, heights[s], 0.0f};
        CalcVectorLocalToWorld(work, &v);
        record->shapes[s].centre = VecAdd(v, OnFootPos(work));
    }
}

void VorbexAttackShapes(TaskWork* work, CharacterWork* cw) {
    CollisionRecord* record = work->collision;
    if (!record || record->shapeCount < 5) return;
    CollisionShape* shapes = record->shapes;
    shapes[0].a = 2.7f;
    shapes[0].attack &= 0xF0;
    VorbexShapeOn(shapes[3], false);
    VorbexShapeOn(shapes[4], false);
    const int level = (cw->powerFlags & PlayerPowerInvincible) ? 3 : (work->flags & 0x0100) ? 1 : 0;
    for (int s = 0; s < 3; ++s)
        shapes[s].attack = static_cast<std::uint8_t>((shapes[s].attack & 0xF0) | (level * 4 + level));
    if (work->mode != 60) return;
    // The body points are those the display wrote in the last drawn frame.
    const bool punch = cw->motion.currentRow == 162;
    CollisionShape& live = shapes[punch ? 3 : 4];
    VorbexShapeOn(live, true);
    live.centre = cw->bodyPoints[punch ? 0 : 2];
}

void Vorbex(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    auto* vw = VorbexWorkOf(task);
    if (!work || !velocity || !vw) return;
    OnFootDecide(task, work, velocity, vw, VorbexStyle);
    if (work->flags & 0x0100) ++vw->poweredFrames;
    OnFootMoveStep(work, velocity, vw, VorbexStyle);
    PlayerMotionUpdate(&vw->motion);
    VorbexPlaceBodyShapes(work, vw);
    PlayerHeldObjectCheck(work, vw, velocity);
    TavikGroundProbe(work, vw);
    OnFootRegister(task, work, vw, VorbexAttackShapes);
    PlayerBeginFrame(work, velocity, vw);
}
