/*
 * Turns raw backend readings into answers about keys, buttons, sticks and motion. The keyboard,
 * mouse and pad each keep two readings and swap their roles in Update, so a press or release is a
 * difference between the newest reading and the one before. Such an edge lasts until the next
 * Update, which is why Update belongs once per frame, after Init. Pad queries go through stateless
 * element rules that apply dead zones and thresholds. Key events take a separate path through a
 * ring that Update ages, and vibration runs the other way, from caller to backend.
 */
#include "platform/input/InputDevices.h"

#include "platform/input/KeyCodes.h"

#include <cmath>
#include <cstring>

namespace Runix::Input {

// ---- pad element rules ----------------------------------------------------

float PadDeadZone(float v, float d) {
    // Subtracting d and rescaling makes the output start from 0 at the edge of the zone instead of
    // jumping: with d = 0.1, an input of 0.55 gives 0.45 / 0.9 = 0.5.
    if (v > d) return (v - d) / (1.0f - d);
    if (v < -d) return (v + d) / (1.0f - d);
    return 0.0f;
}

namespace {

uint16_t PadElementBit(int32_t element) {
    switch (element) {
    case PadElementA: return PadRawA;
    case PadElementB: return PadRawB;
    case PadElementX: return PadRawX;
    case PadElementY: return PadRawY;
    case PadElementLeftShoulder: return PadRawLeftShoulder;
    case PadElementRightShoulder: return PadRawRightShoulder;
    case PadElementBack: return PadRawBack;
    case PadElementStart: return PadRawStart;
    case PadElementLeftThumb: return PadRawLeftThumb;
    case PadElementRightThumb: return PadRawRightThumb;
    case PadElementDpadUp: return PadRawDpadUp;
    case PadElementDpadDown: return PadRawDpadDown;
    case PadElementDpadLeft: return PadRawDpadLeft;
    case PadElementDpadRight: return PadRawDpadRight;
    // No bit, so the mask test in PadElementDown fails for an element that is not a button.
    default: return 0;
    }
}

float PadStickLength(const PadRawState& state, int32_t element) {
    StickVector v = PadElementStick(state, element);
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

// Calls PadElementAnalog for 36..77 only, while PadElementAnalog calls back for 0..35 only; keep
// the ranges apart or the two recurse without end.
bool PadElementDown(const PadRawState& state, int32_t element) {
    if ((element >= 0 && element <= 9) || (element >= 32 && element <= 35)) {
        return (state.buttons & PadElementBit(element)) != 0;
    }
    // The limit applies after the dead zone, so a trigger counts as down from raw 141: (141 / 255
    // - 0.1) / 0.9 is about 0.503. The test is one-sided: an axis pushed left or down is negative
    // and never counts.
    if (element >= 36 && element <= 77) return PadElementAnalog(state, element) > 0.5f;
    if (element == PadElementLeftStick || element == PadElementRightStick) return PadStickLength(state, element) > 0.5f;
    return false;
}

float PadElementAnalog(const PadRawState& state, int32_t element) {
    switch (element) {
    case PadElementLeftTrigger: return PadDeadZone(state.leftTrigger / 255.0f, PadTriggerDeadZone);
    case PadElementRightTrigger: return PadDeadZone(state.rightTrigger / 255.0f, PadTriggerDeadZone);
    // Each axis gets its own dead zone here, unlike the radial one in PadElementStick. With both
    // axes at 0.2 these cases give 0, yet the whole stick has length 0.283 and still answers about
    // 0.04 per axis.
    case PadElementLeftStickX: return PadDeadZone(state.thumbLX * (1.0f / 32768.0f), PadStickDeadZone);
    case PadElementLeftStickY: return PadDeadZone(state.thumbLY * (1.0f / 32768.0f), PadStickDeadZone);
    case PadElementRightStickX: return PadDeadZone(state.thumbRX * (1.0f / 32768.0f), PadStickDeadZone);
    case PadElementRightStickY: return PadDeadZone(state.thumbRY * (1.0f / 32768.0f), PadStickDeadZone);
    case PadElementLeftStick:
    case PadElementRightStick: return PadStickLength(state, element);
    default: break;
    }
    if (element >= 0 && element <= 35) return PadElementDown(state, element) ? 1.0f : 0.0f;
    return 0.0f;
}

StickVector PadElementStick(const PadRawState& state, int32_t element) {
    StickVector v;
    if (element == PadElementLeftStick) {
        v = {state.thumbLX * (1.0f / 32768.0f), state.thumbLY * (1.0f / 32768.0f)};
    } else if (element == PadElementRightStick) {
        v = {state.thumbRX * (1.0f / 32768.0f), state.thumbRY * (1.0f / 32768.0f)};
    } else {
        return {};
    }
    // Radial dead zone: keeps the direction, maps length 0.24..1 onto 0..1.
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Also keeps a centred stick, length 0, away from the division below.
    if (length < PadStickDeadZone) return {};
    // Dividing by length makes the direction a unit vector before the new length is applied: x =
    // 0.62, y = 0 gives a scale of about 0.806 and a result of 0.5. Nothing clamps the result, so
    // a raw length above 1 stays above 1.
    float scale = (length - PadStickDeadZone) / length / (1.0f - PadStickDeadZone);
    return {v.x * scale, v.y * scale};
}

// ---- game pad -------------------------------------------------------------

void GamePad::Init() {
    connected_ = backend_ && backend_->PadPresent(slot_);
    if (!connected_ || !backend_->PadGetState(slot_, state_[current_])) state_[current_] = PadRawState{};
    // Both buffers start equal, so a button already held at Init does not show up as a press on
    // the first Update.
    state_[previous_] = state_[current_];
    left_ = right_ = 0;
}

void GamePad::Update() {
    connected_ = backend_ && backend_->PadPresent(slot_);
    // Leaves before the swap, so the buffers keep their last readings while the pad is away; the
    // queries hide them by testing connected_.
    if (!connected_) return;
    previous_ ^= 1;
    current_ ^= 1;
    // A failed read repeats the previous reading, so held buttons stay held and no false press or
    // release appears.
    if (!backend_->PadGetState(slot_, state_[current_])) state_[current_] = state_[previous_];
}

bool GamePad::DownIn(int buffer, int32_t element) const { return PadElementDown(state_[buffer], element); }

bool GamePad::IsDown(int32_t element) const { return connected_ && DownIn(current_, element); }
bool GamePad::IsPressed(int32_t element) const {
    return connected_ && DownIn(current_, element) && !DownIn(previous_, element);
}
bool GamePad::IsReleased(int32_t element) const {
    return connected_ && !DownIn(current_, element) && DownIn(previous_, element);
}
bool GamePad::IsHeld(int32_t element) const {
    return connected_ && DownIn(current_, element) && DownIn(previous_, element);
}

float GamePad::GetAnalog(int32_t element) const {
    return connected_ ? PadElementAnalog(state_[current_], element) : 0.0f;
}

StickVector GamePad::GetStick(int32_t element) const {
    return connected_ ? PadElementStick(state_[current_], element) : StickVector{};
}

bool GamePad::Vibrate(int32_t left, int32_t right) {
    auto motor = [](int32_t level) {
        // Doubles 0..32767 to the backend's 0..65535 range: 16384 becomes 32768, and 40000 is
        // capped at 65535. The 64-bit type keeps the doubling from overflowing for large levels.
        int64_t speed = static_cast<int64_t>(level) * 2;
        if (speed > 65535) speed = 65535;
        if (speed < 0) speed = 0;
        return static_cast<uint16_t>(speed);
    };
    // -1 keeps the motor's stored speed, which is sent again below because the backend takes both
    // motors in one call. Other negative levels become 0.
    if (left != -1) left_ = motor(left);
    if (right != -1) right_ = motor(right);
    vibrating_ = true;
    return backend_ && backend_->PadSetVibration(slot_, left_, right_);
}

bool GamePad::StopVibration() {
    // Nothing is sent unless Vibrate ran since the last stop, so repeated stops cost no backend
    // call and return false.
    if (!vibrating_) return false;
    left_ = right_ = 0;
    vibrating_ = false;
    return backend_ && backend_->PadSetVibration(slot_, 0, 0);
}

// ---- keyboard -------------------------------------------------------------

void KeyboardDevice::Init() {
    previous_ = 1;
    current_ = 0;
    connected_ = backend_ && backend_->KeyboardOpen();
    std::memset(state_[current_], 0, sizeof state_[current_]);
    if (connected_ && !backend_->KeyboardRead(state_[current_])) {
        // Clears whatever a failed read may have left in the array before it is copied to the
        // other buffer.
        std::memset(state_[current_], 0, sizeof state_[current_]);
    }
    std::memcpy(state_[previous_], state_[current_], sizeof state_[current_]);
}

void KeyboardDevice::Release() {
    // Closes only a keyboard that Init opened; clearing connected_ afterwards makes a second
    // Release do nothing.
    if (backend_ && connected_) backend_->KeyboardClose();
    connected_ = false;
}

void KeyboardDevice::Update() {
    // Age the event ring; expired events leave from the head.
    for (int i = head_; i != tail_; i = (i + 1) % kRingSize) --lifetime_[i];
    while (head_ != tail_ && lifetime_[head_] <= 0) head_ = (head_ + 1) % kRingSize;
    // Comes after the ageing, so queued events still expire when no keyboard is connected.
    if (!connected_) return;
    previous_ ^= 1;
    current_ ^= 1;
    // A failed read counts as all keys up for this frame.
    if (!backend_->KeyboardRead(state_[current_])) std::memset(state_[current_], 0, sizeof state_[current_]);
}

bool KeyboardDevice::DownIn(int buffer, int32_t code) const {
    // The check must precede the scan code lookup; an unbound key, code -1, thus reads as up.
    if (code < 0 || code >= KeyboardCodeCount) return false;
    return (state_[buffer][KeyCodeScanCode(code)] & 0x80) != 0;
}

bool KeyboardDevice::IsDown(int32_t code) const { return connected_ && DownIn(current_, code); }
bool KeyboardDevice::IsPressed(int32_t code) const {
    return connected_ && DownIn(current_, code) && !DownIn(previous_, code);
}
bool KeyboardDevice::IsReleased(int32_t code) const {
    return connected_ && !DownIn(current_, code) && DownIn(previous_, code);
}
bool KeyboardDevice::IsHeld(int32_t code) const {
    return connected_ && DownIn(current_, code) && DownIn(previous_, code);
}

void KeyboardDevice::PushEvent(const KeyEvent& event) {
    // One slot always stays free so that head_ == tail_ can only mean empty; the ring therefore
    // holds at most 31 events. With head_ 0 and tail_ 31, next is 0, so the oldest event goes and
    // head_ becomes 1.
    int next = (tail_ + 1) % kRingSize;
    if (next == head_) head_ = (head_ + 1) % kRingSize; // full: drop the oldest
    ring_[tail_] = event;
    lifetime_[tail_] = kEventLifetime;
    tail_ = next;
}

bool KeyboardDevice::PopKeyEvent(KeyEvent& out) {
    // An empty ring leaves out untouched.
    if (head_ == tail_) return false;
    out = ring_[head_];
    head_ = (head_ + 1) % kRingSize;
    return true;
}

// Depends on neither connected_ nor the state arrays: events and IsDown are separate views of the
// keyboard, and one can change before the other.
void KeyboardDevice::OnWindowMessage(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    int32_t code = KeyCodeFromSdlScancode(event.key.keysym.scancode);
    KeyEvent e;
    e.code = static_cast<uint32_t>(code);
    if (event.type == SDL_KEYDOWN) {
        e.flags = event.key.repeat ? (KeyEventDown | KeyEventRepeat) : KeyEventDown;
    } else {
        e.flags = KeyEventUp;
    }
    uint16_t mod = event.key.keysym.mod;
    // Each SDL mask covers the left and right key. A repeating key held with Shift ends up as 1 +
    // 4 + 0x20 = 0x25.
    if (mod & KMOD_ALT) e.flags |= KeyEventAlt;
    if (mod & KMOD_CTRL) e.flags |= KeyEventCtrl;
    if (mod & KMOD_SHIFT) e.flags |= KeyEventShift;
    PushEvent(e);
}

// ---- mouse ----------------------------------------------------------------

void MouseDevice::Init() {
    previous_ = 1;
    current_ = 0;
    connected_ = backend_ && backend_->MouseOpen();
    // Starts from all buttons up without a read, so a button held during Init counts as pressed on
    // the first Update that reads it.
    state_[0] = state_[1] = MouseRawState{};
}

void MouseDevice::Release() {
    if (backend_ && connected_) backend_->MouseClose();
    connected_ = false;
}

void MouseDevice::Update() {
    if (!connected_) return;
    previous_ ^= 1;
    current_ ^= 1;
    // A failed read means no motion and all buttons up, so old motion is not applied twice.
    if (!backend_->MouseRead(state_[current_])) state_[current_] = MouseRawState{};
}

bool MouseDevice::DownIn(int buffer, int32_t button) const {
    if (button < 0 || button > 3) return false;
    return (state_[buffer].buttons[button] & 0x80) != 0;
}

bool MouseDevice::IsDown(int32_t button) const { return connected_ && DownIn(current_, button); }
bool MouseDevice::IsPressed(int32_t button) const {
    return connected_ && DownIn(current_, button) && !DownIn(previous_, button);
}
bool MouseDevice::IsReleased(int32_t button) const {
    return connected_ && !DownIn(current_, button) && DownIn(previous_, button);
}
bool MouseDevice::IsHeld(int32_t button) const {
    return connected_ && DownIn(current_, button) && DownIn(previous_, button);
}

int32_t MouseDevice::GetMotionX() const { return connected_ ? state_[current_].x : 0; }
int32_t MouseDevice::GetMotionY() const { return connected_ ? state_[current_].y : 0; }
int32_t MouseDevice::GetWheel() const { return connected_ ? state_[current_].wheel : 0; }

void MouseDevice::GetCursor(int32_t& x, int32_t& y) const {
    int32_t w = 0, h = 0;
    x = y = 0;
    // Asks the backend at the time of the call rather than using the reading from Update. A
    // failure resets both values in case one was already written.
    if (connected_ && !backend_->CursorPosition(x, y, w, h)) x = y = 0;
}

void MouseDevice::GetCursorRatio(float& x, float& y) const {
    int32_t cx = 0, cy = 0, w = 0, h = 0;
    x = y = 0.0f;
    // The size test prevents a division by zero for an empty client area; x and y then stay 0.
    if (!connected_ || !backend_->CursorPosition(cx, cy, w, h) || w <= 0 || h <= 0) return;
    // Cursor 320 in a width of 1280 gives 0.25. The ratio is not clamped to 0..1.
    x = static_cast<float>(cx) / static_cast<float>(w);
    y = static_cast<float>(cy) / static_cast<float>(h);
}

// ---- null objects ---------------------------------------------------------

Device& NullDevice() {
    static Device device(-1);
    return device;
}

KeyboardDevice& NullKeyboard() {
    // Without a backend Init can never connect it, so its key queries stay false. It is built on
    // first use and shared by all callers.
    static KeyboardDevice keyboard(-1, nullptr);
    return keyboard;
}

MouseDevice& NullMouse() {
    static MouseDevice mouse(-1, nullptr);
    return mouse;
}

PadDevice& NullPad() {
    static PadDevice pad(-1);
    return pad;
}

} // namespace Runix::Input
