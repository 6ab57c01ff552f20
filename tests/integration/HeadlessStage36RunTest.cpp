// The real start-up enters stage 36 (Bastrel, the walker's part) from the
// sample tree with the walker the game gives the stage. The scripted walker
// crosses the halls area by area (the land, the panels and the fans follow
// the area; each guide text comes once), walks the entrance hall under his
// floor light, and reaches the last area, where the solid piece stands only
// while the world runs. On the GL device the picture shows the walker in the
// entrance hall with the hall's dressing.
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg35_BastrelVorbex/Stage35.h"
#include "src/stg36_BastrelRusko/Stage36.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessstage36 {
namespace {

class HeadlessStage36Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        GameFreeze = 0;
        StageNumber = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Across the levels in two moves, the first along the level he is on and
    // the second straight up or down, so that neither sweeps through a floor.
    void Place(float x, float y, float z) {
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            PlayerSetPosition(0, x, p->position.y, z);
            Still();
            Frames(1);
        }
        PlayerSetPosition(0, x, y, z);
        Still();
    }
    static void Still() {
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->velocity = {0.0f, 0.0f, 0.0f};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 36;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage36Record);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage36Run, TheWalkerCrossesTheAreasAndTheLastAreasPieceStandsThere) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    EXPECT_EQ(PlayerCharacter[0], 6) << "the walker's part";
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0036 from the sample data library";
    Frames(2);
    ASSERT_NE(Stage36Piece, nullptr) << "the first update made the last area's piece";
    ASSERT_NE(Stage36Bg, nullptr);
    EXPECT_EQ(Stage36GuideShown, 0);

    // The entrance hall: walked, with the floor light under him.
    Place(0.0f, 2.0f, -150.0f);
    Frames(30);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    Frames(120);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(Stage36Mask == 0x4u || Stage36Mask == 0x2u) << Stage36Mask;
    Place(0.0f, 2.0f, -250.0f);
    Frames(10);
    EXPECT_EQ(Stage36Mask, 0x4u);
    const Stage35Glow* light = Stage35GlowOf(Stage36Bg);
    ASSERT_NE(light, nullptr) << "the floor light in area 0x4";
    EXPECT_EQ(light->kind, 2);

    // Area by area: the land and the panels follow.
    const struct {
        float x, y, z;
        std::uint32_t area;
    } legs[] = {{0, 2, -500, 0x8},           {0, 2, -250, 0x4},           {0, 2, -550, 0x8},
                {-600, 2, -600, 0x10},       {-700, 2, -900, 0x20},       {-500, -598, -900, 0x400},
                {-800, -598, -1200, 0x40},   {-1500, -598, -1200, 0x80},  {-1500, -1298, -1500, 0x800},
                {-2000, -1298, -1600, 0x100}, {-2000, -1298, -2400, 0x200}};
    for (const auto& leg : legs) {
        Place(leg.x, leg.y, leg.z);
        Frames(3);
        EXPECT_EQ(Stage36Mask, leg.area) << "at " << leg.x << " " << leg.y << " " << leg.z << " the walker at "
                                         << PlayerTaskWorks[0]->position.x << " " << PlayerTaskWorks[0]->position.y << " "
                                         << PlayerTaskWorks[0]->position.z;
        EXPECT_EQ(LandBlockMask[0], Stage36Mask);
        EXPECT_GT(Stage36PanelsShown(Stage36Mask), 0) << "panels in area " << Stage36Mask;
        if (leg.area == 0x8) {
            EXPECT_EQ(Stage36GuideShown & 1, 1) << "text 21 on the step from 0x4";
        }
    }
    EXPECT_EQ(Stage36GuideShown, 3) << "both texts, each once";

    // The last area: the piece is solid, and not while the world is frozen.
    ASSERT_NE(Stage36Piece, nullptr);
    EXPECT_NE(Stage36Piece->work->flags & 0x100u, 0u);
    GameFreeze = 1;
    Frames(2);
    EXPECT_EQ(Stage36Piece->work->flags & 0x100u, 0u);
    GameFreeze = 0;
    Frames(2);
    EXPECT_NE(Stage36Piece->work->flags & 0x100u, 0u);
    Place(-2000.0f, -1298.0f, -1600.0f);
    Frames(3);
    EXPECT_EQ(Stage36Piece->work->flags & 0x100u, 0u) << "off outside area 0x200";

    // The rest of the twenty seconds walking the long hall.
    Place(-1500.0f, -598.0f, -1200.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    Frames(600);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_NE(PlayerTaskWorks[0], nullptr);
}

TEST_F(HeadlessStage36Run, ThePictureShowsTheWalkerInTheEntranceHall) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Place(0.0f, 2.0f, -200.0f);
    Frames(60);
    ASSERT_EQ(Stage36Mask, 0x4u);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage36.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    ScreenshotRequestPath.clear();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    int lit = 0;
    for (int i = 0; i < w * h; ++i) lit += (pixels[3 * i] + pixels[3 * i + 1] + pixels[3 * i + 2]) > 60 ? 1 : 0;
    stbi_image_free(pixels);
    EXPECT_GT(lit, w * h / 4) << "the hall and the walker, not the black clear colour";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage36.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace headlessstage36
