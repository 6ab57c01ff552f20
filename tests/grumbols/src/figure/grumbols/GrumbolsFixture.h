#pragma once
// A treasure hunter loaded as a stage loads it, on the sample tree and the
// sample data library's test land, stepped as a stage steps it.
#include "src/figure/grumbols/Grumbols.h"
#include "tests/support/FamilyFixture.h"

#include "src/main_gc/PadRecords.h"

namespace grumbolstest {

class GrumbolsFixture : public familytest::FamilyFixture {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadTestLand());
        DemoMode = 0;
        MissionNumber = 0;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        CharacterCostume[0] = CharacterCostume[1] = 0;
        ClearButtons();
    }
    void TearDown() override {
        FreeTestLand();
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
        StepWorld(strength, angle);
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
