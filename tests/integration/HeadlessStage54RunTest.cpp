// The real start-up enters stage 54, the battle on stage 28's land, for two
// on two virtual pads: the battle track starts at the start pose's state 1,
// frame 57; player 1 stands on the solid ship and is carried as it rocks
// while player 2 runs about; in the gate hall player 1's camera stops at a
// wall box it would otherwise pass into. The split picture shows both
// screens with the yard, the ship and the chimneys behind.
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/stg54_Tombrel2P/Stage54.h"
#include "tests/integration/TwoPadGame.h"
#include "tests/support/TaskSearch.h"
#include "tools/mksample/Stage54Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <string>

namespace headlessstage54 {
namespace {

namespace s54 = mksample::stage54;

Task* ShipAt(float x) {
    for (Task* t : odytest::TasksNamed("SHIP"))
        if (std::fabs(t->work->position.x - x) < 1.0f) return t;
    return nullptr;
}

class HeadlessStage54Run : public odytest::TwoPadGame {};

TEST_F(HeadlessStage54Run, TheTrackStartsAtItsCueTheShipCarriesAPlayerAndAWallStopsTheCamera) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(54, 0, true));
    ASSERT_EQ(CurrentModuleRecord, &Stage54Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0054";
    EXPECT_EQ(LandCurrentTable->drawDistance, Stage54DrawDistance);
    EXPECT_EQ(kwFogSettings().lock, 1) << "no fog: locked off";
    for (Task* wall : Stage54WallTasks) {
        ASSERT_NE(wall, nullptr);
        EXPECT_NE(Stage54WallArea(wall), nullptr) << "a camera collision area";
    }
    CreatePoseEffect2PStart();
    int state = -1, frame = -1;
    for (int i = 0; i < 900 && state < 0; ++i) {
        const int seenState = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        Frames(1);
        if (MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == "btl_tr.adx") {
            state = seenState;
            frame = seenFrame;
        }
    }
    EXPECT_EQ(state, 1);
    EXPECT_EQ(frame, 57);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));
    EXPECT_EQ(LandBlockMask[0], 0x2u) << "the yard's zone";

    // The background's first update gave stage 28's hall torches their fires
    // (the stage's own torches only burn).
    EXPECT_EQ(odytest::TasksNamed("TorchFire").size(), 6u);

    // Stage 28's fire pot stands in the yard as land and burns.
    const auto pots = odytest::TasksNamed("FIREPOT");
    ASSERT_EQ(pots.size(), 1u);
    EXPECT_NE(pots[0]->display, nullptr);

    // Player 1 is set down on the solid ship's deck and stays on it as it rocks.
    Task* ship = ShipAt(s54::ShipX);
    Task* ghost = ShipAt(s54::GhostShipX);
    ASSERT_TRUE(ship && ghost);
    ASSERT_NE(Stage54ShipSlot(ship), nullptr);
    EXPECT_EQ(Stage54ShipSlot(ghost), nullptr) << "scale z 1: not solid";
    Stand(0, s54::ShipX, 60.0f, s54::ShipZ, 0);
    const float start2 = PlayerTaskWorks[1]->position.x;
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    float lowest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (i > 20) lowest = std::fmin(lowest, PlayerTaskWorks[0]->position.y);
    }
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_GT(lowest, 25.0f) << "on the deck, 40 above the yard";
    EXPECT_NE(ship->work->flags & Stage54ShipNear, 0u);
    EXPECT_GT(std::fabs(PlayerTaskWorks[1]->position.x - start2), 10.0f) << "player 2's pad moves it";

    // In the gate hall player 1 walks away from wall 1 along +x: the camera,
    // trailing behind, never stands inside the wall box and is held at its face.
    const Stage54WallBox& wall = Stage54Walls[0];
    const float face = wall.position.x + wall.a;
    Stand(0, face + 12.0f, s54::HallY + 2.0f, wall.position.z, 0);
    Stand(1, face + 200.0f, s54::HallY + 2.0f, wall.position.z + 300.0f, 0);
    bool held = false, inside = false;
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const float cx = CameraViews[0]->pos.x;
        if (cx > wall.position.x - wall.a + 0.5f && cx < face - 0.5f) inside = true;
        if (std::fabs(cx - face) < 0.05f) held = true;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_EQ(LandBlockMask[0], 0x100u) << "the hall's zone";
    EXPECT_FALSE(inside) << "the camera never stood in the wall";
    EXPECT_TRUE(held) << "the camera stopped at the wall's face";
    // Fifteen seconds in all.
    Frames(300);
    EXPECT_EQ(CurrentModuleRecord, &Stage54Record);
    ModuleUnload();
    EXPECT_EQ(kwFogSettings().lock, 0) << "the end releases the fog lock";
}

TEST_F(HeadlessStage54Run, TheSplitPictureShowsBothScreensOfTheYardAndTheShip) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(54, 0, false));
    ASSERT_TRUE(PosesOver());
    for (int i = 0; i < 30; ++i) {
        Stand(0, s54::ShipX - 150.0f, 2.0f, s54::ShipZ, 0);
        Stand(1, s54::ShipX + 150.0f, 2.0f, s54::ShipZ + 350.0f, 0x4000);
        Frames(1);
    }
    odytest::TempDir dir;
    const std::string path = Shot(dir.path(), "stage54.png");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int yard[2] = {}, hull[2] = {};
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int half = x < w / 2 ? 0 : 1;
            if (p[0] > 140 && p[0] > p[2] + 40 && p[1] > 100) ++yard[half];
            if (p[0] > 70 && p[0] < 140 && p[1] < 100 && p[2] < 70 && p[0] > p[2] + 25) ++hull[half];
        }
    for (int s = 0; s < 2; ++s) {
        EXPECT_GT(yard[s], 500) << "the yard on screen " << s;
        EXPECT_GT(hull[s], 50) << "the ship's hull on screen " << s;
    }
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage54
