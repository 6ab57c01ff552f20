/*
 * Passes calls from InputManager to one DeviceSystem, which opens the backend, builds the devices
 * over it and polls them on each Update. mouse_, keyboard_ and pads_ own the devices while
 * devices_ holds plain pointers to the same objects, so both sides must be filled and emptied
 * together. A getter given an index without a device returns the matching null device instead of
 * failing. Init has to come first: until the backend has opened, Update does nothing and
 * PollDeviceChange returns 0.
 */
#include "platform/input/InputManager.h"

#include "platform/input/SdlInputBackend.h"

namespace Runix::Input {

// ---- device system --------------------------------------------------------

DeviceSystem::DeviceSystem(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

DeviceSystem::~DeviceSystem() {
    // Devices are released by Shutdown; this only makes sure nothing leaks
    // when a system is dropped while still open.
    Shutdown();
}

void DeviceSystem::Init(void* instance, SDL_Window* window) {
    instance_ = instance;
    window_ = window;
    // When the open fails no device is made, so the getters hand out null devices and PadCount is
    // 0.
    available_ = backend_ && backend_->Open(window);
    if (!available_) return;
    // The ordinal is the list size before the push, so it equals the device's index in devices_: 0
    // here, 1 for the mouse, 2 for the first pad.
    keyboard_ = std::make_unique<KeyboardDevice>(static_cast<int32_t>(devices_.size()), backend_.get());
    devices_.push_back(keyboard_.get());
    keyboard_->Init();
    mouse_ = std::make_unique<MouseDevice>(static_cast<int32_t>(devices_.size()), backend_.get());
    devices_.push_back(mouse_.get());
    mouse_->Init();
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        if (backend_->PadPresent(slot)) {
            AddPad(slot);
            // The position counts occupied slots only: pads in slots 0 and 2 are recorded as {0,
            // 0} and {2, 1}.
            slots_.push_back({static_cast<uint32_t>(slot), static_cast<int32_t>(slots_.size())});
        }
    }
}

// Leaves slots_ alone, so a pad added by Update is still measured against the old count in the
// next PollDeviceChange.
void DeviceSystem::AddPad(int slot) {
    auto pad = std::make_unique<GamePad>(static_cast<int32_t>(devices_.size()), slot, backend_.get());
    pad->Init();
    devices_.push_back(pad.get());
    pads_.push_back(std::move(pad));
}

void DeviceSystem::Shutdown() {
    // Devices are released while the backend is still open, because they were given a plain
    // pointer to it. A repeated call finds nothing left to release and skips Close.
    if (mouse_) mouse_->Release();
    mouse_.reset();
    if (keyboard_) keyboard_->Release();
    keyboard_.reset();
    for (auto& pad : pads_) pad->Release();
    pads_.clear();
    devices_.clear();
    slots_.clear();
    // SDL's controllers are closed with the devices (SDL_Quit would free
    // them under us otherwise); the next Init opens them again.
    if (available_ && backend_) backend_->Close();
    available_ = false;
}

void DeviceSystem::Update() {
    if (!available_) return;
    // Has to run before the devices are polled, so that they read what the backend gathered for
    // this frame.
    backend_->BeginFrame();
    if (mouse_) mouse_->Update();
    if (keyboard_) keyboard_->Update();
    for (auto& pad : pads_) pad->Update();
    // Hot-plug: a pad in a slot that no device serves gets one now. A pad
    // plugged back into its old slot is served by its old device.
    if (!keyboard_) return; // shut down
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        bool served = false;
        for (auto& pad : pads_) served = served || pad->Slot() == slot;
        if (!served && backend_->PadPresent(slot)) AddPad(slot);
    }
}

MouseDevice& DeviceSystem::GetMouse(int32_t i) {
    if (i == 0 && mouse_) return *mouse_;
    return NullMouse();
}

KeyboardDevice& DeviceSystem::GetKeyboard(int32_t i) {
    if (i == 0 && keyboard_) return *keyboard_;
    return NullKeyboard();
}

// The index is the place in pads_, not the backend slot. With pads found in slots 1 and 3, index 1
// is slot 3, and a pad later plugged into slot 0 becomes index 2.
PadDevice& DeviceSystem::GetPad(int32_t i) {
    if (i >= 0 && i < static_cast<int32_t>(pads_.size())) return *pads_[i];
    return NullPad();
}

Device& DeviceSystem::GetDevice(int32_t i) {
    if (i >= 0 && i < static_cast<int32_t>(devices_.size())) return *devices_[i];
    return NullDevice();
}

void DeviceSystem::OnWindowMessage(const SDL_Event& event) {
    if (keyboard_) keyboard_->OnWindowMessage(event);
}

bool DeviceSystem::IsMouseConnected() { return GetMouse(0).IsConnected(); }
bool DeviceSystem::IsKeyboardConnected() { return GetKeyboard(0).IsConnected(); }

// An unplugged pad keeps its device but is not counted, so this can be smaller than the range of
// indices GetPad accepts.
int32_t DeviceSystem::PadCount() {
    int32_t count = 0;
    for (auto& pad : pads_) count += pad->IsConnected() ? 1 : 0;
    return count;
}

// Each call replaces the remembered slots, so a change is reported once: going from two pads to
// one gives 1, and the next call gives 0.
int32_t DeviceSystem::PollDeviceChange() {
    if (!available_) return 0;
    std::vector<PadSlotRecord> scratch;
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        if (backend_->PadPresent(slot)) {
            scratch.push_back({static_cast<uint32_t>(slot), static_cast<int32_t>(scratch.size())});
        }
    }
    // Only the number of pads is compared: one pad swapped for another in a
    // different slot goes unnoticed.
    size_t oldCount = slots_.size();
    slots_ = std::move(scratch);
    return oldCount != slots_.size() ? 1 : 0;
}

// ---- manager --------------------------------------------------------------

InputManager::InputManager(std::unique_ptr<InputBackend> backend) {
    if (!backend) backend = std::make_unique<SdlInputBackend>();
    system_ = std::make_unique<DeviceSystem>(std::move(backend));
}

InputManager::~InputManager() = default;

void InputManager::Init(void* instance, SDL_Window* window) {
    if (!system_) return;
    // Starting again without this would append a second set of devices to the lists.
    if (initialised_) Shutdown();
    system_->Init(instance, window);
    // Set even when the backend did not open; DeviceSystem::Available tells the two cases apart.
    initialised_ = true;
}

void InputManager::Shutdown() {
    if (!system_ || !initialised_) return;
    system_->Shutdown();
    initialised_ = false;
}

void InputManager::Update() {
    if (system_) system_->Update();
}

MouseDevice& InputManager::GetMouse(int32_t i) { return system_ ? system_->GetMouse(i) : NullMouse(); }
KeyboardDevice& InputManager::GetKeyboard(int32_t i) { return system_ ? system_->GetKeyboard(i) : NullKeyboard(); }
PadDevice& InputManager::GetPad(int32_t i) { return system_ ? system_->GetPad(i) : NullPad(); }
Device& InputManager::GetDevice(int32_t i) { return system_ ? system_->GetDevice(i) : NullDevice(); }

void InputManager::OnWindowMessage(const SDL_Event& event) {
    if (system_) system_->OnWindowMessage(event);
}

bool InputManager::IsMouseConnected() { return system_ && system_->IsMouseConnected(); }
bool InputManager::IsKeyboardConnected() { return system_ && system_->IsKeyboardConnected(); }
int32_t InputManager::PadCount() { return system_ ? system_->PadCount() : 0; }
int32_t InputManager::PollDeviceChange() { return system_ ? system_->PollDeviceChange() : 0; }

} // namespace Runix::Input
