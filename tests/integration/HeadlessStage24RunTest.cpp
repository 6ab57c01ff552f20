// The real start-up enters stage 24 from the sample tree: the start leaves
// its background task ("BgExec") and the fall zones, and the per-frame
// function keeps its control task. The walker goes down to the gallery by
// the engine: the control task makes the engine, its turrets fire homing
// shots; on the engine's floor the walker's lock-on breaks the nine eyes and
// the core blows once. On the deck it breaks the tank's fittings until the
// tank bursts, blows the wall hatch's charge and is drawn towards the hatch,
// and rises in the updraft column.
// On the GL device the picture shows the walker on the gallery and the engine.
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/misc/Misc.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg24_Turbane/Stage24.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage24 {
namespace {

class HeadlessStage24Run : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Stand(float x, float y, float z, std::int32_t facing) {
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = facing;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) {
            v->angles[1] = facing;
            v->velocity = {0, 0, 0};
        }
    }
    // Holds the lock-on button while the walker stays put, then lets go.
    void LockOnAndRelease(float x, float y, float z, std::int32_t facing) {
        Stand(x, y, z, facing);
        Button(SDL_CONTROLLER_BUTTON_B, true);
        for (int i = 0; i < 40; ++i) {
            Stand(x, y, z, facing);
            Frames(1);
        }
        Button(SDL_CONTROLLER_BUTTON_B, false);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

std::vector<Task*> Named(const char* name) { return odytest::TasksNamed(name); }

int BrokenParts(const Task* engine) {
    int n = 0;
    for (int i = 0; i < 9; ++i) n += (TurbaneEnginePartsMask(engine) >> i) & 1u;
    return n;
}

TEST_F(HeadlessStage24Run, TheWalkerStopsTheEngineBurstsATankOpensAHatchAndRidesTheUpdraft) {
    HeadlessControls controls;
    controls.stage = 24;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage24Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample deck";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->exec, TurbaneBgExec);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    ASSERT_NE(TurbaneControlTask, nullptr) << "the per-frame function keeps its control task";
    EXPECT_EQ(FogCurrent.a, &TurbaneFogA);
    EXPECT_EQ(TurbaneEngineTask, nullptr) << "far from the engine";

    // Down to the gallery: the engine is made, its turrets fire homing shots;
    // in the first story the voice site there asks for its two voices, 239
    // updates apart.
    const std::uint8_t story = StorySequence;
    StorySequence = 1;
    int frame = 0, first = -1, second = -1;
    const auto voices = [&] {
        ++frame;
        for (int ch = 0; MusicWork && ch < 2; ++ch) {
            if (MusicWork->voices[ch].requested == 205 && first < 0) first = frame;
            if (MusicWork->voices[ch].requested == 206 && second < 0) second = frame;
        }
    };
    watch_ = voices;
    Stand(-100.0f, -1478.0f, -9150.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return TurbaneEngineTask != nullptr; }, 10));
    Task* engine = TurbaneEngineTask;
    EXPECT_EQ(engine->parent, TurbaneControlTask);
    ASSERT_NE(TurbaneCoreTask, nullptr);
    bool shot = false;
    watch_ = [&] {
        voices();
        Stand(-100.0f, -1478.0f, -9150.0f, 0);
        shot = shot || !Named("DrrTamaExec").empty();
    };
    EXPECT_TRUE(FramesUntil([&] { return shot && second >= 0; }, 900)) << "a turret fired";
    watch_ = nullptr;
    StorySequence = story;
    EXPECT_GE(first, 0) << "the first voice";
    EXPECT_EQ(second - first, 239) << "the second voice";

    // On the engine's floor before its eyes: the lock-on takes them two hits each.
    const std::int32_t blows = TurbaneCoreBlowCount;
    const std::uint32_t score = Score;
    // Along the engine's front, so that each eye comes into the sight.
    const float rows[] = {-87.5f, -54.0f, -33.5f, 0.0f, 33.5f, 54.0f, 87.5f};
    for (int round = 0; round < 42 && BrokenParts(engine) < 9; ++round) {
        LockOnAndRelease(20.0f, -1898.0f, -9150.0f + rows[round % 7], 0);
        Frames(30);
    }
    EXPECT_EQ(BrokenParts(engine), 9) << "every eye broken";
    ASSERT_TRUE(FramesUntil([] { return TurbaneCoreTask == nullptr; }, 10)) << "the core gave way";
    Frames(30);
    EXPECT_EQ(TurbaneCoreBlowCount, blows + 1) << "once";
    EXPECT_GE(Score, score + 20u);
    EXPECT_FALSE(Named("TaVibExec").empty() && TurbaneCoreBlowCount == blows);

    // Back on the deck: the tank's fittings, taken by the lock-on, burst it.
    Stand(0.0f, 2.0f, 0.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return !Named("TANK").empty(); }, 30));
    Task* tank = Named("TANK").front();
    bool burst = false;
    for (int round = 0; round < 12 && !burst; ++round) {
        watch_ = [&] { burst = burst || Named("TANK").empty() || Named("TANK").front() != tank; };
        LockOnAndRelease(40.0f, 0.0f, -120.0f, 0);
        Frames(40);
    }
    watch_ = nullptr;
    EXPECT_TRUE(burst) << "the tank burst";

    // The wall hatch's charge, then the walker drawn towards the hatch.
    ASSERT_TRUE(FramesUntil([] { return !Named("HATCH_B").empty(); }, 30));
    Task* hatch = Named("HATCH_B").front();
    for (int round = 0; round < 6 && hatch->work->mode == 0; ++round) {
        LockOnAndRelease(-150.0f, 0.0f, -150.0f, 0x8000);
        FramesUntil([hatch] { return hatch->work->mode == 1; }, 90);
    }
    ASSERT_EQ(hatch->work->mode, 1) << "the hatch blew open";
    ASSERT_TRUE(FramesUntil([hatch] { return TurbaneHatchOf(hatch)->opening > 25.0f; }, 80));
    Stand(-300.0f, 2.0f, -250.0f, 0);
    EXPECT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->position.x < -305.0f; }, 30))
        << "drawn towards the opening, at " << PlayerTaskWorks[0]->position.x;

    // The updraft column lifts the walker.
    Stand(-150.0f, 2.0f, 250.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return !Named("WIND").empty(); }, 30));
    float top = PlayerTaskWorks[0]->position.y;
    watch_ = [&] { top = std::max(top, PlayerTaskWorks[0]->position.y); };
    Frames(60);
    watch_ = nullptr;
    EXPECT_GT(top, 20.0f) << "risen in the column";

    // The updraft box (WIND2) lifts a walker inside it too.
    Stand(-300.0f, 20.0f, 100.0f, 0);
    const float start = PlayerTaskWorks[0]->position.y;
    top = start;
    watch_ = [&] { top = std::max(top, PlayerTaskWorks[0]->position.y); };
    Frames(30);
    watch_ = nullptr;
    EXPECT_GT(top, start + 10.0f) << "risen in the box";
}

// On the GL device on the engine's floor: the walker before the engine's body.
TEST_F(HeadlessStage24Run, ThePictureShowsTheWalkerAndTheEngine) {
    HeadlessControls controls;
    controls.stage = 24;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    watch_ = [this] { Stand(235.0f, -1898.0f, -8920.0f, 0); };
    ASSERT_TRUE(FramesUntil([] { return TurbaneEngineTask != nullptr; }, 10));
    Frames(60);
    watch_ = nullptr;
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage24.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int walker = 0, engine = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 180 && p[1] > 70 && p[1] < 140 && p[2] < 60) ++walker;
            if (p[2] > 100 && p[2] > p[0] + 15 && p[1] > p[0]) ++engine;
        }
    EXPECT_GT(walker, 20) << "the walker";
    EXPECT_GT(engine, 100) << "the engine";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage24.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage24
