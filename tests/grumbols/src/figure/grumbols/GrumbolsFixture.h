#pragma once
// A treasure hunter loaded as a stage loads it, on the sample tree and the
// sample data library's test land, stepped as a stage steps it.
#include "src/figure/grumbols/Grumbols.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"

namespace grumbolstest {

class GrumbolsFixture : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(LandTableLookup(1)), 1);
        DemoMode = 0;
        MissionNumber = 0;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        CharacterCostume[0] = CharacterCostume[1] = 0;
        for (int p = 0; p < 2; ++p) {
            JumpPressed[p] = JumpHeld[p] = ActionPressed[p] = ActionHeld[p] = 0;
            PadStates[p].held = PadStates[p].pressed = 0;
        }
    }
    void TearDown() override {
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
        TwoPlayerMode = 0;
        DemoMode = 0;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        CharacterCostume[0] = CharacterCostume[1] = 0;
        PlayerTest::TearDown();
    }
    GrumbolsWork* Load(void (*loader)(int), int slot = 0) {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        loader(slot);
        task_ = PlayerTasks[slot];
        return task_ ? GrumbolsWorkOf(task_) : nullptr;
    }
    // One logic update with the stick at `strength` toward `angle`; the button
    // edges last this update only.
    void Update(float strength = 0.0f, Angle angle = 0) {
        StickAngle[0] = static_cast<std::uint32_t>(angle & 0xFFFF);
        StickStrength[0] = strength;
        TaskRunLevels();
        ColliUpdate();
        LandPolyBuild();
        JumpPressed[0] = ActionPressed[0] = 0;
    }
    // Updates until the player stands on the land.
    void Settle() {
        for (int i = 0; i < 240 && !(task_->work->flags & 0x3); ++i) Update();
        for (int i = 0; i < 60; ++i) Update();
    }
    Task* task_ = nullptr;
};

} // namespace grumbolstest
