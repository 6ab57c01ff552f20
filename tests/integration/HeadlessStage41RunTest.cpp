// The real start-up enters stage 41, the canyon's two-player treasure hunt,
// for two players on two virtual pads. Player 2 searches along the east
// ledge above while player 1 steps into the great shaft from the west ledge
// and falls to the canyon floor: its band turns lower, its screen's land
// blocks change to the lower canyon's while player 2's stay the upper
// ones, and its light turns to the shaft's. The split-screen picture shows
// the lit shaft ahead of player 1 and the canyon on both halves.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/stg41_Gorrack2P/Stage41.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessstage41 {
namespace {

class HeadlessStage41Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    void EnterForTwo(bool nullDevice) {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 1;
        HeadlessControls controls;
        controls.stage = 41;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &Stage41Record);
        CreatePoseEffect2PStart();
        ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));
        // Player 1 on the west ledge, player 2 on the east ledge.
        PlayerSetPosition(0, -100.0f, 660.0f, 0.0f);
        PlayerSetPosition(1, 700.0f, 660.0f, 0.0f);
        Frames(20);
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage41Run, OnePlayerFallsDownTheShaftWhileTheOtherSearchesAbove) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(true));
    ASSERT_NE(DataDllLookupLandTable("objLandTable0041"), nullptr);
    EXPECT_EQ(SetObjectListCurrent, &Stage41ObjectList);
    EXPECT_EQ(GemSetNumber, Stage41GemSet);
    EXPECT_NE(CurrentHintTable, nullptr) << "the hunt's hint table";
    // Both on the ledges: the upper canyon's blocks by x.
    EXPECT_EQ(Stage41Memory().band[0], 0);
    EXPECT_EQ(LandBlockMask[0], 0x1400u);
    EXPECT_EQ(LandBlockMask[1], 0x1400u);
    EXPECT_NE(LightPlayer[0], 10) << "no shaft light above";

    // Player 1 steps over the shaft and falls; player 2's pad runs it along the ledge.
    PlayerSetPosition(0, 200.0f, 700.0f, 0.0f);
    const float start2 = PlayerTaskWorks[1]->position.z;
    Axis2(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->position.y < 100.0f; }, 300)) << "down the shaft";
    Frames(30);
    Axis2(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_EQ(Stage41Memory().band[0], 1) << "the lower canyon";
    EXPECT_EQ(LandBlockMask[0], 0x001eu);
    EXPECT_GT(PlayerTaskWorks[1]->position.y, 600.0f) << "player 2 still above";
    EXPECT_EQ(Stage41Memory().band[1], 0);
    EXPECT_NE(LandBlockMask[0], LandBlockMask[1]) << "the two screens draw different blocks";
    EXPECT_GT(std::fabs(PlayerTaskWorks[1]->position.z - start2) + std::fabs(PlayerTaskWorks[1]->position.x - 700.0f),
              10.0f)
        << "player 2's pad moves it";
    EXPECT_EQ(LightPlayer[0], 10) << "the shaft's light for player 1";
    EXPECT_NE(LightPlayer[1], 11);
    const TaskWork* p1 = PlayerTaskWorks[0];
    const float d = std::hypot(p1->position.x - 200.0f, p1->position.z);
    if (d < 30.0f) {
        EXPECT_GT(LightTable[10].red, 0.75f) << "bright near the axis";
    }
    // Fifteen seconds in all.
    Frames(800);
    EXPECT_EQ(CurrentModuleRecord, &Stage41Record);
}

TEST_F(HeadlessStage41Run, ThePictureShowsTheLitShaftInTheSplitScreen) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(false));
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage41.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int pale[2] = {}, canyon[2] = {};
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int half = x < w / 2 ? 0 : 1;
            if (p[0] > 200 && p[1] > 190 && p[2] > 120 && p[2] < 220) ++pale[half];  // not the white panels
            if (p[0] > 100 && p[0] > p[2] + 30) ++canyon[half];
        }
    EXPECT_GT(pale[0], 30) << "the lit shaft ahead of player 1";
    for (int s = 0; s < 2; ++s) EXPECT_GT(canyon[s], 100) << "the canyon on screen " << s;
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage41.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage41
