#pragma once
// The real application started headless in a hidden window with a virtual game
// controller, from the state of a fresh program: the integration tests run its
// frames and press the controller's buttons. The working folder (the resource
// tree the game reads) is the test's to set before Start().
#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/config/LaunchConfig.h"
#include "graphics/rendercore/GlRenderDevice.h"
#include "src/FrontEnd.h"
#include "src/FrontEndInternal.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualPad.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace odytest {

class HeadlessGame : public ::testing::Test {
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
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        window_ = SDL_CreateWindow("headless", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // SDL has loaded the GL driver for the window: sanitizer builds keep it
        // mapped, so that its own leak at exit is known by name.
        Runix::RenderCore::KeepGlDriverMapped();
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
        // A stage quit in the middle never ran its end, which lets go of its
        // table of hunt hints: the next run's hunt would filter its hiding
        // places through that stage's rows.
        CurrentHintTable = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        if (joystick_) SDL_JoystickClose(joystick_);
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // The launcher's settings of the working folder read, the game started
    // (with the headless controls given: a stage to enter, the null device).
    void Start(const HeadlessControls& controls = HeadlessControls{}) {
        ASSERT_NE(LaunchConfig::GetInstance(), nullptr);
        LaunchConfig::GetInstance()->Load();
        ASSERT_TRUE(AppInit(window_, controls));
        started_ = true;
    }
    // The picture of the next frame written into `folder`, and kept for a look
    // when ODYSSA2_KEEP_PICTURES names a folder; its path.
    std::string Shot(const std::filesystem::path& folder, const char* name) {
        const std::string path = (folder / name).string();
        ScreenshotRequestPath = path;
        FramesUntil([] { return false; }, 1);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Game frames until done(); watch_ sees every frame.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            SDL_PumpEvents();
            const UnseenPixels unseen;
            EXPECT_EQ(GameRunFrame(), 0);
            if (watch_) watch_();
            if (done()) return true;
        }
        return false;
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    // An axis at `amount` of its range (-1..1), held until it is set again.
    void Axis(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    // A button held for one frame and let go for two.
    void Tap(SDL_GameControllerButton button) {
        Button(button, true);
        FramesUntil([] { return false; }, 1);
        Button(button, false);
        FramesUntil([] { return false; }, 2);
    }

    // A frame that takes no picture is drawn in full through the game and the
    // device, but the software GL driver skips its pixels (rasterizer discard):
    // nothing reads them, the game never reads pixels back, and a picture's
    // frame clears and draws everything anew. Most of a long run's time was the
    // driver filling pixels of frames nobody looked at. With
    // ODYSSA2_DRAW_EVERY_FRAME set every frame is drawn, for a comparison.
    class UnseenPixels {
    public:
        UnseenPixels()
            : on_(ScreenshotRequestPath.empty() && SDL_GL_GetCurrentContext() != nullptr &&
                  !std::getenv("ODYSSA2_DRAW_EVERY_FRAME")) {
            if (on_) glEnable(GL_RASTERIZER_DISCARD);
        }
        ~UnseenPixels() {
            if (on_) glDisable(GL_RASTERIZER_DISCARD);
        }
        UnseenPixels(const UnseenPixels&) = delete;
        UnseenPixels& operator=(const UnseenPixels&) = delete;

    private:
        bool on_;
    };

    TempDir data_;
    int pad_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    std::function<void()> watch_;
};

} // namespace odytest
