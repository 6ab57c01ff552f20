// The one step per update that moves a player: the objects it is pressed
// against shape its velocity first, then a land step moves it, and a player
// following the ground stays glued to it when it steps off an edge.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

bool MoveGardenStage() { return static_cast<std::int16_t>(StageNumber) == 90; }

// The collision push vector (flat in the garden), or zero.
KwVector MovePushVector(const TaskWork* work) {
    KwVector p = {0.0f, 0.0f, 0.0f};
    if (!ColliGetPushVector(work, &p)) return {0.0f, 0.0f, 0.0f};
    if (MoveGardenStage()) p.y = 0.0f;
    return p;
}

// The player's record says it was pushed sideways by a solid it may slide on.
bool MoveSolidContact(const TaskWork* work) {
    const CollisionRecord* rec = work->collision;
    return rec && (rec->flags & (ColliRecMoved | ColliRecSideContact)) == (ColliRecMoved | ColliRecSideContact);
}

// The record conditions under which boxes stop the player and round things
// are rounded: it has hits, it can be pushed, and the box does not let it by.
bool MoveBlockedByBox(const TaskWork* work) {
    const CollisionRecord* rec = work->collision;
    if (!rec || rec->hitCount <= 0 || (work->flags & PlayerStatusHurt) || !MoveSolidContact(work)) return false;
    const CollisionShape* last = rec->lastOther && rec->lastOtherShape >= 0 && rec->lastOtherShape < rec->lastOther->shapeCount
                                     ? &rec->lastOther->shapes[rec->lastOtherShape]
                                     : nullptr;
    return !last || !(last->flags & 0x2000u) || (work->flags & PlayerStatusHolding);
}

const CollisionShape* MoveHitShape(const TaskWork* work, const Task* object) {
    const CollisionRecord* orec = object && object->work ? object->work->collision : nullptr;
    if (!orec || !orec->shapes || orec->shapeCount == 0) return nullptr;
    const CollisionRecord* rec = work->collision;
    const int index = rec ? rec->lastOtherShape : -1;
    return index >= 0 && index < orec->shapeCount ? &orec->shapes[index] : &orec->shapes[0];
}

// Round an obstacle larger than the player: the motion and the heading turn
// by the angle that takes the player past its edge.
void MoveGoAround(TaskWork* work, PlayerVelocityView* view, const KwVector& p, const KwVector& v, float objectRadius,
                  float playerRadius) {
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    float ratio = h / (objectRadius + playerRadius);
    ratio = ratio > 1.0f ? 1.0f : ratio;
    Angle t = static_cast<Angle>(std::asin(ratio) * kAnglePerRadian);
    const Angle headingP = -PlayerAtan2(p.z, p.x);
    const Angle headingV = -PlayerAtan2(v.z, v.x);
    if (static_cast<std::int16_t>(headingP - headingV + 0x8000) < 0) t = 65536 - t;
    // Turn the horizontal motion the way the heading grows (from +x toward +z).
    const float c = kwGetCosine(t), s = kwGetSine(t);
    KwVector& w = view->velocity;
    const float x = w.x * c - w.z * s;
    const float z = w.x * s + w.z * c;
    w.x = x;
    w.z = z;
    work->rotation[1] = (work->rotation[1] + t) & 0xFFFF;
}

// Step 2: the object the player is pressed against. Returns the code, or -1
// when the move must stop here.
int MoveObjectContact(TaskWork* work, PlayerVelocityView* view, CharacterWork* cw, Task* object) {
    const PlayerPhysics& ph = cw->physics;
    const CollisionShape* shape = MoveHitShape(work, object);
    const KwVector p = VecUnit(MovePushVector(work));
    cw->wallNormal = p;
    const KwVector v = VecUnit(view->velocity);
    const float d = VecDot(v, p);
    const float speed = cw->localVelocity.x;
    const std::uint8_t code = shape ? shape->code : 0;
    if (speed >= 15.0f && code != 0x10) {
        // Far too fast: stopped dead whatever the angle.
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        view->velocity = {0.0f, 0.0f, 0.0f};
        return -2;
    }
    if (speed >= ph.dashSpeed && d < -0.98f && code != 0x10) {
        view->velocity.x = view->velocity.z = 0.0f;
        return -2;
    }
    if (speed >= ph.jogSpeed && d < 0.0f) {
        if (!shape) return 1;
        const CollisionRecord* rec = work->collision;
        const CollisionRecord* orec = object->work->collision;
        if (shape->form == ColliFormSphere || shape->form == ColliFormCylinder) {
            const CollisionShape* own = rec && rec->shapes && rec->shapeCount > 0 ? &rec->shapes[0] : nullptr;
            const float playerRadius = own ? own->a : ph.collisionRadius;
            const int ownPriority = own ? (own->attack >> 2) & 3 : 0;
            if (shape->a > playerRadius && orec->kind == 4 && (shape->attack & 3) <= ownPriority)
                MoveGoAround(work, view, p, view->velocity, shape->a, playerRadius);
        } else if (shape->form >= ColliFormBox && shape->form <= ColliFormAlignedBox) {
            if (MoveBlockedByBox(work)) view->velocity.x = view->velocity.z = 0.0f;
            else PlayerSlideAlongObject(cw, work, reinterpret_cast<VelocityWork*>(view));
        }
        return 1;
    }
    if (d > 0.0f) {
        // Backing away: along the push, or between the motion and the push.
        if (PlayerCheckHoldable(work, cw) & 0x400) {
            view->velocity.x = -speed * p.x;
            view->velocity.z = -speed * p.z;
        } else if (MoveBlockedByBox(work)) {
            KwVector fv = {v.x, 0.0f, v.z};
            KwVector fp = {p.x, 0.0f, p.z};
            KwVector sum = {0.0f, 0.0f, 0.0f};
            if (!VecIsZero(fv) && !VecIsZero(fp)) sum = VecUnit(VecAdd(VecUnit(fv), VecUnit(fp)));
            view->velocity.x = speed * sum.x;
            view->velocity.z = speed * sum.z;
        } else {
            PlayerSlideAlongObject(cw, work, reinterpret_cast<VelocityWork*>(view));
        }
    }
    return 1;
}

// Step 3: a runner facing a class-18 object stops against it.
int MoveAgainstPost(TaskWork* work, PlayerVelocityView* view, CharacterWork* cw) {
    const CollisionRecord* rec = work->collision;
    if (!rec || !(rec->flags & ColliRecTouched) || !rec->lastOther) return 0;
    const Task* object = rec->lastOther->owner;
    if (!object || !object->work || object->work->objectClass != 18) return 0;
    if (!(work->flags & PlayerStatusGround) || cw->localVelocity.y > 0.0f) return 0;
    if (!(cw->localVelocity.x >= cw->physics.jogSpeed || (work->flags & 0x100))) return 0;
    if (GetAngleDistance(object->work->rotation[1] + work->rotation[1] - 0x4000, 0) >= 0x3000) return 0;
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    view->velocity = {0.0f, 0.0f, 0.0f};
    return 3;
}

} // namespace

int PlayerMoveCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return 0;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    cw->wallNormal = {0.0f, 0.0f, 0.0f};
    cw->previousContactFlags = cw->contactFlags;
    cw->contactFlags = 0;
    int code = 0;
    Task* object = (work->flags & PlayerStatusHurt) ? nullptr : PlayerClimbObjectFind(work);
    if (object) {
        code = MoveObjectContact(work, view, cw, object);
        if (code < 0) return -code;
    } else {
        code = MoveAgainstPost(work, view, cw);
    }
    const bool following = (work->flags & PlayerStatusGroundFollow) != 0;
    const int land = (work->flags & 0x100) || work->mode == 52 ? PlayerLandCollideSimple(work, velocity, cw)
                                                                : PlayerLandCollide(work, velocity, cw);
    if (code == 0) code = land;
    if (following && !(work->flags & PlayerStatusGround)) {
        // Stepping off an edge while following the ground: lowered half a unit
        // along the up axis, still following while not rising.
        const KwVector up = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
        const KwVector drop = PlayerAxisToWorld(work, {0.0f, -0.5f, 0.0f});
        cw->groundNormal = up;
        work->position.y += drop.y;
        if (cw->localVelocity.y <= 0.0f) {
            KwVector v = view->velocity;
            CalcVectorWorldToLocal(work, &v);
            v.y = 0.0f;
            cw->localVelocity = v;
            CalcVectorLocalToWorld(work, &v);
            view->velocity = v;
        } else {
            work->flags &= static_cast<std::uint16_t>(~PlayerStatusGroundFollow);
        }
    }
    return code;
}

void PlayerSlideAlongObject(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    if (!(work->flags & PlayerStatusGround) || (work->flags & PlayerStatusHurt)) return;
    if (VecLength(view->velocity) < 1.0f || cw->localVelocity.y > 0.0f || !MoveSolidContact(work)) return;
    const KwVector p = MovePushVector(work);
    if (VecIsZero(p)) return;
    cw->wallNormal = VecUnit(p);
    const KwVector oldDir = VecUnit(view->velocity);
    const KwVector line = PlayerPlanesLine(cw->wallNormal, cw->groundNormal, view->velocity);
    view->velocity = VecScale(line, VecLength(view->velocity));
    if (VecIsZero(line)) return;
    work->rotation[1] = (work->rotation[1] + PlayerTurnBetween(oldDir, line, cw->groundNormal)) & 0xFFFF;
    if (GetAngleDistance(work->rotation[1], view->angles[1]) > 0x6000) work->rotation[1] = (work->rotation[1] + 0x8000) & 0xFFFF;
    view->angles[1] = work->rotation[1];
}

void PlayerMoveEnd(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerApplyAccel(work, cw, velocity);
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}

void PlayerMoveEndFriction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerFrictionAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}

void PlayerMoveEndSlope(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerSlopeFrictionAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}

void PlayerMoveEndAirControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerAirControlAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}

void PlayerMoveEndPush(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerPushObjectMove(work, cw, velocity);
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}

void PlayerMoveEndAir(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool aimAtLanding) {
    PlayerAirTiltToGravity(work, cw);
    if (!aimAtLanding || !PlayerAimAtLandingSpot(work, velocity, cw)) PlayerAirControlAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}
