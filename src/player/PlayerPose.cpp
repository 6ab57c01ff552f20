// The victory pose and the two-player start poses: the player held in its
// pose (action 54) under the pose camera, with the pose voices, until the
// pose motion is over.
#include "src/player/PlayerEffectInternal.h"
#include "src/player/PlayerInternal.h"
#include "src/player/PlayerPoseInternal.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwMotion.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

namespace {

constexpr std::uint8_t PoseAction = 54;

// Per model kind: the victory row, whether it has a pose camera and its
// parameter, the three voices (general, against the previous winner's kind,
// against another kind) and the two-player start-pose row.
struct PoseRow {
    std::int16_t victoryRow;
    bool camera;
    float parameter;
    std::int16_t voices[3];
    std::int16_t startRow;
};
constexpr int PoseKinds = 17;
constexpr PoseRow PoseRows[PoseKinds] = {
    {119, true, 1.0f, {1527, 1533, 1535}, 120},  // 0
    {183, true, 1.0f, {1526, 1532, 1534}, 184},  // 1
    {0, false, 0.5f, {-1, -1, -1}, 16},          // 2
    {0, false, 0.5f, {-1, -1, -1}, 16},          // 3
    {136, true, 1.0f, {1252, 1258, 1260}, 137},  // 4
    {179, true, 1.0f, {1253, 1259, 1261}, 180},  // 5
    {187, true, 1.0f, {1641, 1647, 1649}, 188},  // 6
    {136, true, 1.0f, {1640, 1646, 1648}, 137},  // 7
    {119, true, 0.7f, {2663, 2668, 2669}, 120},  // 8
    {0, false, 0.5f, {-1, -1, -1}, 16},          // 9
    {0, false, 0.5f, {-1, -1, -1}, 16},          // 10
    {0, false, 0.5f, {-1, -1, -1}, 120},         // 11
    {183, true, 1.0f, {2715, 2715, 2715}, 184},  // 12
    {187, true, 1.0f, {2699, 2699, 2699}, 188},  // 13
    {187, true, 1.0f, {2710, 2710, 2710}, 188},  // 14
    {136, true, 1.0f, {2725, 2725, 2726}, 137},  // 15
    {179, true, 1.0f, {2689, 2689, 2689}, 180},  // 16
};

const PoseRow* PoseRowOf(int kind) { return kind >= 0 && kind < PoseKinds ? &PoseRows[kind] : nullptr; }

struct PoseWork {
    std::int8_t player;
    std::int32_t row;
    float frame;
};
struct StartPoseWork {
    std::int8_t state;
    std::int16_t counter;
};

float PoseRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

void PoseMotionRestart(CharacterWork* cw, int row) {
    cw->motion.playState = 0;
    cw->motion.frame = 0.0f;
    cw->motion.requestedRow = static_cast<std::uint16_t>(row);
}

// The pose is over (or cannot go on): the player is freed from it.
void PoseRelease(int player) {
    VictoryPoseMask = 0;
    PoseInProgress = 0;
    PoseCameraFlag &= static_cast<std::uint8_t>(~1u);
    if (PlayerTaskWorkAt(player)) PlayerForceAction(player, 15, 0);
}

// A pose task freed before it ran its end (the stage torn down mid-pose) must
// not leave the mask behind: the next stage's players would stay hidden and
// their invulnerability would never run out.
void PoseTaskDestructor(Task*) {
    VictoryPoseMask = 0;
    PoseCameraFlag &= static_cast<std::uint8_t>(~1u);
}

// The other player of a two-player pose (the first other present).
const CharacterWork* PoseOther(const CharacterWork* cw) {
    const int other = cw->playerNumber == 0 ? 1 : 0;
    return PlayerCharacterWorks[other];
}

int PoseVoice(const CharacterWork* cw, const PoseRow& r) {
    const CharacterWork* other = PoseOther(cw);
    const bool otherLead = other && other->modelKind == 0;
    const bool alternative = cw->costume != 0;
    if (PreviousWinnerModelKind >= 0) {
        if (cw->modelKind == PreviousWinnerModelKind) return cw->modelKind == 8 && otherLead ? 2685 : r.voices[1];
        return cw->modelKind == 8 && !otherLead ? 2684 : r.voices[2];
    }
    if (!other) return r.voices[0];
    switch (cw->modelKind) {
    case 0: return alternative ? 1587 : r.voices[0];
    case 1: return alternative ? 1461 : r.voices[0];
    case 4: return alternative ? 1310 : r.voices[0];
    case 5: return alternative ? 2284 : r.voices[0];
    case 6: return alternative ? 2274 : r.voices[0];
    case 7: return alternative ? 2066 : r.voices[0];
    case 8: return otherLead ? 2686 : (PoseRandom() <= 0.5f ? 2685 : 2663);
    case 15: return PoseRandom() <= 0.5f ? 2726 : 2725;
    default: return r.voices[0];
    }
}

// The model kind's pose effect round the posing player, at the effect frame,
// unfogged.
void PoseEffectDisplay(Task* task) {
    if (!task->auxWork) return;
    const PoseWork* w = TaskWorkView<PoseWork>(task->auxWork);
    const TaskWork* work = PlayerTaskWorkAt(w->player);
    const CharacterWork* cw = PlayerCharacterWorks[w->player];
    KwObject* model = nullptr;
    const KwMotion* motion = nullptr;
    if (!work || !cw || !PlayerPoseEffectOf(cw->modelKind, &model, &motion) || !kwPushMatrixStack()) return;
    const KwVector at = PlayerPosition(work);
    kwTranslateCurrentMatrixByVector(&at);
    kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    {
        const dressdraw::FogOff fog;
        kwDrawMotion(motion, model, w->frame);
    }
    kwPopMatrixStack();
}

} // namespace

void PoseEffectMan(Task* task) {
    if (!task->auxWork) return;
    PoseWork* w = TaskWorkView<PoseWork>(task->auxWork);
    const int p = w->player;
    // A pose started right after the counter's reset ends its effect at once;
    // the player must not be left in its pose, or the other hidden, by that.
    if (ClockFrameCount < 60) {
        PoseRelease(p);
        TaskMarkFree(task);
        return;
    }
    if (StageCleared || TimeUpFlag) {
        VictoryPoseMask = 0;
        PoseCameraFlag &= static_cast<std::uint8_t>(~1u);
        TaskMarkFree(task);
        return;
    }
    const TaskWork* work = PlayerTaskWorkAt(p);
    const CharacterWork* cw = PlayerCharacterWorks[p];
    if (!work || !cw) {
        VictoryPoseMask = 0;
        PoseInProgress = 0;
        PoseCameraFlag &= static_cast<std::uint8_t>(~1u);
        TaskMarkFree(task);
        return;
    }
    const PlayerMotionState& m = cw->motion;
    const bool onRow = m.currentRow == w->row;
    const bool posing = work->mode == PoseAction && (onRow || m.previousRow != w->row) &&
                        !(onRow && (m.motionFlags & PlayerMotionEnded));
    if (posing) {
        w->frame += 1.0f;
        return;
    }
    PoseRelease(p);
    TaskMarkFree(task);
}

void PlayerStartVictoryPose(int player, int row) {
    if (StageCleared || TimeUpFlag) return;
    Task* playerTask = PlayerTaskAt(player);
    CharacterWork* cw = CharacterWorkOf(playerTask);
    TaskWork* work = PlayerTaskWorkAt(player);
    if (!cw || !work || !playerTask->velocityWork) return;
    Task* task = TaskCreateWithWork(2, "PoseEffectMan", PoseEffectMan, TaskWithAuxWork);
    if (!task) return;
    if (!task->auxWork) {
        TaskFree(task);
        return;
    }
    task->display = PoseEffectDisplay;
    task->destructor = PoseTaskDestructor;
    PoseWork* w = TaskWorkView<PoseWork>(task->auxWork);
    w->player = static_cast<std::int8_t>(player);
    w->row = row;
    PoseMotionRestart(cw, row);
    work->mode = PoseAction;
    PlayerVelocityOf(playerTask->velocityWork)->angles[1] = work->rotation[1];
    VictoryPoseMask = player == 0 ? 1 : 2;
    PoseInProgress = 1;
    PoseCameraFlag = 1;
    const KwMotion* motion = PoseCameraMotionFor(cw->characterId, cw->modelKind);
    if (!motion) return;
    // A shake still running on the first screen (a blast, an earthquake) would
    // throw the pose camera about: its offset and mode are cleared, as a camera
    // restart clears them.
    CameraBlock& block = CameraBlocks[0];
    block.shakeOffset = {0.0f, 0.0f, 0.0f};
    block.shakeMode = 0;
    const int top = CameraTopLevel(0);
    if (top > 13) CameraReleaseMode(0, top);
    PlayerEventCameraStart(0, 0.96f, 0x8000 - work->rotation[1], motion, PlayerPosition(work), 80);
}

void PoseVoiceAndCamera(CharacterWork* cw, int mode) {
    if (!cw) return;
    const PoseRow* r = PoseRowOf(cw->modelKind);
    const int p = cw->playerNumber;
    const TaskWork* work = PlayerTaskWorkAt(p);
    if (!r || !r->camera || !work) return;
    const int top = CameraTopLevel(0);
    if (top > 13) CameraReleaseMode(0, top);
    CameraMotionFlag = 1;
    PlayerEventCameraStart(0, mode == 1 ? 0.0f : r->parameter, 0x8000 - work->rotation[1],
                    PoseCameraMotionFor(cw->characterId, cw->modelKind), PlayerPosition(work), 81);
    if (mode == 0) {
        const int voice = PoseVoice(cw, *r);
        if (voice >= 1) VoiceRequest(2, voice);
    }
    cw->motion.requestedRow = static_cast<std::uint16_t>(r->victoryRow);
}

// ---- The two-player start poses -----------------------------------------------------------------

void PoseEffect2PStartMan(Task* task) {
    auto* w = TaskWorkView<StartPoseWork>(task->auxWork);
    for (int p = 0; p < 2; ++p)
        if (TaskWork* work = PlayerTaskWorkAt(p)) work->mode = PoseAction;
    if (TwoPlayerMode) {
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
    }
    const CharacterWork* first = PlayerCharacterWorks[0];
    const CharacterWork* second = PlayerCharacterWorks[1];
    if (GameState == StatePlay) {
        switch (w->state) {
        case -1:
            TwoPlayerStartCountdown = 244;
            w->state = 0;
            PoseVoiceAndCamera(PlayerCharacterWorks[0], 0);
            w->counter = 0;
            // The larger form's pose lasts a second longer.
            if (first && first->modelKind == 8) {
                TwoPlayerStartCountdown += 60;
                w->counter = -60;
            }
            if (second && second->modelKind == 8) TwoPlayerStartCountdown += 60;
            break;
        case 0:
            if (w->counter++ > 120) {
                VictoryPoseMask = 2;
                w->state = 1;
                PoseVoiceAndCamera(PlayerCharacterWorks[1], 0);
                w->counter = second && second->modelKind == 8 ? -60 : 0;
            }
            break;
        case 1:
            if (w->counter++ > 120) {
                VictoryPoseMask = 0;
                PoseInProgress = 0;
                for (int p = 0; p < 2; ++p) {
                    PlayerForceAction(p, 15, 0);
                    PlayerSetStartPos(p);
                }
                CameraInit(CameraScreenCount);
                TaskMarkFree(task);
            }
            break;
        default: break;
        }
        if (TwoPlayerStartCountdown > 0) --TwoPlayerStartCountdown;
    }
    if (TwoPlayerMode) {
        TwoPlayerStartState = w->state;
        TwoPlayerStartCounter = w->counter;
    }
}

void CreatePoseEffect2PStart() {
    if (!TwoPlayerMode || static_cast<std::int16_t>(StageNumber) >= 61) return;
    Task* task = TaskCreateWithWork(2, "PoseEffect2PStartMan", PoseEffect2PStartMan, TaskWithAuxWork);
    if (!task) return;
    task->destructor = PoseTaskDestructor;
    for (int p = 0; p < 2; ++p) {
        TaskWork* work = PlayerTaskWorkAt(p);
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!work || !cw) continue;
        work->mode = PoseAction;
        if (p == 1) work->subMode = 0;
        work->timer = 0;
        work->flags = 0;
        const PoseRow* r = PoseRowOf(cw->modelKind);
        PoseMotionRestart(cw, r ? r->startRow : 0);
        PlayerSetTwoPlayerStartPos(p);
    }
    TaskWorkView<StartPoseWork>(task->auxWork)->state = -1;
    VictoryPoseMask = 1;
    PoseInProgress = 1;
    PoseVoiceAndCamera(PlayerCharacterWorks[0], 1);
}
