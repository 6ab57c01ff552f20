// The input layer on SDL itself: a virtual game controller drives the pad
// records and receives the rumble; pushed key events drive the keyboard.
#include "platform/input/Controllers.h"
#include "platform/input/InputSeams.h"
#include "platform/input/SdlInputBackend.h"
#include "tests/support/VirtualPad.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sdl_input_test {

// Collects the rumble commands in the order SDL delivers them, each as a low and high motor pair.
struct RumbleLog {
    std::vector<std::pair<Uint16, Uint16>> sent;
};

// SDL calls this with the pointer given in the descriptor's userdata, which must therefore be a
// RumbleLog. Returning 0 tells SDL that the rumble succeeded.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<RumbleLog*>(userdata)->sent.emplace_back(low, high);
    return 0;
}

// Runs the input layer on a real SDL that is started and shut down for each test. A test attaches
// its virtual pads, calls Start so that Init finds them, sets buttons or pushes events, and then
// reads a frame into RawPadRecords, where the results are checked.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // InputWay and RawPadRecords are globals that outlive a test, so both are reset to keep
        // one test's input out of the next.
        std::fill(InputWay, InputWay + 4, 1);
        std::memset(RawPadRecords, 0, sizeof RawPadRecords);
    }
    void TearDown() override {
        // The input system goes first, while SDL and the pads it has open still exist; SDL itself
        // is shut down last.
        InputSystem::DestroyInstance();
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        SDL_Quit();
    }

    // Attaches a virtual game controller and returns its joystick index.
    int AttachPad(RumbleLog* log) {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("odyssa test pad");
        desc.userdata = log;
        desc.Rumble = &RecordRumble;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The index is
        // recorded so that TearDown detaches the pad even when a test stops early.
        EXPECT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        return index;
    }
    // Takes an index that AttachPad returned and that is still attached; find must succeed for the
    // erase to be valid. Forgetting the index keeps TearDown from detaching it again.
    void DetachPad(int index) {
        SDL_JoystickDetachVirtual(index);
        attached.erase(std::find(attached.begin(), attached.end(), index));
    }
    // Needs Start first. It returns the very joystick the backend opened for the slot, so values
    // set on it are the ones the manager reads.
    SDL_Joystick* Joystick(int slot) {
        auto* backend = static_cast<Runix::Input::SdlInputBackend*>(system->inputManager->System()->Backend());
        return SDL_GameControllerGetJoystick(backend->SlotController(slot));
    }
    void Start() {
        system = InputSystem::CreateInstance(nullptr);
        system->inputManager->Init(nullptr, nullptr);
    }
    // One frame's input as the game's loop reads it: SDL's event pump (which
    // reads the controllers), then the pads.
    static void Frame() {
        SDL_PumpEvents();
        PcPadRead();
    }
    // Pushing an event does not change SDL's own keyboard state, so these keys reach the game only
    // if the backend follows the events themselves.
    static void PushKey(SDL_Scancode scancode, bool down) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    std::vector<int> attached;
    InputSystem* system = nullptr;
};

TEST_F(SdlInput, VirtualControllerDrivesThePadRecord) {
    RumbleLog log;
    AttachPad(&log);
    Start();
    ASSERT_EQ(system->inputManager->PadCount(), 1);
    SDL_Joystick* joystick = Joystick(0);
    ASSERT_NE(joystick, nullptr);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    // SDL's Y axes grow downwards while the pad record's grow upwards, so the sign flips: -32768
    // becomes 126, and 32767 on the right stick becomes -127.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 32767); // pulled down
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    const RawPadRecord& r = RawPadRecords[0];
    EXPECT_EQ(r.buttons, static_cast<uint32_t>(RawPadA | RawPadLeft | RawPadL | RawPadR));
    // The D-pad sets its button bit and leaves the stick alone, unlike the keyboard's Left key,
    // which moves the stick too.
    EXPECT_EQ(r.stickX, 0);
    EXPECT_EQ(r.stickY, 126); // up is positive
    EXPECT_EQ(r.substickY, -127);
    EXPECT_EQ(r.substickX, -127);
    EXPECT_EQ(r.triggerL, 254);
    EXPECT_EQ(r.triggerR, 255);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    // Only the A bit is looked at, because the D-pad, sticks and trigger set above are still held.
    EXPECT_EQ(RawPadRecords[0].buttons & RawPadA, 0u);
}

// Where SDL's pump leaves the joysticks alone (its automatic update off, or
// joystick events ignored), the pads are still read each frame, pump or not.
TEST_F(SdlInput, ControllerIsReadWhereSdlsPumpDoesNot) {
    RumbleLog log;
    AttachPad(&log);
    Start();
    SDL_Joystick* joystick = Joystick(0);
    ASSERT_NE(joystick, nullptr);
    struct Case {
        const char* autoUpdate;
        int joystickEvents;
    };
    // Each case switches off one of the two things SDL's pump needs to update joysticks and leaves
    // the other on. PcPadRead is called without Frame, so no pump runs before it here.
    for (const Case c : {Case{"0", SDL_ENABLE}, Case{"1", SDL_IGNORE}}) {
        SCOPED_TRACE(c.autoUpdate);
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, c.autoUpdate);
        SDL_JoystickEventState(c.joystickEvents);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
        PcPadRead();
        EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadX));
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 0);
        PcPadRead();
        EXPECT_EQ(RawPadRecords[0].buttons, 0u);
    }
    // The loop uses EXPECT, so these resets are reached even when a check in it fails.
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, VibrationReachesTheControllersRumble) {
    RumbleLog log;
    AttachPad(&log);
    Start();
    Frame();
    PadVibrate(0, 1, 16000, 8000);
    ASSERT_EQ(log.sent.size(), 1u);
    // The levels pass through the pad device, which doubles them: 16000 becomes 32000 for the low
    // motor and 8000 becomes 16000 for the high one.
    EXPECT_EQ(log.sent[0].first, 32000);
    EXPECT_EQ(log.sent[0].second, 16000);
    // The pad is vibrating at this point, so the stop sends one more command with both motors at
    // 0.
    PadVibrate(0, 0, 0, 0);
    ASSERT_EQ(log.sent.size(), 2u);
    EXPECT_EQ(log.sent[1].first, 0);
    EXPECT_EQ(log.sent[1].second, 0);
}

TEST_F(SdlInput, UnpluggedControllerLeavesNoButtonHeldAndComesBack) {
    RumbleLog log;
    int index = AttachPad(&log);
    Start();
    SDL_JoystickSetVirtualButton(Joystick(0), SDL_CONTROLLER_BUTTON_B, 1);
    Frame();
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadB));
    EXPECT_EQ(system->inputManager->PollDeviceChange(), 0);

    // B is still pressed when the pad goes, and no release is ever sent for it; the next frame has
    // to clear the record by itself.
    DetachPad(index);
    Frame();
    EXPECT_EQ(RawPadRecords[0].buttons, 0u);
    EXPECT_EQ(system->inputManager->PadCount(), 0);
    EXPECT_EQ(system->inputManager->PollDeviceChange(), 1);
    EXPECT_EQ(system->inputManager->PollDeviceChange(), 0);

    // Plugged in again: the same device in the same slot serves it.
    AttachPad(&log);
    Frame();
    ASSERT_EQ(system->inputManager->PadCount(), 1);
    // Keyboard, mouse and the one pad: the returning controller took over its old device instead
    // of adding a fourth.
    EXPECT_EQ(system->inputManager->System()->DeviceCount(), 3);
    EXPECT_TRUE(system->inputManager->GetDevice(2).IsConnected());
    // The joystick is fetched again because the controller was opened anew; a pointer from before
    // the unplug would no longer be valid.
    SDL_JoystickSetVirtualButton(Joystick(0), SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadY));
    // The last poll saw no pads, so the return counts as a change.
    EXPECT_EQ(system->inputManager->PollDeviceChange(), 1);
}

// A held pad costs the same every frame: SDL's device list is walked only when
// a device comes or goes, so its controller mapping list stays as it was
// (asking SDL about an attached pad each frame added to that list without end).
TEST_F(SdlInput, HeldControllerLeavesSdlsControllerListAsItWas) {
    RumbleLog log;
    AttachPad(&log);
    Start();
    Frame();
    // Taken after the first frame, so whatever SDL adds while opening the pad is already in the
    // count.
    const int mappings = SDL_GameControllerNumMappings();
    for (int frame = 0; frame < 2000; ++frame) {
        // A flips each frame so that the input keeps changing. The last frame is 1999, an odd
        // number, so A is down at the end, as checked below.
        SDL_JoystickSetVirtualButton(Joystick(0), SDL_CONTROLLER_BUTTON_A, frame & 1);
        Frame();
    }
    EXPECT_EQ(SDL_GameControllerNumMappings(), mappings);
    EXPECT_EQ(system->inputManager->PadCount(), 1);
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadA));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, KeyEventsDriveTheKeyboardRecords) {
    Start();
    PushKey(SDL_SCANCODE_LEFT, true);
    PushKey(SDL_SCANCODE_X, true);
    PushKey(SDL_SCANCODE_KP_DIVIDE, true);
    // The main loop drains the queue before the frame; the keys stay held.
    SDL_Event drained;
    // After this the queue is empty, so the keyboard cannot depend on finding its events there
    // when PcPadRead runs.
    while (SDL_PollEvent(&drained)) {
    }
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadLeft | RawPadA));
    // A key has no travel, so Left sets the direction bit and also pushes the stick all the way to
    // -128. Keypad divide goes to the second record as L with a full trigger.
    EXPECT_EQ(RawPadRecords[0].stickX, -128);
    EXPECT_EQ(RawPadRecords[1].buttons, static_cast<uint32_t>(RawPadL));
    EXPECT_EQ(RawPadRecords[1].triggerL, 255);

    PushKey(SDL_SCANCODE_LEFT, false);
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadA));

    // Losing the focus lets go of every key.
    SDL_Event focus;
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    // No key-up was pushed for X or keypad divide. A key let go while another window has the focus
    // sends no event here, so without this rule it would stay held.
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, 0u);
    EXPECT_EQ(RawPadRecords[1].buttons, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, MouseEventsDriveTheMouse) {
    Start();
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 4;
    e.motion.yrel = -2;
    SDL_PushEvent(&e);
    // Sent twice on purpose: relative motion adds up to 2 * 4 = 8 and 2 * -2 = -4, while the
    // cursor takes the last absolute position, 100 and 50.
    SDL_PushEvent(&e);
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    SDL_PushEvent(&e);
    system->inputManager->Update();
    Runix::Input::MouseDevice& mouse = system->inputManager->GetMouse(0);
    EXPECT_EQ(mouse.GetMotionX(), 8);
    EXPECT_EQ(mouse.GetMotionY(), -4);
    EXPECT_EQ(mouse.GetWheel(), -1);
    // The engine numbers the right button 1, which is not SDL's own number for it.
    EXPECT_TRUE(mouse.IsPressed(1));
    int32_t x = 0, y = 0;
    mouse.GetCursor(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // Motion is counted per frame.
    system->inputManager->Update();
    EXPECT_EQ(mouse.GetMotionX(), 0);
    // No button-up was pushed, so the button carries over into this frame although the motion does
    // not.
    EXPECT_TRUE(mouse.IsHeld(1));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, EventsAfterShutdownReachNoDevice) {
    Start();
    system->inputManager->Shutdown();
    // One key event arrives after Shutdown and one after the instance is gone. Neither may reach a
    // destroyed device, and the Return press must not show up in the keyboard that the second
    // Start creates.
    PushKey(SDL_SCANCODE_RETURN, true);
    InputSystem::DestroyInstance();
    PushKey(SDL_SCANCODE_RETURN, false);
    Start();
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace sdl_input_test
