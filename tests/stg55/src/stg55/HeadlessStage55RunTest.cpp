// The real game, headless on GL, enters stage 55 as a two-player bout the way the
// front end hands one over: the lead against the rival in the dark arena.
// The lamps follow each screen's player; the lead's homing attack sets off the
// dynamite on the floor; its blast destroys the yolm behind it, whose explosion
// leaves a light bomb in light slot 3, a child of the lamps, that burns down
// and goes out. The flash
// counter reads 0 again on the frame after the blast. Both screens of the
// split show the arena floor under their player.
#include "src/stg55/Stage55.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg55/LightBomb.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class HeadlessStage55Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        StageHooks = {};
        LightBombHook = nullptr;
        ObjectLightFlag = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    odytest::TempDir shots_;
};

// The mean colour of a screen picture's band: columns x0..x1, rows y0..y1.
struct StagePicture {
    int w = 0, h = 0;
    stbi_uc* pixels = nullptr;
    explicit StagePicture(const std::string& path) {
        int n = 0;
        pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    }
    ~StagePicture() { stbi_image_free(pixels); }
    double Brightness(int x0, int x1, int y0, int y1) const {
        double sum = 0.0;
        long n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 4, ++n) {
                const stbi_uc* p = pixels + (y * w + x) * 4;
                sum += p[0] + p[1] + p[2];
            }
        return n ? sum / (3.0 * static_cast<double>(n)) : 0.0;
    }
};

TEST_F(HeadlessStage55Run, TheLeadsAttackSetsOffTheDynamiteWhoseBlastLightsSlotThree) {
    HeadlessControls controls;
    controls.stage = 55;
    controls.character = 0;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
    ASSERT_EQ(CurrentModuleRecord, &Stage55Record);
    ASSERT_NE(Stage55LampTask, nullptr);
    ASSERT_NE(Stage55BackgroundTask, nullptr);
    EXPECT_EQ(LightBombHook, &Stage55LightBombCreate);
    EXPECT_EQ(LightBombParent, Stage55LampTask);
    EXPECT_EQ(ObjectLightFlag, 1u);
    EXPECT_EQ(kwFogSettings().enable, 1) << "the dark arena starts with its fog on";
    Frames(2);
    EXPECT_NE(kwLightTable().mask & 0x6u, 0u) << "the two lamps, lights 1 and 2";
    EXPECT_EQ(CameraScreenCount, 2);

    // The picture: each screen's lower part is the arena floor before its
    // player, lit, not the black of an undrawn land.
    {
        const float lead[3] = {0.0f, 1.0f, 100.0f};
        const float other[3] = {-400.0f, 1.0f, 400.0f};
        PlayerPlace(0, lead, 0x4000);
        PlayerPlace(1, other, 0);
        Frames(30);
        const std::string path = (shots_.path() / "stage55.png").string();
        ScreenshotRequestPath = path;
        Frames(1);
        StagePicture shot(path);
        ASSERT_NE(shot.pixels, nullptr);
        const int half = shot.w / 2;
        // Below the player, above the counters at the bottom: the lit floor
        // (about 100) stands well above the dark sky and clear colour (about 35).
        const int y0 = shot.h * 5 / 8, y1 = shot.h * 3 / 4;
        EXPECT_GT(shot.Brightness(half / 8, half * 7 / 8, y0, y1), 70.0) << "the lead's screen shows the floor";
        EXPECT_GT(shot.Brightness(half + half / 8, half + half * 7 / 8, y0, y1), 70.0)
            << "the rival's screen shows the floor";
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage55.png",
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The lead a little way from the dynamite, facing it; the rival away in a corner.
    const float rival[3] = {-400.0f, 1.0f, 400.0f};
    PlayerPlace(1, rival, 0);
    const float at[3] = {0.0f, 1.0f, 100.0f};
    const std::int32_t before = DynamiteGroupCount(0);
    ASSERT_EQ(before, 2);
    for (int i = 0; i < 40 && DynamiteGroupCount(0) == before; ++i) {
        PlayerPlace(0, at, 0x4000);
        Frames(10);
        // A jump, then the homing attack at the dynamite.
        Tap(SDL_CONTROLLER_BUTTON_A);
        Frames(6);
        Tap(SDL_CONTROLLER_BUTTON_A);
        for (int k = 0; k < 40 && DynamiteGroupCount(0) == before; ++k) Frames(1);
    }
    ASSERT_EQ(DynamiteGroupCount(0), before - 1) << "the dynamite went off";
    Frames(1);
    EXPECT_EQ(ExplosionShakeCount, 0u) << "the flash counter is cleared every frame";
    // The blast grows over the yolm behind the stick; its explosion reports
    // itself to the stage, which lights slot 3.
    ASSERT_TRUE(FramesUntil([] { return LightBombState.tasks[3] != nullptr; }, 30)) << "the blast lit light slot 3";
    Task* lit = LightBombState.tasks[3];
    // Over the yolm (0, 10, 230), not over the stick (0, 0, 150).
    EXPECT_GT(lit->work->position.z, 200.0f) << lit->work->position.x << " " << lit->work->position.z;
    EXPECT_LT(std::fabs(lit->work->position.x), 30.0f) << lit->work->position.x;
    Frames(1);
    EXPECT_EQ(LightBombState.tasks[4], nullptr) << "later blasts only feed the burning bomb";
    EXPECT_NE(kwLightTable().mask & (1u << 3), 0u);
    EXPECT_EQ(lit->parent, Stage55LampTask) << "a child of the lamps";
    ASSERT_TRUE(FramesUntil([] { return LightBombState.tasks[3] == nullptr; }, 200)) << "it burns down";
    EXPECT_EQ(kwLightTable().mask & (1u << 3), 0u);

    // The bout ends: the hook and the object-light flag are taken back.
    StageEndRequest = EndGameOver;
    ASSERT_TRUE(FramesUntil([] { return Stage55LampTask == nullptr && LightBombHook == nullptr; }, 900));
    EXPECT_EQ(ObjectLightFlag, 0u) << "reset at the end";
    EXPECT_EQ(LightBombParent, nullptr);
}

} // namespace
