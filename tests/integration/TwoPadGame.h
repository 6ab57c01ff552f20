#pragma once
// A headless game played by two on two virtual pads: the second pad attached
// beside the first, the two-player settings of a battle stage, and the
// players' pictures checked screen by screen.
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/HeadlessGame.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace odytest {

class TwoPadGame : public HeadlessGame {
protected:
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Button2(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(pad2Joystick_, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    void Tap2(SDL_GameControllerButton button) {
        Button2(button, true);
        Frames(1);
        Button2(button, false);
        Frames(2);
    }
    // Enters the stage for two with the character on both sides and waits
    // until both players stand in play.
    void EnterForTwo(int stage, int character, bool nullDevice) {
        SDL_VirtualJoystickDesc desc = VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = character;
        HeadlessControls controls;
        controls.stage = stage;
        controls.character = character;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
    }
    // Both players out of their start poses.
    bool PosesOver() {
        CreatePoseEffect2PStart();
        return FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900);
    }
    // A player stood at the point facing the angle, at rest.
    static void Stand(int p, float x, float y, float z, std::int32_t facing) {
        PlayerSetPosition(p, x, y, z);
        PlayerTaskWorks[p]->rotation[1] = facing;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[p])) {
            v->angles[1] = facing;
            v->velocity = {0, 0, 0};
        }
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    ScopedCwd cwd_{SampleRoot()};
};

} // namespace odytest
