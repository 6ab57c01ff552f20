// Stage 00 asked for from start-up: the game's stage load turns every stage
// number below 2 into the garden, so the test stage's module is never entered
// this way (its start and end run from its module row in its own tests).
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/stg00/Stage00.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"


namespace headlessstage00 {
namespace {

class HeadlessStage00Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage00Run, StageZeroFromStartUpLoadsAsTheGardenAsEveryStageBelowTwo) {
    HeadlessControls controls;
    controls.stage = 0;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return StageNumber == 90 && CurrentModuleRecord != nullptr; }, 600));
    EXPECT_NE(CurrentModuleRecord, &Stage00Record) << "the stage load turns 0 into the garden";
}

} // namespace
} // namespace headlessstage00
