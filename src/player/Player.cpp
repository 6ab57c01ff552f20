// The players' face: the records the player core fills and the hooks through
// which it answers the layers below it (see Player.h).
#include "src/player/Player.h"

#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// The four arrays are indexed by player number and hold null where no player is loaded, so readers
// must test an entry before using it.
Task* PlayerTasks[PlayerArraySize] = {};
TaskWork* PlayerTaskWorks[PlayerArraySize] = {};
VelocityWork* PlayerVelocityWorks[PlayerArraySize] = {};
CharacterWork* PlayerCharacterWorks[PlayerArraySize] = {};

// Both blocks hold the rings of all players one after another: player p starts at entry p *
// PlayerHistoryLength. They are null until PlayerSystemInit has run and again after
// PlayerSystemExit.
KwVector* PlayerHistoryPositions = nullptr;
KwAngles* PlayerHistoryRotations = nullptr;
std::uint8_t PlayerHistoryIndex[PlayerArraySize] = {};

std::uint8_t KartFlag = 0;

// Starts with no hook set. The functions below test an entry before they call it, and without one
// they do nothing or return a neutral value such as null, 0 or false.
PlayerHookTable PlayerHooks = {};

namespace {

constexpr const char* PlayerFaceSource = "..\\..\\src\\player\\player.c";
// One size serves both blocks because a position and a rotation each take 12 bytes; the assertion
// below stops the build if either type changes.
constexpr std::size_t PlayerHistoryBlockBytes = std::size_t{PlayerArraySize} * PlayerHistoryLength * 12;
static_assert(sizeof(KwVector) == 12 && sizeof(KwAngles) == 12, "history entries are 12 bytes");

// A player with a TaskWork, once the rings exist.
bool PlayerHasHistory(int player) {
    return player >= 0 && player < PlayerArraySize && PlayerTaskWorks[player] && PlayerHistoryPositions &&
           PlayerHistoryRotations;
}

// The cast makes the subtraction wrap at 256: with the index at 2, five frames back is entry 253.
// This fits only rings of 256 entries per player.
std::size_t PlayerHistorySlot(int player, std::uint8_t framesBack) {
    return std::size_t(player) * PlayerHistoryLength + static_cast<std::uint8_t>(PlayerHistoryIndex[player] - framesBack);
}

// The id is not checked against the table, so it must be a valid index; the callers below pass 0
// to 7. An id without a loader loads nothing.
void PlayerLoad(int characterId, int slot) {
    if (void (*load)(int) = PlayerHooks.loaders[characterId]) load(slot);
}

} // namespace

// Returns 0 and leaves both outputs untouched when the player has no task work or the rings are
// absent. Either output may be null if the caller needs just the other.
int PlayerGetHistory(int player, std::uint8_t framesBack, KwVector* position, KwAngles* rotation) {
    if (!PlayerHasHistory(player)) return 0;
    const std::size_t at = PlayerHistorySlot(player, framesBack);
    if (position) *position = PlayerHistoryPositions[at];
    if (rotation) *rotation = PlayerHistoryRotations[at];
    return 1;
}

// Overwrites a stored position and leaves the rotation of that frame as it was. A null position
// writes nothing but still returns 1, so the result tells only whether the player has a history.
int PlayerSetHistoryPosition(int player, const KwVector* position, std::uint8_t framesBack) {
    if (!PlayerHasHistory(player)) return 0;
    if (position) PlayerHistoryPositions[PlayerHistorySlot(player, framesBack)] = *position;
    return 1;
}

void PlayerSystemInit() {
    for (int p = 0; p < PlayerArraySize; ++p) {
        PlayerTasks[p] = nullptr;
        PlayerTaskWorks[p] = nullptr;
        PlayerVelocityWorks[p] = nullptr;
        PlayerCharacterWorks[p] = nullptr;
    }
    // Called after the arrays are cleared, so entries the hook fills in are not wiped again.
    if (PlayerHooks.systemInit) PlayerHooks.systemInit();
    // The rings are kept from stage to stage until PlayerSystemExit.
    if (!PlayerHistoryPositions)
        PlayerHistoryPositions = static_cast<KwVector*>(MemCalloc(1, PlayerHistoryBlockBytes, PlayerFaceSource, 160));
    // Each block is tested by itself, so if just one of them is missing, a later call allocates
    // that one and keeps the other with its contents.
    if (!PlayerHistoryRotations)
        PlayerHistoryRotations = static_cast<KwAngles*>(MemCalloc(1, PlayerHistoryBlockBytes, PlayerFaceSource, 164));
}

// The hook runs first, while the rings still exist. Setting the pointers to null afterwards makes
// the history functions return 0 and lets the next PlayerSystemInit allocate again.
void PlayerSystemExit() {
    if (PlayerHooks.systemExit) PlayerHooks.systemExit();
    if (PlayerHistoryPositions) MemFree(PlayerHistoryPositions, PlayerFaceSource, 190);
    if (PlayerHistoryRotations) MemFree(PlayerHistoryRotations, PlayerFaceSource, 191);
    PlayerHistoryPositions = nullptr;
    PlayerHistoryRotations = nullptr;
}

void TavikLoad(int slot) { PlayerLoad(0, slot); }
void NoctelLoad(int slot) { PlayerLoad(1, slot); }
void PelloLoad(int slot) { PlayerLoad(2, slot); }
void VorbexLoad(int slot) { PlayerLoad(3, slot); }
void GrumbolLoad(int slot) { PlayerLoad(4, slot); }
void ZirraLoad(int slot) { PlayerLoad(5, slot); }
void RuskoWalkerLoad(int slot) { PlayerLoad(6, slot); }
void VorbexWalkerLoad(int slot) { PlayerLoad(7, slot); }

KwVector* PlayerCollisionPush(int player) {
    return PlayerHooks.collisionPush ? PlayerHooks.collisionPush(player) : nullptr;
}

float PlayerSpeedLength(int player) { return PlayerHooks.speedLength ? PlayerHooks.speedLength(player) : 0.0f; }

float PlayerHeight(int player) { return PlayerHooks.height ? PlayerHooks.height(player) : 0.0f; }

bool PlayerModelGet(int player, PlayerModel& out) { return PlayerHooks.model && PlayerHooks.model(player, out); }

// Takes both values from the model record; when that can't be had, the outputs keep what the
// caller put in them.
bool PlayerIdentity(int player, int& characterId, int& modelKind) {
    PlayerModel model{};
    if (!PlayerModelGet(player, model)) return false;
    characterId = model.characterId;
    modelKind = model.modelKind;
    return true;
}

std::uint16_t* PlayerStatusWord(int player) {
    return PlayerHooks.statusWord ? PlayerHooks.statusWord(player) : nullptr;
}

// Only player 0 is asked, and a missing status word counts as not doubled.
bool PlayerScoreDoubled() {
    const std::uint16_t* status = PlayerStatusWord(0);
    return status && (*status & 0x8000u);
}

float PlayerGauge(int player) { return PlayerHooks.gauge ? PlayerHooks.gauge(player) : 0.0f; }

// The points are zeroed before any test, so a caller that ignores the result, as CatchUpInputsGet
// does, still reads zeros when the player or the hook is missing.
bool PlayerRaceCourse(int player, float start[3], float goal[3]) {
    for (int i = 0; i < 3; ++i) start[i] = goal[i] = 0.0f;
    return PlayerTaskWorkAt(player) && PlayerHooks.raceCourse && PlayerHooks.raceCourse(player, start, goal);
}

namespace {
// Writes zeros for a player without task work, so the output is set even when the result is false.
bool PlayerPositionOf(int player, float out[3]) {
    const TaskWork* work = PlayerTaskWorkAt(player);
    out[0] = work ? work->position.x : 0.0f;
    out[1] = work ? work->position.y : 0.0f;
    out[2] = work ? work->position.z : 0.0f;
    return work != nullptr;
}
} // namespace

void CatchUpInputsGet(int player, CatchUpInputs& out) {
    out = CatchUpInputs{};
    PlayerPositionOf(player, out.player);
    // The exclusive or swaps 0 and 1, which gives the opponent; it makes sense only for these two
    // players.
    PlayerPositionOf(player ^ 1, out.other);
    PlayerRaceCourse(player, out.start, out.goal);
    out.gauge = PlayerGauge(player);
    out.otherGauge = PlayerGauge(player ^ 1);
}

// The straight distance in all three axes, not the way along the course. 0 also stands for a
// missing player or course, so it does not prove that the goal is reached.
float PlayerGoalDistance(int player) {
    float at[3], start[3], goal[3];
    if (!PlayerPositionOf(player, at) || !PlayerRaceCourse(player, start, goal)) return 0.0f;
    const float dx = at[0] - goal[0], dy = at[1] - goal[1], dz = at[2] - goal[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CharacterProbeRecord CharacterProbes(CharacterWork* character) {
    return PlayerHooks.probes && character ? PlayerHooks.probes(character) : CharacterProbeRecord{};
}

// Needs the hook and both records. The heading goes to the hook as it came, and the hook's last
// argument is passed as null.
bool PlayerGetStickInput(TaskWork* work, CharacterWork* character, Angle* heading) {
    return PlayerHooks.stick && work && character && PlayerHooks.stick(work, character, heading, nullptr) != 0;
}

void PlayerSetVelocity(int player, float x, float y, float z) {
    if (PlayerHooks.setVelocity) PlayerHooks.setVelocity(player, x, y, z);
}

void PlayerWaterRipple(CharacterWork* character, const KwVector& surface) {
    if (PlayerHooks.waterRipple && character) PlayerHooks.waterRipple(character, surface);
}

void PlayerSplash(CharacterWork* character, const KwVector& at) {
    if (PlayerHooks.splash && character) PlayerHooks.splash(character, at);
}

void VictoryCameraMotionStart(int camera, int characterId, int modelKind, std::int32_t facing) {
    if (PlayerHooks.victoryCamera) PlayerHooks.victoryCamera(camera, characterId, modelKind, facing);
}

void PlayerResetAfterMiss(int player) {
    if (PlayerHooks.resetAfterMiss) PlayerHooks.resetAfterMiss(player);
}

void PlayerSettle(int player) {
    if (PlayerHooks.settle) PlayerHooks.settle(player);
}

void PlayerVictoryMark(int player, int row) {
    if (PlayerHooks.victoryMark) PlayerHooks.victoryMark(player, row);
}

// Finds the player behind a task, or -1. A task with a parent is judged by the parent, whatever
// its own class; one without a parent and of class 5 carries the number in subMode. Otherwise the
// examined task must have class 1 to 4 and auxiliary work, whose head holds the number.
int PlayerIndexOfTask(const Task* task) {
    if (!task || !task->work) return -1;
    const Task* examined = task;
    if (task->parent) {
        examined = task->parent;
    } else if (task->work->objectClass == 5) {
        // Read as signed, so a stored 0xFF comes back as -1, the same answer as for no player.
        return static_cast<std::int8_t>(task->work->subMode);
    }
    if (!examined->work || examined->work->objectClass < 1 || examined->work->objectClass > 4 || !examined->auxWork)
        return -1;
    return reinterpret_cast<const PlayerWorkHead*>(examined->auxWork)->playerNumber;
}

namespace {
// Shared by the five requests below, which differ in their code; those without a distance of their
// own send 0.
void PlayerPathRequest(int player, int code, const void* path, float distance) {
    if (PlayerHooks.pathAction) PlayerHooks.pathAction(player, code, path, distance);
}
} // namespace

void PlayerPathAction1(int player, const void* path) { PlayerPathRequest(player, 1, path, 0.0f); }
void PlayerPathAction17(int player, const void* path) { PlayerPathRequest(player, 17, path, 0.0f); }
void PlayerPathAction31(int player, const void* path, float distance) { PlayerPathRequest(player, 31, path, distance); }
void PlayerPathAction32(int player, const void* path, float distance) { PlayerPathRequest(player, 32, path, distance); }
void PlayerPathAction35(int player, const void* path) { PlayerPathRequest(player, 35, path, 0.0f); }

// Cleared first, so no state from an earlier call remains when the hook is missing.
bool PlayerPath(int player, PlayerPathState& out) {
    out = {};
    return PlayerHooks.pathState && PlayerHooks.pathState(player, out);
}

void PlayerPathCurrentPush(int player, const KwVector& push) {
    if (PlayerHooks.currentPush) PlayerHooks.currentPush(player, push);
}

// Writes into the record directly instead of going through a hook as PlayerSetVelocity does, so it
// works without one. A number out of range or a player without a velocity record is ignored.
void PlayerSetWorldVelocity(int player, const KwVector& velocity) {
    if (player < 0 || player >= PlayerArraySize || !PlayerVelocityWorks[player]) return;
    // The world velocity leads a player's VelocityWork.
    std::memcpy(PlayerVelocityWorks[player]->storage, &velocity, sizeof velocity);
}

void PlayerTakeForMiniEvent(int characterId, void* parts) {
    if (PlayerHooks.takeForMiniEvent) PlayerHooks.takeForMiniEvent(characterId, parts);
}

void PlayerReturnFromMiniEvent(int characterId) {
    if (PlayerHooks.returnFromMiniEvent) PlayerHooks.returnFromMiniEvent(characterId);
}
