// The movement of the on-foot actions the sidekick and the villain share (the
// ends of the steps are the player core's); his own actions move through his style.
#include "src/figure/tavik/OnFoot.h"

#include "src/c_colli/Collision.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Back into the run from a brake turn (row 27) gives the walk speed once; a
// head-on wall is the crash.
void OnFootRunOn(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style) {
    const PlayerMotionState& m = cw->motion;
    if (m.previousRow == 27 && m.currentRow != 27) cw->localVelocity.x += cw->physics.walkSpeed;
    PlayerRunAccel(work, velocity, cw);
    PlayerApplyAccel(work, cw, velocity);
    // A head-on stop returns before the local velocity is updated from the move, so the reversed
    // speed set by OnFootWallBump stands.
    if (PlayerMoveCollide(work, velocity, cw) == PlayerContactStopped) {
        OnFootWallBump(work, cw, style);
        return;
    }
    PlayerUpdateLocalVelocity(work, velocity, cw);
    PlayerRunMotionBySpeed(work, cw);
}

// Out of the water: once the motion has ended, the body rises toward the
// surface by at most 0.4 an update.
void OnFootRise(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const CollisionShape* body = work->collision ? &work->collision->shapes[0] : nullptr;
    // The rise stays zero unless the motion has ended, a body shape exists below the surface and
    // water flag 0x2 is set. With the surface at 10.0, a centre at 9.8 rises by 0.2 and one at 5.0
    // by the limit of 0.4.
    float up = 0.0f;
    if ((cw->motion.motionFlags & PlayerMotionEnded) && body && body->centre.y < cw->waterSurfaceHeight &&
        (cw->waterFlags & 0x2))
        up = std::fmin(cw->waterSurfaceHeight - body->centre.y, 0.4f);
    // The vertical speed is replaced, not added to, so the rise can't build up from one update to
    // the next.
    cw->localVelocity.y = up;
    PlayerAirTiltToGravity(work, cw);
    PlayerMoveEndFriction(work, velocity, cw);
}

} // namespace

void OnFootRunStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerRunControl(work, velocity, cw);
    PlayerRunAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}

void OnFootWallBump(TaskWork* work, CharacterWork* cw, const OnFootStyle& style) {
    style.crash(work, cw);
    cw->localVelocity.x *= -0.3f;
    cw->localVelocity.z *= -0.3f;
}

// A case that returns has done the whole move. Modes without a case go on to the style's own move
// and then to the shared carrying move.
void OnFootMoveStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style) {
    switch (work->mode) {
    case 0:
        OnFootRunStep(work, velocity, cw);
        PlayerStandMotion(work, velocity, cw);
        return;
    case 1: OnFootRunOn(work, velocity, cw, style); return;
    case 2:
        // Without control the player's forward acceleration is skipped, but the steps after it
        // still carry him along the path.
        if (!(work->flags & PlayerStatusNoControl)) PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        PlayerRunMotionBySpeed(work, cw);
        return;
    case 6: case 28: case 29: PlayerMoveEndAir(work, velocity, cw, true); return;
    case 7: case 30: PlayerMoveEndAirControl(work, velocity, cw); return;
    case 8: case 31:
        // Below the rise limit the player can steer in the air; at or above it the move ends as on
        // a slope.
        if (cw->localVelocity.y < cw->physics.riseSpeedLimit) PlayerMoveEndAirControl(work, velocity, cw);
        else PlayerMoveEndSlope(work, velocity, cw);
        return;
    case 9:
        PlayerGravityAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        return;
    case 10:
        PlayerAirTiltToGravity(work, cw);
        // Row 74 falls by gravity alone. Other rows try the landing spot first, and air control is
        // used when that returns zero.
        if (cw->motion.requestedRow == 74) PlayerGravityAccel(work, velocity, cw);
        else if (!PlayerAimAtLandingSpot(work, velocity, cw)) PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        return;
    case 12: case 15: case 16: case 27: case 38: case 42: case 53: PlayerMoveEndFriction(work, velocity, cw); return;
    case 14:
        // Row 19 is slowed by friction with no push; the other rows push the object. The push
        // sound needs a nonzero id in the style and row 19 as the row before.
        if (cw->motion.requestedRow == 19) {
            PlayerFrictionAccel(work, velocity, cw);
        } else {
            PlayerPushObjectAccel(work, velocity, cw);
            PlayerCheckHoldable(work, cw);
            if (style.pushSound && cw->motion.previousRow == 19) {
                const float at[3] = {work->position.x, work->position.y, work->position.z};
                SeRequestAt(style.pushSound, at, work, 1, 0);
            }
        }
        PlayerMoveEndPush(work, velocity, cw);
        return;
    case 17:
        PlayerRunControl(work, velocity, cw);
        PlayerMoveEndSlope(work, velocity, cw);
        return;
    case 19: case 20: case 41: case 43: case 49: PlayerMoveEndSlope(work, velocity, cw); return;
    case 55: OnFootRise(work, velocity, cw); return;
    case 57:
        // Touching the ground changes the row but not the mode, so the friction move goes on under
        // mode 57.
        if (OnFootGrounded(work)) OnFootRow(cw, 59);
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        return;
    case 58: VorbexFreeMove(work, velocity, cw); return;
    default: break;
    }
    // The style may have no move of its own. A nonzero result means it handled the mode, and the
    // carrying move must then not run as well.
    if (style.ownMove && style.ownMove(work, velocity, cw)) return;
    // The carrying actions (21 to 23, 25, 26, 32 to 35, 44) move as every character's do.
    TavikCarryMove(work, velocity, cw, style.heldPushPerFrame);
}
