// STAND-IN for the player and character subsystems, which are not built yet
// (see Player.h): bare player tasks, plain records for what a character would
// keep, and recorded requests. Delete this file and PlayerStandIn.h when they land.
#include "src/player/PlayerStandIn.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

Task* PlayerTasks[PlayerArraySize] = {};
TaskWork* PlayerTaskWorks[PlayerArraySize] = {};
std::uint32_t Player1StatusWord = 0;
float PlayerGoalDistance[2] = {0, 0};
std::int32_t PlayerGemsFound[2] = {0, 0};
float PlayerGauge[2] = {0, 0};
std::uint8_t HuntStateExists = 0;
std::uint8_t HuntFullRestartRequest = 0;
PlayerExtra PlayerExtras[2];

bool PlayerStandInModelsValid = false;
PlayerModel PlayerStandInModels[2] = {{0, 0, 0}, {0, 0, 0}};
bool PlayerStandInScoreDoubled = false;

namespace {

struct PlayerStandInSlot {
    KwVector push{};
    KwVector speed{};
    KwVector history[256]{};
    std::uint8_t historyIndex = 0;
};

PlayerStandInSlot PlayerStandInSlots[PlayerArraySize];
float PlayerStandInHeights[PlayerArraySize] = {};
PlayerPathState PlayerStandInPaths[2] = {};

bool PlayerStandInValid(int player) { return player >= 0 && player < PlayerArraySize; }

void PlayerStandInRecordPath(int player, const void* path, int action, float distance) {
    PlayerPathState* s = PlayerPath(player);
    s->path = path;
    s->lastAction = action;
    s->lastDistance = distance;
}

// The task's destructor empties its player slot, as the player's teardown does.
void PlayerStandInTeardown(Task* task) {
    for (int p = 0; p < PlayerArraySize; ++p) {
        if (PlayerTasks[p] == task) {
            PlayerTasks[p] = nullptr;
            PlayerTaskWorks[p] = nullptr;
        }
    }
}

// Every character loader makes a bare player task in its slot.
void PlayerStandInLoad(int slot) {
    if (slot < 0 || slot > 1) return;
    Task* task = TaskCreateWithWork(1, "player", EmptyFunc, TaskWithWork);
    if (!task) return;
    task->destructor = PlayerStandInTeardown;
    PlayerStandInSet(slot, task);
}

} // namespace

void PlayerSystemInit() {
    for (int p = 0; p < PlayerArraySize; ++p) PlayerStandInSet(p, nullptr);
}
void PlayerSystemExit() {}

void TavikLoad(int slot) { PlayerStandInLoad(slot); }
void NoctelLoad(int slot) { PlayerStandInLoad(slot); }
void PelloLoad(int slot) { PlayerStandInLoad(slot); }
void VorbexLoad(int slot) { PlayerStandInLoad(slot); }
void GrumbolLoad(int slot) { PlayerStandInLoad(slot); }
void ZirraLoad(int slot) { PlayerStandInLoad(slot); }
void RuskoWalkerLoad(int slot) { PlayerStandInLoad(slot); }
void VorbexWalkerLoad(int slot) { PlayerStandInLoad(slot); }

int PlayerIndexOfTask(const Task* task) {
    for (const Task* t = task; t; t = t->parent) {
        for (int p = 0; p < PlayerArraySize; ++p) {
            if (PlayerTasks[p] && PlayerTasks[p] == t) return p;
        }
    }
    return -1;
}

int PlayerGetHistory(int player, std::uint8_t framesBack, KwVector* position, KwAngles* rotation) {
    if (!PlayerStandInValid(player) || !PlayerTasks[player]) return 0;
    const PlayerStandInSlot& slot = PlayerStandInSlots[player];
    if (position) *position = slot.history[static_cast<std::uint8_t>(slot.historyIndex - framesBack)];
    if (rotation) *rotation = {0, 0, 0};
    return 1;
}

int PlayerSetHistoryPosition(int player, const KwVector* position, std::uint8_t framesBack) {
    if (!PlayerStandInValid(player) || !PlayerTasks[player]) return 0;
    PlayerStandInSlot& slot = PlayerStandInSlots[player];
    if (position) slot.history[static_cast<std::uint8_t>(slot.historyIndex - framesBack)] = *position;
    return 1;
}

KwVector* PlayerCollisionPush(int player) {
    return PlayerStandInValid(player) && PlayerTasks[player] ? &PlayerStandInSlots[player].push : nullptr;
}

float PlayerSpeedLength(int player) {
    if (!PlayerStandInValid(player) || !PlayerTasks[player]) return 0.0f;
    return VecLength(PlayerStandInSlots[player].speed);
}

float PlayerHeight(int player) { return PlayerStandInValid(player) ? PlayerStandInHeights[player] : 0.0f; }

bool PlayerModelGet(int player, PlayerModel& out) {
    if (player < 0 || player > 1) return false;
    if (PlayerStandInModelsValid) {
        out = PlayerStandInModels[player];
        return true;
    }
    if (!PlayerTasks[player]) return false;
    // Until the character work exists the model kind follows the character id.
    const int id = PlayerCharacter[player];
    out = {id, 0, id};
    return true;
}

bool PlayerScoreDoubled() { return PlayerStandInScoreDoubled; }

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

void TreasureHuntFlags(int, bool) {}

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }

bool PlayerIdentity(int player, int& characterId, int& modelKind) {
    PlayerModel model{};
    if (!PlayerModelGet(player, model)) return false;
    characterId = model.characterId;
    modelKind = model.modelKind;
    return true;
}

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

CharacterProbeRecord CharacterProbes(CharacterWork* character) {
    return character ? reinterpret_cast<CharacterStandIn*>(character)->probes : CharacterProbeRecord{};
}

bool PlayerGetStickInput(TaskWork*, CharacterWork* character, Angle* heading) {
    auto* c = reinterpret_cast<CharacterStandIn*>(character);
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

void PlayerSplash(CharacterWork* character, const KwVector&) {
    if (auto* c = reinterpret_cast<CharacterStandIn*>(character)) ++c->splashes;
}

void PlayerResetAfterMiss(int) {}

void PlayerSetVelocity(int player, float x, float y, float z) { PlayerStandInSetSpeed(player, {x, y, z}); }

void PlayerStandInSet(int player, Task* task) {
    if (!PlayerStandInValid(player)) return;
    PlayerStandInSlots[player] = PlayerStandInSlot{};
    PlayerTasks[player] = task;
    PlayerTaskWorks[player] = task ? task->work : nullptr;
}

void PlayerStandInSetWork(int player, TaskWork* work) {
    if (!PlayerStandInValid(player)) return;
    Task* task = PlayerTasks[player];
    PlayerTaskWorks[player] = work ? work : (task ? task->work : nullptr);
}

void PlayerStandInHistoryAdvance(int player, const KwVector& position) {
    if (!PlayerStandInValid(player)) return;
    PlayerStandInSlot& slot = PlayerStandInSlots[player];
    ++slot.historyIndex;
    slot.history[slot.historyIndex] = position;
}

void PlayerStandInSetSpeed(int player, const KwVector& speed) {
    if (PlayerStandInValid(player)) PlayerStandInSlots[player].speed = speed;
}

void PlayerStandInSetHeight(int player, float height) {
    if (PlayerStandInValid(player)) PlayerStandInHeights[player] = height;
}

// Without the characters' camera motions the request is only recorded.
VictoryCameraLog PlayerStandInVictoryCamera;

void VictoryCameraMotionStart(int camera, int, int, std::int32_t facing) {
    ++PlayerStandInVictoryCamera.motions;
    PlayerStandInVictoryCamera.camera = camera;
    PlayerStandInVictoryCamera.facing = facing;
}

std::uint8_t KartFlag = 0;
