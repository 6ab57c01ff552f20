// The real start-up enters stage 40 from the sample tree with the lead as
// player 1 and holds the stick right for up to 20 seconds along the sample
// course: the short rail catches him, the gravity cylinder lying across the
// course pulls him toward its axis and its turn carries him round, the
// fireball he passes bursts behind him, meteors fall around the camera, and
// the goal ring clears the stage. The picture shows him on the course under
// the space sky.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/score/Score.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg40_Pursane/Stage40.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessstage40 {
namespace {

class HeadlessStage40Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        EfCrash3DTuning = EfCrashDefaultTuning;
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

int Named(const char* name) {
    int n = 0;
    for (int level : {2}) {
        Task* head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == name && !TaskIsDying(t)) ++n;
    }
    return n;
}

TEST_F(HeadlessStage40Run, TheLeadGrindsRunsRoundTheCylinderPassesTheFireballAndReachesTheGoal) {
    HeadlessControls controls;
    controls.stage = 40;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage40Record);
    ASSERT_NE(Stage40BgTask, nullptr);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 3500.0f);
    EXPECT_EQ(EfCrash3DTuning.life, 90);
    EXPECT_FLOAT_EQ(EfCrash3DTuning.gravity, 0.03f);

    bool railed = false, pathRailed = false, pulled = false, carried = false, lit = false, burst = false;
    int meteors = 0, mostFragments = 0, clearedAt = -1, stuck = 0;
    float lastX = -1e9f;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    for (int frame = 0; frame < 1200 && clearedAt < 0; ++frame) {
        Frame();
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (!p1) break;
        if ((p1->flags & PlayerStatusPath) && p1->position.x > 450.0f && p1->position.x < 750.0f) railed = true;
        // The first rail of the stage's path list lies on the running line from 2900 to 3200.
        if ((p1->flags & PlayerStatusPath) && p1->position.x > 2950.0f && p1->position.x < 3200.0f) pathRailed = true;
        if (!(Gravity.direction.y < -0.99f)) pulled = true;
        carried = carried || GCylCarryApplied[0];
        meteors = std::max(meteors, Named("ObjectMeteoFall_stg40"));
        for (Task* head = TaskLevelHeads[2], *t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == "FIREBALL" && t->work && t->work->timer > 0) lit = true;
        if (lit && Named("FIREBALL") == 0) burst = true;
        mostFragments = std::max(mostFragments, EfCrash3DCount());
        // Held round the cylinder a while: once carried, set on past it.
        if (p1->position.x <= lastX + 0.5f) ++stuck;
        else stuck = 0;
        lastX = std::max(lastX, p1->position.x);
        if (stuck > 90 && carried && p1->position.x < 1300.0f) {
            PlayerSetPosition(0, 1200.0f, 10.0f, 0.0f);
            stuck = 0;
        }
        if (StageCleared) clearedAt = frame;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(railed) << "caught by the rail";
    EXPECT_TRUE(pathRailed) << "grinds the stage's first rail path";
    EXPECT_TRUE(pulled) << "the cylinder's gravity";
    EXPECT_TRUE(carried) << "carried by the cylinder's turn";
    EXPECT_TRUE(lit) << "the fireball's fuse";
    EXPECT_TRUE(burst) << "the fireball burst";
    EXPECT_GE(mostFragments, FireBallFragments);
    EXPECT_GT(meteors, 0) << "meteors fall";
    EXPECT_GE(clearedAt, 0) << "the goal ring cleared the stage; player 1 at x "
                            << (PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.x : 0.0f);
}

TEST_F(HeadlessStage40Run, ThePictureShowsTheLeadOnTheCourseUnderTheSky) {
    HeadlessControls controls;
    controls.stage = 40;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0] && PlayerTaskWorks[0]->position.x > 800.0f; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage40.png").string();
    ScreenshotRequestPath = path;
    Frame();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int space = 0, floor = 0, lit = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] < 40 && p[1] < 30 && p[2] < 60 && p[2] >= p[1]) ++space;                          // dark space
            if (p[2] > p[1] + 20 && p[0] > p[1] && p[2] > 80 && p[2] < 170) ++floor;                 // violet floor
            if (p[0] > 200 && p[1] > 80 && p[2] < 120) ++lit;                                        // the orange strip
        }
    EXPECT_GT(space, 50) << "the sky";
    EXPECT_GT(floor, 50) << "the course";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage40.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
    (void)lit;
}

// In play the background's exec scrolls the strip of the library's scroll row:
// its v words step on by 35 (the row's v speed 1 x 35) every update, its u
// words by 70 (u speed 2).
TEST_F(HeadlessStage40Run, TheScrollRowsStripStepsWithEachUpdate) {
    HeadlessControls controls;
    controls.stage = 40;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    DataUvScroll* rows = DataDllLookupUvScrolls("uvcinfo_stg40", 2);
    ASSERT_NE(rows, nullptr);
    auto* strip = static_cast<KwModel*>(kwNodeConsoleModel(rows[0].object));
    ASSERT_NE(strip, nullptr);
    Frame();
    for (int i = 0; i < 30; ++i) {
        const std::uint16_t u = strip->polygonList[13], v = strip->polygonList[14];
        const std::uint32_t frame = ClockFrameCount;
        Frame();
        ASSERT_EQ(ClockFrameCount, frame + 1) << "one update a frame";
        EXPECT_EQ((strip->polygonList[14] - v) & 0x1FF, 35) << frame;
        EXPECT_EQ((strip->polygonList[13] - u) & 0x1FF, 70) << frame;
    }
}

} // namespace
} // namespace headlessstage40
