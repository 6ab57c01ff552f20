// Steering: the heading is never set from the stick directly. The action code
// writes a target heading and one of these turns moves the heading toward it.
// What happens to the velocity decides how the turn feels: a grippy turn
// keeps the own-frame velocity (the motion follows the heading), a drifting
// turn keeps the world velocity (the player slides on as it turns).
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"

#include <cmath>

KwVector PlayerAxisToWorld(const TaskWork* work, KwVector local) {
    CalcVectorLocalToWorld(work, &local);
    return local;
}

KwVector PlayerGravityAccelLocal(const TaskWork* work, const VelocityWork* velocity, const CharacterWork* cw) {
    const KwVector& extra = reinterpret_cast<const PlayerVelocityView*>(velocity)->push;
    KwVector a = VecAdd(VecScale(Gravity.direction, cw->physics.weight), extra);
    CalcVectorWorldToLocal(work, &a);
    return a;
}

Angle PlayerTurnBetween(const KwVector& from, const KwVector& to, const KwVector& axis) {
    // The graphics library measures right-handed about the axis; headings grow
    // the other way round (from +x toward +z), so the pair is taken reversed.
    return static_cast<std::int16_t>(GetAngleBetweenVectors(&to, &from, &axis));
}

KwVector PlayerPlanesLine(const KwVector& normalA, const KwVector& normalB, const KwVector& along) {
    const KwVector line = VecUnit(VecCross(normalA, normalB));
    return VecDot(line, along) < 0.0f ? VecScale(line, -1.0f) : line;
}

float PlayerTowardZero(float value, float step) {
    if (value > 0.0f) return value > step ? value - step : 0.0f;
    if (value < 0.0f) return value < -step ? value + step : 0.0f;
    return 0.0f;
}

bool PlayerStickHeading(TaskWork* work, CharacterWork* cw, Angle* heading, float* magnitude) {
    Angle stick = work->rotation[1];
    float strength = 0.0f;
    const bool input = PlayerGetStickInput(work, cw, &stick, &strength) != 0;
    if (heading) *heading = input ? stick : work->rotation[1];
    if (magnitude) *magnitude = input ? strength : 0.0f;
    return input;
}

namespace {

// The world velocity of the own-frame velocity at the current angles.
KwVector PlayerWorldOfLocal(const TaskWork* work, const CharacterWork* cw) {
    return PlayerAxisToWorld(work, cw->localVelocity);
}

KwVector PlayerLocalOfWorld(const TaskWork* work, KwVector world) {
    CalcVectorWorldToLocal(work, &world);
    return world;
}

KwVector PlayerBlend(const KwVector& a, float ka, const KwVector& b, float kb) {
    return VecAdd(VecScale(a, ka), VecScale(b, kb));
}

// Turns the heading by at most `step` and rebuilds the velocity: keep = the
// part of the old own-frame velocity kept, the rest follows the world
// velocity seen from the new heading.
void PlayerTurnKeeping(TaskWork* work, CharacterWork* cw, Angle target, Angle step, float keep, float follow) {
    const KwVector world = PlayerWorldOfLocal(work, cw);
    work->rotation[1] = StepAngleToward(target, step, work->rotation[1]);
    const KwVector turned = PlayerLocalOfWorld(work, world);
    cw->localVelocity = PlayerBlend(cw->localVelocity, keep, turned, follow);
}

// The velocity rule of the turns at speed: half and half on steep ground,
// almost all grip elsewhere.
void PlayerTurnAtSpeedBy(TaskWork* work, CharacterWork* cw, Angle target, Angle step) {
    if (cw->slopeCos <= 0.4f) PlayerTurnKeeping(work, cw, target, step, 0.5f, 0.5f);
    else PlayerTurnKeeping(work, cw, target, step, 0.99f, 0.00999999f);
}

PlayerVelocityView* PlayerView(VelocityWork* velocity) { return PlayerVelocityOf(velocity); }

} // namespace

void PlayerTurnHeading(TaskWork* work, CharacterWork* cw, Angle target) {
    if (!work || !cw) return;
    const int d = GetAngleDistance(target, work->rotation[1]);
    const Angle step = d > 0x2000 ? 0x800 : d > 0x1000 ? d / 4 : d / 8;
    if (!PlayerOnGround(work)) {
        PlayerTurnKeeping(work, cw, target, step, 0.1f, 0.9f);
        return;
    }
    float k = PlayerHasNoControl(work, cw) ? 0.05f : cw->slopeCos <= 0.4f ? 0.5f : 0.99f;
    if (cw->grip < 1.0f) k *= cw->grip;
    PlayerTurnKeeping(work, cw, target, step, k, 1.0f - k);
}

void PlayerTurnHeadingQuick(TaskWork* work, CharacterWork* cw, Angle target) {
    if (work && cw) PlayerTurnKeeping(work, cw, target, 0x2000, 0.0f, 1.0f);
}

void PlayerTurnHeadingAtSpeed(Angle target, TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return;
    float step = 256.0f;
    const float excess = cw->localVelocity.x - cw->physics.rushSpeed;
    if (excess > 0.0f) step = 256.0f - 256.0f * std::sqrt(excess * 0.0625f);
    // Far above the rush speed the formula goes below 0; such a player does not
    // turn at all rather than turning away from where it steers.
    if (step < 0.0f) step = 0.0f;
    PlayerTurnAtSpeedBy(work, cw, target, static_cast<Angle>(step));
}

void PlayerTurnHeadingSlow(TaskWork* work, CharacterWork* cw, Angle target) {
    if (work && cw) PlayerTurnAtSpeedBy(work, cw, target, work->objectClass == 3 ? 0x38 : 0x30);
}

void PlayerRunControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || (work->flags & PlayerStatusNoControl)) return;
    if (work->flags & PlayerStatusPath) {
        PlayerPathStep(work, velocity, cw);
        return;
    }
    PlayerVelocityView* view = PlayerView(velocity);
    Angle stick = 0;
    if (!PlayerGetStickInput(work, cw, &stick, nullptr)) {
        if (PlayerOnGround(work)) {
            PlayerTurnDownhillIdle(cw, work, velocity);
            return;
        }
        view->angles[1] = work->rotation[1];
        PlayerTurnHeading(work, cw, view->angles[1]);
        return;
    }
    if (!(cw->contactFlags & 0x100000)) {
        view->angles[1] = stick;
        PlayerTurnHeading(work, cw, stick);
        return;
    }
    // On a surface that pulls the player to itself the stick is taken against
    // the camera, turned into the surface.
    const PadState& pad = PadStates[cw->playerNumber];
    const Angle a = PlayerAtan2(static_cast<float>(pad.stickX), static_cast<float>(pad.stickY));
    const CameraView* camera = cw->playerNumber < CameraBlockCount ? CameraViews[cw->playerNumber] : nullptr;
    KwMatrix m = kwIdentityMatrix();
    if (camera) {
        kwRotateMatrixY(&m, static_cast<Angle>(camera->ang[1]));
        kwRotateMatrixX(&m, static_cast<Angle>(camera->ang[0]));
    }
    const KwVector back = {0.0f, 0.0f, -1.0f};
    KwVector c;
    kwTransformVector(&back, &c, &m);
    KwMatrix turn;
    kwMakeAxisRotationMatrix(&cw->groundNormal, &turn, static_cast<float>(a / kAnglePerRadian));
    KwVector d;
    kwTransformVector(&c, &d, &turn);
    const KwVector forward = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
    view->angles[1] = work->rotation[1] + PlayerTurnBetween(forward, d, cw->groundNormal);
    PlayerTurnHeadingAtSpeed(view->angles[1], work, cw);
    PlayerTurnHeading(work, cw, view->angles[1]);
}

void PlayerSteerAtSpeed(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || (work->flags & PlayerStatusNoControl)) return;
    Angle target;
    PlayerStickHeading(work, cw, &target, nullptr);
    PlayerView(velocity)->angles[1] = target;
    PlayerTurnHeadingAtSpeed(target, work, cw);
}

void PlayerSteerSlow(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || (work->flags & PlayerStatusNoControl)) return;
    Angle target;
    PlayerStickHeading(work, cw, &target, nullptr);
    PlayerView(velocity)->angles[1] = target;
    PlayerTurnHeadingSlow(work, cw, target);
}

bool PlayerSlidingStraightDown(const CharacterWork* cw, const VelocityWork* velocity) {
    const KwVector& v = reinterpret_cast<const PlayerVelocityView*>(velocity)->velocity;
    return VecLength(v) > cw->physics.walkSpeed && VecDot(VecUnit(v), Gravity.direction) < -0.86f;
}

float PlayerTurnDownhill(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return 0.0f;
    if (cw->controlLockTimer != 0 || (cw->contactFlags & 0x100) || PlayerSlidingStraightDown(cw, velocity)) return 0.0f;
    PlayerVelocityView* view = PlayerView(velocity);
    KwVector g = Gravity.direction;
    CalcVectorWorldToLocal(work, &g);
    float c = 0.0f;
    if (g.y >= 0.0f || g.y <= -0.87f) {
        view->angles[1] = work->rotation[1];
    } else {
        Angle a = PlayerAtan2(g.z, g.x);
        c = kwGetCosine(a);
        // Up or down the fall line, whichever is nearer.
        if (c < 0.0f) a += 0x8000;
        const float rate = (work->flags & 0x100) ? 3072.0f : 1536.0f;
        view->angles[1] = StepAngleToward(work->rotation[1] + a, static_cast<Angle>(std::fabs(g.z) * rate), view->angles[1]);
    }
    PlayerTurnHeading(work, cw, view->angles[1]);
    return c;
}

void PlayerAirTiltToGravity(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || PlayerOnGround(work)) return;
    const float rush = cw->physics.rushSpeed;
    const KwVector& lv = cw->localVelocity;
    const bool slow = std::fabs(lv.x) <= rush && std::fabs(lv.y) <= rush && std::fabs(lv.z) <= rush;
    if (!(cw->upgradeBits & 0x8000) && !slow) return;
    const KwVector world = PlayerWorldOfLocal(work, cw);
    const KwVector half = {0.0f, cw->physics.height * 0.5f, 0.0f};
    const KwVector centre = VecAdd(PlayerPosition(work), PlayerAxisToWorld(work, half));
    work->rotation[0] = StepAngleToward(Gravity.angleX, 0x800, work->rotation[0]);
    work->rotation[2] = StepAngleToward(Gravity.angleZ, 0x800, work->rotation[2]);
    cw->localVelocity = PlayerLocalOfWorld(work, world);
    // The body turns about its centre, not about its feet.
    PlayerSetPosition(work, VecSub(centre, PlayerAxisToWorld(work, half)));
}
