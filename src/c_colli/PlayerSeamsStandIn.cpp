// STAND-IN definitions of the player services in PlayerSeams.h: the player
// subsystem is not built yet. Delete this file when it is.
#include "src/c_colli/PlayerSeams.h"

#include "src/task/Task.h"

#include <cmath>

namespace playerseam {

namespace {

// Keeps the player slots and two path records in static memory and answers the player queries from
// them. The Seam setters fill a slot; queries given a bad number or a slot without a task return
// null, zero or false. A work override reaches PlayerTaskWork alone, so a slot known only by its
// work still has no push, speed or history to offer. The history is a ring of 256 positions whose
// 8-bit index names the newest entry.
struct PlayerSeamSlot {
    Task* task = nullptr;
    TaskWork* work = nullptr;  // override for players known only by their work
    KwVector push{};
    KwVector speed{};
    KwVector history[256]{};
    std::uint8_t historyIndex = 0;
};

PlayerSeamSlot PlayerSeamSlots[PlayerSlots];
PlayerPathState PlayerSeamPaths[2] = {};

bool PlayerSeamSlotValid(int player) { return player >= 0 && player < PlayerSlots; }

} // namespace

Task* PlayerTask(int player) { return PlayerSeamSlotValid(player) ? PlayerSeamSlots[player].task : nullptr; }

TaskWork* PlayerTaskWork(int player) {
    if (!PlayerSeamSlotValid(player)) return nullptr;
    // The override wins even when the slot also has a task with its own work.
    if (PlayerSeamSlots[player].work) return PlayerSeamSlots[player].work;
    Task* task = PlayerSeamSlots[player].task;
    return task ? task->work : nullptr;
}

int PlayerIndexOfTask(const Task* task) {
    // Climbs from the task itself through its parents, so the nearest player task decides; a
    // grandchild of the task in slot 0 gives 0, and null gives -1.
    for (const Task* t = task; t; t = t->parent) {
        for (int p = 0; p < PlayerSlots; ++p) {
            if (PlayerSeamSlots[p].task && PlayerSeamSlots[p].task == t) return p;
        }
    }
    return -1;
}

KwVector* PlayerCollisionPush(int player) {
    return PlayerTask(player) ? &PlayerSeamSlots[player].push : nullptr;
}

float PlayerSpeedLength(int player) {
    if (!PlayerTask(player)) return 0.0f;
    const KwVector& s = PlayerSeamSlots[player].speed;
    return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}

bool PlayerHistoryPrevious(int player, KwVector* out) {
    if (!PlayerTask(player)) return false;
    const PlayerSeamSlot& slot = PlayerSeamSlots[player];
    *out = slot.history[static_cast<std::uint8_t>(slot.historyIndex - 1)];
    return true;
}

int PlayerSetHistoryPosition(int player, const KwVector& position, int framesBack) {
    if (!PlayerTask(player)) return 0;
    PlayerSeamSlot& slot = PlayerSeamSlots[player];
    // The subtraction is done in int, and the cast wraps it into the ring: index 2 with framesBack
    // 5 gives -3, which becomes entry 253.
    slot.history[static_cast<std::uint8_t>(slot.historyIndex - framesBack)] = position;
    return 1;
}

PlayerPathState* PlayerPath(int player) { return &PlayerSeamPaths[player & 1]; }

void PlayerPathAction(int player, const void* path, int action, float distance) {
    PlayerPathState* s = PlayerPath(player);
    s->path = path;
    s->lastAction = action;
    s->lastDistance = distance;
}

CharacterProbeRecord CharacterProbes(CharacterWork* character) {
    return character ? reinterpret_cast<CharacterStandIn*>(character)->probes : CharacterProbeRecord{};
}

bool PlayerGetStickInput(TaskWork*, CharacterWork* character, Angle* heading) {
    auto* c = reinterpret_cast<CharacterStandIn*>(character);
    // The heading is left unwritten on false, so callers must not read it then.
    if (!c || !c->stickUsed) return false;
    if (heading) *heading = c->stickHeading;
    return true;
}

void PlayerWaterRipple(CharacterWork* character, const KwVector& at) {
    auto* c = reinterpret_cast<CharacterStandIn*>(character);
    if (!c) return;
    ++c->ripples;
    c->lastRipple = at;
}

void PlayerWaterSplash(CharacterWork* character, const KwVector&) {
    if (auto* c = reinterpret_cast<CharacterStandIn*>(character)) ++c->splashes;
}

void SeamSetPlayer(int player, Task* task) {
    if (!PlayerSeamSlotValid(player)) return;
    // Resetting the whole slot also drops a work override, so SeamSetPlayerWork has to come after
    // this call.
    PlayerSeamSlots[player] = PlayerSeamSlot{};
    PlayerSeamSlots[player].task = task;
}

void SeamSetPlayerWork(int player, TaskWork* work) {
    if (PlayerSeamSlotValid(player)) PlayerSeamSlots[player].work = work;
}

// The path records are not part of the slots and keep their values here.
void SeamClearPlayers() {
    for (auto& slot : PlayerSeamSlots) slot = PlayerSeamSlot{};
}

void SeamPlayerHistoryAdvance(int player, const KwVector& position) {
    if (!PlayerSeamSlotValid(player)) return;
    PlayerSeamSlot& slot = PlayerSeamSlots[player];
    // The index moves before the store: after a reset the first position lands in entry 1, and
    // PlayerHistoryPrevious then reads the still zero entry 0.
    ++slot.historyIndex;
    slot.history[slot.historyIndex] = position;
}

void SeamSetPlayerSpeed(int player, const KwVector& speed) {
    if (PlayerSeamSlotValid(player)) PlayerSeamSlots[player].speed = speed;
}

} // namespace playerseam
