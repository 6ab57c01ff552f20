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

} // namespace
} // namespace headlessstage31
