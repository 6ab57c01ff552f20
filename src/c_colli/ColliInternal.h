#pragma once
// Pieces shared by the shape-pair tests (internal to c_colli).
#include "src/c_colli/ColliMathInternal.h"
#include "src/c_colli/Collision.h"
#include "src/task/Task.h"

namespace colli {

// One side of a test: task, shape, work record and collision record.
struct Side {
    Task* t;
    CollisionShape* s;
    TaskWork* w;
    CollisionRecord* r;
};

inline Side SideOf(Task* t, CollisionShape* s) { return {t, s, t->work, t->work->collision}; }

inline KwVector Pos(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
inline void SetPos(TaskWork* w, const KwVector& p) { w->position = {p.x, p.y, p.z}; }
inline void AddPos(TaskWork* w, const KwVector& d) {
    w->position.x += d.x;
    w->position.y += d.y;
    w->position.z += d.z;
}
inline KwVector WorldPos(const Side& side) {
    KwVector c;
    ColliShapeWorldPos(side.w, side.s, &c);
    return c;
}

// The TaskWork flags of a standing contact: the second owner's flag always, the
// first owner's only for a kind-0 record already touching an object this pass.
// first: the first owner (T1); firstUpper: T1 is the upper one.
void StandingFlags(const Side& first, const Side& second, bool firstUpper);

// Pushes an owner by the player route: a player's own task (no parent) gets the
// displacement stored as its collision push; any other owner is moved.
void PlayerPushRoute(const Side& side, const KwVector& push);

// The yaw of a box, slope or wall shape: angY plus the owner's rotation about y
// (angY alone with the absolute or unrotated flags when ownerOptional).
Angle ShapeYaw(const Side& side, bool ownerOptional);

} // namespace colli
