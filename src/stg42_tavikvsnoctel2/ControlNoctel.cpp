// The duel of stage 42: one task drives the opponent (player 2) through its
// virtual stick and buttons and by scaling its forward speed, stages the opening,
// and warps the opponent back when it falls or drops far behind.
#include "src/stg42_tavikvsnoctel2/Stage42.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Runs the opponent as a state machine stepped once per call of ControlNoctel. The task first
// handles falling behind, the opening run and defeat, then lets DuelStep act on the state, timer
// and duration in the DuelRecord, and finally keeps the opponent in its lane and refreshes the
// camera points. DuelStep sees the world through both players' works and answers through stick,
// jump, action and speed calls. The timer advances after the step, so a state entered inside
// DuelStep first runs with timer 1. A fade-in or a clock at zero puts the duel back to its first
// state.
Task* DuelTask = nullptr;
// Set to 60 when the opponent starts waiting ahead. ControlNoctel lowers it before its early
// returns, so it keeps running while the duel itself is held.
std::uint8_t DuelCountdown = 0;
// Set to 1 when the opening begins and back to 0 when player 1 regains control.
std::uint8_t RuntimeHoldFlag = 0;

namespace {

// Values of DuelRecord::state. DuelForcedRun and DuelBeaten have no case in DuelStep, so the
// opponent gets no input from it in those states.
enum DuelState : std::uint8_t {
    DuelWait, DuelIntro, DuelChase, DuelAttackJump, DuelAttackTop, DuelPace, DuelHop, DuelHoming,
    DuelAction, DuelWarp, DuelLead, DuelForcedRun, DuelChaseAfterAttack, DuelBeaten,
};

struct DuelVoices {
    int warp, intro, lead, warpLate;
};
// Indexed by OpponentKind. The -1 marks a line the second kind does not have, and DuelVoice skips
// it.
constexpr DuelVoices DuelVoiceRows[2] = {{2254, 2247, 2250, 2255}, {2230, 2224, 2216, -1}};


// Anything but model kind 1 counts as kind 0, including a missing character, so the result is a
// valid index into the voice rows.
int OpponentKind() {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    return cw && cw->modelKind == 1 ? 1 : 0;
}

// Picks by position: 0 warp, 1 intro, 2 lead, 3 late warp. The argument is not checked, so it must
// stay within 0 to 3.
void DuelVoice(int which) {
    const DuelVoices& v = DuelVoiceRows[OpponentKind()];
    const int numbers[4] = {v.warp, v.intro, v.lead, v.warpLate};
    if (numbers[which] >= 0) VoiceRequest(3, numbers[which]);
}

bool Runs(const CharacterWork* cw) { return cw && cw->localVelocity.x > cw->physics.runSpeed; }

// Changes the forward part of the velocity alone. Called on successive frames the factor
// compounds: 1.005 over 60 frames is about 1.35 if nothing else alters the speed.
void ScaleForward(float factor) {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    if (!cw) return;
    PlayerSetLocalVelocity(1, cw->localVelocity.x * factor, cw->localVelocity.y, cw->localVelocity.z);
}

bool Beaten(int player) {
    const CharacterWork* cw = PlayerCharacterWorks[player];
    return cw && (cw->powerFlags & PlayerPowerDead);
}

// Also true when there is no watcher task. A child under the watcher means a fall is being
// handled, and the opponent then does not start its waiting or its action.
bool FallTaskIdle() { return !KillZoneWatcherTask || !KillZoneWatcherTask->child; }

bool OnGround(const TaskWork* w) { return (w->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0; }

// Leaves the duration alone, so a state that ends by duration needs it set by the caller. Where
// the timer should run on, the code writes d->state directly.
void SetState(DuelRecord* d, std::uint8_t state) {
    d->state = state;
    d->timer = 0;
}

// The points player 1's duel cameras look at: the cameras keep pointers to
// them, so they are refreshed every frame (kept beside the duel rather than in
// its record, since a camera level may outlive the task).
KwVector DuelIntroLook, DuelLeadPoint, DuelCameraLook;

// Aims 12 units beyond the opponent at a fixed height of 7, so the opening camera does not bob
// with the opponent. The copy in DuelIntroLook is the one the camera reads.
void IntroPointSet(DuelRecord* d, const TaskWork* p2) {
    d->introPoint[0] = p2->position.x + 12.0f;
    d->introPoint[1] = 7.0f;
    d->introPoint[2] = p2->position.z;
    DuelIntroLook = {d->introPoint[0], d->introPoint[1], d->introPoint[2]};
}

void DuelCameraPointsRefresh(const DuelRecord* d, const TaskWork* p1) {
    DuelLeadPoint = {p1->position.x, p1->position.y, p1->position.z};
    DuelCameraLook = {d->cameraPoint[0], d->cameraPoint[1], d->cameraPoint[2]};
}

// The attack check shared by chase and pace: true when it started the attack jump.
bool DuelAttackStart(DuelRecord* d, const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw2) {
    // On success the state has already changed and jump is pressed, so callers must leave their
    // case at once; anything more would act for the old state.
    if ((p1->mode == 13 && DuelFacing(p1, p2, cw2)) || (p1->mode >= 61 && Stg19FacesAttacker(p1, p2))) {
        RivalPressJump();
        SetState(d, DuelAttackJump);
        return true;
    }
    return false;
}

// Clears DuelTask so that nobody keeps a pointer to the freed task.
void DuelReleaseBanner(Task*) {
    TexListRelease(&Stg19TitleTexList);
    DuelTask = nullptr;
}

// Each direction needs the looker's character work and the other player's task, so one can be set
// up without the other.
void DuelLookAtEachOther() {
    if (PlayerCharacterWorks[0] && PlayerTasks[1]) PlayerSetLookAt(PlayerCharacterWorks[0], PlayerTasks[1], nullptr, 3);
    if (PlayerCharacterWorks[1] && PlayerTasks[0]) PlayerSetLookAt(PlayerCharacterWorks[1], PlayerTasks[0], nullptr, 3);
}

void DuelStep(DuelRecord* d, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2) {
    const float health = cw2->health;
    // Positive when the opponent leads: at 130 against player 1's 100 it is 30.
    const float ahead = p2->position.x - p1->position.x;
    switch (d->state) {
    case DuelWait: {
        if (GameState != StatePlay) break;
        // Takes control from both players for the opening; player 1 gets it back when DuelIntro
        // ends.
        PlayerControl[0] = PlayerControl[1] = 0;
        RuntimeHoldFlag = 1;
        d->state = DuelIntro;
        d->duration = 360;
        BossTitleDesc title;
        if (Stg19TitleDesc(OpponentKind(), &title)) CreateBossTitle(nullptr, &title);
        IntroPointSet(d, p2);
        // Either source may name character 0; the answer selects the angles for the opening
        // camera.
        const bool lead = PlayerCharacter[1] == 0 || cw2->characterId == 0;
        BossInitRecord record = {1.0f, lead ? 0xf000 : 0x4000, &DuelIntroLook, 180.0f, 17.0f, lead ? 0x4000 : 0x8000};
        CameraPushBossInit(0, record);
        break;
    }
    case DuelIntro:
        IntroPointSet(d, p2);
        DuelLookAtEachOther();
        // The opening runs on one timer: the voice at 120, the camera change from 340, and the end
        // once 360 is passed.
        if (d->timer > d->duration) {
            if (d->helpShown == 0) {
                d->helpShown = 1;
                if (RestartCount > 0) {
                    // Chooses a message by number of restarts: 1 gives 0, 2 gives 1, 3 or more
                    // gives 2. When player 1 is character 0, 3 is added, so the results are 3 to
                    // 5.
                    const int retry = RestartCount >= 3 ? 2 : RestartCount - 1;
                    const float from[3] = {0.0f, 300.0f, 0.0f};
                    MsgerCreate(2, nullptr, from, retry + (PlayerCharacter[0] == 0 ? 3 : 0), 0);
                }
            }
            PlayerControl[0] = 1;
            RuntimeHoldFlag = 0;
            SetState(d, DuelPace);
            // A random length added to a fixed minimum: a draw of 0.5 gives 240 frames.
            d->duration = static_cast<std::uint16_t>(RivalRandom() * 120.0f + 180.0f);
        } else if (d->timer + 20 >= d->duration) {
            if (CameraTopLevel(0) == 13) CameraPopMode(0);
            // The points are filled before the camera receives their addresses, so it does not
            // start from old values.
            DuelCameraPointsRefresh(d, p1);
            CameraPushTN({0, &DuelLeadPoint, &DuelCameraLook, 0.5f});
        } else if (d->timer == 120) {
            DuelVoice(1);
        }
        break;
    case DuelChase:
    case DuelChaseAfterAttack:
        // More than 10 units behind, the opponent steers at player 1 and gains speed; otherwise it
        // runs straight and is slowed once it leads by more than 60. Speed is scaled only while
        // both are above running speed.
        if (ahead < -10.0f) {
            RivalStick(RivalAngleToward(p2, p1), 1.0f);
            if (Runs(cw1) && Runs(cw2)) ScaleForward(1.005f);
        } else {
            RivalStick(0, 1.0f);
            if (ahead > 60.0f && Runs(cw1) && Runs(cw2)) ScaleForward(DuelSlowDown(health, p2->mode));
        }
        if (DuelAttackStart(d, p1, p2, cw2)) break;
        if (health <= 3.0f && DuelAttackChance(p1, p2, health)) {
            RivalPressJump();
            SetState(d, DuelHop);
        } else if (d->timer > 60) {
            SetState(d, DuelPace);
            d->duration = static_cast<std::uint16_t>(RivalRandom() * 120.0f + 60.0f);
        }
        break;
    case DuelAttackJump:
        // The two-frame minimum keeps the ground flag from the take-off itself from being read as
        // a landing.
        if (d->timer >= 2 && OnGround(p2)) {
            // The timer is not reset here, so the time spent jumping counts towards the 60 frames
            // after which the chase ends.
            d->state = DuelChaseAfterAttack;
            break;
        }
        RivalHoldJump();
        // Reached at the top of the jump, and only if the opponent is more than 30 above player
        // 1's ground.
        if (cw2->localVelocity.y == 0.0f && p2->position.y > cw1->groundHeight + 30.0f) SetState(d, DuelAttackTop);
        break;
    case DuelAttackTop:
        if (d->timer >= 2 && OnGround(p2)) {
            // An opponent that is nearly at the top or already falling, and still high enough,
            // presses jump a second time in the air.
            d->state = DuelChaseAfterAttack;
        } else if (cw2->localVelocity.y <= 0.3f && p2->position.y > cw1->groundHeight + 30.0f) {
            SetState(d, DuelHoming);
            RivalPressJump();
        }
        break;
    case DuelPace:
        if (DuelAttackStart(d, p1, p2, cw2)) break;
        if (d->timer > d->duration) {
            SetState(d, DuelChase);
            break;
        }
        if (p2->position.y < -4.0f) {
            // Treats the course as repeating every 300 units from x = 150 and jumps in the last 35
            // percent of a section. At x = 360 the fraction is 0.7 and it jumps; at 300 it is 0.5
            // and it does not. Using floor keeps the fraction within 0 to 1 for negative x too.
            const float section = (p2->position.x - 150.0f) / 300.0f;
            if (section - std::floor(section) >= 0.65f) {
                RivalStick(0, 1.0f);
                RivalPressJump();
                SetState(d, DuelHop);
                break;
            }
        }
        // The lead needed before it stops to wait grows as health falls: 240 units at health 5,
        // 320 at health 1.
        if (ahead > 340.0f - 20.0f * health && !Beaten(0) && FallTaskIdle()) {
            SetState(d, DuelLead);
            DuelVoice(2);
            DuelCountdown = 60;
            break;
        }
        RivalStick(0, 1.0f);
        if (health <= 2.0f && DuelAttackChance(p1, p2, health)) {
            RivalPressJump();
            SetState(d, DuelHop);
        } else if (Runs(cw1) && Runs(cw2)) {
            ScaleForward(ahead < 45.0f ? 1.007f : DuelSlowDown(health, p2->mode));
        }
        break;
    case DuelHop:
        RivalStick(0, 1.0f);
        if (d->timer >= 2 && OnGround(p2)) {
            SetState(d, DuelPace);
            d->duration = static_cast<std::uint16_t>(RivalRandom() * 180.0f + 120.0f);
            break;
        }
        RivalHoldJump();
        // Ends the hop in three ways: at the top with enough height, earlier if an attack is
        // possible above 25, or as soon as it falls.
        if ((cw2->localVelocity.y == 0.0f && p2->position.y > cw1->groundHeight + 30.0f) ||
            (p2->position.y > cw1->groundHeight + 25.0f && DuelAttackChance(p1, p2, health)) ||
            cw2->localVelocity.y < 0.0f)
            SetState(d, DuelAttackTop);
        break;
    case DuelHoming:
        if (d->timer >= 2 && OnGround(p2)) SetState(d, DuelChase);
        break;
    case DuelAction:
        if (d->timer > d->duration || p2->timer != 0) SetState(d, DuelChase);
        break;
    case DuelWarp:
        if (d->timer == 60 && OpponentKind() == 0) DuelVoice(3);
        // Holds the opponent out of sight below the course, 450 ahead of player 1, until the flash
        // at 300. It reappears at 330 at the x where the hold left it.
        if (d->timer < 300) {
            PlayerSetPosition(1, p1->position.x + 450.0f, -800.0f, 0.0f);
        } else if (d->timer == 300) {
            const KwVector at = {p2->position.x, 15.0f, 0.0f};
            SpeedFlashEffectCreate(&at);
            SeRequest(8, p2, 0, 0);
        } else if (d->timer == 330) {
            PlayerSetPosition(1, p2->position.x, 20.0f, 0.0f);
            SetState(d, DuelChase);
        }
        break;
    case DuelLead:
        if ((p1->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) == 0) RivalStick(RivalAngleToward(p2, p1), 0.2f);
        // A nonzero timer in the opponent's own work cancels the waiting. Otherwise the action
        // button is pressed once the countdown has run out or 120 frames have passed.
        if (p2->timer != 0) {
            SetState(d, DuelChase);
        } else if ((DuelCountdown == 0 || d->timer > 120) && !Beaten(0) && FallTaskIdle()) {
            SetState(d, DuelAction);
            ActionHeld[1] = ActionPressed[1] = 1;
            d->duration = 180;
        }
        break;
    default:
        break;
    }
}

} // namespace

DuelRecord* DuelRecordOf(Task* task) { return task ? reinterpret_cast<DuelRecord*>(task->auxWork) : nullptr; }

// Factor applied per frame while the opponent leads. Lower health slows it less, so it gets harder
// to catch as it weakens: 0.96 at health 5, 0.985 at 2.5. Mode 13 comes first and speeds it up at
// any health.
float DuelSlowDown(float health, int opponentAction) {
    if (opponentAction == 13) return 1.006f;
    if (health < 2.0f) return 0.999f;
    if (health < 3.0f) return 0.985f;
    if (health < 4.0f) return 0.972f;
    return 0.96f;
}

bool DuelFacesPlayer(const TaskWork* p1, const TaskWork* p2) {
    const float dx = p1->position.x - p2->position.x;
    const float dz = p1->position.z - p2->position.z;
    // 10430.38 turns radians into units of 65536 per turn. With player 1 straight along +x the
    // angle is about -0x4000, so an unrotated opponent gets d = 0.
    const auto h = static_cast<std::int32_t>(-std::atan2(dx, dz) * 10430.38f);
    // Narrowing to 16 bits wraps the difference into half a turn either way, so the test below
    // accepts up to 112.5 degrees to each side.
    const auto d = static_cast<std::int16_t>(p2->rotation[1] - h - 0x4000);
    return d > -0x5000 && d < 0x5000;
}

bool DuelFacing(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw2) {
    // An opponent below running speed, or one without a character work, passes whichever way it
    // faces.
    return DuelFacesPlayer(p1, p2) || !cw2 || cw2->localVelocity.x < cw2->physics.runSpeed;
}

bool DuelAttackChance(const TaskWork* p1, const TaskWork* p2, float health) {
    const int a = p1->mode;
    // Only these modes of player 1 invite an attack, and mode 13 counts only once health is 2 or
    // less.
    const bool asks = a == 0 || a == 1 || a == 3 || a == 4 || a == 66 || a == 67 || (a == 13 && health <= 2.0f);
    if (!asks) return false;
    const float dx = p1->position.x - p2->position.x;
    const float dy = p1->position.y - p2->position.y;
    const float dz = p1->position.z - p2->position.z;
    // Within 19 units the facing does not matter. Comparing squares avoids a square root.
    return DuelFacesPlayer(p1, p2) || dx * dx + dy * dy + dz * dz < 19.0f * 19.0f;
}

int DuelClampLane() {
    const TaskWork* p2 = PlayerTaskWorks[1];
    // The lane reaches 50 units to either side. At exactly 50 the position is written again and
    // the result is 1.
    if (!p2 || std::fabs(p2->position.z) < 50.0f) return 0;
    PlayerSetPosition(1, p2->position.x, p2->position.y, p2->position.z < 0.0f ? -50.0f : 50.0f);
    return 1;
}

void DuelCameraPointUpdate(DuelRecord* duel, const TaskWork* p1, const TaskWork* p2) {
    const float dx = p1->position.x - p2->position.x;
    const float dy = p1->position.y - p2->position.y;
    const float dz = p1->position.z - p2->position.z;
    // Beyond 80 units the point glides in limited steps to a spot 80 ahead of player 1 on the
    // middle of the course; closer in, it jumps straight onto the opponent.
    if (dx * dx + dy * dy + dz * dz > 80.0f * 80.0f) {
        duel->cameraPoint[0] = StepFloatToward(duel->cameraPoint[0], p1->position.x + 80.0f, 8.0f);
        duel->cameraPoint[1] = StepFloatToward(duel->cameraPoint[1], 0.0f, 3.0f);
        duel->cameraPoint[2] = StepFloatToward(duel->cameraPoint[2], 0.0f, 2.0f);
    } else {
        duel->cameraPoint[0] = p2->position.x;
        duel->cameraPoint[1] = p2->position.y;
        duel->cameraPoint[2] = p2->position.z;
    }
}

Task* ControlNoctelCreate() {
    Task* task = TaskCreate(0, ControlNoctel, "ControlNoctel");
    if (!task) return nullptr;
    auto* duel = static_cast<DuelRecord*>(MemCalloc(1, sizeof(DuelRecord), "control_noctel2", 1));
    if (!duel) {
        // Without a record the task frees itself on its next run. The destructor is not attached
        // and DuelTask is not set, since no title textures have been loaded.
        task->exec = TaskFree;
        return task;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(duel);
    if (CharacterWork* cw2 = PlayerCharacterWorks[1]) {
        cw2->health = 5.0f;
        // The gauge gets the address of the health value, so it follows later changes without
        // being told.
        CreateBossPowerGuage(task, &cw2->health);
    }
    duel->state = DuelWait;
    TexArchiveLoad(Stg19TitleTexFile(OpponentKind()), &Stg19TitleTexList);
    task->destructor = DuelReleaseBanner;
    DuelTask = task;
    return task;
}

void ControlNoctel(Task* task) {
    DuelRecord* d = DuelRecordOf(task);
    TaskWork* p1 = PlayerTaskWorks[0];
    TaskWork* p2 = PlayerTaskWorks[1];
    CharacterWork* cw1 = PlayerCharacterWorks[0];
    CharacterWork* cw2 = PlayerCharacterWorks[1];
    if (DuelCountdown > 0) --DuelCountdown;
    if (!d || !p1 || !p2 || !cw1 || !cw2) return;
    if (MiniEventRunning || (GameFreeze & 2) || StageCleared) return;
    // Checked before the warp test, which leaves a beaten opponent where it is.
    if (Beaten(0) || Beaten(1)) d->state = DuelBeaten;
    // DuelWarp is excluded because it parks the opponent at -800, which would restart the warp on
    // each frame.
    if ((p2->position.y < -50.0f || p1->position.x - p2->position.x > 150.0f) && d->state != DuelWarp &&
        d->state != DuelBeaten) {
        const KwVector at = {p2->position.x, p2->position.y, p2->position.z};
        SpeedFlashEffectCreate(&at);
        SetState(d, DuelWarp);
        PlayerSetLocalVelocity(1, 0.0f, 0.0f, 0.0f);
        DuelVoice(0);
    }
    if (GameState == StateFadeIn || d->state == DuelWait || d->state == DuelIntro) {
        StickAngle[0] = StickAngle[1] = 0;
        StickStrength[0] = StickStrength[1] = 1.0f;
        if (d->state != DuelWait && d->state != DuelIntro) d->state = DuelForcedRun;
        // Both run forward at the same speed here, so the gap between them stays constant through
        // the opening.
        PlayerSetLocalVelocity(0, 6.0f, 0.0f, 0.0f);
        PlayerSetLocalVelocity(1, 6.0f, 0.0f, 0.0f);
    } else if (d->state == DuelForcedRun) {
        d->state = DuelChase;
    }
    DuelStep(d, p1, p2, cw1, cw2);
    DuelClampLane();
    DuelCameraPointUpdate(d, p1, p2);
    DuelCameraPointsRefresh(d, p1);
    if (GameState == StateFadeIn || ClockFrameCount == 0) {
        // A restart gets full health and loses the old gauge; the check further down then makes a
        // new one in the same call.
        cw2->health = 5.0f;
        while (task->child) TaskFree(task->child);
        d->helpShown = 0;
        d->timer = 0;
        d->state = DuelWait;
    } else {
        ++d->timer;
    }
    if (cw2->health > 0.0f && !task->child) CreateBossPowerGuage(task, &cw2->health);
    if (cw2->health <= 0.0f && PlayerTasks[1]) PlayerSetLookAt(cw1, PlayerTasks[1], nullptr, 3);
}
