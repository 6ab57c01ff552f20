// Scorchel's mode machine: the intro, the take-off, the strafing passes and
// turns, the rack landing with its salvo, the walk, the energy gun, the two
// hurt modes and the two defeats.
#include "src/BossWardmech/BossScorchel/ScorchelInternal.h"

#include "src/Camera/Camera.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

#include <algorithm>
#include <cmath>

namespace {

// B0 B2 A0 A2 B1 B3 A1 A3 B0 B2 A0 A2 (tubes 0..3 rack A, 4..7 rack B).
constexpr std::uint8_t ScorchelOrder[ScorchelMissileSlots] = {4, 6, 0, 2, 5, 7, 1, 3, 4, 6, 0, 2};
constexpr float ScorchelArenaRadius = 300.0f;
constexpr float ScorchelDustFactor[3] = {0.2f, 0.05f, 0.2f};


// The complement of a 16-bit flag is promoted to int; the cast brings it back to the width of
// flags.
void ScorchelClear(TaskWork* w, std::uint16_t flag) { w->flags &= static_cast<std::uint16_t>(~flag); }

void ScorchelSoundAt(const TaskWork* w, int id, int volume, SeOwner owner = nullptr) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(id, at, owner, 0, volume);
}

void ScorchelSteer(Task* task, float thrust, float damping, float gain) {
    WmechRobotThrust(task, thrust, damping);
    WmechSteer(task, gain);
}

// Sub-mode 0 sets the scene in one frame, then sub-mode 1 counts 450 frames down and hands over to
// the take-off.
void ScorchelIntroStep(Task* task, TaskWork* w, ScorchelWork*, BossWork* b) {
    switch (w->subMode) {
    case 0: {
        // The camera record below takes the address of lookPoint, so the point is brought up to
        // date first.
        ScorchelLookPoint(task);
        BossInitRecord init = {0.6666f, w->rotation[1] + 0xA000, &b->lookPoint, 100.0f, 60.0f, 0x471C};
        CameraPushBossInit(0, init);
        w->flags |= ScorchelOnFoot;
        PlayerControl[0] = 0;
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        PlayerPlace(0, origin, 0);
        b->gauge = CreateBossPowerGuage(nullptr, &b->health);
        static const KwVector screen = {370.0f, 240.0f, -1.5f};
        b->companion = WmechIntroOverlayCreate(task, 1, &screen);
        w->timer = 450;
        WmechAdxCreate(1, &b->health);
        w->subMode = 1;
        break;
    }
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            WmechRobotIntroEnd(task, 1, 0);
            WmechRobotSetMode(task, ScorchelTakeOff, true);
        }
        break;
    }
    // Requested anew in each frame while the timer is between 419 and 116, which leaves the start
    // and the end of the intro without it.
    if (w->timer > 115 && w->timer < 420) SeRequestOwnedBank19(task, 115);
}

// Runs from standing to hovering: the jets build up (1), the robot springs off (2), climbs to its
// altitude (3) and waits for its row to end (4) before it picks an attack. It is entered after the
// intro, the walk and a hit on foot.
void ScorchelTakeOffStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    WmechSteerState* s = WmechSteerStateOf(m);
    // Row 1 can end in sub-mode 2 or in 3, so both call this. Once row 2 is playing the row test
    // fails, so the change to flight happens once per take-off.
    auto rise = [&] {
        if (WmechRobotCurrentRow(task) == 1 && WmechRobotRowEnded(task)) {
            ScorchelClear(w, ScorchelOnFoot);
            WmechRobotRow(task, 2);
        }
    };
    switch (w->subMode) {
    case 0:
        m->target.y = 40.0f;
        m->target.z = 0.0f;
        s->wobble[0] = s->wobble[1] = s->wobble[2] = 0;
        sw->jetScale = 0.0f;
        sw->counter = 0.0f;
        // The rack landing switches shape 8 off; it comes back here.
        ColliShapeEnable(task, 8);
        WmechLiftRoarCreate(task);
        WmechRobotRow(task, 0);
        w->subMode = 1;
        break;
    case 1:
        // Growing by 0.05 a frame from 0, the jets reach 1.5 after 30 frames.
        sw->jetScale = std::min(1.5f, sw->jetScale + 0.05f);
        ScorchelJets(task, sw->jetScale);
        if (WmechRobotRowEnded(task)) {
            m->acceleration.y = 0.8f;
            WmechRobotRow(task, 1);
            WmechRobotDust(task, 8, 5.0f, 10.0f, ScorchelDustFactor);
            // A hit on foot leaves ScorchelHurt set through its whole mode and into this one. Only
            // here, as the robot springs off, can it be damaged again.
            if (w->flags & ScorchelHurt) ScorchelRestoreShapes(task);
            WmechLiftRoarRelease();
            // Starts the dust counter that is worked off at the end of this function.
            sw->counter = 1.0f;
            w->subMode = 2;
        }
        break;
    case 2:
        // The push fades while the speed is damped: 0.8 becomes 0.758 after one frame, then about
        // 0.718. The small constant takes it below zero in time, so the climb turns over and
        // sub-mode 3 can begin.
        m->acceleration.y = 0.95f * m->acceleration.y - 0.002f;
        m->velocity.y *= 0.9f;
        ScorchelJets(task, -1.0f);
        rise();
        if (m->velocity.y < 0.0f) w->subMode = 3;
        break;
    case 3:
        s->wobble[0] += 0x210;
        s->wobble[1] += 0x250;
        rise();
        MoveTurnToPlayer(task, 0, 0x40);
        ScorchelJets(task, -1.0f);
        if (WmechRobotAltitudeHold(task)) {
            w->timer = 30;
            w->subMode = 4;
        }
        break;
    case 4:
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        // Nudges the robot toward x = 0 from either side while it waits.
        m->velocity.x += w->position.x > 0.0f ? -0.01f : 0.01f;
        if (WmechRobotRowEnded(task)) {
            WmechRobotRow(task, 3);
            ScorchelClear(w, ScorchelAimedPass);
            // With 4 or more health the robot flies two passes first; below that it goes straight
            // to the energy gun. bytes[2] holds the passes left.
            if (b->health >= 4.0f) {
                b->bytes[2] = 2;
                WmechRobotSetMode(task, ScorchelPass, true);
            } else {
                WmechRobotSetMode(task, ScorchelEnergyGun, true);
            }
        }
        ScorchelJets(task, -1.0f);
        break;
    }
    // Hovering must wait until the robot has left the ground, which is when rise has cleared the
    // flag.
    if (!(w->flags & ScorchelOnFoot)) WmechRobotHover(task);
    if (sw->counter > 0.0f) {
        // The counter starts at 1 and goes back to 0 on reaching 15, so dust is thrown twice, at 5
        // and at 10.
        if (static_cast<int>(sw->counter) % 5 == 0) {
            WmechRobotDust(task, 8, 5.0f, 10.0f, ScorchelDustFactor);
            WmechRobotDust(task, 4, 5.0f, 10.0f, ScorchelDustFactor);
        }
        sw->counter += 1.0f;
        if (sw->counter >= 15.0f) sw->counter = 0.0f;
    }
    ScorchelLookPoint(task);
}

// One strafing run: in toward the player (1), then out the other side (2). The first pass of a
// series is unaimed; ScorchelTurnStep sets the flag that makes the later ones aimed.
void ScorchelPassStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    const bool aimed = (w->flags & ScorchelAimedPass) != 0;
    switch (w->subMode) {
    case 0: {
        if (aimed) sw->cursor = WmechRobotAimedCursor(task, &sw->muzzle[0]);
        // Shape 7 stays off during the passes; the rack landing and the energy gun mode switch it
        // on.
        ColliShapeDisable(task, 7);
        sw->counter = 0.0f;
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(6, at, reinterpret_cast<char*>(task) + 1, 1, 60, 80);
        w->subMode = 1;
        break;
    }
    case 1: {
        const bool plus = m->velocity.x > 0.0f;
        // A fallback for a run that has gone too far in its own direction: x = 170 while moving
        // toward +x counts, x = 170 while moving back does not.
        const bool edge = (plus && w->position.x > 160.0f) || (!plus && w->position.x < -160.0f);
        if (WmechRobotPassIn(task, 125.0f, 40.0f) || (p1 && edge)) {
            m->target.z = 0.0f;
            w->subMode = 2;
        }
        break;
    }
    case 2:
        // The count drops after the pass, before the turn reads it. Starting from 2, the first
        // turn sees 1 and leads to an aimed pass, the second sees 0 and leads to the rack landing.
        if (WmechRobotPassOut(task, sw->cursor, sw->gun[0], aimed, 250.0f, 200.0f)) {
            WmechRobotSetMode(task, ScorchelTurn, false);
            if (b->bytes[2] > 0) --b->bytes[2];
        }
        break;
    }
    // The mode is tested again because the switch above may just have moved on to the turn; the
    // aim must not run on in that frame.
    if (aimed && sw->cursor && w->mode == ScorchelPass) WmechRobotAimWithCursor(sw->gun[0], sw->cursor);
    if (aimed) ScorchelSteer(task, 0.11f, 0.96f, 0.068f);
    else ScorchelSteer(task, 0.12f, 0.965f, 0.072f);
    WmechRobotHover(task);
    ScorchelJets(task, -1.0f);
    if (CameraBossPointWork[0]) {
        // The camera follows the player only when he is within 100 units and has flag 0x0001 set.
        const bool close = p1 && WmechRobotHorizontalDistanceToPlayer(task) < 100.0f && (p1->flags & 0x0001);
        CameraBossPointWork[0]->record.trackPlayer = close ? 1u : 0u;
    }
    ScorchelLookPoint(task);
}

// Brings the robot round after a pass: it picks a target once, steers until it is heading back to
// the centre, and goes on to the next mode when it is within 270 of it.
void ScorchelTurnStep(Task* task, TaskWork* w, ScorchelWork*, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        const float bz = w->position.z, pz = p1 ? p1->position.z : 0.0f;
        m->target.x = p1 ? p1->position.x : 0.0f;
        // With no passes left it lines up on z = 0 for the landing. Otherwise it goes for the
        // player's z, held to 125 either way, unless the player is farther out on the same side: a
        // robot at 100 with the player at 120 aims for 80, back toward the middle.
        if (b->bytes[2] == 0) m->target.z = 0.0f;
        else if ((bz > 87.5f && bz < pz) || (bz < -87.5f && bz > pz)) m->target.z = 0.8f * bz;
        else m->target.z = std::clamp(pz, -125.0f, 125.0f);
        w->subMode = 1;
    }
    if (w->subMode == 1 && WmechRobotVelocityTowardCentre(w, m)) w->subMode = 2;
    else if (w->subMode == 2 && std::fabs(w->position.x) < 270.0f) {
        if (b->bytes[2] == 0) {
            WmechRobotSetMode(task, ScorchelRackLanding, false);
        } else {
            // Set before each pass that follows a turn, so only a pass entered from the take-off
            // or the energy gun is unaimed.
            w->flags |= ScorchelAimedPass;
            WmechRobotSetMode(task, ScorchelPass, false);
        }
    }
    ScorchelSteer(task, 0.11f, 0.94f, 0.072f);
    WmechRobotHover(task);
    ScorchelJets(task, -1.0f);
    ScorchelLookPoint(task);
}

// The landing's pitch-down-and-back: true once the pitch is back at 0.
bool ScorchelPitchDip(TaskWork* w, ScorchelWork* sw) {
    // Called once a frame, with targetPitch set and ScorchelStepMark cleared beforehand, as
    // ScorchelApproach does. The first arrival sets the mark and turns the target back to 0; the
    // second arrival returns true. A dip of 0x400 at 0xE0 a frame takes five frames.
    w->rotation[0] = StepAngleToward(sw->targetPitch, 0xE0, w->rotation[0]);
    if (WmechRobotSigned16(w->rotation[0] - sw->targetPitch) != 0) return false;
    if (!(w->flags & ScorchelStepMark)) {
        sw->targetPitch = 0;
        w->flags |= ScorchelStepMark;
        return false;
    }
    return true;
}

// Lets the robot drift in with damped speed until it is within 170 of x = 0, then fixes what the
// descent needs.
void ScorchelApproach(Task* task, TaskWork* w, ScorchelWork* sw, MoveWork* m, float gain) {
    WmechRobotThrust(task, 0.07f, 1.0f);
    WmechRobotWobble(task, 0x210, 0x250, 0x300);
    m->velocity.x *= 0.96f;
    m->velocity.z *= 0.96f;
    WmechSteer(task, gain);
    if (std::fabs(w->position.x) < 170.0f) {
        m->acceleration.x = m->acceleration.z = 0.0f;
        // The heading is taken once, so the robot turns to where the player was at this moment and
        // does not follow him down.
        sw->targetHeading = MoveAngleToPlayer(task, 0);
        sw->targetPitch = w->rotation[0] - 0x400;
        ScorchelClear(w, ScorchelStepMark);
        // Shared by the rack landing (2 to 3) and the hurt recovery (7 to 8). In both, the case
        // after the caller's must be the one that brakes and runs ScorchelPitchDip.
        ++w->subMode;
    }
}

void ScorchelRackLandingStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    WmechSteerState* s = WmechSteerStateOf(m);
    // Cleared by the cases that handle height themselves: the pull-up, the final drop and the wait
    // on the ground.
    bool hover = true;
    // Kept outside the switch so that sub-mode 1 already runs in the frame the mode begins.
    if (w->subMode == 0) {
        m->target.x = m->target.z = 0.0f;
        ScorchelClear(w, ScorchelStepMark);
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        ScorchelSteer(task, 0.11f, 0.93f, 0.072f);
        ScorchelJets(task, -1.0f);
        if (std::fabs(w->position.x) < 250.0f) {
            ColliShapeEnable(task, 7);
            w->subMode = 2;
        }
        break;
    case 2:
        ScorchelApproach(task, w, sw, m, 0.072f);
        ScorchelJets(task, -1.0f);
        break;
    case 3:
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        WmechRobotBrake(task);
        if (ScorchelPitchDip(w, sw)) {
            WmechRobotRow(task, 4);
            w->timer = 60;
            w->subMode = 4;
        }
        ScorchelJets(task, -1.0f);
        break;
    case 4:
        w->rotation[1] = StepAngleToward(sw->targetHeading, 0x80, w->rotation[1]);
        w->rotation[2] = StepAngleToward(0, 0x80, w->rotation[2]);
        m->acceleration.y += 0.05f - 0.0004f;
        hover = false;
        ScorchelJets(task, -1.0f);
        if (w->timer > 0) --w->timer;
        // The timer starts at 60 and is lowered before this test, so the turn toward the player
        // lasts 31 frames.
        if (w->timer < 30) w->subMode = 5;
        break;
    case 5:
        if (WmechRobotDescendStep(task, sw->targetHeading)) w->subMode = 6;
        ScorchelJets(task, -1.0f);
        break;
    case 6: {
        const bool settled = WmechRobotSettleStep(task, sw->targetHeading);
        // Leaves the scale at 0.8 for the next sub-mode, which fades it out over 16 frames.
        sw->jetScale = 0.8f;
        ScorchelJets(task, 0.8f);
        if (!settled) break;
        ScorchelSoundAt(w, 11, 10);
        WmechRobotRow(task, 5);
        w->flags |= ScorchelRackOpen;
        b->bytes[1] = ScorchelMissileSlots;
        // Slots are filled in launch order, so slot 0 sits in tube 4, slot 1 in tube 6 and slot 2
        // in tube 0. There are more slots than tubes: the last four use tubes 4, 6, 0 and 2 a
        // second time.
        for (int i = 0; i < ScorchelMissileSlots; ++i)
            sw->missiles[i] = WmechMissileCreate(task, &sw->tubes[ScorchelOrder[i]], w->rotation, ScorchelArenaRadius);
        ColliShapeDisable(task, 8);
        // Set while the robot still has the last drop ahead of it, so damage, collision and engine
        // sound treat it as standing from here on.
        w->flags |= ScorchelOnFoot;
        w->subMode = 7;
        break;
    }
    case 7:
        hover = false;
        sw->jetScale = std::max(0.0f, sw->jetScale - 0.05f);
        ScorchelJets(task, sw->jetScale);
        if (w->position.y <= 0.0f) {
            // The landing leaves it level, and the steering rates are cleared so that no old turn
            // is carried into the next flight.
            w->rotation[0] = w->rotation[2] = 0;
            s->pitchRate = s->headingRate = s->rollRate = 0.0f;
            w->position.y = 0.0f;
            static constexpr float Factor[3] = {0.1f, 0.02f, 0.1f};
            WmechRobotDust(task, 16, 10.0f, 10.0f, Factor);
            const KwVector here = WmechRobotAt(w);
            WmechLandingShake(&here);
            ScorchelSoundAt(w, 7, 100, task);
            SeAutoPan(task, 7);
            w->subMode = 8;
        }
        break;
    case 8:
        hover = false;
        if (WmechRobotRowEnded(task)) WmechRobotSetMode(task, ScorchelSalvo, true);
        break;
    }
    if (hover) WmechRobotHover(task);
    ScorchelLookPoint(task);
}

// Sub-modes 0 and 1 run straight through to 2 in the first frame. The timer of 1 makes the first
// launch come without a long wait.
void ScorchelSalvoStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork*) {
    if (w->subMode == 0) w->subMode = 1;
    if (w->subMode == 1) {
        w->timer = 1;
        w->subMode = 2;
    }
    switch (w->subMode) {
    case 2:
    case 3:
        // 12 and 35 are the same two gaps that ScorchelSalvoGap gives.
        if (WmechRobotSalvoFire(task, sw->missiles, 2.6f, 12, 35)) {
            ScorchelSoundAt(w, 11, 10);
            WmechRobotRow(task, 10);
            ScorchelClear(w, ScorchelRackOpen);
            w->timer = 30;
            w->subMode = 4;
        }
        break;
    case 4:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // The racks have had 30 frames to close; missiles still sitting in them are freed
            // before the walk.
            WmechRobotFreeRacked(sw->missiles, ScorchelMissileSlots);
            WmechRobotSetMode(task, ScorchelWalk, false);
        }
        break;
    }
    ScorchelLookPoint(task);
}

void ScorchelWalkStep(Task* task, TaskWork*, ScorchelWork*, BossWork*) {
    // Closes the ground part of the cycle: landing, salvo, walk and back to the take-off.
    if (WmechRobotWalkStep(task)) WmechRobotSetMode(task, ScorchelTakeOff, false);
    ScorchelLookPoint(task);
}

// Into the passes that follow the energy gun.
void ScorchelLeaveGun(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    // Sets up a new series of passes: the count comes from the health, and the cleared flag makes
    // the first one unaimed. The camera frame, the gun and shape 7 go back to how a pass expects
    // them.
    b->bytes[2] = static_cast<std::uint8_t>(ScorchelPassesAfterGun(b->health));
    WmechCamFrameNormal();
    ScorchelClear(w, ScorchelAimedPass);
    WmechRobotSetMode(task, ScorchelPass, true);
    ScorchelFreeEnergyGun(task);
    WmechGunReset(sw->gun[1]);
    ColliShapeDisable(task, 7);
}

void ScorchelEnergyGunStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        b->bytes[1] = static_cast<std::uint8_t>(ScorchelShotsFor(b->health));
        w->timer = 300;
        // Created only when absent, so an existing cursor or gun is not replaced and lost. Without
        // a player there is no cursor, and the test below ends the mode in the same frame.
        if (p1 && !sw->target) sw->target = WmechTargetCreate(task, &p1->position, 2.0f);
        if (!sw->egun) sw->egun = WmechEgunCreate(task, &sw->muzzle[1], w->rotation);
        // The wide frame is taken only when the attack can really run.
        if (sw->target && sw->egun) {
            WmechCamFrameWide();
            ColliShapeEnable(task, 7);
        }
        w->subMode = 1;
    }
    // Without its cursor or its gun the robot goes straight on to its passes.
    if (!sw->target || !sw->egun) {
        ScorchelLeaveGun(task, w, sw, b);
        ScorchelLookPoint(task);
        return;
    }
    const WmechEnergyGun gun = {sw->target, sw->egun, sw->gun[1], 60, true};
    // When the attack is over the mode is already ScorchelPass, but the rest of this frame still
    // hovers and runs the jets so the flight has no gap.
    if (WmechRobotEnergyGunStep(task, gun)) ScorchelLeaveGun(task, w, sw, b);
    WmechRobotHover(task);
    ScorchelJets(task, -1.0f);
    WmechRobotWobble(task, 0x210, 0x250, 0x300);
    ScorchelLookPoint(task);
}

// Plays the hit, closes open racks and then takes off. ScorchelHurt stays set when it leaves; the
// take-off clears it.
void ScorchelHurtOnFootStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork*) {
    if (w->subMode == 0) {
        // The row depends on whether the hit came with the racks open, as during the salvo, or
        // closed.
        WmechRobotRow(task, (w->flags & ScorchelRackOpen) ? 13 : 15);
        w->flags |= ScorchelHurt;
        w->timer = 60;
        w->id = 0;
        WmechRobotHurtSound();
        WmechRobotSmallRumble();
        // A hit during the jets' build-up cuts the take-off short before it can release its own
        // roar.
        if (WmechLiftRoarTask) TaskFree(WmechLiftRoarTask);
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        // The countdown waits for the row to end. After its first step the timer is below 60, and
        // the second test keeps it going whatever row state follows.
        if (WmechRobotRowEnded(task) || w->timer < 60) {
            if (w->timer > 0) --w->timer;
            if (w->timer == 0) {
                if (w->flags & ScorchelRackOpen) {
                    w->timer = 30;
                    ScorchelSoundAt(w, 11, 10);
                    WmechRobotRow(task, 10);
                    ScorchelClear(w, ScorchelRackOpen);
                } else {
                    // With the racks closed there is nothing to wait for, so the next frame
                    // leaves.
                    w->timer = 1;
                }
                w->subMode = 2;
            }
        }
        break;
    case 2:
        WmechGunStep(sw->gun[1]);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            WmechRobotFreeRacked(sw->missiles, ScorchelMissileSlots);
            WmechGunReset(sw->gun[1]);
            WmechRobotSetMode(task, ScorchelTakeOff, false);
        }
        break;
    }
    ScorchelLookPoint(task);
}

// Knocks the robot back, lets it tumble for 120 frames (1), regains height (2), flies out to one
// side (3), turns back (4, 5), approaches (6, 7) and dips (8). A robot that gets through all of it
// goes into the energy gun mode.
void ScorchelHurtInAirStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    switch (w->subMode) {
    case 0: {
        // Remembers the direction of flight before the velocity is reversed below. A robot with no
        // sideways speed is sent across the centre: from x = -50 it goes toward +x.
        const bool plus = m->velocity.x > 0.0f || (m->velocity.x == 0.0f && w->position.x <= 0.0f);
        if (plus) w->flags |= ScorchelSideMark;
        else ScorchelClear(w, ScorchelSideMark);
        KwVector v = m->velocity;
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Speeds above 1 are cut to 1 before the reversal: (3, 0, 4) has length 5, becomes (0.6,
        // 0, 0.8) and then (-0.6, -0.03, -0.8). A robot almost at rest only gets the small drop.
        if (len > 1.0f) v = {v.x / len, v.y / len, v.z / len};
        m->velocity = std::min(len, 1.0f) <= 0.01f ? KwVector{0.0f, -0.03f, 0.0f} : KwVector{-v.x, -0.03f, -v.z};
        if (WmechRobotCurrentRow(task) != 3) WmechRobotRow(task, 16);
        // The hit may have interrupted the energy gun or an aimed pass, so what either mode had
        // created is freed here.
        ScorchelFreeEnergyGun(task);
        WmechRobotFree(sw->cursor);
        WmechRobotHurtSound();
        w->flags |= ScorchelHurt;
        w->timer = 120;
        WmechRobotSmallRumble();
        w->subMode = 1;
        break;
    }
    case 1:
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        m->velocity = {m->velocity.x * 0.98f, m->velocity.y * 0.98f, m->velocity.z * 0.98f};
        ScorchelJets(task, 0.5f);
        // The drop of -0.03 is below this limit, so it is gone in the first frame of the tumble
        // and the robot keeps its height from then on.
        if (m->velocity.y < 0.005f) m->velocity.y = 0.0f;
        w->rotation[0] = StepAngleToward(0, 0x80, w->rotation[0]);
        w->rotation[2] = StepAngleToward(0, 0x80, w->rotation[2]);
        WmechGunStep(sw->gun[0]);
        WmechGunStep(sw->gun[1]);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            m->velocity = {0.0f, 0.0f, 0.0f};
            m->acceleration.y = 0.5f;
            if (WmechRobotCurrentRow(task) != 3) WmechRobotRow(task, 16);
            w->subMode = 2;
        }
        break;
    case 2:
        WmechRobotWobble(task, 0x300, 0x370, 0x400);
        ScorchelJets(task, -1.0f);
        // Only after regaining its height does it head for the side remembered in sub-mode 0.
        // ScorchelRestoreShapes makes it open to damage again at this point.
        if (WmechRobotAltitudeHold(task)) {
            m->target.x = (w->flags & ScorchelSideMark) ? 250.0f : -250.0f;
            m->target.z = 0.0f;
            ScorchelRestoreShapes(task);
            ColliShapeDisable(task, 7);
            w->subMode = 3;
        }
        break;
    case 3:
        ScorchelSteer(task, 0.11f, 0.965f, 0.072f);
        ScorchelJets(task, -1.0f);
        if (std::fabs(w->position.x) > 200.0f) {
            ScorchelClear(w, ScorchelHurt);
            m->target.x = p1 ? p1->position.x : 0.0f;
            m->target.z = 0.0f;
            w->subMode = 4;
        }
        break;
    case 4:
    case 5:
        ScorchelSteer(task, 0.11f, 0.94f, 0.072f);
        ScorchelJets(task, -1.0f);
        if (w->subMode == 4) {
            // The same way back as in ScorchelTurnStep, but with a limit of 280 and always toward
            // the landing line at the centre.
            if (WmechRobotVelocityTowardCentre(w, m)) w->subMode = 5;
        } else if (std::fabs(w->position.x) < 280.0f) {
            m->target.x = m->target.z = 0.0f;
            ScorchelClear(w, ScorchelStepMark);
            w->subMode = 6;
        }
        break;
    case 6:
        ScorchelSteer(task, 0.11f, 0.93f, 0.072f);
        ScorchelJets(task, -1.0f);
        if (std::fabs(w->position.x) < 250.0f) w->subMode = 7;
        break;
    case 7:
        ScorchelApproach(task, w, sw, m, 0.068f);
        ScorchelJets(task, -1.0f);
        break;
    case 8:
        WmechRobotWobble(task, 0x210, 0x250, 0x300);
        WmechRobotBrake(task);
        ScorchelJets(task, -1.0f);
        if (ScorchelPitchDip(w, sw)) {
            b->bytes[1] = static_cast<std::uint8_t>(ScorchelShotsFor(b->health));
            WmechCamFrameWide();
            WmechRobotSetMode(task, ScorchelEnergyGun, true);
        }
        break;
    }
    WmechRobotHover(task);
    ScorchelLookPoint(task);
}

// The defeats free every child: the slots that pointed at them are cleared.
void ScorchelForgetChildren(Task* task, ScorchelWork* sw, BossWork* b) {
    TaskFreeChildren(task);
    // The pointers would otherwise lead to freed tasks. gun[] is left alone: both defeats go on
    // stepping the guns, and the destructor releases them.
    sw->pit = sw->cursor = sw->target = sw->egun = nullptr;
    for (Task*& missile : sw->missiles) missile = nullptr;
    b->companion = nullptr;
}

// Defeat near the ground: 90 frames of puffs (1), 240 frames of collapse (2), then the result pose
// (3), which has no exit here.
void ScorchelWreckStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    if (w->subMode == 0) {
        ScorchelForgetChildren(task, sw, b);
        WmechRobotRow(task, 13);
        // Enlarges the body sphere from the 14 in the shape table; the crash uses 30.
        if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = 35.0f;
        w->timer = 90;
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        if (w->timer % 5 == 0) WmechRobotWreckPuff(sw->gunPoint, sw->refPoint, sw->limbWorld);
        if (GameFrameCount % 35 == 0) WmechRobotSmallRumble();
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            if (w->flags & ScorchelOnFoot) {
                WmechRobotRow(task, 14);
                // The row is held at its start, and the next sub-mode brings it up to speed from
                // there.
                b->motion->speed = 0.0f;
                // The collapse sounds as the row starts (its frames never reach 30).
                SeRequestTimed(16, task, 1, 0, 50);
                SeSetVolume(task, 16, 127);
            }
            sw->collapse = 0.0f;
            w->timer = 240;
            w->subMode = 2;
        }
        break;
    case 2:
        // At 0.006 a frame full speed comes after 167 of the 240 frames. Off the ground no
        // collapse row was started, so the motion speed is left alone.
        sw->collapse = std::min(1.0f, sw->collapse + 0.006f);
        if (w->flags & ScorchelOnFoot) b->motion->speed = sw->collapse;
        if (w->timer % 3 == 0) WmechRobotCollapsePuff(task, sw->refPoint, sw->limbWorld);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            StageClear(0);
            PlayerControl[0] = 0;
            w->subMode = 3;
        }
        break;
    case 3: {
        // From here the timer counts up from 0 and only paces the smoke.
        ++w->timer;
        const KwVector pose = {0.0f, w->position.y, 40.0f};
        // The current height is passed in, so the pose moves the robot without lifting or dropping
        // it.
        if (WmechResultPose(task, &pose)) w->rotation[1] = 0xA000;
        if (w->timer % 5 == 0) WmechRobotSmokeRing5(task);
        break;
    }
    }
    if (w->subMode < 3 && GameFrameCount % 35 == 0) WmechRobotExplosionSound();
    if (!(w->flags & ScorchelOnFoot)) {
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        m->acceleration.y += 0.05f - 0.0003f;
        ScorchelJets(task, -1.0f);
    }
    WmechGunStep(sw->gun[0]);
    WmechGunStep(sw->gun[1]);
    ScorchelLookPoint(task);
}

// Defeat in the air: the robot sinks until WmechRobotCrashSink reports the end, then holds the
// result pose. Touchdown is handled at the bottom and can come while it is still sinking.
void ScorchelCrashStep(Task* task, TaskWork* w, ScorchelWork* sw, BossWork* b) {
    MoveWork* m = b->move;
    if (w->subMode == 0) {
        m->velocity = m->acceleration = {0.0f, 0.0f, 0.0f};
        // The mark may be left over from a pitch dip, and WmechRobotCrashSink is given the same
        // flag.
        ScorchelClear(w, ScorchelStepMark);
        if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = 30.0f;
        ScorchelForgetChildren(task, sw, b);
        w->timer = 240;
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        if (WmechRobotCrashSink(task, ScorchelStepMark, ScorchelOnFoot, sw->refPoint.y, 0x80)) w->subMode = 2;
        break;
    case 2: {
        ++w->timer;
        const KwVector pose = {0.0f, w->position.y, 40.0f};
        if (WmechResultPose(task, &pose)) w->rotation[1] = 0xA000;
        break;
    }
    }
    if (w->subMode < 2 && w->timer % 5 == 0) {
        const auto u = WmechRobotRand;
        const KwVector& r = sw->refPoint;
        // Spreads the puffs around refPoint: a random value of 0.5 falls on the point itself, 0
        // gives +10 and 1 gives -10 on an axis.
        WmechRobotPuff({r.x + 10.0f - 20.0f * u(), r.y + 10.0f - 20.0f * u(), r.z + 10.0f - 20.0f * u()}, 1.0f);
    }
    if (w->timer % 5 == 0) WmechRobotSmokeRing3(task, sw->refPoint);
    WmechRobotHover(task);
    WmechGunStep(sw->gun[0]);
    WmechGunStep(sw->gun[1]);
    // The crash keeps refPoint, not position, above the floor. At a height of 9.5 the robot is
    // raised by 2 and its fall is stopped.
    if (sw->refPoint.y < 11.5f && m->velocity.y < 0.0f) {
        w->position.y += 11.5f - sw->refPoint.y;
        // Moved along with the position because the look point below reads it in this same frame.
        sw->refPoint.y = 11.5f;
        m->velocity.y = 0.0f;
        // The flag lets the dust, shake, sound and rumble happen once. It also makes
        // ScorchelColliUpdate shift the shapes by 20.
        if (!(w->flags & ScorchelOnFoot)) {
            static constexpr float Factor[3] = {0.1f, 0.02f, 0.1f};
            WmechRobotDust(task, 16, 10.0f, 15.0f, Factor);
            w->flags |= ScorchelOnFoot;
            const KwVector here = WmechRobotAt(w);
            WmechLandingShake(&here);
            SeRequestTimed(15, task, 1, 0, 120);
            SeSetVolume(task, 15, 120);
            VibRequest(0, 2, 45, 4);
        }
    }
    ScorchelLookPoint(task);
}

} // namespace

// ---- Shared steps ----------------------------------------------------------------------------------

void ScorchelJets(Task* task, float scale) { WmechRobotJets(task, ScorchelWorkOf(task)->nozzles, scale); }

void ScorchelLookPoint(Task* task) {
    if (ScorchelWork* sw = ScorchelWorkOf(task)) WmechRobotLookPoint(task, sw->refPoint.y);
}

void ScorchelFreeEnergyGun(Task* task) {
    ScorchelWork* sw = ScorchelWorkOf(task);
    if (!sw) return;
    WmechRobotFree(sw->egun);
    // The cursor's destructor clears its global.
    WmechRobotFree(sw->target);
}

// Only the last point of health brings three shots; the pass count below drops from 2 to 1 at the
// same point.
int ScorchelShotsFor(float health) { return health > 1.0f ? 1 : 3; }
int ScorchelPassesAfterGun(float health) { return health > 1.0f ? 2 : 1; }
int ScorchelLaunchTube(int n) { return n >= 0 && n < ScorchelMissileSlots ? ScorchelOrder[n] : 0; }
// Longer pause at each multiple of four: with 12 left it is 35, with 11, 10 and 9 it is 12, and
// with 8 it is 35 again.
int ScorchelSalvoGap(int missilesLeft) { return missilesLeft % 4 == 0 ? 35 : 12; }

// Runs one step a frame. A mode set inside a step is picked up by the next call, so its setup
// comes a frame later; an unknown mode does nothing.
void ScorchelModeStep(Task* task) {
    TaskWork* w = task->work;
    ScorchelWork* sw = ScorchelWorkOf(task);
    BossWork* b = BossWorkOf(task);
    switch (w->mode) {
    case ScorchelIntro: ScorchelIntroStep(task, w, sw, b); break;
    case ScorchelTakeOff: ScorchelTakeOffStep(task, w, sw, b); break;
    case ScorchelPass: ScorchelPassStep(task, w, sw, b); break;
    case ScorchelTurn: ScorchelTurnStep(task, w, sw, b); break;
    case ScorchelRackLanding: ScorchelRackLandingStep(task, w, sw, b); break;
    case ScorchelSalvo: ScorchelSalvoStep(task, w, sw, b); break;
    case ScorchelWalk: ScorchelWalkStep(task, w, sw, b); break;
    case ScorchelEnergyGun: ScorchelEnergyGunStep(task, w, sw, b); break;
    case ScorchelHurtOnFoot: ScorchelHurtOnFootStep(task, w, sw, b); break;
    case ScorchelHurtInAir: ScorchelHurtInAirStep(task, w, sw, b); break;
    case ScorchelWreck: ScorchelWreckStep(task, w, sw, b); break;
    case ScorchelCrash: ScorchelCrashStep(task, w, sw, b); break;
    default: break;
    }
}
