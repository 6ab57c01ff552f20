// Morvask's mode machine: the intro, the attack choice by health, the
// strafing passes and turns, the air rack with its salvo, the hover, the
// energy gun, the hurt recovery and the defeat.
#include "src/BossWardmech/BossMorvask/MorvaskInternal.h"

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

// A0 A2 B0 B2 A1 A3 B1 B3 A0 A2 B0 B2 (tubes 0..3 rack A, 4..7 rack B).
constexpr std::uint8_t MorvaskOrder[MorvaskMissileSlots] = {0, 2, 4, 6, 1, 3, 5, 7, 0, 2, 4, 6};

// The complement is computed as an int, so it is cast back to the 16 bits of the flags.
void MorvaskClear(TaskWork* w, std::uint16_t flag) { w->flags &= static_cast<std::uint16_t>(~flag); }

void MorvaskSoundAt(const TaskWork* w, int id, int volume) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(id, at, nullptr, 0, volume);
}

void MorvaskFly(Task* task, float thrust, float damping, float gain) {
    WmechRobotThrust(task, thrust, damping);
    BossMorvaskSteer(task, gain);
}

// Picks the side of the arena that player 1 is on. Without a player, or with the player at z = 0,
// it is the positive side.
float MorvaskSideZ() {
    const TaskWork* p1 = PlayerTaskWorks[0];
    return p1 && p1->position.z < 0.0f ? -105.0f : 105.0f;
}

// Pitch to the target and back to 0 by the step: true once back.
bool MorvaskPitchDip(TaskWork* w, MorvaskWork* mw, std::int32_t step) {
    // Works in two legs told apart by MorvaskStepMark, which must be clear at the start. From
    // level with a target of -0x300 and a step of 0x100, the third call reaches the target and
    // swaps it for 0, and the sixth returns true.
    w->rotation[0] = StepAngleToward(mw->targetPitch, step, w->rotation[0]);
    if (WmechRobotSigned16(w->rotation[0] - mw->targetPitch) != 0) return false;
    if (!(w->flags & MorvaskStepMark)) {
        mw->targetPitch = 0;
        w->flags |= MorvaskStepMark;
        return false;
    }
    return true;
}

// Slowing into the hover point: true once within 170 of the centre line.
bool MorvaskSlowIn(Task* task, TaskWork* w, MorvaskWork* mw, MoveWork* m, std::int32_t dip) {
    MorvaskFly(task, 0.07f, 0.96f, 0.068f);
    if (std::fabs(w->position.x) >= 170.0f) return false;
    // The acceleration from the last thrust is removed, as the braking step that follows calls no
    // thrust.
    m->acceleration.x = m->acceleration.z = 0.0f;
    mw->targetHeading = MoveAngleToPlayer(task, 0);
    // The dip is measured from the current pitch, not from level, and clearing the mark prepares
    // MorvaskPitchDip for its first leg.
    mw->targetPitch = w->rotation[0] - dip;
    MorvaskClear(w, MorvaskStepMark);
    return true;
}

// The setup in subMode 0 runs once, then a 450-frame countdown leads to the attack choice. Player
// 1 is placed at the origin with control off meanwhile.
void MorvaskIntroStep(Task* task, TaskWork* w, MorvaskWork*, BossWork* b) {
    switch (w->subMode) {
    case 0: {
        BossInitRecord init = {0.6666f, w->rotation[1] + 0x9000, &b->lookPoint, 100.0f, 60.0f, 0x38E3};
        CameraPushBossInit(0, init);
        b->gauge = CreateBossPowerGuage(nullptr, &b->health);
        PlayerControl[0] = 0;
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        PlayerPlace(0, origin, 0);
        static const KwVector screen = {350.0f, 250.0f, -1.5f};
        b->companion = WmechIntroOverlayCreate(task, 2, &screen);
        w->timer = 450;
        WmechAdxCreate(2, &b->health);
        w->subMode = 1;
        break;
    }
    case 1:
        if (w->timer > 0) --w->timer;
        // The intro is closed before the mode changes, so the first attack is chosen only after it
        // is over.
        if (w->timer == 0) {
            WmechRobotIntroEnd(task, 0, 9);
            WmechRobotSetMode(task, MorvaskChoice, true);
        }
        break;
    }
    // Requested on each frame while the timer falls from 419 to 116, so the sound starts 31 frames
    // after the setup and is kept up for 304 frames.
    if (w->timer >= 116 && w->timer <= 419) SeRequestOwnedBank19(task, 115);
}

// Turns the health into a plan for the next round: bytes[2] holds the passes still to fly and
// bytes[1] the shots. With health 3 the plan is one shot, then four passes. With health 5 the
// passes start at once.
void MorvaskChoiceStep(Task* task, TaskWork* w, MorvaskWork*, BossWork* b) {
    const MorvaskAttack attack = MorvaskAttackFor(b->health, (w->flags & MorvaskOnePassLess) != 0);
    b->bytes[2] = static_cast<std::uint8_t>(attack.passes);
    b->bytes[1] = static_cast<std::uint8_t>(attack.shots);
    // The mark is used up by this one choice, after MorvaskAttackFor has read it. In that case the
    // aimed state of the passes is kept; otherwise the round starts with an unaimed pass.
    if (w->flags & MorvaskOnePassLess) MorvaskClear(w, MorvaskOnePassLess);
    else MorvaskClear(w, MorvaskAimedPass);
    WmechRobotSetMode(task, attack.shots > 0 ? MorvaskEnergyGun : MorvaskPass, true);
}

// One strafing run: fly in, cross, and fly out to the turn. The thrust and steering below the
// switch run in every step, also in the frame that changes the mode.
void MorvaskPassStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    const bool aimed = (w->flags & MorvaskAimedPass) != 0;
    switch (w->subMode) {
    case 0:
        // Only an aimed pass gets a cursor, created once on entry. The later steps test it for
        // null before aiming.
        if (aimed) mw->cursor = WmechRobotAimedCursor(task, &mw->muzzle[0]);
        w->subMode = 1;
        break;
    case 1:
        if (WmechRobotPassIn(task, 145.0f, 40.0f)) {
            m->target.z = 0.0f;
            w->subMode = 2;
        }
        break;
    case 2:
        if (WmechRobotPassOut(task, mw->cursor, mw->gun[0], aimed, 200.0f, 200.0f)) {
            WmechRobotSetMode(task, MorvaskTurn, false);
            // The finished pass is counted off here, so MorvaskTurnStep already sees the number
            // still left.
            if (b->bytes[2] > 0) --b->bytes[2];
        }
        break;
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(6, at, task, 1, 40, 5);
    if (aimed && mw->cursor) WmechRobotAimWithCursor(mw->gun[0], mw->cursor);
    if (aimed) MorvaskFly(task, 0.1f, 0.96f, 0.068f);
    else MorvaskFly(task, 0.12f, 0.97f, 0.075f);
    if (CameraBossPointWork[0]) {
        // Decided anew on each frame of the pass, so the camera stops tracking the player as soon
        // as the distance reaches 100.
        const bool close = p1 && WmechRobotHorizontalDistanceToPlayer(task) < 100.0f && (p1->flags & 0x0001);
        CameraBossPointWork[0]->record.trackPlayer = close ? 1u : 0u;
    }
}

// Brings the robot around after a pass. It waits until the velocity points back to the centre,
// then until x is within 260, and only then starts the next mode.
void MorvaskTurnStep(Task* task, TaskWork* w, MorvaskWork*, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        m->target.x = p1 ? p1->position.x : 0.0f;
        // After the last pass the robot heads for the player's side, ready for the rack. Otherwise
        // it crosses over: from z = 30 it aims at -50.
        if (b->bytes[2] == 0) m->target.z = MorvaskSideZ();
        else m->target.z = w->position.z > 0.0f ? -50.0f : 50.0f;
        w->subMode = 1;
    } else if (w->subMode == 1) {
        if (WmechRobotVelocityTowardCentre(w, m)) w->subMode = 2;
    } else if (std::fabs(w->position.x) < 260.0f) {
        SeStop(task, 4);
        if (b->bytes[2] == 0) {
            WmechRobotSetMode(task, MorvaskAirRack, false);
        } else {
            // Passes after the first one in a round are aimed because of this flag.
            w->flags |= MorvaskAimedPass;
            WmechRobotSetMode(task, MorvaskPass, false);
        }
    }
    MorvaskFly(task, 0.11f, 0.94f, 0.075f);
}

// Flies to a hover point, slows, dips its nose and loads the missiles. The setup in subMode 0 runs
// on into step 1 in the same frame.
void MorvaskAirRackStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        // The robot stays on the side of the arena where it already is and lines up with the
        // player's z, held within 105 of the middle.
        m->target.x = w->position.x > 0.0f ? 170.0f : -170.0f;
        m->target.z = std::clamp(p1 ? p1->position.z : 0.0f, -105.0f, 105.0f);
        MorvaskClear(w, MorvaskStepMark);
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        MorvaskFly(task, 0.12f, 0.97f, 0.068f);
        if (std::fabs(w->position.x) < 250.0f) {
            ColliShapeEnable(task, 3);
            w->subMode = 2;
        }
        break;
    case 2:
        if (MorvaskSlowIn(task, w, mw, m, 0x300)) w->subMode = 3;
        break;
    case 3:
        WmechRobotBrake(task);
        if (MorvaskPitchDip(w, mw, 0x100)) {
            // At the last health point no missiles are made. The timer of 1 leads through the next
            // step straight back to a new choice.
            if (b->health <= 1.0f) {
                w->timer = 1;
            } else {
                b->bytes[1] = MorvaskMissileSlots;
                // Twelve missiles share eight tubes: numbers 8 to 11 use tubes 0, 2, 4 and 6 a
                // second time.
                for (int i = 0; i < MorvaskMissileSlots; ++i)
                    mw->missiles[i] = WmechMissileCreate(task, &mw->tubes[MorvaskOrder[i]], w->rotation, 200.0f);
                WmechRobotRow(task, 1);
                MorvaskSoundAt(w, 11, 10);
                // Tells MorvaskHurtStep that the racks still have to be closed if the robot is hit
                // before the salvo ends.
                w->flags |= MorvaskRackOpen;
                w->timer = 60;
            }
            w->subMode = 4;
        }
        break;
    case 4:
        w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
        w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // The roll may not have reached level when the timer was only 1, so it is set to 0
            // outright.
            w->rotation[2] = 0;
            WmechRobotSetMode(task, b->health <= 1.0f ? MorvaskChoice : MorvaskSalvo, true);
        }
        break;
    }
}

// Fires the loaded missiles, closes the racks and turns to the player for 60 frames before
// hovering. Setup and first firing step happen in the same frame.
void MorvaskSalvoStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork*) {
    if (w->subMode == 0) w->subMode = 1;
    if (w->subMode == 1) {
        ColliShapeEnable(task, 3);
        w->timer = 1;
        w->subMode = 2;
    }
    switch (w->subMode) {
    case 2:
    case 3:
        if (WmechRobotSalvoFire(task, mw->missiles, 2.6f, 12, 35)) {
            WmechRobotRow(task, 2);
            // Cleared along with the closing motion, so a hit from here on doesn't close the racks
            // again.
            MorvaskClear(w, MorvaskRackOpen);
            w->timer = 60;
            MorvaskSoundAt(w, 11, 10);
            w->subMode = 4;
        }
        break;
    case 4:
        MoveTurnToPlayer(task, 0, 0x200);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // Freed only after the 60-frame wait that follows the start of the closing motion.
            // MorvaskHurtStep does the same cleanup when a hit cuts the attack short.
            WmechRobotFreeRacked(mw->missiles, MorvaskMissileSlots);
            ColliShapeDisable(task, 3);
            WmechRobotSetMode(task, MorvaskHover, false);
        }
        break;
    }
}

// A pause with shape 3 on, in which the robot follows the player: wait for a need to turn, turn
// for the set time, let the motion end, then wait 40 more frames.
void MorvaskHoverStep(Task* task, TaskWork* w, MorvaskWork*, BossWork* b) {
    switch (w->subMode) {
    case 0:
        w->timer = static_cast<std::uint16_t>(MorvaskHoverFrames(b->health));
        ColliShapeEnable(task, 3);
        w->subMode = 1;
        break;
    case 1: {
        const std::int32_t off = WmechRobotSigned16(MoveAngleToPlayer(task, 0) + 0x4000);
        // The countdown doesn't start until the angle is off by more than 0x100, about 1.4
        // degrees.
        if (off < -0x100 || off > 0x100) w->subMode = 2;
        break;
    }
    case 2:
        // At 0x80 per frame, about 0.7 degrees, this follows the player four times slower than the
        // turn in the salvo.
        MoveTurnToPlayer(task, 0, 0x80);
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->subMode = 3;
        break;
    case 3:
        if (b->motion->flags & kMotionCtrlEnd) {
            w->timer = 40;
            w->subMode = 4;
        }
        break;
    case 4:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            ColliShapeDisable(task, 3);
            WmechRobotSetMode(task, MorvaskChoice, true);
        }
        break;
    }
}

// The common way out of the energy gun mode. It undoes what the setup did and goes on to the
// passes, whose number is still in bytes[2] from the choice.
void MorvaskLeaveGun(Task* task, TaskWork*, MorvaskWork* mw) {
    MorvaskFreeEnergyGun(task);
    MorvaskReleaseExtraCamera(task);
    WmechCamFrameNormal();
    WmechGunReset(mw->gun[1]);
    ColliShapeDisable(task, 3);
    WmechRobotSetMode(task, MorvaskPass, true);
}

void MorvaskEnergyGunStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        // The same shot counts that MorvaskAttackFor gives for these health values: three at the
        // last point, else one.
        b->bytes[1] = static_cast<std::uint8_t>(b->health <= 1.0f ? 3 : 1);
        w->timer = 300;
        MorvaskReleaseExtraCamera(task);
        // MorvaskLeaveGun restores the normal frame, and MorvaskDamage does so when a hit ends the
        // mode early.
        WmechCamFrameWide();
        if (p1 && !mw->target) mw->target = WmechTargetCreate(task, &p1->position, 1.0f);
        if (!mw->egun) mw->egun = WmechEgunCreate(task, &mw->muzzle[1], w->rotation);
        // Shape 3 comes on only when both the cursor and the gun exist. If either failed, the mode
        // is left in this same frame.
        if (mw->target && mw->egun) ColliShapeEnable(task, 3);
        w->subMode = 1;
    }
    // Without its cursor or its gun the robot goes straight on to its passes.
    if (!mw->target || !mw->egun) return MorvaskLeaveGun(task, w, mw);
    const WmechEnergyGun gun = {mw->target, mw->egun, mw->gun[1], 30, false};
    if (WmechRobotEnergyGunStep(task, gun)) MorvaskLeaveGun(task, w, mw);
}

// The recovery after a hit: stagger, close open racks, fly out, turn back, and then either choose
// again at once or first slow to a hover. MorvaskDamage has already taken the health and cleared
// subMode.
void MorvaskHurtStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    MoveWork* m = b->move;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->subMode == 0) {
        WmechRobotRow(task, 3);
        // Blocks further pit hits until MorvaskRestoreShapes clears it in step 2.
        w->flags |= MorvaskHurt;
        w->timer = 90;
        w->id = 0;
        WmechRobotSmallRumble();
        // The side to escape to must be read before the velocity is zeroed below. A moving robot
        // goes on in its direction. A still one crosses the centre: at x = -50 it heads for +200.
        const bool plus = m->velocity.x > 0.0f || (m->velocity.x == 0.0f && w->position.x <= 0.0f);
        if (plus) w->flags |= MorvaskSideMark;
        else MorvaskClear(w, MorvaskSideMark);
        m->velocity.x = m->velocity.z = m->acceleration.x = m->acceleration.z = 0.0f;
        WmechRobotFree(mw->cursor);
        MorvaskFreeEnergyGun(task);
        WmechRobotHurtSound();
        ColliShapeDisable(task, 3);
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        WmechRobotWobble(task, 0x420, 0x500, 0x600);
        // The timer stays at 90 until the stagger motion has ended. Once it is below 90, the
        // second test keeps the countdown going whatever the motion reports.
        if (WmechRobotRowEnded(task) || w->timer < 90) {
            if (w->timer > 0) --w->timer;
            if (w->timer == 0) {
                // Open racks get 60 frames for their closing motion, otherwise the next step
                // passes after one frame.
                if (w->flags & MorvaskRackOpen) {
                    w->timer = 60;
                    WmechRobotRow(task, 2);
                    MorvaskClear(w, MorvaskRackOpen);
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
            // Leftover missiles go before the robot takes off again, and from here on it can be
            // hurt once more.
            WmechRobotFreeRacked(mw->missiles, MorvaskMissileSlots);
            MorvaskRestoreShapes(task);
            m->target.x = (w->flags & MorvaskSideMark) ? 200.0f : -200.0f;
            m->target.z = 0.0f;
            w->subMode = 3;
        }
        break;
    case 3: {
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(6, at, task, 1, 40, 5);
        MorvaskFly(task, 0.12f, 0.97f, 0.075f);
        if (std::fabs(w->position.x) > 200.0f) {
            m->target.x = p1 ? p1->position.x : 0.0f;
            m->target.z = MorvaskSideZ();
            w->subMode = 4;
        }
        break;
    }
    case 4:
        MorvaskFly(task, 0.115f, 0.94f, 0.075f);
        if (WmechRobotVelocityTowardCentre(w, m)) w->subMode = 5;
        break;
    case 5:
        MorvaskFly(task, 0.115f, 0.96f, 0.075f);
        if (std::fabs(w->position.x) < 260.0f) {
            const float z = MorvaskSideZ();
            // The target lies on a circle of radius 160 around the centre: z = 105 gives x of
            // about 120.7.
            const float x = std::sqrt(160.0f * 160.0f - z * z);
            m->target.z = z;
            m->target.x = w->position.x <= 0.0f ? -x : x;
            MorvaskClear(w, MorvaskStepMark);
            // With health 4 or more the recovery ends here, and the next round is one pass
            // shorter: three instead of four.
            if (b->health >= 4.0f) {
                w->flags |= MorvaskOnePassLess;
                WmechRobotSetMode(task, MorvaskChoice, true);
                break;
            }
            // Step 6 starts in this same frame through the fall-through, so MorvaskFly runs twice
            // in it.
            w->subMode = 6;
        } else {
            break;
        }
        [[fallthrough]];
    case 6:
        if (w->subMode != 6) break;
        MorvaskFly(task, 0.12f, 0.97f, 0.068f);
        if (std::fabs(w->position.x) < 250.0f) {
            ColliShapeDisable(task, 3);
            w->subMode = 7;
        }
        break;
    case 7:
        // The same slowing as before the rack, with a deeper dip of 0x400, four steps of 0x100
        // each way.
        if (MorvaskSlowIn(task, w, mw, m, 0x400)) w->subMode = 8;
        break;
    case 8:
        WmechRobotBrake(task);
        w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
        if (MorvaskPitchDip(w, mw, 0x100)) {
            w->rotation[2] = 0;
            WmechRobotSetMode(task, MorvaskChoice, true);
        }
        break;
    }
    // Both guns are stepped on every frame of the recovery, whichever step the switch ran.
    WmechGunStep(mw->gun[0]);
    WmechGunStep(mw->gun[1]);
}

// Falls and explodes for 240 frames, then clears the stage and holds the result pose.
// BossMorvaskExec still moves the robot and applies the floor.
void MorvaskDefeatStep(Task* task, TaskWork* w, MorvaskWork* mw, BossWork* b) {
    MoveWork* m = b->move;
    WmechSteerState* s = WmechSteerStateOf(m);
    if (w->subMode == 0) {
        WmechRobotRow(task, 4);
        m->velocity = m->acceleration = {0.0f, 0.0f, 0.0f};
        TaskFreeChildren(task);
        // The children were just freed, so the stored pointers to them must be emptied before
        // later code tests or uses them.
        mw->pit = mw->cursor = mw->target = mw->egun = nullptr;
        for (Task*& missile : mw->missiles) missile = nullptr;
        b->companion = nullptr;
        w->timer = 240;
        if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = 30.0f;
        // The mark is used differently here: it records that the pitch has been level once.
        MorvaskClear(w, MorvaskStepMark);
        w->subMode = 1;
    } else if (w->subMode == 1) {
        if (!(w->flags & MorvaskStepMark)) {
            w->rotation[0] = StepAngleToward(0, 0x100, w->rotation[0]);
            if (WmechRobotSigned16(w->rotation[0]) == 0) w->flags |= MorvaskStepMark;
        }
        w->rotation[2] = StepAngleToward(0, 0x100, w->rotation[2]);
        // The pull grows by the same amount on each frame, to -0.075 after ten, so the fall gets
        // steeper all the time.
        m->acceleration.y -= 0.0075f;
        // Near the ground the nose tips toward -0x1000. Until the mark is set, the levelling above
        // works against this at twice the step.
        if (w->position.y < 30.0f) w->rotation[0] = StepAngleToward(-0x1000, 0x80, w->rotation[0]);
        if (w->timer < 60) {
            if (s->wobble[0] != 0 || s->wobble[1] != 0 || s->wobble[2] != 0)
                for (std::int32_t& a : s->wobble) a = StepAngleToward(0, 0x80, a);
            else WmechRobotWobble(task, 0x840, 0xA00, 0xC00);
        }
        // This follows the global frame count, so the first explosion can come up to 34 frames
        // after the fall begins.
        if (GameFrameCount % 35 == 0) {
            WmechRobotExplosionSound();
            if (!(w->flags & MorvaskOnFoot)) WmechRobotSmallRumble();
        }
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            StageClear(0);
            PlayerControl[0] = 0;
            w->subMode = 2;
        }
    } else {
        // The timer now counts up from 0, which keeps the smoke ring below coming on every fifth
        // frame after the stage is cleared.
        ++w->timer;
        const KwVector pose = {-85.0f, w->position.y, -40.0f};
        if (WmechResultPose(task, &pose)) w->rotation[1] = 0xA000;
    }
    if (w->subMode < 2 && w->timer % 5 == 0) {
        const auto u = WmechRobotRand;
        const KwVector& r = mw->refPoint;
        // Puffs scatter around the reference point: a random value of 0 puts x at +10 and a value
        // of 1 at -10, with twice that range in height.
        WmechRobotPuff({r.x + 10.0f - 20.0f * u(), r.y + 20.0f - 40.0f * u(), r.z + 10.0f - 20.0f * u()}, 1.0f);
    }
    if (w->timer % 5 == 0) WmechRobotSmokeRing3(task, mw->refPoint);
    WmechRobotHover(task, 0.03f);
    WmechGunStep(mw->gun[0]);
    WmechGunStep(mw->gun[1]);
}

} // namespace

void MorvaskLookPoint(Task* task) { WmechRobotLookPoint(task, 5.0f); }

void MorvaskFreeEnergyGun(Task* task) {
    MorvaskWork* mw = MorvaskWorkOf(task);
    if (!mw) return;
    // One hit can bring two calls, from MorvaskDamage and then from the setup of MorvaskHurtStep.
    WmechRobotFree(mw->egun);
    // The cursor's destructor clears its global.
    WmechRobotFree(mw->target);
}

// The first value is the passes, the second the shots. Health is cut to a whole number first, so
// 3.9 counts as 3 and gives {4, 1}. The shorter round applies only from 4 up.
MorvaskAttack MorvaskAttackFor(float health, bool onePassLess) {
    const int h = static_cast<int>(health);
    if (h <= 1) return {5, 3};
    if (h <= 3) return {4, 1};
    return {onePassLess ? 3 : 4, 0};
}

int MorvaskHoverFrames(float health) { return health <= 3.0f ? 60 : 300; }
// Out-of-range numbers give tube 0. Within range, launch 4 comes from tube 1 and launch 8 from
// tube 0 again.
int MorvaskLaunchTube(int n) { return n >= 0 && n < MorvaskMissileSlots ? MorvaskOrder[n] : 0; }

void MorvaskModeStep(Task* task) {
    TaskWork* w = task->work;
    MorvaskWork* mw = MorvaskWorkOf(task);
    BossWork* b = BossWorkOf(task);
    switch (w->mode) {
    case MorvaskIntro: MorvaskIntroStep(task, w, mw, b); break;
    case MorvaskChoice: MorvaskChoiceStep(task, w, mw, b); break;
    case MorvaskPass: MorvaskPassStep(task, w, mw, b); break;
    case MorvaskTurn: MorvaskTurnStep(task, w, mw, b); break;
    case MorvaskAirRack: MorvaskAirRackStep(task, w, mw, b); break;
    case MorvaskSalvo: MorvaskSalvoStep(task, w, mw, b); break;
    case MorvaskHover: MorvaskHoverStep(task, w, mw, b); break;
    case MorvaskEnergyGun: MorvaskEnergyGunStep(task, w, mw, b); break;
    case MorvaskHurtMode: MorvaskHurtStep(task, w, mw, b); break;
    case MorvaskDefeat: MorvaskDefeatStep(task, w, mw, b); break;
    default: break;
    }
    // A step may have ended the task, so the look point is updated only while it lives.
    if (!TaskIsDying(task)) MorvaskLookPoint(task);
}
