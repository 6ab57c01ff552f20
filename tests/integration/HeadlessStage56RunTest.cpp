// The real start-up enters stage 56, the two-player battle in orbit, for two
// players on two virtual pads: stage 29's land in the draw queue, stage 29's
// object list and placed objects, the boss music and the orbital sky. The
// two players run at each other across the arena for fifteen seconds; a
// player dropped far below the land is caught by no fall zone. The picture
// of player 1's screen looking up shows the earth overhead on the dark sky.
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/stg56/Stage56.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessstage56 {
namespace {

class HeadlessStage56Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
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
        controls.stage = 56;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &Stage56Record);
        CreatePoseEffect2PStart();
        ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage56Run, TwoPlayersBattleOnStage29sLandWithItsObjectsAndNoFallZone) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(true));
    EXPECT_EQ(EpBandLight, 1) << "the land in the draw queue";
    EXPECT_EQ(SetObjectListCurrent, &Stg29ObjectList) << "stage 29's list";
    ASSERT_NE(SetFileCurrent, nullptr) << "set0056";
    EXPECT_EQ(StageHooks.fireSphere, &BombFireSphereDraw);
    ASSERT_NE(MusicWork, nullptr);
    ASSERT_NE(MusicWork->musicName, nullptr);
    EXPECT_EQ(std::string(MusicWork->musicName), Stg29Music);
    int placed = 0;
    for (Task* head = TaskLevelHeads[2], *t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->setStatus && t->setStatus->entry) {
            ++placed;
            EXPECT_LT(t->setStatus->entry->id & 0x7FFF, Stg29ObjectRows) << t->name;
        }
    EXPECT_GT(placed, 0) << "the two-player placement's objects";

    // Each pad runs its own player across the arena.
    const TaskVector start1 = PlayerTaskWorks[0]->position, start2 = PlayerTaskWorks[1]->position;
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    Frames(40);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    const auto moved = [](const TaskVector& a, const TaskWork* w) {
        return std::hypot(w->position.x - a.x, w->position.z - a.z);
    };
    EXPECT_GT(moved(start1, PlayerTaskWorks[0]), 10.0f) << "player 1's pad";
    EXPECT_GT(moved(start2, PlayerTaskWorks[1]), 10.0f) << "player 2's pad";
    // Fifteen seconds in all.
    Frames(860);
    EXPECT_EQ(CurrentModuleRecord, &Stage56Record);

    // Far below the land: no zone catches the fall.
    ASSERT_NE(KillZoneWatcherTask, nullptr);
    PlayerSetPosition(0, 15.0f, -3000.0f, -20.0f);
    Frames(20);
    EXPECT_EQ(KillZoneWatcherTask->child, nullptr) << "no miss played";
    EXPECT_EQ(PlayerCharacterWorks[0]->powerFlags & PlayerPowerDead, 0);
}

// Player 1's camera stands over the arena looking straight up.
void LookUp(CameraBlock*, CameraEntry*) {
    CameraWorking.pos = {15.0f, 0.0f, -20.0f};
    CameraWorking.target = {15.5f, 400.0f, -20.0f};
    CameraWorking.ang[2] = 0;
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
}

TEST_F(HeadlessStage56Run, ThePictureShowsTheEarthOverheadOnTheOrbitalSky) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(false));
    ASSERT_NE(CameraPushUserFunc(0, LookUp), nullptr);
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage56.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int earth = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w / 2; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > p[1] + 30) ++earth;
        }
    EXPECT_GT(earth, 100) << "the earth's rim on player 1's screen";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage56.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage56
