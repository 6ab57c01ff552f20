// The real start-up enters the sample stage with the lead as the first
// player: the stage's character load makes the speed family's lead on the
// sample lead's files, the stage puts him on the sample land, and a virtual game
// controller, read through the game's own pad reading, scripts his stick. The
// player core's own run plays the bare player in his place: it stands, runs to
// the right through its blended running rows, brakes and stops, its position
// history written every update and the camera following it.
#include "src/Camera/Camera.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/SampleStage.h"

#include <vector>

namespace headlessplayer {
namespace {

using RunStage = samplestage::Stage;

class HeadlessPlayerRun : public odytest::HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        RunStage::Reset();
        RunStage::playerOnLand = true;
        samplestage::Register();
    }
    void TearDown() override {
        HeadlessGame::TearDown();
        samplestage::Unregister();
        RunStage::Reset();
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    // The left stick pushed right by `amount` (0..1).
    void StickRight(float amount) { Axis(SDL_CONTROLLER_AXIS_LEFTX, amount); }

    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessPlayerRun, TheStartUpMakesTheSpeedFamilysLeadWhoRunsRightAndStopsUnderTheScriptedPad) {
    HeadlessControls controls;
    controls.stage = samplestage::kSampleStageNumber;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    samplestage::Register();  // over the built-in stage 03 that the start-up registered
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && RunStage::frames > 1; }, 600));

    Task* task = PlayerTasks[0];
    ASSERT_NE(task, nullptr);
    CharacterWork* cw = CharacterWorkOf(task);
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->characterId, 0);
    EXPECT_EQ(cw->modelKind, TavikKindLead);
    EXPECT_EQ(cw->motion.linkTable, TavikLeadLinks.data());
    TaskWork* work = task->work;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(work->flags & PlayerStatusGround);
    const float startX = work->position.x;

    StickRight(1.0f);
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_EQ(work->rotation[1] & 0xFFFF, 0) << "faces right";
    EXPECT_GT(work->position.x - startX, 100.0f);
    EXPECT_NEAR(work->position.y, 0.0f, 1e-3f);

    StickRight(0.0f);
    for (int i = 0; i < 240; ++i) Frame();
    EXPECT_FLOAT_EQ(cw->localVelocity.x, 0.0f) << "stopped";
    EXPECT_TRUE(work->flags & PlayerStatusGround);
}

TEST_F(HeadlessPlayerRun, TheBarePlayerStandsRunsRightThroughItsBlendedRowsAndStopsUnderTheScriptedPad) {
    HeadlessControls controls;
    controls.stage = samplestage::kSampleStageNumber;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    samplestage::Register();  // over the built-in stage 03 that the start-up registered
    // The stage loads its characters a few frames after the start: the lead's
    // slot of the loader table plays the bare player by then.
    PlayerHooks.loaders[0] = [](int slot) { BarePlayerLoad(0, slot); };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && RunStage::frames > 1; }, 600));
    ASSERT_TRUE(RunStage::landStarted);

    // The stage's character load made the bare player, on the lead's files.
    Task* task = PlayerTasks[0];
    ASSERT_NE(task, nullptr);
    CharacterWork* cw = CharacterWorkOf(task);
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->characterId, 0);
    EXPECT_EQ(cw->motion.linkTable, BarePlayerLinkRows);
    EXPECT_NE(PlayerModelTable[0].model, nullptr);
    EXPECT_NE(PlayerMotionTable[250].motion, nullptr) << "the common motions";
    TaskWork* work = task->work;
    const CameraView* view = CameraViews[0];
    ASSERT_NE(view, nullptr);

    // Standing where the stage put it.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(work->mode, 0);
    EXPECT_EQ(cw->motion.currentRow, BareRowStand);
    EXPECT_NEAR(work->position.x, RunStage::playerStart[0], 1e-3f);
    EXPECT_NEAR(work->position.y, 0.0f, 1e-3f);
    EXPECT_TRUE(work->flags & PlayerStatusGround);
    const KwVector targetAtRest = view->target;
    // The player was still falling from its first place when the stage put it
    // on the land: the landing may nudge it sideways a little; the run keeps
    // the line it settled on.
    const float settledZ = work->position.z;
    EXPECT_NEAR(settledZ, RunStage::playerStart[2], 0.5f);

    // The stick right: the pad reading turns it into the first player's stick.
    StickRight(1.0f);
    std::vector<int> rows;
    bool blendedBetweenCycles = false;
    float lastX = work->position.x;
    for (int i = 0; i < 150; ++i) {
        Frame();
        ASSERT_GT(StickStrength[0], 0.9f);
        const int row = cw->motion.currentRow;
        if (rows.empty() || rows.back() != row) rows.push_back(row);
        if (cw->motion.playState == 2 && row != BareRowWalk && cw->motion.blend->capturedNodes == 31)
            blendedBetweenCycles = true;
        EXPECT_GE(work->position.x, lastX);
        lastX = work->position.x;
        KwVector newest;
        ASSERT_EQ(PlayerGetHistory(0, 0, &newest, nullptr), 1);
        ASSERT_FLOAT_EQ(newest.x, work->position.x) << "the history's newest entry is this update's position";
    }
    EXPECT_EQ(StickAngle[0], 0u) << "right, in the world";
    EXPECT_EQ(work->mode, 1);
    EXPECT_EQ(work->rotation[1] & 0xFFFF, 0) << "faces right";
    EXPECT_EQ(rows, (std::vector<int>{BareRowWalk, BareRowJog, BareRowRun}));
    EXPECT_TRUE(blendedBetweenCycles);
    EXPECT_GT(cw->localVelocity.x, cw->physics.runSpeed);
    EXPECT_GT(work->position.x - RunStage::playerStart[0], 100.0f);
    EXPECT_NEAR(work->position.z, settledZ, 1e-3f);
    EXPECT_NEAR(work->position.y, 0.0f, 1e-3f);
    // The display placed the body points on the drawn body.
    EXPECT_NEAR(cw->bodyPoints[0].x, work->position.x, 20.0f);
    // The camera went along.
    EXPECT_GT(view->target.x - targetAtRest.x, 80.0f);

    // The stick let go: the player brakes and stops.
    StickRight(0.0f);
    rows.clear();
    for (int i = 0; i < 120; ++i) {
        Frame();
        const int row = cw->motion.currentRow;
        if (rows.empty() || rows.back() != row) rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<int>{BareRowBrake, BareRowStand}));
    EXPECT_EQ(work->mode, 0);
    EXPECT_FLOAT_EQ(cw->localVelocity.x, 0.0f);
    const float stopped = work->position.x;
    Frame();
    EXPECT_FLOAT_EQ(work->position.x, stopped);
    KwVector before;
    ASSERT_EQ(PlayerGetHistory(0, 150, &before, nullptr), 1);
    EXPECT_LT(before.x, stopped - 50.0f);
    EXPECT_NEAR(view->target.x, stopped, 60.0f) << "the camera looks at the stopped player";

    // Leaving the stage ends the player: its slot and its own files' slots empty.
    RunStage::requestAt = RunStage::frames + 1;
    RunStage::requestValue = EndGameOver;
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd; }, 2000));
    EXPECT_EQ(PlayerTasks[0], nullptr);
    EXPECT_EQ(PlayerModelTable[0].model, nullptr);
}

// A shut-down in the middle of play lets go of the pause pictures the stage
// loaded while the device that made them is still up, so a later start-up in
// the same run does not lose them.
TEST_F(HeadlessPlayerRun, AShutDownDuringPlayReleasesThePausePictures) {
    HeadlessControls controls;
    controls.stage = samplestage::kSampleStageNumber;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    samplestage::Register();  // over the built-in stage 03 that the start-up registered
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && RunStage::frames > 1; }, 600));
    EXPECT_EQ(PauseScreenReady, 1u) << "the stage loaded the message box";
    AppShutdown();
    started_ = false;
    EXPECT_EQ(PauseScreenReady, 0u);
}

} // namespace
} // namespace headlessplayer
