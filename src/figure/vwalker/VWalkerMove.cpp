// The walkers' movement step of each action, the hover lift and the footsteps.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"

#include <algorithm>
#include <cmath>

namespace {

// The sidekick's walker in costume 1 gets a push in the stick's direction.
void WalkerCostumePush(TaskWork* work, WalkerWork* ww) {
    // Other kinds and costumes leave at once, so both movement steps that call this, walking and
    // hovering, can do so without testing the kind first.
    if (ww->modelKind != WalkerKindRusko || ww->costume != 1) return;
    Angle heading = 0;
    float strength = 0.0f;
    // The push needs a stick tilt above 0.97, practically full; a half-tilted stick leaves the
    // velocity alone.
    if (!PlayerGetStickInput(work, ww, &heading, &strength) || strength <= 0.97f) return;
    VelocityWork* velocity = PlayerVelocityWorks[ww->playerNumber & 7];
    if (!velocity) return;
    // A full turn is 65536 units, so a heading of 16384 becomes about 1.571 radians and the push
    // of 0.25 goes entirely along +z.
    const float a = static_cast<float>(heading) * (2.0f * 3.14159265f / 65536.0f);
    KwVector v = VecAdd(PlayerVelocityOf(velocity)->velocity, {0.25f * std::cos(a), 0.0f, 0.25f * std::sin(a)});
    // This brake is soft, not a clamp: with a topSpeed of 9, a length of 10 drops to 9.8 and stays
    // over the limit for now. The length includes y, so a fast fall triggers it too, and the
    // scaling slows all three axes.
    if (VecLength(v) > ww->physics.topSpeed) v = VecScale(v, 0.98f);
    PlayerSetVelocity(ww->playerNumber, v.x, v.y, v.z);
}

// The window includes its start and excludes its end, so an advance of zero makes it empty.
bool WalkerInWindow(float frame, float from, float to) { return frame >= from && frame < to; }

} // namespace

void WalkerFootsteps(TaskWork* work, WalkerWork* ww) {
    // Leaving here does not touch footstepLatch, so a latch set before a jump or a stop is still
    // set when walking resumes.
    if (!(work->flags & PlayerStatusGround) || ww->localVelocity.x < 0.1f) return;
    const MotionLinkRow* row = PlayerMotionRow(&ww->motion, ww->motion.currentRow);
    if (!row) return;
    // The window is as wide as the advance worked out from speed and row, so a fast walk cannot
    // easily step over it between two frames.
    const float advance = ww->localVelocity.x * row->speed;
    const float cycle = static_cast<float>(PlayerMotionFrames(row));
    const float start = ww->characterId == 7 ? 24.0f : 12.0f;
    const float f = ww->motion.frame;
    // Two steps fall in each cycle. With start 12, a cycle of 40 and an advance of 2, the windows
    // are 12 to 14 and 30 to 32: the first opens at its step frame, the second closes at its own,
    // half a cycle later.
    const bool inside = WalkerInWindow(f, start, start + advance) ||
                        WalkerInWindow(f, start + cycle * 0.5f - advance, start + cycle * 0.5f);
    // The latch allows one sound per window: it is set with the sound and cleared only on a frame
    // outside both windows. Without it, a slow walk would repeat the sound on each frame spent
    // inside.
    if (!inside) {
        ww->footstepLatch = 0;
    } else if (ww->footstepLatch == 0) {
        WalkerSound(work, WalkerByKind(ww, 0x2007, 0x2007, 0x201B, 0x201E));
        ww->footstepLatch = 1;
    }
}

// Moves the walker according to work->mode. VorbWalker calls it after the action check, so a mode
// chosen there moves by its own rule in the same frame, and before PlayerMotionUpdate, so rows
// requested here are already in place for that call.
void WalkerMoveStep(TaskWork* work, VelocityWork* velocity, WalkerWork* ww) {
    CharacterWork* cw = ww;
    const PlayerPhysics& ph = ww->physics;
    PlayerVelocityView* v = PlayerVelocityOf(velocity);
    switch (work->mode) {
    case 0:
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        // VorbWalker clears lockOnActive every frame, so a set value dates from this frame. Row 17
        // then gives way to row 0, except on the dark walker.
        if (ww->motion.requestedRow == 17 && ww->lockOnActive && !WalkerIsDark(ww)) WalkerRow(ww, 0);
        PlayerStandMotion(work, velocity, cw);
        break;
    case 1: {
        // Coming out of row 27, the turn started in case 12, walkSpeed is added to the forward
        // speed before the acceleration is worked out.
        if (ww->motion.previousRow == 27 && ww->motion.currentRow != 27) ww->localVelocity.x += ph.walkSpeed;
        WalkerCostumePush(work, ww);
        // Measured after the costume push and before acceleration, so the jets compare the speed
        // on either side of the run and collision steps.
        const float before = VecLength(v->velocity);
        PlayerRunAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        if (PlayerMoveCollide(work, velocity, cw) == PlayerContactStopped) {
            WalkerSetAction(work, 16);
            WalkerRow(ww, 24);
            CrashStarCreate(ww->playerNumber);
            // The bounce keeps its strength: a forward speed of 3 becomes -3, and the vertical
            // part is untouched. PlayerUpdateLocalVelocity is left to the other branch, so the
            // reversed values are not recomputed here.
            ww->localVelocity.x = -ww->localVelocity.x;
            ww->localVelocity.z = -ww->localVelocity.z;
        } else {
            PlayerUpdateLocalVelocity(work, velocity, cw);
        }
        if (ww->motion.requestedRow != 27) {
            const float speed = ww->localVelocity.x;
            // The faster limit must be tested first. With jogSpeed 2 and rushSpeed 4, a speed of 3
            // gives row 8, 5 gives row 10, and exactly 2 still gives row 6.
            WalkerRow(ww, speed > ph.rushSpeed ? 10 : speed > ph.jogSpeed ? 8 : 6);
        }
        WalkerWalkJets(work, ww, before, VecLength(v->velocity));
        WalkerFootsteps(work, ww);
        break;
    }
    case 2:
        // Without control only the new acceleration is skipped; the walker still moves on and
        // follows the path.
        if (!(work->flags & PlayerStatusNoControl)) PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        break;
    case 6: PlayerMoveEndAir(work, velocity, cw, true); break;
    case 7:
        PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 8:
        // Air control is used only below riseSpeedLimit; a walker thrown upward at that speed or
        // faster gets the slope friction rule instead.
        if (ww->localVelocity.y < ph.riseSpeedLimit) PlayerAirControlAccel(work, velocity, cw);
        else PlayerSlopeFrictionAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 10:
        if (ww->motion.requestedRow == 74) {
            PlayerAirTiltToGravity(work, cw);
            PlayerGravityAccel(work, velocity, cw);
            PlayerMoveEnd(work, velocity, cw);
        } else {
            PlayerMoveEndAir(work, velocity, cw, true);
        }
        break;
    case 12:
        PlayerMoveEndFriction(work, velocity, cw);
        // Braking turns into a reversal once the walker is slow enough and the stick points back.
        // The dark walker must have stopped entirely, while the others may still be moving at just
        // under walkSpeed.
        if ((WalkerIsDark(ww) ? ww->localVelocity.x <= 0.0f : ww->localVelocity.x < ph.walkSpeed) &&
            PlayerStickReversed(work, cw)) {
            WalkerSetAction(work, 1);
            WalkerRow(ww, 27);
            PlayerRunControl(work, velocity, cw);
            // The copy follows PlayerRunControl, so the body takes the yaw as that call leaves it.
            work->rotation[1] = v->angles[1];
        }
        break;
    case 15:
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 16: case 38: case 42: case 53: case 61: case 62: case 63: case 64:
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 17:
        PlayerTurnDownhill(cw, work, velocity);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 55: {
        const CollisionShape* body = work->collision ? &work->collision->shapes[0] : nullptr;
        // The gap is measured from the body shape's centre, which VorbWalker places after this
        // step, so it is the previous frame's centre. Without a collision record the position
        // serves instead.
        const float rise = ww->waterSurfaceHeight - (body ? body->centre.y : work->position.y);
        if ((ww->motion.motionFlags & PlayerMotionEnded) && rise > 0.0f && (ww->waterFlags & 0x2))
            ww->localVelocity.y = std::min(rise, 0.4f);
        else
            ww->localVelocity.y = 0.0f;
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    }
    case 56:
        PlayerAirTiltToGravity(work, cw);
        if (ww->motion.currentRow == 138 || ww->motion.currentRow == 189) PlayerSteerAtSpeed(work, velocity, cw);
        else PlayerHoverControlAccel(work, velocity, cw);
        // Forward speed is held within half a unit either way before the move, whichever steering
        // call ran above.
        ww->localVelocity.x = std::clamp(ww->localVelocity.x, -0.5f, 0.5f);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 57:
        if (WalkerGrounded(work)) WalkerRow(ww, 60);
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 58: {
        // In this mode the position is written directly, with no acceleration or collision call;
        // this button stores the place reached as the start position.
        if (WalkerPadPressed(ww) & 0x2u) PlayerSetStartPos(ww->playerNumber);
        const std::uint32_t held = WalkerPadHeld(ww);
        Angle heading = 0;
        float strength = 0.0f;
        PlayerGetStickInput(work, ww, &heading, &strength);
        // The stick's axes on the pad's -127..127 scale.
        const float a = static_cast<float>(StickAngle[ww->playerNumber & 1]) * (2.0f * 3.14159265f / 65536.0f);
        // Both axes get a dead zone of 14 out of 127: a strength of 0.1 reaches at most 12.7 and
        // is ignored. Beyond it, strength no longer matters, since each step is a fixed 5 units.
        const float sx = std::cos(a) * StickStrength[ww->playerNumber & 1] * 127.0f;
        const float sy = std::sin(a) * StickStrength[ww->playerNumber & 1] * 127.0f;
        // While this button is held the stick moves the walker only up or down, with a positive sy
        // lowering it.
        if (held & 0x400u) {
            if (std::fabs(sy) > 14.0f) work->position.y += sy > 0.0f ? -5.0f : 5.0f;
        } else if (std::fabs(sx) > 14.0f || std::fabs(sy) > 14.0f) {
            const float h = static_cast<float>(heading) * (2.0f * 3.14159265f / 65536.0f);
            work->position.x += 5.0f * std::cos(h);
            work->position.z += 5.0f * std::sin(h);
        }
        break;
    }
    case 60: {
        const int stage = WalkerStage();
        if ((stage == 43 || stage == 53) && ww->hoverBaseHeight > WalkerNoHoverLift) {
            // The lift reaches 120 units above the base: from a base of 100 it works up to 220.
            // Past that the base is reset, which fails the test above and ends the lift until a
            // new base is set.
            if (work->position.y - ww->hoverBaseHeight <= 120.0f) {
                if (ww->localVelocity.y < 1.5f) {
                    v->push.y = 1.15f * ph.weight;
                    const float at[3] = {work->position.x, work->position.y, work->position.z};
                    SeRequestAtTimed(9, at, work, 2, 127, 20);
                }
            } else {
                ww->hoverBaseHeight = WalkerNoHoverLift;
            }
        }
        WalkerCostumePush(work, ww);
        PlayerAirTiltToGravity(work, cw);
        PlayerAirControlAccel(work, velocity, cw);
        // Only sinking is limited: -2 becomes -0.35 while a rise passes unchanged. It has to come
        // before PlayerMoveEnd to affect this frame's move.
        if (ww->localVelocity.y < -0.35f) ww->localVelocity.y = -0.35f;
        PlayerMoveEnd(work, velocity, cw);
        WalkerHoverJets(work, ww);
        SeLoop(0x2009, work, 0);
        break;
    }
    case 65:
        PlayerSteerSlow(work, velocity, cw);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 67:
        PlayerAirDragAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    default:
        break;
    }
}
