// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the catch-up and countdown inputs, the treasure hunt's
// state, the records the placement and the victory write, the path actions,
// the reset after a miss, the forced actions, the other-player search and the
// placement with its history entry. The Parts
// that specify them replace these bodies when they land; PlayerStandIn.h holds
// what tests read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

float PlayerGoalDistance[2] = {0, 0};
std::int32_t PlayerGemsFound[2] = {0, 0};
std::uint8_t HuntStateExists = 0;
std::uint8_t HuntFullRestartRequest = 0;
PlayerExtra PlayerExtras[2];

namespace {

PlayerPathState PlayerStandInPaths[2] = {};

void PlayerStandInRecordPath(int player, const void* path, int action, float distance) {
    PlayerPathState* s = PlayerPath(player);
    s->path = path;
    s->lastAction = action;
    s->lastDistance = distance;
}

} // namespace

int PlayerIndexOfTask(const Task* task) {
    for (const Task* t = task; t; t = t->parent) {
        for (int p = 0; p < PlayerArraySize; ++p) {
            if (PlayerTasks[p] && PlayerTasks[p] == t) return p;
        }
    }
    return -1;
}

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

void TreasureHuntFlags(int, bool) {}

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }

PlayerPathState* PlayerPath(int player) { return &PlayerStandInPaths[player & 1]; }

void PlayerPathAction1(int player, const void* path) { PlayerStandInRecordPath(player, path, 1, 0.0f); }
void PlayerPathAction17(int player, const void* path) { PlayerStandInRecordPath(player, path, 17, 0.0f); }
void PlayerPathAction31(int player, const void* path, float distance) {
    PlayerStandInRecordPath(player, path, 31, distance);
}
void PlayerPathAction32(int player, const void* path, float distance) {
    PlayerStandInRecordPath(player, path, 32, distance);
}
void PlayerPathAction35(int player, const void* path) { PlayerStandInRecordPath(player, path, 35, 0.0f); }

void PlayerResetAfterMiss(int) {}

void PlayerForceAction(int player, std::uint8_t code, std::uint32_t) {
    TaskWork* work = PlayerTaskWorkAt(player);
    if (!work) return;
    work->subMode = code;
    work->flags |= 0x1000;
}

int PlayerFindOther(int skip) {
    for (int p = 0; p < PlayerArraySize; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        if (p != skip && work && (work->objectClass == 3 || work->objectClass == 1)) return p;
    }
    return -1;
}

void PlayerSetPosition(int player, float x, float y, float z) {
    TaskWork* work = PlayerTaskWorkAt(player);
    if (!work) return;
    work->position = {x, y, z};
    const KwVector at = {x, y, z};
    PlayerSetHistoryPosition(player, &at, 0);
}
