// Stage 39 entered from start-up with two players: the start makes the music
// task first and keeps the music silent through the fade-in; it starts at
// frame 74 of the first player's start pose. Each player has the broken-down
// smoke, the background task draws stage 17's sky, the first screen's land
// blocks follow its camera across the lines z = 100 and x = 100, stage 17's
// kinds stand on the plaza, and a player who walks off its edge falls into
// the zone. On GL both screens show the plaza.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg39/Stage39.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage39 {
namespace {

class HeadlessStage39Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void StartTwo(bool nullDevice) {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 1;
        HeadlessControls controls;
        controls.stage = 39;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
Task* One(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out.empty() ? nullptr : out.front();
}

TEST_F(HeadlessStage39Run, TheMusicStartsAtFrame74OfTheFirstPose) {
    ASSERT_NO_FATAL_FAILURE(StartTwo(true));
    struct Seen {
        int phase = -1, frame = -1;
        int lastPhase = -1, lastFrame = -1;
    } seen;
    auto playing = [] { return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage39Music; };
    watch_ = [&] {
        if (seen.phase < 0 && playing()) {
            seen.phase = seen.lastPhase;
            seen.frame = seen.lastFrame;
        }
        seen.lastPhase = TwoPlayerStartState;
        seen.lastFrame = TwoPlayerStartCounter;
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage39Record);
    EXPECT_FALSE(playing()) << "silent through the fade-in";
    ASSERT_NE(StageMusicTask, nullptr) << "the music task";
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->exec, EmptyFunc);
    EXPECT_EQ(bg->display, Stage39SkyDisplay);
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr) << "player 0's smoke";
    EXPECT_NE(BrokenDownSmokeTasks[1], nullptr) << "player 1's smoke";
    EXPECT_EQ(LandPointLighting, 0u) << "the land is drawn unlit";
    EXPECT_EQ(StageHooks.fireSphere, BombFireSphereDraw);
    // The flow does not start the two-player poses yet: the test starts them
    // as the flow's two-player start will.
    CreatePoseEffect2PStart();
    FramesUntil([&] { return seen.phase >= 0; }, 900);
    watch_ = nullptr;
    EXPECT_EQ(seen.phase, 0) << "the first player's pose";
    EXPECT_EQ(seen.frame, 74);
}

TEST_F(HeadlessStage39Run, TheFirstScreensBlocksFollowItsCameraAndTheEdgeDrops) {
    ASSERT_NO_FATAL_FAILURE(StartTwo(true));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    // Stage 17's kinds stand on the plaza.
    EXPECT_TRUE(FramesUntil([] { return One("ROBJ") != nullptr && One("GLIGHT2") != nullptr; }, 60));
    struct Case {
        float x, z;
        std::uint32_t mask;
    };
    for (const Case& c : {Case{-300.0f, -400.0f, 0xEu}, Case{-400.0f, 600.0f, 0x1Cu}, Case{600.0f, 600.0f, 0x38u}}) {
        PlayerSetPosition(0, c.x, 5.0f, c.z);
        const bool followed = FramesUntil(
            [&] {
                const CameraView* v = CameraViews[0];
                return v && (v->pos.z < 100.0f) == (c.z < 100.0f) && (v->pos.x < 100.0f) == (c.x < 100.0f) &&
                       LandBlockMask[0] == c.mask;
            },
            120);
        EXPECT_TRUE(followed) << c.x << " " << c.z << ": mask " << std::hex << LandBlockMask[0];
        EXPECT_EQ(LandBlockMask[1], 0xFFFFFFFFu) << "the second screen keeps the land reset's mask";
    }
    // Off the plaza's open side (x beyond 1000): down towards the zone at
    // -200; the zone takes the player back to the start.
    float lowest = 0.0f;
    watch_ = [&lowest] {
        if (PlayerTaskWorks[0]) lowest = std::min(lowest, PlayerTaskWorks[0]->position.y);
    };
    PlayerSetPosition(0, 1300.0f, 20.0f, 0.0f);
    const bool back = FramesUntil([&lowest] {
        return lowest < -100.0f && std::fabs(PlayerTaskWorks[0]->position.x) < 500.0f;
    }, 600);
    watch_ = nullptr;
    EXPECT_TRUE(back) << "lowest " << lowest << ", at " << PlayerTaskWorks[0]->position.x;
}

// On the GL device: each screen shows the plaza round its player.
TEST_F(HeadlessStage39Run, ThePictureShowsThePlazaOnBothScreens) {
    ASSERT_NO_FATAL_FAILURE(StartTwo(false));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage39.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Both screens show the plaza lit (unlit land keeps its vertex colours),
    // not the black clear colour, below their walkers.
    for (int x : {w / 8, w * 5 / 8}) {
        const auto plaza = at(x, h * 7 / 10);
        EXPECT_GT(plaza[0] + plaza[1] + plaza[2], 150) << x << ": " << plaza[0] << " " << plaza[1] << " " << plaza[2];
        EXPECT_LT(std::abs(plaza[0] - plaza[1]), 30) << "grey-violet plaza";
    }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage39.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage39
