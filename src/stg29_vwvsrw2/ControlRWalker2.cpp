// Stage 29's opponent: the control task steers the other walker with its stick
// and action button. It approaches and fires, circles, closes in and strafes;
// hurt below 6 it grows wary, and two timed specials (a strafing run and a
// charge) share one cooldown. A retreat to the rim answers a walker pressing
// it in the middle. The arena's keepers hold both walkers on the floor.
#include "src/stg29_vwvsrw2/Stage29.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Drives player 2's walker through a phase machine that turns distances, angles, health and timers
// into stick and button requests. Each update ControlRWalker2 fetches both players' records, lets
// Stg29Step run one phase, has Stg29ArenaKeep correct the positions, then advances the timer and
// refreshes the gauge and camera point. Phase, timer and limit live in the RivalControlWork hung
// on the task, while the special cooldown sits in a global notice slot. RWalkerControlCreate must
// have built that record first, as an update without it returns at once.
Task* Stg29ControlTask = nullptr;

namespace {

// Angles run 65536 to a full turn, so 0x4000 is a quarter turn, or about 1.571 radians.
constexpr float AngleToRadian = 6.2831855f / 65536.0f;
constexpr float HintFrom[3] = {Stg29CentreX, Stg29FloorHeight + 300.0f, Stg29CentreZ};

// The points the cameras look at. The cameras keep pointers to them, so they
// live beside the task rather than in its record.
KwVector IntroLook = {};
KwVector FollowLook = {};

// Gives -1 while slot 1 has no character, and the title lookups are then called with that value.
int OpponentKind() {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    return cw ? cw->modelKind : -1;
}

// Any nonzero timer counts. Approach, Wary, Close, Strafe and Counter change their choices on it.
bool Invulnerable(const TaskWork* p2) { return p2->timer != 0; }

// Against character 7 the range for both Near and Facing is widened to 110, whatever the angle. At
// a distance of 100 the opponent counts as near to character 7 but not to another, for whom the
// limit is 60.
bool PlayerOneVillainClose(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    return cw1->characterId == 7 && RivalDistance(p1, p2) < 110.0f;
}

// Compares player 2's heading with the direction to player 1. Both bounds are strict, so player 1
// exactly a quarter turn to the side is not faced.
bool Facing(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    if (PlayerOneVillainClose(p1, p2, cw1)) return true;
    const std::int32_t d = RivalAngleDifference(p2->rotation[1], RivalAngleToward(p2, p1));
    return d > -0x4000 && d < 0x4000;
}

bool Near(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    return PlayerOneVillainClose(p1, p2, cw1) || RivalDistance(p1, p2) <= 60.0f;
}

// A much narrower cone than Facing: 0xC00 is about 16.9 degrees to each side. Close uses it to
// break into a strafe once it points at player 1.
bool AimedAt(const TaskWork* p1, const TaskWork* p2) {
    const std::int32_t d = RivalAngleDifference(p2->rotation[1], RivalAngleToward(p2, p1));
    return d > -0xC00 && d < 0xC00;
}

// Measures in three dimensions, so a walker hovering 120 above the middle is no longer in the
// centre. The limit lies 10 inside the rim's 130.
bool InCentre(const TaskWork* p2) {
    const float dx = p2->position.x - Stg29CentreX, dy = p2->position.y - Stg29FloorHeight,
                dz = p2->position.z - Stg29CentreZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < 120.0f;
}

// Runs straight at player 1 on full stick once he is in the front half. Otherwise it pushes
// lightly along a heading bent from the present one, so the walker comes round before it speeds
// up.
void Aim(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1) {
    const std::int32_t toward = RivalAngleToward(p2, p1);
    if (Facing(p1, p2, cw1)) RivalStick(toward, 1.0f);
    else RivalStick(RivalTurnToward(p2->rotation[1], toward, 0x180), 0.2f);
}

// The direction to player 1 a quarter turn about the vertical.
void Strafe(const TaskWork* p1, const TaskWork* p2) { RivalStick(RivalAngleToward(p2, p1) - 0x4000, 1.0f); }

// The timer is raised at the end of the same update, so a phase entered here takes its first step
// with timer 1, and a test such as timer % 32 first holds at 32.
void Phase(RivalControlWork* w, std::uint8_t phase, std::int16_t limit) {
    w->timer = 0;
    w->phase = phase;
    w->limit = limit;
}

// Starts the cooldown that the special phases wait on, so entering one without this call could end
// it at its first step. The limit is left untouched: a caller whose phase reads it must set it
// afterwards.
void Special(RivalControlWork* w, const CharacterWork* cw2, std::uint8_t phase) {
    w->phase = phase;
    w->timer = 0;
    RivalVoicesStop();
    VoiceRequest(3, cw2->characterId == 6 ? 2274 : 2083);
    Stg29SpecialCooldown() = Stg29SpecialCooldownLength;
}

void Opening(RivalControlWork* w, TaskWork* p2) {
    // The phase stays Stg29Wait until play begins, so this is tried again on each update.
    if (GameState != StatePlay) return;
    RivalOpeningLock();
    w->phase = Stg29Opening;
    // The same 480 is given to the title card as its lifetime, so the card and the opening phase
    // are of one length.
    w->limit = 480;
    BossTitleDesc title;
    if (WalkerTitleDesc(OpponentKind(), 480, &title)) CreateBossTitle(nullptr, &title);
    w->cameraPoint[0] = p2->position.x;
    w->cameraPoint[1] = Stg29FloorHeight + 14.0f;
    w->cameraPoint[2] = p2->position.z;
    IntroLook = {w->cameraPoint[0], w->cameraPoint[1], w->cameraPoint[2]};
    // The half turn taken off player 2's heading sets the camera angle opposite to it. IntroLook
    // is passed by address and so is filled first.
    CameraPushBossInit(0, {1.0f, p2->rotation[1] - 0x8000, &IntroLook, 160.0f, 13.0f, 0x6000});
}

// Asks for the opponent's line at timer 120, then waits until the timer passes the limit. The
// intro camera is popped before the follow camera is pushed; the reverse order would put the pop
// on top of the new camera.
void OpeningRun(RivalControlWork* w, const CharacterWork* cw1) {
    if (w->timer == 120) {
        const int kind = OpponentKind();
        if (kind == 6 || kind == 7) VoiceRequest(2, kind == 6 ? 2270 : 2079);
    }
    if (w->timer <= w->limit) return;
    RivalHintRobot(&w->hinted, HintFrom, cw1->characterId == 7);
    RivalOpeningRelease();
    Phase(w, Stg29Hold, RivalRandomLength(240, 120));
    RivalIntroCameraPop();
    // FollowLook gets its value later in this same update, because the phase is already Stg29Hold
    // when ControlRWalker2 reaches its camera step.
    CameraPushBossPoint(0, {&FollowLook, 50.0f, 50.0f, 10, 1, 0, 0.5f, 20.0f, 0, 50.0f, 50.0f, 0.5f, 0});
}

void Approach(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    const float health = cw2->health;
    // There is no return here: the step still aims, and a walker already near goes on to
    // Stg29Close instead of Stg29Wary. The zeroed timer also satisfies the test for firing below.
    if (health < 6.0f) {
        w->timer = 0;
        w->phase = Stg29Wary;
    }
    Aim(p1, p2, cw1);
    if (Near(p1, p2, cw1)) {
        Phase(w, Stg29Close, RivalRandomLength(60, 180));
        return;
    }
    // On every 32nd count a roll under 0.8 fires and ends the step. A failed roll falls through to
    // the choices below.
    if (w->timer % 32 == 0 && RivalRandom() < 0.8f) {
        RivalPressAction();
        return;
    }
    const bool invulnerable = Invulnerable(p2);
    // A new plan is made after 120 counts, or at once while player 2 is invulnerable.
    if (!(w->timer > 120 || invulnerable)) return;
    if (RivalUnderThreat(cw2) && !invulnerable) {
        Phase(w, Stg29Strafe, RivalRandomLength(120, 360));
        return;
    }
    // Low health widens the roll so that it can reach the special. A roll of 0.6 gives 2 at health
    // 8.5 (0.6 x 4 = 2.4) but 1 at health 10 (0.6 x 2 = 1.2).
    int n = static_cast<int>(RivalRandom() * (health < 9.0f ? 4.0f : 2.0f));
    // The order of these overrides matters. Mode 64 circles even during a cooldown, a running
    // cooldown rules out the special, and health of 8 or less forces it. The roll stands only when
    // none of the three applies.
    if (p2->mode == 64) n = 0;
    else if (Stg29SpecialCooldown() > 0 || p2->mode == 65) n = 1;
    else if (health <= 8.0f) n = 2;
    if (n == 0) {
        Phase(w, Stg29Circle, RivalRandomLength(120, 300));
    } else if (n == 1) {
        if (cw2->characterId == 6 && invulnerable) Phase(w, Stg29Counter, 120);
        else Phase(w, Stg29Close, RivalRandomLength(120, 120));
    } else {
        Special(w, cw2, Stg29SpecialA);
    }
}

void Wary(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    // Approach leaves below 6 and this returns at 6 or more, so exactly one of the two phases fits
    // any ordinary health value.
    if (cw2->health >= 6.0f) {
        w->timer = 0;
        w->phase = Stg29Approach;
    }
    Aim(p1, p2, cw1);
    if (w->timer % 32 == 0) {
        RivalPressAction();
        return;
    }
    const bool invulnerable = Invulnerable(p2);
    // Half the patience of Approach: 60 counts instead of 120.
    if (w->timer <= 60 && !invulnerable) return;
    const bool threat = RivalUnderThreat(cw2) && !invulnerable;
    if (threat) {
        Phase(w, Stg29Strafe, RivalRandomLength(60, 180));
        return;
    }
    int m;
    // A cooldown or mode 64 or 65 leaves only closing in. Otherwise health 4 against player 1's 4
    // gives 2, the charge or retreat, while health 2 with p2->timer at 30 gives 1, the strafing
    // run.
    if (Stg29SpecialCooldown() > 0 || p2->mode == 64 || p2->mode == 65) m = 0;
    else if (cw2->health > 3.0f && cw1->health < 5.0f) m = 2;
    else m = p2->timer > 65 ? 2 : 1;
    if (m == 0) {
        Phase(w, Stg29Close, RivalRandomLength(60, 60));
    } else if (m == 1) {
        Special(w, cw2, Stg29SpecialA);
    } else if (InCentre(p2)) {
        // Special is called for its voice and cooldown, then its phase is replaced. The limit must
        // follow, since Special does not set one and Stg29Retreat runs on it.
        Special(w, cw2, Stg29SpecialA);
        w->phase = Stg29Retreat;
        w->limit = 240;
    } else {
        Special(w, cw2, Stg29SpecialB);
    }
}

void SteerAround(const TaskWork* p1, const TaskWork* p2, float radius) {
    // The target goes once round player 1 in 256 frames. At frame 64 the angle is 0x4000, so the
    // point is player 1's x plus the radius, with z unchanged.
    const float a = static_cast<float>((GameFrameCount * 256u) & 0xFFFFu) * AngleToRadian;
    RivalStick(RivalAngleTowardPoint(p2, p1->position.x + radius * std::sin(a), p1->position.z + radius * std::cos(a)),
               1.0f);
}

} // namespace

// Returns a reference to the shared slot, so an assignment through it changes the notice itself.
// The type is signed 8 bit, which holds the length of 60.
std::int8_t& Stg29SpecialCooldown() { return SpecialAttackNotice[1]; }

bool RivalUnderThreat(const CharacterWork* cw2) {
    // Only a walker's record carries the other walker's mark.
    const bool marked = cw2 && (cw2->characterId == 6 || cw2->characterId == 7) &&
                        static_cast<const WalkerWork*>(cw2)->lockedBy != nullptr;
    return marked || ActionHeld[0] != 0;
}

// The cast undoes the one in RWalkerControlCreate, so this suits only tasks whose auxWork holds a
// RivalControlWork.
RivalControlWork* Stg29ControlOf(Task* task) {
    return task ? reinterpret_cast<RivalControlWork*>(task->auxWork) : nullptr;
}

// Runs one phase per call; a phase chosen here is stepped at the next call. Stg29Idle4 and
// Stg29Down reach the default and write no stick.
void Stg29Step(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    switch (w->phase) {
    case Stg29Wait:
        Opening(w, p2);
        break;
    case Stg29Opening:
        OpeningRun(w, cw1);
        break;
    case Stg29Approach:
    case Stg29Approach2:
        Approach(w, p1, p2, cw1, cw2);
        break;
    case Stg29Wary:
        Wary(w, p1, p2, cw1, cw2);
        break;
    case Stg29Circle:
        if (Near(p1, p2, cw1)) Phase(w, Stg29Close, RivalRandomLength(120, 240));
        else if (w->timer > w->limit) Phase(w, Stg29Approach, w->limit);
        else SteerAround(p1, p2, 70.0f);
        break;
    case Stg29Close: {
        const std::int32_t toward = RivalAngleToward(p2, p1);
        if (p2->mode == 65) RivalStick(RivalTurnToward(p2->rotation[1], toward, 0x800), 1.0f);
        else RivalStick(toward, 0.2f);
        // Dodging comes before firing, and firing before the time limit. With a limit of 127,
        // timer 128 fires and the phase ends at 129, unless a dodge comes first.
        if (!Invulnerable(p2) && (p2->flags & 0x200) == 0 && p2->mode != 65 && (RivalUnderThreat(cw2) || AimedAt(p1, p2))) {
            Phase(w, Stg29Strafe, RivalRandomLength(60, 180));
        } else if (w->timer % 16 == 0) {
            RivalPressAction();
        } else if (w->timer > w->limit) {
            Phase(w, Stg29Approach, w->limit);
        }
        break;
    }
    case Stg29Strafe:
        // A hit that makes player 2 invulnerable ends the strafe early. The charge then needs
        // health of 6 or less and at least 60 left in p2->timer; anything else returns to
        // Approach.
        if (w->timer <= w->limit && !Invulnerable(p2)) Strafe(p1, p2);
        else if (cw2->health > 6.0f || p2->timer < 60) Phase(w, Stg29Approach, w->limit);
        else Special(w, cw2, Stg29SpecialB);
        break;
    case Stg29Hold:
        if (RivalUnderThreat(cw2)) Phase(w, Stg29Strafe, RivalRandomLength(120, 360));
        else if (w->timer > 120) Phase(w, Stg29Approach, w->limit);
        break;
    case Stg29Counter:
        RivalStick(RivalAngleToward(p2, p1), 0.4f);
        // Lasts as long as the invulnerability, not the limit, and fires on every 8th count while
        // walking in.
        if (!Invulnerable(p2)) Phase(w, Stg29Wary, w->limit);
        else if (w->timer % 8 == 0) RivalPressAction();
        break;
    case Stg29SpecialA:
        Strafe(p1, p2);
        // The end is read from the shared cooldown, not from the timer. A parting shot goes with
        // the change of phase.
        if (Stg29SpecialCooldown() <= 0) {
            Phase(w, Stg29Strafe, RivalRandomLength(180, 180));
            RivalPressAction();
        }
        break;
    case Stg29SpecialB:
        // One full push in four frames and three of 0.2 average 0.4, giving a jerky advance.
        RivalStick(RivalAngleToward(p2, p1), GameFrameCount % 4 == 0 ? 1.0f : 0.2f);
        if (Stg29SpecialCooldown() <= 0) {
            Phase(w, Stg29Close, 240);
            RivalPressAction();
        }
        break;
    case Stg29Retreat:
        if (w->timer <= w->limit) {
            // The rim point on the far side of the centre from player 1.
            float dx = Stg29CentreX - p1->position.x, dz = Stg29CentreZ - p1->position.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            // With player 1 exactly on the centre there is no direction to divide out, and the
            // target becomes the centre. For player 1 at x 45, z 20 the unit direction is (-0.6,
            // -0.8) and the rim point is x -63, z -124.
            if (length > 0.0f) {
                dx /= length;
                dz /= length;
            }
            RivalStick(RivalAngleTowardPoint(p2, Stg29CentreX + Stg29Radius * dx, Stg29CentreZ + Stg29Radius * dz),
                       1.0f);
        } else if (InCentre(p2)) {
            Phase(w, Stg29Wary, w->limit);
        } else {
            Special(w, cw2, Stg29SpecialB);
        }
        break;
    default:
        break;
    }
}

bool Stg29ArenaKeep(TaskWork* p1, TaskWork* p2) {
    if (p1 && p1->position.y < Stg29FloorHeight) {
        PlayerSetPosition(0, p1->position.x, Stg29FloorHeight, p1->position.z);
        // The record is written as well as the player's position, so later reads in this update
        // see the corrected height.
        p1->position.y = Stg29FloorHeight;
    }
    if (!p2) return false;
    // Raised before measuring, so depth under the floor adds nothing to the distance.
    const float y = p2->position.y < Stg29FloorHeight ? Stg29FloorHeight : p2->position.y;
    const float dx = p2->position.x - Stg29CentreX, dy = y - Stg29FloorHeight, dz = p2->position.z - Stg29CentreZ;
    // The test includes the height above the floor: a walker hovering high
    // near the rim is put on it even inside the ground circle.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < Stg29Radius) return false;
    const float ground = std::sqrt(dx * dx + dz * dz);
    // Straight above the centre there is no outward direction, so zeros keep the walker over the
    // middle instead of dividing by zero. For dx 120 and height 60 the distance is about 134, so x
    // is moved out to 130 from the centre.
    const float ux = ground > 0.0f ? dx / ground : 0.0f, uz = ground > 0.0f ? dz / ground : 0.0f;
    const float x = Stg29CentreX + Stg29Radius * ux, z = Stg29CentreZ + Stg29Radius * uz;
    PlayerSetPosition(1, x, y, z);
    p2->position = {x, y, z};
    // Slide along the rim: the stick of this update a quarter turn on.
    StickAngle[1] = (StickAngle[1] + 0x4000u) & 0xFFFFu;
    return true;
}

// The record comes before the gauge, which is given the address of its gaugeValue. The caller's
// handle must be a valid pointer; it is written last, and only on success.
Task* RWalkerControlCreate(TaskFunc exec, std::int32_t firstPhase, Task** handle, const char* memoryTag,
                           int memoryLine) {
    Task* task = TaskCreate(0, exec, "ControlRWalker");
    if (!task) return nullptr;
    auto* w = static_cast<RivalControlWork*>(MemCalloc(1, sizeof(RivalControlWork), memoryTag, memoryLine));
    if (!w) {
        // Without its record the task removes itself and nothing more is made.
        task->exec = TaskFree;
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    // The stage's handle on its control, let go when the task goes.
    task->userData.pointer = handle;
    if (const CharacterWork* cw2 = PlayerCharacterWorks[1]) w->gaugeValue = cw2->health * 0.5f;
    CreateBossPowerGuage(task, &w->gaugeValue);
    w->phase = firstPhase;
    // Static, so the destructor lambda below can use it without a capture; a capturing lambda
    // would not convert to a plain function pointer. It clears the handle only if it still names
    // this task, sparing a newer one.
    static const TaskFunc forget = [](Task* t) {
        if (auto** h = static_cast<Task**>(t->userData.pointer); h && *h == t) *h = nullptr;
    };
    // The texture list is released only by tasks that loaded it; without a file the destructor
    // just clears the handle.
    if (const char* file = WalkerTitleTexFile(OpponentKind())) {
        TexArchiveLoad(file, &WalkerTitleTexList);
        task->destructor = [](Task* t) {
            TexListRelease(&WalkerTitleTexList);
            forget(t);
        };
    } else {
        task->destructor = forget;
    }
    *handle = task;
    return task;
}

Task* CreateControlRWalker2() {
    Task* task = RWalkerControlCreate(ControlRWalker2, Stg29Wait, &Stg29ControlTask, "control_rwalker2", 1168);
    if (task) task->display = [](Task*) {};
    return task;
}

void ControlRWalker2(Task* task) {
    RivalControlWork* w = Stg29ControlOf(task);
    TaskWork* p1 = PlayerTaskWorks[0];
    TaskWork* p2 = PlayerTaskWorks[1];
    CharacterWork* cw1 = PlayerCharacterWorks[0];
    CharacterWork* cw2 = PlayerCharacterWorks[1];
    if (!w || !p1 || !p2 || !cw1 || !cw2) return;
    if (RivalControlIdle()) return;
    // Zero health overrides whatever phase was running, before the step, so a beaten walker gets
    // no more orders. If health comes back, the machine resumes from Stg29Hold.
    if (cw2->health <= 0.0f) w->phase = Stg29Down;
    else if (w->phase == Stg29Down) w->phase = Stg29Hold;
    Stg29Step(w, p1, p2, cw1, cw2);
    Stg29ArenaKeep(p1, p2);
    // The restart: the per-stage clock starts again from 0 (the game's frame
    // counter never does), or the fade-in after the opening.
    if (RivalClockRestarted() || (GameState == StateFadeIn && w->phase != Stg29Wait)) {
        if (cw2->characterId == 6 || cw2->characterId == 7) WalkerUpgradeParamSet(static_cast<WalkerWork*>(cw2));
        RivalGaugeFree(task);
        w->phase = Stg29Wait;
        w->hinted = 0;
        w->timer = 0;
    } else {
        ++w->timer;
    }
    w->gaugeValue = cw2->health * 0.5f;
    RivalGaugeKeep(task, &w->gaugeValue, cw2->health);
    // Until the opening is over the point stays as Opening set it; from then on it follows 18
    // above player 2.
    if (w->phase != Stg29Wait && w->phase != Stg29Opening) {
        w->cameraPoint[0] = p2->position.x;
        w->cameraPoint[1] = p2->position.y + 18.0f;
        w->cameraPoint[2] = p2->position.z;
        FollowLook = {w->cameraPoint[0], w->cameraPoint[1], w->cameraPoint[2]};
    }
}
