// The ghost boss's thirteen states: the intro, the hunt (chase, timed chase,
// guard, fire bowls, retreat, floor fire, lunge), the shrink when the small
// ghost is beaten and the recovery when the hourglass runs low, the hidden
// silhouette, the exposed small body that can be hit, and the defeat.
//
// The states play the boss's motion table through its motion controller and
// wait on the controller's end and hold flags where a move has to finish.
#include "src/BossGloomsby/BossGloomsby.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The one sandglass this boss lives by: states 10 and 11 read the time left on it, and state 9
// waits until it has stopped.
constexpr int HourglassId = 0;
// With less than this left, states 10 and 11 start to fade the boss out. Both cut that fade short
// once less than 60 is left, so the fade has the span from 120 down to 60 to run in.
constexpr float TimeOutLeft = 120.0f;

// May be null. The helpers below then drop their row requests and answer false, so a sub-mode that
// waits on them does not move on.
MotionCtrl* Mo(Task* task) { return BossWorkOf(task)->motion; }
// Row n blended in over its own frames, or at once.
void Row(Task* task, int row) {
    if (MotionCtrl* m = Mo(task)) RequestMotionCtrlChange(m, row);
}
void RowNow(Task* task, int row) {
    if (MotionCtrl* m = Mo(task)) SetMotionCtrlRow(m, row);
}
// Tells only that the controller holds, not on which row. Where an earlier row's hold could be
// mistaken for the new one, the states ask Showing as well.
bool Held(Task* task) { return Mo(task) && MotionCtrlTestFlag8(Mo(task)); }
bool Ended(Task* task) { return Mo(task) && MotionCtrlTestEnd(Mo(task)); }
// Stays false while a blend runs, even if the row number already matches, so a state sees its row
// only once the fade into it is over.
bool Showing(Task* task, int row) {
    const MotionCtrl* m = Mo(task);
    return m && m->currentRow == row && !(m->flags & kMotionCtrlBlending);
}

// Dividing by 32768 maps a 15-bit random number to 0 up to just under 1.
float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }

// The boss's speeds are multiples of the lead's own forward speed cap, so it keeps pace with
// whichever character is played. Without a character the cap counts as 3.0, which makes the
// lunge's limit 1.7 * 3.0 = 5.1.
float Phys() {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return cw ? cw->physics.forwardSpeedCap : 3.0f;
}

KwVector Pos(const TaskWork* tw) { return {tw->position.x, tw->position.y, tw->position.z}; }

// With no player the answer is so large that the nearness tests (100 for the lunge, 70 for the
// escape) fail without a null check of their own.
float PlayerFlatDistance(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return 1.0e9f;
    const KwVector a = Pos(tw), b = Pos(p);
    return GloombFlatDistance(&a, &b, nullptr);
}

// Height is left out, so rising and sinking do not count as speed.
float SpeedOf(const GloomsbyWork* w) { return std::sqrt(w->velocity.x * w->velocity.x + w->velocity.z * w->velocity.z); }

// Slows the flat motion by a factor per call and snaps each axis to exactly 0 below 0.1. State 7
// compares with 0.0f and would wait on an ever smaller remainder without the snap. With k = 0.5 a
// speed of 5 on one axis is 0 after six calls: 2.5, 1.25, 0.625, 0.3125, 0.156, then 0.078, which
// is cut.
void Damp(GloomsbyWork* w, float k) {
    w->velocity.x *= k;
    w->velocity.z *= k;
    if (std::fabs(w->velocity.x) < 0.1f) w->velocity.x = 0.0f;
    if (std::fabs(w->velocity.z) < 0.1f) w->velocity.z = 0.0f;
}

// Changes only the vertical velocity. Below the hover height each call adds a random push between
// b * 0.05 and (a + b) * 0.05, for the chase (0.7, 0.3) 0.015 to 0.05. More than 20 above it a
// climb is stopped, but a fall is left alone; in between nothing is done, which gives the float
// its slack.
void Hover(TaskWork* tw, GloomsbyWork* w, float a, float b) {
    if (tw->position.y < w->hover) w->velocity.y += (Rand01() * a + b) * 0.05f;
    if (tw->position.y > w->hover + 20.0f && w->velocity.y > 0.0f) w->velocity.y = 0.0f;
}

// Leaves the state when the player threatens the small ghost (3) or it is gone (8).
int CompanionCheck(Task* task) {
    // A return of 1 means the mode has already been changed. The chases, the fire bowls and the
    // retreat call this last and can drop the answer; the floor fire needs it to stop there and
    // raise its flag.
    const int answer = GloombCompanionThreatTest(task);
    if (answer == 1) {
        GloomsbySetState(task, 3);
        return 1;
    }
    if (answer == 255) {
        GloomsbySetState(task, 8);
        return 1;
    }
    return 0;
}

// A player closer than 100 is lunged at.
int CloseCheck(Task* task) {
    // States 1, 2 and 4 ask this before CompanionCheck and return on 1, so the lunge wins when
    // both would fire.
    if (PlayerFlatDistance(task->work) < 100.0f) {
        GloomsbySetState(task, 7);
        return 1;
    }
    return 0;
}

// Looked up from the present health on each call, so a lost point of health changes the timings
// and strategy at once.
const GloomsbyLevelRow& Level(Task* task) { return GloomsbyLevelFor(BossWorkOf(task)->health); }

// Loads the bowl count here because state 4 only counts it down. NextState can then go back into
// state 4 with the bowls that are left instead of a fresh set.
void ToFireBowls(Task* task) {
    BossWorkOf(task)->bytes[1] = Level(task).fireBowls;
    GloomsbySetState(task, 4);
}

// A level with no chase seconds skips state 2 altogether. State 2 does not set its own length, so
// the timer has to be loaded here: 5 seconds give 300 calls.
void AfterChase(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    const int frames = Level(task).chaseSeconds * 60;
    if (frames != 0) {
        Row(task, 19);
        task->work->timer = static_cast<std::uint16_t>(frames);
        w->moveMode = 0;
        w->form = 2;
        GloomsbySetState(task, 2);
    } else {
        ToFireBowls(task);
    }
}

// Picks up the attack cycle after a guard, retreat or lunge. w->form holds the place reached: 1
// chase, 2 timed chase, 3 fire bowls, 4 floor fire. callerSub decides only where the bowls are
// spent or the floor fire was due: the lunge passes 3 and goes back to the chase, while the guard
// passes 2 and the retreat 1 or 2, which lead to the floor fire.
void NextState(Task* task, int callerSub) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    // The count is a signed number kept in an unsigned byte, so 0xFF reads as -1 and counts as no
    // bowls left.
    const int bowls = static_cast<std::int8_t>(BossWorkOf(task)->bytes[1]);
    switch (w->form) {
    case 1:
        Row(task, 18);
        w->moveMode = 0;
        w->form = 2;
        task->work->timer = static_cast<std::uint16_t>(Level(task).chaseSeconds * 60);
        GloomsbySetState(task, 2);
        return;
    case 2:
        // The timer is not loaded again. A lunge leaves it alone, so the chase goes on with the
        // time it had; a guard has run the same timer down to 0, so state 2 then moves to the fire
        // bowls at its first timer test.
        Row(task, 18);
        GloomsbySetState(task, 2);
        return;
    case 3:
        if (bowls > 0) {
            GloomsbySetState(task, 4);
            return;
        }
        [[fallthrough]];
    case 4: GloomsbySetState(task, callerSub >= 3 ? 1 : 6); return;
    default: GloomsbySetState(task, 1); return;
    }
}

// Holds the player still for GloomsbyIntroFrames calls while the boss floats, then hands over to
// the fight camera and the chase.
void State0Intro(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        w->moveMode = 0;
        tw->timer = GloomsbyIntroFrames;
        BossWork* bw = BossWorkOf(task);
        // The gauge is given the address of the health, not its value, so the work block has to
        // stay in place as long as the gauge reads it. The test keeps a second gauge from being
        // made.
        if (!bw->gauge) bw->gauge = CreateBossPowerGuage(task, &bw->health);
        bw->lookPoint = {tw->position.x, tw->position.y + 60.0f, tw->position.z};
        // The orbit cuts once to the small ghost, seen from the boss's far side.
        Task* ghost = GloombSmallGhost(task);
        const KwVector at = ghost ? Pos(ghost->work) : Pos(tw);
        if (!w->camera) w->camera = GloombIntroCameraCreate(task, &at, tw->rotation[1] + 0x8000);
        PlayerControl[0] = 0;
        tw->subMode = 1;
    }
    // Shapes 8 to 10 belong to the hidden and exposed forms, which switch them on in states 10 and
    // 11. They are held off on each call of the intro, not just at its start.
    for (int n = 8; n <= 10; ++n) ColliShapeDisable(task, n);
    if (tw->timer == 0) {
        if (w->camera) TaskFree(w->camera);
        // Later states make a camera only if this pointer is null, so it has to be cleared along
        // with the free.
        w->camera = nullptr;
        GloombFightCameraStart(task);
        PlayerControl[0] = 1;
        GloomsbySetState(task, 1);
        return;
    }
    --tw->timer;
    // A far gentler push than in the chases: 0.005 to 0.006 a call.
    Hover(tw, w, 0.02f, 0.1f);
}

// Sets only the thrust, limits and vertical push; the position is not touched here. It runs 180
// calls, then waits until the boss is really moving, plays the end of its turn and goes on through
// AfterChase. A near player or a threatened small ghost breaks it off at any point before that.
void State1Chase(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        w->maxSpeed = Phys() * 0.8f;
        w->gravity = -0.05f;
        Row(task, 11);
        tw->timer = 180;
        // Marks the chase as the place NextState comes back to.
        w->form = 1;
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        if (tw->timer) --tw->timer;
        else if (SpeedOf(w) > 0.9f * w->maxSpeed) {
            // Row 12 goes on with the same motion at frame 7, where row 11 ends, so it can be set
            // without a blend. The speed test waits for more than 90 percent of the limit: with a
            // cap of 3.0 that is 2.16 out of 2.4.
            RowNow(task, 12);
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2 && Ended(task)) {
        AfterChase(task);
        return;
    }
    w->thrust = 0.09f;
    Hover(tw, w, 0.7f, 0.3f);
    if (CloseCheck(task)) return;
    CompanionCheck(task);
}

// Twice the thrust of state 1 and nearly twice its speed limit. The timer comes loaded from
// AfterChase or NextState. The lunge is tested before the timer, so a near player is bitten even
// when the time has just run out.
void State2TimedChase(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        w->maxSpeed = Phys() * 1.5f;
        w->gravity = -0.05f;
        tw->subMode = 1;
    }
    w->thrust = 0.18f;
    Hover(tw, w, 0.7f, 0.4f);
    if (CloseCheck(task)) return;
    if (tw->timer == 0) {
        ToFireBowls(task);
        return;
    }
    --tw->timer;
    CompanionCheck(task);
}

// Puts the boss between the small ghost and the player, brakes there and waits for the ghost to
// settle before the broken-off attack is resumed.
void State3Guard(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        // The small ghost may be gone by the time the guard begins. This leaves before the
        // circling is toggled or a target is set, so a guard given up at once changes neither.
        if (GloombCompanionThreatTest(task) == 255) {
            GloomsbySetState(task, 8);
            return;
        }
        w->maxSpeed = Phys() * 1.2f;
        GloomsbyToggleCircling();
        const TaskWork* p = PlayerTaskWorks[0];
        Task* ghost = GloombSmallGhost(task);
        const KwVector s = ghost ? Pos(ghost->work) : Pos(tw);
        KwVector t = s;
        if (p) {
            const KwVector pp = Pos(p);
            // The post lies 80 percent of the way from the small ghost to the player, or halfway
            // when they are less than 25 apart. With the ghost at x = 0, a player at 100 gives 80
            // and a player at 20 gives 10.
            const float k = GloombFlatDistance(&s, &pp, nullptr) < 25.0f ? 0.5f : 0.8f;
            t = {s.x + k * (pp.x - s.x), w->hover, s.z + k * (pp.z - s.z)};
        }
        w->target = GloombArenaClamp(&t);
        Row(task, 0);
        // The direct flag goes up with a fresh target and comes down on arrival.
        tw->flags |= GloombFlagDirect;
        tw->timer = 240;
        tw->subMode = 1;
    }
    const KwVector pos = Pos(tw);
    w->thrust = 0.15f;
    // Arrival is a latch: drifting out of the 100 again does not restart the approach. The block
    // below is a plain if, so the braking starts in this same call.
    if (tw->subMode == 1 && GloombFlatDistance(&pos, &w->target, nullptr) < 100.0f) tw->subMode = 2;
    if (tw->subMode == 2) {
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
        Damp(w, 0.5f);
        w->thrust = 0.0f;
    }
    // The 240 calls include the flight to the post, so a long approach shortens the wait there.
    if (tw->timer) --tw->timer;
    // The guard ends once the small ghost is back at its place.
    if (tw->subMode == 2 && tw->timer == 0 && GloombCompanionSettle(task)) {
        NextState(task, tw->subMode);
        return;
    }
    CloseCheck(task);
}

// Each bowl takes sub-modes 1 to 3: raise the arm, form the bowl once the pose holds, throw it and
// wait for the throw to hold. Sub-mode 3 goes back to 1 while bowls are left and otherwise on to
// the floor fire.
void State4FireBowls(Task* task, TaskWork* tw, GloomsbyWork* w) {
    BossWork* bw = BossWorkOf(task);
    if (tw->subMode == 0) {
        w->maxSpeed = Phys() * 1.2f;
        w->form = 3;
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        // The bowl arm rises; once it holds up, a bowl forms in the hand.
        if (MotionCtrl* m = Mo(task)) RequestMotionCtrlChangeOver(m, 3, 30);
        w->gravity = -0.02f;
        tw->subMode = 2;
    }
    w->thrust = 0.14f;
    Damp(w, 0.96f);
    if (tw->subMode == 2 && Held(task)) {
        // The bowl is counted when it forms, not when it flies, so a break with the bowl in hand
        // still costs it. A count of 3 goes 2, 1, 0 and ends after the third throw; a count of 0
        // goes to -1 and still gives one bowl.
        bw->bytes[1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(bw->bytes[1]) - 1);
        if (!w->attack) w->attack = GloombFireBowlCreate(task, &GloomsbyNodePoints[GloombPointN2]);
        Row(task, 5);
        w->gravity = -0.06f;
        tw->subMode = 3;
    } else if (tw->subMode == 3) {
        // It is thrown as the throw passes its frame 11.
        const MotionCtrl* m = Mo(task);
        if (w->attack && Showing(task, 5) && m->frame > 11.0f) {
            // After the throw the boss lets go of the bowl. Clearing the pointer keeps it from
            // being thrown again on the next call and lets the next bowl be made.
            GloombFireBowlThrow(w->attack);
            w->attack = nullptr;
        }
        if (Held(task) && Showing(task, 5)) {
            if (static_cast<std::int8_t>(bw->bytes[1]) > 0) {
                tw->subMode = 1;
            } else {
                // Lowering this flag lets the coming floor fire be broken off for the small ghost
                // again. State 6 raises it when that happens, so it yields once and then runs
                // through when it is resumed.
                tw->flags &= static_cast<std::uint16_t>(~GloombFlagCounterArmed);
                GloomsbySetState(task, 6);
                return;
            }
        }
    }
    if (CloseCheck(task)) return;
    CompanionCheck(task);
}

// Draws off along the arena for 180 calls, brakes at its goal and then resumes through NextState.
// The countdown runs whether or not the goal is reached.
void State5Retreat(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        w->countdown = 180;
        tw->flags |= GloombFlagDirect;
        w->gravity = -0.05f;
        const KwVector pos = Pos(tw);
        // A full turn is 0x10000, so 0x1800 is 33.75 degrees round the arena, in the sense given
        // by the reverse flag.
        GloombArenaRotate(&pos, 0x1800, (tw->flags & GloombFlagReverse) != 0, &w->target);
        RowNow(task, 20);
        tw->subMode = 1;
    }
    const KwVector pos = Pos(tw);
    if (tw->subMode == 1) {
        w->thrust = 0.13f;
        if (GloombFlatDistance(&pos, &w->target, nullptr) < 5.0f) tw->subMode = 2;
    } else {
        Damp(w, 0.8f);
        w->thrust = 0.0f;
    }
    // A second before it turns back it settles and both eyes centre.
    if (w->countdown == 60) {
        // The countdown drops on each call, so the test for exactly 60 fires once. Row 22 leads on
        // to row 0 in the motion table, and that is the row the end of this state waits for.
        Row(task, 22);
        for (Task* eye : w->eyes) GloombEyeCentre(eye);
    }
    if (w->countdown > 0) --w->countdown;
    else if (Showing(task, 0)) {
        NextState(task, tw->subMode);
        return;
    }
    // The small ghost is watched only in the last second; until then the retreat is not broken off
    // for it.
    if (w->countdown < 60) CompanionCheck(task);
}

// Lands, draws breath, blows fire and cools down, then goes back to the chase. There is no
// CloseCheck here, so a player may come near without setting off a lunge.
void State6FloorFire(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        w->gravity = -0.05f;
        w->form = 4;
        w->holdFrames = 40;
        tw->subMode = 1;
    }
    BossWork* bw = BossWorkOf(task);
    // At a health of exactly 4, or once the floor fire has already yielded, threats to the small
    // ghost are ignored and the attack runs to its end.
    const bool checks = bw->health != 4.0f && !(tw->flags & GloombFlagCounterArmed);
    w->thrust = 0.0f;
    Damp(w, 0.5f);
    if (tw->subMode == 1 || tw->subMode == 2) {
        // Only the settling and the breath can be broken off; once the fire is out these sub-modes
        // are past.
        if (checks && CompanionCheck(task)) {
            task->work->flags |= GloombFlagCounterArmed;
            return;
        }
    }
    if (tw->subMode == 1) {
        // Settled on the floor, it draws breath.
        if (--w->holdFrames <= 0) {
            w->wobble[0] = w->wobble[1] = w->wobble[2] = 0;
            Row(task, 6);
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2) {
        // The breath: the fire starts as the motion goes on into its long row.
        if (Showing(task, 7)) {
            if (!w->attack) w->attack = GloombFloorFireCreate(task, &GloomsbyNodePoints[GloombPointN3]);
            tw->subMode = 3;
        }
    } else if (tw->subMode == 3) {
        if (Held(task)) {
            // The level's seconds are counted from the end of the long breathing row, not from the
            // start of the fire.
            tw->timer = static_cast<std::uint16_t>(Level(task).floorFireSeconds * 60);
            Row(task, 21);
            w->counter = 30;
            tw->subMode = 4;
        }
    } else if (tw->subMode == 4) {
        if (w->counter) --w->counter;
        if (tw->timer) --tw->timer;
        else {
            GloomsbySetState(task, 1);
            w->form = 1;
        }
    }
}

// Bites after the player, sweeps on to a point round the arena, brakes to a stop and either lunges
// again or resumes the cycle.
void State7Lunge(Task* task, TaskWork* tw, GloomsbyWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (tw->subMode == 0) {
        w->maxSpeed = Phys() * 1.7f;
        w->gravity = -0.05f;
        tw->flags |= GloombFlagDirect;
        w->wobble[0] = w->wobble[1] = w->wobble[2] = 0;
        Row(task, 16);
        tw->subMode = 1;
    }
    const KwVector pos = Pos(tw);
    if (tw->subMode == 1) {
        w->thrust = 0.18f;
        // Aims anew on each call, so the bite follows a player who dodges. Without a player the
        // last target stands.
        if (p) w->target = Pos(p);
        // Once the bite has closed, it sweeps on round the circle.
        if (Held(task) && Showing(task, 16)) {
            // The sweep's goal is fixed once, 0x2000 or 45 degrees on from where the bite closed.
            GloombArenaRotate(&pos, 0x2000, (tw->flags & GloombFlagReverse) != 0, &w->target);
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2) {
        w->thrust = 0.18f;
        if (GloombFlatDistance(&pos, &w->target, nullptr) < 50.0f) {
            w->thrust = 0.0f;
            tw->subMode = 3;
        }
    } else if (tw->subMode == 3) {
        w->thrust = 0.0f;
        Damp(w, 0.5f);
        // The test for exactly 0 works because Damp snaps small speeds to it.
        if (w->velocity.x == 0.0f && w->velocity.z == 0.0f) {
            if (PlayerFlatDistance(tw) < 100.0f) {
                // A player still within 100 sends the state back through its setup, so lunges can
                // follow one another without leaving it.
                tw->subMode = 0;
            } else {
                Row(task, 0);
                NextState(task, 3);
            }
        }
    }
}

// A staged scene with the player's control taken away: the camera shows the small ghost fading,
// glides to the boss, the boss shrinks to 0.3 and control comes back as state 10 begins.
void State8Shrink(Task* task, TaskWork* tw, GloomsbyWork* w) {
    Task* ghost = GloombSmallGhost(task);
    if (tw->subMode == 0) {
        w->gravity = -0.05f;
        w->moveMode = 1;
        w->velocity = {0.0f, 0.0f, 0.0f};
        w->thrust = 0.0f;
        // The camera watches the beaten small ghost from 100 beyond it, seen from the boss.
        const KwVector s = ghost ? Pos(ghost->work) : Pos(tw);
        // The direction from the boss to the small ghost, carried 100 farther. With the boss at z
        // = 0 and the ghost at z = 50 on the same x, the point lies at z = 150.
        const std::int32_t toGhost = GloombAngleOf(s.x - tw->position.x, s.z - tw->position.z);
        const KwVector d = {s.x + 100.0f * kwGetSine(static_cast<Angle>(toGhost)), -30.0f,
                            s.z + 100.0f * kwGetCosine(static_cast<Angle>(toGhost))};
        // An older camera has to go first, since the one made later in this state is created only
        // when the pointer is null.
        if (w->camera) TaskFree(w->camera);
        w->camera = nullptr;
        GloombUserCameraSet(s, d, 4);
        // A treasure hunter caught in a punch is stood up first.
        const CharacterWork* cw = PlayerCharacterWorks[0];
        const TaskWork* p = PlayerTaskWorks[0];
        if (cw && p && (cw->characterId == 4 || cw->characterId == 5) && p->mode >= 71 && p->mode <= 76)
            PlayerForceAction(0, 15, 0);
        PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
        PlayerControl[0] = 0;
        w->wobble[0] = w->wobble[1] = w->wobble[2] = 0;
        Row(task, 8);
        // Sub-mode 1 counts this timer up as a time limit; the next one counts it down.
        tw->timer = 0;
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        if (ghost) GloombUserCameraFollow(Pos(ghost->work));
        // Once the small ghost has faded away (or is gone; two seconds at
        // most), the camera glides from above the anchor nearest the lead
        // down to a view past the lead at the boss.
        ++tw->timer;
        const bool faded = !ghost || ghost->work->mode >= 15 || tw->timer >= 120;
        if (faded) {
            GloombUserCameraRelease(0);
            if (const TaskWork* p = PlayerTaskWorks[0]; p && !w->camera) {
                const KwVector pp = Pos(p);
                // From the boss toward the player, so going 30 farther along it puts the view
                // behind the player, looking back at the boss. The clamp keeps that point in the
                // arena, and its height is then replaced.
                const std::int32_t a = GloombAngleOf(pp.x - tw->position.x, pp.z - tw->position.z);
                const Angle turn = static_cast<Angle>(a);
                const KwVector past = {pp.x + 30.0f * kwGetSine(turn), pp.y, pp.z + 30.0f * kwGetCosine(turn)};
                KwVector eye = GloombArenaClamp(&past);
                eye.y = GloombFloor + 20.0f;
                // The camera is made here but set going only 60 calls later, by
                // GloombCameraMoveStart, when the light has come up.
                w->camera = GloombCameraMoveFromAnchor(task, pp, a, eye, Pos(tw));
            }
            tw->timer = 60;
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2) {
        GloomsbyLightMode(task, 1);
        // At 0.02 a call, a level of 0.6 reaches 1 in about 20 calls, well within the 60 that are
        // waited.
        w->lightLevel = std::min(1.0f, w->lightLevel + 0.02f);
        if (tw->timer) {
            --tw->timer;
        } else {
            w->lightLevel = 1.0f;
            tw->timer = 120;
            GloombCameraMoveStart(w->camera, 120);
            tw->subMode = 3;
        }
    } else if (tw->subMode == 3) {
        // From full size, 0.005 a call takes about 140 calls down to 0.3.
        if (tw->scale.x > 0.3f) {
            tw->scale.x -= 0.005f;
            tw->scale.y = tw->scale.z = tw->scale.x;
            tw->position.y += 0.002f;
        } else {
            // The last shiver of the shrink before it sinks away.
            Row(task, 9);
            tw->subMode = 4;
        }
    } else if (tw->subMode == 4 && Held(task) && Showing(task, 9)) {
        // Removes the rounding left by the many small steps. The 0.3 in scale.y matters later:
        // state 10 uses scale.x for its silhouette, and states 9 and 11 take the body's size back
        // from scale.y.
        tw->scale = {0.3f, 0.3f, 0.3f};
        if (w->camera) TaskFree(w->camera);
        w->camera = nullptr;
        PlayerControl[0] = 1;
        GloomsbySetState(task, 10);
    }
}

// Brings the boss back to full size after the hidden phase. The player has no control from the
// first call until the boss has grown and a further 60 calls have passed.
void State9Recover(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        PlayerControl[0] = 0;
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagHit);
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            const KwVector pp = Pos(p);
            KwVector at;
            // 0x4000 is a quarter turn, so the boss reappears 90 degrees round the arena from the
            // player. The heading and the camera below are worked out from this new place and must
            // come after the move.
            GloombArenaRotate(&pp, 0x4000, (tw->flags & GloombFlagReverse) != 0, &at);
            tw->position = {at.x, at.y, at.z};
        }
        const KwVector pos = Pos(tw);
        w->heading = GloombArenaTangent(&pos, (tw->flags & GloombFlagReverse) != 0);
        tw->rotation[1] = w->heading;
        // Undoes the silhouette's use of scale.x, so the growth starts from the body's true size.
        tw->scale.x = tw->scale.y;
        Row(task, 15);
        w->moveMode = 4;
        // The camera waits above the anchor nearest the view it will glide to.
        const Angle h = static_cast<Angle>(w->heading);
        const KwVector p1 = {tw->position.x + 120.0f * kwGetSine(h), GloombFloor + 80.0f, tw->position.z + 120.0f * kwGetCosine(h)};
        const KwVector lookAt = {tw->position.x, tw->position.y + 60.0f, tw->position.z};
        if (!w->camera) w->camera = GloombCameraMoveFromAnchor(task, p1, w->heading, p1, lookAt);
        GloomsbyLightMode(task, 0);
        tw->timer = 120;
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        // Eases the light back to 0.6, about 20 calls from full.
        w->lightLevel = std::max(0.6f, w->lightLevel - 0.02f);
        // Both have to be over: the 120 calls and the sandglass. Only then do the fade flag drop,
        // the camera start and the small ghost reset.
        if (tw->timer) --tw->timer;
        else if (!SandglassIsRunning(HourglassId)) {
            tw->flags &= static_cast<std::uint16_t>(~GloombFlagFade);
            w->fade = 0.0f;
            w->lightLevel = 0.6f;
            GloombCameraMoveStart(w->camera, 60);
            GloombCompanionReset(task);
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2) {
        GloombSandglassFollow(task);
        // From 0.3 the growth to 1 takes about 140 calls; the minimum keeps the last step from
        // overshooting.
        tw->scale.x = std::min(1.0f, tw->scale.x + 0.005f);
        tw->scale.y = tw->scale.z = tw->scale.x;
        if (tw->scale.x >= 1.0f) {
            tw->scale = {1.0f, 1.0f, 1.0f};
            tw->timer = 60;
            tw->subMode = 3;
        }
    } else if (tw->subMode == 3) {
        GloombSandglassFollow(task);
        if (tw->timer) --tw->timer;
        else {
            w->moveMode = 0;
            if (w->camera) TaskFree(w->camera);
            w->camera = nullptr;
            GloombFightCameraTune(0.0f, 60.0f, 1.0f);
            PlayerControl[0] = 1;
            // State 10 switched the large body's shapes off, so they are switched on again here
            // with their attack restored, and those of the small forms go off.
            for (int n = 0; n <= 7; ++n) {
                ColliShapeEnable(task, n);
                ColliShapeSetAttack(task, n, 3);
            }
            for (int n = 8; n <= 10; ++n) ColliShapeDisable(task, n);
            GloomsbySetState(task, 1);
        }
    }
}

// Sub-mode 1 grows the silhouette, 2 roams and watches for the player, 3 flees to a planned point,
// 5 stands still after a touch and 6 shrinks away when time runs low. It leads to state 11 if the
// player catches it, or to state 9 if not.
void State10Hidden(Task* task, TaskWork* tw, GloomsbyWork* w) {
    const float left = SandglassTimeLeft(HourglassId);
    const bool reversed = (tw->flags & GloombFlagReverse) != 0;
    if (tw->subMode == 0) {
        w->moveMode = 2;
        tw->position.y = GloombFloor;
        w->gravity = 0.0f;
        w->velocity = {0.0f, 0.0f, 0.0f};
        const KwVector pos = Pos(tw);
        w->heading = GloombArenaTangent(&pos, reversed);
        tw->rotation[1] = w->heading;
        w->silhouetteFrame = 0.0f;
        // Leaves shape 10 as the only one that can be touched while hidden.
        for (int n = 0; n <= 9; ++n) ColliShapeDisable(task, n);
        ColliShapeEnable(task, 10);
        // From here scale.x alone is the silhouette's size, and scale.y keeps the body's.
        tw->scale.x = 0.0f;
        // The camera keeps the silhouette and the arena's centre in view.
        GloombHiddenCameraStart(task);
        const int health = GloomsbyHealthOf();
        // In this state form means the hiding place, not the step of the attack cycle. At health 2
        // or 3 it starts as 8, which neither roams nor plans an escape; otherwise it is 6, which
        // does both.
        w->form = static_cast<std::uint8_t>(health == 2 || health == 3 ? 8 : 6);
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        // 0.025 a call reaches 1.5 in 60 calls.
        tw->scale.x += 0.025f;
        if (tw->scale.x >= 1.5f) {
            tw->scale.x = 1.5f;
            tw->subMode = 2;
        }
    } else if (tw->subMode == 2) {
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
        // A plan is made only for a player nearer than 70. If GloomsbyPlanEscape answers 0, the
        // sub-mode stays and it is asked again on the next call.
        if (PlayerFlatDistance(tw) < 70.0f && GloomsbyPlanEscape(task)) {
            tw->flags |= GloombFlagDirect;
            tw->subMode = 3;
        }
    } else if (tw->subMode == 3) {
        const KwVector pos = Pos(tw);
        const float d = GloombFlatDistance(&pos, &w->target, nullptr);
        // Ends the flight on arrival, when the target is far off, or when the plan has changed the
        // form away from 6, since only form 6 moves below.
        if (d < 8.0f || d > 130.0f || w->form != 6) tw->subMode = 2;
    } else if (tw->subMode == 5) {
        // Counts from the last touch, because each touch sets the timer back to 0.
        if (++tw->timer >= 30) tw->subMode = 2;
    } else if (tw->subMode == 6) {
        // From 1.5 down to 0.2 takes about 26 calls, unless the sandglass falls below 60 first.
        tw->scale.x -= 0.05f;
        if (tw->scale.x <= 0.2f || left < 60.0f) {
            tw->scale.x = 0.2f;
            for (int n = 8; n <= 10; ++n) ColliShapeDisable(task, n);
            tw->rotation[0] = tw->rotation[2] = 0;
            GloombTopCameraRelease();
            GloomsbySetState(task, 9);
            return;
        }
    }
    const KwVector pos = Pos(tw);
    w->heading = GloombArenaTangent(&pos, reversed);
    // The sub-mode test makes this fire once; otherwise the scale would be set back to 1.5 on each
    // call and the shrinking would not end.
    if (left < TimeOutLeft && tw->subMode != 6) {
        w->fade = 0.0f;
        tw->flags |= GloombFlagFade;
        tw->scale.x = 1.5f;
        tw->subMode = 6;
        return;
    }
    if (w->touched || tw->subMode == 5) {
        if (CharacterWork* cw = PlayerCharacterWorks[0]) {
            const bool wall = w->form == 7 || w->form == 9 || w->form == 10;
            PlayerPushIcon(cw, wall ? 65 : 61);
        }
        w->velocity = {0.0f, 0.0f, 0.0f};
        w->silhouetteFrame += 1.5f;
        if (w->touched) {
            // Remembers what the touch broke into, but not when it was already standing still from
            // an earlier touch.
            if (tw->subMode != 5) w->hitSubState = tw->subMode;
            // A touch during the final shrink must not cancel it.
            if (tw->subMode != 6) tw->subMode = 5;
            tw->timer = 0;
        }
        const TaskWork* p = PlayerTaskWorks[0];
        // In these two player modes the touch pulls the boss out of hiding. It is flung at speed 5
        // straight away from the arena's centre, and state 11 starts with that velocity.
        if (p && (p->mode == 62 || p->mode == 66)) {
            const std::int32_t b = GloombAngleOf(pos.x - GloombCentreX, pos.z - GloombCentreZ);
            w->velocity = {5.0f * kwGetSine(static_cast<Angle>(b)), 0.0f, 5.0f * kwGetCosine(static_cast<Angle>(b))};
            w->target = GloombArenaClamp(&pos);
            tw->rotation[0] = tw->rotation[2] = 0;
            GloomsbySetState(task, 11);
        }
        // Skips the roaming below, so a touched silhouette stays where it is.
        return;
    }
    // Roaming along the orbit, or toward the planned point.
    w->silhouetteFrame += 0.26f;
    // Wraps by subtracting 15 rather than resetting, which keeps the fraction: 14.9 + 0.26 gives
    // 0.16.
    if (w->silhouetteFrame >= 15.0f) w->silhouetteFrame -= 15.0f;
    const float v = Level(task).hiddenSpeed * Phys();
    // The velocity was cleared on entry, so the steps are added straight to the position. A level
    // with hiddenSpeed 0 stands still.
    if (w->form == 6 && v > 0.0f) {
        const std::int32_t b = (tw->flags & GloombFlagDirect)
                                   ? GloombAngleOf(w->target.x - pos.x, w->target.z - pos.z)
                                   : w->heading;
        tw->position.x += kwGetSine(static_cast<Angle>(b)) * v;
        tw->position.z += kwGetCosine(static_cast<Angle>(b)) * v;
    }
}

// Sub-mode 1 pops out of the ground, 2 flies clear, 3 and 4 are the flights in which it can be
// hurt, 5 is the reaction to a hit and 6 the fade on time-out. A hit leads to 5 and then 4, the
// last one to state 12, a time-out to state 9.
void State11Exposed(Task* task, TaskWork* tw, GloomsbyWork* w) {
    BossWork* bw = BossWorkOf(task);
    const float left = SandglassTimeLeft(HourglassId);
    if (tw->subMode == 0) {
        w->moveMode = 3;
        w->gravity = -0.05f;
        // Starts 20 under the floor with an upward speed, so it bursts out; gravity then pulls it
        // back.
        tw->position.y = GloombFloor - 20.0f;
        w->velocity.y = 2.0f;
        ColliShapeDisable(task, 10);
        RowNow(task, 17);
        w->maxSpeed = Phys();
        // Out of hiding the fight's camera comes back, a little higher and farther.
        GloombTopCameraRelease();
        GloombFightCameraTune(40.0f, 80.0f, 0.8f);
        tw->scale.x = tw->scale.y;
        tw->flags |= GloombFlagDirect;
        tw->timer = 18;
        tw->subMode = 1;
    }
    const KwVector pos = Pos(tw);
    if (tw->subMode == 1) {
        // The shapes of the small body stay off until the fling has slowed below 2 or 18 calls
        // have gone by.
        if (tw->timer == 0 || SpeedOf(w) < 2.0f) {
            ColliShapeEnable(task, 8);
            ColliShapeEnable(task, 9);
            tw->timer = 120;
            // The negative angle sends it 45 degrees the opposite way round from the lunge's
            // sweep.
            GloombArenaRotate(&pos, -0x2000, (tw->flags & GloombFlagReverse) != 0, &w->target);
            tw->subMode = 2;
        } else {
            --tw->timer;
        }
    } else if (tw->subMode == 2) {
        w->thrust = 0.15f;
        if (tw->timer == 0 || GloombFlatDistance(&pos, &w->target, nullptr) < 10.0f) {
            tw->timer = 0;
            // From here a strike can count; the slower limit set below gives the player a chance
            // to catch up.
            ColliShapeSetDefence(task, 8, 0);
            tw->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
            w->maxSpeed = Phys() * 0.5f;
            tw->subMode = 3;
        } else {
            --tw->timer;
        }
    } else if (tw->subMode == 3 || tw->subMode == 4) {
        w->thrust = tw->subMode == 3 ? 0.66f : 0.167f;
        // Tested only in the two flights, so a hit reaction is played to its end before the
        // time-out takes hold.
        if (left < TimeOutLeft) {
            w->fade = 0.0f;
            tw->flags |= GloombFlagFade;
            tw->subMode = 6;
        }
    } else if (tw->subMode == 5) {
        w->thrust = 0.157f;
        // The hit loads 180, so this falls 60 calls after it.
        if (tw->timer == 120)
            if (MotionCtrl* m = Mo(task)) RequestMotionCtrlChangeOver(m, 14, 15);
        if (tw->timer) --tw->timer;
        else {
            w->spin = 0;
            // Drops the defence that the hit raised, which opens the boss to the next strike.
            ColliShapeSetDefence(task, 8, 0);
            tw->flags &= static_cast<std::uint16_t>(~GloombFlagHit);
            tw->subMode = 4;
        }
    } else if (tw->subMode == 6) {
        // 0.025 a call takes the fade from 0 to -1 in about 40 calls, or less if the sandglass
        // falls below 60.
        w->fade -= 0.025f;
        if (w->fade <= -1.0f || left < 60.0f) {
            w->fade = -1.0f;
            for (int n = 8; n <= 10; ++n) ColliShapeDisable(task, n);
            ColliShapeSetDefence(task, 8, 3);
            tw->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
            GloomsbySetState(task, 9);
            return;
        }
    }
    // A strike counts only in the two flights, where the small body's defence is down.
    if (w->struck && (tw->subMode == 3 || tw->subMode == 4)) {
        // Raised at once so that one blow does not count twice; it comes down when sub-mode 5
        // ends.
        ColliShapeSetDefence(task, 8, 3);
        RowNow(task, 8);
        tw->timer = 180;
        w->maxSpeed = Phys() * 3.0f;
        w->hitSubState = tw->subMode;
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
        // From this point Level picks its row by the new health.
        bw->health -= 1.0f;
        if (bw->health <= 0.0f) {
            bw->health = 0.0f;
            // The upward 1.0 is carried into state 12, whose setup replaces only x and z.
            w->velocity = {0.0f, 1.0f, 0.0f};
            // All eleven shapes lose their attack and get full defence, so the defeated boss
            // neither hurts the player nor takes more hits.
            for (int n = 0; n <= 10; ++n) {
                ColliShapeSetAttack(task, n, 0);
                ColliShapeSetDefence(task, n, 3);
            }
            tw->flags &= static_cast<std::uint16_t>(~GloombFlagHit);
            GloomsbySetState(task, 12);
            return;
        }
        tw->subMode = 5;
        tw->flags |= GloombFlagHit;
    } else if (tw->subMode != 5) {
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagHit);
    }
}

// Plays out the end in steps: skid along the arena while slowing, spin and rise, a short pause,
// fade with a shaking size, then the stage clear.
void State12Defeat(Task* task, TaskWork* tw, GloomsbyWork* w) {
    if (tw->subMode == 0) {
        const KwVector pos = Pos(tw);
        w->heading = GloombArenaTangent(&pos, (tw->flags & GloombFlagReverse) != 0);
        w->velocity.x = 7.5f * kwGetSine(static_cast<Angle>(w->heading));
        w->velocity.z = 7.5f * kwGetCosine(static_cast<Angle>(w->heading));
        w->moveMode = 5;
        w->gravity = 0.0f;
        if (MotionCtrl* m = Mo(task)) RequestMotionCtrlChangeOver(m, 8, 42);
        GloombFightCameraTune(25.0f, 40.0f, 0.8f);
        tw->flags &= static_cast<std::uint16_t>(~GloombFlagHit);
        tw->subMode = 1;
    }
    switch (tw->subMode) {
    case 1:
        tw->position.x += w->velocity.x;
        tw->position.y += w->velocity.y;
        tw->position.z += w->velocity.z;
        // Losing 4 percent a call, the 7.5 falls below 1.5 after about 40 calls, when the spin
        // starts, and below 0.5 after about 67.
        w->velocity.x *= 0.96f;
        w->velocity.y *= 0.96f;
        w->velocity.z *= 0.96f;
        // Lets the boss rise for a while but not sink again.
        w->velocity.y = w->velocity.y > 0.0f ? w->velocity.y - 0.05f : 0.0f;
        if (SpeedOf(w) < 1.5f) tw->rotation[1] += 4096;
        if (SpeedOf(w) < 0.5f) {
            w->velocity = {0.0f, 0.0f, 0.0f};
            tw->timer = 120;
            tw->subMode = 2;
        }
        break;
    case 2:
        // 4096 is a sixteenth of a full turn, 22.5 degrees a call.
        tw->rotation[1] += 4096;
        tw->position.y = std::min(GloombFloor + 35.0f, tw->position.y + 0.5f);
        if (tw->timer) --tw->timer;
        else {
            tw->timer = 48;
            tw->subMode = 3;
        }
        break;
    case 3:
        tw->timer = 18;
        tw->subMode = 4;
        break;
    case 4:
        if (tw->timer) --tw->timer;
        else {
            tw->flags |= GloombFlagFade;
            tw->timer = 120;
            w->fade = 0.0f;
            GloombFightCameraTune(40.0f, 90.0f, 0.5f);
            tw->subMode = 5;
        }
        break;
    case 5:
        for (int i = 0; i < 3; ++i) {
            float* s = i == 0 ? &tw->scale.x : (i == 1 ? &tw->scale.y : &tw->scale.z);
            *s = GloomsbyJitterScale(*s, &w->scaleStep[i]);
        }
        // The fade needs about 100 calls and the timer 120. Until both are done the fade is put
        // back to -1 on each call and the size goes on shaking.
        w->fade -= 0.01f;
        if (tw->timer) --tw->timer;
        if (w->fade < -1.0f) {
            w->fade = -1.0f;
            if (tw->timer == 0) {
                tw->timer = 60;
                GloombFightCameraTune(40.0f, 90.0f, 0.4f);
                tw->subMode = 6;
            }
        }
        break;
    case 6:
        if (tw->timer) --tw->timer;
        else if (tw->id == 0) {
            // The clear is asked for once; the boss then waits for the stage to end.
            tw->id = 1;
            StageClear(0);
        }
        break;
    default: break;
    }
}

} // namespace

// Gives the next scale and keeps the step for the caller. Above 0.45 it shrinks by 0.0125 to
// 0.025, below 0.2 it grows by as much, and in between the last step goes on, so the size swings
// between the two bounds. A scale of 1.0 with a random 0.5 steps by -0.01875 to 0.98125. A zero
// step between the bounds starts out growing.
float GloomsbyJitterScale(float s, float* step) {
    if (s > 0.45f) *step = Rand01() * 0.0125f - 0.025f;
    else if (s < 0.2f) *step = 0.025f - Rand01() * 0.0125f;
    else if (*step == 0.0f) *step = 0.025f - Rand01() * 0.0125f;
    return s + *step;
}

// Chooses where the silhouette flees, from its hiding place, the level's strategy and the player's
// position. Returns 1 with form and target set, or 0 with both left as they were.
int GloomsbyPlanEscape(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!w || !p) return 0;
    TaskWork* tw = task->work;
    const int s = Level(task).strategy;
    const KwVector pos = Pos(tw), pp = Pos(p);
    float r = 0.0f;
    std::uint8_t form = w->form;
    if (form == 6) {
        // For form 6 r is a distance along the boss's own ray. At 240 it comes in to 170. At 150
        // strategy 0 goes out to 220; other strategies go to 180 if the player is no farther out,
        // else to form 8. At 200 it goes out to 270 if the player is no farther out; otherwise
        // strategy 0 comes in to 170 and the others take form 8.
        const float d = GloombArenaOffset(&pos, nullptr), pd = GloombArenaOffset(&pp, nullptr);
        if (d > 235.0f) r = d - 70.0f;
        else if (d < 160.0f) {
            if (s == 0) r = d + 70.0f;
            else if (d >= pd) r = d + 30.0f;
            else form = 8;
        } else if (d >= pd) r = d + 70.0f;
        else if (s == 0) r = d - 30.0f;
        else form = 8;
    } else if (form == 7) {
        // For form 7 r is a height, moved in steps of 50 about the level 70 above the floor: from
        // 120 above it goes down to 70. Strategies other than 1 may change to form 10 instead,
        // depending on the player's height.
        const float y = pos.y, g70 = GloombFloor + 70.0f;
        const float near = GloombFlatDistance(&pos, &pp, nullptr);
        if (y > g70) {
            if (near < 20.0f) return 0;
            r = y - 50.0f;
        } else if (y == g70) {
            if (pp.y < y) r = y + 50.0f;
            else if (s == 1) r = y - 50.0f;
            else form = 10;
        } else if (s == 1) {
            if (near < 20.0f) return 0;
            r = y + 50.0f;
        } else if (pp.y >= GloombFloor + 30.0f) form = 10;
        else r = y + 50.0f;
    } else {
        // The other forms stay put.
        return 0;
    }
    // Written only after the early returns, so a refused plan does not change the form.
    w->form = form;
    KwVector off;
    GloombArenaOffset(&pos, &off);
    switch (form) {
    case 6: w->target = GloombArenaRayPoint(&off, r); break;
    case 10: w->target = GloombArenaRayPoint(&off, -40.0f); break;
    // Here r goes into the height, while the place on the ray is fixed by GloombColumn.
    case 7: w->target = GloombArenaRayPoint(&off, GloombColumn); w->target.y = r; break;
    case 8: w->target = GloombArenaRayPoint(&off, GloombColumn); w->target.y = 67.0f; break;
    default: break;
    }
    return 1;
}

// Runs one state per call. The mode is read once, so a change made inside a state takes effect on
// the next call. The states do their setup while subMode is 0 and count on entering with it so; a
// mode outside 0 to 12 does nothing.
void GloomsbyStateRun(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    TaskWork* tw = task->work;
    if (!w || !tw) return;
    switch (tw->mode) {
    case 0: State0Intro(task, tw, w); break;
    case 1: State1Chase(task, tw, w); break;
    case 2: State2TimedChase(task, tw, w); break;
    case 3: State3Guard(task, tw, w); break;
    case 4: State4FireBowls(task, tw, w); break;
    case 5: State5Retreat(task, tw, w); break;
    case 6: State6FloorFire(task, tw, w); break;
    case 7: State7Lunge(task, tw, w); break;
    case 8: State8Shrink(task, tw, w); break;
    case 9: State9Recover(task, tw, w); break;
    case 10: State10Hidden(task, tw, w); break;
    case 11: State11Exposed(task, tw, w); break;
    case 12: State12Defeat(task, tw, w); break;
    default: break;
    }
}
