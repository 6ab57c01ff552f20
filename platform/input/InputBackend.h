#pragma once
// What the engine input devices read from the machine.
//
// The devices keep the game's own state layouts (a 256-byte key array by scan
// code, a mouse record of motions and button bytes, and a pad record in the
// XInput layout); a backend fills them. SdlInputBackend reads SDL2; tests give
// the manager a scripted backend to drive every device without hardware.
#include <cstdint>

struct SDL_Window;

namespace Runix::Input {

// Pad button bits of PadRawState::buttons.
enum PadRawButton : uint16_t {
    PadRawDpadUp = 0x0001,
    PadRawDpadDown = 0x0002,
    PadRawDpadLeft = 0x0004,
    PadRawDpadRight = 0x0008,
    PadRawStart = 0x0010,
    PadRawBack = 0x0020,
    PadRawLeftThumb = 0x0040,
    PadRawRightThumb = 0x0080,
    PadRawLeftShoulder = 0x0100,
    PadRawRightShoulder = 0x0200,
    PadRawA = 0x1000,
    PadRawB = 0x2000,
    PadRawX = 0x4000,
    PadRawY = 0x8000,
};

// One pad reading. Triggers 0..255; stick axes -32768..32767 with Y positive up.
struct PadRawState {
    uint32_t packet = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

// One mouse reading: motion since the previous reading, wheel steps, and the
// four button bytes (bit 7 = down; left, right, middle, fourth).
struct MouseRawState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;
    uint8_t buttons[4] = {0, 0, 0, 0};
};

constexpr int PadSlotCount = 4;

class InputBackend {
public:
    virtual ~InputBackend() = default;

    // Opens the input service for a window (may be null). False means no
    // input at all: the manager then creates no device.
    virtual bool Open(SDL_Window* window) = 0;
    virtual void Close() = 0;
    // Once per frame before the devices read: lets the backend notice new or
    // removed pads and refresh long-running vibration.
    virtual void BeginFrame() = 0;

    // Pads by slot 0..3. A slot is present while a pad is plugged in there.
    virtual bool PadPresent(int slot) = 0;
    virtual bool PadGetState(int slot, PadRawState& out) = 0;
    // Motor speeds 0..65535 (left = low-frequency motor); true when sent.
    virtual bool PadSetVibration(int slot, uint16_t left, uint16_t right) = 0;

    // Keyboard: false when there is none.
    virtual bool KeyboardOpen() = 0;
    virtual void KeyboardClose() = 0;
    // Fills 256 bytes indexed by scan code, bit 7 = down; false on a failed read.
    virtual bool KeyboardRead(uint8_t (&state)[256]) = 0;

    // Mouse: false when there is none.
    virtual bool MouseOpen() = 0;
    virtual void MouseClose() = 0;
    virtual bool MouseRead(MouseRawState& out) = 0;
    // Cursor position in the window's client area and that area's size.
    virtual bool CursorPosition(int32_t& x, int32_t& y, int32_t& width, int32_t& height) = 0;
};

} // namespace Runix::Input
