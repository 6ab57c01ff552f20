// The accelerations the families choose action by action besides the ground
// run: plain gravity, gravity with drag, air control, ground friction for
// skids and slides, pushing objects, path riding, low-gravity and fixed-gravity
// flight, stick-to-plane motion and the board's slides. Each writes localAccel
// in the own frame (x forward, y up, z sideways).
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"

#include <cmath>

namespace {

// While this flag is set, the callers that test it return before writing localAccel, so the
// acceleration of an earlier update stays in place.
bool AccelHeld(const TaskWork* work) { return (work->flags & PlayerStatusNoControl) != 0; }

// A reference into the velocity record, in world axes. Callers copy it before rotating or reducing
// it; changing it in place would alter the stored push.
KwVector& AccelExtra(VelocityWork* velocity) { return PlayerVelocityOf(velocity)->push; }

// The extra acceleration with `drop` taken off its world y, in the own frame.
KwVector AccelExtraLess(const TaskWork* work, VelocityWork* velocity, float drop) {
    // The drop comes off before the rotation, so it pulls down the world's y however the player is
    // tilted, and it does not follow Gravity.direction.
    KwVector a = AccelExtra(velocity);
    a.y -= drop;
    CalcVectorWorldToLocal(work, &a);
    return a;
}

// The products are added as they stand, so a drag slows the player only if its value in the
// physics row is negative.
void AccelThreeDrags(KwVector* a, const CharacterWork* cw, float scale) {
    const PlayerPhysics& ph = cw->physics;
    a->x += ph.forwardDrag * cw->localVelocity.x * scale;
    a->y += ph.verticalDrag * cw->localVelocity.y * scale;
    a->z += ph.sideDrag * cw->localVelocity.z * scale;
}

// On the ground the land's correction pushes the player across its motion;
// the correction is used up.
void AccelGroundPush(KwVector* a, const TaskWork* work, CharacterWork* cw) {
    if (!PlayerOnGround(work) || !cw->sphereQuery) return;
    const PlayerPhysics& ph = cw->physics;
    // Held by reference so that clearing it below empties the query's own record; a second call
    // before the next correction then adds nothing.
    KwVector& correction = cw->sphereQuery->moveAlongNormal;
    // The correction ends up multiplied by weight / (1.4 x topSpeed). With weight 0.07 and
    // topSpeed 3 the divisor is 3 / 0.05 = 60, so a correction of 1.2 becomes 0.02.
    const float divisor = ph.topSpeed / (ph.weight / 1.4f);
    KwVector v = divisor != 0.0f ? VecScale(correction, 1.0f / divisor) : KwVector{0.0f, 0.0f, 0.0f};
    correction = {0.0f, 0.0f, 0.0f};
    CalcVectorWorldToLocal(work, &v);
    // The forward part v.x is left out, so the push acts up and sideways without changing the
    // forward acceleration.
    a->y += v.y;
    a->z += v.z;
}

// The reversal limit: an acceleration never turns the motion round in one update.
float AccelNoReversal(float a, float speed) {
    // Capped at the value that just cancels the speed: at speed 2 an acceleration of -3 becomes
    // -2. At speed 0 neither test holds and the acceleration passes unchanged.
    if (speed > 0.0f && a < -speed) return -speed;
    if (speed < 0.0f && a > -speed) return -speed;
    return a;
}

// The common air control; `fallBoost` doubles the push while falling.
void AccelAirControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, KwVector a, bool fallBoost) {
    // The acceleration passed in must already be in the own frame and hold whatever gravity the
    // caller wants; only drive and drag are added here.
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    Angle h = 0;
    float s = 0.0f;
    float drive = 0.0f;
    if (!PlayerGetStickInput(work, cw, &h, &s)) {
        // Without input the wanted heading becomes the present one, so no older turn resumes
        // later.
        view->angles[1] = work->rotation[1];
    } else {
        const int d = GetAngleDistance(h, work->rotation[1]);
        if (cw->localVelocity.x > ph.jogSpeed && d > 0x6000) {
            // The stick pulled back at speed brakes without turning.
            drive = ph.airBrakeDecel * s;
        } else {
            view->angles[1] = h;
            // Drive needs the body within 0x1000 of the stick (22.5 degrees, with 0x10000 as a
            // full turn). Beyond that the player only turns until it faces near enough. The
            // doubling reads the world velocity, not the own-frame one.
            if (d <= 0x1000) drive = ph.airAccel * s * (fallBoost && view->velocity.y < 0.0f ? 2.0f : 1.0f);
        }
        // After the braking case angles[1] still holds the earlier target, so the stick's
        // direction is not what is passed on here.
        PlayerTurnHeading(work, cw, view->angles[1]);
    }
    cw->localAccel = {a.x + drive + ph.airForwardDrag * cw->localVelocity.x, a.y + ph.verticalDrag * cw->localVelocity.y,
                      a.z + ph.sideDrag * cw->localVelocity.z};
}

// The stick's sideways angle from the raw axes of the player's pad record.
Angle AccelStickSideAngle(const CharacterWork* cw) {
    // The player number indexes the pad array directly, so the character work must carry a valid
    // one.
    const PadState& pad = PadStates[cw->playerNumber];
    // Made for use with a sine: in the usual arctangent order, stick fully right gives 0xC000 -
    // 0x8000 = 0x4000, sine 1; fully left gives 0xC000, sine -1; straight up or down gives sine 0.
    return 0xC000 - PlayerAtan2(static_cast<float>(pad.stickY), -static_cast<float>(pad.stickX));
}

// Forward and sideways drag of the slides: a cruise band without drag.
void AccelSlideDrag(KwVector* a, const CharacterWork* cw, float cruise) {
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    // From 0 up to cruise neither branch runs, so forward and sideways motion keep their speed
    // there; the vertical drag below applies at every speed. A cruise of 0 removes the band.
    if (speed > cruise) {
        a->x += ph.forwardDrag * speed;
        a->z += ph.forwardDrag * cw->localVelocity.z * 1.5f;
    } else if (speed < 0.0f) {
        a->x += ph.forwardDrag * speed * 1.5f;
        a->z += ph.forwardDrag * cw->localVelocity.z * 2.0f;
    }
    a->y += ph.verticalDrag * cw->localVelocity.y;
}

// Sideways hold of the slides: a still side speed holds below lim, a moving
// one loses the side friction.
void AccelSlideSide(KwVector* a, const CharacterWork* cw, float lim) {
    if (cw->localVelocity.z == 0.0f) {
        if (std::fabs(a->z) < lim) a->z = 0.0f;
        return;
    }
    // Friction needs a load: with a.y at 0 or above nothing presses the player down, and the side
    // acceleration passes unreduced.
    const float kin = a->y < 0.0f ? cw->physics.sideFriction * a->y * cw->grip : 0.0f;
    a->z = PlayerTowardZero(a->z, kin);
}

// The limit below which a slide stays put, from the load a.y. Call it once a.y is final, with
// gravity and vertical drag included, or the limit belongs to a different load.
float AccelHold(const KwVector& a, const CharacterWork* cw) {
    return a.y < 0.0f ? cw->physics.staticFriction * a.y * cw->grip : 0.0f;
}

} // namespace

void PlayerGravityAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    // Replaces all three components and adds no drag, so nothing here limits the speed.
    cw->localAccel = PlayerGravityAccelLocal(work, velocity, cw);
}

void PlayerAirDragAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    KwVector a = PlayerGravityAccelLocal(work, velocity, cw);
    // Upside down at speed the player is pressed onto the ceiling.
    if (cw->localVelocity.x > ph.jogSpeed && cw->slopeCos < 0.0f) a.y *= -8.0f;
    // Added after the ceiling factor, so that factor scales only gravity and the extra push.
    // Upside down, gravity of 0.08 points along the own +y and turns into -0.64, toward the feet;
    // the land's correction keeps its size.
    AccelGroundPush(&a, work, cw);
    // With flag 0x100 on ground whose slopeCos is 0.98 or less, a small fixed drag replaces the
    // row's: speed 5 loses only 0.001 per update.
    if ((work->flags & 0x100) && cw->slopeCos <= 0.98f) a.x -= 0.0002f * cw->localVelocity.x;
    else a.x += ph.forwardDrag * cw->localVelocity.x;
    a.y += ph.verticalDrag * cw->localVelocity.y;
    a.z += ph.sideDrag * cw->localVelocity.z;
    cw->localAccel = a;
}

void PlayerFrictionAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    const KwVector& lv = cw->localVelocity;
    KwVector a = PlayerGravityAccelLocal(work, velocity, cw);
    AccelThreeDrags(&a, cw, 1.0f);
    const float skid = ph.brakeDecel * cw->grip;
    // The skid term takes the sign of the motion, so brakeDecel has to be negative to brake. At
    // speed 0 it is left out, which keeps it from setting a resting player moving.
    const float fx = lv.x > 0.0f ? skid : lv.x < 0.0f ? -skid : 0.0f;
    float fz = lv.z > 0.0f ? skid : lv.z < 0.0f ? -skid : 0.0f;
    // In the air the skid terms are dropped and only gravity, the extra push and the drags remain.
    if (PlayerOnGround(work)) {
        const float hold = ph.staticFriction * a.y * cw->grip;
        const float k = a.y < 0.0f ? ph.kineticFriction * a.y * cw->grip : 0.0f;
        if (lv.x == 0.0f) {
            if (std::fabs(a.x) < hold) a.x = 0.0f;
        } else {
            // Skid first, then kinetic friction, and the cap last, so that their sum cannot throw
            // the player backward. At speed 0.1 a total of -0.25 becomes -0.1, which just brings
            // it to rest.
            a.x = AccelNoReversal(PlayerTowardZero(a.x + fx, k), lv.x);
        }
        if (lv.z == 0.0f) {
            if (std::fabs(a.z) < hold) a.z = 0.0f;
        } else {
            const float ks = a.y < 0.0f ? ph.sideFriction * a.y * cw->grip : 0.0f;
            // The side friction works against the acceleration's sign, while the skid part of fz
            // follows the side speed; the cap below then limits both together.
            fz += a.z > 0.0f ? -ks : a.z < 0.0f ? ks : 0.0f;
            a.z = AccelNoReversal(a.z + fz, lv.z);
        }
    }
    // Runs in the air as well, toward the target another routine left in angles[1]; this method
    // sets no target itself.
    PlayerTurnHeading(work, cw, PlayerVelocityOf(velocity)->angles[1]);
    cw->localAccel = a;
}

void PlayerSlopeFrictionAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    const KwVector& lv = cw->localVelocity;
    KwVector a = PlayerGravityAccelLocal(work, velocity, cw);
    // Must precede the friction below: the push changes a.y, and all three friction limits are
    // taken from a.y.
    AccelGroundPush(&a, work, cw);
    AccelThreeDrags(&a, cw, 1.0f);
    if (PlayerOnGround(work)) {
        const float hold = ph.staticFriction * a.y * cw->grip;
        const float k = a.y < 0.0f ? ph.kineticFriction * a.y * cw->grip : 0.0f;
        const float ks = a.y < 0.0f ? ph.sideFriction * a.y * cw->grip : 0.0f;
        // Against its own sign; it may cross zero.
        auto against = [](float value, float step) { return value > 0.0f ? value - step : value < 0.0f ? value + step : 0.0f; };
        if (lv.x == 0.0f) {
            if (std::fabs(a.x) < hold) a.x = 0.0f;
        } else {
            // The step may carry the value past zero, and the cap bounds the result. With a.x
            // 0.01, k 0.03 and speed 0.015 the step gives -0.02, which is cut to -0.015.
            a.x = AccelNoReversal(against(a.x, k), lv.x);
        }
        if (lv.z == 0.0f) {
            if (std::fabs(a.z) < hold) a.z = 0.0f;
        } else {
            a.z = AccelNoReversal(against(a.z, ks), lv.z);
        }
    }
    cw->localAccel = a;
}

void PlayerAirControlAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    // There is no no-control test here, so localAccel is written even under that flag.
    AccelAirControl(work, velocity, cw, PlayerGravityAccelLocal(work, velocity, cw), true);
}

void PlayerHoverControlAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    // Starts from the extra push alone, without gravity, so height changes only through that push
    // and the vertical drag. The push while falling is not doubled either.
    KwVector a = AccelExtra(velocity);
    CalcVectorWorldToLocal(work, &a);
    AccelAirControl(work, velocity, cw, a, false);
}

void PlayerLowGravityAirAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // Gravity acts at a twentieth of the weight along Gravity.direction. The sum is built in world
    // axes and rotated once.
    KwVector a = VecAdd(VecScale(Gravity.direction, ph.weight * 0.05f), view->push);
    CalcVectorWorldToLocal(work, &a);
    AccelThreeDrags(&a, cw, 0.5f);
    Angle h = 0;
    float s = 0.0f;
    float drive = 0.0f;
    if (PlayerGetStickInput(work, cw, &h, &s)) {
        view->angles[1] = h;
        // Drive goes along the body's forward axis whatever the angle to the stick; this flight
        // has neither a braking case nor a facing limit.
        drive = ph.airAccel * s;
        PlayerTurnHeading(work, cw, h);
    } else {
        view->angles[1] = work->rotation[1];
    }
    cw->localAccel = {a.x + drive, a.y, a.z};
}

void PlayerFixedGravityAirAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // Gravity here is the weight down the world's y, so a changed Gravity.direction does not
    // affect this flight.
    KwVector a = AccelExtraLess(work, velocity, ph.weight);
    a.x += ph.airForwardDrag * cw->localVelocity.x;
    a.y += ph.verticalDrag * cw->localVelocity.y;
    a.z += ph.sideDrag * cw->localVelocity.z;
    Angle h = 0;
    float s = 0.0f;
    float drive = 0.0f;
    if (!PlayerGetStickInput(work, cw, &h, &s)) {
        if (cw->localVelocity.x > ph.walkSpeed) {
            view->angles[1] = work->rotation[1];
        } else {
            // Slow: turn toward where the ground below leans.
            KwMatrix m = kwIdentityMatrix();
            // The world's up vector is tilted like the ground; its horizontal part then points the
            // way the ground leans.
            kwRotateMatrixZ(&m, cw->groundTilt[1]);
            kwRotateMatrixX(&m, cw->groundTilt[0]);
            const KwVector up = {0.0f, 1.0f, 0.0f};
            KwVector u;
            kwTransformVector(&up, &u, &m);
            u.y = 0.0f;
            // On nearly level ground that part is too short to give a usable direction. A 5 degree
            // tilt leaves about 0.087 and turns the player; half a degree leaves about 0.009 and
            // does not.
            if (VecLength(u) > 0.01f) {
                // The target itself moves at most 0x200 from the present heading, so the player
                // swings round gradually.
                view->angles[1] = StepAngleToward(PlayerAtan2(u.z, u.x), 0x200, work->rotation[1]);
                PlayerTurnHeadingQuick(work, cw, view->angles[1]);
            }
        }
    } else {
        const int d = GetAngleDistance(h, work->rotation[1]);
        if (cw->localVelocity.x > ph.jogSpeed && d > 0x6000) {
            drive = ph.airBrakeDecel * s;
        } else {
            view->angles[1] = h;
            // Unlike the common air control, the drive applies at any angle short of the braking
            // case, even before the body faces the stick.
            drive = ph.airAccel * s;
        }
        PlayerTurnHeadingAtSpeed(view->angles[1], work, cw);
    }
    cw->localAccel = {a.x + drive, a.y, a.z};
}

void PlayerFallNoDriveAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    // Falls 0.05 harder than the row's weight alone.
    const KwVector a = AccelExtraLess(work, velocity, ph.weight + 0.05f);
    // No forward drag is added, so apart from gravity and the extra push the forward speed is
    // kept.
    cw->localAccel = {a.x, a.y + ph.verticalDrag * cw->localVelocity.y, a.z + ph.sideDrag * cw->localVelocity.z};
    PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
}

void PlayerPushObjectAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    const int toward = PlayerStickTowardObject(work, cw);
    // Code 4 drives forward, 1 backward, and any other code brakes.
    const int d = toward == 4 ? 1 : toward == 1 ? -1 : 0;
    KwVector p;
    // The held target's direction is preferred, and the collision's push vector is asked only when
    // there is none. With neither, the heading and localAccel stay as they were.
    if (!PlayerHoldTargetDir(cw, work, &p) && !ColliGetPushVector(work, &p)) return;
    const Angle heading = PlayerGravityPlaneAngle(p);
    // Heading and target are set together so no turn is left pending. This must come before the
    // conversion below, which depends on the new facing.
    work->rotation[1] = heading;
    PlayerVelocityOf(velocity)->angles[1] = heading;
    KwVector a = VecScale(Gravity.direction, ph.weight);
    CalcVectorWorldToLocal(work, &a);
    a.x += ph.forwardDrag * cw->localVelocity.x;
    float s = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &s);
    // s stays 0 without input, so a push then gets no run acceleration.
    a.x += d == 0 ? ph.brakeAccel : ph.runAccel * s;
    // Only x is written; y and z keep their earlier values. Without a push direction the size of
    // a.x is turned against the motion, and at speed 0 the old x stays.
    if (d == 1) cw->localAccel.x = a.x;
    else if (d == -1) cw->localAccel.x = -a.x;
    else if (cw->localVelocity.x > 0.0f) cw->localAccel.x = -std::fabs(a.x);
    else if (cw->localVelocity.x < 0.0f) cw->localAccel.x = std::fabs(a.x);
}

void PlayerPathRideAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // The weight acts against the ground normal instead of the world's up, so the rider stays
    // pressed to the path where it banks or turns over.
    KwVector a = VecSub(view->push, VecScale(cw->groundNormal, ph.weight));
    CalcVectorWorldToLocal(work, &a);
    const float speed = cw->localVelocity.x;
    // From 0 to 5 there is no forward drag, and above that only the excess is dragged: at speed 7
    // the drag acts on 2.
    if (speed > 5.0f) a.x += ph.forwardDrag * (speed - 5.0f);
    else if (speed < 0.0f) a.x += ph.forwardDrag * speed;
    a.y += ph.verticalDrag * cw->localVelocity.y;
    a.z += ph.sideDrag * cw->localVelocity.z;
    // The carrier is cast without a type check, so this action must run only while carrierObject
    // is a path or null.
    if (const auto* path = static_cast<const PathData*>(cw->carrierObject)) {
        const KwVector position = PlayerPosition(work);
        KwVector nearest;
        float along = 0.0f;
        // The distance is found afresh from the actual position each update, so sideways steering
        // or a push cannot build up an error in it.
        PathNearestPoint(path, &position, &nearest, &along);
        cw->pathDistance = along;
        PathPosition at = {};
        at.distance = along;
        if (PathCalcPosition(path, &at)) {
            const KwVector up = cw->sphereQuery ? cw->sphereQuery->up : KwVector{0.0f, 1.0f, 0.0f};
            const KwVector forward = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
            // The path's direction becomes a turn from the present forward axis about the local
            // up, added to the heading, so it also works where the path is not level.
            view->angles[1] = work->rotation[1] + PlayerTurnBetween(forward, at.direction, up);
            PlayerTurnHeadingQuick(work, cw, view->angles[1]);
        }
    }
    float s = 0.0f;
    if (PlayerGetStickInput(work, cw, nullptr, &s)) {
        // Only the sideways share of the stick steers; pushing it straight up or down gives no
        // drive. The value is also kept in the character work, hence the reset to 0 without input.
        cw->driveAccel = s * kwGetSine(AccelStickSideAngle(cw));
        a.z += cw->driveAccel;
    } else {
        cw->driveAccel = 0.0f;
    }
    cw->localAccel = a;
}

void PlayerStickPlaneAccel(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    if (!work || !cw) return;
    Angle h = 0;
    float s = 0.0f;
    if (!PlayerGetStickInput(work, cw, &h, &s)) {
        // Letting go clears the acceleration entirely; gravity and drag play no part in this
        // motion.
        cw->localAccel = {0.0f, 0.0f, 0.0f};
        return;
    }
    float x, z;
    if (work->objectClass == 3) {
        x = -kwGetCosine(h) * s * 0.8f;
        z = kwGetSine(h) * s * 0.8f;
    } else {
        const PadState& pad = PadStates[cw->playerNumber];
        // Raw axes count up to 64 either way, so a reading of 100 gives 0.8, the same as 64, and
        // 32 gives 0.4.
        auto clamp64 = [](int v) { return static_cast<float>(v > 64 ? 64 : v < -64 ? -64 : v); };
        x = -clamp64(pad.stickY) * 0.8f / 64.0f;
        z = clamp64(pad.stickX) * 0.8f / 64.0f;
    }
    x = x > 1.0f ? 1.0f : x;
    z = z > 1.0f ? 1.0f : z;
    if (cw->contactFlags & 0x4000) {
        // The camera looking up flips the sideways sense.
        const CameraView* camera = cw->playerNumber < CameraBlockCount ? CameraViews[cw->playerNumber] : nullptr;
        if (camera && camera->dir.y > 0.0f) z = -z;
    }
    // Applied after the limits above, so kind 15 reaches 0.8 x 1.2 = 0.96 from the pad and kind 16
    // reaches 0.56.
    const float scale = cw->modelKind == 15 ? 1.2f : cw->modelKind == 16 ? 0.7f : 1.0f;
    cw->localAccel = {x * scale, 0.0f, z * scale};
}

void PlayerHighSpeedSlideAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, float cruise) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    KwVector a = AccelExtraLess(work, velocity, ph.weight);
    AccelSlideDrag(&a, cw, cruise);
    KwVector& lv = cw->localVelocity;
    // Copied because lv is a reference that gets rewritten below; the later steps need the forward
    // speed from before the blend.
    const float speed = lv.x;
    Angle h = 0;
    float s = 0.0f;
    float m = 0.0f;
    if (!PlayerGetStickInput(work, cw, &h, &s)) {
        cw->driveAccel = 0.0f;
    } else if (speed == 0.0f && GetAngleDistance(h, work->rotation[1]) > 0x1000) {
        view->angles[1] = h;
        PlayerTurnHeadingQuick(work, cw, h);
        cw->driveAccel = 0.0f;
        m = s;
    } else {
        const float side = kwGetSine(AccelStickSideAngle(cw));
        cw->driveAccel = s * side;
        m = s;
        // In play state 13 the stick counts half, plus a small share that grows with the motion's
        // progress.
        if (cw->motion.playState == 13) {
            const MotionLinkRow* row = PlayerMotionRow(&cw->motion, cw->motion.currentRow);
            m = s * 0.5f + 0.005f * cw->motion.frame / static_cast<float>(PlayerMotionFrames(row));
        }
        // The turn rate falls with speed: 0x200 at 11.5; at rest the formula gives 0x300, cut to
        // 0x280; at 23 it gives 0x100, raised to 0x120.
        float rate = 0x200 - std::trunc((speed - 11.5f) * 256.0f / 11.5f);
        rate = rate < 0x120 ? 0x120 : rate > 0x280 ? 0x280 : rate;
        view->angles[1] = work->rotation[1] + static_cast<Angle>(std::trunc(rate * m * side));
        const int diff = GetAngleDistance(view->angles[1], work->rotation[1]);
        // The step grows with the gap, so wide turns catch up faster: a gap of 0x200 allows 0x100
        // + 0x20 = 0x120 this update.
        work->rotation[1] = StepAngleToward(view->angles[1], 0x100 + diff / 16, work->rotation[1]);
        if (speed > 3.68f && m * side > 0.05f) a.x += ph.forwardDrag * speed;
    }
    float f = 0.0f;
    if (speed <= ph.walkSpeed) f = m * ph.runAccel * (speed >= ph.topSpeed ? 0.4f : 1.0f);
    // Blend the forward speed toward the whole ground speed: faster boards carve less.
    float t = std::sqrt(speed * speed + lv.z * lv.z);
    // The root loses the sign; restoring it keeps a backward slide backward in the blend.
    if (speed < 0.0f) t = -t;
    const float k = speed < 11.5f ? 0.6f : speed < 14.72f ? 0.6f + (speed - 11.5f) * 0.3f / 11.5f : 0.9f;
    // Side speed is partly turned into forward speed. At forward 3 and side 4, t is 5 and k is
    // 0.6, giving forward 0.6 x 3 + 0.4 x 5 = 3.8 and side 2.4.
    lv.x = k * speed + (1.0f - k) * t;
    lv.z *= k;
    const float lim = AccelHold(a, cw);
    a.x = PlayerTowardZero(a.x + f, lim);
    AccelSlideSide(&a, cw, lim);
    cw->localAccel = a;
}

void PlayerSlideTurnAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || AccelHeld(work)) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    KwVector a = AccelExtraLess(work, velocity, ph.weight);
    AccelSlideDrag(&a, cw, 0.0f);
    KwVector down = {0.0f, -1.0f, 0.0f};
    CalcVectorWorldToLocal(work, &down);
    const Angle fallLine =
        std::fabs(down.y) >= kwGetCosine(0x400) ? work->rotation[1] + PlayerAtan2(down.z, down.x) : work->rotation[1];
    const KwVector world = view->velocity;
    // Above walk speed the body turns toward its real motion; slower, it keeps the earlier target,
    // as a short velocity gives an unsteady direction.
    if (VecLength(world) > ph.walkSpeed) view->angles[1] = PlayerAtan2(world.z, world.x);
    work->rotation[1] = StepAngleToward(view->angles[1], 0x200, work->rotation[1]);
    // Taken between the two turns on purpose: v1 is the velocity seen from the first heading and
    // v2 from the second, so moving either conversion changes the blend.
    KwVector v1 = world;
    CalcVectorWorldToLocal(work, &v1);
    view->angles[1] = fallLine;
    work->rotation[1] = StepAngleToward(fallLine, 0x400, work->rotation[1]);
    KwVector v2 = world;
    CalcVectorWorldToLocal(work, &v2);
    // Most of the motion stays with the first heading. With v1 (10, 0, 0) and v2 (9.8, 0, 2) the
    // result is (9.96, 0, 0.4).
    cw->localVelocity = VecAdd(VecScale(v1, 0.8f), VecScale(v2, 0.2f));
    const float speed = cw->localVelocity.x;
    const float lim = AccelHold(a, cw);
    // The braking has two strengths: speed 4 gives -0.12 and speed 2 gives -0.03. At 0.5 or less,
    // static friction takes over below.
    const float f = speed > 2.2f ? -0.03f * speed : speed > 0.5f ? -0.015f * speed : 0.0f;
    if (f != 0.0f) {
        a.x += f;
        // If gravity outweighs the braking, the rest is dropped, so a fast slide gains no forward
        // speed here: 0.2 - 0.12 leaves 0.08, which becomes 0.
        if ((a.x > 0.0f) != (f > 0.0f) && a.x != 0.0f) a.x = 0.0f;
    } else {
        a.x = PlayerTowardZero(a.x, lim);
    }
    AccelSlideSide(&a, cw, lim);
    cw->localAccel = a;
}
