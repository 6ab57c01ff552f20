// Head tracking: a child task of the player turns the head and the two eyes of
// the character's model toward what the player's look request points at, or
// leads into turns when there is none, within per-character limits.
#include "src/player/PlayerInternal.h"

#include "src/main_gc/GameMemory.h"

#include <cmath>

namespace {

constexpr std::uint8_t HeadNeutral = 1;
constexpr std::uint8_t HeadTracking = 3;
constexpr std::uint8_t HeadGone = 4;

struct HeadLimits {
    std::int32_t headYawMax, headYawMin, headPitchMax, headPitchMin;
    std::int32_t eye1YawMax, eye1YawMin, eye2YawMax, eye2YawMin, eyePitchMax, eyePitchMin;
};
// The sidekick's smaller eyes have their own limits; every other character shares one row.
constexpr HeadLimits HeadLimitsSidekick = {8192, -8192, 1024, -6144, 3072, -512, 512, -3072, 1024, -3328};
constexpr HeadLimits HeadLimitsCommon = {8192, -8192, 1024, -6144, 6912, -512, 512, -6912, 2048, -3328};

struct HeadTrackWork {
    std::uint8_t state;
    std::int8_t player;
    std::int32_t headYawTarget, headPitchTarget;
    std::int32_t headYaw, headPitch;
    std::int32_t eyeYawTarget, eyePitchTarget;
    std::int32_t eye1Yaw, eyePitch, eye2Yaw, eyePitchCopy;
    HeadLimits limits;
    KwObject* nodes[3];       // head, eye 1, eye 2
    std::int32_t base[3][3];  // their rotations when tracking started
};

HeadTrackWork* HeadWorkOf(Task* task) { return task ? static_cast<HeadTrackWork*>(task->userData.pointer) : nullptr; }

std::int32_t HeadSigned(std::int32_t a) { return static_cast<std::int16_t>(a); }

// One step toward the target: by `step` when further than `snap`, else onto it;
// then held within the limits.
std::int32_t HeadStep(std::int32_t current, std::int32_t target, std::int32_t step, std::int32_t snap,
                      std::int32_t max, std::int32_t min) {
    const std::int32_t d = HeadSigned(target - current);
    std::int32_t value = d > snap ? current + step : d < -snap ? current - step : target;
    value = HeadSigned(value);
    return value > max ? max : value < min ? min : value;
}

void HeadStepHead(HeadTrackWork* w) {
    const HeadLimits& l = w->limits;
    w->headYaw = HeadStep(w->headYaw, w->headYawTarget, 0x1000, 0x1000, l.headYawMax, l.headYawMin);
    w->headPitch = HeadStep(w->headPitch, w->headPitchTarget, 0x1000, 0x1000, l.headPitchMax, l.headPitchMin);
    if (KwObject* head = w->nodes[0]) {
        head->angles[0] = w->base[0][0] + w->headYaw;
        head->angles[2] = w->base[0][2] + w->headPitch;
    }
}

void HeadStepEyes(HeadTrackWork* w) {
    const HeadLimits& l = w->limits;
    w->eye1Yaw = HeadStep(w->eye1Yaw, w->eyeYawTarget, 0x800, 0x800, l.eye1YawMax, l.eye1YawMin);
    w->eye2Yaw = HeadStep(w->eye2Yaw, w->eyeYawTarget, 0x800, 0x800, l.eye2YawMax, l.eye2YawMin);
    w->eyePitch = HeadStep(w->eyePitch, w->eyePitchTarget, 0x800, 0x800, l.eyePitchMax, l.eyePitchMin);
    w->eyePitchCopy = w->eyePitch;
    if (KwObject* eye = w->nodes[1]) {
        eye->angles[1] = w->base[1][1] + w->eye1Yaw;
        eye->angles[2] = w->base[1][2] + w->eyePitch;
    }
    if (KwObject* eye = w->nodes[2]) {
        eye->angles[1] = w->base[2][1] + w->eye2Yaw;
        eye->angles[2] = w->base[2][2] + w->eyePitch;
    }
}

// Yaw and pitch of a world direction seen in the player's own frame.
void HeadAnglesOf(const TaskWork* work, KwVector d, std::int32_t* yaw, std::int32_t* pitch) {
    CalcVectorWorldToLocal(work, &d);
    *yaw = PlayerAtan2(d.z, d.x);
    *pitch = PlayerAtan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

// The look target's point: its offset turned by its rotation (z, x, y) at its position.
bool HeadTargetPoint(PlayerLookAt& look, KwVector* out) {
    Task* target = look.target;
    // Gone, freed (still readable until its release) or on its way out.
    if (!target || MemGuardWord(target) == GuardFreed || target->exec == TaskFree || !target->work) return false;
    const TaskWork* tw = target->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, tw->position.x, tw->position.y, tw->position.z);
    kwRotateMatrixY(&m, tw->rotation[1]);
    kwRotateMatrixX(&m, tw->rotation[0]);
    kwRotateMatrixZ(&m, tw->rotation[2]);
    KwVector p;
    kwTransformPoint(&m, &p, &look.offset, 0);
    *out = p;
    return true;
}

void HeadTrackExec(Task* task) {
    HeadTrackWork* w = HeadWorkOf(task);
    if (!w) return;
    Task* player = task->parent;
    CharacterWork* cw = CharacterWorkOf(player);
    if (!player || !cw || !player->work || !player->velocityWork) {
        w->state = HeadGone;
        TaskMarkFree(task);
        return;
    }
    TaskWork* work = player->work;
    PlayerLookAt& look = cw->lookAt;
    w->state = look.kind == 0 ? HeadNeutral : HeadTracking;
    if (w->state == HeadNeutral) {
        // No look request: the head leads into turns.
        w->headYawTarget = -HeadSigned(PlayerVelocityOf(player->velocityWork)->angles[1] - work->rotation[1]);
        w->headPitchTarget = 0;
        HeadStepHead(w);
        w->eyeYawTarget = w->eyePitchTarget = 0;
        HeadStepEyes(w);
        return;
    }
    if (look.time == 0) {
        w->state = HeadNeutral;
        look.kind = 0;
        return;
    }
    if (look.time > 0) --look.time;
    std::int32_t yaw = 0, pitch = 0;
    const KwVector from = {work->position.x, work->position.y + cw->physics.eyeHeight, work->position.z};
    switch (look.kind) {
    case 1: {
        KwVector at;
        if (!HeadTargetPoint(look, &at)) {
            look.kind = 0;
            break;
        }
        HeadAnglesOf(work, VecSub(at, from), &yaw, &pitch);
        break;
    }
    case 2: break;  // straight ahead of the player
    case 3:
        yaw = look.angles[0];
        pitch = look.angles[1];
        break;
    default: break;
    }
    w->headYawTarget = -yaw;
    w->headPitchTarget = pitch;
    HeadStepHead(w);
    w->eyeYawTarget = w->headYaw + yaw;
    w->eyePitchTarget = pitch - w->headPitch;
    HeadStepEyes(w);
}

void HeadTrackFree(Task* task) {
    HeadTrackWork* w = HeadWorkOf(task);
    if (!w) return;
    // The model may outlive this task's player: forget its nodes.
    w->nodes[0] = w->nodes[1] = w->nodes[2] = nullptr;
    MemFree(w, PlayerSourceFile, 1320);
    task->userData.pointer = nullptr;
}

} // namespace

Task* CreatePlayerHeadTrack(int player, KwObject* head, KwObject* eye1, KwObject* eye2) {
    Task* parent = PlayerTaskAt(player);
    const CharacterWork* cw = CharacterWorkOf(parent);
    if (!parent || !cw) return nullptr;
    Task* task = TaskCreateChild(0, HeadTrackExec, parent);
    if (!task) return nullptr;
    auto* w = static_cast<HeadTrackWork*>(MemCalloc(1, sizeof(HeadTrackWork), PlayerSourceFile, 1300));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->destructor = HeadTrackFree;
    w->state = HeadNeutral;
    w->player = static_cast<std::int8_t>(player);
    w->limits = cw->characterId == 2 ? HeadLimitsSidekick : HeadLimitsCommon;
    KwObject* nodes[3] = {head, eye1, eye2};
    for (int i = 0; i < 3; ++i) {
        w->nodes[i] = nodes[i];
        if (!nodes[i]) continue;
        for (int a = 0; a < 3; ++a) w->base[i][a] = nodes[i]->angles[a];
        nodes[i]->flags &= ~0x2u;  // the node's own rotation is applied
    }
    return task;
}
