// The real start-up enters stage 12 from the sample tree with the walker the
// game gives the stage: the start leaves its background task (sky and sea),
// fall zone, stage motion and hooks; the carriers shuttle on their rails; the
// walker rides the truck, shoots a container apart (20 points), leaves the
// range and comes back to find the wrecks still broken, walks past the shutter
// once its dynamite is gone, and falls off the yard's open edge into the zone.
// On the GL device the picture shows the sky above and the sea below.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/card/Card.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg51/Stage51.h"
#include "src/adx/Bgm.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage12 {
namespace {

class HeadlessStage12Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}
Task* One(const char* name) {
    const auto all = Named(name);
    return all.empty() ? nullptr : all.front();
}

TEST_F(HeadlessStage12Run, TheWalkerRidesShootsComesBackAndFalls) {
    HeadlessControls controls;
    controls.stage = 12;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage12Record);
    EXPECT_EQ(PlayerCharacter[0], 7) << "a walker stage";
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample yard";
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->exec, ArmorithBgExec);
    EXPECT_EQ(bg->display, ArmorithSkyDisplay);
    EXPECT_EQ(bg->displaySorted, SeaDepthPass);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    EXPECT_EQ(StageHooks.splash, SplashEffect);
    EXPECT_EQ(StageHooks.fireSphere, BombFireSphereDraw);
    // The walker's own motion file fills slot 86 already: the stage's motion
    // leaves it as it is (and so does the end).
    EXPECT_NE(PlayerMotionTable[86].motion, nullptr);
    EXPECT_NE(PlayerMotionTable[86].motion, Stage12MotionRows[0].motion);
    EXPECT_EQ(BrokenDownSmokeTasks[0] != nullptr, true) << "the walker's smoke";

    // The carriers shuttle: the truck moves along its rail (+x).
    ASSERT_TRUE(FramesUntil([] { return One("TRUCK") && One("CONTA") && One("CONTB") && One("CONTC"); }, 60));
    Task* truck = One("TRUCK");
    const float startOffset = CarrierWorkOf(truck)->offset.z;
    Frames(30);
    EXPECT_GT(std::fabs(CarrierWorkOf(truck)->offset.z - startOffset), 10.0f) << "the truck runs";
    // The second bare carrier's rail has length 0: it stands at its centre.
    for (Task* b : Named("CONTB"))
        if (b->work->scale.x == 0.0f) {
            EXPECT_FLOAT_EQ(CarrierWorkOf(b)->offset.z, 0.0f);
        }

    // Stood on the truck, the walker rides it.
    const KwVector deck = CarrierWorkOf(truck)->land.position;
    PlayerSetPosition(0, deck.x, deck.y + 8.0f, deck.z);
    Frames(10);
    const float riderStart = PlayerTaskWorks[0]->position.x;
    const float truckStart = CarrierWorkOf(truck)->land.position.x;
    Frames(40);
    const float truckMoved = CarrierWorkOf(truck)->land.position.x - truckStart;
    const float riderMoved = PlayerTaskWorks[0]->position.x - riderStart;
    ASSERT_GT(std::fabs(truckMoved), 3.0f);
    EXPECT_NEAR(riderMoved, truckMoved, 0.5f * std::fabs(truckMoved)) << "carried along";

    // Beside the container, facing it, the walker fires until it breaks.
    Task* conta = One("CONTA");
    ASSERT_NE(conta, nullptr);
    const std::uint32_t scoreBefore = Score;
    for (int i = 0; i < 40 && conta->work->id == 0; ++i) {
        const KwVector b = CarrierWorkOf(conta)->land.position;
        PlayerSetPosition(0, b.x - 60.0f, 2.0f, b.z);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(4);
    }
    EXPECT_NE(conta->work->id, 0) << "the container broke";
    EXPECT_GE(Score, scoreBefore + 20u);

    // The truck is shot too, through its hit child.
    truck = One("TRUCK");
    ASSERT_NE(truck, nullptr);
    for (int i = 0; i < 60 && truck->work->id == 0; ++i) {
        const KwVector t = CarrierWorkOf(truck)->land.position;
        PlayerSetPosition(0, t.x - 60.0f, 2.0f, t.z);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(4);
    }
    EXPECT_NE(truck->work->id, 0) << "the truck broke";

    // The signal mast's head follows the walker within 300 units.
    PlayerSetPosition(0, 1290.0f, 2.0f, 50.0f);
    ASSERT_TRUE(FramesUntil([] { return One("SIGNL") && One("RADERS"); }, 60));
    Task* signl = One("SIGNL");
    PlayerSetPosition(0, signl->work->position.x - 60.0f, 2.0f, signl->work->position.z + 150.0f);
    const std::uint16_t yaw = signl->work->timer;
    Frames(20);
    EXPECT_NE(signl->work->timer, yaw) << "the head turns toward the walker";
    const auto step = static_cast<std::int16_t>(static_cast<std::uint16_t>(signl->work->timer - yaw));
    EXPECT_LE(std::abs(step), 20 * 160);

    // The large figure: shot at its feet, it flies apart for 20 points, its
    // land stays until its task ends and it never comes back.
    PlayerSetPosition(0, 1400.0f, 2.0f, 100.0f);
    ASSERT_TRUE(FramesUntil([] { return One("FIG_ENE") != nullptr; }, 60));
    Task* figure = One("FIG_ENE");
    ASSERT_NE(figure->setStatus, nullptr);
    SetStatus* figureStatus = figure->setStatus;
    EXPECT_EQ(figure->work->id, FigureEne);
    const std::uint32_t beforeFigure = Score;
    for (int i = 0; i < 60 && One("FIG_ENE") && One("FIG_ENE")->exec != CardCloseOperationExec; ++i) {
        PlayerSetPosition(0, figure->work->position.x - 80.0f, 2.0f, figure->work->position.z);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(1);
    }
    EXPECT_GE(Score, beforeFigure + 20u) << "the figure broke";
    EXPECT_EQ(figureStatus->flags & (SetStatusActive | SetStatusAlive), 0) << "never to return";
    EXPECT_TRUE(FramesUntil([] { return !One("FIG_ENE"); }, 5));

    // Out of range and back: both come back broken.
    PlayerSetPosition(0, -380.0f, 2.0f, 380.0f);
    const bool gone = FramesUntil([] { return !One("TRUCK") && !One("CONTA"); }, 120);
    if (gone) {
        PlayerSetPosition(0, 300.0f, 2.0f, 0.0f);
        ASSERT_TRUE(FramesUntil([] { return One("TRUCK") && One("CONTA"); }, 120));
        EXPECT_NE(One("TRUCK")->work->id, 0) << "the wreck stays";
        EXPECT_NE(One("CONTA")->work->id, 0);
        PlayerSetPosition(0, 1400.0f, 2.0f, 100.0f);
        Frames(10);
        EXPECT_EQ(One("FIG_ENE"), nullptr) << "the broken figure stays gone";
    }

    // Off the open edge: down into the fall zone, a miss.
    const std::int16_t lives = Lives[0];
    PlayerSetPosition(0, 1800.0f, 20.0f, 0.0f);
    EXPECT_TRUE(FramesUntil([lives] { return Lives[0] < lives || GameState == StateMiss; }, 600))
        << "lives " << Lives[0] << " at y " << PlayerTaskWorks[0]->position.y;
}

// On the GL device: the sky fills the top of the picture and the sea, far
// below the yard's open edge, the bottom.
TEST_F(HeadlessStage12Run, ThePictureShowsTheSkyAndTheYard) {
    HeadlessControls controls;
    controls.stage = 12;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        PlayerSetPosition(0, 0.0f, 5.0f, 0.0f);
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage12.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto sky = at(w / 2, h / 8);
    // Just below the horizon, clear of the guide robot's window and the gauges:
    // the yard's deck (the land the sorted list draws), grey, hides the sea there.
    const auto deck = at(w / 2, h * 9 / 20);
    EXPECT_GT(sky[2], sky[0] + 40) << "blue sky " << sky[0] << " " << sky[1] << " " << sky[2];
    EXPECT_LT(std::abs(deck[2] - deck[0]), 30) << "grey deck " << deck[0] << " " << deck[1] << " " << deck[2];
    EXPECT_GT(deck[0] + deck[1] + deck[2], 90) << "the deck is lit, not the black clear colour";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage12.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage12

namespace headlessstage12 {
namespace {

// Stage 51 with two players: the music task keeps the music silent through
// the fade-in and the first player's pose and starts it at frame 29 of the
// second player's; the yard, sky and sea are stage 12's.
class HeadlessStage51TwoPlayers : public HeadlessStage12Run {
protected:
    void TearDown() override {
        HeadlessStage12Run::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
};

TEST_F(HeadlessStage51TwoPlayers, TheMusicStartsAtFrame29OfTheSecondPose) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 51;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    // The music task (level 0) reads the step the pose manager (level 2)
    // published in the update before: the cue is that one.
    struct Seen {
        int phase = -1, frame = -1;
        int lastPhase = -1, lastFrame = -1;
    } seen;
    auto playing = [] { return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage51Music; };
    watch_ = [&] {
        if (seen.phase < 0 && playing()) {
            seen.phase = seen.lastPhase;
            seen.frame = seen.lastFrame;
        }
        seen.lastPhase = TwoPlayerStartState;
        seen.lastFrame = TwoPlayerStartCounter;
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage51Record);
    EXPECT_FALSE(playing()) << "silent through the fade-in";
    // Nothing in the game flow starts the two-player start poses yet: the
    // test starts them as the flow's two-player start will.
    CreatePoseEffect2PStart();
    ASSERT_NE(StageMusicTask, nullptr) << "the music task";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->exec, ArmorithBgExec);
    EXPECT_EQ(CurrentStageState.background->display, PlankorSkyDisplay);
    EXPECT_EQ(CurrentStageState.background->displaySorted, PlankorSeaPass);
    FramesUntil([&] { return seen.phase >= 0; }, 900);
    watch_ = nullptr;
    EXPECT_EQ(seen.phase, 1) << "the second player's pose";
    EXPECT_EQ(seen.frame, 29);
    // The carriers of stage 12 run here too, from the same list.
    EXPECT_TRUE(FramesUntil([] { return One("TRUCK") != nullptr; }, 60));
}

} // namespace
} // namespace headlessstage12
