// The first last boss's modes: the entrance, walking on the spot with its
// walk choice, the lunge, the energy breath, the glide, the egg spit, damage,
// death and the pause after hurting the player; and its event cameras.
#include "src/BossLast1/BossLast1Fight.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Missing work counts as mirrored, as in BossArenaHeading.
bool Mirrored(const TaskWork* w) { return !w || (w->flags & LB1Mirrored); }
bool Blending(const BossWork* b) { return b->motion && (b->motion->flags & kMotionCtrlBlending); }
bool Ended(const BossWork* b) { return b->motion && MotionCtrlTestEnd(b->motion); }

void Shake(float frames, float strength) {
    const KwVector at = BL1ArenaCentre;
    // The shake may fail to start, in which case it is skipped; the length goes into the effect
    // task's timer.
    if (Task* t = EsShakeRadCreate(&at, 2000.0f, strength)) t->work->timer = static_cast<std::uint16_t>(frames);
}

// Player 0's input on or off.
void Input(bool on) { PlayerControl[0] = on ? 1 : 0; }

// The turn of the walk and the lunge by the stored walk code.
void Turn(TaskWork* w, const BL1BossWork* e, const LastBoss1Work* own) {
    // Codes 0 and 3 turn one way, 1 and 2 the other. The mask keeps the angle in one turn: 10 - 56
    // becomes 0xFFD2.
    const bool add = e->walkCode == 0 || e->walkCode == 3;
    w->rotation[1] = (w->rotation[1] + (add ? own->turnSpeed : -own->turnSpeed)) & 0xFFFF;
}

void CameraForWalk(Task* boss, int code) {
    if (code == 0 || code == 2) BossLast1CameraSetting2(boss);
    else BossLast1CameraSetting3(boss);
}

void KnockBack(const LastBoss1Work* own, float up) {
    // Only a character can be knocked back.
    if (!PlayerCharacterWorks[0]) return;
    // The velocity points backwards along -z, and the stored knockHeading is passed as the middle
    // angle to aim it. KnockHeading must have run before this is called.
    const KwVector v = {0.0f, up, -10.0f};
    const Angle angles[3] = {0, own->knockHeading, 0};
    PlayerKnockBack(0, &v, angles, 60);
}

// The pattern step runs first and stores the new attackCode, which LastBoss1SetMode then reads to
// set the walk speed.
void Next(Task* task) { LastBoss1SetMode(task, LastBoss1PatternNext(task)); }

// ---- Modes ----------------------------------------------------------------------------------------

void Intro(Task* task, TaskWork* w, BL1BossWork*, BossWork* b) {
    if (w->subMode == 0) {
        Input(false);
        SetMotionCtrlRow(b->motion, 0);
        // The entrance lasts 490 counted frames with the player's input off. The fight starts on
        // the step that finds the timer at 0, which is also where input returns.
        w->timer = 490;
        // The gauge is given the address of the health, so the modes can lower the value without
        // telling it.
        b->gauge = CreateBossPowerGuage(task, &b->health);
        // The name plate, shown through the entrance and faded when it ends.
        if (KwTexList* list = LB1TitleTexList()) {
            // Both are static because their addresses are handed on and must stay valid after this
            // function returns.
            static const BossTitleGlyph plate = {0, 128, 64, 0, 128, 64, 0};
            static BossTitleDesc title = {};
            title = {&plate, 1, 0, 0, nullptr, 0, BossTitleUseScale, 0, list, 320.0f, 240.0f, 2.0f, 0xFFFFFF};
            CreateBossTitle(task, &title);
        }
        w->subMode = 1;
    }
    // The window spans several frames, so the sound is requested again on each step inside it.
    if (b->motion->frame > 150.0f && b->motion->frame <= 160.0f) {
        LB1Sound(task, 16, 150, 127);
        SeSetVolume(task, 3, 127);
    }
    if (w->timer == 0) {
        Input(true);
        // At the starting health of 6 the first code is 0, so the fight opens with LB1Walk2, and
        // LastBoss1SetMode replaces the spent timer with 900.
        LastBoss1SetMode(task, LastBoss1PatternStart(task));
        BossHintMessenger(5, 0, nullptr);
        if (BossTitleTask) BossTitleStartClosing(BossTitleTask, 0.05f);
        LB1Sound(task, 3, 150, 120);
        return;
    }
    --w->timer;
}

void WalkStep(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work* own) {
    // No turn and no new choice while two rows blend, so one walk change settles before another
    // can begin.
    if (Blending(b)) {
        e->sideFlags |= LB1SideSettling;
        return;
    }
    e->sideFlags &= static_cast<std::uint8_t>(~LB1SideSettling);
    // Asked for on each settled step, so the mirrored side keeps following the player during the
    // walk.
    e->sideFlags |= LB1SideFacing;
    int code = e->walkCode;
    const int r = LastBoss1PickWalk(task, 0, &code);
    // On 0 the boss turns by the stored walk code; a different code returned by LastBoss1PickWalk
    // is deliberately not stored, since no row change goes with it.
    if (r == 0) {
        Turn(w, e, own);
    } else if (r == 1) {
        const float old = b->motion->frame;
        SetMotionCtrlRow(b->motion, code + 3);
        // An instant change between a forward and a backward row carries the stride over as 64
        // minus the old frame: 20 becomes 44. From 64 upwards the subtraction would go negative,
        // so 0 is used.
        ClampMotionCtrlFrame(b->motion, old >= 64.0f ? 0.0f : 64.0f - old);
        e->walkCode = static_cast<std::uint8_t>(code);
        CameraForWalk(task, code);
    } else {
        RequestMotionCtrlChange(b->motion, code + 3);
        e->walkCode = static_cast<std::uint8_t>(code);
        CameraForWalk(task, code);
    }
}

void Walk(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work* own) {
    if (w->subMode == 0) {
        // Entering the walk sets the neck blend outright instead of easing it in 0.02 steps.
        e->neckBlend = LastBoss1DistanceFactor(LB1Distance(PlayerTaskWorks[0]));
        int code = e->walkCode;
        LastBoss1PickWalk(task, 1, &code);
        e->walkCode = static_cast<std::uint8_t>(code);
        CameraForWalk(task, code);
        RequestMotionCtrlChange(b->motion, code + 3);
        w->subMode = 1;
    }
    b->motion->speed = e->walkSpeedFactor;
    WalkStep(task, w, e, b, own);
    if (GameFrameCount % 140 == 0) SeRequestAtTimed(19, &BL1BodyPoints[6].x, task, 0, 25, 130);
    if (w->timer > 0) --w->timer;
    // The walk timer is left alone by the pause, so the boss returns to the walk with the time it
    // had left.
    if (LastBoss1Hurt) {
        LastBoss1SetMode(task, LB1Pause);
        return;
    }
    const KwVector p = LB1PlayerAt();
    const float dx = p.x - BL1BodyPoints[7].x, dy = p.y - BL1BodyPoints[7].y, dz = p.z - BL1BodyPoints[7].z;
    // The player coming within 35 units of body point 7 triggers the lunge. Squared lengths are
    // compared, which saves the root, and a running blend holds the lunge back.
    if (!Blending(b) && dx * dx + dy * dy + dz * dz < 35.0f * 35.0f) {
        w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
        e->sideFlags |= LB1SideFacing;
        LastBoss1Hurt = 0;
        e->returnMode = LB1Walk;
        w->mode = LB1Lunge;
        w->subMode = 0;
        return;
    }
    // Reached when neither a hurt nor a lunge took over, so the walk ends after its 900 counted
    // frames.
    if (w->timer == 0) Next(task);
}

void Lunge(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work* own) {
    if (w->subMode == 0) {
        e->neckBlend = LastBoss1DistanceFactor(LB1Distance(PlayerTaskWorks[0]));
        RequestMotionCtrlChangeOver(b->motion, Mirrored(w) ? 12 : 11, 15);
        SeRequest(18, nullptr, 0, 100);
        w->subMode = 1;
    }
    const int row = b->motion->currentRow;
    // The turn goes on through the blend. After that row 12 turns for its whole length, but row 11
    // only before frame 15.
    if (Blending(b) || row == 12 || (row == 11 && b->motion->frame < 15.0f)) Turn(w, e, own);
    // The blend test matters because an end reported during a blend does not show that the lunge
    // row has played.
    if (Ended(b) && !Blending(b)) {
        w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
        e->sideFlags |= LB1SideFacing;
        LastBoss1Hurt = 0;
        // Repeats the walk set-up of LastBoss1SetMode but leaves the timer alone, so a lunge
        // interrupts the walk without extending it.
        e->walkSpeedFactor = e->attackCode == 1 ? 1.3f : 1.0f;
        own->turnSpeed = 2 * static_cast<std::int32_t>(e->walkSpeedFactor / 64.0f * 1820.0f);
        e->returnMode = LB1Lunge;
        w->mode = LB1Walk;
        w->subMode = 0;
    } else if (LastBoss1Hurt) {
        LastBoss1SetMode(task, LB1Pause);
    }
}

void Energy(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work*) {
    const bool mirrored = Mirrored(w);
    // Kept between calls because the speed is worked out once, when the energy task is made, and
    // used by the later steps and after a pause.
    static float charge = 1.1f;
    if (w->subMode == 0) {
        e->neckBlend = LastBoss1DistanceFactor(LB1Distance(PlayerTaskWorks[0]));
        RequestMotionCtrlChange(b->motion, mirrored ? 23 : 20);
        if (!e->spawnTask) {
            // Attack codes 3, 4 and 5 become kinds 0, 1 and 2. The mode must not run with a
            // smaller code, since the subtraction would wrap in the unsigned byte.
            const BL1EnergyParams params = {8, 0xFF, static_cast<std::uint8_t>(e->attackCode - 3), 0,
                                            &BL1BodyPoints[6], &BL1BodyPoints[1], 2.0f, nullptr, 8.0f, 17.0f};
            // Passed by address so the energy task can replace it. If it stays 88, the motion
            // speed is 88 * 0.0125 = 1.1.
            int interval = 88;
            e->spawnTask = BL1EnergyCreate(task, &params, &interval);
            charge = static_cast<float>(interval) * 0.0125f;
        } else if (BL1EnergyCount(e->spawnTask) == 0) {
            RequestMotionCtrlChange(b->motion, mirrored ? 2 : 1);
            w->subMode = 4;
            return;
        }
        w->subMode = 1;
    }
    switch (w->subMode) {
    case 1:
        b->motion->speed = charge;
        if (LastBoss1Hurt) {
            LastBoss1SetMode(task, LB1Pause);
            return;
        }
        if (Ended(b) && !Blending(b)) {
            w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
            BL1EnergyCharge(e->spawnTask);
            SetMotionCtrlRow(b->motion, mirrored ? 24 : 21);
            w->subMode = 2;
        }
        break;
    // Step 2 does not look at LastBoss1Hurt: a charged shot is always released, and a hurt raised
    // meanwhile is answered in step 3.
    case 2:
        b->motion->speed = charge;
        if (Ended(b)) {
            // Holds the neck still from the release until the next charge begins or the attack
            // ends, so the pose does not drift as the player moves.
            w->flags |= LB1NeckHeld;
            BL1EnergyRelease(e->spawnTask);
            SeRequest(8, nullptr, 0, 60);
            SetMotionCtrlRow(b->motion, mirrored ? 25 : 22);
            // The breath direction runs from point 6 to point 7 with its height removed, so the
            // particles leave level.
            const KwVector dir = {BL1BodyPoints[7].x - BL1BodyPoints[6].x, 0.0f,
                                  BL1BodyPoints[7].z - BL1BodyPoints[6].z};
            for (int i = 0; i < 15; ++i) BL1BreathEmitDark(&dir, &BL1BodyPoints[7], 21.0f);
            w->subMode = 3;
        }
        break;
    case 3:
        b->motion->speed = charge;
        if (LastBoss1Hurt) {
            LastBoss1SetMode(task, LB1Pause);
            return;
        }
        if (Ended(b)) {
            // Shots remaining send the mode back to step 1 with the charging row; the count in the
            // energy task decides how often this loops.
            if (BL1EnergyCount(e->spawnTask) > 0) {
                SetMotionCtrlRow(b->motion, mirrored ? 23 : 20);
                w->subMode = 1;
            } else {
                w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
                RequestMotionCtrlChangeOver(b->motion, mirrored ? 2 : 1, 30);
                w->subMode = 4;
            }
        }
        break;
    case 4: {
        Task* v = e->spawnTask;
        // The attack is over when the energy task is gone, dying or in its mode 4. The pointer is
        // cleared before Next, so a following energy attack creates a new task.
        if (!v || TaskIsDying(v) || !v->work || v->work->mode == 4) {
            if (v) TaskFree(v);
            e->spawnTask = nullptr;
            Next(task);
            w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
        }
        break;
    }
    default:
        break;
    }
}

void GlideStart(TaskWork* w, BL1BossWork* e) {
    e->glidePush = {0.0f, 0.0f, 0.0f};
    w->timer = 900;
    // The path depends on the mirrored side and on the boss's rotation plus the quarter turn that
    // the body transform also adds, so it lines up with the body.
    e->glideTask = BL1GlidePathCreate(BL1GlideTable(Mirrored(w) ? 1 : 0), 1, w->rotation[1] + 0x4000);
    e->sideFlags &= static_cast<std::uint8_t>(~LB1SideSettling);
    w->subMode = 2;
}

void Glide(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work*) {
    switch (w->subMode) {
    case 0:
        RequestMotionCtrlChange(b->motion, Mirrored(w) ? 10 : 9);
        e->sideFlags |= LB1SideSettling;
        e->glidePush = {0.0f, 0.0f, 0.0f};
        w->subMode = 1;
        break;
    case 1:
        // The path is not made until the blend into the glide row is done. Step 3 returns here
        // too, so a turn-over builds a new path and restarts the 900 frames.
        if (!Blending(b)) GlideStart(w, e);
        break;
    case 2: {
        TaskWork* p = PlayerTaskWorks[0];
        if (p && p->mode == 0x47) {
            // A push of zero means none has been taken yet. It is captured once on entering player
            // mode 0x47 and then reapplied unchanged. As x is at least 2, a captured push cannot
            // be mistaken for an empty one; a local velocity of (-3, 0, 4) gives (5, 1, 4).
            if (e->glidePush.x == 0.0f && e->glidePush.y == 0.0f && e->glidePush.z == 0.0f) {
                PlayerPathState s;
                PlayerPath(0, s);
                e->glidePush = {std::fabs(s.localVelocity.x) + 2.0f, s.localVelocity.y + 1.0f,
                                std::fabs(s.localVelocity.z)};
            }
            PlayerSetLocalVelocity(0, e->glidePush.x, e->glidePush.y, e->glidePush.z);
            LB1Sound(task, 14, 5, 127);
        } else {
            e->glidePush = {0.0f, 0.0f, 0.0f};
            SeRequestAtTimed(14, &BL1BodyPoints[6].x, task, 0, 127, 5);
        }
        const float f = b->motion->frame;
        // Two windows in the motion emit breath regularly, and a 4 percent chance per frame adds
        // stray puffs between them.
        if ((f > 24.0f && f < 28.0f) || (f > 47.0f && f < 51.0f) || BL1Random() < 0.04f) {
            const KwVector dir = {BL1BodyPoints[7].x - BL1BodyPoints[6].x, 0.0f,
                                  BL1BodyPoints[7].z - BL1BodyPoints[6].z};
            BL1BreathEmitLight(&dir, &BL1BodyPoints[7], 21.0f);
        }
        if (GameFrameCount % 215 == 0) SeRequestAtTimed(19, &BL1BodyPoints[6].x, task, 0, 5, 130);
        const KwVector at = LB1PlayerAt();
        // A low player who is on the side away from the mirroring, or within 160 angle units
        // (under one degree) of point 5, makes the boss turn over.
        if (p && at.y < 60.0f &&
            (!LastBoss1FacingAgrees(task) || BossAngleAbsDiff(&BL1BodyPoints[5], &at) < 160)) {
            LB1FreeTask(e->glideTask);
            RequestMotionCtrlChangeOver(b->motion, Mirrored(w) ? 18 : 17, 10);
            e->sideFlags |= LB1SideSettling;
            w->subMode = 3;
            break;
        }
        if (w->timer > 0) --w->timer;
        // Time running out is not enough: while BL1GlideCarries reports true, the glide goes on so
        // that its path is not removed.
        if (w->timer == 0 && !BL1GlideCarries()) {
            LB1FreeTask(e->glideTask);
            Next(task);
        }
        break;
    }
    case 3:
        e->sideFlags |= LB1SideSettling;
        if (Ended(b) && !Blending(b)) {
            // The mirror is set by hand here because the glide does not raise LB1SideFacing again.
            // Row 18 was the mirrored turn and leads to the plain row 9; row 17 leads to row 10.
            if (b->motion->currentRow == 18) {
                RequestMotionCtrlChangeOver(b->motion, 9, 10);
                w->flags &= static_cast<std::uint16_t>(~LB1Mirrored);
                e->sideFlags &= static_cast<std::uint8_t>(~LB1SideMirror);
            } else {
                RequestMotionCtrlChangeOver(b->motion, 10, 10);
                w->flags |= LB1Mirrored;
                e->sideFlags |= LB1SideMirror;
            }
            w->subMode = 1;
        }
        break;
    default:
        break;
    }
}

void Spit(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work*) {
    switch (w->subMode) {
    case 0:
        // A manager that already exists means a return from the pause, so the opening, camera and
        // input steps are skipped and the mode goes on waiting.
        if (e->spawnTask) {
            w->subMode = 4;
            break;
        }
        RequestMotionCtrlChange(b->motion, 13);
        w->subMode = 1;
        break;
    case 1:
        // Input is taken away once the blend has finished and comes back in step 3, when the event
        // camera is also let go.
        if (!Blending(b)) {
            BossLast1CameraSpitStart(task);
            Input(false);
            w->subMode = 2;
        }
        break;
    case 2:
        // Row 13 leads into row 14 by itself, so the row number is checked too; the end of row 13
        // must not release the eggs.
        if (b->motion->currentRow == 14 && Ended(b)) {
            // Code 7: the second kind, no obstacles; code 6: the first, kept
            // off the body's first 35 follow rows.
            e->spawnTask = e->attackCode == 7 ? BL1IkuraManagerCreate(task, 1, 0, nullptr)
                                              : BL1IkuraManagerCreate(task, 0, BL1ObstacleCount, BL1Obstacles);
            Shake(90, 10.0f);
            VibRequest(0, 20, 0, 2);
            LB1Sound(task, 16, 150, 127);
            SeSetVolume(task, 3, 127);
            LB1Sound(task, 13, 120, 127);
            w->subMode = 3;
        }
        break;
    case 3:
        if (Ended(b)) {
            RequestMotionCtrlChange(b->motion, 15);
            if (e->spawnTask && e->spawnTask->work) {
                e->spawnTask->work->timer = 180;
                e->spawnTask->work->mode = 2;
            }
            // Code 7 adds a breath ring, a glide path and a platform behind the boss.
            // LastBoss1SetMode undoes the platform and the solid shapes on leaving the mode for
            // anything but the pause; the glide path is dropped in step 4.
            if (e->attackCode == 7) {
                BL1BreathRingCreate(task);
                if (!e->glideTask)
                    e->glideTask = BL1GlidePathCreate(BL1GlideTable(2), 4, w->rotation[1] + 0x4000);
                e->backPlatformTask = BL1BackPlatformCreate(task);
                LB1ShapesSolid(task, true);
            }
            BossLast1CameraSpitEnd(task, e->attackCode);
            Input(true);
            w->subMode = 4;
        }
        break;
    case 4:
        if (LastBoss1Hurt) {
            LastBoss1SetMode(task, LB1Pause);
            return;
        }
        // The pointer is dropped without freeing the manager. Another 180 frames in row 1 follow
        // before the next attack.
        if (BL1IkuraManagerDone(e->spawnTask) == 1) {
            e->spawnTask = nullptr;
            LB1FreeTask(e->glideTask);
            RequestMotionCtrlChange(b->motion, 1);
            w->timer = 180;
            w->subMode = 5;
        }
        break;
    case 5:
        if (w->timer == 0) Next(task);
        else --w->timer;
        break;
    default:
        break;
    }
}

void FreeSpawns(BL1BossWork* e) {
    // The spawned task is freed at once, while the glide path goes through LB1FreeTask and ends
    // when it is next run.
    if (e->spawnTask) TaskFree(e->spawnTask);
    e->spawnTask = nullptr;
    LB1FreeTask(e->glideTask);
}

void KnockHeading(TaskWork* w, BL1BossWork* e, LastBoss1Work* own, bool death) {
    std::int32_t h = w->rotation[1] & 0xFFFF;
    // With the mask below, adding or subtracting 0x8000 gives the same half turn, so both modes
    // agree on this step.
    if (e->sideFlags & LB1SideNegative) h = death ? h + 0x8000 : h - 0x8000;
    h &= 0xFFFF;
    if (!death) {
        // In the damage mode, headings near the two quarter turns are moved to the upper edge of
        // the band: 0x4000 becomes 0x4800 and 0xC000 becomes 0xC800. The edges 0x3800 and 0xB800
        // stay as they are.
        if (h >= 0x3801 && h <= 0x47FF) h = 0x4800;
        if (h >= 0xB801 && h <= 0xC7FF) h = 0xC800;
    }
    own->knockHeading = h;
}

void KnockWhileNear(const LastBoss1Work* own) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Repeated on each step: a player within 300 units of the arena centre and above height 10 is
    // knocked back again. Otherwise input is returned, even before the boss has recovered.
    if (p && LB1Distance(p) < 300.0f && p->position.y > 10.0f) KnockBack(own, 1.0f);
    else Input(true);
}

void Damage(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work* own) {
    if (w->subMode == 0) {
        // Old attacks are cleared before the reaction starts. This block runs once, which is what
        // limits a hit to one health point.
        FreeSpawns(e);
        b->health -= 1.0f;
        RequestMotionCtrlChange(b->motion, 16);
        // Must come before KnockBack, which reads the heading stored here.
        KnockHeading(w, e, own, false);
        KnockBack(own, 1.0f);
        Shake(60, 15.0f);
        Input(false);
        VibRequest(0, 25, 0, 3);
        SeRequest(0, nullptr, 0, 127);
        LB1Sound(task, 13, 100, 127);
        w->subMode = 1;
        return;
    }
    KnockWhileNear(own);
    LB1Sound(task, 17, 5, 127);
    if (b->motion->currentRow == 16 && Ended(b) && !Blending(b)) {
        // The lowered health already picks the row: going from 6 to 5 gives {1, 3, 2}, so the boss
        // resumes with code 1, the faster walk.
        LastBoss1SetMode(task, LastBoss1PatternStart(task));
        w->flags &= static_cast<std::uint16_t>(~LB1Hurting);
        if (Task* weak = e->weakPointTask; weak && weak->work) {
            // Clears bits 1 to 3 of the weak point's attack byte and sets bit 0; 0x2F would become
            // 0x21.
            if (CollisionRecord* r = weak->work->collision; r && r->shapeCount > 0)
                r->shapes[0].attack = static_cast<std::uint8_t>((r->shapes[0].attack & ~0xEu) | 0x1u);
            // Flag 0x4 and mode 1 are the two signs of a hit that LastBoss1Frame looks for. Both
            // must be reset here, or the boss would go straight back into damage.
            weak->work->flags &= static_cast<std::uint16_t>(~0x4u);
            weak->work->mode = 0;
            weak->work->subMode = 0;
        }
        Input(true);
    }
}

void Death(Task* task, TaskWork* w, BL1BossWork* e, BossWork* b, LastBoss1Work* own) {
    switch (w->subMode) {
    case 0: {
        FreeSpawns(e);
        b->health -= 1.0f;
        RequestMotionCtrlChange(b->motion, 19);
        // The death variant keeps the exact heading, without moving it away from the quarter
        // turns.
        KnockHeading(w, e, own, true);
        KnockBack(own, 5.0f);
        Shake(120, 50.0f);
        Input(false);
        VibRequest(0, 25, 0, 3);
        LB1Sound(task, 13, 300, 127);
        if (PlayerTaskWorks[0]) PlayerTaskWorks[0]->timer = 300;
        w->subMode = 1;
        break;
    }
    case 1:
        KnockWhileNear(own);
        // The death camera waits for the blend to finish, while the player may still be knocked
        // about by the line above.
        if (!Blending(b)) {
            BossLast1CameraDeath(task);
            w->subMode = 2;
        }
        break;
    case 2: {
        if (GameFrameCount % 45 == 0) SeRequest(1, nullptr, 0, 100);
        const float f = b->motion->frame;
        // An address one byte into the task serves as a second owner key for sounds and is not
        // read through here. It lets a second voice of the same id have its own pitch beside the
        // boss's.
        const void* second = reinterpret_cast<const char*>(task) + 1;
        if (b->motion->currentRow == 19) {
            // The motion frame is a float and may not land on a whole number, so these cues test a
            // window one frame wide.
            if (f > 18 && f <= 19) LB1Sound(task, 17, 240, 127);
            if (f > 38 && f <= 39) {
                SeRequestTimed(17, second, 0, 127, 240);
                SeSetPitch(second, 17, 0x2000);
            }
            if (f > 58 && f <= 59) {
                SeRequestTimed(17, second, 0, 127, 240);
                SeSetPitch(second, 17, 0x3FFF);
            }
            if (f > 118 && f <= 119) {
                LB1Sound(task, 15, 240, 127);
                SeSetPitch(task, 15, 0x2000);
                VibRequest(0, 10, 0, 3);
            }
            if (f > 135 && f <= 136) {
                SeRequestTimed(15, second, 0, 90, 240);
                SeSetPitch(second, 15, 0xD000);
                VibRequest(0, 10, 0, 3);
            }
        }
        if (b->motion->currentRow == 19 && Ended(b)) {
            // The stage is cleared once: step 3 follows at once and merely stops the motion when
            // StageCleared is set.
            StageClear(0);
            VibStopAll();
            w->subMode = 3;
        }
        break;
    }
    case 3:
        if (StageCleared) b->motion->speed = 0.0f;
        break;
    default:
        break;
    }
    TaskWork* p = PlayerTaskWorks[0];
    // Checked in every step of the death mode: a player at height 2 or lower is put into action 9
    // and held at 2. The mode test keeps the action from being forced again once it is running.
    if (p && PlayerCharacterWorks[0] && p->mode != 9 && p->position.y <= 2.0f) {
        PlayerForceAction(0, 9, 0);
        p->position.y = 2.0f;
    }
}

} // namespace

int LastBoss1FacingAgrees(Task* boss) {
    const TaskWork* w = boss ? boss->work : nullptr;
    const BL1BossWork* e = BL1BossWorkOf(boss);
    if (!w || !e) return 0;
    // The mirrored flag is compared with the side the player is on now, which may have changed
    // since the mirror was last chosen. Missing work counts as disagreement.
    return ((w->flags & LB1Mirrored) != 0) == ((e->sideFlags & LB1SideNegative) != 0) ? 1 : 0;
}

int LastBoss1PickWalk(Task* boss, int first, int* code) {
    const BL1BossWork* e = BL1BossWorkOf(boss);
    // The boss's stored walk code wins over the caller's, which is used only when there is no boss
    // work.
    const int current = e ? e->walkCode : (code ? *code : 0);
    const KwVector p = LB1PlayerAt();
    const std::int32_t a = BossAngleDiff(&BL1BodyPoints[5], &p);
    // The first choice of a walk accepts a wider front, 112.5 degrees to each side of point 5
    // instead of 90.
    const std::int32_t limit = first ? 0x5000 : 0x4000;
    int next;
    if (a >= 0 && a <= limit) next = 0;
    else if (a < 0 && a >= -limit) next = 2;
    else next = BossAngleDiff(&BL1BodyPoints[1], &p) >= 0 ? 3 : 1;
    const auto front = [](int c) { return c == 0 || c == 2; };
    int result = 0;
    int chosen = next;
    // The result tells WalkStep what to do: 0 keeps turning, 1 switches the row at once, 2 blends
    // to it. A first choice asks for the blend, though Walk requests its row without reading the
    // result.
    if (first) {
        result = 2;
    } else if (next != current) {
        if (front(current) && front(next)) {
            // Between the two front codes the boss keeps its present turn while the player is
            // within 0x1800, or 33.75 degrees, of point 5. This margin stops it from switching
            // back and forth when the player runs across the middle.
            result = BossAngleAbsDiff(&BL1BodyPoints[5], &p) <= 0x1800 ? 0 : 2;
        } else if (!front(current) && !front(next)) {
            result = BossAngleAbsDiff(&BL1BodyPoints[1], &p) <= 0x1800 ? 0 : 2;
        } else if (front(current)) {
            // Going from front to rear is put off while the player is less than 0x3800, or 78.75
            // degrees, from point 0.
            if (BossAngleAbsDiff(&BL1BodyPoints[0], &p) < 0x3800) {
                chosen = current;
                result = 0;
            } else {
                result = 1;
            }
        } else {
            result = 1;
        }
    } else if (front(next)) {
        result = 0;
    } else if (BossAngleAbsDiff(&BL1BodyPoints[1], &p) > 0x3800) {
        result = 1;
        chosen = current == 3 ? 2 : 0;
    } else {
        result = 0;
        chosen = current;
    }
    if (code) *code = chosen;
    return result;
}

void LastBoss1ModeStep(Task* task) {
    TaskWork* w = task->work;
    BL1BossWork* e = BL1BossWorkOf(task);
    BossWork* b = BossWorkOf(task);
    LastBoss1Work* own = LastBoss1WorkOf(task);
    // The mode functions read the motion without testing it, so a boss without one does not step
    // at all.
    if (!w || !e || !b || !own || !b->motion) return;
    switch (w->mode) {
    case LB1Intro: Intro(task, w, e, b); break;
    case LB1Walk: Walk(task, w, e, b, own); break;
    case LB1Lunge: Lunge(task, w, e, b, own); break;
    case LB1Energy: Energy(task, w, e, b, own); break;
    case LB1Glide: Glide(task, w, e, b, own); break;
    case LB1Spit: Spit(task, w, e, b, own); break;
    case LB1Damage: Damage(task, w, e, b, own); break;
    case LB1Death: Death(task, w, e, b, own); break;
    case LB1Pause:
        if (e->pauseTimer == 0) {
            // Goes through LastBoss1SetMode because returnMode may hold the request LB1Walk3,
            // which no case here handles. The mode restarts at step 0, where Energy and Spit
            // recognise their surviving spawned task.
            LastBoss1SetMode(task, e->returnMode);
            LastBoss1Hurt = 0;
        } else {
            --e->pauseTimer;
        }
        break;
    case LB1CamRelease: CameraReleaseMode(0, CameraTopLevel(0)); break;
    default: break;
    }
}

// ---- Event cameras: the fight camera's requests -------------------------------------------------

void BossLast1CameraSetting2(Task* boss) {
    // These functions just leave a number in the field whose address the fight camera was given;
    // without boss work the request is dropped.
    if (BL1BossWork* e = BL1BossWorkOf(boss)) e->cameraRequest = 4;
}
void BossLast1CameraSetting3(Task* boss) {
    if (BL1BossWork* e = BL1BossWorkOf(boss)) e->cameraRequest = 4;
}
void BossLast1CameraSpitStart(Task* boss) {
    if (BL1BossWork* e = BL1BossWorkOf(boss)) e->cameraRequest = 7;
}
void BossLast1CameraSpitEnd(Task* boss, int attackCode) {
    BL1BossWork* e = BL1BossWorkOf(boss);
    if (!e) return;
    // The view taken for the spit is released with 7 for attack code 7 and 0 for other codes, and
    // then the standing request is reset so the spit view is not asked for again.
    if (e->cameraTask) BL1CameraReleaseView(e->cameraTask, attackCode == 7 ? 7 : 0);
    e->cameraRequest = 0;
}
void BossLast1CameraDeath(Task* boss) {
    if (BL1BossWork* e = BL1BossWorkOf(boss)) e->cameraRequest = 1;
}
