#pragma once
// The real application start-up in a test, played with a virtual game
// controller: SDL's video and game-controller subsystems, one controller that
// the game reads as a player's pad, the launcher configuration, a hidden
// window, and a fresh program's modes. The test starts the application
// (AppInit) and runs frames; the fixture shuts it down again.
#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/config/LaunchConfig.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameState.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualPad.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace odytest {

class HeadlessAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        // The hidden window never has the focus; the pad still counts.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc = VirtualPadDesc("headless test pad");
        pad_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(pad_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ASSERT_NE(LaunchConfig::GetInstance(), nullptr);
        LaunchConfig::GetInstance()->Load();
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        window_ = SDL_CreateWindow("headless", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // A fresh program: no earlier test's front-end visit or play is remembered.
        GameMode = ModeStart;
        GameState = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        NextMode = 0;
    }
    void TearDown() override {
        if (started_) AppShutdown();
        if (window_) SDL_DestroyWindow(window_);
        if (joystick_) SDL_JoystickClose(joystick_);
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // The application's start-up; false ends the test.
    bool Start(const HeadlessControls& controls = HeadlessControls{}) {
        started_ = AppInit(window_, controls);
        return started_;
    }
    // One game frame, with the pad's events taken in.
    void Frame() {
        SDL_PumpEvents();
        EXPECT_EQ(GameRunFrame(), 0);
        if (modes_.empty() || modes_.back() != GameMode) modes_.push_back(GameMode);
    }
    // Game frames until done(); false when it never came. The modes met on
    // the way are noted.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    // An axis at `amount` of its range (-1..1).
    void Axis(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }

    TempDir data_;
    ScopedCwd cwd_{SampleRoot()};
    int pad_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    std::vector<int> modes_;
};

} // namespace odytest
