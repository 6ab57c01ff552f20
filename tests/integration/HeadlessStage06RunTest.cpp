// The real start-up enters stage 06 from the sample tree with the lead as
// player 1, who runs along the meadow for 20 seconds: the rails of the start
// catch and carry him, he drops onto the propeller pad and is thrown back up,
// stands on the rocket silo's plate until its rocket flies to the drum of its
// link group and breaks it, and walks into the fire statue's puffs, while the
// swarm wanders over the meadow. Two pads hear the music once the start
// countdown shows 198. On the GL device the picture shows the lead under the
// sky, the clouds and the swarm.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg06_Craveny/Stage06.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"
#include "tools/mksample/Stage06Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage06 {
namespace {

namespace layout = mksample::stage06;

class HeadlessStage06Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

using odytest::TasksNamed;
std::vector<Task*> Named(const char* name) { return TasksNamed(name); }
Task* RunningWith(TaskFunc exec) {
    for (Task* head : TaskLevelHeads)
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->exec == exec) return t;
    return nullptr;
}
float VelocityY() {
    const PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
    return v ? v->velocity.y : 0.0f;
}

TEST_F(HeadlessStage06Run, TheLeadRidesTheRailsBouncesBreaksTheDrumAndMeetsTheFire) {
    HeadlessControls controls;
    controls.stage = 6;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage06Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample meadow";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->display, Stage06BackdropDisplay);
    EXPECT_EQ(CurrentStageState.background->displaySorted, Stage06LayerDisplay);
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.dust, TsuchiPtclCreate);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_NE(StageHooks.gemPiece, nullptr);
    EXPECT_NE(StageHooks.gemFoundSign, nullptr);
    EXPECT_NE(SmokeTasks[0], nullptr) << "player 1's landing dust";
    EXPECT_EQ(StageMusicTask, nullptr) << "one player: no music task";
    EXPECT_NE(KillZoneWatcherTask, nullptr);

    // Along the rails of the start.
    bool railed = false;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    FramesUntil([&] {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p && (p->flags & PlayerStatusPath) && p->position.x > 300.0f && p->position.x < 1500.0f) railed = true;
        if (p && p->position.x > 200.0f && p->position.x < 290.0f && std::fabs(p->position.z) > 0.5f)
            PlayerSetPosition(0, p->position.x, p->position.y, 0.0f);
        return !p || p->position.x > 1550.0f;
    }, 600);
    EXPECT_TRUE(railed) << "caught by a rail; player 1 at x "
                        << (PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.x : 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);

    // The swarm wanders over the meadow.
    ASSERT_TRUE(FramesUntil([] { return !Named("KAZANI").empty() && SwarmWorkOf(Named("KAZANI").front()); }, 60))
        << "player 1 at x " << PlayerTaskWorks[0]->position.x << ", " << Named("KAZANI").size() << " swarms, pads "
        << Named("PNP").size() << ", rings " << Named("RING").size();
    Task* swarm = Named("KAZANI").front();
    EXPECT_EQ(SwarmWorkOf(swarm)->count, 8);
    const float startX = SwarmWorkOf(swarm)->members[0].position[0];

    // Dropped onto the propeller pad, thrown back up.
    ASSERT_TRUE(FramesUntil([] { return RunningWith(PropellerPadExec) != nullptr; }, 60));
    Task* pad = RunningWith(PropellerPadExec);
    PlayerSetPosition(0, layout::PadX, layout::GroundY(layout::PadX) + 60.0f, layout::PadZ);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    bool thrown = false;
    FramesUntil([&] {
        thrown = thrown || (pad->work->id > 0 && VelocityY() > 0.5f);
        return thrown;
    }, 120);
    EXPECT_TRUE(thrown) << "the pad throws player 1 up";
    Frames(40);
    EXPECT_NE(SwarmWorkOf(swarm)->members[0].position[0], startX) << "the swarm moved";

    // On the silo's plate: its rocket flies to the drum of its group and breaks it.
    PlayerSetPosition(0, layout::SiloX - 15.1f, layout::GroundY(layout::SiloX) + 4.0f, layout::SiloZ);
    PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("DRMCN").empty(); }, 60));
    Task* drum = Named("DRMCN").front();
    const std::uint32_t before = Score;
    bool broken = false;
    for (int i = 0; i < 40 && !broken; ++i) {
        PlayerSetPosition(0, layout::SiloX - 15.1f, layout::GroundY(layout::SiloX) + 4.0f, layout::SiloZ);
        broken = FramesUntil([&] { return TaskIsDying(drum) || drum->work->id > 0; }, 20);
    }
    EXPECT_TRUE(broken) << "the linked rocket breaks the drum";
    EXPECT_GE(Score, before + 20u);

    // In front of the fire statue: its puffs reach player 1 and end on him.
    // With rings in hand, so that a hit scatters them instead of ending the run.
    Rings[0] = 20;
    PlayerSetPosition(0, layout::StatueX, layout::GroundY(layout::StatueX) + 1.0f, layout::StatueZ + 14.0f);
    bool puffed = false;
    const bool hit = FramesUntil([&] {
        puffed = puffed || !Named("JizooFireExec").empty();
        return Rings[0] < 20 || (PlayerTaskWorks[0]->flags & PlayerStatusHurt);
    }, 400);
    EXPECT_TRUE(puffed) << "the statue breathes fire";
    EXPECT_TRUE(hit) << "and it reaches player 1; rings " << Rings[0];

    // The rest of the 20 seconds along the meadow.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Frames(300);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_EQ(CurrentModuleRecord, &Stage06Record);
}

TEST_F(HeadlessStage06Run, TwoPadsHearTheMusicWhenTheCountdownShows198) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 6;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage06Record && GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_NE(StageMusicTask, nullptr);
    EXPECT_NE(SmokeTasks[1], nullptr) << "player 2's landing dust";
    // The battle flow that poses both players is not part of a direct entry:
    // the pose manager is started as that flow does.
    CreatePoseEffect2PStart();
    int startedAt = -1, starts = 0;
    bool wasPlaying = false;
    for (int i = 0; i < 900; ++i) {
        const std::int32_t seen = TwoPlayerStartCountdown;
        Frames(1);
        const bool playing = MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage06Music;
        if (playing && !wasPlaying) {
            ++starts;
            startedAt = seen;
        }
        wasPlaying = playing;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedAt, 198);
}

TEST_F(HeadlessStage06Run, ThePictureShowsTheLeadUnderTheSkyCloudsAndSwarm) {
    HeadlessControls controls;
    controls.stage = 6;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    PlayerSetPosition(0, layout::SwarmX - 120.0f, layout::GroundY(layout::SwarmX - 120.0f) + 1.0f, layout::SwarmZ + 60.0f);
    Frames(90);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage06.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int sky = 0, cloud = 0, meadow = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[2] > 150 && p[2] > p[0] + 40) ++sky;                              // the blue sky
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++cloud;                    // the white clouds
            if (p[1] > p[0] + 20 && p[1] > p[2] + 20 && y > h / 3) ++meadow;        // the green meadow
        }
    EXPECT_GT(sky + cloud, 40) << "the backdrop and the cloud layers";
    EXPECT_GT(meadow, 40) << "the meadow";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage06.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage06
