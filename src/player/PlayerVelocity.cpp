// A player's velocity lives twice: in its own frame (x forward, y up, z
// sideways), where the accelerations work, and in the world, where the land
// collision moves it. These are the conversions between the two frames and the
// steps that carry the velocity across an update: PlayerApplyAccel before the
// move, PlayerUpdateLocalVelocity after it.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

// The input is copied first, so the transform reads and writes two different vectors although the
// caller passes only one.
void PlayerTurnVector(KwVector* v, const KwMatrix& m) {
    const KwVector in = *v;
    kwTransformVector(&in, v, &m);
}

// v' = Rz(z) Rx(x) Ry(-heading) v: own frame to world.
void PlayerLocalToWorld(KwVector* v, Angle x, Angle z, Angle heading) {
    // The calls follow the written product from left to right, so the last rotation added acts on
    // the vector first: heading, then the x tilt, then the z tilt. Another order gives another
    // direction as soon as two angles are non-zero.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, z);
    kwRotateMatrixX(&m, x);
    kwRotateMatrixY(&m, -heading);
    PlayerTurnVector(v, m);
}

// v' = Ry(heading) Rx(-x) Rz(-z) v: world to own frame.
void PlayerWorldToLocal(KwVector* v, Angle x, Angle z, Angle heading) {
    KwMatrix m = kwIdentityMatrix();
    // The same three rotations with opposite signs and in reverse order. With unchanged angles
    // this undoes PlayerLocalToWorld, apart from rounding.
    kwRotateMatrixY(&m, heading);
    kwRotateMatrixX(&m, -x);
    kwRotateMatrixZ(&m, -z);
    PlayerTurnVector(v, m);
}

// Finds the task work for the steps that receive only a CharacterWork. Null comes back for a null
// cw, a number outside the array or an empty slot, so callers must test the result.
TaskWork* PlayerWorkOf(const CharacterWork* cw) {
    return cw && cw->playerNumber >= 0 && cw->playerNumber < PlayerArraySize ? PlayerTaskWorks[cw->playerNumber] : nullptr;
}

// The part of a sideways speed change that would leave a slow sideways drift
// is cut: a drift inside the band that does not change, or a speed that falls
// into the band from outside, stops.
float PlayerSideSpeed(float old, float add, float lim) {
    const float next = old + add;
    // From rest the whole change passes, so even a small acceleration can start a sideways
    // movement.
    if (old == 0.0f) return next;
    if (old > -lim && old < lim && next == old) return 0.0f;
    // With lim 1, a speed of 1.2 changed by -0.3 gives 0, not 0.9. A change that would cross the
    // whole band stops here too: 1.2 with -3 gives 0, and only the next update can move the other
    // way.
    if (old >= lim && next < lim) return 0.0f;
    if (old <= -lim && next > -lim) return 0.0f;
    return next;
}

// Zero has no sign here, so starting from rest or landing exactly on zero is not a reversal.
bool PlayerSignChanged(float old, float next) { return (old > 0.0f && next < 0.0f) || (old < 0.0f && next > 0.0f); }

void PlayerWaterBrake(const TaskWork* work, CharacterWork* cw) {
    const PlayerPhysics& ph = cw->physics;
    // The brake works only when the position lies more than 20 units below the water surface.
    const bool deep = cw->waterSurfaceHeight > work->position.y + 20.0f;
    if (!deep) return;
    float threshold;
    if (cw->waterFlags & 0x2000) threshold = ph.walkSpeed * 0.8f;
    else if (cw->waterFlags & 0x2) threshold = (ph.jogSpeed + ph.walkSpeed) * 0.5f;
    else return;
    // brakeDecel is added, so it slows the player only if it is negative. The signed comparison
    // leaves backward movement alone when the threshold is positive.
    if (cw->localVelocity.x >= threshold) cw->localVelocity.x += ph.brakeDecel;
}

// Shared by the two integrators: creep band, slope condition, surface use.
void PlayerApplyAccelWith(TaskWork* work, CharacterWork* cw, VelocityWork* velocity, bool fine) {
    if (!work || !cw || !velocity) return;
    const bool noControl = PlayerHasNoControl(work, cw);
    // This one band serves both the forward stop and PlayerSideSpeed. The fine form narrows it to
    // 0.01, so slow movement survives.
    const float lim = fine ? 0.01f : cw->physics.walkSpeed * 0.87f;
    KwVector& lv = cw->localVelocity;
    const KwVector& la = cw->localAccel;

    const float oldForward = lv.x;
    lv.x += la.x;
    // A reversal spends one update at zero: 0.3 with -0.5 gives 0, and the same acceleration gives
    // -0.5 on the next update.
    if (PlayerSignChanged(oldForward, lv.x)) {
        // slopeCos comes from the last PlayerUpdateLocalVelocity. 0.7 is a slope of about 46
        // degrees; on a steeper one the normal form lets the creep go on. The test for a non-zero
        // old speed lets an acceleration from rest take hold.
        lv.x = 0.0f;
    } else if (noControl && (fine || cw->slopeCos > 0.7f) && oldForward != 0.0f && lv.x > -lim && lv.x < lim) {
        // No stick: stop instead of creeping.
        lv.x = 0.0f;
    }
    lv.y += la.y;
    lv.z = PlayerSideSpeed(lv.z, la.z, lim);
    PlayerWaterBrake(work, cw);

    KwVector& world = PlayerVelocityOf(velocity)->velocity;
    // Read before world is overwritten below, because the jump test needs the rise left by the
    // previous update.
    const float worldRise = world.y;
    KwVector next = lv;
    // A jump that no longer rises leaves the surface it started from.
    const bool jumpFalling = work->mode == 6 && !(worldRise > 0.0f);
    if (!fine && (cw->contactFlags & 0x100) && !jumpFalling) {
        // The tilt comes from the ground normal instead of the body's own x and z rotation; the
        // heading is the body's in both branches.
        CalcVectorSurfaceToWorld(&cw->groundNormal, &next, work->rotation[1]);
    } else {
        CalcVectorLocalToWorld(work, &next);
    }
    world = next;
    // Only the world copy is capped and snapped. The local velocity keeps its value until it is
    // next derived from the world one.
    PlayerClampVelocity(work, cw, &world);
    if (noControl) PlayerSnapSmallVelocity(&world);
}

// A forward or sideways speed of an object being pushed: a reversal or a drop
// below 0.1 stops it.
float PlayerPushSpeed(float old, float add) {
    // Unlike PlayerSideSpeed, a steady slow speed is kept: 0.05 with 0 stays 0.05, while 0.3 with
    // -0.25 falls below 0.1 and gives 0.
    const float next = old + add;
    if (PlayerSignChanged(old, next)) return 0.0f;
    if (old >= 0.1f && next < 0.1f) return 0.0f;
    if (old <= -0.1f && next > -0.1f) return 0.0f;
    return next;
}

} // namespace

void CalcVectorWorldToLocal(const TaskWork* work, KwVector* v) {
    if (!work || !v) return;
    PlayerWorldToLocal(v, work->rotation[0], work->rotation[2], work->rotation[1]);
}

void CalcVectorLocalToWorld(const TaskWork* work, KwVector* v) {
    if (!work || !v) return;
    PlayerLocalToWorld(v, work->rotation[0], work->rotation[2], work->rotation[1]);
}

void CalcVectorSurfaceToWorld(const KwVector* normal, KwVector* v, Angle heading) {
    if (!normal || !v) return;
    // The angle called heading in this result takes the z place of the rotation. The turn about
    // the vertical comes from the separate heading argument.
    const PlayerTiltHeading a = NormalToAngles(normal->x, normal->y, normal->z);
    PlayerLocalToWorld(v, a.tilt, a.heading, heading);
}

// Undoes CalcVectorSurfaceToWorld only for the same normal and heading. If the ground has changed
// in between, the velocity is split anew along the new surface.
void CalcVectorWorldToSurface(const KwVector* normal, KwVector* v, Angle heading) {
    if (!normal || !v) return;
    const PlayerTiltHeading a = NormalToAngles(normal->x, normal->y, normal->z);
    PlayerWorldToLocal(v, a.tilt, a.heading, heading);
}

void PlayerApplyAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    PlayerApplyAccelWith(work, cw, velocity, false);
}

void PlayerApplyAccelFine(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    PlayerApplyAccelWith(work, cw, velocity, true);
}

void PlayerPushObjectMove(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    if (!work || !cw || !velocity) return;
    Task* object = cw->heldObject;
    // Without a held object, the owner of the last thing touched is taken as the pushed one.
    if (!object && work->collision && work->collision->lastOther) object = work->collision->lastOther->owner;
    KwVector& world = PlayerVelocityOf(velocity)->velocity;
    // Without a pushable object both velocities are cleared, so no speed is left over for a later
    // step.
    if (!object || !object->work || !(PlayerHoldKind(object->work, cw, work) & 0x400)) {
        PlayerClearVelocity(cw, &world);
        return;
    }
    KwVector& lv = cw->localVelocity;
    const int stage = static_cast<std::int16_t>(StageNumber);
    const float cap = stage == 16 || stage == 41 ? 0.1f : cw->physics.forwardSpeedCap;
    lv.x = PlayerPushSpeed(lv.x, cw->localAccel.x);
    if (lv.x > cap) lv.x = cap;
    if (lv.x < -cap) lv.x = -cap;
    lv.y += cw->localAccel.y;
    lv.z = PlayerPushSpeed(lv.z, cw->localAccel.z);
    world = lv;
    CalcVectorLocalToWorld(work, &world);
    // The object gets the player's horizontal world velocity as its acceleration, before the cap
    // below is applied. Its y is zero, so the player's vertical speed does not lift or press it.
    if (object->velocityWork) TaskWorkView<ObjectPhysicsView>(object->velocityWork)->acceleration = {world.x, 0.0f, world.z};
    PlayerClampVelocity(work, cw, &world);
}

void PlayerSetVelocityFromAccel(CharacterWork* cw, VelocityWork* velocity) {
    TaskWork* work = PlayerWorkOf(cw);
    if (!work || !velocity) return;
    // The acceleration replaces the old velocity instead of adding to it, so nothing of the
    // earlier movement remains.
    cw->localVelocity = cw->localAccel;
    KwVector& world = PlayerVelocityOf(velocity)->velocity;
    world = cw->localVelocity;
    CalcVectorLocalToWorld(work, &world);
    PlayerClampVelocity(work, cw, &world);
}

void PlayerApplyAccelMinSpeed(CharacterWork* cw, VelocityWork* velocity) {
    TaskWork* work = PlayerWorkOf(cw);
    if (!work || !velocity) return;
    KwVector& lv = cw->localVelocity;
    lv.x += cw->localAccel.x;
    lv.y += cw->localAccel.y;
    lv.z += cw->localAccel.z;
    // Below 1.5 the speed gains an extra 0.15 per update instead of jumping to the minimum: 1.0
    // becomes 1.15, and -2 is first raised to 0 and becomes 0.15.
    if (lv.x < 1.5f) lv.x = (lv.x < 0.0f ? 0.0f : lv.x) + 0.15f;
    if (lv.x > 3.5f) lv.x = 3.5f;
    KwVector& world = PlayerVelocityOf(velocity)->velocity;
    world = lv;
    CalcVectorLocalToWorld(work, &world);
    PlayerClampVelocity(work, cw, &world);
}

// Each axis is capped on its own, so the direction can turn: with a horizontal cap of 10, x 12 and
// z 5 become 10 and 5. The caps must not be negative.
void PlayerClampVelocity(TaskWork*, CharacterWork* cw, KwVector* v) {
    if (!cw || !v) return;
    const float xz = cw->physics.velocityCapXZ;
    const float y = cw->physics.velocityCapY;
    v->x = v->x > xz ? xz : (v->x < -xz ? -xz : v->x);
    v->z = v->z > xz ? xz : (v->z < -xz ? -xz : v->z);
    v->y = v->y > y ? y : (v->y < -y ? -y : v->y);
}

void PlayerSnapSmallVelocity(KwVector* v) {
    if (!v) return;
    if (std::fabs(v->x) < 0.02f) v->x = 0.0f;
    if (std::fabs(v->y) < 0.02f) v->y = 0.0f;
    if (std::fabs(v->z) < 0.02f) v->z = 0.0f;
}

// Both copies have to go together, since a local velocity left behind would refill the world one
// at the next acceleration step. Either pointer may be null.
void PlayerClearVelocity(CharacterWork* cw, KwVector* v) {
    if (cw) cw->localVelocity = {0.0f, 0.0f, 0.0f};
    if (v) *v = {0.0f, 0.0f, 0.0f};
}

void PlayerUpdateLocalVelocity(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    const bool ground = (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0;
    KwVector v = view->velocity;
    // The surface frame is used only on the ground, so an airborne player is measured in the
    // body's own frame even with the contact bit set.
    if (ground && (cw->contactFlags & 0x100)) {
        CalcVectorWorldToSurface(&cw->groundNormal, &v, work->rotation[1]);
    } else {
        CalcVectorWorldToLocal(work, &v);
    }
    if (!ground) {
        if (std::fabs(v.x) <= 0.001f) v.x = 0.0f;
        if (std::fabs(v.z) <= 0.001f) v.z = 0.0f;
    } else {
        // On the ground the part of the velocity along the frame's up axis is dropped, leaving
        // only movement along the surface.
        v.y = 0.0f;
        if (!(cw->previousContactFlags & 0xC)) {
            if (std::fabs(v.x) < 0.01f) v.x = 0.0f;
            // The sideways limit grows with the player's acceleration: with runAccel 0.05, a drift
            // of up to 0.045 is removed.
            if (std::fabs(v.z) <= cw->physics.runAccel * 0.9f) v.z = 0.0f;
        }
    }
    cw->localVelocity = v;
    for (int i = 0; i < 3; ++i) {
        // Angles wrap to 0..65535, so -1 becomes 65535, the same direction.
        work->rotation[i] &= 0xFFFF;
        view->angles[i] &= 0xFFFF;
    }
    const KwVector& g = Gravity.direction;
    const KwVector& n = cw->groundNormal;
    // Gravity points down and the normal up, hence the minus sign: level ground gives 1 and a 60
    // degree slope 0.5, if both vectors have length 1. In the air the value is 1.
    cw->slopeCos = ground ? -(n.x * g.x + n.y * g.y + n.z * g.z) : 1.0f;
    if (static_cast<std::int16_t>(StageNumber) == 90) {
        // The garden: a player the slope cannot hold still is stopped only below this.
        const float weight = cw->physics.weight;
        const float speed = std::fabs(cw->localVelocity.x);
        float threshold = weight * 0.1f;
        const float square = 1.0f - cw->slopeCos * cw->slopeCos;
        // Rounding can push slopeCos slightly above 1, and the test keeps a negative number out of
        // the root.
        const float sine = square > 0.0f ? std::sqrt(square) : 0.0f;
        // With weight 0.08 and slopeCos 0.8 the sine is 0.6 and the product 0.048. A speed of 0.03
        // lies under it, so the threshold rises from 0.008 to 0.0768 and the player stops.
        if (sine * weight >= speed && cw->slopeCos > 0.77f) threshold = weight * cw->slopeCos * 1.2f;
        if (speed < threshold) cw->localVelocity.x = 0.0f;
    }
    // This comes last so that the garden test above still sees the real slope. Afterwards the
    // contact counts as level, which lets the creep stop in PlayerApplyAccel work on any incline.
    if (cw->contactFlags & 0x100) cw->slopeCos = 1.0f;
}
