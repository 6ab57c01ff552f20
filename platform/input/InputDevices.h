/*
 * Declares a small class tree in which the base classes give neutral answers and the real devices
 * override them with backend readings. A device reports nothing until Init connects it, and Update
 * then refreshes what the const queries see. The free element functions hold the pad rules apart
 * from any device, so they work on a single reading.
 */
#pragma once
// Engine input devices: keyboard, mouse and game pads, queried by element
// number. Lookups never hand out null: a missing device is one of the static
// null objects, which answers false, 0 or a zero vector.
#include "platform/input/InputBackend.h"

#include <SDL_events.h>

#include <cstdint>

namespace Runix::Input {

// A stick position after the dead zone, Y positive up; the default zero vector is the neutral
// answer.
struct StickVector {
    float x = 0.0f;
    float y = 0.0f;
};

// Usable on its own as the null device, since each query has a harmless default.
class Device {
public:
    explicit Device(int32_t ordinal) : ordinal(ordinal) {}
    virtual ~Device() = default;
    virtual bool IsMouse() const { return false; }
    virtual bool IsKeyboard() const { return false; }
    virtual bool IsPad() const { return false; }
    virtual bool IsConnected() const { return false; }

    virtual void Init() {}
    virtual void Release() {}
    virtual void Update() {}
    virtual bool IsPressed(int32_t) const { return false; }
    virtual bool IsReleased(int32_t) const { return false; }
    virtual bool IsHeld(int32_t) const { return false; }
    // Built on the virtual IsDown and therefore true for a disconnected device or an unknown
    // element; it does not prove that a key exists.
    bool IsUp(int32_t element) const { return !IsDown(element); }
    virtual bool IsDown(int32_t) const { return false; }

    int32_t ordinal;
};

// Flags of KeyEvent.
enum KeyEventFlag : uint32_t {
    // Bits, combined in KeyEvent::flags: Down or Up, plus Repeat on a repeated Down and the
    // modifiers active at that moment.
    KeyEventDown = 1,
    KeyEventUp = 2,
    KeyEventRepeat = 4,
    KeyEventAlt = 8,
    KeyEventCtrl = 0x10,
    KeyEventShift = 0x20,
};

struct KeyEvent {
    // The same key code that IsDown takes, not an SDL scancode.
    uint32_t code = 0;
    uint32_t flags = 0;
    // OnWindowMessage leaves this at 0.
    uint16_t character = 0;
};

class KeyboardDevice : public Device {
public:
    // backend null: the null keyboard.
    KeyboardDevice(int32_t ordinal, InputBackend* backend) : Device(ordinal), backend_(backend) {}
    bool IsKeyboard() const override { return true; }
    bool IsConnected() const override { return connected_; }
    void Init() override;
    void Release() override;
    void Update() override;
    bool IsPressed(int32_t code) const override;
    bool IsReleased(int32_t code) const override;
    bool IsHeld(int32_t code) const override;
    bool IsDown(int32_t code) const override;

    // Removes the oldest event; false when none is waiting.
    bool PopKeyEvent(KeyEvent& out);
    // Turns an SDL key event into a KeyEvent in the ring (lifetime 4 updates).
    void OnWindowMessage(const SDL_Event& event);

private:
    static constexpr int kRingSize = 32;
    // Counted down once per Update, so an event not popped is gone after the fourth Update
    // following its arrival.
    static constexpr int kEventLifetime = 4;
    bool DownIn(int buffer, int32_t code) const;
    void PushEvent(const KeyEvent& event);

    // Borrowed, not owned: it must outlive the device's last Update or Release.
    InputBackend* backend_;
    KeyEvent ring_[kRingSize];
    // Parallel to ring_: the same index belongs to the same event.
    int32_t lifetime_[kRingSize] = {};
    // Oldest event; tail_ is the next slot to write. All events start with the same lifetime, so
    // those that expire first are always at the head.
    int head_ = 0;
    int tail_ = 0;
    // Indexed by scan code, so a key code has to go through KeyCodeScanCode first.
    uint8_t state_[2][256] = {};
    // An index into state_, always the opposite of current_; Update flips both with ^= 1, which
    // needs them to be 0 and 1.
    int previous_ = 1;
    int current_ = 0;
    bool connected_ = false;
};

class MouseDevice : public Device {
public:
    MouseDevice(int32_t ordinal, InputBackend* backend) : Device(ordinal), backend_(backend) {}
    bool IsMouse() const override { return true; }
    bool IsConnected() const override { return connected_; }
    void Init() override;
    void Release() override;
    void Update() override;
    bool IsPressed(int32_t button) const override;
    bool IsReleased(int32_t button) const override;
    bool IsHeld(int32_t button) const override;
    bool IsDown(int32_t button) const override;

    // Motion of the latest reading only: a frame that skips this query loses it, and a second
    // Update replaces it.
    int32_t GetMotionX() const;
    int32_t GetMotionY() const;
    int32_t GetWheel() const;
    void GetCursor(int32_t& x, int32_t& y) const;
    void GetCursorRatio(float& x, float& y) const;

private:
    bool DownIn(int buffer, int32_t button) const;

    InputBackend* backend_;
    MouseRawState state_[2];
    int previous_ = 1;
    int current_ = 0;
    bool connected_ = false;
};

// Pad elements.
enum PadElement : int32_t {
    // The numbers form ranges that the element rules test directly: 0..9 and 32..35 are buttons,
    // 36..41 single analog values, 78 and 79 whole sticks. A new element must fall in the range
    // that matches its kind.
    PadElementA = 0,
    PadElementB = 1,
    PadElementX = 2,
    PadElementY = 3,
    PadElementLeftShoulder = 4,
    PadElementRightShoulder = 5,
    PadElementBack = 6,
    PadElementStart = 7,
    PadElementLeftThumb = 8,
    PadElementRightThumb = 9,
    PadElementDpadUp = 32,
    PadElementDpadDown = 33,
    PadElementDpadLeft = 34,
    PadElementDpadRight = 35,
    PadElementLeftTrigger = 36,
    PadElementRightTrigger = 37,
    PadElementLeftStickX = 38,
    PadElementLeftStickY = 39,
    PadElementRightStickX = 40,
    PadElementRightStickY = 41,
    PadElementLeftStick = 78,
    PadElementRightStick = 79,
};

// Dead zones are fractions of full travel: raw trigger values up to 25 (of 255) and raw stick
// values up to 7864 (of 32768) read as 0.
constexpr float PadTriggerDeadZone = 0.1f;
constexpr float PadStickDeadZone = 0.24f;

// The element rules on one reading (exposed for the table tests).
float PadDeadZone(float v, float d);
bool PadElementDown(const PadRawState& state, int32_t element);
float PadElementAnalog(const PadRawState& state, int32_t element);
StickVector PadElementStick(const PadRawState& state, int32_t element);

// Adds the pad-only queries with neutral answers, so it can serve as the null pad and callers need
// no check before asking for a stick or vibration.
class PadDevice : public Device {
public:
    using Device::Device;
    bool IsPad() const override { return true; }
    virtual bool QueryAlwaysFalse3(int32_t, int32_t, int32_t) const { return false; }
    virtual float GetAnalog(int32_t) const { return 0.0f; }
    virtual StickVector GetStick(int32_t) const { return {}; }
    virtual bool Vibrate(int32_t, int32_t) { return false; }
    virtual bool StopVibration() { return false; }
    virtual bool QueryAlwaysFalse2(int32_t, int32_t) const { return false; }
    virtual bool IsGamepad() const { return false; }
};

// A game pad in one backend slot (in place of an XInput user index).
class GamePad final : public PadDevice {
public:
    GamePad(int32_t ordinal, int32_t slot, InputBackend* backend)
        : PadDevice(ordinal), slot_(slot), backend_(backend) {}
    bool IsConnected() const override { return connected_; }
    void Init() override;
    void Release() override {}
    void Update() override;
    bool IsPressed(int32_t element) const override;
    bool IsReleased(int32_t element) const override;
    bool IsHeld(int32_t element) const override;
    bool IsDown(int32_t element) const override;
    float GetAnalog(int32_t element) const override;
    StickVector GetStick(int32_t element) const override;
    bool Vibrate(int32_t left, int32_t right) override;
    bool StopVibration() override;
    bool IsGamepad() const override { return true; }

    int32_t Slot() const { return slot_; }
    // The last speed requested, already doubled to 0..65535, whether or not the backend accepted
    // it.
    uint16_t LeftMotor() const { return left_; }
    uint16_t RightMotor() const { return right_; }
    bool Vibrating() const { return vibrating_; }

private:
    bool DownIn(int buffer, int32_t element) const;

    int32_t slot_;
    InputBackend* backend_;
    bool connected_ = false;
    PadRawState state_[2];
    int previous_ = 1;
    int current_ = 0;
    // Kept between calls so that Vibrate can change one motor and resend the other unchanged.
    uint16_t left_ = 0;
    uint16_t right_ = 0;
    // Set by Vibrate even when sending fails, so a later StopVibration still sends zero speeds.
    bool vibrating_ = false;
};

// The four null objects (ordinal -1).
Device& NullDevice();
// Typed null objects let a caller use keyboard, mouse or pad methods without a cast or a null
// test.
KeyboardDevice& NullKeyboard();
MouseDevice& NullMouse();
PadDevice& NullPad();

} // namespace Runix::Input
