// The real start-up enters stage 31 from the sample tree with the lead as
// player 1 and holds the stick right for up to 15 seconds: he steps into the
// end of the first tube, rides it back to its start high above the course, is
// thrown out and runs on. The picture shows him on the course under the sky.
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg31_Mossval/Stage31.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessstage31 {
namespace {

class HeadlessStage31Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstRide() { return mossval::ObjSetManTask ? mossval::ObjSetManTask->child : nullptr; }

TEST_F(HeadlessStage31Run, TheLeadRidesTheFirstTubeBackToItsStart) {
    HeadlessControls controls;
    controls.stage = 31;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage31Record);
    ASSERT_NE(mossval::ObjSetManTask, nullptr) << "the stage's exec keeps the ride manager";
    bool rode = false, thrown = false;
    float highest = 0.0f;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    for (int frame = 0; frame < 900 && !thrown; ++frame) {
        Frame();
        const TaskWork* p1 = PlayerTaskWorks[0];
        Task* ride = FirstRide();
        if (!p1 || !ride) break;
        if (ride->work->mode == RideRiding) {
            rode = true;
            highest = std::max(highest, p1->position.y);
        }
        if (rode && ride->work->mode == RideWaiting && ride->work->timer > 0) thrown = true;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(rode) << "stepped into the first tube's end";
    EXPECT_TRUE(thrown) << "thrown out at its start";
    EXPECT_GT(highest, 300.0f) << "carried up toward the start";
}

TEST_F(HeadlessStage31Run, ThePictureShowsTheLeadOnTheCourseUnderTheSky) {
    HeadlessControls controls;
    controls.stage = 31;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0] && PlayerTaskWorks[0]->position.x > 300.0f; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage31.png").string();
    ScreenshotRequestPath = path;
    Frame();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int sky = 0, grass = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[2] > 150 && p[1] > 120 && p[0] < 150) ++sky;                    // the light blue sky
            if (p[1] > p[0] + 30 && p[1] > p[2] + 30 && p[1] > 80) ++grass;       // the green course
        }
    EXPECT_GT(sky, 50) << "the sky";
    EXPECT_GT(grass, 50) << "the course";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage31.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

// The lead runs onto the falling platform before the first tube and stops on
// it: it breaks under him, its rim first, and he drops through to the course.
// The picture taken on it shows the platform and the flowers beside the course.
TEST_F(HeadlessStage31Run, TheLeadStopsOnTheFallingPlatformWhichBreaksUnderHim) {
    HeadlessControls controls;
    controls.stage = 31;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    auto platform = [] {
        const CharacterWork* cw = PlayerCharacterWorks[0];
        const TaskWork* p1 = PlayerTaskWorks[0];
        Task* on = cw && p1 && (p1->flags & PlayerStatusGround) ? cw->groundObject : nullptr;
        return on && on->exec == Stage31FallAshibaExec ? on : nullptr;
    };
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    ASSERT_TRUE(FramesUntil([&] { return platform() != nullptr; }, 600)) << "stepped onto the platform";
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Task* on = platform();
    ASSERT_NE(on, nullptr);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage31-platform.png").string();
    ScreenshotRequestPath = path;
    ASSERT_TRUE(FramesUntil([&] { return on->work->mode == 1; }, 120)) << "broken after he stood on it";
    ASSERT_TRUE(FramesUntil([&] { return platform() == nullptr; }, 300)) << "the pieces fall from under him";
    EXPECT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->position.y < 1.0f; }, 120)) << "down on the course";
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int flower = 0, bobFlower = 0, slab = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 180 && p[1] < 110 && p[2] > 60 && p[2] < 140) ++flower;        // the red flower head
            if (p[0] > 170 && p[1] < 120 && p[2] > 200) ++bobFlower;                      // the purple bobbing head
            if (p[0] > 150 && p[0] < 210 && p[1] > 100 && p[1] < 150 && p[2] > 60 && p[2] < 120) ++slab; // the platform
        }
    EXPECT_GT(flower, 0) << "the flower beside the course";
    EXPECT_GT(bobFlower, 0) << "the bobbing flower";
    EXPECT_GT(slab, 200) << "the platform under him";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage31-platform.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage31
