// The sidekick's per-frame task: the common step, the action machine, the
// movement of the action (the flight among them), the motion machine, the
// tails, the land probe under the tail base, the collision shapes with the
// flight tilts, and the frame reset.
#include "src/figure/pello/PelloInternal.h"

#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"

#include <cmath>
#include <cstdlib>

namespace {

// A float into a 16-bit angle through a 64-bit integer: a large value wraps
// instead of overflowing the conversion.
std::int32_t PelloAngle16(float value) {
    // Infinities and NaN give 0, and the clamp keeps the value inside the 64-bit range. An input
    // of 70000 wraps to 4464.
    if (!std::isfinite(value)) return 0;
    const double clamped = std::fmax(std::fmin(static_cast<double>(value), 9.0e18), -9.0e18);
    return static_cast<std::int16_t>(static_cast<std::int64_t>(clamped));
}

// A tilt target beyond 0x2000 either way is first moved 0x2000 toward 0.
std::int32_t PelloTiltTarget(std::int32_t target) {
    if (target > 0x2000) return target - 0x2000;
    if (target < -0x2000) return target + 0x2000;
    return target;
}

// Only the disabled bit changes; the shape's other flags stay.
void PelloShapeOn(CollisionShape& shape, bool on) {
    if (on) shape.flags &= ~static_cast<std::uint32_t>(ColliShapeDisabled);
    else shape.flags |= ColliShapeDisabled;
}

void PelloDamageBits(CollisionShape& shape, int level) {
    // Writes the level into both low bit pairs and keeps the upper four bits: 1 gives 0x5, 3 gives
    // 0xF. The level must stay within 0 to 3.
    shape.attack = static_cast<std::uint8_t>((shape.attack & 0xF0) | (level * 4 + level));
}

// The point (x, y, z) of the character's own frame, turned by Z, X and then
// Y by `heading`, and placed at the position.
KwVector PelloFramePoint(const TaskWork* work, KwVector local, Angle heading, Angle swing = 0) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, work->rotation[2]);
    kwRotateMatrixX(&m, work->rotation[0]);
    kwRotateMatrixY(&m, heading);
    // A further turn about the same axis as the heading, still before the position is added, so
    // the point circles the character.
    if (swing) kwRotateMatrixY(&m, swing);
    KwVector out{};
    kwTransformVector(&local, &out, &m);
    return VecAdd(out, OnFootPos(work));
}

} // namespace

namespace {

// Matches the callback type OnFootRegister takes; the cast holds because the task passes his own
// record.
void PelloShapesAndTilts(TaskWork* work, CharacterWork* cw) {
    auto* pw = static_cast<PelloWork*>(cw);
    PelloUpdateShapes(work, pw);
    PelloStepTilts(work, pw);
}

} // namespace

std::int32_t PelloStepToward(std::int32_t from, std::int32_t to, std::int32_t step) {
    // Comparing the remaining distance first prevents overshoot: from 0x900 to 0 by 0x800 gives
    // 0x100, then 0.
    if (from < to) return to - from <= step ? to : from + step;
    return from - to <= step ? to : from - step;
}

std::int32_t PelloAngleToward(std::int32_t from, std::int32_t to, std::int32_t step) {
    // From 0xF000 to 0x1000 the difference is 0x2000, so the angle rises through 0. A target
    // exactly opposite reads as negative and is approached downward.
    const std::int32_t difference = static_cast<std::int16_t>(to - from);
    if (std::abs(difference) <= step) return to & 0xFFFF;
    return (from + (difference > 0 ? step : -step)) & 0xFFFF;
}

void PelloWallBump(TaskWork* work, PelloWork* pw) { OnFootWallBump(work, pw, PelloStyle); }

// Builds localAccel from gravity, the outside push, drag and the stick. Without control it returns
// early and leaves the earlier acceleration in place.
void PelloFlightAccel(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    if (work->flags & PlayerStatusNoControl) return;
    pw->flightSpare = 0;
    // The flag keeps the loop from being started on every update; the task clears it when it stops
    // the sound outside action 59.
    if (!pw->flightSoundOn) {
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        SeLoopAt(0x2009, at, work, 60);
        pw->flightSoundOn = 1;
    }
    const PlayerPhysics& ph = pw->physics;
    KwVector a = VecAdd(VecScale(Gravity.direction, ph.weight), PlayerVelocityOf(velocity)->push);
    const float h = work->position.y - pw->groundProbe.heightBelow;
    const float vy = pw->localVelocity.y;
    const int p = pw->playerNumber;
    // The held-button tables are indexed only for players 0 and 1; any other player number never
    // hovers.
    const bool hover = (p == 0 || p == 1) && (JumpHeld[p] || ActionHeld[p]);
    if (hover) {
        // Hovering: gravity does not act, and the braking above the land is dropped too.
        a.y = 0.0f;
    } else {
        // The braking grows with the excess fall speed. At vy -5 and 30 above the ground this adds
        // 0.5 and the general term below another 0.3.
        if (vy < -3.0f && h >= 25.0f && h < 50.0f) a.y += (-3.0f - vy) * 0.25f;
        else if (vy < -0.3f && h > 0.0f && h < 25.0f) a.y += (-0.3f - vy) * 0.25f;
        if (vy < -2.0f) a.y += (-2.0f - vy) * 0.1f;
    }
    // Gravity, push and braking are summed in world axes and must be converted here, because the
    // drag terms below use local velocity.
    CalcVectorWorldToLocal(work, &a);
    a.x += ph.airForwardDrag * pw->localVelocity.x;
    a.y += ph.verticalDrag * vy;
    a.z += ph.sideDrag * pw->localVelocity.z;

    Angle stick = 0;
    float strength = 0.0f;
    PlayerGetStickInput(work, pw, &stick, &strength);
    float push = 0.0f;
    Angle target = work->rotation[1];
    if (strength != 0.0f) {
        const int d = std::abs(static_cast<std::int16_t>(stick - work->rotation[1]));
        // Above jog speed, a stick more than 135 degrees off the heading brakes without turning,
        // as the target stays the current heading. Otherwise he turns to the stick and is pushed
        // only within 22.5 degrees of it.
        if (pw->localVelocity.x > ph.jogSpeed && d > 0x6000) {
            push = ph.airBrakeDecel * strength;
        } else {
            target = stick;
            push = d <= 0x1000 ? 0.044f * strength : 0.0f;
        }
    }
    PlayerTurnHeading(work, pw, target);
    pw->localAccel = {push + a.x, a.y, a.z};
}

void PelloMoveStep(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    OnFootMoveStep(work, velocity, pw, PelloStyle);
}

void PelloUpdateShapes(TaskWork* work, PelloWork* pw) {
    CollisionRecord* record = work->collision;
    // Shapes 0 to 3 are indexed directly below, so a shorter record is left alone.
    if (!record || record->shapeCount < 4) return;
    CollisionShape* shapes = record->shapes;
    shapes[0].a = 4.0f;
    PelloDamageBits(shapes[0], (work->flags & 0x100) ? 1 : 0);
    // The three extra shapes are switched off first, and the action then enables its own, so none
    // stays on after its action ends.
    for (int s = 1; s < 4; ++s) PelloShapeOn(shapes[s], false);
    if (work->mode == 59) {
        shapes[0].a = 2.25f;
        PelloShapeOn(shapes[3], true);
        const float h = static_cast<float>(work->rotation[1]) * (6.283185307f / 65536.0f);
        // Two units back along the heading and 8.25 above the position: at heading 0 that is x - 2
        // with z unchanged.
        shapes[3].centre = {work->position.x - 2.0f * std::cos(h), work->position.y + 8.25f,
                            work->position.z - 2.0f * std::sin(h)};
    }
    if (work->mode == 60) {
        for (int s = 1; s < 3; ++s) {
            PelloShapeOn(shapes[s], true);
            // The tips were computed earlier in the same task run by PelloTailTipPoints.
            shapes[s].centre = pw->tailTips[s - 1];
        }
    }
    // The centre height is turned with the body, so on a slope the shape's centre leans along with
    // him.
    KwVector up = {0.0f, pw->physics.centerHeight, 0.0f};
    CalcVectorLocalToWorld(work, &up);
    shapes[0].centre = VecAdd(up, OnFootPos(work));
}

// Forward tilt follows acceleration, side tilt follows sideways speed. Both are signed values
// without wrap, and outside flight they return to 0 in larger steps than they build up.
void PelloStepTilts(const TaskWork* work, PelloWork* pw) {
    if (work->mode == 59) {
        const std::int32_t forward = PelloTiltTarget(PelloAngle16(192512.0f * pw->localAccel.x));
        const std::int32_t side = PelloTiltTarget(PelloAngle16(50176.0f * pw->localVelocity.z));
        pw->forwardTilt = PelloStepToward(pw->forwardTilt, forward, 0x250);
        pw->sideTilt = PelloStepToward(pw->sideTilt, side, 0x190);
    } else {
        pw->forwardTilt = PelloStepToward(pw->forwardTilt, 0, 0x400);
        pw->sideTilt = PelloStepToward(pw->sideTilt, 0, 0x300);
    }
}

void PelloTailTipPoints(const TaskWork* work, PelloWork* pw) {
    if (work->mode != 60) return;
    const KwMotion* motion = PlayerMotionOfRow(PlayerMotionRow(&pw->motion, 94));
    // A missing or empty motion counts as one frame, which avoids a division by zero.
    const float frames = motion && motion->frameCount ? static_cast<float>(motion->frameCount) : 1.0f;
    // One pass of the motion is one full turn: frame 5 of 20 gives 0x4000.
    const Angle swing = static_cast<Angle>(pw->motion.frame / frames * 65536.0f);
    const Angle heading = 0x8000 - work->rotation[1];
    // The two points lie on opposite sides, 6 out and 3 up, so they stay half a turn apart through
    // the swing.
    pw->tailTips[0] = PelloFramePoint(work, {0.0f, 3.0f, 6.0f}, heading, swing);
    pw->tailTips[1] = PelloFramePoint(work, {0.0f, 3.0f, -6.0f}, heading, swing);
}

// The order matters: the decision sets the action the movement uses, and the tails need the new
// position and motion row. The tail tips must be ready before OnFootRegister calls back to place
// the shapes.
void PelloRuskoFandel(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    PelloWork* pw = PelloWorkOf(task);
    if (!work || !velocity || !pw) return;
    OnFootDecide(task, work, velocity, pw, PelloStyle);
    if (work->collision && work->collision->shapeCount > 0) {
        const int level = (pw->powerFlags & PlayerPowerInvincible) ? 3 : (work->flags & 0x100) ? 1 : 0;
        PelloDamageBits(work->collision->shapes[0], level);
    }
    if (work->flags & 0x100) ++pw->spinCounter;
    PelloMoveStep(work, velocity, pw);
    PlayerMotionUpdate(&pw->motion);
    PelloStepTails(work, pw);
    PelloTailTipPoints(work, pw);
    PlayerHeldObjectCheck(work, pw, velocity);
    TavikGroundProbe(work, pw);
    // A point one collision radius behind him and 2.5 up, the same height PelloStepTails adds; the
    // probe's result is read there on the next update.
    const KwVector probeAt = PelloFramePoint(work, {-pw->physics.collisionRadius, 2.5f, 0.0f}, -work->rotation[1]);
    LandProbePoint(&probeAt, &pw->landProbe);
    OnFootRegister(task, work, pw, PelloShapesAndTilts);
    // Runs on every update outside flight, so however the flight ended the loop stops and the next
    // flight can start it again.
    if (work->mode != 59) {
        SeStop(work, 0x2009);
        pw->flightSoundOn = 0;
    }
    PlayerBeginFrame(work, velocity, pw);
}
