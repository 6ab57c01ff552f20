// STAND-IN bodies of the player core's steering, run and gravity
// accelerations, move-and-collide and breath countdown (declared in
// PlayerCore.h). They are the simplest forms that let a bare player stand, turn,
// run and stop on flat land: no slopes, walls, objects or water. The steps of
// the player core that specify them replace these bodies and delete this file.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Gravity.h"
#include "src/land/LandGround.h"

#include <cmath>

namespace {

void PlayerStandInTurn(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, Angle step) {
    if (work->flags & PlayerStatusNoControl) return;
    Angle target = work->rotation[1];
    PlayerGetStickInput(work, cw, &target, nullptr);
    PlayerVelocityOf(velocity)->angles[1] = target;
    work->rotation[1] = StepAngleToward(target, step, work->rotation[1]);
}

} // namespace

void PlayerRunControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (work && velocity && cw) PlayerStandInTurn(work, velocity, cw, 0x800);
}

void PlayerSteerAtSpeed(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (work && velocity && cw) PlayerStandInTurn(work, velocity, cw, 0x100);
}

void PlayerTurnHeadingAtSpeed(Angle target, TaskWork* work, CharacterWork*) {
    if (work) work->rotation[1] = StepAngleToward(target, 0x100, work->rotation[1]);
}

void PlayerRunAccel(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    if (!work || !cw || (work->flags & PlayerStatusNoControl)) return;
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    float magnitude = 0.0f;
    if (PlayerGetStickInput(work, cw, nullptr, &magnitude)) {
        cw->driveAccel = magnitude * ph.runAccel;
        cw->localAccel.x += cw->driveAccel + speed * ph.forwardDrag;
    } else if (speed > 0.0f) {
        cw->localAccel.x += std::fmax(ph.brakeAccel, -speed);
    } else if (speed < 0.0f) {
        cw->localAccel.x += std::fmin(-ph.brakeAccel, -speed);
    }
}

void PlayerGravityAccel(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    if (!work || !cw || (work->flags & PlayerStatusGround)) return;
    KwVector pull = {Gravity.direction.x * cw->physics.weight, Gravity.direction.y * cw->physics.weight,
                     Gravity.direction.z * cw->physics.weight};
    CalcVectorWorldToLocal(work, &pull);
    cw->localAccel.x += pull.x;
    cw->localAccel.y += pull.y;
    cw->localAccel.z += pull.z;
}

int PlayerMoveCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return 0;
    KwVector& v = PlayerVelocityOf(velocity)->velocity;
    const bool wasOnGround = (work->flags & PlayerStatusGround) != 0;
    work->position.x += v.x + cw->carryMove.x;
    work->position.y += v.y + cw->carryMove.y;
    work->position.z += v.z + cw->carryMove.z;
    // Flat ground only: snap onto the floor below the body (small steps down
    // while running), else fall.
    std::int32_t angles[3] = {0, 0, 0};
    const float top = work->position.y + cw->physics.height * 0.5f;
    const float ground = LandGroundHeight(work->position.x, top, work->position.z, angles);
    const bool near = ground > LandNoGround && (work->position.y <= ground || (wasOnGround && work->position.y - ground <= 2.0f));
    if (near && v.y <= 0.0f) {
        work->position.y = ground;
        v.y = 0.0f;
        work->flags |= PlayerStatusGround;
        cw->groundNormal = {0.0f, 1.0f, 0.0f};
        cw->groundHeight = ground;
    } else {
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
    }
    return 0;
}

void BreathCounterP(Task* task) {
    // The drowning countdown shows nothing yet: the task ends at once.
    TaskMarkFree(task);
}
