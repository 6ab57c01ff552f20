/*
 * Turns keyboards and pads into one raw record per game port and drives the pads' vibration.
 * InputSystem owns the device manager and one controller per device index; a controller looks its
 * device up on every call and translates abstract button numbers through PadButtonMap or KeyTable.
 * PcPadRead is the per-frame entry: it updates the system first, then assigns pads to ports and
 * fills RawPadRecords. Vibration requests take the reverse way, from a port number to the pad
 * assigned to it, and the system's update ends those whose time is over.
 */
#include "platform/input/Controllers.h"

#include "platform/input/InputSeams.h"

#include <algorithm>
#include <cstring>

using Runix::Input::Device;
using Runix::Input::InputBackend;
using Runix::Input::InputManager;
using Runix::Input::KeyboardDevice;
using Runix::Input::PadDevice;

// Looked up by position, so the row for button n must stay at index n; the second number is the
// pad element that is read.
PadButtonMapEntry PadButtonMap[AbstractButtonCount] = {
    {0, 7},   {1, 32},  {2, 33},  {3, 34},  {4, 35},  {5, 0},  {6, 1},  {7, 2},  {8, 3},
    {9, 4},   {10, 5},  {11, 36}, {12, 37}, {13, 38}, {14, 39}, {15, 40}, {16, 41},
};

RawPadRecord RawPadRecords[RawPadPortCount] = {};
int32_t PlayerPortCount = 0;

// ---- controller -----------------------------------------------------------

Device& VKCController::GetDevice() const {
    // A controller without a manager works on the null device, so callers get a reference in
    // either case.
    return manager ? manager->GetDevice(deviceIndex) : Runix::Input::NullDevice();
}

bool VKCController::IsDown(uint32_t button) {
    Device& device = GetDevice();
    if (device.IsPad()) {
        auto& pad = static_cast<PadDevice&>(device);
        if (button >= AbstractButtonCount) return false;
        // On a pad the triggers count as held only beyond half travel: 0.5 itself is still up,
        // 0.51 is down.
        if (button == 11) return pad.GetAnalog(Runix::Input::PadElementLeftTrigger) > 0.5f;
        if (button == 12) return pad.GetAnalog(Runix::Input::PadElementRightTrigger) > 0.5f;
        return pad.IsDown(static_cast<int32_t>(PadButtonMap[button].element));
    }
    if (device.IsKeyboard()) {
        // Keyboard slots run past the pad's button count because the second player's keys sit at
        // an offset in the same table.
        if (button >= 32) return false;
        return device.IsDown(KeyTable[button].key);
    }
    return false;
}

bool VKCController::IsPressed(uint32_t button) {
    Device& device = GetDevice();
    if (device.IsPad()) {
        if (button >= AbstractButtonCount) return false;
        return device.IsPressed(static_cast<int32_t>(PadButtonMap[button].element));
    }
    if (device.IsKeyboard()) {
        if (button >= 32) return false;
        // Space also confirms and Escape also cancels, whatever the bindings.
        if (button == 5 && device.IsPressed(56)) return true;
        if (button == 6 && device.IsPressed(0)) return true;
        return device.IsPressed(KeyTable[button].key);
    }
    return false;
}

float VKCController::GetAnalog(uint32_t button) {
    Device& device = GetDevice();
    if (!device.IsPad() || button >= AbstractButtonCount) return 0.0f;
    return static_cast<PadDevice&>(device).GetAnalog(static_cast<int32_t>(PadButtonMap[button].element));
}

bool VKCController::IsConnected() { return GetDevice().IsConnected(); }

bool VKCController::Vibrate(int32_t level, int32_t right) {
    Device& device = GetDevice();
    // Only the left level is compared: the same level again is ignored.
    if (!device.IsPad() || level == vibrationLevel) return false;
    // An untimed request replaces a timed one and makes StopVibration effective again. It still
    // ends after 1000 ms unless a request with another level restarts the clock.
    timed = false;
    vibrationLength = 1000.0;
    vibrationLevel = level;
    vibrationStart = InputClockNowMs();
    return static_cast<PadDevice&>(device).Vibrate(level, right);
}

// Unlike Vibrate, this accepts the same level again and restarts the clock. Until the time is
// over, StopVibration refuses to act; a later Vibrate with a different level can still take over.
bool VKCController::VibrateFor(int32_t level, int32_t right, double milliseconds) {
    Device& device = GetDevice();
    if (!device.IsPad()) return false;
    vibrationLength = milliseconds;
    timed = true;
    vibrationLevel = level;
    vibrationStart = InputClockNowMs();
    return static_cast<PadDevice&>(device).Vibrate(level, right);
}

bool VKCController::StopVibration() {
    Device& device = GetDevice();
    if (!device.IsPad() || timed) return false; // a timed vibration runs out by itself
    vibrationLevel = 0;
    vibrationLength = -1.0;
    return static_cast<PadDevice&>(device).StopVibration();
}

void VKCController::Update() {
    // A length of -1 means nothing is running. A start of 5000 with a length of 1000 keeps going
    // at 5999 and is stopped at 6000.
    if (!(vibrationLength > 0.0) || vibrationStart + vibrationLength > InputClockNowMs()) return;
    Device& device = GetDevice();
    if (device.IsPad()) static_cast<PadDevice&>(device).StopVibration();
    // Timed or not, an expired vibration is over: forgetting its level lets
    // the next request of the same level start the motors again.
    timed = false;
    vibrationLevel = 0;
    vibrationLength = -1.0;
}

bool VKCControllerAll::IsPressed(uint32_t button) {
    for (int i = 0; i < ControllerCount; ++i) {
        if (system_->controllers[i] && system_->controllers[i]->IsPressed(button)) return true;
    }
    return false;
}

bool VKCControllerAll::IsDown(uint32_t button) {
    for (int i = 0; i < ControllerCount; ++i) {
        if (system_->controllers[i] && system_->controllers[i]->IsDown(button)) return true;
    }
    return false;
}

// ---- input system ---------------------------------------------------------

namespace {
std::unique_ptr<InputSystem> gControllersInstance;
}

// The manager is built before the controllers, which keep a plain pointer to it. Building a system
// also overwrites KeyTable with the default bindings, so custom bindings have to be applied
// afterwards.
InputSystem::InputSystem(std::unique_ptr<InputBackend> backend)
    : inputManager(std::make_unique<InputManager>(std::move(backend))) {
    for (int i = 0; i < ControllerCount; ++i) controllers[i] = std::make_unique<VKCController>(inputManager.get(), i);
    std::copy(DefaultKeyTable, DefaultKeyTable + kKeyBindingCount, KeyTable);
}

// The controllers point into the manager and the combined controller points to this system, so the
// manager is released last.
InputSystem::~InputSystem() {
    all_.reset();
    for (auto& controller : controllers) controller.reset();
    inputManager.reset();
}

InputSystem* InputSystem::GetInstance() {
    if (!gControllersInstance) gControllersInstance = std::make_unique<InputSystem>();
    return gControllersInstance.get();
}

InputSystem* InputSystem::CreateInstance(std::unique_ptr<InputBackend> backend) {
    // The old system is destroyed before the new one is built, so the two never hold devices at
    // once. Controller pointers taken from the old system are invalid from here on.
    gControllersInstance.reset();
    gControllersInstance = std::make_unique<InputSystem>(std::move(backend));
    return gControllersInstance.get();
}

void InputSystem::DestroyInstance() { gControllersInstance.reset(); }

void InputSystem::Update() {
    // Devices are refreshed before the controllers check whether their vibration has run out.
    inputManager->Update();
    for (auto& controller : controllers) controller->Update();
    GetController(activeController);
}

// An index outside the controller range, such as -1, yields the combined controller, which answers
// for all devices. It is created on first use and then kept.
VKCController* InputSystem::GetController(int32_t i) {
    if (i >= 0 && i < ControllerCount && controllers[i]) return controllers[i].get();
    if (!all_) all_ = std::make_unique<VKCControllerAll>(this);
    return all_.get();
}

VKCController* InputSystem::GetConnectedController(int32_t n) {
    // Counts pad devices, plugged in or not, in controller order.
    for (auto& controller : controllers) {
        if (controller && controller->GetDevice().IsPad()) {
            // n counts down over the pads alone: with a keyboard, a pad and a pad in that order, n
            // = 1 returns the third controller.
            if (n == 0) return controller.get();
            --n;
        }
    }
    return nullptr;
}

VKCController* FirstKeyboardController() {
    InputSystem* system = InputSystem::GetInstance();
    for (auto& controller : system->controllers) {
        if (controller && controller->GetDevice().IsKeyboard()) return controller.get();
    }
    return nullptr;
}

// Returns the index of the first controller on which button 0 was newly pressed, or -1 for none;
// GetController takes that same -1 as the combined controller.
int32_t FirstStartController() {
    InputSystem* system = InputSystem::GetInstance();
    for (int i = 0; i < ControllerCount; ++i) {
        if (system->controllers[i] && system->controllers[i]->IsPressed(0)) return i;
    }
    return -1;
}

// ---- ports ----------------------------------------------------------------

namespace {

// Hands the connected pads to the ports in order; a port played on the
// keyboard (input way 0), or left over when the pads run out, gets none.
void ControllersAssignPorts(VKCController* (&out)[RawPadPortCount]) {
    InputSystem* system = InputSystem::GetInstance();
    int32_t padOrdinal = 0;
    for (int p = 0; p < RawPadPortCount; ++p) {
        out[p] = nullptr;
        VKCController* c = system->GetConnectedController(padOrdinal);
        // The ordinal moves on only when a port takes the pad. With InputWay {0, 1} port 0 gets
        // none and the first pad goes to port 1.
        if (c && c->IsConnected() && InputWay[p] != 0) {
            out[p] = c;
            ++padOrdinal;
        }
    }
}

struct ControllersButtonMask {
    uint32_t button;
    uint32_t mask;
};

// Shared by the pad and the keyboard reader, so a change here affects both. Buttons 9 and 10 have
// no raw bit and never reach the record.
constexpr ControllersButtonMask kControllersButtonMasks[] = {
    {3, RawPadLeft}, {4, RawPadRight}, {2, RawPadDown}, {1, RawPadUp}, {5, RawPadA},  {6, RawPadB},
    {7, RawPadX},    {8, RawPadY},     {11, RawPadL},  {12, RawPadR}, {0, RawPadStart},
};

void ControllersReadPad(VKCController& c, RawPadRecord& r) {
    uint32_t buttons = 0;
    for (const auto& pair : kControllersButtonMasks) {
        if (c.IsDown(pair.button)) buttons |= pair.mask;
    }
    // Pushing the second stick sideways also presses L or R.
    float v = c.GetAnalog(15);
    if (v < 0.0f) buttons |= RawPadL;
    if (v > 0.0f) buttons |= RawPadR;
    r.buttons = buttons;
    r.stickX = static_cast<int32_t>(c.GetAnalog(13) * 127.0f);
    r.stickY = static_cast<int32_t>(c.GetAnalog(14) * 127.0f);
    r.substickX = static_cast<int32_t>(c.GetAnalog(15) * 127.0f);
    r.substickY = static_cast<int32_t>(c.GetAnalog(16) * 127.0f);
    // substickX must already be set here, since a sideways push also acts as an analog trigger. A
    // stick at -0.5 gives substickX = -63, so triggerL is at least 126 even with the trigger
    // untouched; the stronger of the two wins.
    r.triggerL = std::max(static_cast<int32_t>(c.GetAnalog(11) * 255.0f), -2 * r.substickX);
    r.triggerR = std::max(static_cast<int32_t>(c.GetAnalog(12) * 255.0f), 2 * r.substickX);
}

void ControllersReadKeyboard(VKCController& c, int port, RawPadRecord& r) {
    // Port 0 reads the first player's slots and any other port the second player's, both from the
    // same keyboard.
    uint32_t offset = port == 0 ? 0 : Player2KeySlotOffset;
    uint32_t buttons = 0;
    for (const auto& pair : kControllersButtonMasks) {
        if (c.IsDown(pair.button + offset)) buttons |= pair.mask;
    }
    r.buttons = buttons;
    r.stickX = 0;
    // With opposite directions held, the later test wins: right beats left, and up beats down
    // below.
    if (buttons & RawPadLeft) r.stickX = -128;
    if (buttons & RawPadRight) r.stickX = 127;
    r.stickY = 0;
    if (buttons & RawPadDown) r.stickY = -128;
    if (buttons & RawPadUp) r.stickY = 127;
    // No second stick on the keyboard; clearing it keeps a pad's last push
    // from sticking after the port falls back to the keyboard.
    r.substickX = 0;
    r.substickY = 0;
    r.triggerL = c.IsDown(11 + offset) ? 255 : 0;
    r.triggerR = c.IsDown(12 + offset) ? 255 : 0;
}

} // namespace

// Works the assignment out anew on each call, so it follows changes of InputWay and of the
// connected pads. Null means that no pad serves the port.
VKCController* PortPadController(int32_t port) {
    if (port < 0 || port >= RawPadPortCount) return nullptr;
    VKCController* ports[RawPadPortCount];
    ControllersAssignPorts(ports);
    return ports[port];
}

// Maps a game port to the pad that should shake by two swaps in a row: port 1 with the last player
// port, then port 0 with the active controller. With PlayerPortCount 4 and activeController 3,
// port 1 becomes 3 and then 0. The order matters, because the second swap works on the result of
// the first.
VKCController* VibrationPortController(int32_t port) {
    int32_t n = PlayerPortCount;
    if (n != 0) {
        if (port == 1) port = n - 1;
        else if (port == n - 1) port = 1;
    }
    int32_t a = InputSystem::GetInstance()->activeController;
    if (a != -1 && a != 0) {
        if (port == 0) port = a;
        else if (port == a) port = 0;
    }
    return PortPadController(port);
}

int32_t PcPadRead() {
    // Must come first, so that the button and stick reads below see this frame's device state.
    InputSystem::GetInstance()->Update();
    VKCController* pads[RawPadPortCount];
    ControllersAssignPorts(pads);
    VKCController* keyboard = FirstKeyboardController();
    for (int p = 0; p < RawPadPortCount; ++p) {
        RawPadRecord& r = RawPadRecords[p];
        // A pad goes before the keyboard. The keyboard also serves ports 0 and 1 when their input
        // way asks for a pad but none was assigned.
        if (pads[p]) {
            ControllersReadPad(*pads[p], r);
        } else if (p < 2 && keyboard) {
            ControllersReadKeyboard(*keyboard, p, r);
        } else {
            // Nothing serves this port (its pad was unplugged): an idle
            // record, so no button stays held.
            r = RawPadRecord{};
        }
    }
    return 0;
}

void PadVibrate(int32_t port, int32_t mode, int32_t level, int32_t right) {
    VKCController* c = VibrationPortController(port);
    if (!c) return;
    // Modes other than 0, 1 and 2 are ignored. A stop has no effect on a vibration started by
    // VibrateFor, which runs to its end.
    if (mode == 1) c->Vibrate(level, right);
    else if (mode == 0 || mode == 2) c->StopVibration();
}

void RestartInputWays(bool restartedByLauncher) {
    if (!restartedByLauncher) return;
    InputSystem* system = InputSystem::GetInstance();
    int32_t n = system && system->inputManager ? system->inputManager->PadCount() : 0;
    if (n == 0) {
        InputWay[0] = 0;
        InputWay[1] = 0;
    } else if (n == 1) {
        // A single pad can serve one port only, and port 0 has the first claim: {1, 1} becomes {1,
        // 0}, {0, 1} stays, and {0, 0} becomes {1, 0}.
        if (InputWay[0] != 0) InputWay[1] = 0;
        else if (InputWay[1] != 0) {
            // port 1 keeps its pad
        } else InputWay[0] = 1;
    } else {
        InputWay[0] = 1;
        InputWay[1] = 1;
    }
}
