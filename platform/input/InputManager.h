#pragma once
// The engine input manager: opens the keyboard, the mouse and the game pads,
// polls them once per frame, and notices when the set of pads changes.
#include "platform/input/InputBackend.h"
#include "platform/input/InputDevices.h"

#include <memory>
#include <vector>

struct SDL_Window;

namespace Runix::Input {

struct PadSlotRecord {
    uint32_t slot = 0;
    int32_t position = 0;
};

// Owns the devices. The device list is: keyboard (ordinal 0), mouse (1), then
// one pad per backend slot that had a pad at Init, in slot order. A pad that
// appears later in a slot without a device is appended at the end, so every
// ordinal handed out earlier keeps meaning the same device.
class DeviceSystem {
public:
    explicit DeviceSystem(std::unique_ptr<InputBackend> backend);
    virtual ~DeviceSystem();
    DeviceSystem(const DeviceSystem&) = delete;
    DeviceSystem& operator=(const DeviceSystem&) = delete;

    virtual void Init(void* instance, SDL_Window* window);
    virtual void Shutdown();
    virtual void Update();
    virtual MouseDevice& GetMouse(int32_t i);
    virtual KeyboardDevice& GetKeyboard(int32_t i);
    virtual PadDevice& GetPad(int32_t i);
    virtual Device& GetDevice(int32_t i);
    virtual void OnWindowMessage(const SDL_Event& event);
    virtual bool IsMouseConnected();
    virtual bool IsKeyboardConnected();
    virtual int32_t PadCount();
    int32_t PollDeviceChange();

    bool Available() const { return available_; }
    InputBackend* Backend() const { return backend_.get(); }
    int32_t DeviceCount() const { return static_cast<int32_t>(devices_.size()); }

private:
    void AddPad(int slot);

    std::unique_ptr<InputBackend> backend_;
    bool available_ = false;
    void* instance_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<MouseDevice> mouse_;
    std::unique_ptr<KeyboardDevice> keyboard_;
    std::vector<std::unique_ptr<GamePad>> pads_;
    std::vector<Device*> devices_;
    std::vector<PadSlotRecord> slots_;
};

class InputManager {
public:
    // Without a backend the manager reads SDL.
    explicit InputManager(std::unique_ptr<InputBackend> backend = nullptr);
    virtual ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    virtual void Init(void* instance, SDL_Window* window);
    virtual void Shutdown();
    virtual void Update();
    virtual MouseDevice& GetMouse(int32_t i);
    virtual KeyboardDevice& GetKeyboard(int32_t i);
    virtual PadDevice& GetPad(int32_t i);
    virtual Device& GetDevice(int32_t i);
    virtual void OnWindowMessage(const SDL_Event& event);
    virtual bool IsMouseConnected();
    virtual bool IsKeyboardConnected();
    virtual int32_t PadCount();
    // 1 when the number of connected pads differs from the last count taken.
    virtual int32_t PollDeviceChange();

    bool IsInitialised() const { return initialised_; }
    DeviceSystem* System() const { return system_.get(); }

private:
    std::unique_ptr<DeviceSystem> system_;
    bool initialised_ = false;
};

} // namespace Runix::Input
