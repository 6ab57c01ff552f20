// The ground run: how the stick drives a standing or running player, how
// drag, slopes and friction act on it, when it sticks to walls and ceilings,
// how it turns and how it slides along walls. Everything here works in the
// player's own frame: x forward, y up, z sideways.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

// "Small" forward accelerations are treated as none by the brake and creep rules.
constexpr float RunSmallAccel = 0.051f;

// Zero maps to 0, so a brake scaled by this sign vanishes once the player stands still.
float RunSign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

// Zero on either side does not count as opposite, so a drive of exactly 0 does not trigger the
// zeroing rules that use this.
bool RunOppositeSign(float a, float b) { return (a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f); }

// Forward drag, then the vertical and sideways drags.
void RunDrags(KwVector* a, const CharacterWork* cw, bool input) {
    // The drag terms are added, not subtracted, so they slow the player only while the drag
    // coefficients are negative.
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    // On nearly level ground with the stick held, the excess over topSpeed is dragged 1.7 times as
    // hard. With topSpeed 3 and speed 4, the drag works on 1.7 instead of 1. Without the stick,
    // the next case drags the whole speed, not just the excess.
    if (input && speed > ph.topSpeed && cw->slopeCos > 0.96f) {
        a->x += ph.forwardDrag * 1.7f * (speed - ph.topSpeed);
    } else if (!input && speed > ph.jogSpeed) {
        a->x += ph.forwardDrag * speed;
    } else if (speed > ph.topSpeed) {
        a->x += ph.forwardDrag * (speed - ph.topSpeed);
    } else if (speed < 0.0f) {
        a->x += ph.forwardDrag * speed;
    }
    a->y += ph.verticalDrag * cw->localVelocity.y;
    a->z += ph.sideDrag * cw->localVelocity.z;
}

// The stick drive by speed band; `slopeFree` drops the weaker drive of upright
// ground at top speed.
float RunDrive(const CharacterWork* cw, float s, bool slopeFree) {
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    const float full = s * ph.runAccel;
    if (speed >= ph.topSpeed) return (slopeFree || cw->slopeCos < 0.0f) ? full : full * 0.4f;
    if (speed >= ph.runSpeed) return full;
    // Between jogSpeed and runSpeed only a nearly full push keeps the whole drive: s = 0.8 yields
    // 0.24 of runAccel, s = 0.95 yields 0.95.
    if (speed >= ph.jogSpeed) return s > 0.9f ? full : full * 0.3f;
    if (speed >= ph.walkSpeed) return full;
    if (s > 0.6f) return full;
    // At a crawl even a light push gets half the drive.
    if (speed < ph.walkSpeed * 0.4f) return (s > 0.5f ? s : 0.5f) * ph.runAccel;
    // Between 0.4 of walkSpeed and walkSpeed, a push of 0.6 or less gives no drive, so a light
    // push cannot carry the player through this band by itself.
    return 0.0f;
}

float RunMid(const PlayerPhysics& ph) { return (ph.jogSpeed + ph.walkSpeed) * 0.5f; }

// Path riding supplies the heading; returns the extra pull of the path.
float RunPathStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, Angle* h) {
    if (!(work->flags & PlayerStatusPath)) return 0.0f;
    PlayerPathStep(work, velocity, cw);
    *h = PlayerVelocityOf(velocity)->angles[1];
    // The path flag is read again because the step above may have ended the ride; in that case the
    // pull is dropped at once.
    return (work->flags & PlayerStatusPath) ? -0.8f : 0.0f;
}

// Pushing into a wall turns the stick's heading onto the wall's line.
Angle RunAlongWall(const TaskWork* work, const CharacterWork* cw, Angle h) {
    if (VecIsZero(cw->wallNormal)) return h;
    // The heading is tried on a copy, so the direction can be computed without turning the player
    // itself.
    TaskWork turned = *work;
    turned.rotation[1] = h;
    const KwVector d = PlayerAxisToWorld(&turned, {1.0f, 0.0f, 0.0f});
    // A heading that leads away from the wall or parallel to it is kept; only one that points into
    // the wall is bent.
    if (VecDot(d, cw->wallNormal) >= 0.0f) return h;
    const KwVector line = PlayerPlanesLine(cw->wallNormal, cw->groundNormal, d);
    if (VecIsZero(line)) return h;
    return h + PlayerTurnBetween(d, line, cw->groundNormal);
}

// The turn table of the run; may change the drive.
void RunTurn(TaskWork* work, CharacterWork* cw, Angle h, float* f) {
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    const int d = GetAngleDistance(h, work->rotation[1]);
    const bool walker = cw->characterId == 6 || cw->characterId == 7;
    // The walkers' lock-on keeps their turns wide (the family answers it).
    const bool lockOn = walker && PlayerWalkerLockOnHook && PlayerWalkerLockOnHook(cw);
    // A standing player facing well away from the stick turns first: the drive is zeroed so that
    // it does not set off in the old direction. Walkers keep their drive and turn while starting.
    if (speed == 0.0f && d > 0x1000) {
        if (walker) {
            PlayerTurnHeadingAtSpeed(h, work, cw);
        } else {
            *f = 0.0f;
            PlayerTurnHeadingQuick(work, cw, h);
        }
    } else if (speed >= RunMid(ph) && d > 0x1000) {
        *f = ph.brakeAccel;
        if (walker) PlayerTurnHeadingAtSpeed(h, work, cw);
        else PlayerTurnHeading(work, cw, h);
    } else if (speed >= ph.walkSpeed && d < 0x1000) {
        PlayerTurnHeadingAtSpeed(h, work, cw);
    } else if (speed >= ph.rushSpeed && (cw->contactFlags & 0x80000)) {
        PlayerTurnHeadingAtSpeed(h, work, cw);
    } else {
        // Sharp turns from RunMid upwards have already taken the brake case, so this cut of a
        // fifth only reaches speeds from walkSpeed up to that midpoint.
        if (speed >= ph.walkSpeed && speed <= ph.runSpeed && d > 0x2000) *f *= 0.8f;
        if (walker && lockOn) PlayerTurnHeadingAtSpeed(h, work, cw);
        else PlayerTurnHeading(work, cw, h);
    }
}

// Step 8: the drive against the ground's hold.
void RunCombine(KwVector* a, CharacterWork* cw, float f, bool input, float lim, bool steepRule) {
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    // Measured before the drive is added: it tells whether slope, push and drag alone amount to a
    // noticeable pull.
    const bool small = std::fabs(a->x) < RunSmallAccel;
    // This case returns before the friction limit on x is applied, and the drive is left out. The
    // enlarged z still goes through RunSideFriction afterwards.
    if (steepRule && cw->slopeCos < 0.71f && std::fabs(speed) < ph.walkSpeed && !input) {
        // Steep ground: the player slides off.
        a->x *= 10.0f;
        a->z *= 10.0f;
        return;
    }
    if (speed == 0.0f) {
        a->x += f;
        // Without input a standing player does not creep down gentle slopes.
        if (!input && (std::fabs(a->x) < lim || std::fabs(a->x) < RunSmallAccel)) a->x = 0.0f;
        return;
    }
    if (f >= 0.0f) {
        if (speed < 0.0f && small) {
            a->x += f;
            // While the player still moves backwards, a remaining pull against the drive is
            // cancelled: -0.05 with a drive of 0.03 leaves -0.02, which becomes 0.
            if (RunOppositeSign(a->x, f)) a->x = 0.0f;
        } else if (lim > 0.0f && f > lim) {
            a->x += f;
            if (a->x > lim) {
                // The ground passes on no more than lim, and the rest is recorded as slip. With
                // lim 0.1, a->x -0.02 and f 0.15, the sum 0.13 is cut to 0.1 and slipExcess
                // becomes 0.03.
                cw->slipExcess = a->x - lim;
                a->x = lim;
            }
        } else if (!input && speed <= ph.walkSpeed && small) {
            a->x = 0.0f;
        } else {
            a->x += f;
        }
        return;
    }
    if (!(cw->contactFlags & 0x4)) {
        if (speed > 0.0f) {
            a->x += f;
            // If the forward pull outweighs the brake, the result is held at 0 instead of speeding
            // the player up: 0.08 with a brake of -0.05 gives 0.03, then 0.
            if (RunOppositeSign(a->x, f)) a->x = 0.0f;
        } else if (input || !small) {
            // Moving backwards with a negative drive, the old a->x is replaced. Only the part of f
            // beyond lim counts: lim 0.1 and f -0.15 give -0.05, while f -0.06 gives 0.
            a->x = lim + f < 0.0f ? lim + f : 0.0f;
        } else {
            a->x = 0.0f;
        }
        return;
    }
    // Slippery ground: braking works against the kinetic friction.
    const float kin = a->y < 0.0f ? ph.kineticFriction * a->y * cw->grip : 0.0f;
    if (kin > 0.0f && -f > kin) {
        a->x += f;
        if (a->x > kin) {
            cw->slipExcess = a->x - kin;
            a->x = kin;
        } else if (a->x < -kin) {
            // slipExcess keeps its sign here: a sum of -0.15 against kin 0.1 leaves a->x at -0.1
            // and an excess of -0.05.
            cw->slipExcess = a->x + kin;
            a->x = -kin;
        }
    } else if (!input && speed <= ph.walkSpeed && small) {
        a->x = 0.0f;
    } else {
        a->x += f;
    }
}

void RunSideFriction(KwVector* a, const CharacterWork* cw, float lim) {
    if (cw->localVelocity.z == 0.0f) {
        // Static hold: a sideways pull below lim cannot start a slide. When lim is zero or
        // negative the test fails and the pull stays whole.
        if (std::fabs(a->z) < lim) a->z = 0.0f;
        return;
    }
    const float kin = a->y < 0.0f ? cw->physics.sideFriction * a->y * cw->grip : 0.0f;
    a->z = PlayerTowardZero(a->z, kin);
}

// The drive against the ground's hold, the sideways friction, and the result.
void RunFinish(KwVector a, CharacterWork* cw, float f, bool input, float pathPull, bool steepRule) {
    // Friction scales with the vertical acceleration after drag and slope changes, so any extra
    // pull into the surface added earlier also changes how much drive the ground accepts.
    const float lim = cw->physics.staticFriction * a.y * cw->grip;
    RunCombine(&a, cw, f, input, lim, steepRule);
    RunSideFriction(&a, cw, lim);
    // The path's pull joins only now, after lim and the side friction were worked out, so riding a
    // path does not alter the grip.
    cw->localAccel = {a.x, a.y + pathPull, a.z};
}

// Without the stick: no drive; on steep ground a turn to the fall line, else
// the brake against the motion.
float RunNoInput(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    cw->driveAccel = 0.0f;
    // On steep ground no brake is returned, which leaves the slope's pull to move the player while
    // it is turned towards the fall line.
    if (cw->slopeCos < 0.71f) {
        PlayerTurnDownhillIdle(cw, work, velocity);
        return 0.0f;
    }
    return cw->physics.brakeAccel * RunSign(cw->localVelocity.x);
}

// The fall-line heading of the own-frame gravity g.
Angle RunFallLine(const TaskWork* work, const KwVector& g) {
    // The absolute value of g.x makes a pull from behind count like one from ahead, so the player
    // leans towards the downhill side without being turned about.
    return work->rotation[1] + PlayerAtan2(g.z, std::fabs(g.x));
}

KwVector RunGravityLocal(const TaskWork* work) {
    KwVector g = Gravity.direction;
    CalcVectorWorldToLocal(work, &g);
    return g;
}

} // namespace

void PlayerRunAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    // The surface run is tested first and wins when both contact flags are set. Each of the two
    // variants writes localAccel itself, so nothing below may run after them.
    if (cw->contactFlags & 0x100000) {
        PlayerSurfaceRunAccel(work, velocity, cw);
        return;
    }
    if (cw->contactFlags & 0x100) {
        PlayerFlatRunAccel(cw, velocity, work);
        return;
    }
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    KwVector a = PlayerGravityAccelLocal(work, velocity, cw);
    Angle h = work->rotation[1];
    float s = 0.0f;
    const bool input = PlayerGetStickInput(work, cw, &h, &s) != 0;
    const KwVector up = cw->sphereQuery ? cw->sphereQuery->up : KwVector{0.0f, 1.0f, 0.0f};
    // The y part of this product is large when the player runs level along a wall and 0 when it
    // runs straight up one. With up (1, 0, 0), velocity (0, 0, 2) gives 2 and (0, 2, 0) gives 0.
    // The default up also gives 0, so the wall case below needs a sphere query.
    const KwVector c = VecCross(view->velocity, up);
    const float speed = cw->localVelocity.x;
    const float weight = ph.weight;
    const bool slow = speed > -ph.jogSpeed && speed < ph.jogSpeed;
    if (cw->slopeCos < 0.1f && std::fabs(c.y) > 0.6f && speed > 1.16f) {
        // Held to a wall or ceiling: only a pull into the surface.
        a = {0.0f, -weight, 0.0f};
    } else if (cw->slopeCos < -0.4f && speed > 1.16f) {
        // The overhang cases run from steepest to mildest and the first match wins, so their order
        // matters: a slopeCos of -0.35 at speed 2 fails this one and gets the 0.8 pull of the
        // next.
        a.y -= weight * 5.0f;
    } else if (cw->slopeCos < -0.3f && speed > 1.16f) {
        a.y -= weight * 0.8f;
    } else if (cw->slopeCos < -0.1f && speed > 1.16f) {
        a.y -= weight * 0.4f;
    } else if (cw->slopeCos < 0.5f && slow) {
        // A slow player on steep ground has its slope pull enlarged, so it loses its footing; at
        // jogSpeed or faster the pull stays as it is.
        a.x *= 4.225f;
        a.z *= 4.225f;
    } else if (cw->slopeCos < 0.7f && slow) {
        a.z *= 2.0f;
    } else if (cw->slopeCos < 0.87f && speed > -ph.jogSpeed && speed < ph.walkSpeed) {
        a.z *= 1.4f;
    }
    // Drag comes after the slope factors, which would otherwise multiply it too.
    RunDrags(&a, cw, input);

    float f = 0.0f;
    float pathPull = 0.0f;
    if (!input) {
        f = RunNoInput(work, velocity, cw);
    } else {
        if (work->flags & PlayerStatusPath) {
            pathPull = RunPathStep(work, velocity, cw, &h);
        } else if (cw->slopeCos < 0.94f && (cw->contactFlags & 0x80000)) {
            // This turns the body ahead of the stick's own turn. The heading it stores in the view
            // is replaced below by h, which was read before it.
            PlayerTurnDownhillRunning(cw, work, velocity);
        }
        // The drive must be known before RunTurn, which may cut it, zero it or swap it for the
        // brake.
        f = RunDrive(cw, s, false);
        h = RunAlongWall(work, cw, h);
        view->angles[1] = h;
        RunTurn(work, cw, h, &f);
        // Stored after the turn, so it holds the drive actually used, including a brake.
        cw->driveAccel = f;
    }
    RunFinish(a, cw, f, input, pathPull, true);
}

void PlayerSurfaceRunAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // Here the weight pulls along the ground normal instead of along gravity, so the player is
    // pressed to the surface whichever way it faces. The sum is in world axes and has to be turned
    // into the player's frame before drag is added.
    KwVector a = VecSub(view->push, VecScale(cw->groundNormal, ph.weight));
    CalcVectorWorldToLocal(work, &a);
    Angle h = work->rotation[1];
    float s = 0.0f;
    const bool input = PlayerGetStickInput(work, cw, &h, &s) != 0;
    RunDrags(&a, cw, input);
    const float speed = cw->localVelocity.x;
    float f = 0.0f;
    float pathPull = 0.0f;
    if (!input) {
        f = RunNoInput(work, velocity, cw);
    } else {
        pathPull = RunPathStep(work, velocity, cw, &h);
        f = RunDrive(cw, s, true);
        const int d = GetAngleDistance(h, work->rotation[1]);
        if (speed == 0.0f && d > 0x1000) {
            // From a standstill the player only turns towards the heading, without drive.
            f = 0.0f;
            view->angles[1] = h;
        } else {
            // The stick against the camera, laid onto the surface.
            const PadState& pad = PadStates[cw->playerNumber];
            const Angle stick = PlayerAtan2(-static_cast<float>(pad.stickX), -static_cast<float>(pad.stickY));
            const CameraView* camera = cw->playerNumber < CameraBlockCount ? CameraViews[cw->playerNumber] : nullptr;
            const KwVector& n = cw->groundNormal;
            const KwVector look = camera ? camera->dir : KwVector{0.0f, 0.0f, -1.0f};
            // Removing the part of the view direction along the normal lays it onto the surface.
            // Turning that about the normal by the stick's angle then gives a direction that also
            // lies on the surface.
            const KwVector p = VecUnit(VecSub(look, VecScale(n, VecDot(look, n))));
            KwMatrix turn;
            kwMakeAxisRotationMatrix(&n, &turn, static_cast<float>(stick / kAnglePerRadian));
            KwVector dir;
            kwTransformVector(&p, &dir, &turn);
            const KwVector forward = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
            int t = PlayerTurnBetween(forward, dir, n);
            // True when the player's forward and the wanted direction lie on the same side of the
            // view line. Only then is the turn softened; across that line the full angle is taken.
            if (VecDot(VecCross(p, forward), VecCross(p, dir)) >= 0.0f) {
                if (speed > ph.rushSpeed) {
                    // Above rushSpeed the turn is not capped; its sine is added as a sideways
                    // acceleration as well.
                    a.z += kwGetSine(t);
                } else {
                    // The faster the run, the smaller the turn allowed in one call. Between
                    // walkSpeed and jogSpeed, a wanted turn of 0x900 is cut to 0x400.
                    const int cap = speed > ph.runSpeed ? 0x100 : speed > ph.jogSpeed ? 0x200 : speed > ph.walkSpeed ? 0x400 : 0x800;
                    t = t > cap ? cap : t < -cap ? -cap : t;
                }
            }
            view->angles[1] = work->rotation[1] + t;
        }
        // The length is checked before the velocity is normalised. The second test leaves out a
        // run almost straight against gravity, which would otherwise be bent off its climb.
        if (VecLength(view->velocity) > ph.walkSpeed &&
            VecDot(VecUnit(view->velocity), Gravity.direction) >= -0.86f) {
            const KwVector g = RunGravityLocal(work);
            // The step grows with the sideways part of gravity: a g.z of 0.5 gives 256 and a g.z
            // of 0 gives no step at all.
            view->angles[1] = StepAngleToward(RunFallLine(work, g), static_cast<Angle>(std::fabs(g.z) * 512.0f), view->angles[1]);
        }
    }
    // Runs without input too, where it follows the heading already in the view, possibly just set
    // by the idle downhill turn.
    PlayerTurnHeadingQuick(work, cw, view->angles[1]);
    cw->driveAccel = f;
    // As the ground run, without its steep-ground rule.
    RunFinish(a, cw, f, input, pathPull, false);
}

void PlayerFlatRunAccel(CharacterWork* cw, VelocityWork* velocity, TaskWork* work) {
    if (!work || !velocity || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    KwVector a = VecAdd(VecScale(Gravity.direction, ph.weight), view->push);
    Angle h = work->rotation[1];
    float s = 0.0f;
    const bool input = PlayerGetStickInput(work, cw, &h, &s) != 0;
    const float speed = cw->localVelocity.x;
    // Unlike RunDrags, the excess is measured from runSpeed, not topSpeed, and the slope plays no
    // part.
    if (!input && speed > ph.jogSpeed) a.x += ph.forwardDrag * speed;
    else if (speed > ph.runSpeed) a.x += ph.forwardDrag * (speed - ph.runSpeed);
    else if (speed < 0.0f) a.x += ph.forwardDrag * speed;
    a.y += ph.verticalDrag * cw->localVelocity.y;
    a.z += ph.sideDrag * cw->localVelocity.z;
    float f;
    if (!input) {
        f = ph.brakeAccel * RunSign(speed);
        cw->driveAccel = 0.0f;
    } else {
        f = s * ph.runAccel * (speed >= ph.jogSpeed ? 0.4f : 1.0f);
        const int d = GetAngleDistance(h, work->rotation[1]);
        if (speed == 0.0f && d > 0x1000) {
            f = 0.0f;
            PlayerTurnHeadingQuick(work, cw, h);
        } else if (speed >= RunMid(ph) && d > 0x1000) {
            f = ph.brakeAccel;
            PlayerTurnHeading(work, cw, h);
        } else if (speed >= ph.walkSpeed && d < 0x1000) {
            PlayerTurnHeadingAtSpeed(h, work, cw);
        } else {
            if (speed >= ph.walkSpeed && speed <= ph.runSpeed && d > 0x2000) f *= 0.8f;
            PlayerTurnHeading(work, cw, h);
        }
        view->angles[1] = h;
        cw->driveAccel = f;
    }
    const float lim = ph.staticFriction * a.y * cw->grip;
    if (speed == 0.0f) {
        a.x += f;
        // The hold applies with the stick held as well: a drive that leaves the sum below lim does
        // not set the player moving.
        if (std::fabs(a.x) < lim) a.x = 0.0f;
    } else if (f >= 0.0f) {
        if (speed < 0.0f) {
            a.x += f;
            if (RunOppositeSign(a.x, f)) a.x = 0.0f;
        } else if (lim <= 0.0f || f <= lim) {
            a.x += f;
        } else {
            const float sum = a.x + f;
            // As in RunCombine, whatever exceeds lim is cut off and kept as slip: a sum of 0.13
            // with lim 0.1 gives 0.1 and an excess of 0.03.
            a.x = sum > lim ? lim : sum;
            if (sum > lim) cw->slipExcess = sum - lim;
        }
    } else if (speed <= 0.0f) {
        // Only backward motion gets here, since a speed of 0 was handled above. Other than in
        // RunCombine, a.x stays in the sum; a result above 0 is cut to 0.
        a.x = lim + a.x + f;
        if (a.x >= 0.0f) a.x = 0.0f;
    } else {
        a.x += f;
        if (RunOppositeSign(a.x, f)) a.x = 0.0f;
    }
    if (cw->localVelocity.z == 0.0f) {
        if (std::fabs(a.z) < lim) a.z = 0.0f;
    } else {
        // This replaces the sideways value built so far, drag and push included: a sideways speed
        // of 0.4 gives -0.2.
        a.z = -0.5f * cw->localVelocity.z;
    }
    cw->localAccel = a;
}

void PlayerTurnDownhillIdle(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return;
    if (cw->controlLockTimer != 0 || (cw->contactFlags & 0x100)) return;
    if (PlayerSlidingStraightDown(cw, velocity)) return;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    const KwVector g = RunGravityLocal(work);
    const bool stage34 = static_cast<std::int16_t>(StageNumber) == 34;
    // The heading is left alone when gravity does not press into the ground or the ground is close
    // to level. Stage 34 keeps turning on slightly flatter ground: a g.y of -0.88 turns there and
    // nowhere else.
    if (g.y >= 0.0f || g.y <= -0.9f || (g.y <= -0.87f && !stage34)) {
        view->angles[1] = work->rotation[1];
    } else {
        // With g.z at 0.5 the step is 768, or 1536 with the flag set.
        const float rate = (work->flags & 0x100) ? 3072.0f : 1536.0f;
        view->angles[1] = StepAngleToward(RunFallLine(work, g), static_cast<Angle>(std::fabs(g.z) * rate), view->angles[1]);
    }
    PlayerTurnHeading(work, cw, view->angles[1]);
}

void PlayerTurnDownhillRunning(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return;
    const PlayerPhysics& ph = cw->physics;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // The speed test also keeps VecUnit below from being given a zero velocity, as long as
    // walkSpeed is not negative.
    if (cw->controlLockTimer != 0 || VecLength(view->velocity) <= ph.walkSpeed) return;
    if (VecDot(VecUnit(view->velocity), Gravity.direction) < -0.86f) return;
    const KwVector g = RunGravityLocal(work);
    if (g.y <= -0.87f) {
        view->angles[1] = work->rotation[1];
    } else {
        // With the flag set the turn strengthens with forward speed: at twice walkSpeed the rate
        // is 8192, so a g.z of 0.1 steps by about 819.
        const float rate = (work->flags & 0x100) ? 4096.0f * cw->localVelocity.x / ph.walkSpeed : 2048.0f;
        view->angles[1] = StepAngleToward(RunFallLine(work, g), static_cast<Angle>(std::fabs(g.z) * rate), view->angles[1]);
    }
    PlayerTurnHeadingQuick(work, cw, view->angles[1]);
}
