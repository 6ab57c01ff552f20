// The real start-up enters stage 37 (Bastrel, the water works) from the sample
// tree with the hunter the game gives the stage. The scripted hunter walks the
// three bands (the land and background follow him), steps on switch 4, which
// opens the cover in its 480-frame scene with the camera fixed and him held,
// then stands on the clear switch: the button sinks, the goal door takes the
// camera and the end sequence clears the stage.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg37_BastrelZirra/Stage37.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <string>

namespace headlessstage37 {
namespace {

class HeadlessStage37Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        Stage37Mask = 0x2;
        StageNumber = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Place(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->velocity = {0.0f, 0.0f, 0.0f};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage37Run, SwitchFourOpensTheCoverAndTheClearSwitchEndsTheStage) {
    HeadlessControls controls;
    controls.stage = 37;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage37Record);
    EXPECT_EQ(PlayerCharacter[0], 5) << "the hunter's part";
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0037 from the sample data library";
    Frames(2);
    ASSERT_NE(Stage37Cover, nullptr);
    ASSERT_NE(Stage37Ending, nullptr);
    EXPECT_NE(PlayerMotionTable[182].motion, nullptr) << "the stage's motions";

    // The bands follow the hunter.
    const struct {
        float z;
        std::uint32_t band;
    } legs[] = {{-100, 0x2}, {-330, 0x2}, {-500, 0x4}, {-700, 0x4}, {-800, 0x8}, {0, 0x2}};
    for (const auto& leg : legs) {
        Place(0.0f, 2.0f, leg.z);
        Frames(2);
        EXPECT_EQ(Stage37Mask, leg.band) << "at z " << leg.z;
        EXPECT_EQ(LandBlockMask[0], Stage37Mask);
    }

    // Switch 4 opens the cover: the hunter runs into it, the camera is fixed
    // and the hunter held.
    Place(100.0f, 2.0f, -20.0f);
    Frames(10);
    PlayerTaskWorks[0]->rotation[1] = 0x4000;
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    const bool thrown = FramesUntil([] { return Stage37Cover->work->subMode == CoverOpening; }, 240);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    ASSERT_TRUE(thrown) << "switch 4 thrown; the hunter at " << PlayerTaskWorks[0]->position.x << " "
                        << PlayerTaskWorks[0]->position.z;
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet));
    EXPECT_TRUE(FramesUntil([] { return Stage37Cover->work->subMode == CoverOpen; }, 500)) << "the scene ends";
    EXPECT_EQ(PlayerControl[0], 1) << "the hunter has his input back";
    EXPECT_NE(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet)) << "the camera released";
    Frames(60);
    EXPECT_EQ(Stage37Cover->work->subMode, CoverOpen) << "a second throw does nothing";

    // The clear switch: the button sinks and the end sequence clears the stage.
    Place(-100.0f, 8.0f, -150.0f);
    ASSERT_TRUE(FramesUntil([] { return ClearSwState() == ClearSwThrown; }, 120)) << "the button went down";
    ASSERT_TRUE(FramesUntil([] { return Stage37Ending->work->subMode == EndingFirstShot; }, 5));
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet));
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 800)) << "the end sequence cleared the stage";
}

} // namespace
} // namespace headlessstage37
