// The real start-up enters the sample stage with the lead as the first
// player: the stage's character load makes the bare player on the sample
// lead's files, the stage puts it on the sample land, and a virtual game
// controller, read through the game's own pad reading, scripts its stick. It
// stands, runs to the right through its blended running rows, brakes and stops,
// its position history written every update and the camera following it.
#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/config/LaunchConfig.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Pad.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace headlessplayer {
namespace {

using RunStage = samplestage::Stage;

class HeadlessPlayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        // The hidden window never has the focus; the pad still counts.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "player test pad";
        pad_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(pad_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ASSERT_NE(LaunchConfig::GetInstance(), nullptr);
        LaunchConfig::GetInstance()->Load();
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        window_ = SDL_CreateWindow("player", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // A fresh program that has not played.
        GameMode = ModeStart;
        GameState = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        NextMode = 0;
        RunStage::Reset();
        RunStage::playerOnLand = true;
        samplestage::Register();
    }
    void TearDown() override {
        if (started_) AppShutdown();
        samplestage::Unregister();
        RunStage::Reset();
        if (window_) SDL_DestroyWindow(window_);
        if (joystick_) SDL_JoystickClose(joystick_);
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // Game frames until done(); false when it never came.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    void Frame() {
        SDL_PumpEvents();
        EXPECT_EQ(GameRunFrame(), 0);
    }
    // The left stick pushed right by `amount` (0..1).
    void StickRight(float amount) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }

    odytest::TempDir data_;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    int pad_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
};

TEST_F(HeadlessPlayerRun, TheBarePlayerStandsRunsRightThroughItsBlendedRowsAndStopsUnderTheScriptedPad) {
    HeadlessControls controls;
    controls.nullDevice = true;
    controls.stage = samplestage::kSampleStageNumber;
    ASSERT_TRUE(AppInit(window_, controls));
    started_ = true;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && RunStage::frames > 1; }, 600));
    ASSERT_TRUE(RunStage::landStarted);

    // The stage's character load made the lead as a bare player, on the lead's files.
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
    EXPECT_NEAR(work->position.z, RunStage::playerStart[2], 1e-3f);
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
}

} // namespace
} // namespace headlessplayer
