// The speed family's exits from rides: the rail grind, the hang ride, the
// trick jumps off rail switches and ramps (with their score at the landing)
// and the board with its own jumps and trick jumps.
#include "src/figure/tavik/TavikInternal.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/misc/Misc.h"
#include "src/set/SetStatus.h"

#include <cmath>

namespace {

// Holds one player's four work pointers for the length of one TavikRideActions call, so the checks
// below can pass them on together. It owns none of them and keeps no state between frames.
struct TavikRider {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
    TavikWork* tw;

    int Forced() { return TavikForcedAction(work, velocity, cw, tw); }
    int ForcedBoard() { return TavikForcedActionBoard(work, velocity, cw, tw); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, cw); }
    bool Grounded() const { return TavikGrounded(work); }
    bool Controlled() const { return !(work->flags & PlayerStatusNoControl); }
    // Button state is read for players 0 and 1 alone. A different player number reads as not
    // pressed and does not index the arrays.
    bool JumpReleased() const {
        const int p = cw->playerNumber;
        return (p == 0 || p == 1) && ::JumpReleased[p];
    }
    bool JumpHeld() const {
        const int p = cw->playerNumber;
        return (p == 0 || p == 1) && ::JumpHeld[p];
    }
    // The action changes first and the motion row second, so the row passed in here is the last
    // one set.
    void Go(int action, int row) {
        TavikSetAction(work, action);
        TavikRow(cw, row);
    }
    // Raises a slow rider to jogSpeed and leaves a faster one alone. Exits use it so a jump from
    // near standstill still carries forward.
    void AtLeastJog() {
        if (cw->localVelocity.x < cw->physics.jogSpeed) cw->localVelocity.x = cw->physics.jogSpeed;
    }
    // Pink and metal are told apart by model kind, the rest by characterId, where 0 takes 0x2001
    // and the others 0x2000.
    void JumpOffSound() {
        TavikSound(work, cw->modelKind == TavikKindPink    ? 0x2014
                         : cw->modelKind == TavikKindMetal ? 0x2017
                         : cw->characterId == 0            ? 0x2001
                                                           : 0x2000);
    }
};

// The score a trick jump's band earns at the landing (none for a used ramp or switch).
void TavikTrickScore(int kind) {
    // Indexed by rampJumpKind, fastest band first: 0 earns 1000 and 2 earns 200. The values 3 (no
    // band reached) and -1 (already used) fail the range test and show nothing.
    static constexpr std::int16_t Points[3] = {1000, 500, 200};
    if (kind >= 0 && kind <= 2) TechniqueScoreShow(Points[kind]);
}

// The checks run in order of priority and the first that applies ends the call: a forced action,
// the end of the rail, a ramp, the sideways jump, the plain jump, the throw. The offer of action
// 71 comes last, when the rider stays on.
void TavikRailChecks(TavikRider& r) {
    TaskWork* work = r.work;
    CharacterWork* cw = r.cw;
    if (r.Forced()) return;
    if (!(work->flags & PlayerStatusPath)) {
        r.Go(10, 15);
        return;
    }
    if (TavikRampJump(work, cw, r.tw)) return;
    const int side = PlayerStickVsHeading(work, cw);
    // Tested ahead of TavikJumpCheck so that a press with the stick to the side leaves the rail
    // sideways before the plain jump gets its turn.
    if (r.Controlled() && TavikJumpPressed(cw) && side >= 1 && side <= 3) {
        // Off the rail to the side the stick points to, turned less the faster.
        work->flags &= ~PlayerStatusPath;
        TavikSetAction(work, 10);
        r.JumpOffSound();
        Angle stick = work->rotation[1];
        PlayerGetStickInput(work, cw, &stick);
        // The 16-bit cast picks the short way round. Stick 0x1000 against heading 0xF000 gives
        // +0x2000, a small positive turn, instead of -0xE000.
        const auto d = static_cast<std::int16_t>(stick - work->rotation[1]);
        // With 65536 units to a circle, speed 0 turns 12288 (67.5 degrees) and speed 5 turns 8288
        // (about 45.5 degrees).
        const auto turn = static_cast<Angle>(12288.0f - 800.0f * VecLength(cw->localVelocity));
        if (d > 0) work->rotation[1] += turn;
        else if (d < 0) work->rotation[1] -= turn;
        r.AtLeastJog();
        // Measured after AtLeastJog, so the raised speed counts. At speed 5 the added lift is 0.45
        // - 0.13 = 0.32; faster riders leave flatter.
        cw->localVelocity.y += 0.45f - 0.026f * VecLength(cw->localVelocity);
        // Raises the lock to 12 and keeps a longer one that is already running.
        if (cw->controlLockTimer < 12) cw->controlLockTimer = 12;
        TavikRow(cw, 15);
        return;
    }
    if (TavikJumpCheck(work, cw)) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    // Row 112 turns the heading by minus a quarter circle and row 113 by plus a quarter. With
    // another row the rider leaves along the present heading.
    if (r.tw->chargeFrames > 120) {
        // Thrown off to the side it leaned to.
        const int row = cw->motion.currentRow;
        if (row == 112) work->rotation[1] -= 0x4000;
        else if (row == 113) work->rotation[1] += 0x4000;
        // The velocity record keeps its own heading, which has to match the new one.
        PlayerVelocityOf(r.velocity)->angles[1] = work->rotation[1];
        r.AtLeastJog();
        r.Go(10, 15);
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (!TavikActionHeld(cw)) TavikOffer(cw, 71);
}

// Both ways off, losing the path and jumping, go to action 10 and then call TavikShiftDown. The
// jump sets the vertical speed to -1.5 outright, so the rider drops instead of rising.
void TavikHangRideChecks(TavikRider& r) {
    TaskWork* work = r.work;
    if (r.Forced()) return;
    if (!(work->flags & PlayerStatusPath)) {
        r.Go(10, 15);
        TavikShiftDown(work);
        return;
    }
    if (!r.Controlled() || !TavikJumpPressed(r.cw)) return;
    work->flags &= ~PlayerStatusPath;
    TavikSetAction(work, 10);
    r.JumpOffSound();
    r.AtLeastJog();
    r.cw->localVelocity.y = -1.5f;
    TavikRow(r.cw, 15);
    TavikShiftDown(work);
}

// Waits in the air until the ground is touched. A forced action also ends the camera motion, but
// it earns no score.
void TavikTrickJumpChecks(TavikRider& r) {
    const int player = r.cw->playerNumber;
    if (r.Forced()) {
        CameraEndMotion(player);
        return;
    }
    if (!r.Grounded()) return;
    // Read before TavikLanding, which moves the player to another action and would lose the
    // difference between 73 and 75.
    const bool rail = r.work->mode == 73;
    if (TavikLanding(r.work, r.velocity, r.cw) == 2) {
        VibRequest(player, 0, 15, 6);
        TavikRow(r.cw, 17);
        if (rail) {
            TavikSetAction(r.work, 0);
            r.cw->idleCounter = 0;
        }
    }
    CameraEndMotion(player);
    TavikTrickScore(r.tw->rampJumpKind);
}

// ---- The board ---------------------------------------------------------------------------------

void TavikBoardLanding(TavikRider& r, int volume) {
    r.Go(76, 121);
    r.cw->motion.frame = 0.0f;
    // A landing at 0.2, or one moving backward, rolls on at 1.0, while 0.5 stays 0.5. The board
    // therefore keeps moving after each landing.
    if (r.cw->localVelocity.x <= 0.3f) r.cw->localVelocity.x = 1.0f;
    TavikTargetTilt(r.work, r.velocity);
    const int stage = TavikStage();
    if (stage == 13 || stage == 52) {
        const float at[3] = {r.work->position.x, r.work->position.y, r.work->position.z};
        SeRequestAt(0, at, r.work, 1, volume);
    }
    VibRequest(r.cw->playerNumber, 0, 15, 6);
}

// The push of the object stood on: this player's row of its third work record.
const float* TavikObjectPush(const CharacterWork* cw) {
    // The result points into the object's own record, so it is for immediate use. Null means there
    // is no push.
    const Task* ground = cw->groundObject;
    if (!ground || !ground->extraWork || cw->playerNumber < 0) return nullptr;
    // Rows are seven floats apart and the push starts at float 4: player 0 reads floats 4 to 6,
    // player 1 reads 11 to 13.
    return reinterpret_cast<const float*>(ground->extraWork) + 7 * cw->playerNumber + 4;
}

// Runs at the end of TavikBoardJump and overrides its action, row and push. Action 81 is set first
// and falls back to 80 when the speed reaches no band.
void TavikRampLaunch(TavikRider& r, const Task* ramp) {
    CharacterWork* cw = r.cw;
    TavikSetAction(r.work, 81);
    const float speed = cw->localVelocity.x;
    const float rush = cw->physics.rushSpeed;
    // Below rushSpeed the forward part is a fixed 2.4. At rushSpeed + 1 it is 1.0, and from
    // rushSpeed + 2.4 upward it is 0, leaving the 0.7 lift alone.
    const float z = speed < rush ? 2.4f : speed < rush + 2.4f ? speed - rush : 0.0f;
    const TaskWork* rw = ramp->work;
    KwMatrix m = kwIdentityMatrix();
    if (rw->rotation[2]) kwRotateMatrixZ(&m, rw->rotation[2]);
    if (rw->rotation[1]) kwRotateMatrixY(&m, rw->rotation[1]);
    if (rw->rotation[0]) kwRotateMatrixX(&m, rw->rotation[0]);
    const KwVector launch = {0.0f, 0.7f, z}, ahead = {0.0f, 0.0f, 1.0f}, upward = {0.0f, 1.0f, 0.0f};
    KwVector v{}, f{}, u{};
    kwTransformVector(&launch, &v, &m);
    kwTransformVector(&ahead, &f, &m);
    kwTransformVector(&upward, &u, &m);
    const auto angle = [](double radians) { return static_cast<Angle>(radians * kAnglePerRadian); };
    // Pitch and roll come from how the ramp's up axis leans along z and x, the heading from its
    // forward axis, so the rider lines up with the ramp.
    PlayerSetRotation(cw->playerNumber, angle(std::asin(u.z)), angle(std::atan2(f.x, f.z)), angle(-std::asin(u.x)));
    PlayerSetAccel(cw->playerNumber, v.x, v.y, v.z);
    struct Band {
        float above;
        int lead, rival, pink, metal;
        int leadVoice, rivalVoice, pinkVoice;
    };
    static constexpr Band Bands[3] = {{6.854f, 142, 135, 141, 138, 0x609, 0x608, 0xA72},
                                      {5.06f, 143, 134, 140, 137, 0x607, 0x606, 0xA72},
                                      {3.22f, 144, 133, 139, 136, 0x605, 0x604, 0xA72}};
    // Takes the first band the speed is strictly above. Speed 6.0 misses 6.854 but beats 5.06,
    // giving band 1 and 500 points; exactly 3.22 gives 3, the plain jump.
    int band = 0;
    while (band < 3 && !(speed > Bands[band].above)) ++band;
    r.tw->rampJumpKind = static_cast<std::int8_t>(band);
    if (band == 3) {
        r.Go(80, 127);
    } else {
        const Band& b = Bands[band];
        TavikRow(cw, TavikByKind(cw, b.lead, b.rival, b.pink, b.metal));
        if (const int voice = TavikByKind(cw, b.leadVoice, b.rivalVoice, b.pinkVoice, 0)) VoiceRequest(2, voice);
    }
    // Done last so it replaces the band: a ramp whose state is set still plays the trick, but the
    // landing earns nothing.
    if (ramp->setStatus && ramp->setStatus->state) r.tw->rampJumpKind = -1;
}

void TavikBoardJump(TavikRider& r) {
    CharacterWork* cw = r.cw;
    r.Go(80, 127);
    cw->localVelocity.y = cw->physics.jumpSpeed;
    if (cw->localVelocity.x < cw->physics.runSpeed) cw->localVelocity.x += cw->physics.walkSpeed;
    if (const float* push = TavikObjectPush(cw)) {
        PlayerSetAccel(cw->playerNumber, push[0], push[1], push[2]);
        const Task* ground = cw->groundObject;
        // Reached only when the object has a push record. The plain jump is already complete here,
        // so the launch can override parts of it.
        if (ground->work && ground->work->objectClass == 24) TavikRampLaunch(r, ground);
    }
    r.work->flags &= ~0x2;
    cw->jumpHoldCounter = 0;
}

// The carve to the side the stick points to.
int TavikCarveRow(TavikRider& r) {
    // Starts from the heading, so a stick read that leaves it unchanged gives a difference of 0
    // and row 125.
    Angle stick = r.work->rotation[1];
    PlayerGetStickInput(r.work, r.cw, &stick);
    return static_cast<std::int16_t>(stick - r.work->rotation[1]) > 0 ? 126 : 125;
}

bool TavikBoardLeftGround(TavikRider& r) {
    if (!r.LeftGround()) return false;
    r.Go(79, 129);
    return true;
}

// Action 76 jumps when the button is pressed, 77 and 78 when it is released. Each case returns
// after a change, so a frame makes at most one transition here.
void TavikBoardChecks(TavikRider& r) {
    TaskWork* work = r.work;
    CharacterWork* cw = r.cw;
    if (r.ForcedBoard()) return;
    switch (work->mode) {
    case 76:
        if (TavikBoardLeftGround(r)) return;
        if (TavikJumpPressed(cw)) return TavikBoardJump(r);
        if (TavikActionHeld(cw)) r.Go(78, TavikCarveRow(r));
        else TavikOffer(cw, 78);
        return;
    case 77:
        if (TavikBoardLeftGround(r)) return;
        if (r.JumpReleased()) return TavikBoardJump(r);
        if (!r.JumpHeld() && !TavikActionHeld(cw)) {
            TavikSetAction(work, 76);
            return;
        }
        if (PlayerStickReversed(work, cw) && cw->localVelocity.x >= cw->physics.walkSpeed) r.Go(78, TavikCarveRow(r));
        return;
    case 78:
        if (TavikBoardLeftGround(r)) return;
        // Same jump as TavikBoardJump, but without the ramp launch and with the jump-off sound. A
        // class 24 object gives just its push here.
        if (r.JumpReleased()) {
            r.Go(80, 127);
            cw->localVelocity.y = cw->physics.jumpSpeed;
            if (cw->localVelocity.x < cw->physics.runSpeed) cw->localVelocity.x += cw->physics.walkSpeed;
            if (const float* push = TavikObjectPush(cw)) PlayerSetAccel(cw->playerNumber, push[0], push[1], push[2]);
            work->flags &= ~0x2;
            cw->jumpHoldCounter = 0;
            r.JumpOffSound();
            return;
        }
        if (TavikActionHeld(cw)) return;
        r.Go(76, 121);
        cw->motion.frame = 0.0f;
        return;
    case 79:
        if (!r.Grounded()) return;
        TavikSound(work, TavikByKind(cw, 0x2003, 0x2003, 0x2016, 0x201A));
        return TavikBoardLanding(r, 0);
    case 80:
        if (r.Grounded()) return TavikBoardLanding(r, -10);
        // Swaps to the falling row once the rise is over. The test for row 127 stops the request
        // from repeating when 128 is playing.
        if (cw->localVelocity.y <= 0.0f && cw->motion.currentRow == 127) TavikRow(cw, 128);
        return;
    case 81:
        if (!r.Grounded()) return;
        TavikTrickScore(r.tw->rampJumpKind);
        return TavikBoardLanding(r, 0);
    case 82: {
        const int row = cw->motion.requestedRow;
        if (row == 131 || row == 132) return;
        r.Go(76, 121);
        cw->motion.frame = 0.0f;
        return;
    }
    default:
        return;
    }
}

} // namespace

// Returns 1 for each ride action, even if nothing changed this frame, and 0 for an action that is
// not handled here.
int TavikRideActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    TavikRider r{work, velocity, cw, tw};
    switch (work->mode) {
    case 71: TavikRailChecks(r); break;
    case 72: TavikHangRideChecks(r); break;
    case 73: case 75: TavikTrickJumpChecks(r); break;
    case 76: case 77: case 78: case 79: case 80: case 81: case 82: TavikBoardChecks(r); break;
    default: return 0;
    }
    return 1;
}
