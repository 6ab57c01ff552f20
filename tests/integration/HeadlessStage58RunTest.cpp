// The real start-up enters stage 58, the dark facility, for two on two
// virtual pads: the battle track starts at the start pose's state 1, frame
// 26; player 1 walks into a laser's beam, which flashes, and the flash lights
// the scene through the stage's light-bomb hook while player 2 runs about on
// the second pad. The split pictures show the laser in both screens and the
// blast's light on player 2.
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/stg08_Vaultrin/Stage08.h"
#include "src/stg11_Stockane/Stage11.h"
#include "src/stg55/LightBomb.h"
#include "src/stg58_Stockane2P/Stage58.h"
#include "tests/integration/TwoPadGame.h"
#include "tests/support/TaskSearch.h"
#include "tools/mksample/Stage58Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace headlessstage58 {
namespace {

namespace s58 = mksample::stage58;

Task* LaserAt(float z) {
    for (Task* t : odytest::TasksNamed("LAZER"))
        if (std::fabs(t->work->position.z - z) < 1.0f && BarrierLazerOf(t)) return t;
    return nullptr;
}

class HeadlessStage58Run : public odytest::TwoPadGame {
protected:
    void TearDown() override {
        TwoPadGame::TearDown();
        LightBombHook = nullptr;
    }
    // Player 1 walks along -z into the laser's beam until it flashes.
    bool WalkIntoTheBeam(Task* laser) {
        Stand(0, s58::LazerX + 10.0f, 0.0f, laser->work->position.z + 40.0f, 0x4000);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
        const bool touched = FramesUntil([laser] { return laser->work->id == LazerCooldownMost(); }, 240);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        return touched;
    }
    static int LazerCooldownMost() { return 38; }
};

TEST_F(HeadlessStage58Run, TheTrackStartsAtItsCueAndATouchOfTheBeamLightsTheScene) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(58, 0, true));
    ASSERT_EQ(CurrentModuleRecord, &Stage58Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0058";
    EXPECT_EQ(LightBombHook, &StockaneLightBombCreate);
    CreatePoseEffect2PStart();
    int state = -1, frame = -1;
    for (int i = 0; i < 900 && state < 0; ++i) {
        const int seenState = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        Frames(1);
        if (MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == "btl_bo.adx") {
            state = seenState;
            frame = seenFrame;
        }
    }
    EXPECT_EQ(state, 1);
    EXPECT_EQ(frame, 26);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));

    Task* laser = LaserAt(s58::LazerZ);
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(kwLightTable().mask & 0x6u, 0x6u) << "each player's lamp, lights 1 and 2";
    EXPECT_EQ(LightBombState.busy, 0u) << "dark before the touch";
    const float start2 = PlayerTaskWorks[1]->position.x;
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    ASSERT_TRUE(WalkIntoTheBeam(laser)) << "player 1 touched the beam";
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_NE(LightBombState.busy, 0u) << "the flash lit a light bomb";
    EXPECT_GT(std::fabs(PlayerTaskWorks[1]->position.x - start2), 10.0f) << "player 2's pad moves it";
    // The light fades away within 99 updates of its last feed.
    EXPECT_TRUE(FramesUntil([] { return LightBombState.busy == 0u; }, 200));
    // Fifteen seconds in all.
    Frames(300);
    EXPECT_EQ(CurrentModuleRecord, &Stage58Record);
    ModuleUnload();
    EXPECT_EQ(LightBombHook, nullptr) << "the end clears the hook first";
    // The lamps burn until the background task ends with the stage's tasks.
    EXPECT_EQ(kwLightTable().mask & 0x6u, 0x6u);
    ASSERT_NE(Stage58LampTask, nullptr);
    TaskFree(Stage58LampTask);
    EXPECT_EQ(Stage58LampTask, nullptr);
    EXPECT_EQ(kwLightTable().mask & 0x1Eu, 0u) << "the lamps go out with the background task";
}

// Counts of a picture's halves: the beam's red and the lit blue of a runner.
struct Halves {
    int red[2] = {}, blue[2] = {};
};

TEST_F(HeadlessStage58Run, TheSplitPictureShowsTheLaserInBothScreensAndTheBlastLightingPlayerTwo) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(58, 0, false));
    EXPECT_EQ(SplitScreen, 1);
    ASSERT_TRUE(PosesOver());
    Task* laser = LaserAt(s58::LazerZ);
    ASSERT_NE(laser, nullptr);
    odytest::TempDir dir;
    const auto picture = [&](const char* name, Halves* out) {
        const std::string path = Shot(dir.path(), name);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << path;
        for (int y = h / 5; y < h * 4 / 5; y += 2)
            for (int x = 0; x < w; x += 2) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                const int half = x < w / 2 ? 0 : 1;
                if (p[0] > 200 && p[1] < 80 && p[2] < 80) ++out->red[half];
                if (p[2] > 200 && p[0] < 120 && p[1] < 150) ++out->blue[half];
            }
        stbi_image_free(pixels);
    };
    // Player 2 stands in the dark beside the laser, lit only by the lamps.
    for (int i = 0; i < 20; ++i) {
        Stand(0, s58::LazerX + 10.0f, 0.0f, laser->work->position.z + 40.0f, 0x4000);
        Stand(1, s58::LazerX + 150.0f, 0.0f, 0.0f, 0x4000);
        Frames(1);
    }
    Halves dark, blast, blastNext;
    ASSERT_NO_FATAL_FAILURE(picture("stage58_dark.png", &dark));
    ASSERT_TRUE(WalkIntoTheBeam(laser));
    ASSERT_NE(LightBombState.busy, 0u);
    Frames(2);
    // The beam shows on every other frame: two pictures in a row hold it once.
    ASSERT_NO_FATAL_FAILURE(picture("stage58.png", &blast));
    ASSERT_NO_FATAL_FAILURE(picture("stage58_next.png", &blastNext));
    for (int s = 0; s < 2; ++s)
        EXPECT_GT(std::max(blast.red[s], blastNext.red[s]), 5) << "the laser's beam on screen " << s;
    EXPECT_GT(blast.blue[1], 2 * dark.blue[1] + 20) << "the blast's light on player 2 in screen 1";
}

} // namespace
} // namespace headlessstage58
