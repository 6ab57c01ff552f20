// The real start-up enters stage 14 from the sample tree with the lead: the
// start leaves its sky task with the ambient sounds, sixteen fall zones, hooks
// 0 and 2 and the stage's lane rules. The lead stands on a shaking lane over
// the first gap, which cracks and drops away under him; a wind column under
// the second gap catches and lifts him; a press carries him up; he drops onto
// the rail block and grinds its rail; and an iron bar swings him and throws him
// toward its target. With two pads the music waits for the start poses' cue
// and each player has a bar of his own. On the GL device the picture shows the
// dusk sky with the letter sign and the toll gate.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageObjects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg14_Skelvane/Stage14.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage14 {
namespace {

class HeadlessStage14Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

// Every live task (children included) running that exec, or showing that display.
void Collect(Task* head, TaskFunc f, bool display, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && (display ? t->display : t->exec) == f) out.push_back(t);
        if (t->child) Collect(t->child, f, display, out);
    }
}
std::vector<Task*> Running(TaskFunc exec, bool display = false) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, exec, display, out);
    return out;
}
float Y(int p) { return PlayerTaskWorks[p] ? PlayerTaskWorks[p]->position.y : 0.0f; }

TEST_F(HeadlessStage14Run, TheLeadRidesLanesWindPressRailAndBar) {
    HeadlessControls controls;
    controls.stage = 14;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage14Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample road";
    ASSERT_NE(Stage14Background, nullptr);
    EXPECT_EQ(Stage14Background->exec, Stage14BgExec);
    EXPECT_EQ(Stage14Background->display, Stage14SkyDisplay);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_EQ(ShakeLaneRuleSet, &SkelvaneLaneRules);
    EXPECT_NE(PlayerMotionTable[192].motion, nullptr) << "the bar's motions are lent";
    EXPECT_EQ(StageMusicTask, nullptr) << "one player: no music task";

    // A lane drops away under the lead.
    PlayerSetPosition(0, 1150.0f, 8.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return ShakeColliderAt(1) != nullptr; }, 60));
    Task* controller = ShakeColliderAt(1);
    EXPECT_TRUE(FramesUntil([&] { return controller->work->subMode == 1 && controller->work->timer > 0; }, 60))
        << "the controller notices the lead and shakes";
    bool falling = false;
    EXPECT_TRUE(FramesUntil(
        [&] {
            for (Task* l : Running(ShakeLaneExec))
                if (l->work->mode == LaneFalling) falling = true;
            return falling && Y(0) < -40.0f;
        },
        400))
        << "y " << Y(0);

    // The wind column under the second gap catches him and lifts him.
    PlayerSetPosition(0, 1600.0f, -120.0f, 0.0f);
    PlayerSetVelocity(0, 0.0f, -1.0f, 0.0f);
    const float low = Y(0);
    float high = low;
    bool gust = false;
    watch_ = [&] {
        for (Task* t : Running(KxWindExec))
            if (t->work->timer) gust = true;
        high = std::max(high, Y(0));
    };
    Frames(40);
    watch_ = nullptr;
    EXPECT_TRUE(gust) << "a gust";
    EXPECT_GT(high, low + 10.0f) << "lifted";

    // The press carries him up its stroke.
    ASSERT_TRUE(FramesUntil([] { return !Running(KxHammerExec).empty(); }, 5));
    PlayerSetPosition(0, 2000.0f, 0.0f, 100.0f);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return !Running(KxHammerExec).empty(); }, 60));
    Task* press = Running(KxHammerExec).front();
    // Onto its top as it comes down on the road, with its hold there to land.
    ASSERT_TRUE(FramesUntil([&] { return HammerStrokeOffset(press->work) > -1.0f; }, 60)) << "up";
    ASSERT_TRUE(FramesUntil([&] { return HammerStrokeOffset(press->work) < -59.0f; }, 60)) << "down on the road";
    PlayerSetPosition(0, 2000.0f, 52.0f, 0.0f);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    high = Y(0);
    watch_ = [&] { high = std::max(high, Y(0)); };
    Frames(40);
    watch_ = nullptr;
    EXPECT_GT(high, 90.0f) << "carried up with the press";

    // He drops onto the rail block and grinds its rail.
    PlayerSetPosition(0, 2360.0f, 40.0f, 0.0f);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return !Running(KxRailBlockDisplay, true).empty(); }, 5));
    bool grinding = false;
    watch_ = [&] {
        for (Task* block : Running(KxRailBlockDisplay, true))
            if (block->child)
                if (const PathCtrlWork* rail = PathCtrlWorkOf(block->child); rail && (rail->players & 1)) grinding = true;
    };
    Frames(60);
    watch_ = nullptr;
    EXPECT_TRUE(grinding) << "on the block's rail";

    // The iron bar swings him and throws him toward its target.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return !(PathCtrlWorkOf(Running(KxRailBlockDisplay, true).front()->child)->players & 1); },
                            120))
        << "jumps off the rail";
    PlayerSetPosition(0, 2760.0f, 5.0f, 0.0f);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Task* bar = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (Task* t : Running(ObjectIronBarExec))
                if (t->work->mode == IronBarSwinging) bar = t;
            return bar != nullptr;
        },
        200))
        << "player 1 at x " << PlayerTaskWorks[0]->position.x;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    IronBarWork* w = static_cast<IronBarWork*>(bar->userData.pointer);
    ASSERT_TRUE(w->canLaunch);
    ASSERT_TRUE(FramesUntil([&] { return IronBarInWindow(w->launchAngle, w->swingAngle, w->swingSpeed); }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(bar->work->mode, IronBarFlying);
    const float startX = PlayerTaskWorks[0]->position.x;
    ASSERT_TRUE(FramesUntil([&] { return bar->work->mode == IronBarIdle; }, w->flightFrames + 20));
    EXPECT_GT(PlayerTaskWorks[0]->position.x - startX, 200.0f) << "flown toward the target";
}

class HeadlessStage14TwoPlayers : public HeadlessStage14Run {
protected:
    void TearDown() override {
        HeadlessStage14Run::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
};

TEST_F(HeadlessStage14TwoPlayers, TheMusicStartsAtTheCueAndEachPlayerHasABar) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 14;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[1] != nullptr && StageMusicTask != nullptr; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage14Record);
    // A direct stage entry has no battle flow to pose the players: the pose
    // manager starts as that flow starts it.
    CreatePoseEffect2PStart();
    int phase = -1, count = -1;
    bool started = false;
    for (int frame = 0; frame < 900 && !started; ++frame) {
        // The music task runs before the pose manager: it sees the pose as the
        // last update left it.
        const int seenPhase = TwoPlayerStartState, seenCount = TwoPlayerStartCounter;
        Frames(1);
        started = MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage14TwoPlayerMusic;
        if (started) {
            phase = seenPhase;
            count = seenCount;
        }
    }
    ASSERT_TRUE(started) << "the battle music";
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(count, 30);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 600));
    // Near the bar: the placed one serves player 1 and its twin player 2.
    PlayerSetPosition(0, 2700.0f, 5.0f, -60.0f);
    PlayerSetPosition(1, 2700.0f, 5.0f, 60.0f);
    ASSERT_TRUE(FramesUntil([] { return Running(ObjectIronBarExec).size() == 2; }, 60));
    std::vector<int> served;
    for (Task* t : Running(ObjectIronBarExec)) served.push_back(static_cast<IronBarWork*>(t->userData.pointer)->player);
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<int>{0, 1}));
}

// On the GL device: the lead looks up the road at the letter sign over the
// toll gate under the dusk sky.
TEST_F(HeadlessStage14Run, ThePictureShowsTheSkyTheSignAndTheGate) {
    HeadlessControls controls;
    controls.stage = 14;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    // All six letters lit.
    ASSERT_TRUE(FramesUntil(
        [] {
            for (Task* t : Running(KxQuorinExec))
                if (t->work->subMode == QuorinLetters + 1) return true;
            return false;
        },
        400));
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage14.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int sky = 0, gate = 0, letters = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[2] > p[0] + 20 && p[2] > 60 && p[2] < 120 && p[1] < 80) ++sky;  // deep dusk blue
            if (p[2] > 140 && p[0] < 90 && p[1] > 90 && p[1] < 150) ++gate;       // the gate's blue
            if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++letters;                 // lit letters
        }
    EXPECT_GT(sky, 50) << "the sky";
    EXPECT_GT(gate, 50) << "the toll gate";
    EXPECT_GT(letters, 10) << "the lit sign";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage14.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage14
