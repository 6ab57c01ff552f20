// The real start-up enters stage 46, the lagoon for two, with two hunters on
// two virtual pads: the hunt runs on the lagoon's tables, the rock and the
// waterfall rise on the first update and the butterflies fly. Player 2 dives
// into the deep basin: only screen 1's mask, side of the water and fog
// change, and the fog lock the stage took over screen 0 is released for it;
// player 1 runs to the hunt's piece and takes it. On the GL device the split
// picture shows screen 1 under the lagoon's green-blue water fog and screen
// 0 on the sunny shore.
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg18_Saltmere/SaltmereArea.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/stg46_Saltmere2P/Stage46.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage18Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage46 {
namespace {

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

class HeadlessStage46Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks and fog lock are not taken back by its end.
        StageHooks = {};
        Saltmere2PFogLockRelease();
        kwFogSettings().lock = 0;
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        HudVisible = 1;
        PauseForbidden = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(int player, float x, float y, float z) {
        PlayerSetPosition(player, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[player]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[player]) cw->localVelocity = {0, 0, 0};
    }
    void SecondPad() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    void EnterForTwo(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(SecondPad());
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 4;
        HeadlessControls controls;
        controls.stage = 46;
        controls.character = 4;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil(
            [] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &Stage46Record);
        // The start pose of two-player play ends before the players move.
        CreatePoseEffect2PStart();
        ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));
    }
    // Player 1 on the shore, player 2 in the deep basin under its water.
    void DiveWithPlayerTwo() {
        ASSERT_TRUE(FramesUntil(
            [] {
                Put(0, 0.0f, 2.0f, 0.0f);
                Put(1, 0.0f, 25.0f, 800.0f);
                return LandBlockMask[0] == SaltmereAreaOutlet && LandBlockMask[1] == SaltmereAreaDeep &&
                       CameraViews[1] && CameraViews[1]->pos.y <= SaltmereWaterLevel(1);
            },
            240))
            << "screen 1's camera followed player 2 under the water";
    }
    std::vector<unsigned char> Picture(const char* name, int* w, int* h) {
        odytest::TempDir dir;
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        int n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), w, h, &n, 3);
        std::vector<unsigned char> out;
        if (!pixels) return out;
        out.assign(pixels, pixels + 3 * (*w) * (*h));
        stbi_image_free(pixels);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return out;
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage46Run, PlayerTwoDivesOnItsOwnScreenPlayerOneTakesThePieceAndTheButterfliesFly) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(true));
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0046";
    EXPECT_EQ(LandBlocks.present, 1) << "the masks come from the clip task";
    ASSERT_NE(CurrentHintTable, nullptr);
    EXPECT_EQ(StagePathTable.count, 8);
    EXPECT_NE(Stage46HuntHints, nullptr) << "eh0018";
    EXPECT_NE(Stage46FogTask, nullptr);
    EXPECT_NE(Stage46BgTask, nullptr);
    EXPECT_EQ(Stage46FogRecord.farZ, 500.0f) << "stg18_fog.bin";
    Frames(2);
    EXPECT_NE(Stage46Bg2Task, nullptr) << "the rock, made by the first update";
    EXPECT_NE(Stage46Bg3Task, nullptr) << "the waterfall";

    // The butterflies fly.
    const std::vector<Task*> swarms = Named("BUTTERFLY");
    ASSERT_EQ(swarms.size(), 1u);
    EXPECT_EQ(Named("BUTTERFLY_F").size(), 1u) << "the far row's swarm";
    ButterflyRecord* b = ButterflyListHead(swarms[0]);
    ASSERT_NE(b, nullptr);
    const KwVector before = b->position;
    Frames(10);
    EXPECT_GT(std::fabs(b->position.x - before.x) + std::fabs(b->position.y - before.y) +
                  std::fabs(b->position.z - before.z),
              0.1f);

    // Both on the shore, over the sea basin's water: screen 0 and 1 above it,
    // the fog suspended by the stage.
    ASSERT_TRUE(FramesUntil(
        [] {
            Put(0, 0.0f, 2.0f, 0.0f);
            Put(1, 40.0f, 2.0f, 0.0f);
            return LandBlockMask[0] == SaltmereAreaOutlet && LandBlockMask[1] == SaltmereAreaOutlet;
        },
        120));
    Frames(30);
    EXPECT_EQ(kwFogSettings().lock, 1);
    EXPECT_TRUE(Saltmere2PFogLockHeld());

    ASSERT_NO_FATAL_FAILURE(DiveWithPlayerTwo());
    Frames(1);
    EXPECT_TRUE(Saltmere2PViewAbove(CameraViews[0]->pos.y, SaltmereWaterLevel(0), false)) << "screen 0 stays above";
    EXPECT_EQ(Saltmere2PLayers(LandBlockMask[0], true), 0u) << "the sea basin has no layers";
    EXPECT_EQ(Saltmere2PLayers(LandBlockMask[1], false), Saltmere2PSurfaceV | Saltmere2PPool);
    // Screen 1 is drawn last: the lock the stage took for screen 0 is released
    // for it, and its fog is the stage's record.
    EXPECT_EQ(kwFogSettings().lock, 0);
    EXPECT_FALSE(Saltmere2PFogLockHeld());
    EXPECT_EQ(kwFogSettings().enable, 1);
    EXPECT_EQ(kwFogSettings().farZ, Stage46FogRecord.farZ);

    // Player 1 runs to the piece the hunt chose and takes it.
    ASSERT_NE(CurrentHunt, nullptr);
    ASSERT_TRUE(FramesUntil([] { return CurrentHunt->targets[0].kind <= 10; }, 120)) << "the hunt chose its pieces";
    const HuntTarget target = CurrentHunt->targets[0];
    // Player 2 runs about on its pad while player 1 steps onto the piece.
    Put(0, target.position[0] - 30.0f, 2.0f, target.position[2]);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    const bool found = FramesUntil(
        [this, &target] {
            const TaskWork* p = PlayerTaskWorks[0];
            const float dx = target.position[0] - p->position.x, dz = target.position[2] - p->position.z;
            Axis(SDL_CONTROLLER_AXIS_LEFTX, dx > 1.0f ? 1.0f : dx < -1.0f ? -1.0f : 0.0f);
            Axis(SDL_CONTROLLER_AXIS_LEFTY, dz > 1.0f ? 1.0f : dz < -1.0f ? -1.0f : 0.0f);
            return HuntFoundBy(0) >= 1;
        },
        240);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(found) << "player 1 took the piece at " << target.position[0] << ", " << target.position[2];
    EXPECT_EQ(HuntFoundBy(1), 0);
    // Twenty seconds in all: the play goes on.
    Frames(600);
    EXPECT_EQ(CurrentModuleRecord, &Stage46Record);
    EXPECT_NE(PlayerTaskWorks[1], nullptr);
}

TEST_F(HeadlessStage46Run, TheSplitPictureShowsScreenOneUnderTheWater) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(false));
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(DiveWithPlayerTwo());
    Frames(10);
    Put(1, 0.0f, 25.0f, 800.0f);
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = Picture("stage46.png", &w, &h);
    ASSERT_FALSE(pixels.empty());
    // Screen 0 is the left half, screen 1 the right half.
    int sand[2] = {}, water[2] = {};
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = &pixels[3 * (y * w + x)];
            const int half = x < w / 2 ? 0 : 1;
            if (p[0] > 150 && p[1] > 140 && p[2] < 170 && p[0] > p[2] + 30) ++sand[half];
            if (p[2] > p[0] + 30 && p[1] > p[0] + 10) ++water[half];
        }
    EXPECT_GT(sand[0], 200) << "screen 0: the sunny shore";
    EXPECT_GT(water[1], 200) << "screen 1: under the water's fog";
    EXPECT_GT(water[1], water[0] * 2) << "only screen 1 is under the water";
}

} // namespace
} // namespace headlessstage46
