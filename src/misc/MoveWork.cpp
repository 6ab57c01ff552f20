// Move work: integration, turning and the land response of simple movers.
#include "src/misc/Misc.h"
#include "graphics/kw/KwVectorMath.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"

#include <cmath>

namespace {

// Whether a solid moved the task this update (its collision record's flag).
bool MoveWorkMovedBySolid(const Task* task) {
    // A task without work or without a collision record counts as not moved.
    const CollisionRecord* record = (task && task->work) ? task->work->collision : nullptr;
    return record && (record->flags & ColliRecMoved);
}


// Yaw from the mover to a point, measured from +z toward +x. A point straight along +z gives 0,
// which matches the sine and cosine facing in MoveHitWall.
Angle MoveHeading(const TaskWork* w, float x, float z) {
    return static_cast<Angle>(std::atan2(x - w->position.x, z - w->position.z) * kAnglePerRadian);
}

// Turns rotation y toward wanted by at most step; the remaining difference.
Angle MoveTurnBy(TaskWork* w, Angle wanted, Angle step) {
    // The 16-bit wrap picks the short way round: from 32700 to -32700 the raw difference is
    // -65400, which wraps to 136.
    const int d = static_cast<std::int16_t>(wanted - w->rotation[1]);
    if (std::abs(d) <= step) {
        w->rotation[1] = static_cast<std::int16_t>(wanted);
    } else {
        w->rotation[1] = static_cast<std::int16_t>(w->rotation[1] + (d < 0 ? -step : step));
    }
    // Measured after the turn, so 0 means the yaw has arrived. With 300 to go and a step of 256,
    // 44 is returned.
    const int rest = static_cast<std::int16_t>(w->rotation[1] - wanted);
    return std::abs(rest);
}


// Expects a unit normal. An e of 1 mirrors the velocity and 0.5 just removes the part along the
// normal; at 0.9 an approach speed of 1 leaves at 0.8.
void MoveReflect(KwVector& v, const KwVector& n, float e) {
    const float k = -2.0f * VecDot(v, n) * e;
    v.x += n.x * k;
    v.y += n.y * k;
    v.z += n.z * k;
}

} // namespace

// Returns null and leaves the task unchanged when there is no task or no memory. Fields not set
// here rely on the cleared block, so gravity is 0 until MoveSetGravity.
MoveWork* MoveWorkAlloc(Task* task) {
    if (!task) return nullptr;
    auto* mw = static_cast<MoveWork*>(MemCalloc(1, sizeof(MoveWork), "..\\..\\src\\move.c", 40));
    if (!mw) return nullptr;
    mw->turnLimit = 256;
    mw->probeHeight = 3.0f;
    mw->ownerValue0 = 3.0f;
    mw->wallRadius = 2.2f;
    // Cancels probeHeight, so the bottom tested against the ground is the task's own position.
    // Change the two together.
    mw->bottomOffset = -3.0f;
    mw->ownerValue1 = 40.0f;
    mw->wallBounce = 0.8f;
    mw->groundBounce = 0.9f;
    mw->ownerValue2 = 0.2f;
    mw->groundFriction = 0.8f;
    task->velocityWork = reinterpret_cast<VelocityWork*>(mw);
    return mw;
}

// Velocity is updated before position, so a push takes effect in the same update. Acceleration is
// cleared afterwards and must be set again for each step, while gravity persists.
void MoveWorkStep(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    TaskWork* w = task ? task->work : nullptr;
    if (!mw || !w) return;
    mw->acceleration.y += mw->gravity;
    mw->velocity.x += mw->acceleration.x;
    mw->velocity.y += mw->acceleration.y;
    mw->velocity.z += mw->acceleration.z;
    mw->acceleration = {0.0f, 0.0f, 0.0f};
    if (mw->flags & MoveAutoStop) {
        if (mw->flags & MoveStopped) {
            // This speed already includes the current acceleration and gravity. The early return
            // keeps the velocity, so small pushes add up across updates until they wake the mover.
            const float speed = std::sqrt(VecDot(mw->velocity, mw->velocity));
            if (MoveWorkMovedBySolid(task) || speed > 0.01f) mw->flags &= ~MoveStopped;
            else return;
        } else if ((mw->flags & MoveOnGround) && !(mw->flags & MoveAtWall)) {
            // Only horizontal speed decides rest, and any remaining vertical bounce is dropped.
            // The ground and wall flags come from the last MoveLandCollide.
            const float h = std::sqrt(mw->velocity.x * mw->velocity.x + mw->velocity.z * mw->velocity.z);
            if (h < 0.01f) {
                mw->velocity = {0.0f, 0.0f, 0.0f};
                mw->flags |= MoveStopped;
                return;
            }
        }
    }
    w->position.x += mw->velocity.x;
    w->position.y += mw->velocity.y;
    w->position.z += mw->velocity.z;
}

void MoveSetGravity(Task* task, float g) {
    if (MoveWork* mw = MoveWorkOf(task)) mw->gravity = g;
}

// Also returns 0 when the move work or task work is missing, which looks the same as having
// arrived.
float MoveDistToTarget(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work) return 0.0f;
    const float dx = mw->target.x - task->work->position.x;
    const float dy = mw->target.y - task->work->position.y;
    const float dz = mw->target.z - task->work->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Angle MoveTurnToTarget(Task* task, Angle maxStep) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work) return 0;
    mw->wantedYaw = MoveHeading(task->work, mw->target.x, mw->target.z);
    return MoveTurnBy(task->work, mw->wantedYaw, maxStep);
}

// Only computes the heading and turns nothing. The 0 for a missing player is also the valid
// heading +z.
Angle MoveAngleToPlayer(Task* task, int player) {
    const TaskWork* p = PlayerTaskWorkAt(player);
    if (!task || !task->work || !p) return 0;
    return MoveHeading(task->work, p->position.x, p->position.z);
}

Angle MoveTurnToPlayer(Task* task, int player, Angle maxStep) {
    MoveWork* mw = MoveWorkOf(task);
    const TaskWork* p = PlayerTaskWorkAt(player);
    if (!mw || !task->work || !p) return 0;
    mw->wantedYaw = MoveHeading(task->work, p->position.x, p->position.z);
    return MoveTurnBy(task->work, mw->wantedYaw, maxStep);
}

// Turns toward player 0 and does not read the target field. The step is turnLimit, 256 per call
// unless the owner changes it.
Angle MoveTurnYawToTarget(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw) return 0;
    return MoveTurnToPlayer(task, 0, mw->turnLimit);
}

// The query must run first because both responses read its probe. Ground comes before walls, so
// the wall test uses the lifted height. A stopped mover skips everything and keeps its last
// contact flags.
void MoveLandCollide(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work || (mw->flags & MoveStopped)) return;
    task->work->flags &= ~0x0001u;
    mw->contact = 0;
    MoveLandQuery(task);
    MoveHitGround(task);
    MoveHitWall(task);
}

void MoveLandQuery(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work) return;
    mw->flags &= ~MoveInWater;
    const KwVector P = {task->work->position.x, task->work->position.y + mw->probeHeight, task->work->position.z};
    mw->probe.point = P;
    for (int i = 0; i < 6; ++i) {
        mw->probe.side[i] = mw->probeStart[i];
        mw->probe.side[i].hit = 0;
        // Odd sides point along plus and even ones along minus, so each starts far out in its own
        // direction and a real hit replaces it.
        mw->probe.side[i].coordinate = (i & 1) ? 1000000.0f : -1000000.0f;
    }
    mw->waterHeight = -2000000.0f;
    LandGatherNear(P.x, P.y, P.z, 1.0f);
    const LandCandidate* list = LandCandidateList();
    const int count = LandCandidateCount();
    const float axis[3] = {P.x, P.y, P.z};
    for (int i = 0; i < count; ++i) {
        const LandCandidate& c = list[i];
        if (!c.root) continue;
        if (c.owner) {
            const KwVector centre = LandDynamicCentre({c.flags, c.root, c.owner}, true);
            const float dx = P.x - centre.x, dy = P.y - centre.y, dz = P.z - centre.z;
            // Land with an owner is skipped when the probe point lies outside its scaled bounding
            // sphere, which saves the ray test.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > LandModelRadius(c.root) * LandNodeMaxScale(c.root)) continue;
        }
        GroundQuery scratch;
        scratch.point = P;
        LandModelRaySixDir(c.root, &scratch);
        const bool water = (c.flags & LandFlagWater) != 0;
        for (int s = 0; s < 6; ++s) {
            const LandSurfaceHit& b = scratch.side[s];
            if (!b.hit) continue;
            if (water) {
                if (s == GroundPlusX) continue;
                if (s == GroundMinusY || s == GroundPlusY) {
                    // Vertical water hits only set the height and never become ground, so a mover
                    // sinks to the land below. The surface under the probe point is preferred to
                    // one above.
                    mw->waterHeight = scratch.side[GroundMinusY].hit ? scratch.side[GroundMinusY].coordinate
                                                                     : b.coordinate;
                    mw->flags |= MoveInWater;
                    continue;
                }
            }
            const float a = axis[s / 2];
            // Keeps the nearest hit per side; s / 2 maps a side to its axis. From height 13,
            // ground at 10 beats ground at 4.
            if (std::fabs(b.coordinate - a) < std::fabs(mw->probe.side[s].coordinate - a)) mw->probe.side[s] = b;
        }
    }
}

void MoveHitGround(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work) return;
    TaskWork* w = task->work;
    const float bottom = w->position.y + mw->probeHeight + mw->bottomOffset;
    mw->flags &= ~MoveOnGround;
    const LandSurfaceHit& ground = mw->probe.side[GroundMinusY];
    // Ground exactly level with the bottom is not contact. With the bottom at 10 and ground at
    // 10.4, the mover is lifted by 0.4.
    if (!ground.hit || !(ground.coordinate > bottom)) return;
    w->position.y += ground.coordinate - bottom;
    const bool reflect = (mw->flags & MoveReflectSlope) != 0;
    // Slopes of about 39 degrees or steeper deflect the velocity sideways, but only when the owner
    // asked for it. Otherwise only the vertical speed flips, from -1 to 0.8 at the default bounce.
    if (reflect && ground.normal.y <= 0.78f) {
        MoveReflect(mw->velocity, ground.normal, mw->groundBounce);
    } else {
        mw->velocity.y = mw->velocity.y - 2.0f * mw->velocity.y * mw->groundBounce;
    }
    if (!reflect) {
        mw->velocity.x *= mw->groundFriction;
        mw->velocity.z *= mw->groundFriction;
    }
    // The request lasts for one landing, so the owner must set it again for the next.
    mw->flags &= ~MoveReflectSlope;
    w->flags |= 0x0001u;
    mw->flags |= MoveOnGround;
}

void MoveHitWall(Task* task) {
    MoveWork* mw = MoveWorkOf(task);
    if (!mw || !task->work) return;
    TaskWork* w = task->work;
    mw->flags &= ~(MoveAtWall | MoveFacingWall);
    const KwVector facing = {kwGetSine(w->rotation[1]), 0.0f, kwGetCosine(w->rotation[1])};
    static const int order[4] = {GroundMinusX, GroundPlusX, GroundMinusZ, GroundPlusZ};
    static const KwVector sideAxis[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        const LandSurfaceHit& b = mw->probe.side[order[k]];
        if (!b.hit) continue;
        // Recomputed for each side because an earlier wall may already have pushed the mover.
        const KwVector P = {w->position.x, w->position.y + mw->probeHeight, w->position.z};
        const KwVector& n = b.normal;
        KwVector onPlane = P;
        if (order[k] <= GroundPlusX) onPlane.x = b.coordinate;
        else onPlane.z = b.coordinate;
        const float nl = std::sqrt(VecDot(n, n));
        const KwVector diff = {P.x - onPlane.x, P.y - onPlane.y, P.z - onPlane.z};
        // Perpendicular distance to the wall plane, not distance along the axis: a 45 degree wall
        // 2 units away along x is about 1.41 away.
        const float dist = nl > 0.0f ? std::fabs(VecDot(diff, n)) / nl : 0.0f;
        const float na = VecDot(n, sideAxis[k]);
        float push;
        if (na < -0.2f) {
            if (!(dist < mw->wallRadius)) continue;
            // The wall faces the mover. At distance 1.2 and radius 2.2 the push is 0.95, leaving
            // it at 2.15, still just inside the radius.
            push = 0.95f * (mw->wallRadius - dist);
        } else if (na > 0.2f) {
            if (!(dist + mw->wallRadius < 8.0f)) continue;
            // The mover is behind the surface, so the push along the normal carries it back
            // through to the front. At distance 1 that is 3.04; with radius 2.2, walls 5.8 or more
            // away are ignored.
            push = 0.95f * (dist + mw->wallRadius);
        } else {
            continue;
        }
        w->position.x += n.x * push;
        w->position.z += n.z * push;
        mw->flags |= MoveAtWall;
        // True when the yaw points into the wall by more than about 4 degrees. The stored plane is
        // meaningful only while MoveFacingWall is set, and a later side overwrites it.
        if (VecDot(facing, n) < -0.0707f) {
            mw->wallPlane[0] = onPlane.x;
            mw->wallPlane[1] = onPlane.y;
            mw->wallPlane[2] = onPlane.z;
            mw->wallPlane[3] = n.x;
            mw->wallPlane[4] = n.y;
            mw->wallPlane[5] = n.z;
            mw->flags |= MoveFacingWall;
        }
        // Only motion into the wall is reflected; otherwise a mover already leaving would be
        // turned back. Speed along the wall is kept, which makes it slide.
        if (VecDot(mw->velocity, n) < 0.0f) {
            const KwVector unit = nl > 0.0f ? KwVector{n.x / nl, n.y / nl, n.z / nl} : KwVector{1.0f, 0.0f, 0.0f};
            MoveReflect(mw->velocity, unit, mw->wallBounce);
        }
    }
}
