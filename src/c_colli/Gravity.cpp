// Gravity state, hold classes, shared object state and the simple object physics.
#include "src/c_colli/Collision.h"

#include "src/c_colli/ColliMathInternal.h"
#include "graphics/kw/KwMisc.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <cmath>

// Keeps the shared gravity direction and switch state, and moves loose objects under a fall along
// world y. One step function serves three variants that differ in tuning and in how they treat
// held and resting objects. It updates the velocity, sweeps a sphere against the land, places the
// object by the result, then registers its collision record and clears the acceleration. Callers
// must therefore set any acceleration anew before each step.
GravityRecord Gravity{{0.0f, -1.0f, 0.0f}, 0, 0};
GravityRecord Gravity2{{0.0f, -1.0f, 0.0f}, 0, 0};
std::int32_t CollisionUpAxis = 3;
std::uint8_t SwitchTable[SwitchTableSize];
std::uint32_t ObjectCommonWords[9];
std::uint8_t DynamiteTableReady = 0;

KwVector GravityDirection() { return Gravity.direction; }

void GravityReset() {
    Gravity = {{0.0f, -1.0f, 0.0f}, 0, 0};
    Gravity2 = Gravity;
    CollisionUpAxis = 3;
}

void GravitySetAngles(Angle a, Angle b) {
    const float sa = kwGetSine(a), ca = kwGetCosine(a);
    const float sb = kwGetSine(b), cb = kwGetCosine(b);
    // A unit vector for any pair of angles; 0 and 0 give straight down. Gravity2 and
    // CollisionUpAxis are not touched.
    KwVector d{sb * ca, -ca * cb, -sa};
    Gravity.direction = d;
    // The arcsine stays within a quarter turn, so an angle of 0x6000 is stored as about 0x2000,
    // which has the same sine.
    Gravity.angleX = static_cast<Angle>(std::asin(static_cast<double>(sa)) * kKwAnglePerRadian);
    // Gravity straight along z has no tilt about z to measure.
    if (d.x == 0.0f && d.y == 0.0f)
        Gravity.angleZ = 0;
    else
        Gravity.angleZ = static_cast<Angle>(std::atan2(static_cast<double>(-d.x), static_cast<double>(-d.y)) *
                                            -kKwAnglePerRadian);
}

int ObjectSetHoldClass(TaskWork* work, int objectClass) {
    std::uint16_t bits;
    // Each value holds ObjectHoldable (0x0040) plus one class bit; classes 10 and 12 share theirs.
    switch (objectClass) {
    case 10:
    case 12: bits = 0x0240; break;
    case 11: bits = 0x0440; break;
    case 13: bits = 0x0840; break;
    case 14: bits = 0x1040; break;
    default: return 0;
    }
    if (!work) return 0;
    work->flags |= bits;
    work->objectClass = static_cast<std::uint8_t>(objectClass);
    return 1;
}

void ObjectRotateVector(const TaskWork* work, KwVector* vector) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, work->rotation[2]);
    kwRotateMatrixX(&m, work->rotation[0]);
    kwRotateMatrixY(&m, work->rotation[1]);
    // The input is copied because the result is written over it.
    const KwVector in = *vector;
    kwTransformPoint(&m, vector, &in, 1);
}

void ObjectSharedStateReset() {
    for (std::uint8_t& b : SwitchTable) b = 0;
    for (std::uint32_t& w : ObjectCommonWords) w = 0;
    DynamiteTableReady = 0;
    // The sections of the final stage keep their once-per-visit marks over a restart.
    if (StageNumber < 34 || StageNumber > 38) StageOnceFlags &= ~0xFFu;
}

namespace {

enum class GravityPhysicsVariant { Basic, Heavy, Tall };

struct GravityPhysicsTuning {
    float gravity;
    float airDamping;
    float probeHeight;
    float radius;
    float reOffset;
};

void GravityPhysicsStep(Task* task, GravityPhysicsVariant variant) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w || !task->velocityWork) return;
    auto* phys = TaskWorkView<ObjectPhysicsView>(task->velocityWork);
    // For Basic and Heavy the probe height is slightly less than the radius, so the sphere starts
    // 0.02 or 0.1 below the object's origin and still meets the ground it rests on. Tall carries
    // its sphere higher up, with the bottom 9.9 above the origin.
    const GravityPhysicsTuning tune = variant == GravityPhysicsVariant::Basic ? GravityPhysicsTuning{0.02f, 0.996f, 2.48f, 2.5f, 2.5f}
                               : variant == GravityPhysicsVariant::Heavy
                                   ? GravityPhysicsTuning{0.1f, 0.98f, 4.9f, 5.0f, 5.0f}
                                   : GravityPhysicsTuning{0.1f, 0.98f, 14.9f, 5.0f, 15.0f};
    const bool held = (w->flags & ObjectHeld) != 0;
    KwVector& v = phys->velocity;
    KwVector& acc = phys->acceleration;

    // A held Tall object skips the motion but still has its contact bits and acceleration cleared
    // at the end. Heavy keeps moving even while held.
    if (held && variant != GravityPhysicsVariant::Heavy) {
        w->flags &= static_cast<std::uint16_t>(~ObjectOnGround);
        if (variant == GravityPhysicsVariant::Basic) return; // keeps its contact flags and acceleration
    } else {
        const bool onGround = (w->flags & ObjectOnGround) != 0;
        if (onGround) {
            v.y = 0.0f;
            if (variant == GravityPhysicsVariant::Basic) acc.y = 0.0f;
        } else if (variant == GravityPhysicsVariant::Basic) {
            acc.y = -tune.gravity;
            v.y += acc.y;
        } else {
            v.y -= tune.gravity;
        }
        if (onGround) {
            // Ground contact stops sliding quickly: a speed of 30 becomes 3, then 0.3, which is
            // cut to 0. Anything of 8 stops in a single step.
            v.x *= 0.1f;
            v.z *= 0.1f;
            if (std::fabs(v.x) <= 1.0f) v.x = 0.0f;
            if (std::fabs(v.z) <= 1.0f) v.z = 0.0f;
        } else {
            v.x *= tune.airDamping;
            v.z *= tune.airDamping;
        }
        if (v.y < -6.0f) v.y = -6.0f;
        if (v.y > 6.0f) v.y = 6.0f;
        // A resting Heavy object skips the land probe and keeps its place, rotation and ground
        // flag until an acceleration is set.
        const bool resting = variant == GravityPhysicsVariant::Heavy && onGround && VecLengthSq(acc) == 0.0f;
        if (!resting) {
            KwVector d = VecAdd(v, acc);
            KwVector lift{0.0f, tune.probeHeight, 0.0f};
            ObjectRotateVector(w, &lift);
            KwVector c = VecAdd(KwVector{w->position.x, w->position.y, w->position.z}, lift);
            KwAngles angles{w->rotation[0], w->rotation[1], w->rotation[2]};
            const int bits = ProbeLandSphere(&c, &d, &angles, tune.radius);
            const bool onlyGround = (w->flags & ObjectGroundLandingOnly) != 0;
            // With ObjectGroundLandingOnly set, bit 0 is required: a result of 3 lands, 2 goes to
            // the branch below and 4 counts as free flight. Without it any contact lands.
            const bool lands = onlyGround ? (bits & 1) != 0 : bits != 0;
            if (lands) {
                w->rotation[0] = angles.x;
                w->rotation[1] = angles.y;
                w->rotation[2] = angles.z;
                KwVector down{0.0f, tune.reOffset, 0.0f};
                // The offset is turned after the new rotation is stored, so the origin is placed
                // along the object's landed orientation and not its old one.
                ObjectRotateVector(w, &down);
                const KwVector p = VecSub(VecAdd(c, d), down);
                w->position = {p.x, p.y, p.z};
                w->flags |= ObjectOnGround;
            } else if (onlyGround && bits == 2) {
                // Contact without landing: the object takes the place the probe found but stays
                // airborne and is set upright afterwards. Basic also loses most of its sideways
                // speed.
                KwVector down{0.0f, tune.reOffset, 0.0f};
                ObjectRotateVector(w, &down);
                const KwVector p = VecSub(VecAdd(c, d), down);
                w->position = {p.x, p.y, p.z};
                if (variant == GravityPhysicsVariant::Basic) {
                    v.x *= 0.1f;
                    v.z *= 0.1f;
                }
                w->flags &= static_cast<std::uint16_t>(~ObjectOnGround);
                w->rotation[0] = 0;
                w->rotation[2] = 0;
            } else {
                // Free flight moves by the velocity alone; the acceleration only lengthened the
                // sweep.
                w->position.x += v.x;
                w->position.y += v.y;
                w->position.z += v.z;
                w->flags &= static_cast<std::uint16_t>(~ObjectOnGround);
                w->rotation[0] = 0;
                w->rotation[2] = 0;
            }
        }
    }
    // A held object is left out of the next collision pass.
    if (!held) ColliRegister(task);
    // These contact bits are cleared after the motion, so those seen at the next step come from
    // later contacts.
    w->flags &= static_cast<std::uint16_t>(~0x0038);
    acc = {0.0f, 0.0f, 0.0f};
}

} // namespace

void ObjectMoveWithGravity(Task* task) { GravityPhysicsStep(task, GravityPhysicsVariant::Basic); }
void ObjectMoveWithGravityHeavy(Task* task) { GravityPhysicsStep(task, GravityPhysicsVariant::Heavy); }
void ObjectMoveWithGravityTall(Task* task) { GravityPhysicsStep(task, GravityPhysicsVariant::Tall); }
