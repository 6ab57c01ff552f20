#pragma once
// The input backend over SDL2: game controllers in four pad slots (rumble for
// vibration), and the keyboard and mouse from SDL's event stream.
#include "platform/input/InputBackend.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace Runix::Input {

class SdlInputBackend final : public InputBackend {
public:
    SdlInputBackend() = default;
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    bool Open(SDL_Window* window) override;
    void Close() override;
    void BeginFrame() override;

    bool PadPresent(int slot) override;
    bool PadGetState(int slot, PadRawState& out) override;
    bool PadSetVibration(int slot, uint16_t left, uint16_t right) override;

    bool KeyboardOpen() override;
    void KeyboardClose() override;
    bool KeyboardRead(uint8_t (&state)[256]) override;

    bool MouseOpen() override;
    void MouseClose() override;
    bool MouseRead(MouseRawState& out) override;
    bool CursorPosition(int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;

    // The game controller in a slot (null when empty); for tests and tools.
    SDL_GameController* SlotController(int slot) const;

private:
    struct PadSlot {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID instance = -1;
        uint32_t packet = 0;
        uint16_t left = 0;
        uint16_t right = 0;
        uint64_t sentAt = 0;
    };

    static int SDLCALL EventWatch(void* self, SDL_Event* event);
    void OnEvent(const SDL_Event& event);
    void RefreshPads();
    void UpdateWatch();
    bool SendRumble(PadSlot& slot);

    bool open_ = false;
    // Set by SDL's device-added and device-removed events (which may come
    // from the thread that notices the device); the next frame rescans.
    std::atomic<bool> padsChanged_{false};
    bool watching_ = false;
    bool keyboardOpen_ = false;
    bool mouseOpen_ = false;
    SDL_Window* window_ = nullptr;
    PadSlot slots_[PadSlotCount];
    // Live state built from the event stream, copied out once per read.
    uint8_t keys_[256] = {};
    MouseRawState mouse_{};
    int32_t cursorX_ = 0;
    int32_t cursorY_ = 0;
};

} // namespace Runix::Input
