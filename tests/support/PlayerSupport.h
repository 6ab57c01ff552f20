#pragma once
// Real players for the tests of the code that reads them (the world, the
// counters, the HUD, the camera, the stage flow): made as a family loader makes
// them, through the player core's set-up, with the core's answers connected.
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/BarePlayer.h"

namespace odytest {

// Makes `task` (with its TaskWork and VelocityWork) the player in slot `slot`,
// as a loader does: a zeroed character work of the given character id and
// model kind, then the player's set-up; the task's destructor then tears the
// player down. False when the set-up failed.
inline bool MakePlayerOf(Task* task, int slot, int characterId = 0, int modelKind = 0) {
    odytest::BarePlayerConnect();
    if (!task || task->auxWork) return false;
    auto* cw = static_cast<CharacterWork*>(MemCalloc(1, sizeof(CharacterWork), __FILE__, __LINE__));
    task->auxWork = reinterpret_cast<AuxWork*>(cw);
    cw->playerNumber = static_cast<std::int8_t>(slot);
    cw->characterId = static_cast<std::int8_t>(characterId);
    cw->modelKind = static_cast<std::int8_t>(modelKind);
    if (!PlayerSetup(task, slot)) return false;
    task->destructor = [](Task* t) { PlayerTeardownWork(CharacterWorkOf(t)); };
    return true;
}

// A task of `level` with the player's records in slot `slot`. Null when the
// set-up failed (the task is then freed).
inline Task* MakePlayer(int slot, int characterId = 0, int modelKind = 0, TaskFunc exec = EmptyFunc, int level = 1) {
    Task* task = TaskCreateWithWork(level, "PlayerTest", exec, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (task && !MakePlayerOf(task, slot, characterId, modelKind)) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

// A history entry as the player's frame reset writes it: the index of the
// player's ring moves on and `position` is stored there (the rings must exist).
inline void PlayerHistoryPush(int player, const KwVector& position) {
    const std::uint8_t index = ++PlayerHistoryIndex[player];
    PlayerHistoryPositions[player * PlayerHistoryLength + index] = position;
}

} // namespace odytest
