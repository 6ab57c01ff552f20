#pragma once
// A speed-family member loaded as a stage loads it, on the sample tree and the
// sample data library's test land, stepped as a stage steps it.
#include "src/figure/tavik/Tavik.h"
#include "tests/support/FamilyFixture.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/PlayerCore.h"

namespace tavikttest {

class TavikFixture : public familytest::FamilyFixture {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadTestLand());
        ClearButtons();
        DemoMode = 0;
        FrozenPlayersMask = 0;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        CharacterCostume[0] = CharacterCostume[1] = 0;
    }
    void TearDown() override {
        FreeTestLand();
        TwoPlayerMode = 0;
        DemoMode = 0;
        FrozenPlayersMask = 0;
        PlayerTest::TearDown();
    }
    // Loads through `loader` in `slot` and takes the player's records.
    void Load(void (*loader)(int), int slot = 0) {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        loader(slot);
        ASSERT_NE(PlayerTasks[slot], nullptr);
        Take(slot);
    }
    void Take(int slot) {
        task_ = PlayerTasks[slot];
        w_ = task_->work;
        tw_ = TavikWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
    }
    // One logic update with the stick at `strength` toward `angle` (0: +x);
    // the button edges last this update only.
    void Update(float strength = 0.0f, Angle angle = 0) {
        StepWorld(strength, angle);
        JumpPressed[0] = ActionPressed[0] = 0;
    }
    // Updates until the player stands on the land (at most `limit`).
    void Settle(int limit = 240) {
        for (int i = 0; i < limit && !(w_->flags & 0x3); ++i) Update();
        for (int i = 0; i < 5; ++i) Update();
    }
    // The action machine alone on the player's records.
    void Actions() { TavikActions(w_, task_->velocityWork, tw_, tw_); }

    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    TavikWork* tw_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

} // namespace tavikttest
