// STAND-INS for the player, camera, counter and land services (see WorldSeams.h).
#include "src/c_colli/WorldSeams.h"

#include "graphics/kw/KwMisc.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstdint>

namespace worldseam {

namespace {

struct SeamPlayerSlot {
    Task* task = nullptr;
    KwVector push{};
    KwVector speed{};
    KwVector history[256]{};
    std::uint8_t historyIndex = 0;
};

SeamPlayerSlot SeamPlayers[PlayerSlots];
TaskWork* SeamCameraWork = nullptr;
int SeamRestartRingTotal = 0;
int SeamStageRingTotal = 0;
LandSphereCastFn SeamLandCast = nullptr;

bool SeamSlotValid(int player) { return player >= 0 && player < PlayerSlots; }

} // namespace

Task* PlayerTask(int player) { return SeamSlotValid(player) ? SeamPlayers[player].task : nullptr; }

TaskWork* PlayerTaskWork(int player) {
    Task* task = PlayerTask(player);
    return task ? task->work : nullptr;
}

int PlayerIndexOfTask(const Task* task) {
    for (const Task* t = task; t; t = t->parent) {
        for (int p = 0; p < PlayerSlots; ++p) {
            if (SeamPlayers[p].task && SeamPlayers[p].task == t) return p;
        }
    }
    return -1;
}

KwVector* PlayerCollisionPush(int player) {
    return PlayerTask(player) ? &SeamPlayers[player].push : nullptr;
}

float PlayerSpeedLength(int player) {
    if (!PlayerTask(player)) return 0.0f;
    const KwVector& s = SeamPlayers[player].speed;
    return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}

bool PlayerHistoryPrevious(int player, KwVector* out) {
    if (!PlayerTask(player)) return false;
    const SeamPlayerSlot& slot = SeamPlayers[player];
    *out = slot.history[static_cast<std::uint8_t>(slot.historyIndex - 1)];
    return true;
}

int PlayerSetHistoryPosition(int player, const KwVector& position, int framesBack) {
    if (!PlayerTask(player)) return 0;
    SeamPlayerSlot& slot = SeamPlayers[player];
    slot.history[static_cast<std::uint8_t>(slot.historyIndex - framesBack)] = position;
    return 1;
}

void SeamSetPlayer(int player, Task* task) {
    if (!SeamSlotValid(player)) return;
    SeamPlayers[player] = SeamPlayerSlot{};
    SeamPlayers[player].task = task;
}

void SeamClearPlayers() {
    for (auto& slot : SeamPlayers) slot = SeamPlayerSlot{};
}

void SeamPlayerHistoryAdvance(int player, const KwVector& position) {
    if (!SeamSlotValid(player)) return;
    SeamPlayerSlot& slot = SeamPlayers[player];
    ++slot.historyIndex;
    slot.history[slot.historyIndex] = position;
}

void SeamSetPlayerSpeed(int player, const KwVector& speed) {
    if (SeamSlotValid(player)) SeamPlayers[player].speed = speed;
}

TaskWork* CameraTaskWork() { return SeamCameraWork; }
void SeamSetCameraWork(TaskWork* work) { SeamCameraWork = work; }

int RestartRingTotal() { return SeamRestartRingTotal; }
void SeamSetRestartRingTotal(int total) { SeamRestartRingTotal = total; }
void SetStageRingTotal(int total) { SeamStageRingTotal = total; }
int StageRingTotal() { return SeamStageRingTotal; }

void InGameSharedByteClear() {}

int LandSphereCast(KwVector* centre, KwVector* displacement, KwAngles* angles, float radius) {
    if (SeamLandCast) return SeamLandCast(centre, displacement, angles, radius);
    return ProbeLandSphere(centre, displacement, angles, radius);
}

void SeamSetLandSphereCast(LandSphereCastFn cast) { SeamLandCast = cast; }

} // namespace worldseam
