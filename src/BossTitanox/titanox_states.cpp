// The Titanox's action states of both fights: the opening wait, idle,
// follow, aiming, the double stamps, the turns, the sweep of the weakened
// boss and the defeat. The motion rows come from the body's motion table;
// the second fight's few differences follow the record's fight flag.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/boss/BossWork.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>
#include <cstdlib>

// Chooses and plays the boss's actions, with one function per state. Idle and follow weigh the
// player's angle, the attack wait and the health against its threshold, then request a turn, an
// aim or the sweep; aiming leads on to a stamp, and the attacks and turns end in idle. A state
// moves on by writing requestedState, and the longer ones step through subState, which must be 0
// on entry, by watching the motion row and frame. They share the record in TitanoxCurrentWork,
// which must be set before a state runs.
const std::int32_t TitanoxStampPrevStart[4] = {2, 7, 12, 12}, TitanoxStampPrevHit1[4] = {3, 8, 13, 13},
                   TitanoxStampPrevMid[4] = {4, 9, 14, 14}, TitanoxStampPrevHit2[4] = {5, 10, 15, 15},
                   TitanoxStampPrevEnd[4] = {6, 11, 16, 16}, TitanoxStampNextStart[4] = {17, 22, 27, 27},
                   TitanoxStampNextHit1[4] = {18, 23, 28, 28}, TitanoxStampNextMid[4] = {19, 24, 29, 29},
                   TitanoxStampNextHit2[4] = {20, 25, 30, 30}, TitanoxStampNextEnd[4] = {21, 26, 31, 31},
                   TitanoxSweepStart[4] = {32, 36, 40, 40}, TitanoxSweepSides[4] = {33, 37, 41, 41},
                   TitanoxSweepCentre[4] = {34, 38, 42, 42}, TitanoxSweepEnd[4] = {35, 39, 43, 43};
// The first index is the place in the turn, the second the phase: phase 1 of the negative turn
// plays 47, 48, 49. Columns 2 and 3 are equal here and in the tables above, so state 3 plays the
// rows of state 2.
const std::int32_t TitanoxTurnNeg[3][4] = {{44, 47, 50, 50}, {45, 48, 51, 51}, {46, 49, 52, 52}};
const std::int32_t TitanoxTurnPos[3][4] = {{53, 56, 59, 59}, {54, 57, 60, 60}, {55, 58, 61, 61}};

namespace {

constexpr std::uint32_t IntroButtons = 0x2 | 0x4 | 0x200 | 0x400;

MotionCtrl* Motion(Task* t) {
    BossWork* b = BossWorkOf(t);
    return b ? b->motion : nullptr;
}
// False without a motion record, as RowIs is, while Frame gives 0; a state that waits on them then
// stays where it is.
bool AtEnd(Task* t) {
    const MotionCtrl* m = Motion(t);
    return m && (m->flags & kMotionCtrlEnd);
}
bool RowIs(Task* t, std::int32_t row) {
    const MotionCtrl* m = Motion(t);
    return m && m->currentRow == row;
}
float Frame(Task* t) {
    const MotionCtrl* m = Motion(t);
    return m ? m->frame : 0.0f;
}
// The sound window: the frame within one step from f.
bool Window(Task* t, float f) {
    const MotionCtrl* m = Motion(t);
    // The window is as wide as one advance of the frame, so a row playing past f meets it once.
    // With f 12 and speed 0.5 it covers 12.0 up to but not including 12.5.
    const float step = m && m->speed > 0.0f ? m->speed : 1.0f;
    return m && f <= m->frame && m->frame < f + step;
}
// Rows change at once: the states test the row they asked for on the next frame.
void Row(Task* t, std::int32_t row) {
    if (MotionCtrl* m = Motion(t)) SetMotionCtrlRow(m, row);
}
void RowNow(Task* t, std::int32_t row) {
    if (MotionCtrl* m = Motion(t)) SetMotionCtrlRow(m, row);
}
// Keeps a platform state within the four columns of the row tables.
std::int32_t Phase(std::int32_t p) { return p < 0 ? 0 : (p > 3 ? 3 : p); }
void Request(TitanoxWork* w, std::int32_t state, std::int32_t turnMode) {
    w->requestedState = state;
    TitanoxSetTurnMode(turnMode);
    w->bobCounter = 0;
}
void BackToIdle(Task* t, TitanoxWork* w) {
    // StateIdle measures half the attack wait with this counter, so it has to start afresh after
    // an attack.
    w->frameCounter = 0;
    w->requestedState = 1;
    Row(t, 1);
}
// The second fight blends to the first turn row at once; the first fight's
// turn state picks its own rows.
void TurningRequest(TitanoxWork* w) {
    // An angle of exactly 0 takes the negative turn.
    const bool positive = TitanoxAngleToPlayer() > 0;
    w->requestedState = positive ? 8 : 7;
    // StateTurnE waits for this row to end but never asks for it; without this request the second
    // fight's turn would stay in subState 1.
    if (w->fight)
        if (MotionCtrl* m = Motion(TitanoxBossTask)) RequestMotionCtrlChange(m, positive ? TitanoxTurnPos[0][0] : TitanoxTurnNeg[0][0]);
}
std::int32_t Abs16(std::int32_t v) { return std::abs(TitanoxSigned16(v)); }

// Aim at the previous or the next platform from idle or follow.
void Aim(TitanoxWork* w) {
    if (TitanoxPlayerFacesAway()) Request(w, 4, 2);
    else Request(w, 3, 1);
}

// Decides only when the idle row has reached its end. With an attack ready, an angle of -20000
// requests the negative turn, even with the player near; 12000 requests follow; 5000 leads to an
// aim while health is above the threshold and to follow once it is not. A near player within 16384
// gets no request.
void StateIdle(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (AtEnd(t)) {
        if (TitanoxAttackReady()) {
            const std::int32_t a = TitanoxAngleToPlayer();
            if (std::abs(a) >= 16384) TurningRequest(w);
            else if (TitanoxPlayerNear()) {
            } else if (std::abs(a) >= 10240 || w->health <= w->threshold) Request(w, 2, 0);
            else Aim(w);
        } else if (w->frameCounter > w->attackWait / 2 && !TitanoxPlayerNear()) {
            Request(w, 2, 0);
        }
    }
    // Comes last, so that with health gone its request for the defeat replaces whatever was
    // requested above.
    TitanoxDefeatCheck(t);
}

void StateFollow(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    const std::int32_t a = TitanoxAngleToPlayer();
    TitanoxTurnStep();
    if (TitanoxAttackReady()) {
        if (std::abs(a) >= 16384) {
            TurningRequest(w);
        } else if (w->health > w->threshold) {
            // From 10240 up to 16384 nothing is requested, and the boss keeps turning until the
            // angle is small enough.
            if (std::abs(a) < 10240) Aim(w);
        } else if (std::abs(a) < 4096) {
            // The order matters: the kind is worked out from the picked target, and the start row
            // from the kind. StateSweep then works with both.
            TitanoxPickPlatform(0);
            w->platformKind = TitanoxPlatformNeighbourMinState(w->targetIndex);
            w->requestedState = 9;
            w->turnMode = 3;
            Row(t, TitanoxSweepStart[Phase(w->platformKind)]);
        }
    } else if (TitanoxPlayerNear()) {
        w->requestedState = 1;
        w->turnMode = 4;
    }
    TitanoxDefeatCheck(t);
}

// Turns toward a platform beside the player's sector until the facing is within 4096 of the target
// angle, then starts the stamp. A player who gets 16384 or more to the side ends the aim in a turn
// instead.
void StateAim(Task* t, bool next) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (std::abs(TitanoxAngleToPlayer()) >= 16384) {
        TurningRequest(w);
        TitanoxDefeatCheck(t);
        return;
    }
    std::int32_t p = TitanoxPlayerSector();
    // Adding 11 steps back by one in the ring of 12 without going negative: sector 0 gives 11.
    // Aiming starts only above the threshold, but health may fall to it meanwhile; the player's
    // own sector is then the target.
    if (w->health > w->threshold) p = next ? (p + 1) % 12 : (p + 11) % 12;
    w->targetIndex = p;
    w->targetAngle = w->health > w->threshold ? TitanoxTargetAngleRelative(next ? 1 : 0) : TitanoxPlatformAngle(p);
    TitanoxTurnStep();
    if (Abs16(w->targetAngle - w->facing) < 4096) {
        const std::int32_t s = TitanoxPlatformState(p);
        // Noted before the stamp, so that StateStamp keeps to one set of rows for the first hand
        // whatever the hit does to the platform.
        w->stateWords[0] = s;
        w->requestedState = next ? 6 : 5;
        Row(t, next ? TitanoxStampNextStart[Phase(s)] : TitanoxStampPrevStart[Phase(s)]);
    }
    TitanoxDefeatCheck(t);
}
void StateAimPrev(Task* t) { StateAim(t, false); }
void StateAimNext(Task* t) { StateAim(t, true); }

// One stamp of a hand on the target platform from frame 17 of the row.
void StampHit(Task* t, TitanoxWork* w, const KwVector& hand) {
    // A platform in state 3 gets neither quake nor hit; StateStamp leaves out its sound and wave
    // as well.
    if (TitanoxPlatformState(w->targetIndex) != 3) {
        TitanoxQuakeAt(&hand, 150.0f);
        if (w->fight) TitanoxEPlatformHit(w->targetIndex);
        else TitanoxPlatformHit(w->targetIndex);
    }
    (void)t;
}

void Wave(Task* t, const TitanoxWork* w, std::int32_t s) {
    if (w->fight) TitanoxEShockWaveCreate(t, s);
    else TitanoxShockWaveCreate(t, s);
}

// Stamps twice, with a different hand on each of two neighbouring platforms. SubStates 1 and 2 are
// the first stamp, 3 and 4 the pause and the change of target, 5 and 6 the second stamp, 7 and 8
// the recovery. The next variant starts with the left hand, the other with the right.
void StateStamp(Task* t, bool next) {
    TitanoxWork* w = TitanoxCurrentWork;
    const std::int32_t s = Phase(w->stateWords[0]);
    const std::int32_t s2 = Phase(w->stateWords[1]);
    const std::int32_t* hit1 = next ? TitanoxStampNextHit1 : TitanoxStampPrevHit1;
    const std::int32_t* mid = next ? TitanoxStampNextMid : TitanoxStampPrevMid;
    const std::int32_t* hit2 = next ? TitanoxStampNextHit2 : TitanoxStampPrevHit2;
    const std::int32_t* end = next ? TitanoxStampNextEnd : TitanoxStampPrevEnd;
    const KwVector& firstHand = next ? TitanoxLeftHandPoint : TitanoxRightHandPoint;
    const KwVector& secondHand = next ? TitanoxRightHandPoint : TitanoxLeftHandPoint;
    switch (w->subState) {
    case 0:
        TitanoxSound(t, 6, 25);
        w->subState = 1;
        break;
    case 1:
        TitanoxTurnStep();
        // The start row set in StateAim has to lead on to the hit row first; until then the frame
        // belongs to another row.
        if (RowIs(t, hit1[s])) {
            if (Window(t, 12.0f) && TitanoxPlatformState(w->targetIndex) != 3) TitanoxSound(t, 4, 125, 1);
            if (Frame(t) >= 17.0f) {
                StampHit(t, w, firstHand);
                w->subState = 2;
            }
        }
        break;
    case 2:
        if (AtEnd(t) && RowIs(t, hit1[s])) {
            w->subState = 3;
            w->bobCounter = 0;
            Row(t, mid[s]);
            // Uses the state noted while aiming, not the one the platform has after the hit.
            if (w->stateWords[0] != 3) {
                Wave(t, w, w->stateWords[0]);
                TitanoxSound(t, 5, 25, 2);
            }
        }
        break;
    case 3:
        ++w->bobCounter;
        w->motionHold = 1;
        if (w->bobCounter >= 31) {
            TitanoxSound(t, 6, 25);
            // Steps back toward the player's side. With the player in sector 5 and health above
            // the threshold, the next variant stamps 6 and then 5, the other 4 and then 5.
            w->targetIndex = next ? (w->targetIndex + 11) % 12 : (w->targetIndex + 1) % 12;
            w->targetAngle = w->health <= w->threshold ? TitanoxPlatformAngle(w->targetIndex)
                                                       : TitanoxTargetAngleRelative(next ? 0 : 1);
            w->subState = 4;
        }
        break;
    case 4:
        if (AtEnd(t)) {
            // Read only now, so that it reflects the time after the first stamp. The row below
            // takes Phase of this new value because s2 was worked out before it was stored.
            w->stateWords[1] = TitanoxPlatformState(w->targetIndex);
            Row(t, hit2[Phase(w->stateWords[1])]);
            w->subState = 5;
        }
        break;
    case 5:
        TitanoxTurnStep();
        if (Window(t, 12.0f) && TitanoxPlatformState(w->targetIndex) != 3) TitanoxSound(t, 4, 125, 1);
        if (Frame(t) >= 17.0f) {
            StampHit(t, w, secondHand);
            w->subState = 6;
        }
        break;
    case 6:
        if (AtEnd(t)) {
            w->subState = 7;
            w->bobCounter = 0;
            Row(t, end[s2]);
            if (w->stateWords[1] != 3) {
                Wave(t, w, w->stateWords[1]);
                TitanoxSound(t, 5, 25, 2);
            }
        }
        break;
    case 7:
        ++w->bobCounter;
        w->motionHold = 1;
        // The fall through lets the boss go idle in this same call if the end row has already
        // finished.
        if (w->bobCounter > 120) w->subState = 8;
        [[fallthrough]];
    case 8:
        if (w->subState == 8 && AtEnd(t)) BackToIdle(t, w);
        break;
    default: break;
    }
    TitanoxDefeatCheck(t);
}
void StateStampPrev(Task* t) { StateStamp(t, false); }
void StateStampNext(Task* t) { StateStamp(t, true); }

// The first fight's turns: the rows of the ring's smallest state. The idle
// row plays on while the boss turns toward the player (a third of it, then to
// its end twice), then the three turn rows play in their chain.
// The second fight's turns: always the rows of phase 0, in four steps.
void StateTurnE(Task* t, TitanoxWork* w, const std::int32_t (*rows)[4]) {
    w->platformPhase = 0;
    switch (w->subState) {
    case 0:
        TitanoxSound(t, 6, 25);
        w->turnMode = 0;
        w->subState = 1;
        break;
    case 1:
        TitanoxTurnStep();
        if (AtEnd(t) && RowIs(t, rows[0][0])) {
            Row(t, rows[1][0]);
            w->subState = 2;
        }
        break;
    case 2:
        // No TitanoxTurnStep here: the boss turns during the first and the last row, not during
        // this middle one.
        if (TitanoxMotionInWindow(t) && GameFrameCount % 30 == 0) TitanoxSound(t, 7, 75, 3);
        if (AtEnd(t) && RowIs(t, rows[1][0])) {
            Row(t, rows[2][0]);
            w->subState = 3;
        }
        break;
    case 3:
        TitanoxTurnStep();
        if (AtEnd(t) && RowIs(t, rows[2][0])) {
            // Unlike BackToIdle, this leaves frameCounter as it is.
            w->requestedState = 1;
            Row(t, 1);
        }
        break;
    default: break;
    }
    TitanoxDefeatCheck(t);
}

void StateTurn(Task* t, bool positive) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (w->fight) {
        StateTurnE(t, w, positive ? TitanoxTurnPos : TitanoxTurnNeg);
        return;
    }
    const std::int32_t (*rows)[4] = positive ? TitanoxTurnPos : TitanoxTurnNeg;
    w->platformPhase = TitanoxPlatformsMinState();
    const std::int32_t ph = Phase(w->platformPhase);
    const MotionCtrl* m = Motion(t);
    // Rings drop from the head as the turn begins, a third through its first
    // row (faint echoes) and at that row's end (the one that pushes).
    switch (w->subState) {
    case 0:
        TitanoxHeadBurstCreate(t, 1);
        w->turnMode = 0;
        w->subState = 1;
        break;
    case 1:
        if (!TitanoxPlayerNear()) TitanoxTurnStep();
        // A third of the way counts from the row's own start: a row from frame 10 to 70 passes at
        // about frame 30.
        if (m && m->frame >= m->start + (m->end - m->start) * 0.333f) {
            TitanoxHeadBurstCreate(t, 1);
            w->subState = 2;
        }
        break;
    case 2:
    case 3:
        TitanoxTurnStep();
        if (AtEnd(t)) {
            if (w->subState == 2) TitanoxHeadBurstCreate(t, 0);
            if (w->subState == 3) {
                Row(t, rows[0][ph]);
                TitanoxSound(t, 6, 25);
            }
            // Takes 2 to 3 and 3 to 4, which is how one block serves both passes of the idle row.
            ++w->subState;
        }
        break;
    case 4:
        TitanoxTurnStep();
        if (RowIs(t, rows[1][ph]) && TitanoxMotionInWindow(t) && GameFrameCount % 30 == 0) TitanoxSound(t, 9, 75, 3);
        // Only the first turn row is set by code, so the turn counts as finished when the third of
        // the chain has ended.
        if (AtEnd(t) && RowIs(t, rows[2][ph])) {
            w->bobCounter = 0;
            w->subState = 5;
        }
        break;
    case 5:
        if (++w->bobCounter >= 120) BackToIdle(t, w);
        break;
    default: break;
    }
    TitanoxDefeatCheck(t);
}
void StateTurnNeg(Task* t) { StateTurn(t, false); }
void StateTurnPos(Task* t) { StateTurn(t, true); }

// One side stamp of the sweep: the platform when it exists with a state that
// passes; its hand's distance from player 1, or a far one.
float SweepStamp(int i, bool below, std::int32_t k, const KwVector& hand) {
    const std::int32_t s = TitanoxPlatformState(i);
    // With below set, a platform passes if its state is under k, otherwise only if it equals k.
    // 99999.9 tells the caller that nothing was stamped or that there is no player to measure
    // from.
    if (!TitanoxPlatforms[i] || (below ? s >= k : s != k)) return 99999.9f;
    if (TitanoxCurrentWork && TitanoxCurrentWork->fight) TitanoxEPlatformHit(i);
    else TitanoxPlatformHit(i);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 99999.9f;
    const float dx = hand.x - p->position.x, dy = hand.y - p->position.y, dz = hand.z - p->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Stamps from the outside in: first the platforms two away from the target, then those next to it,
// then the target itself. With target 0 these are 10 and 2, then 11 and 1, then 0. The outer pair
// is hit only where its state is below the kind, the others only where it equals the kind.
void StateSweep(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    const std::int32_t k = w->platformKind;
    const std::int32_t kk = Phase(k);
    const int p = w->targetIndex;
    switch (w->subState) {
    case 0:
        TitanoxSound(t, 6, 25);
        w->subState = 1;
        break;
    case 1:
    case 2: {
        TitanoxTurnStep();
        if (!RowIs(t, TitanoxSweepSides[kk])) break;
        const bool first = w->subState == 1;
        const int a = first ? (p + 10) % 12 : (p + 11) % 12;
        const int b = first ? (p + 2) % 12 : (p + 1) % 12;
        if (Window(t, first ? 20.0f : 24.0f)) {
            // The same test SweepStamp makes three frames later, so the sound comes only when a
            // stamp is due to land.
            const bool any = first ? (TitanoxPlatforms[a] && TitanoxPlatformState(a) < k) ||
                                         (TitanoxPlatforms[b] && TitanoxPlatformState(b) < k)
                                   : (TitanoxPlatforms[a] && TitanoxPlatformState(a) == k) ||
                                         (TitanoxPlatforms[b] && TitanoxPlatformState(b) == k);
            if (any) TitanoxSound(t, !first && w->fight ? 8 : 4, 125, 1);
        }
        if (Frame(t) >= (first ? 23.0f : 27.0f)) {
            const float d1 = SweepStamp(a, first, k, TitanoxRightHandPoint);
            const float d2 = SweepStamp(b, first, k, TitanoxLeftHandPoint);
            // One quake serves the pair, at the hand nearer to the player and at the left one on a
            // tie. A distance under 99999 means that a stamp landed.
            if (d1 < 99999.0f || d2 < 99999.0f) TitanoxQuakeAt(d2 <= d1 ? &TitanoxLeftHandPoint : &TitanoxRightHandPoint, 150.0f);
            ++w->subState;
        }
        break;
    }
    case 3:
        if (RowIs(t, TitanoxSweepCentre[kk])) {
            if (Window(t, 14.0f) && TitanoxPlatforms[p] && TitanoxPlatformState(p) == k)
                TitanoxSound(t, w->fight ? 9 : 10, 100, 3);
            if (Frame(t) >= 19.0f) {
                if (TitanoxPlatforms[p] && TitanoxPlatformState(p) == k) {
                    if (w->fight) TitanoxSound(t, 9, 100, 3);
                    // An even target breaks at once, an odd one takes a normal hit: 4 breaks, 7 is
                    // hit.
                    if (p % 2 == 0) TitanoxPlatformBreak(p);
                    else TitanoxPlatformHit(p);
                    TitanoxQuakeAt(&TitanoxHeadPoint, 150.0f);
                }
                // Moves on even when the target did not qualify, or the sweep would wait here for
                // good.
                w->subState = 4;
            }
        }
        break;
    case 4:
        // The second fight's motion leads on to the end row by itself.
        if (w->fight) break;
        if (AtEnd(t)) {
            Row(t, TitanoxSweepEnd[kk]);
            w->bobCounter = 0;
            w->subState = 5;
        }
        break;
    case 5:
        w->motionHold = 1;
        // Only the first fight gets here; it holds for 180 calls before waiting for the end of the
        // row.
        if (++w->bobCounter >= 180) w->subState = 6;
        break;
    case 6:
        if (AtEnd(t)) BackToIdle(t, w);
        break;
    default: break;
    }
    // Ends the second fight's sweep, which stays in subState 4 with nothing left to do in the
    // switch.
    if (w->fight && AtEnd(t) && RowIs(t, TitanoxSweepEnd[kk])) BackToIdle(t, w);
    TitanoxDefeatCheck(t);
}

void StateDefeat(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    // The absolute value lets the body only sink, in pulses of at most 0.25 a frame, and this goes
    // on through every subState.
    if (t->work)
        t->work->position.y -= std::fabs(kwGetCosine(static_cast<Angle>(GameFrameCount * 1024))) * 0.25f;
    switch (w->subState) {
    case 0:
        if (!w->fight) TitanoxExplosionCreate(&w->weakPoint, 5.0f, 40.0f, 120.0f);
        // Undone by TitanoxPlatformsRestore when the stage is cleared in subState 2.
        TitanoxPlatformsRaise();
        w->subState = 1;
        break;
    case 1:
        if (GameFrameCount % 40 == 0) {
            const float f = Frame(t);
            TitanoxSound(t, 1, 75 * static_cast<int>(0.6f + 0.4f * (120.0f - f) / 120.0f), 4);
        }
        if (Frame(t) > 120.0f) w->subState = 2;
        break;
    case 2:
        // Tested a single time: subState goes to 3 either way, which has no case, so the stage
        // cannot be cleared twice.
        if (PlayerTaskWorks[0] && !(PlayerTaskWorks[0]->flags & PlayerStatusNoControl)) {
            StageClear(0);
            TitanoxPlatformsRestore();
        }
        w->subState = 3;
        break;
    default: break;
    }
}

} // namespace

void TitanoxStateIntro(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    // The opening lasts until the camera timer reaches 360 or player 1 presses one of the buttons;
    // a missing pad record just means waiting for the timer.
    if (w->cameraTimer < 360 && !(PadPortRecord[0] && (PadPortRecord[0]->pressed & IntroButtons))) return;
    w->requestedCameraMode = 1;
    w->requestedState = 1;
    RowNow(t, 1);
    BossHintMessenger(3, 0, t);
}

// Ends the fight once health is 0 or less, by clamping it and requesting state 10 with a blend to
// row 63. The fighting states call this last; StateDefeat does not, so the blend is not requested
// again while the defeat plays.
void TitanoxDefeatCheck(Task* t) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!w || w->health > 0.0f) return;
    w->health = 0.0f;
    w->requestedState = 10;
    if (MotionCtrl* m = Motion(t)) RequestMotionCtrlChangeOver(m, 63, 20);
}

// The second fight's table: the same states, which follow the record's
// fight flag where the fights differ.
const TitanoxStateFunc TitanoxEStateTable[11] = {
    TitanoxStateIntro, StateIdle,    StateFollow,  StateAimPrev, StateAimNext, StateStampPrev,
    StateStampNext,    StateTurnNeg, StateTurnPos, StateSweep,   StateDefeat};

// The position is the state number used in requestedState: 1 is idle, 7 the negative turn, 10 the
// defeat. Reordering the entries would send each request to the wrong function.
const TitanoxStateFunc TitanoxStateTable[11] = {
    TitanoxStateIntro, StateIdle,    StateFollow,  StateAimPrev, StateAimNext, StateStampPrev,
    StateStampNext,    StateTurnNeg, StateTurnPos, StateSweep,   StateDefeat};
