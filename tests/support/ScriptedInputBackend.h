/*
 * Answers the input calls from plain public fields, so whatever a test writes there is what the
 * next read returns. Nothing clears the keys, pads or mouse between frames: a state holds until
 * the test changes it. As first made, it opens and reads successfully, with no pad plugged in and
 * no key held.
 */
#pragma once
// A scripted input backend: tests set what the keyboard, the mouse and the
// pads report, and read back every vibration sent.
#include "platform/input/InputBackend.h"
#include "platform/input/KeyCodes.h"

#include <cstring>
#include <vector>

namespace odytest {

class ScriptedInputBackend final : public Runix::Input::InputBackend {
public:
    struct SentVibration {
        int slot;
        uint16_t left;
        uint16_t right;
    };

    bool openOk = true;
    bool keyboardOk = true;
    bool keyboardReadOk = true;
    bool mouseOk = true;
    bool vibrationOk = true;
    bool present[Runix::Input::PadSlotCount] = {};
    Runix::Input::PadRawState pads[Runix::Input::PadSlotCount] = {};
    // One byte per scan code; Key stores 0x80 for a held key and 0 for a released one.
    uint8_t keys[256] = {};
    Runix::Input::MouseRawState mouse{};
    int32_t cursorX = 0, cursorY = 0, width = 0, height = 0;
    std::vector<SentVibration> vibrations;
    int beginFrames = 0;

    // Holds or lets go of a key by keyboard code.
    void Key(int32_t code, bool down) { keys[Runix::Input::KeyCodeScanCode(code)] = down ? 0x80 : 0; }
    // The slot indexes the arrays directly, so it must lie in 0 to PadSlotCount - 1.
    void Plug(int slot, const Runix::Input::PadRawState& state = {}) {
        present[slot] = true;
        pads[slot] = state;
    }
    void Unplug(int slot) { present[slot] = false; }

    bool Open(SDL_Window*) override { return openOk; }
    void Close() override {}
    void BeginFrame() override { ++beginFrames; }
    // The range is tested first, so an out-of-range slot answers false without touching the array.
    bool PadPresent(int slot) override { return slot >= 0 && slot < Runix::Input::PadSlotCount && present[slot]; }
    bool PadGetState(int slot, Runix::Input::PadRawState& out) override {
        // An unplugged pad leaves out unwritten, even though its last state is still stored.
        if (!PadPresent(slot)) return false;
        out = pads[slot];
        return true;
    }
    bool PadSetVibration(int slot, uint16_t left, uint16_t right) override {
        // Recorded before the answer, so a refused vibration is logged too.
        vibrations.push_back({slot, left, right});
        return vibrationOk;
    }
    bool KeyboardOpen() override { return keyboardOk; }
    void KeyboardClose() override {}
    bool KeyboardRead(uint8_t (&state)[256]) override {
        if (!keyboardReadOk) return false;
        std::memcpy(state, keys, sizeof keys);
        return true;
    }
    bool MouseOpen() override { return mouseOk; }
    void MouseClose() override {}
    bool MouseRead(Runix::Input::MouseRawState& out) override {
        out = mouse;
        return true;
    }
    bool CursorPosition(int32_t& x, int32_t& y, int32_t& w, int32_t& h) override {
        x = cursorX;
        y = cursorY;
        w = width;
        h = height;
        return true;
    }
};

} // namespace odytest
