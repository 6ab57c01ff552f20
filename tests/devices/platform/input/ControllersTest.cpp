// Controllers, raw pad records and vibration over scripted devices.
#include "platform/input/Controllers.h"
#include "platform/input/InputSeams.h"
#include "tests/support/ScriptedInputBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace controllers_test {

using Runix::Input::PadRawState;
using odytest::ScriptedInputBackend;

// Time in milliseconds, moved by the tests instead of passing, so vibration timeouts can be hit
// exactly. It is global because the clock is installed as a plain function pointer.
double gFakeNowMs = 0.0;
double FakeClock() { return gFakeNowMs; }

// Builds an input system over a scripted backend. An InputWay entry of 1 asks for a pad and 0 for
// the keyboard; the fixture resets all four to 1, along with the raw records and the port
// exchange, because they outlive the input system.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeNowMs = 1000.0;
        SetInputClock(&FakeClock);
        std::fill(InputWay, InputWay + 4, 1);
        std::memset(RawPadRecords, 0, sizeof RawPadRecords);
        PlayerPortCount = 0;
    }
    void TearDown() override {
        // The input system goes first, while the fake clock is still installed.
        InputSystem::DestroyInstance();
        SetInputClock(nullptr);
        std::fill(InputWay, InputWay + 4, 1);
        PlayerPortCount = 0;
    }
    // Starts the input system over a script: the keyboard and the pads of the
    // given slots.
    void Start(std::initializer_list<int> padSlots) {
        auto backend = std::make_unique<ScriptedInputBackend>();
        // The raw pointer is taken before ownership moves to the input system. It is valid only as
        // long as that system keeps the backend, so a later Start has to set it anew.
        script = backend.get();
        for (int slot : padSlots) script->Plug(slot);
        system = InputSystem::CreateInstance(std::move(backend));
        system->inputManager->Init(nullptr, nullptr);
    }
    // Polls all ports, then returns a reference into the global records; the next poll changes
    // what it refers to.
    const RawPadRecord& Read(int port) {
        EXPECT_EQ(PcPadRead(), 0);
        return RawPadRecords[port];
    }

    ScriptedInputBackend* script = nullptr;
    InputSystem* system = nullptr;
};

// The button bits report both of two opposite keys, while the stick takes one: left and right
// together give 0x0003 but a stick of 127. The stick range is uneven, -128 to 127, and a trigger
// key gives the full 255. Each row is also a check that one player's keys stay out of the other's
// port.
TEST_F(Controllers, KeyboardPortsUseTheirOwnKeySlots) {
    Start({});
    struct Case {
        const char* what;
        std::initializer_list<int32_t> keys;
        int port;
        uint32_t buttons;
        int32_t stickX, stickY, triggerL, triggerR;
    };
    const Case cases[] = {
        {"left and right: right wins", {122, 123}, 0, 0x0003, 127, 0, 0, 0},
        {"down and up: up wins", {125, 120}, 0, 0x000C, 0, 127, 0, 0},
        {"left alone", {122}, 0, 0x0001, -128, 0, 0, 0},
        {"down alone", {125}, 0, 0x0004, 0, -128, 0, 0},
        {"face keys and start", {44, 43, 30, 29, 27}, 0, 0x1F00, 0, 0, 0, 0},
        {"Q and W are the triggers", {15, 16}, 0, 0x0060, 0, 0, 255, 255},
        {"keypad / is player 2's left trigger", {115}, 1, 0x0040, 0, 0, 255, 0},
        {"Q does not reach port 1", {15}, 1, 0, 0, 0, 0, 0},
        {"keypad 8 and Enter on port 1", {71, 105}, 1, 0x1008, 0, 127, 0, 0},
        {"keypad keys do not reach port 0", {71, 81}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases the keys of the previous row, which would otherwise add their bits to this one.
        std::memset(script->keys, 0, sizeof script->keys);
        for (int32_t k : c.keys) script->Key(k, true);
        const RawPadRecord& r = Read(c.port);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.stickX, c.stickX);
        EXPECT_EQ(r.stickY, c.stickY);
        EXPECT_EQ(r.triggerL, c.triggerL);
        EXPECT_EQ(r.triggerR, c.triggerR);
    }
    // Ports 2 and 3 have no keyboard: idle records.
    EXPECT_EQ(RawPadRecords[2].buttons, 0u);
}

// The table is read at each poll, so a changed binding takes effect at once. Entry 5 is port 0's A
// button; an unusable key number there counts as released and must not be used as an index.
TEST_F(Controllers, KeyRecordsFollowTheBindingsInUse) {
    Start({});
    KeyTable[5].key = 37;  // A on L, as the launcher may bind it
    script->Key(44, true); // X: the default A key, no longer bound
    EXPECT_EQ(Read(0).buttons, 0u);
    script->Key(37, true);
    EXPECT_EQ(Read(0).buttons, static_cast<uint32_t>(RawPadA));
    KeyTable[5].key = -1; // no key: never down
    EXPECT_EQ(Read(0).buttons, 0u);
    KeyTable[5].key = 500; // outside the key table: never down
    EXPECT_EQ(Read(0).buttons, 0u);
    // A new input system starts from the default table again.
    Start({});
    script->Key(44, true);
    EXPECT_EQ(Read(0).buttons, static_cast<uint32_t>(RawPadA));
}

// The second stick doubles as the triggers. Fully left gives substickX -127, the L bit 0x0040 and
// triggerL 254, twice the deflection; fully right gives 126, the R bit 0x0020 and 252. A real
// trigger sets its button bit only when pressed far enough: the left one does at 152, the right
// one does not at 127.
TEST_F(Controllers, PadRecordFromSticksTriggersAndButtons) {
    Start({0});
    struct Case {
        const char* what;
        PadRawState pad;
        uint32_t buttons;
        int32_t stickX, stickY, substickX, substickY, triggerL, triggerR;
    };
    // Starts from an idle pad and lets the row change just the fields it is about.
    auto pad = [](auto fill) {
        PadRawState s;
        fill(s);
        return s;
    };
    const Case cases[] = {
        {"idle", {}, 0, 0, 0, 0, 0, 0, 0},
        {"second stick fully left", pad([](PadRawState& s) { s.thumbRX = -32768; }), 0x0040, 0, 0, -127, 0, 254, 0},
        {"second stick fully right", pad([](PadRawState& s) { s.thumbRX = 32767; }), 0x0020, 0, 0, 126, 0, 0, 252},
        {"main stick up and left", pad([](PadRawState& s) { s.thumbLX = -32768; s.thumbLY = 32767; }),
         0, -127, 126, 0, 0, 0, 0},
        {"second stick down", pad([](PadRawState& s) { s.thumbRY = -32768; }), 0, 0, 0, 0, -127, 0, 0},
        {"left trigger at 0.6", pad([](PadRawState& s) { s.leftTrigger = 163; }), 0x0040, 0, 0, 0, 0, 152, 0},
        {"right trigger at 0.5", pad([](PadRawState& s) { s.rightTrigger = 140; }), 0, 0, 0, 0, 0, 0, 127},
        {"buttons", pad([](PadRawState& s) {
             // The sum is 0x1000 for start, 0x0F00 for the four face buttons, 0x0008 for up and
             // 0x0001 for left. Unlike the keyboard's direction keys, the d-pad leaves the stick
             // values at 0.
             s.buttons = Runix::Input::PadRawA | Runix::Input::PadRawB | Runix::Input::PadRawX |
                         Runix::Input::PadRawY | Runix::Input::PadRawStart | Runix::Input::PadRawDpadLeft |
                         Runix::Input::PadRawDpadUp;
         }),
         0x1F09, 0, 0, 0, 0, 0, 0},
        {"shoulders and back map to nothing", pad([](PadRawState& s) {
             s.buttons = Runix::Input::PadRawLeftShoulder | Runix::Input::PadRawRightShoulder |
                         Runix::Input::PadRawBack;
         }),
         0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script->pads[0] = c.pad;
        const RawPadRecord& r = Read(0);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.stickX, c.stickX);
        EXPECT_EQ(r.stickY, c.stickY);
        EXPECT_EQ(r.substickX, c.substickX);
        EXPECT_EQ(r.substickY, c.substickY);
        EXPECT_EQ(r.triggerL, c.triggerL);
        EXPECT_EQ(r.triggerR, c.triggerR);
    }
}

TEST_F(Controllers, PadsGoToPadPortsInOrderAndTheKeyboardFillsIn) {
    Start({0, 1});
    script->pads[0].buttons = Runix::Input::PadRawA;
    script->pads[1].buttons = Runix::Input::PadRawB;
    // Port 1 is served by the second pad, so this key must not show up in its record.
    script->Key(71, true); // player 2's up
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, static_cast<uint32_t>(RawPadA));
    EXPECT_EQ(RawPadRecords[1].buttons, static_cast<uint32_t>(RawPadB));

    // Port 0 on the keyboard: the first pad moves to port 1.
    InputWay[0] = 0;
    PcPadRead();
    EXPECT_EQ(RawPadRecords[0].buttons, 0u);
    EXPECT_EQ(RawPadRecords[1].buttons, static_cast<uint32_t>(RawPadA));
    EXPECT_EQ(RawPadRecords[2].buttons, static_cast<uint32_t>(RawPadB));
}

// Fills the records first, so that a value left over after unplugging would be noticed. Stick
// right also sets the R bit, which is why port 2 reads A and R together.
TEST_F(Controllers, RecordsOfPortsNoDeviceServesAreCleared) {
    Start({0, 1, 2});
    for (int slot = 0; slot < 3; ++slot) {
        script->pads[slot].buttons = Runix::Input::PadRawA;
        script->pads[slot].thumbRX = 32767;
    }
    PcPadRead();
    EXPECT_EQ(RawPadRecords[2].buttons, static_cast<uint32_t>(RawPadA | RawPadR));
    EXPECT_EQ(RawPadRecords[0].substickX, 126);

    // All pads unplugged: port 2 has nothing, ports 0 and 1 fall back to the
    // keyboard; no button or second-stick value stays behind.
    for (int slot = 0; slot < 3; ++slot) script->Unplug(slot);
    PcPadRead();
    for (int port = 0; port < 4; ++port) {
        SCOPED_TRACE(port);
        EXPECT_EQ(RawPadRecords[port].buttons, 0u);
        EXPECT_EQ(RawPadRecords[port].substickX, 0);
        EXPECT_EQ(RawPadRecords[port].triggerR, 0);
        EXPECT_EQ(RawPadRecords[port].error, 0);
    }
}

// The port number is not the pad slot: with port 0 on the keyboard, port 1 is driven by slot 0,
// and the motors of slot 0 must run.
TEST_F(Controllers, VibrationReachesThePadThatDrivesThePort) {
    // Port 0 on the keyboard, port 1 on the only pad.
    Start({0});
    InputWay[0] = 0;
    script->pads[0].buttons = Runix::Input::PadRawA;
    PcPadRead();
    EXPECT_EQ(RawPadRecords[1].buttons, static_cast<uint32_t>(RawPadA));

    // Mode 1 starts the motors and doubles both levels, 16000 to 32000 and 8000 to 16000. Mode 2,
    // used below, stops them.
    PadVibrate(1, 1, 16000, 8000);
    ASSERT_EQ(script->vibrations.size(), 1u);
    EXPECT_EQ(script->vibrations[0].slot, 0);
    EXPECT_EQ(script->vibrations[0].left, 32000);
    EXPECT_EQ(script->vibrations[0].right, 16000);
    EXPECT_EQ(PortPadController(1), VibrationPortController(1));

    PadVibrate(0, 1, 16000, 8000); // the keyboard port has no pad
    PadVibrate(1, 3, 16000, 8000); // unknown mode
    EXPECT_EQ(script->vibrations.size(), 1u);
    PadVibrate(1, 2, 0, 0);
    ASSERT_EQ(script->vibrations.size(), 2u);
    EXPECT_EQ(script->vibrations[1].left, 0);
}

// Two settings can exchange ports, and each is tried alone. With PlayerPortCount 3 a request for
// port 1 lands on slot 2; with activeController 2, ports 0 and 2 swap. The levels differ from call
// to call because a pad ignores a request for the level it already runs at.
TEST_F(Controllers, PortExchangesBeforeTheVibrationLookup) {
    Start({0, 1, 2});
    PlayerPortCount = 3; // ports 1 and 2 trade places
    PadVibrate(1, 1, 100, 100);
    ASSERT_EQ(script->vibrations.size(), 1u);
    EXPECT_EQ(script->vibrations.back().slot, 2);
    PlayerPortCount = 0;
    system->activeController = 2; // ports 0 and 2 trade places
    PadVibrate(0, 1, 200, 200);
    EXPECT_EQ(script->vibrations.back().slot, 2);
    PadVibrate(2, 1, 300, 300);
    EXPECT_EQ(script->vibrations.back().slot, 0);
}

TEST_F(Controllers, UntimedVibrationLastsASecondAndThenForgetsItsLevel) {
    Start({0});
    VKCController* c = PortPadController(0);
    ASSERT_NE(c, nullptr);

    EXPECT_TRUE(c->Vibrate(16000, 16000));
    // The ignored requests at 1500 ms must not extend the run: it began at 1000 ms, still holds at
    // 1999 and is stopped by the poll at 2000. The stop happens inside PcPadRead, so without
    // polling the motors would go on.
    gFakeNowMs += 500;
    EXPECT_FALSE(c->Vibrate(16000, 16000)); // same level: ignored
    EXPECT_FALSE(c->Vibrate(16000, 100));   // only the left level counts
    ASSERT_EQ(script->vibrations.size(), 1u);

    gFakeNowMs += 499;
    PcPadRead();
    EXPECT_EQ(script->vibrations.size(), 1u);
    gFakeNowMs += 1; // 1000 ms after the start
    PcPadRead();
    ASSERT_EQ(script->vibrations.size(), 2u);
    EXPECT_EQ(script->vibrations[1].left, 0);

    // The stopped vibration left no level behind: the same request starts
    // the motors again.
    EXPECT_TRUE(c->Vibrate(16000, 16000));
    EXPECT_EQ(script->vibrations.size(), 3u);
    // An explicit stop sends its own zero request to the device, the fourth in all, and clears the
    // level too.
    EXPECT_TRUE(c->StopVibration());
    EXPECT_EQ(c->vibrationLevel, 0);
    EXPECT_EQ(script->vibrations.size(), 4u);
}

// With a length given, the run ends at 2500 ms instead of after one second, and StopVibration
// refuses until then. Running out clears the timed flag and the level and sets the length to -1,
// so untimed requests work again.
TEST_F(Controllers, TimedVibrationRunsOutAndCannotBeStoppedEarly) {
    Start({0});
    VKCController* c = PortPadController(0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->VibrateFor(8000, 4000, 2500.0));
    EXPECT_TRUE(c->timed);
    EXPECT_FALSE(c->StopVibration());
    gFakeNowMs += 2000;
    PcPadRead();
    EXPECT_EQ(script->vibrations.size(), 1u);
    gFakeNowMs += 500;
    PcPadRead();
    ASSERT_EQ(script->vibrations.size(), 2u);
    EXPECT_EQ(script->vibrations[1].right, 0);
    EXPECT_FALSE(c->timed);
    EXPECT_EQ(c->vibrationLevel, 0);
    EXPECT_EQ(c->vibrationLength, -1.0);
}

// Controller 0 is a keyboard and controller 2 the pad in slot 0. A controller object exists even
// for an index without a device, so GetController gives a non-null result for 5, while
// GetConnectedController counts pads and skips the keyboards.
TEST_F(Controllers, ControllerQueriesByDeviceKind) {
    Start({0});
    VKCController* keyboard = system->GetController(0);
    VKCController* pad = system->GetController(2);
    VKCController* none = system->GetController(5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(FirstKeyboardController(), keyboard);
    EXPECT_EQ(system->GetConnectedController(0), pad);
    EXPECT_EQ(system->GetConnectedController(1), nullptr);

    // Space and Escape confirm and cancel on the keyboard.
    script->Key(56, true);
    script->Key(0, true);
    PcPadRead();
    // Space and Escape feed the pressed query alone: 5 is reported as pressed but not as down.
    EXPECT_TRUE(keyboard->IsPressed(5));
    EXPECT_TRUE(keyboard->IsPressed(6));
    EXPECT_FALSE(keyboard->IsDown(5));
    EXPECT_FALSE(keyboard->IsDown(32));
    EXPECT_EQ(keyboard->GetAnalog(13), 0.0f);
    EXPECT_FALSE(keyboard->Vibrate(100, 100));

    script->pads[0].thumbLX = -32768;
    script->pads[0].leftTrigger = 255;
    PcPadRead();
    // Input 13 is the main stick's horizontal axis, scaled to -1 at full left, and 11 is the left
    // trigger, which counts as a button once pulled.
    EXPECT_FLOAT_EQ(pad->GetAnalog(13), -1.0f);
    EXPECT_TRUE(pad->IsDown(11));
    EXPECT_TRUE(pad->IsPressed(11));
    EXPECT_FALSE(pad->IsDown(17));
    EXPECT_EQ(pad->GetAnalog(17), 0.0f);

    // A controller without a device answers nothing; the all-controllers
    // object answers for any of them.
    EXPECT_FALSE(system->controllers[5]->IsDown(0));
    EXPECT_FALSE(system->controllers[5]->IsConnected());
    // Both -1 and 8 lead to the all-controllers object. It combines button queries, so the pad's
    // trigger shows through it, but it has no device of its own to be connected or to vibrate.
    VKCController* all = system->GetController(-1);
    EXPECT_EQ(all, system->GetController(8));
    EXPECT_TRUE(all->IsDown(11));
    EXPECT_FALSE(all->IsConnected());
    EXPECT_FALSE(all->Vibrate(1, 1));
}

// Newly pressed means down in this poll and up in the one before, so the same held button gives 2
// after the first read and -1 after the second. The result is a controller index: 2 for the first
// pad, 0 for the keyboard.
TEST_F(Controllers, FirstStartControllerNeedsANewPress) {
    Start({0});
    script->pads[0].buttons = Runix::Input::PadRawStart;
    PcPadRead();
    EXPECT_EQ(FirstStartController(), 2);
    PcPadRead();
    EXPECT_EQ(FirstStartController(), -1); // still held, not newly pressed
    script->pads[0].buttons = 0;
    script->Key(27, true);
    PcPadRead();
    EXPECT_EQ(FirstStartController(), 0);
}

// Without the restart option nothing is touched. With it, no pads puts both ports on the keyboard
// and two pads put both on pads. One pad leaves exactly one port on it: port 1 keeps the pad if it
// alone had asked for it, otherwise port 0 gets it.
TEST_F(Controllers, RestartInputWaysFollowsThePadCount) {
    struct Case {
        const char* what;
        int restarted;
        int pads;
        int32_t before0, before1, after0, after1;
    };
    const Case cases[] = {
        {"no -r: nothing changes", 0, 0, 1, 1, 1, 1},
        {"no pads: both on the keyboard", 1, 0, 1, 1, 0, 0},
        {"one pad, both keyboard: port 0 takes it", 1, 1, 0, 0, 1, 0},
        {"one pad on port 0: port 1 to keyboard", 1, 1, 1, 1, 1, 0},
        {"one pad on port 1: unchanged", 1, 1, 0, 1, 0, 1},
        {"two pads: both on pads", 1, 2, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two-pad case uses slots 0 and 3, so the number of pads has to count and not their
        // being in neighbouring slots.
        if (c.pads == 0) Start({});
        else if (c.pads == 1) Start({0});
        else Start({0, 3});
        InputWay[0] = c.before0;
        InputWay[1] = c.before1;
        RestartInputWays(c.restarted != 0);
        EXPECT_EQ(InputWay[0], c.after0);
        EXPECT_EQ(InputWay[1], c.after1);
        // Ports beyond the first two keep their setting.
        EXPECT_EQ(InputWay[2], 1);
    }
}

} // namespace controllers_test
