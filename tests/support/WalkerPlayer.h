#pragma once
// A player whose record is a walker's, as the walkers' loader makes it, for
// the tests of code that reads the walker's own fields (the lock-on mark).
#include "src/figure/vwalker/VWalker.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/BarePlayer.h"

namespace odytest {

inline Task* MakeWalker(int slot, int characterId) {
    odytest::BarePlayerConnect();
    Task* task = TaskCreateWithWork(1, "PlayerTest", EmptyFunc, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return nullptr;
    auto* ww = static_cast<WalkerWork*>(MemCalloc(1, sizeof(WalkerWork), __FILE__, __LINE__));
    task->auxWork = reinterpret_cast<AuxWork*>(ww);
    ww->playerNumber = static_cast<std::int8_t>(slot);
    ww->characterId = static_cast<std::int8_t>(characterId);
    ww->modelKind = static_cast<std::int8_t>(characterId);
    if (!PlayerSetup(task, slot)) {
        TaskFree(task);
        return nullptr;
    }
    task->destructor = [](Task* t) { PlayerTeardownWork(CharacterWorkOf(t)); };
    return task;
}

} // namespace odytest
