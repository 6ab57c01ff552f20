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
    // Grumbol in slot 0, standing on the land (wrap in ASSERT_NO_FATAL_FAILURE).
    void LoadGrumbolStanding() {
        gw_ = Load(grumbols::GrumbolLoad);
        ASSERT_NE(gw_, nullptr);
        w_ = task_->work;
        Settle();
        ASSERT_TRUE(w_->flags & 0x3);
    }
    // At `at`, facing +x, in `action` with the forward speed, on the ground or
    // in the air; the land near the new place is built, as the previous update
    // would have built it.
    void PutAt(const KwVector& at, int action, float speed, bool ground) {
        w_->position = {at.x, at.y, at.z};
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        PlayerVelocityView* v = PlayerVelocityOf(task_->velocityWork);
        v->angles[0] = v->angles[1] = v->angles[2] = 0;
        v->velocity = {speed, 0.0f, 0.0f};
        gw_->localVelocity = {speed, 0.0f, 0.0f};
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~0x403u) | (ground ? 0x1u : 0x400u));
        w_->mode = static_cast<std::uint8_t>(action);
        LandPolyBuild();
    }
    Task* task_ = nullptr;
    GrumbolsWork* gw_ = nullptr;
    TaskWork* w_ = nullptr;
};

} // namespace grumbolstest
