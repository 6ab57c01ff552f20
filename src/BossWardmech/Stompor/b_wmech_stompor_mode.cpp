// Stompor's mode machine: the intro, the take-off, the strafing passes and
// turns, the rack landing with its salvo, the walk, the two hurt modes and the
// two defeats; and the small steps the modes share.
#include "src/BossWardmech/Stompor/StomporInternal.h"
#include "src/BossWardmech/WmechRobot.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the boss one frame at a time: StomporModeStep picks a handler by w->mode, and the handler
// moves through its own w->subMode steps. From the intro the boss takes off, then alternates
// passes and turns until b->bytes[2] reaches zero; it then lands, fires its missiles, walks and
// takes off again. A hurt mode leads back into that loop, at the take-off when on foot or at a
// pass when in the air, while the two defeat modes set no further mode. The handlers share
// w->timer, w->flags and sw->counter, whose meaning changes from mode to mode, so each mode must
// set what it reads.
constexpr std::uint8_t LaunchOrder[StomporMissileSlots] = {0, 2, 4, 6, 1, 3, 5, 7, 0, 2, 4, 6, 1, 3, 5, 7};
constexpr float ArenaRadius = 120.0f;

// Can be null, so the callers test the result before they read a position from it.
TaskWork* Player1() { return PlayerTaskWorks[0]; }

float PositionArray(const TaskWork* w, float* out) {
    out[0] = w->position.x;
    out[1] = w->position.y;
    out[2] = w->position.z;
    return out[0];
}

// The turn's target z: near the player's side, a little inside when the boss is
// already out there (factor 0.9 in the turn, 0.8 after a hit).
float TurnTargetZ(const TaskWork* w, const TaskWork* p1, float factor) {
    // With factor 0.9, a boss at z 100 and a player at z 110 give 90, so the turn stays inside the
    // boss's own line; with the player at 60 the result is simply 60. Without a player pz is 0,
    // neither outer test can pass, and the target is the centre line.
    const float bz = w->position.z, pz = p1 ? p1->position.z : 0.0f;
    if ((bz > 48.0f && pz > bz) || (bz < -48.0f && pz < bz)) return factor * bz;
    return pz;
}

void ModeIntro(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    switch (w->subMode) {
    case 0: {
        StomporLookPoint(task, 38.0f);
        BossInitRecord init = {0.6666f, w->rotation[1] + 0xA000, &b->lookPoint, 100.0f, 60.0f, 0x471C};
        CameraPushBossInit(0, init);
        // The player starts on the boss's mirror side along x and on the centre line: a boss at x
        // 100 puts the player at x -100.
        const float at[3] = {-w->position.x, 0.0f, 0.0f};
        PlayerPlace(0, at, 0);
        WmechRobotRow(task, 6);
        w->flags |= StomporOnFoot;
        b->gauge = CreateBossPowerGuage(nullptr, &b->health);
        static const KwVector screen = {370.0f, 280.0f, -1.5f};
        b->companion = WmechIntroOverlayCreate(task, 0, &screen);
        w->timer = StomporIntroFrames;
        WmechAdxCreate(0, &b->health);
        w->subMode = 1;
        break;
    }
    case 1:
        // The switch runs one case a call, so the countdown begins the frame after case 0 set it,
        // and the change of mode comes in the same frame the timer reaches zero.
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // This mark outlives the intro on purpose: ModeTakeOff keeps it until the boss has
            // risen above height 5.
            w->flags |= StomporNoDamageYet;
            WmechRobotIntroEnd(task, 1, 0);
            WmechRobotSetMode(task, StomporTakeOff, true);
        }
        break;
    }
    (void)sw;
    StomporLookPoint(task, 38.0f);
}

// Crouch, lift-off, climb and a short drift in the air, ending in the first pass. sw->counter is
// the dust clock here: zero means stopped, and case 1 starts it by writing 1.
void ModeTakeOff(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    WmechSteerState* s = WmechSteerStateOf(m);
    static constexpr float DustFactor[3] = {0.2f, 0.05f, 0.2f};
    switch (w->subMode) {
    case 0:
        m->target.y = 40.0f;
        s->wobble[0] = s->wobble[1] = s->wobble[2] = 0;
        m->target.z = 0.0f;
        sw->jetScale = 0.0f;
        sw->counter = 0.0f;
        StomporShapeEnable(task, 8, true);
        WmechLiftRoarCreate(task);
        WmechRobotRow(task, 0);
        w->subMode = 1;
        break;
    case 1:
        // Grows by 0.05 a frame, so the jets need about 30 frames to reach the cap of 1.5.
        sw->jetScale = std::min(1.5f, sw->jetScale + 0.05f);
        StomporJets(task, sw->jetScale);
        if (WmechRobotRowEnded(task)) {
            m->acceleration.y = 0.8f;
            WmechLiftRoarRelease();
            WmechRobotRow(task, 1);
            WmechRobotDust(task, 8, 5.0f, 10.0f, DustFactor);
            // ModeHurtOnFoot leaves StomporHurt set when it hands over to the take-off; this is
            // where the flag is cleared and the shape levels come back.
            if (w->flags & StomporHurt) StomporShapesRestore(task);
            sw->counter = 1.0f;
            w->subMode = 2;
        }
        break;
    case 2:
        // The lift fades from 0.8 to 0.758 on the first frame and keeps shrinking. The constant
        // 0.002 moves its limit from 0 to -0.04, so the push turns downward in the end and the
        // climb can stop, which the test for case 3 waits for.
        m->acceleration.y = 0.95f * m->acceleration.y - 0.002f;
        m->velocity.y *= 0.9f;
        StomporJets(task, -1.0f);
        // The lift-off row may end during this case or the next, so both make the same test.
        // Checking for row 1 as well keeps row 2 from being started again. Clearing StomporOnFoot
        // is what lets the hover step at the end of the handler begin.
        if (WmechRobotCurrentRow(task) == 1 && WmechRobotRowEnded(task)) {
            w->flags &= static_cast<std::uint16_t>(~StomporOnFoot);
            WmechRobotRow(task, 2);
        }
        if (m->velocity.y <= 0.0f) w->subMode = 3;
        break;
    case 3:
        s->wobble[0] += 0x210;
        s->wobble[1] += 0x250;
        if (WmechRobotCurrentRow(task) == 1 && WmechRobotRowEnded(task)) {
            w->flags &= static_cast<std::uint16_t>(~StomporOnFoot);
            WmechRobotRow(task, 2);
        }
        MoveTurnToPlayer(task, 0, 0x40);
        StomporJets(task, -1.0f);
        if (WmechRobotAltitudeHold(task)) {
            w->timer = 30;
            w->subMode = 4;
        }
        break;
    case 4:
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        // Pushes the boss gently back toward the middle: at x 80 the speed changes by -0.01 a
        // frame, at x -80 by +0.01.
        m->velocity.x += w->position.x > 0.0f ? -0.01f : 0.01f;
        if (WmechRobotRowEnded(task)) {
            // Three passes follow a take-off. ModePass takes one off at the end of each, and
            // ModeTurn lands the boss at zero. The first is flown unaimed, as the flag is cleared
            // below, and the next two are aimed, because ModeTurn sets the flag before it starts
            // another pass.
            b->bytes[2] = 3;
            w->timer = 0;
            WmechRobotSetMode(task, StomporPass, false);
            WmechRobotRow(task, 3);
            w->flags &= static_cast<std::uint16_t>(~StomporAimedPass);
        }
        break;
    }
    if (!(w->flags & StomporOnFoot)) WmechRobotHover(task);
    if ((w->flags & StomporNoDamageYet) && w->position.y > 5.0f)
        w->flags &= static_cast<std::uint16_t>(~StomporNoDamageYet);
    // The clock runs from 1 to 14 and then returns to zero, so the pair of dust bursts comes at
    // counts 5 and 10, on top of the single burst at the lift-off itself.
    if (sw->counter > 0.0f) {
        const int n = static_cast<int>(sw->counter);
        if (n % 5 == 0) {
            WmechRobotDust(task, 8, 5.0f, 10.0f, DustFactor);
            WmechRobotDust(task, 4, 5.0f, 10.0f, DustFactor);
        }
        sw->counter += 1.0f;
        if (sw->counter >= 15.0f) sw->counter = 0.0f;
    }
    StomporLookPoint(task, -1.0f);
}

void ModePass(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = Player1();
    const bool aimed = (w->flags & StomporAimedPass) != 0;
    switch (w->subMode) {
    case 0: {
        // Only an aimed pass asks for a cursor, and the steering below still copes with getting
        // none.
        if (aimed) sw->cursor = WmechRobotAimedCursor(task, &sw->muzzle[0]);
        StomporShapeEnable(task, 7, false);
        float at[3];
        PositionArray(w, at);
        SeRequestAtTimed(6, at, task, 1, 60, 80);
        sw->jetScale = 0.0f;
        w->subMode = 1;
        break;
    }
    case 1:
        if (WmechRobotPassIn(task, 90.0f, 10.0f)) {
            m->target.z = 0.0f;
            w->subMode = 2;
        }
        break;
    case 2:
        if (WmechRobotPassOut(task, sw->cursor, sw->gun, aimed, 120.0f, 120.0f)) {
            WmechRobotSetMode(task, StomporTurn, false);
            // The count stops at zero instead of going below it, since ModeTurn tests for exactly
            // zero to choose the landing.
            if (b->bytes[2] > 0) --b->bytes[2];
        }
        break;
    }
    // Case 2 may have changed the mode to the turn in this same call. The pass steering is then
    // left out, while hover, jets and camera still get their step for the frame.
    if (w->mode == StomporPass) {
        if (aimed && sw->cursor) {
            WmechRobotAimWithCursor(sw->gun, sw->cursor);
            WmechRobotThrust(task, 0.1f, 0.94f);
            WmechSteer(task, 0.07f);
        } else if (aimed) {
            // An aimed pass without a cursor flies with the same thrust and steering values, but
            // the gun is not aimed.
            WmechRobotThrust(task, 0.1f, 0.94f);
            WmechSteer(task, 0.07f);
        } else {
            WmechRobotThrust(task, 0.1f, 0.96f);
            WmechSteer(task, 0.081f);
        }
    }
    WmechRobotHover(task);
    StomporJets(task, -1.0f);
    if (CameraBossPointWork[0]) {
        // Rewritten every frame, so tracking ends as soon as the player is 100 or more away or
        // loses the flag bit.
        const bool close = p1 && WmechRobotHorizontalDistanceToPlayer(task) < 100.0f && (p1->flags & 0x0001);
        CameraBossPointWork[0]->record.trackPlayer = close ? 1u : 0u;
    }
    StomporLookPoint(task, -1.0f);
}

void ModeTurn(Task* task, TaskWork* w, StomporWork*, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = Player1();
    switch (w->subMode) {
    case 0:
        // The goal is taken once, from where the player stands at this moment; later moves of the
        // player do not bend the turn.
        m->target.x = p1 ? p1->position.x : 0.0f;
        m->target.z = TurnTargetZ(w, p1, 0.9f);
        w->subMode = 1;
        break;
    case 1:
        if (WmechRobotVelocityTowardCentre(w, m)) w->subMode = 2;
        break;
    case 2:
        if (std::fabs(w->position.x) < 150.0f) {
            // After a take-off this sees 2, then 1, then 0 passes left: the first two turns lead
            // to an aimed pass and the third to the landing.
            if (b->bytes[2] == 0) {
                WmechRobotSetMode(task, StomporRackLanding, false);
            } else {
                w->flags |= StomporAimedPass;
                WmechRobotSetMode(task, StomporPass, false);
            }
        }
        break;
    }
    WmechRobotThrust(task, 0.09f, 0.92f);
    WmechSteer(task, 0.081f);
    WmechRobotHover(task);
    StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

// Height is left out: x 90 and z 120 give 150, which is close enough for the first landing step
// (170) but not for the second (90).
float CentreDistance(const TaskWork* w) { return std::sqrt(w->position.x * w->position.x + w->position.z * w->position.z); }

void ModeRackLanding(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    WmechSteerState* s = WmechSteerStateOf(m);
    // A case that drives the jets itself, or must not hover, clears the matching switch so that
    // the common steps at the end do not override it.
    bool hover = true, jets = true;
    // This setup sits outside the switch, so the approach already gets its first step in the same
    // frame.
    if (w->subMode == 0) {
        m->target.x = m->target.z = 0.0f;
        w->flags &= static_cast<std::uint16_t>(~StomporStepMark);
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        WmechRobotThrust(task, 0.1f, 0.93f);
        WmechSteer(task, 0.07f);
        if (CentreDistance(w) < 170.0f) {
            StomporShapeEnable(task, 7, true);
            w->subMode = 2;
        }
        break;
    case 2:
        WmechRobotThrust(task, 0.07f, 0.96f);
        WmechSteer(task, 0.07f);
        if (CentreDistance(w) < 90.0f) {
            // Clearing the acceleration first matters, because the next case only halves the speed
            // and a remaining push would keep feeding it.
            m->acceleration.x = m->acceleration.z = 0.0f;
            // The heading toward the player is fixed here and used through the whole descent, so
            // the boss does not follow a player who moves meanwhile.
            sw->targetHeading = MoveAngleToPlayer(task, 0);
            sw->targetPitch = w->rotation[0] - 0x400;
            w->subMode = 3;
        }
        break;
    case 3: {
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        // Halving alone would never reach zero, hence the cut-off: a speed of 1.0 is down to
        // 0.0078 after seven frames and is set to zero on the eighth.
        for (float* v : {&m->velocity.x, &m->velocity.z}) {
            *v *= 0.5f;
            if (std::fabs(*v) < 0.005f) *v = 0.0f;
        }
        w->rotation[0] = StepAngleToward(sw->targetPitch, 0x0C0, w->rotation[0]);
        if (WmechRobotSigned16(w->rotation[0] - sw->targetPitch) == 0) {
            // The body tips by 0x400 and then returns to level. Both legs run through the same
            // lines, and StomporStepMark tells them apart: unset at the end of the first, set at
            // the end of the second. That is why the flag has to be cleared on entry.
            if (!(w->flags & StomporStepMark)) {
                sw->targetPitch = 0;
                w->flags |= StomporStepMark;
            } else {
                WmechRobotRow(task, 4);
                w->timer = 90;
                w->subMode = 4;
            }
        }
        break;
    }
    case 4:
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        w->rotation[1] = StepAngleToward(sw->targetHeading, 0x80, w->rotation[1]);
        w->rotation[0] = StepAngleToward(0, 0x80, w->rotation[0]);
        w->rotation[2] = StepAngleToward(0, 0x80, w->rotation[2]);
        if (w->timer > 0) --w->timer;
        // Starting from 90, the timer is 44 on the 46th frame, and only then does the descent
        // begin; the frames before it level the body and turn it to the stored heading.
        if (w->timer < 45) w->subMode = 5;
        break;
    case 5:
        if (WmechRobotDescendStep(task, sw->targetHeading)) w->subMode = 6;
        break;
    case 6: {
        jets = false;
        const bool settled = WmechRobotSettleStep(task, sw->targetHeading);
        sw->jetScale = 0.8f;
        StomporJets(task, 0.8f);
        if (!settled) break;
        float at[3];
        PositionArray(w, at);
        SeRequestAt(11, at, nullptr, 0, 10);
        WmechRobotRow(task, 5);
        // The number of missiles grows as health drops. It is kept in bytes[1] because ModeSalvo
        // needs it after the landing is over.
        const int count = StomporRackCount(b->health);
        b->bytes[1] = static_cast<std::uint8_t>(count);
        for (int i = 0; i < count; ++i) {
            // Slot i holds the i-th entry of the launch order, not tube i, so walking the slots
            // from 0 upward alternates between the tubes. From slot 8 on, the same eight tubes are
            // used again.
            const int tube = StomporLaunchTube(i);
            sw->missiles[i] = WmechMissileCreate(task, &sw->tubes[tube], w->rotation, ArenaRadius);
        }
        // Tells ModeHurtOnFoot that the racks still have to be closed if a hit comes before the
        // salvo has ended.
        w->flags |= StomporRackOpen;
        StomporShapeEnable(task, 8, false);
        w->subMode = 7;
        break;
    }
    case 7:
        hover = jets = false;
        // Case 6 left the scale at 0.8, so the jets fade out in about 16 frames.
        sw->jetScale = std::max(0.0f, sw->jetScale - 0.05f);
        StomporJets(task, sw->jetScale);
        // Touchdown happens once, as the sub-mode moves on in the same block. Tilt and turning
        // rates are cleared together so that no old rotation carries over into standing.
        if (w->position.y <= 0.0f) {
            w->rotation[0] = w->rotation[2] = 0;
            s->pitchRate = s->headingRate = s->rollRate = 0.0f;
            w->flags |= StomporOnFoot;
            const KwVector here = WmechRobotAt(w);
            WmechLandingShake(&here);
            w->position.y = 0.0f;
            float at[3];
            PositionArray(w, at);
            SeRequestAt(7, at, task, 0, 100);
            SeAutoPan(task, 7);
            static constexpr float Factor[3] = {0.1f, 0.02f, 0.1f};
            WmechRobotDust(task, 16, 10.0f, 10.0f, Factor);
            VibRequest(0, 1, 45, 2);
            w->subMode = 8;
        }
        break;
    case 8:
        hover = jets = false;
        if (WmechRobotRowEnded(task)) WmechRobotSetMode(task, StomporSalvo, true);
        break;
    }
    if (hover && !(w->flags & StomporOnFoot)) WmechRobotHover(task);
    if (jets) StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

void ModeSalvo(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    if (w->subMode == 0) w->subMode = 1;
    switch (w->subMode) {
    case 1:
        w->timer = 1;
        // sw->counter holds the missile count in this mode, so it must be loaded before the first
        // call to the firing step.
        sw->counter = b->bytes[1];
        w->subMode = 2;
        break;
    case 2:
    case 3:
        // Called every frame until it reports that the salvo is over; only then do the racks close
        // and the 60-frame pause start.
        if (WmechRobotSalvoFire(task, sw->missiles, 1.8f, 15, 45)) {
            float at[3];
            PositionArray(w, at);
            SeRequestAt(11, at, nullptr, 0, 10);
            WmechRobotRow(task, 10);
            w->flags &= static_cast<std::uint16_t>(~StomporRackOpen);
            w->timer = 60;
            w->subMode = 4;
        }
        break;
    case 4:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) WmechRobotSetMode(task, StomporWalk, false);
        break;
    }
    StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

void ModeWalk(Task* task, TaskWork*, StomporWork*, BossWork*) {
    if (WmechRobotWalkStep(task)) WmechRobotSetMode(task, StomporTakeOff, false);
    StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

void ModeHurtOnFoot(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    switch (w->subMode) {
    case 0:
        WmechRobotRow(task, 14);
        w->flags |= StomporHurt;
        WmechRobotHurtSound();
        if (WmechLiftRoarTask) TaskFree(WmechLiftRoarTask);
        w->timer = 60;
        w->id = 0;
        w->subMode = 1;
        break;
    case 1:
        if (GameFrameCount % 25 == 0) WmechRobotSmallRumble();
        // The end of the row starts the countdown, and from then on the timer is below 60, which
        // keeps it running whatever the row reports.
        if (WmechRobotRowEnded(task) || w->timer < 60) {
            if (w->timer > 0) --w->timer;
            if (w->timer == 0) {
                // Open racks get 30 frames to close before the take-off; with closed racks there
                // is nothing to wait for and one frame is enough.
                if (w->flags & StomporRackOpen) {
                    w->timer = 30;
                    float at[3];
                    PositionArray(w, at);
                    SeRequestAt(11, at, nullptr, 0, 10);
                    WmechRobotRow(task, 10);
                    w->flags &= static_cast<std::uint16_t>(~StomporRackOpen);
                } else {
                    w->timer = 1;
                }
                w->subMode = 2;
            }
        }
        break;
    case 2:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // Missiles that have not left the racks are freed before the boss rises, and the
            // stored count goes back to zero with them.
            WmechRobotFreeRacked(sw->missiles, StomporMissileSlots);
            b->bytes[1] = 0;
            WmechRobotSetMode(task, StomporTakeOff, false);
        }
        break;
    }
    (void)sw;
    StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

void ModeHurtInAir(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = Player1();
    bool jets = true;
    switch (w->subMode) {
    case 0: {
        // Remembers which way the boss was flying before its speed is reversed below. At a
        // standstill the side across the centre is taken: at x -50 the mark is set, and case 2
        // later aims for x 120.
        const bool plus = m->velocity.x > 0.0f || (m->velocity.x == 0.0f && w->position.x <= 0.0f);
        if (plus) w->flags |= StomporSideMark;
        else w->flags &= static_cast<std::uint16_t>(~StomporSideMark);
        KwVector v = m->velocity;
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Only a speed above 1 is scaled down, then the horizontal part is turned round: (3, 0, 4)
        // has length 5 and becomes (-0.6, -0.03, -0.8). With almost no speed there is no direction
        // to reverse, so the boss just gets the small downward part.
        if (len > 1.0f) v = {v.x / len, v.y / len, v.z / len};
        const float after = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        m->velocity = after <= 0.01f ? KwVector{0.0f, -0.03f, 0.0f} : KwVector{-v.x, -0.03f, -v.z};
        if (WmechRobotCurrentRow(task) != 3) WmechRobotRow(task, 15);
        WmechRobotHurtSound();
        WmechRobotSmallRumble();
        if (sw->cursor) TaskFree(sw->cursor);
        // Cleared at once, since the later steps test this pointer and must not find the freed
        // task.
        sw->cursor = nullptr;
        w->flags |= StomporHurt;
        w->timer = 120;
        w->subMode = 1;
        break;
    }
    case 1:
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        // Over the 120 frames this leaves about 9 percent of the starting sideways speed, and the
        // rest is removed when the timer ends.
        m->velocity.x *= 0.98f;
        m->velocity.y *= 0.98f;
        m->velocity.z *= 0.98f;
        w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
        w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
        jets = false;
        StomporJets(task, 0.5f);
        if (m->velocity.y < 0.005f) m->velocity.y = 0.0f;
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            m->velocity = {0.0f, 0.0f, 0.0f};
            m->acceleration.y = 0.5f;
            if (WmechRobotCurrentRow(task) != 3) WmechRobotRow(task, 15);
            w->subMode = 2;
        }
        break;
    case 2:
        WmechRobotWobble(task, 0x300, 0x370, 0x400);
        w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
        w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
        if (WmechRobotAltitudeHold(task)) {
            m->target.x = (w->flags & StomporSideMark) ? 120.0f : -120.0f;
            m->target.z = 0.0f;
            StomporShapesRestore(task);
            StomporShapeEnable(task, 7, false);
            w->subMode = 3;
        }
        break;
    case 3:
        WmechRobotThrust(task, 0.1f, 0.94f);
        WmechSteer(task, 0.081f);
        // The target lies at exactly 120, so the boss has to fly past it before it turns back
        // toward the player.
        if (std::fabs(w->position.x) > 120.0f) {
            m->target.x = p1 ? p1->position.x : 0.0f;
            m->target.z = TurnTargetZ(w, p1, 0.8f);
            w->flags &= static_cast<std::uint16_t>(~StomporHurt);
            w->subMode = 4;
        }
        break;
    case 4:
    case 5:
        WmechRobotThrust(task, 0.09f, 0.92f);
        WmechSteer(task, 0.07f);
        if (w->subMode == 4) {
            if (WmechRobotVelocityTowardCentre(w, m)) w->subMode = 5;
        } else if (std::fabs(w->position.x) < 200.0f) {
            // Here the number of passes depends on health, unlike the fixed three after a
            // take-off, and all of them are aimed because the flag is set before the first.
            b->bytes[2] = static_cast<std::uint8_t>(StomporPassesAfterHit(b->health));
            w->flags &= static_cast<std::uint16_t>(~StomporStepMark);
            w->flags |= StomporAimedPass;
            WmechRobotSetMode(task, StomporPass, false);
        }
        break;
    }
    WmechRobotHover(task);
    WmechGunStep(sw->gun);
    if (jets) StomporJets(task, -1.0f);
    StomporLookPoint(task, -1.0f);
}

void ModeWreck(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    if (w->subMode == 0) {
        TaskFreeChildren(task);
        // The stored task pointers are dropped right after the children are freed, so that no
        // later step reaches a task that is gone.
        sw->pit = sw->cursor = nullptr;
        for (Task*& missile : sw->missiles) missile = nullptr;
        if (b->companion) b->companion = nullptr;
        WmechRobotRow(task, 12);
        m->velocity = m->acceleration = {0.0f, 0.0f, 0.0f};
        w->timer = 90;
        if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = 35.0f;
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        // Both tests come before the decrement: rumbles fall at 90, 75, 60 and 45, and puffs at
        // every multiple of 5 from 90 down to 5.
        if (w->timer > 30 && w->timer % 15 == 0) WmechRobotSmallRumble();
        if (w->timer % 5 == 0) WmechRobotWreckPuff(sw->gunPoint, sw->refPoint, sw->limbWorld);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            WmechRobotRow(task, 13);
            sw->collapse = 0.0f;
            sw->counter = 0.0f;
            w->timer = 240;
            w->subMode = 2;
        }
        break;
    case 2:
        // The scale reaches 1 after about 167 of the 240 frames. It is also written over the speed
        // of row 13, so the collapse begins slowly and gathers pace.
        sw->collapse = std::min(1.0f, sw->collapse + 0.006f);
        if (WmechRobotCurrentRow(task) == 13) {
            b->motion->speed = sw->collapse;
            // sw->counter is a one-time mark here, keeping the sound from starting again on every
            // frame past 14.
            if (b->motion->frame >= 14.0f && sw->counter == 0.0f) {
                sw->counter = 1.0f;
                SeRequestTimed(16, task, 1, 0, 50);
                SeSetVolume(task, 16, 127);
            }
            if (GameFrameCount % 25 == 0) WmechRobotSmallRumble();
        }
        if (w->timer % 3 == 0) WmechRobotCollapsePuff(task, sw->refPoint, sw->limbWorld);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            StageClear(0);
            PlayerControl[0] = 0;
            w->subMode = 3;
        }
        break;
    case 3: {
        // The timer arrives at zero and now counts up, as a clock for a smoke ring every fifth
        // frame.
        ++w->timer;
        const KwVector pose = {-40.0f, w->position.y, 0.0f};
        if (WmechResultPose(task, &pose)) w->rotation[1] = 0x4000;
        if (w->timer % 5 == 0) WmechRobotSmokeRing5(task);
        break;
    }
    }
    if (w->subMode < 3 && GameFrameCount % 35 == 0) WmechRobotExplosionSound();
    WmechGunStep(sw->gun);
    StomporLookPoint(task, -1.0f);
}

void ModeCrash(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    if (w->subMode == 0) {
        m->velocity = m->acceleration = {0.0f, 0.0f, 0.0f};
        w->flags &= static_cast<std::uint16_t>(~StomporStepMark);
        if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = 30.0f;
        TaskFreeChildren(task);
        sw->pit = sw->cursor = nullptr;
        for (Task*& missile : sw->missiles) missile = nullptr;
        b->companion = nullptr;
        // Zero means the wreck has not struck the ground yet; the check near the end of the
        // handler sets it to 1.
        sw->counter = 0.0f;
        w->timer = 240;
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        if (WmechRobotCrashSink(task, StomporStepMark, StomporOnFoot, sw->refPoint.y, 0x100)) w->subMode = 2;
        break;
    case 2: {
        const KwVector pose = {-40.0f, w->position.y, 0.0f};
        if (WmechResultPose(task, &pose)) w->rotation[1] = 0x4000;
        ++w->timer;
        w->rotation[0] = StepAngleToward(-0x1000, 0x100, w->rotation[0]);
        break;
    }
    }
    // With a random value from 0 to 1, each coordinate lands between 10 above and 10 below the
    // reference point.
    if (w->subMode < 2 && w->timer % 5 == 0)
        WmechRobotPuff({sw->refPoint.x + 10.0f - 20.0f * WmechRobotRand(), sw->refPoint.y + 10.0f - 20.0f * WmechRobotRand(),
              sw->refPoint.z + 10.0f - 20.0f * WmechRobotRand()}, 1.0f);
    if (w->timer % 5 == 0) WmechRobotSmokeRing3(task, sw->refPoint);
    WmechRobotHover(task);
    WmechGunStep(sw->gun);
    if (sw->refPoint.y < 11.5f && m->velocity.y < 0.0f) {
        // Lifts the whole body by what is missing: a reference point at 10 raises it by 1.5. The
        // stored point is corrected by hand as well, because the look point below still reads it
        // in this frame.
        w->position.y += 11.5f - sw->refPoint.y;
        sw->refPoint.y = 11.5f;
        m->velocity.y = 0.0f;
        // The wreck rests on the ground from here: the sink under the hover
        // keeps pressing it down, but it strikes the ground once.
        if (sw->counter != 0.0f) {
            StomporLookPoint(task, -1.0f);
            return;
        }
        sw->counter = 1.0f;
        SeRequestTimed(15, task, 1, 0, 120);
        SeSetVolume(task, 15, 120);
        const KwVector here = WmechRobotAt(w);
        WmechLandingShake(&here);
        VibRequest(0, 2, 45, 4);
    }
    StomporLookPoint(task, -1.0f);
}

} // namespace

// ---- Shared steps ----------------------------------------------------------------------------------

void StomporJets(Task* task, float scale) { WmechRobotJets(task, StomporWorkOf(task)->nozzles, scale); }

// A negative raise means the height of the reference point is used; zero counts as a real raise.
void StomporLookPoint(Task* task, float raise) {
    if (StomporWork* sw = StomporWorkOf(task)) WmechRobotLookPoint(task, raise >= 0.0f ? raise : sw->refPoint.y);
}

void StomporShapesRestore(Task* task) {
    WmechShapesSetLevels(task, StomporShapeLevels);
    task->work->flags &= static_cast<std::uint16_t>(~StomporHurt);
    if (StomporWork* sw = StomporWorkOf(task)) WmechPitReset(sw->pit);
}

void StomporShapeEnable(Task* task, int n, bool on) {
    if (on) ColliShapeEnable(task, n);
    else ColliShapeDisable(task, n);
}

// Health of exactly 1 or less gives 16, above 1 and below 4 gives 12, and 4 or more gives 8. The
// result indexes sw->missiles, so it must not exceed StomporMissileSlots.
int StomporRackCount(float health) {
    if (health <= 1.0f) return 16;
    if (health < 4.0f) return 12;
    return 8;
}

// Uses the same health limits as StomporRackCount, so the missile count and the pass count step up
// together.
int StomporPassesAfterHit(float health) {
    if (health <= 1.0f) return 4;
    if (health < 4.0f) return 3;
    return 2;
}

// The order takes the even tubes first and then the odd ones, twice over: 5 gives tube 3 and 8
// gives tube 0 again. A number outside the table falls back to tube 0.
int StomporLaunchTube(int n) { return n >= 0 && n < StomporMissileSlots ? LaunchOrder[n] : 0; }

// The long gap separates groups of four: 8 missiles left give 45 frames, 7, 6 and 5 give 15, and 4
// gives 45 again.
int StomporSalvoGap(int missilesLeft) { return missilesLeft % 4 == 0 ? 45 : 15; }

// The mode is read once a call, so one set inside a handler gets its first step on the next call.
// An unknown mode does nothing at all, not even the jets or the look point.
void StomporModeStep(Task* task) {
    TaskWork* w = task->work;
    StomporWork* sw = StomporWorkOf(task);
    BossWork* b = BossWorkOf(task);
    switch (w->mode) {
    case StomporIntro: ModeIntro(task, w, sw, b); break;
    case StomporTakeOff: ModeTakeOff(task, w, sw, b); break;
    case StomporPass: ModePass(task, w, sw, b); break;
    case StomporTurn: ModeTurn(task, w, sw, b); break;
    case StomporRackLanding: ModeRackLanding(task, w, sw, b); break;
    case StomporSalvo: ModeSalvo(task, w, sw, b); break;
    case StomporWalk: ModeWalk(task, w, sw, b); break;
    case StomporHurtOnFoot: ModeHurtOnFoot(task, w, sw, b); break;
    case StomporHurtInAir: ModeHurtInAir(task, w, sw, b); break;
    case StomporWreck: ModeWreck(task, w, sw, b); break;
    case StomporCrash: ModeCrash(task, w, sw, b); break;
    default: break;
    }
}
