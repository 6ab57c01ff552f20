// Stage 24's floating steps: its LASTSTEP holds a rider while the engine runs
// (or while the lift moves) and sets him down one unit above the step, its
// panels meet in the middle, and its wide STEPB answers a player within its
// own radius.
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg27_Driftel/StepPlatform.h"

#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;
using stagesharedtest::SharedWorld;

bool EngineOn = false;

struct TurbaneSteps : SharedWorld {
    Task* player = nullptr;
    TaskWork camera{};  // keeps the steps in range with no player about
    void SetUp() override {
        SharedWorld::SetUp();
        CameraTaskWorkPtr = &camera;
        EngineOn = false;
        StepHooks.engineRunning = [] { return EngineOn; };
        player = Player(0, {0, 0, 0});
    }
    void TearDown() override {
        StepHooks = {};
        SharedWorld::TearDown();
    }
    Task* Step(TaskFunc init, std::int32_t angleX, const TaskVector& scale) {
        Task* step = Placed(init, {0, 0, 0}, scale);
        if (!step) return nullptr;
        step->work->rotation[0] = angleX;
        step->exec(step);
        step->userData.word = 100;  // long since anyone stood on it
        return step;
    }
    void Stand(Task* step, bool on) {
        CharacterWork* cw = CharacterWorkOf(player);
        cw->groundObject = on ? step : nullptr;
        if (on) player->work->flags |= PlayerStatusGround;
        else player->work->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
    }
};

// A still LASTSTEP that rides with the engine (angle X bit 8 clear): no carry
// while the engine is off, held while it runs, let go only once the engine
// counter has wound down to 0 and more than 120 updates of carrying passed.
TEST_F(TurbaneSteps, AnEngineStepHoldsItsRiderUntilTheEngineHasWoundDown) {
    Task* step = Step(ObjectTbLastStep, 0, {0, 0, 0});
    ASSERT_NE(StepWorkOf(step), nullptr);
    Stand(step, true);
    step->exec(step);
    EXPECT_FALSE(step->work->subMode & StepCarrying) << "no engine, no ride";
    EngineOn = true;
    step->exec(step);
    EXPECT_TRUE(step->work->subMode & StepCarrying);
    EXPECT_EQ(player->work->subMode, 9) << "held in action 9";
    for (int i = 0; i < 200; ++i) step->exec(step);
    EXPECT_TRUE(step->work->subMode & StepCarrying) << "held while the engine runs";
    EXPECT_EQ(StepWorkOf(step)->engine, 50);
    EngineOn = false;
    int updates = 0;
    while ((step->work->subMode & StepCarrying) && updates < 100) {
        step->exec(step);
        ++updates;
    }
    EXPECT_EQ(updates, 50) << "let go on the update the counter reaches 0";
    EXPECT_EQ(player->work->subMode, 15);
    EXPECT_NEAR(player->work->position.y, 1.0f, 3.01f) << "one above the step (with its bob)";
}

// A LASTSTEP lift that rides with the lift (bit 8 set, mode 4): it moves on
// the landing without waiting for its panels, and its panels meet in the middle.
TEST_F(TurbaneSteps, ALiftStepRidesAtOnceAndItsPanelsMeet) {
    Task* step = Step(ObjectTbLastStep, 0x100 | 4, {20.0f, 1.9f, 0.0f});
    ASSERT_NE(StepWorkOf(step), nullptr);
    Stand(step, true);
    step->exec(step);
    EXPECT_TRUE(step->work->subMode & StepCarrying);
    step->exec(step);
    EXPECT_FLOAT_EQ(step->work->position.y, 2.0f) << "no wait for the panels";
    EXPECT_FLOAT_EQ(StepPanelAt(60, 10.75f).x, 0.0f);
    int rode = 0;
    while ((step->work->subMode & StepCarrying) && rode < 300) {
        step->exec(step);
        ++rode;
    }
    EXPECT_FALSE(step->work->subMode & StepCarrying);
    EXPECT_TRUE(step->work->subMode & StepRaised);
    EXPECT_GT(rode, 118) << "the ride lasts more than 120 updates of carrying";
}

// The wide STEPB hangs no children and counts a player near within its own
// radius + 20 (65.19 + 20), stage 24's STEP hangs its rails directly.
TEST_F(TurbaneSteps, TheWideStepAnswersAPlayerWithinItsRadiusAndTheNarrowOneHangsItsRails) {
    Task* wide = Step(ObjectTbStepB, 0, {0, 0, 0});
    ASSERT_NE(StepWorkOf(wide), nullptr);
    EXPECT_EQ(wide->child, nullptr);
    EXPECT_NEAR(StepLandRadius(StepFamilyTbStepB), 65.19f, 0.01f);
    struct Case {
        float x;
        bool near;
    };
    for (const Case c : {Case{80.0f, true}, Case{90.0f, false}}) {
        player->work->position = {c.x, 0, 0};
        wide->exec(wide);
        EXPECT_EQ((wide->work->flags & 0x100u) != 0, c.near) << c.x;
    }
    Task* narrow = Step(ObjectTbStep, 0, {0, 0, 0});
    ASSERT_NE(StepWorkOf(narrow), nullptr);
    EXPECT_NE(StepWorkOf(narrow)->colli, nullptr);
    EXPECT_EQ(StepWorkOf(narrow)->relight, nullptr);
    EXPECT_EQ(StepWorkOf(narrow)->colli->parent, narrow);
}

} // namespace
