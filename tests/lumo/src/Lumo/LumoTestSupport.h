#pragma once
// What the garden's tests share: no tasks, an empty registry, both GardenBuffer
// copies zero, the garden's areas and carried things forgotten, player slot 0
// of the save slots (copy 0 active).
#include "src/Lumo/Lumo.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumotest {

inline void ResetGarden() {
    // The world's services free a task's collision record with the task.
    WorldConnect();
    TaskFreeAll();
    MemDeferredRelease(1);
    ALW_Clear();
    std::memset(GardenBuffers, 0, sizeof GardenBuffers);
    AL_MarketStock = {};
    AL_PurchaseQueue = {};
    GardenCurrentArea = GardenPreviousArea = GardenNextArea = AreaNone;
    CarryPetRecord = nullptr;
    CarryObjectCategory = -1;
    CarryObjectValue = 0;
    AL_AlwaysRunList = {};
    SaveSlotSelected = -1;
    // A test of an area change that asks for the stage's restart.
    StageEndRequest = 0;
    GameRandSeed(1);
    AL_GardenRandomSeed(0);
}

class Garden : public ::testing::Test {
protected:
    void SetUp() override { ResetGarden(); }
    void TearDown() override { ResetGarden(); }
};

// A plain task with the records the registry needs.
inline Task* Thing(int level = 4) { return TaskCreateWithWork(level, "thing", EmptyFunc, TaskWithWork | TaskWithExtraWork); }

} // namespace lumotest
