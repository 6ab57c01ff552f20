// Stage 19's opponent: the control task steers player 2 with its stick and its
// jump button only. It approaches, circles player 1, now and then double-jumps
// at it, and jumps away at once from an attack coming at it head on.
#include "src/stg19_tavikvsnoctel/Stage19.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <cmath>

Task* Stg19ControlTask = nullptr;

namespace {

constexpr float AngleToRadian = 6.2831855f / 65536.0f;
constexpr float Stg19CircleRadius = 35.0f;
// Where the guide robot flies in from: 300 above the arena's centre.
constexpr float HintFrom[3] = {0.0f, Stg19FloorHeight + 300.0f, 0.0f};

// The point the intro camera looks at. The camera keeps a pointer to it, so it
// lives beside the task rather than in its record.
KwVector IntroLook = {};

int OpponentKind() {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    return cw ? cw->modelKind : -1;
}

void SetPhase(Stg19ControlWork* w, std::uint8_t phase) {
    w->phase = phase;
    w->timer = 0;
}

// Jump: the button pressed and held for this update, the first jump's phase.
void Jump(Stg19ControlWork* w) {
    w->timer = 0;
    RivalPressJump();
    w->phase = Stg19FirstJump;
}

bool ThreatCheck(Stg19ControlWork* w, const TaskWork* p1, const TaskWork* p2) {
    if (Stg19Threatens(p1, p2) || (p1->mode >= 61 && Stg19FacesAttacker(p1, p2))) {
        Jump(w);
        return true;
    }
    return false;
}

void Aim(const TaskWork* p1, const TaskWork* p2) { RivalStick(RivalAngleToward(p2, p1), 1.0f); }

bool AtTop(const TaskWork* p2, const CharacterWork* cw1, const CharacterWork* cw2) {
    return cw2->localVelocity.y == 0.0f && p2->position.y > cw1->groundHeight + 30.0f;
}

void Opening(Stg19ControlWork* w, TaskWork* p2) {
    if (GameState != StatePlay) return;
    RivalOpeningLock();
    w->limit = 360;
    w->phase = Stg19Opening;
    BossTitleDesc title;
    if (Stg19TitleDesc(OpponentKind(), &title)) CreateBossTitle(nullptr, &title);
    w->cameraPoint[0] = p2->position.x;
    w->cameraPoint[1] = Stg19FloorHeight + 7.0f;
    w->cameraPoint[2] = p2->position.z;
    IntroLook = {w->cameraPoint[0], w->cameraPoint[1], w->cameraPoint[2]};
    CameraPushBossInit(0, {1.0f, static_cast<std::int32_t>(p2->rotation[1]) + 0xF000, &IntroLook, 140.0f, 10.0f, 0x4000});
}

void OpeningRun(Stg19ControlWork* w, const CharacterWork* cw1) {
    if (w->timer > w->limit) {
        RivalHintRobot(&w->hinted, HintFrom, cw1->characterId == 1);
        RivalOpeningRelease();
        SetPhase(w, Stg19Circle);
        w->limit = RivalRandomLength(240, 120);
        RivalIntroCameraPop();
    } else if (w->timer == 120) {
        const int voice = Stg19IntroVoice(OpponentKind());
        if (voice >= 0) VoiceRequest(2, voice);
    }
}

void Step(Stg19ControlWork* w, TaskWork* p1, TaskWork* p2, const CharacterWork* cw1, const CharacterWork* cw2) {
    switch (w->phase) {
    case Stg19Wait:
        Opening(w, p2);
        break;
    case Stg19Opening:
        OpeningRun(w, cw1);
        break;
    case Stg19Approach:
    case Stg19ApproachAfterLanding:
        // While player 1 stood in its last update the stick stays at rest.
        if ((cw1->moveStatus & (PlayerStatusGround | PlayerStatusGroundFollow)) == 0) Aim(p1, p2);
        if (ThreatCheck(w, p1, p2)) break;
        if (w->timer > 60) {
            if (RivalRandom() < 0.2f) {
                Jump(w);
            } else {
                w->timer = 0;
                RivalPressJump();
                w->phase = Stg19Circle;
                w->limit = RivalRandomLength(120, 360);
            }
        }
        break;
    case Stg19FirstJump:
        if (w->timer >= 2 && RivalStanding(p2)) {
            w->phase = Stg19ApproachAfterLanding;
            break;
        }
        RivalHoldJump();
        if (AtTop(p2, cw1, cw2)) SetPhase(w, Stg19SecondJump);
        break;
    case Stg19SecondJump:
        if (w->timer >= 2 && RivalStanding(p2)) {
            w->phase = Stg19ApproachAfterLanding;
        } else if (AtTop(p2, cw1, cw2)) {
            // The jump pressed again in the air.
            SetPhase(w, Stg19Landing);
            RivalPressJump();
        }
        break;
    case Stg19Circle: {
        if (ThreatCheck(w, p1, p2)) break;
        if (w->timer > w->limit) {
            SetPhase(w, Stg19Approach);
            break;
        }
        // The point 35 from player 1 that goes round it once every 256 updates.
        const float a = static_cast<float>((ClockFrameCount * 256u) & 0xFFFFu) * AngleToRadian;
        const float px = p1->position.x + Stg19CircleRadius * std::sin(a);
        const float pz = p1->position.z + Stg19CircleRadius * std::cos(a);
        const float dx = px - p2->position.x, dz = pz - p2->position.z;
        RivalStick(0x4000 - static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.378f), 1.0f);
        break;
    }
    case Stg19Landing:
        if (w->timer >= 2 && RivalStanding(p2)) SetPhase(w, Stg19Recover);
        break;
    case Stg19Recover:
        if (ThreatCheck(w, p1, p2)) break;
        if (w->timer > 60) SetPhase(w, Stg19Approach);
        break;
    default:
        break;
    }
}

void ReleaseTitle(Task*) {
    TexListRelease(&Stg19TitleTexList);
    Stg19ControlTask = nullptr;
}

} // namespace

Stg19ControlWork* Stg19ControlOf(Task* task) {
    return task ? reinterpret_cast<Stg19ControlWork*>(task->auxWork) : nullptr;
}

int Stg19IntroVoice(int modelKind) {
    if (modelKind == 0) return 2236;
    if (modelKind == 1) return 2212;
    return -1;
}

Task* CreateControlNoctel() {
    Task* task = TaskCreate(0, ControlNoctel_stg19, "ControlNoctel_stg19");
    if (!task) return nullptr;
    auto* w = static_cast<Stg19ControlWork*>(MemCalloc(1, sizeof(Stg19ControlWork), "control_noctel", 606));
    if (!w) {
        // Without its record the task removes itself and nothing more is made.
        task->exec = TaskFree;
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    if (CharacterWork* cw2 = PlayerCharacterWorks[1]) {
        cw2->health = Stg19OpponentHealth;
        CreateBossPowerGuage(task, &cw2->health);
    }
    w->phase = Stg19Wait;
    if (const char* file = Stg19TitleTexFile(OpponentKind())) {
        TexArchiveLoad(file, &Stg19TitleTexList);
        task->destructor = ReleaseTitle;
    } else {
        task->destructor = [](Task*) { Stg19ControlTask = nullptr; };
    }
    Stg19ControlTask = task;
    return task;
}

void ControlNoctel_stg19(Task* task) {
    Stg19ControlWork* w = Stg19ControlOf(task);
    TaskWork* p1 = PlayerTaskWorks[0];
    TaskWork* p2 = PlayerTaskWorks[1];
    CharacterWork* cw1 = PlayerCharacterWorks[0];
    CharacterWork* cw2 = PlayerCharacterWorks[1];
    if (!w || !p1 || !p2 || !cw1 || !cw2) return;
    if (RivalControlIdle()) return;
    if (RivalPlayerDead(0) || RivalPlayerDead(1)) w->phase = Stg19Idle;
    Step(w, p1, p2, cw1, cw2);
    Stg19ArenaClamp(p2);
    // The restart: the per-stage clock starts again from 0 (the game's frame
    // counter never does), or the fade-in after the opening.
    if (RivalClockRestarted() || (GameState == StateFadeIn && w->phase != Stg19Wait && w->phase != Stg19Opening)) {
        cw2->health = Stg19OpponentHealth;
        RivalGaugeFree(task);
        w->hinted = 0;
        w->timer = 0;
        w->phase = Stg19Wait;
    } else {
        ++w->timer;
    }
    RivalGaugeKeep(task, &cw2->health, cw2->health);
    if (cw2->health <= 0.0f && PlayerTasks[1]) PlayerSetLookAt(cw1, PlayerTasks[1], nullptr, 3);
}

int Stg19ArenaClamp(TaskWork* p2) {
    if (!p2) return 0;
    const float x = p2->position.x, y = p2->position.y, z = p2->position.z;
    const float dy = y - Stg19FloorHeight;
    if (std::sqrt(x * x + dy * dy + z * z) < Stg19ArenaReach) {
        if (y < Stg19FloorHeight) {
            PlayerSetPosition(1, x, Stg19FloorHeight, z);
            p2->position.y = Stg19FloorHeight;
        }
        return 0;
    }
    // The pull divides by the length of the whole position vector (from the
    // world's origin, not the arena's centre), so on the floor it lands about
    // 122 from the centre rather than 129.
    const float yr = y < Stg19FloorHeight ? Stg19FloorHeight : y;
    const float length = std::sqrt(x * x + yr * yr + z * z);
    const float k = length > 0.0f ? 129.0f / length : 0.0f;
    PlayerSetPosition(1, x * k, yr, z * k);
    p2->position = {x * k, yr, z * k};
    return 1;
}
