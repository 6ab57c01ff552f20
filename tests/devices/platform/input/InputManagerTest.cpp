// The engine input manager over scripted devices.
#include "platform/input/InputManager.h"
#include "tests/support/ScriptedInputBackend.h"

#include <gtest/gtest.h>

namespace input_manager_test {
using namespace Runix::Input;
using odytest::ScriptedInputBackend;

namespace {

// Bundles a manager with the scripted backend under it. The manager takes ownership of the
// backend, while script stays as a plain pointer through which a test changes the devices between
// calls; use it only while the manager holds that backend.
struct ManagerWithScript {
    ScriptedInputBackend* script;
    std::unique_ptr<InputManager> manager;
    // setup runs before the manager is built, so what it plugs in is already there at the first
    // Init. It is a plain function pointer, so the lambdas passed here cannot capture. Null keeps
    // the backend's defaults.
    explicit ManagerWithScript(void (*setup)(ScriptedInputBackend&) = nullptr) {
        auto backend = std::make_unique<ScriptedInputBackend>();
        // Has to come before the move below, which leaves backend empty.
        script = backend.get();
        if (setup) setup(*script);
        manager = std::make_unique<InputManager>(std::move(backend));
    }
};

} // namespace

// Slots 0 and 2 are plugged with a gap between them. The pads still take consecutive places 2 and
// 3 in the device list, and pad index 1 is the device for slot 2: list place, pad index and slot
// are three different numbers.
TEST(InputManager, DeviceListIsKeyboardMouseThenPadsInSlotOrder) {
    ManagerWithScript m([](ScriptedInputBackend& s) {
        s.Plug(0);
        s.Plug(2);
    });
    m.manager->Init(nullptr, nullptr);
    EXPECT_TRUE(m.manager->GetDevice(0).IsKeyboard());
    EXPECT_TRUE(m.manager->GetDevice(1).IsMouse());
    EXPECT_TRUE(m.manager->GetDevice(2).IsPad());
    EXPECT_TRUE(m.manager->GetDevice(3).IsPad());
    EXPECT_EQ(m.manager->GetDevice(4).ordinal, -1);
    // Compares addresses, so a lookup past the end has to return the one shared null object and
    // not just something that looks like it.
    EXPECT_EQ(&m.manager->GetDevice(4), &NullDevice());
    // The cast is unchecked. It holds because two pads are plugged, so index 1 is a real GamePad.
    auto& second = static_cast<GamePad&>(m.manager->GetPad(1));
    EXPECT_EQ(second.Slot(), 2);
    EXPECT_EQ(second.ordinal, 3);
    EXPECT_EQ(m.manager->PadCount(), 2);
    EXPECT_TRUE(m.manager->IsKeyboardConnected());
    EXPECT_TRUE(m.manager->IsMouseConnected());
}

// A pad is plugged, but the backend refuses to open. Init then leaves no devices at all, not even
// keyboard and mouse, and Update and PollDeviceChange must still be callable.
TEST(InputManager, WithoutAnInputServiceEveryLookupIsANullObject) {
    ManagerWithScript m([](ScriptedInputBackend& s) {
        s.openOk = false;
        s.Plug(0);
    });
    m.manager->Init(nullptr, nullptr);
    m.manager->Update();
    EXPECT_EQ(&m.manager->GetDevice(0), &NullDevice());
    EXPECT_EQ(&m.manager->GetKeyboard(0), &NullKeyboard());
    EXPECT_EQ(&m.manager->GetMouse(0), &NullMouse());
    EXPECT_EQ(&m.manager->GetPad(0), &NullPad());
    EXPECT_EQ(m.manager->PadCount(), 0);
    EXPECT_EQ(m.manager->PollDeviceChange(), 0);
}

TEST(InputManager, NullObjectsAnswerTheirKindAndNothingElse) {
    EXPECT_FALSE(NullDevice().IsKeyboard() || NullDevice().IsMouse() || NullDevice().IsPad());
    EXPECT_TRUE(NullKeyboard().IsKeyboard());
    EXPECT_FALSE(NullKeyboard().IsPad());
    EXPECT_TRUE(NullMouse().IsMouse());
    EXPECT_TRUE(NullPad().IsPad());
    // IsPad is true for the null pad as well, so it does not prove that a real controller is
    // behind the reference; IsGamepad and IsConnected are both false here.
    EXPECT_FALSE(NullPad().IsGamepad());
    // The casts give the braced list a single element type, Device*, which the loop needs to
    // deduce it.
    for (Device* d : {&NullDevice(), static_cast<Device*>(&NullKeyboard()), static_cast<Device*>(&NullMouse()),
                      static_cast<Device*>(&NullPad())}) {
        EXPECT_EQ(d->ordinal, -1);
        EXPECT_FALSE(d->IsConnected());
        EXPECT_FALSE(d->IsDown(0) || d->IsPressed(0) || d->IsHeld(0) || d->IsReleased(0));
        // Up is the resting state, so this is the one key query that a null object answers with
        // true.
        EXPECT_TRUE(d->IsUp(0));
    }
    EXPECT_EQ(NullPad().GetAnalog(38), 0.0f);
    EXPECT_EQ(NullPad().GetStick(78).x, 0.0f);
    EXPECT_FALSE(NullPad().Vibrate(100, 100));
    EXPECT_EQ(NullMouse().GetMotionX(), 0);
    // Starting from 1 shows that the call writes zeros to its outputs instead of leaving them
    // untouched.
    float rx = 1, ry = 1;
    NullMouse().GetCursorRatio(rx, ry);
    EXPECT_EQ(rx, 0.0f);
    KeyEvent e;
    EXPECT_FALSE(NullKeyboard().PopKeyEvent(e));
}

// Key state comes from comparing the latest Update with the one before: up then down is pressed,
// down twice is held, down then up is released. Each Update counts as one poll, so an extra call
// here would change the expected answers.
TEST(InputManager, PressedHeldReleasedFollowTwoPolls) {
    ManagerWithScript m([](ScriptedInputBackend& s) { s.Plug(0); });
    m.manager->Init(nullptr, nullptr);
    Device& keyboard = m.manager->GetDevice(0);
    Device& pad = m.manager->GetDevice(2);

    m.script->Key(27, true);
    m.script->pads[0].buttons = PadRawA;
    m.manager->Update();
    EXPECT_TRUE(keyboard.IsPressed(27));
    EXPECT_FALSE(keyboard.IsHeld(27));
    EXPECT_TRUE(pad.IsPressed(PadElementA));

    m.manager->Update();
    EXPECT_FALSE(keyboard.IsPressed(27));
    EXPECT_TRUE(keyboard.IsHeld(27));
    EXPECT_TRUE(pad.IsHeld(PadElementA));

    m.script->Key(27, false);
    m.script->pads[0].buttons = 0;
    m.manager->Update();
    EXPECT_TRUE(keyboard.IsReleased(27));
    // Released names the change and up names the level, so both are true in the frame after a key
    // is let go.
    EXPECT_TRUE(keyboard.IsUp(27));
    EXPECT_TRUE(pad.IsReleased(PadElementA));

    // Codes outside the key table are never down.
    m.script->keys[0] = 0x80;
    m.manager->Update();
    // KeyCodeScanCode gives 0 for codes outside the table, so key byte 0 was marked down first: a
    // lookup that went on to read it would answer true. 144 is one past the last code, 143.
    EXPECT_FALSE(keyboard.IsDown(-1));
    EXPECT_FALSE(keyboard.IsDown(144));

    // A failed read leaves all keys up for that frame.
    m.script->Key(27, true);
    m.script->keyboardReadOk = false;
    m.manager->Update();
    EXPECT_FALSE(keyboard.IsDown(27));
    // A failed read is not a disconnect; the keyboard stays connected and only its keys are
    // dropped.
    EXPECT_TRUE(keyboard.IsConnected());
}

TEST(InputManager, PollDeviceChangeComparesOnlyThePadCount) {
    ManagerWithScript m([](ScriptedInputBackend& s) {
        s.Plug(0);
        s.Plug(1);
    });
    m.manager->Init(nullptr, nullptr);
    EXPECT_EQ(m.manager->PollDeviceChange(), 0);
    m.script->Unplug(1);
    // No Update runs in between, so the poll itself has to notice the new count. It also remembers
    // it, which is why the same change is not reported a second time.
    EXPECT_EQ(m.manager->PollDeviceChange(), 1);
    EXPECT_EQ(m.manager->PollDeviceChange(), 0);
    // One pad for another in a different slot: same count, unnoticed.
    m.script->Unplug(0);
    m.script->Plug(3);
    // The count goes from 1 to 0 and back to 1 between two polls. A poll between the two steps
    // would have reported both.
    EXPECT_EQ(m.manager->PollDeviceChange(), 0);
}

TEST(InputManager, HotPlugKeepsOrdinalsAndServesNewPads) {
    ManagerWithScript m([](ScriptedInputBackend& s) { s.Plug(0); });
    m.manager->Init(nullptr, nullptr);
    // This reference is kept across the unplug and the replug, so the pad's device must stay in
    // place while it is disconnected.
    Device& pad = m.manager->GetDevice(2);

    // B is set before the unplug, so the check below shows that a disconnected pad reports no
    // buttons even if its last state had one down.
    m.script->pads[0].buttons = PadRawB;
    m.script->Unplug(0);
    m.manager->Update();
    EXPECT_FALSE(pad.IsConnected());
    EXPECT_FALSE(pad.IsDown(PadElementB));
    EXPECT_EQ(m.manager->PadCount(), 0);

    // Back in its old slot: the same device works again.
    m.script->Plug(0, m.script->pads[0]);
    // One Update both reconnects the pad and reads it: B came back with the slot's old state and
    // is down at once.
    m.manager->Update();
    EXPECT_TRUE(pad.IsConnected());
    EXPECT_TRUE(pad.IsDown(PadElementB));

    // A pad in a new slot is appended after every existing device.
    m.script->Plug(1);
    m.script->pads[1].buttons = PadRawY;
    m.manager->Update();
    // Stops the test before the unchecked cast below if the new pad is not at place 3, after
    // keyboard, mouse and the first pad.
    ASSERT_TRUE(m.manager->GetDevice(3).IsPad());
    EXPECT_EQ(static_cast<GamePad&>(m.manager->GetDevice(3)).Slot(), 1);
    EXPECT_EQ(m.manager->PadCount(), 2);
    // The first Update is only relied on to add the device; its buttons are asked for after this
    // second one.
    m.manager->Update();
    EXPECT_TRUE(m.manager->GetDevice(3).IsDown(PadElementY));
}

TEST(InputManager, InitTwiceRebuildsAndShutdownReleases) {
    ManagerWithScript m([](ScriptedInputBackend& s) { s.Plug(0); });
    m.manager->Init(nullptr, nullptr);
    m.script->Plug(1);
    // Init without a Shutdown before it builds the list again, so the pad plugged in since the
    // first Init appears at place 3 with no Update.
    m.manager->Init(nullptr, nullptr);
    EXPECT_TRUE(m.manager->GetDevice(3).IsPad());
    // The manager object outlives its devices: after Shutdown lookups still work and give the null
    // objects.
    m.manager->Shutdown();
    EXPECT_FALSE(m.manager->IsInitialised());
    EXPECT_EQ(&m.manager->GetDevice(0), &NullDevice());
    EXPECT_EQ(m.manager->PadCount(), 0);
}

TEST(InputManager, PadMotorsTakeTwiceTheLevelCapped) {
    ManagerWithScript m([](ScriptedInputBackend& s) { s.Plug(0); });
    m.manager->Init(nullptr, nullptr);
    auto& pad = static_cast<GamePad&>(m.manager->GetPad(0));

    EXPECT_FALSE(pad.StopVibration()); // not vibrating: nothing is sent
    EXPECT_TRUE(m.script->vibrations.empty());

    EXPECT_TRUE(pad.Vibrate(1000, 2000));
    // A level of -1 leaves that motor as it was. Left stays at 2000 from the call before, and
    // right becomes 2 * 20000 = 40000.
    EXPECT_TRUE(pad.Vibrate(-1, 20000));
    EXPECT_EQ(pad.LeftMotor(), 2000);
    EXPECT_EQ(pad.RightMotor(), 40000);
    // Twice 40000 is 80000, which is capped at 65535, the largest 16-bit motor value.
    EXPECT_TRUE(pad.Vibrate(40000, -1));
    EXPECT_EQ(pad.LeftMotor(), 65535);
    EXPECT_EQ(pad.RightMotor(), 40000);
    EXPECT_TRUE(pad.StopVibration());
    // Three Vibrate calls and one stop make four sends; the stop on the idle pad added none. Each
    // send carries both motors, so entry 1 still has left at 2000 although only right was given.
    ASSERT_EQ(m.script->vibrations.size(), 4u);
    EXPECT_EQ(m.script->vibrations[1].left, 2000);
    EXPECT_EQ(m.script->vibrations[1].right, 40000);
    EXPECT_EQ(m.script->vibrations[3].left, 0);
    EXPECT_EQ(m.script->vibrations[3].right, 0);

    m.script->vibrationOk = false;
    EXPECT_FALSE(pad.Vibrate(10, 10));
}

TEST(InputManager, MouseMotionButtonsAndCursor) {
    ManagerWithScript m;
    m.manager->Init(nullptr, nullptr);
    MouseDevice& mouse = m.manager->GetMouse(0);
    m.script->mouse.x = 5;
    m.script->mouse.y = -3;
    m.script->mouse.wheel = 1;
    m.script->mouse.buttons[1] = 0x80;
    m.script->cursorX = 160;
    m.script->cursorY = 120;
    m.script->width = 640;
    m.script->height = 480;
    m.manager->Update();
    EXPECT_EQ(mouse.GetMotionX(), 5);
    EXPECT_EQ(mouse.GetMotionY(), -3);
    EXPECT_EQ(mouse.GetWheel(), 1);
    EXPECT_TRUE(mouse.IsPressed(1));
    EXPECT_FALSE(mouse.IsDown(0));
    EXPECT_FALSE(mouse.IsDown(4));
    int32_t x = 0, y = 0;
    mouse.GetCursor(x, y);
    EXPECT_EQ(x, 160);
    float rx = 0, ry = 0;
    mouse.GetCursorRatio(rx, ry);
    // 160 / 640 and 120 / 480 both give 0.25: the cursor position as a share of the window size.
    EXPECT_FLOAT_EQ(rx, 0.25f);
    EXPECT_FLOAT_EQ(ry, 0.25f);
    EXPECT_EQ(&m.manager->GetMouse(1), &NullMouse());
}

TEST(InputManager, KeyEventRingAgesAndDropsTheOldest) {
    ManagerWithScript m;
    m.manager->Init(nullptr, nullptr);
    KeyboardDevice& keyboard = m.manager->GetKeyboard(0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LSHIFT;
    // The event can be popped straight away, with no Update in between. Its SDL scancode is turned
    // into the engine's key code, 27 for Return, and the left shift modifier into KeyEventShift.
    m.manager->OnWindowMessage(e);
    KeyEvent out;
    ASSERT_TRUE(keyboard.PopKeyEvent(out));
    EXPECT_EQ(out.code, 27u);
    EXPECT_EQ(out.flags, static_cast<uint32_t>(KeyEventDown | KeyEventShift));
    EXPECT_FALSE(keyboard.PopKeyEvent(out));

    // 40 events into a ring of 31: the oldest are gone.
    for (int i = 0; i < 40; ++i) {
        e.key.keysym.scancode = i % 2 ? SDL_SCANCODE_A : SDL_SCANCODE_B;
        m.manager->OnWindowMessage(e);
    }
    int count = 0;
    while (keyboard.PopKeyEvent(out)) ++count;
    // Pushing never fails when the ring is full; 40 - 31 = 9 events were overwritten. The loop
    // above also empties the ring for the ageing checks below.
    EXPECT_EQ(count, 31);

    // An event lives four updates.
    e.type = SDL_KEYUP;
    m.manager->OnWindowMessage(e);
    for (int i = 0; i < 3; ++i) m.manager->Update();
    EXPECT_TRUE(keyboard.PopKeyEvent(out));
    // Masked because e still carries the shift modifier set earlier, so the flags hold more than
    // KeyEventUp.
    EXPECT_EQ(out.flags & KeyEventUp, static_cast<uint32_t>(KeyEventUp));
    m.manager->OnWindowMessage(e);
    // One Update more than above, and the unread event is gone.
    for (int i = 0; i < 4; ++i) m.manager->Update();
    EXPECT_FALSE(keyboard.PopKeyEvent(out));
}

} // namespace input_manager_test
