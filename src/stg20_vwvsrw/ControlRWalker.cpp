// Stage 20's opponent: the control task steers the other walker with its stick
// and action button. It approaches and fires, circles player 1, closes in with
// a taunt, strafes away from a threat and counters once hurt; the sidekick's
// walker is the quicker and the more aggressive of the two.
#include "src/stg20_vwvsrw/Stage20.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Runs a phase machine once per update to steer player 2 with a stick direction and a button
// press. The record in the task's auxWork carries phase, timer and limit from one update to the
// next. ControlRWalker steps the machine first, then clamps the walker to the arena box, then
// counts the timer or resets the battle, and hands the gauge its value last. Within a step, tests
// of distance, facing, threat and health pick the next phase, and small setters enter it with the
// timer at 0.
Task* Stg20ControlTask = nullptr;

namespace {

// A full turn is 65536 units, so 0x4000 comes out as about 1.571, a quarter turn.
constexpr float AngleToRadian = 6.2831855f / 65536.0f;
constexpr float HintFrom[3] = {Stg20CentreX, Stg20CentreY + 300.0f, Stg20CentreZ};

// The point the intro camera looks at; the camera keeps a pointer to it.
KwVector IntroLook = {};

// Without a character work the kind is -1, which matches neither 6 nor 7, so OpeningRun requests
// no voice.
int OpponentKind() {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    return cw ? cw->modelKind : -1;
}

bool Sidekick(const CharacterWork* cw2) { return cw2->characterId == 6; }
bool Villain(const CharacterWork* cw2) { return cw2->characterId == 7; }
// This is the walker's own timer in its TaskWork, not the control record's. The counter phase
// lasts only while it is nonzero.
bool Invulnerable(const TaskWork* p2) { return p2->timer != 0; }

// Facing player 1, the walker drives straight at it. Otherwise it creeps at 0.2 while its heading
// is brought round, so it does not run off sideways at speed.
void Aim(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1, const CharacterWork* cw2) {
    const std::int32_t toward = RivalAngleToward(p2, p1);
    if (RWalkerFacing(p1, p2, cw1)) RivalStick(toward, Sidekick(cw2) ? 1.0f : 0.7f);
    else RivalStick(RivalTurnToward(p2->rotation[1], toward, 0x180), 0.2f);
}

// Every 32 updates with r < 0.8 for the sidekick's walker, every 64 with r < `villain` for the villain's.
bool ShotDue(const RivalControlWork* w, const CharacterWork* cw2, float villain) {
    // The phase setters zero the timer and ControlRWalker then counts it in the same update, so
    // the next step sees 1. The first chance to fire is therefore at 32 here, or at 64 below, not
    // on entering a phase.
    if (Sidekick(cw2)) return w->timer % 32 == 0 && RivalRandom() < 0.8f;
    return w->timer % 64 == 0 && RivalRandom() < villain;
}

void Counter(RivalControlWork* w) {
    w->timer = 0;
    w->phase = Stg20Counter;
}

// Stays in the wait phase until play begins. The lock and the camera push made here are undone at
// the end of OpeningRun.
void Opening(RivalControlWork* w, TaskWork* p2) {
    if (GameState != StatePlay) return;
    RivalOpeningLock();
    w->phase = Stg20Opening;
    w->limit = 360;
    BossTitleDesc title;
    if (WalkerTitleDesc(OpponentKind(), 360, &title)) CreateBossTitle(nullptr, &title);
    w->cameraPoint[0] = p2->position.x;
    w->cameraPoint[1] = Stg20CentreY + 14.0f;
    w->cameraPoint[2] = p2->position.z;
    IntroLook = {w->cameraPoint[0], w->cameraPoint[1], w->cameraPoint[2]};
    // In 16-bit angles, subtracting 0xF000 equals adding 0x1000, so the view is set 22.5 degrees
    // off the walker's heading.
    CameraPushBossInit(0, {1.0f, p2->rotation[1] - 0xF000, &IntroLook, 100.0f, 13.0f, 0x6000});
}

void OpeningRun(RivalControlWork* w, const CharacterWork* cw1) {
    // The equality test makes the line play once. The cooldown of 180 runs out before the opening
    // ends, so it does not silence the first taunt.
    if (w->timer == 120) {
        const int kind = OpponentKind();
        if (kind == 6 || kind == 7) VoiceRequest(2, kind == 6 ? 2259 : 2067);
        w->voiceCooldown = 180;
    }
    if (w->timer <= w->limit) return;
    RivalHintRobot(&w->hinted, HintFrom, cw1->characterId == 7);
    RivalOpeningRelease();
    w->timer = 0;
    w->phase = Stg20Hold;
    w->limit = RivalRandomLength(240, 120);
    RivalIntroCameraPop();
}

// The order of the tests is their priority: counter, close range, shot, and only then the time
// limit. A shot returns early, so leaving the phase waits for a later update. If RivalRandom is
// even over 0 to 1, the last draws send id 6 to hold in 8 of 100 cases (0.8 x 0.1) and id 7 in 40.
void Approach(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    Aim(p1, p2, cw1, cw2);
    if (Sidekick(cw2) && Invulnerable(p2) && cw2->health < 5.0f) return Counter(w);
    if (RWalkerNear(p1, p2, cw1)) return RWalkerToTaunt(w, p2, cw2);
    if (ShotDue(w, cw2, 0.5f)) return RivalPressAction();
    if (w->timer <= w->limit) return;
    if (RivalUnderThreat(cw2)) return RWalkerToStrafe(w, cw2);
    if (RivalRandom() < 0.2f) return RWalkerToCircle(w, cw2);
    const float r = RivalRandom();
    if (Sidekick(cw2) ? r > 0.9f : r < 0.5f) {
        w->phase = Stg20Hold;
        w->timer = 0;
        return;
    }
    RWalkerToTaunt(w, p2, cw2);
}

} // namespace

RivalControlWork* Stg20ControlOf(Task* task) {
    return task ? reinterpret_cast<RivalControlWork*>(task->auxWork) : nullptr;
}

// The cone is 0x3000, or 67.5 degrees, to either side with the bounds excluded. Against character
// 7 as player 1, anything closer than 100 counts as faced whatever the heading.
bool RWalkerFacing(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    if (cw1->characterId == 7 && RivalDistance(p1, p2) < 100.0f) return true;
    const std::int32_t d = RivalAngleDifference(p2->rotation[1], RivalAngleToward(p2, p1));
    return d > -0x3000 && d < 0x3000;
}

bool RWalkerNear(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    if (cw1->characterId == 7 && RivalDistance(p1, p2) < 100.0f) return true;
    return RivalDistance(p1, p2) <= 70.0f;
}

void RWalkerToStrafe(RivalControlWork* w, const CharacterWork* cw2) {
    w->phase = Stg20Strafe;
    w->timer = 0;
    w->limit = Villain(cw2) ? RivalRandomLength(180, 180) : RivalRandomLength(60, 120);
}

void RWalkerToCircle(RivalControlWork* w, const CharacterWork* cw2) {
    w->phase = Stg20Circle;
    w->timer = 0;
    w->limit = Villain(cw2) ? RivalRandomLength(240, 240) : RivalRandomLength(60, 180);
}

// Id 7 passes smaller numbers here than the other walker but larger ones for strafing and
// circling, which shifts its time away from the approach.
void RWalkerToApproach(RivalControlWork* w, const CharacterWork* cw2) {
    w->phase = Stg20Approach;
    w->timer = 0;
    w->limit = Villain(cw2) ? RivalRandomLength(180, 120) : RivalRandomLength(300, 420);
}

// The phase changes even while the cooldown runs; only the voice is skipped. The limit is left
// alone because the close-in phase counts to a fixed 64.
void RWalkerToTaunt(RivalControlWork* w, const TaskWork* p2, const CharacterWork* cw2) {
    w->phase = Stg20CloseIn;
    w->timer = 0;
    if (w->voiceCooldown > 0) return;
    RivalVoicesStop();
    if (Villain(cw2)) VoiceRequest(3, p2->mode == 61 ? 2070 : 2071);
    else VoiceRequest(3, p2->mode == 62 ? 2262 : 2263);
    w->voiceCooldown = 480;
}

// Each axis is clamped by itself. The box spans x -175 to 205, y -340 to -70 and z -320 to 280, so
// x = 210 becomes 205 while y and z keep their values.
int RWalkerArenaClamp(TaskWork* p2) {
    if (!p2) return 0;
    const float lo[3] = {Stg20CentreX - Stg20ReachX, Stg20CentreY - Stg20Below, Stg20CentreZ - Stg20ReachZ};
    const float hi[3] = {Stg20CentreX + Stg20ReachX, Stg20CentreY + Stg20Above, Stg20CentreZ + Stg20ReachZ};
    float p[3] = {p2->position.x, p2->position.y, p2->position.z};
    bool moved = false;
    for (int i = 0; i < 3; ++i) {
        // Strict: a coordinate exactly on a bound stays.
        if (p[i] < lo[i]) {
            p[i] = lo[i];
            moved = true;
        } else if (p[i] > hi[i]) {
            p[i] = hi[i];
            moved = true;
        }
    }
    if (!moved) return 0;
    PlayerSetPosition(1, p[0], p[1], p[2]);
    // Written directly as well, so code that reads the task work after this gets the clamped
    // point.
    p2->position = {p[0], p[1], p[2]};
    return 1;
}

// Handles one phase per call. Each setter call that is returned ends the step, so a later test
// cannot overwrite the phase just chosen.
void Stg20Step(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    switch (w->phase) {
    case Stg20Wait:
        Opening(w, p2);
        break;
    case Stg20Opening:
        OpeningRun(w, cw1);
        break;
    case Stg20Approach:
    case Stg20Approach2:
        Approach(w, p1, p2, cw1, cw2);
        break;
    case Stg20Circle: {
        if (RWalkerNear(p1, p2, cw1)) return RWalkerToTaunt(w, p2, cw2);
        if (Sidekick(cw2) && cw2->health < 5.0f) return Counter(w);
        if (w->timer > w->limit) return RWalkerToApproach(w, cw2);
        // The point 90 from player 1 that goes round it once every 256 updates.
        const float a = static_cast<float>((GameFrameCount * 256u) & 0xFFFFu) * AngleToRadian;
        // At frame count 64 the angle is 0x4000, so the walker heads for the point 90 along x from
        // player 1.
        RivalStick(RivalAngleTowardPoint(p2, p1->position.x + 90.0f * std::sin(a), p1->position.z + 90.0f * std::cos(a)),
                   Sidekick(cw2) ? 1.0f : 0.7f);
        break;
    }
    case Stg20CloseIn:
        // The stick is set only while player 1 is on the ground; this phase does not chase a jump.
        if (cw1->moveStatus & (PlayerStatusGround | PlayerStatusGroundFollow)) RivalStick(RivalAngleToward(p2, p1), 0.2f);
        if (!RWalkerNear(p1, p2, cw1) && RivalUnderThreat(cw2)) return RWalkerToStrafe(w, cw2);
        if (ShotDue(w, cw2, 0.4f)) {
            RivalPressAction();
            // A shot restarts the count, so the phase goes on until 64 updates pass without one.
            w->timer = 0;
            return;
        }
        if (w->timer > 64) RWalkerToCircle(w, cw2);
        break;
    case Stg20Strafe: {
        if (w->timer > w->limit) return RWalkerToApproach(w, cw2);
        if (Sidekick(cw2)) {
            if (cw2->health < 5.0f) return Counter(w);
            if (RWalkerNear(p1, p2, cw1)) return RWalkerToApproach(w, cw2);
        }
        // One sway takes 64 updates and runs from 0.3 to 0.9: frame 16 gives 0.9, frame 48 gives
        // 0.3.
        const float sway = 0.6f + 0.3f * std::sin(static_cast<float>((GameFrameCount * 1024u) & 0xFFFFu) * AngleToRadian);
        // A quarter turn off the direction to player 1 moves the walker across the line of fire
        // instead of along it.
        RivalStick(RivalAngleToward(p2, p1) - 0x4000, Sidekick(cw2) ? 1.0f : sway);
        break;
    }
    case Stg20Hold:
        if (Sidekick(cw2) && RivalUnderThreat(cw2)) return RWalkerToStrafe(w, cw2);
        if (w->timer > 120) RWalkerToApproach(w, cw2);
        break;
    case Stg20Counter:
        RivalStick(RivalAngleToward(p2, p1), 1.0f);
        if (!Invulnerable(p2)) {
            RWalkerToCircle(w, cw2);
        } else if (w->timer % 8 == 0) {
            RivalPressAction();
            w->timer = 0;
        }
        break;
    default:
        break;
    }
}

Task* CreateControlRWalker() {
    return RWalkerControlCreate(ControlRWalker, Stg20Wait, &Stg20ControlTask, "control_rwalker", 827);
}

void ControlRWalker(Task* task) {
    RivalControlWork* w = Stg20ControlOf(task);
    TaskWork* p1 = PlayerTaskWorks[0];
    TaskWork* p2 = PlayerTaskWorks[1];
    CharacterWork* cw1 = PlayerCharacterWorks[0];
    CharacterWork* cw2 = PlayerCharacterWorks[1];
    if (!w || !p1 || !p2 || !cw1 || !cw2) return;
    if (RivalControlIdle()) return;
    // Must come before the step. While player 1 is down the reset below leaves the wait phase
    // behind, and this overrides it so that the opening cannot start early. The idle phase has no
    // case of its own, so only a reset leads out of it.
    if (RivalPlayerDead(0) || RivalPlayerDead(1)) w->phase = Stg20Idle;
    Stg20Step(w, p1, p2, cw1, cw2);
    RWalkerArenaClamp(p2);
    // The restart: player 1 down, a miss or retry state, or the per-stage
    // clock started again from 0 (the game's frame counter never does).
    const bool restarting = GameState == 9 || GameState == 12 || GameState == 13;
    if (!RivalPlayerDead(0) && !restarting && !RivalClockRestarted()) {
        ++w->timer;
        if (w->voiceCooldown > 0) --w->voiceCooldown;
    } else {
        cw2->health = Stg20OpponentHealth;
        RivalGaugeFree(task);
        w->phase = Stg20Wait;
        w->timer = 0;
        w->hinted = 0;
    }
    // The reset branch reaches this too, so the gauge freed there gets the restored health in the
    // same update: 10 gives a value of 5.
    w->gaugeValue = cw2->health * 0.5f;
    RivalGaugeKeep(task, &w->gaugeValue, cw2->health);
}
