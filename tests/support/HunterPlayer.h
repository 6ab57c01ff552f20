#pragma once
// A treasure hunter's full record (GrumbolsWork) set up as a player in a slot,
// for tests that read the family's own fields.
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

namespace odytest {

inline GrumbolsWork* MakeHunterPlayer(int slot, int characterId, int modelKind) {
    Task* task = TaskCreateWithWork(1, "PlayerTest", EmptyFunc, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    auto* gw = static_cast<GrumbolsWork*>(MemCalloc(1, sizeof(GrumbolsWork), __FILE__, __LINE__));
    if (!task || !gw) return nullptr;
    task->auxWork = reinterpret_cast<AuxWork*>(gw);
    gw->playerNumber = static_cast<std::int8_t>(slot);
    gw->characterId = static_cast<std::int8_t>(characterId);
    gw->modelKind = static_cast<std::int8_t>(modelKind);
    EXPECT_TRUE(PlayerSetup(task, slot));
    task->destructor = [](Task* t) { PlayerTeardownWork(CharacterWorkOf(t)); };
    return gw;
}

} // namespace odytest
