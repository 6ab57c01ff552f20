// The real application start-up on the sample tree with a virtual game
// controller: the game enters the front end, plays the opening's attract row
// on its first entry, comes back to the title picture, and a START pressed on
// the controller leaves the title for the save-data screen.
#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/config/LaunchConfig.h"
#include "src/FrontEndInternal.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameSeams.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Pad.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace headlesstitle {
namespace {

class HeadlessTitleRun : public ::testing::Test {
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
        desc.name = "title test pad";
        pad_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(pad_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ASSERT_NE(LaunchConfig::GetInstance(), nullptr);
        LaunchConfig::GetInstance()->Load();
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        window_ = SDL_CreateWindow("title", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // A fresh program: no earlier test's front-end visit or play is remembered.
        GameMode = ModeStart;
        GameState = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        NextMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = DirectPlayRequest = 0;
        MenuReturnReason = 0;
        TitleIntroPending = 1;
        AttractIndex = 0;
    }
    void TearDown() override {
        if (started_) AppShutdown();
        if (window_) SDL_DestroyWindow(window_);
        if (joystick_) SDL_JoystickClose(joystick_);
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // Game frames until done(); the modes met on the way are noted.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            SDL_PumpEvents();
            EXPECT_EQ(GameRunFrame(), 0);
            if (modes_.empty() || modes_.back() != GameMode) modes_.push_back(GameMode);
            if (done()) return true;
        }
        return false;
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }

    odytest::TempDir data_;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    int pad_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    std::vector<int> modes_;
};

TEST_F(HeadlessTitleRun, StartUpReachesTheTitleAndStartOnThePadLeavesIt) {
    ASSERT_TRUE(AppInit(window_));
    started_ = true;

    // The first entry plays the opening's attract row (the story of the opening
    // cut scene), then the front end opens on the title with its intro.
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 400));
    EXPECT_NE(std::find(modes_.begin(), modes_.end(), ModeStory), modes_.end());
    EXPECT_EQ(modes_.front(), ModeToFrontEnd);
    EXPECT_EQ(AttractIndex, 1);
    EXPECT_EQ(AlphaTitle.titleAlpha, 1.0f) << "the intro has played";
    EXPECT_EQ(AlphaTitleState.head.loaded, 1);

    // START held for one frame on the controller.
    Button(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId != 0; }, 3));
    Button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(MenuScreenId, 9) << "no save has been read: the save-data screen";
    EXPECT_EQ(AlphaTitleState.head.inputOn, 0);
    // The front end stays, its screens coming next.
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(GameMode, ModeFrontEnd);
    EXPECT_EQ(MenuScreenId, 9);
}

} // namespace
} // namespace headlesstitle
