// The real game, headless on GL, enters stage 49 as a two-player bout the way
// the front end hands one over: the hunter against the rival hunter in split
// screen, each on his own pad. The hunter walks off the rim and dives into the
// flooded basin; the rival keeps still on the rim above the water. Each screen
// takes its own fog: the diver's half lies in the green-blue underwater fog,
// the other half is clear, its land drawn under the rival. A hook slot that another party held before the
// start is still that party's after the start and after the end.
#include "src/stg49_Deepsulve2P/Stage49.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A dust spawner of someone else's, in the hook slot before the stage starts.
Particle* OthersDust(const KwVector*, const KwVector*, float) { return nullptr; }

class HeadlessStage49Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        StageHooks = {};
    }
    void SecondPad() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(int p, float x, float y, float z, std::int32_t facing) {
        const float at[3] = {x, y, z};
        PlayerPlace(p, at, facing);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    odytest::TempDir shots_;
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
};

// The colour of a screen picture's pixel.
struct SplitPicture {
    int w = 0, h = 0;
    stbi_uc* pixels = nullptr;
    explicit SplitPicture(const std::string& path) {
        int n = 0;
        pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    }
    ~SplitPicture() { stbi_image_free(pixels); }
    const stbi_uc* At(int x, int y) const { return pixels + (y * w + x) * 4; }
    // The mean of a band of columns (the screens of the split stand side by
    // side), between the counters at the top and bottom or between two rows.
    void Mean(int x0, int x1, double rgb[3]) const { Mean(x0, x1, rgb, h / 4, h * 3 / 4); }
    void Mean(int x0, int x1, double rgb[3], int y0, int y1) const {
        rgb[0] = rgb[1] = rgb[2] = 0.0;
        long n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 4, ++n)
                for (int k = 0; k < 3; ++k) rgb[k] += At(x, y)[k];
        for (int k = 0; k < 3; ++k) rgb[k] /= static_cast<double>(n);
    }
};

TEST_F(HeadlessStage49Run, TheDiversScreenSinksIntoTheFogWhileTheOtherStaysClear) {
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    HeadlessControls controls;
    controls.stage = 49;
    controls.character = 4;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    // The front end's hand-over of a two-player bout.
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 5;
    StageHooks.dust = OthersDust;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
    ASSERT_EQ(CurrentModuleRecord, &Stage49Record);
    EXPECT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    EXPECT_EQ(PlayerCharacterWorks[1]->characterId, 5);
    EXPECT_EQ(StageHooks.dust, &OthersDust) << "a slot held before the start is not taken";
    EXPECT_NE(StageHooks.splash, nullptr);
    ASSERT_NE(Stage49FogTask, nullptr);
    ASSERT_NE(Stage49DebrisTask, nullptr);
    ASSERT_NE(SuimenManagerTask, nullptr);
    EXPECT_NE(SmokeTasks[0], nullptr);
    EXPECT_NE(SmokeTasks[1], nullptr) << "the second player's smoke in two-player play";
    EXPECT_NE(SplashTasks[1], nullptr);
    EXPECT_EQ(CameraScreenCount, 2);
    // The hunt pieces move on the stage's eight paths while it runs.
    ASSERT_EQ(StagePathTable.count, 8);
    for (int p = 0; p < 8; ++p) {
        ASSERT_NE(StagePathTable.paths[p], nullptr);
        EXPECT_GT(StagePathTable.paths[p]->count, 0);
    }
    {
        // A piece's choice wraps round the eight.
        TaskWork piece{};
        piece.scale.x = 9.0f;
        EXPECT_EQ(GemPathOf(&piece), StagePathTable.paths[1]);
    }

    // The hunter leaps from high over the basin, the rival stands on the rim.
    Put(0, 0.0f, 220.0f, 150.0f, 0x8000);
    Put(1, 250.0f, 131.0f, 360.0f, 0);
    // 15 seconds: the hunter dives through the surface and his pad walks him
    // about the basin floor; the rival's pad holds still.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    float lowest = 1000.0f;
    bool fogged = false;
    for (int i = 0; i < 900; ++i) {
        Frames(1);
        if (i == 60) Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        lowest = std::min(lowest, PlayerTaskWorks[0]->position.y);
        if (CameraViews[0] && DeepsulveCameraUnderWater(CameraViews[0]->pos)) fogged = true;
    }
    EXPECT_LT(lowest, 120.0f) << "the hunter went down under the surface";
    EXPECT_GT(PlayerTaskWorks[1]->position.y, 120.0f) << "the rival stayed on the rim";
    ASSERT_TRUE(fogged) << "the hunter's camera went under the water";
    ASSERT_TRUE(CameraViews[1]);
    EXPECT_FALSE(DeepsulveCameraUnderWater(CameraViews[1]->pos));

    // The picture: the hunter's screen (the upper half) in the underwater fog.
    const std::string path = (shots_.path() / "stage49.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    // The fog task decides per screen: the last screen drawn, the rival's, left
    // the fog off and locked.
    EXPECT_EQ(Stage49FogTask->work->subMode, 0);
    EXPECT_EQ(kwFogSettings().lock, 1);
    {
        SplitPicture shot(path);
        ASSERT_NE(shot.pixels, nullptr);
        double diver[3], rival[3];
        shot.Mean(0, shot.w / 2, diver);
        shot.Mean(shot.w / 2, shot.w, rival);
        const auto text = [](const double c[3]) {
            return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
        };
        // Under the surface the water and its fog: green and blue well over red.
        EXPECT_GT(diver[1], diver[0] + 20.0) << text(diver);
        EXPECT_GT(diver[2], diver[0] + 20.0) << text(diver);
        // Above it, no water fog.
        EXPECT_LT(rival[1], diver[1] - 30.0) << text(rival);
        // The rival's screen draws its own land: the rim's floor under him,
        // not the black clear colour of an undrawn second screen.
        double floor[3];
        shot.Mean(shot.w / 2, shot.w, floor, shot.h * 5 / 8, shot.h * 3 / 4);
        EXPECT_GT(floor[0] + floor[1] + floor[2], 3 * 60.0) << text(floor);
    }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage49.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // The bout ends: the stage's end takes back its own slots only.
    StageEndRequest = EndGameOver;
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord != &Stage49Record || SuimenManagerTask == nullptr; }, 900));
    ASSERT_TRUE(FramesUntil([] { return Stage49DebrisTask == nullptr && Stage49HuntHints == nullptr; }, 300));
    EXPECT_EQ(StageHooks.dust, &OthersDust) << "the other party's slot survives the end";
    EXPECT_EQ(StageHooks.splash, nullptr);
    EXPECT_EQ(StagePathTable.count, -1) << "no path table outlives the stage";
    EXPECT_EQ(StagePathTable.paths, nullptr);
}

} // namespace
