#include "platform/input/SdlInputBackend.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Runix::Input {
namespace {

// SDL stops a rumble after at most this long; an untimed vibration is sent
// again well before that so it lasts until the game stops it.
constexpr uint32_t kSdlRumbleDurationMs = 0xFFFF;
constexpr uint64_t kSdlRumbleResendMs = 30000;

uint8_t SdlTriggerByte(Sint16 axis) {
    int32_t v = std::clamp<int32_t>(axis, 0, 32767);
    return static_cast<uint8_t>((v * 255 + 16383) / 32767);
}

// SDL's Y axes grow downward; the pad record's grow upward. The bitwise
// complement maps -32768..32767 onto 32767..-32768 exactly, so full up and
// full down keep their full range.
int16_t SdlStickUp(Sint16 axis) { return static_cast<int16_t>(~axis); }

int SdlMouseButtonIndex(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

// True when SDL's event pump updates the joysticks itself: SDL does while its
// automatic update is on and any joystick event is enabled.
bool SdlPumpReadsControllers() {
    return SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE) &&
           SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

} // namespace

SdlInputBackend::~SdlInputBackend() { Close(); }

bool SdlInputBackend::Open(SDL_Window* window) {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "input: SDL game controllers unavailable: %s\n", SDL_GetError());
        return false;
    }
    open_ = true;
    window_ = window;
    padsChanged_ = true;
    UpdateWatch();
    RefreshPads();
    return true;
}

void SdlInputBackend::Close() {
    if (!open_) return;
    KeyboardClose();
    MouseClose();
    open_ = false;
    UpdateWatch();
    // After SDL_Quit the controllers are already gone: only forget them.
    bool sdlAlive = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    for (PadSlot& slot : slots_) {
        if (slot.controller && sdlAlive) SDL_GameControllerClose(slot.controller);
        slot = PadSlot{};
    }
    if (sdlAlive) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    window_ = nullptr;
}

void SdlInputBackend::BeginFrame() {
    if (!open_) return;
    // Every frame pumps SDL's events before it reads the pads (the main loop,
    // the movie loop, the loading screens), and while joystick events are on
    // and SDL updates joysticks itself (its default) that pump has already
    // read the controllers and noticed devices that came or went. Updating
    // again would only repeat it: a poll of the device monitor and a pass over
    // every device, a frame's largest piece of input work with a pad held.
    // Where SDL leaves the joysticks to us, they are read here.
    if (!SdlPumpReadsControllers()) SDL_GameControllerUpdate();
    RefreshPads();
    uint64_t now = SDL_GetTicks64();
    for (PadSlot& slot : slots_) {
        if (slot.controller && (slot.left || slot.right) && now - slot.sentAt >= kSdlRumbleResendMs) SendRumble(slot);
    }
}

void SdlInputBackend::RefreshPads() {
    // The joystick list is walked only after SDL said a device came or went:
    // asking SDL whether a device is a game controller looks its mapping up
    // (on some versions adding to SDL's mapping list each time), far too
    // dear for every frame with a pad held.
    if (!padsChanged_.exchange(false)) return;
    for (PadSlot& slot : slots_) {
        if (slot.controller && !SDL_GameControllerGetAttached(slot.controller)) {
            SDL_GameControllerClose(slot.controller);
            slot = PadSlot{};
        }
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        for (const PadSlot& slot : slots_) known = known || (slot.controller && slot.instance == id);
        if (known) continue;
        // A new pad takes the lowest free slot, as a console port would.
        PadSlot* freeSlot = nullptr;
        for (PadSlot& slot : slots_) {
            if (!slot.controller) {
                freeSlot = &slot;
                break;
            }
        }
        if (!freeSlot) {
            // Every slot taken: a pad unplugged later frees one for this one.
            return;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) continue;
        freeSlot->controller = controller;
        freeSlot->instance = id;
    }
}

SDL_GameController* SdlInputBackend::SlotController(int slot) const {
    if (slot < 0 || slot >= PadSlotCount) return nullptr;
    return slots_[slot].controller;
}

bool SdlInputBackend::PadPresent(int slot) {
    if (!open_ || slot < 0 || slot >= PadSlotCount) return false;
    RefreshPads();
    return slots_[slot].controller != nullptr;
}

bool SdlInputBackend::PadGetState(int slot, PadRawState& out) {
    if (!open_ || slot < 0 || slot >= PadSlotCount) return false;
    PadSlot& s = slots_[slot];
    if (!s.controller || !SDL_GameControllerGetAttached(s.controller)) return false;
    SDL_GameController* c = s.controller;
    struct ButtonBit {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    static const ButtonBit kSdlButtonBits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadRawDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadRawDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadRawDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadRawDpadRight},
        {SDL_CONTROLLER_BUTTON_START, PadRawStart},
        {SDL_CONTROLLER_BUTTON_BACK, PadRawBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadRawLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadRawRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadRawLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadRawRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, PadRawA},
        {SDL_CONTROLLER_BUTTON_B, PadRawB},
        {SDL_CONTROLLER_BUTTON_X, PadRawX},
        {SDL_CONTROLLER_BUTTON_Y, PadRawY},
    };
    PadRawState state;
    for (const ButtonBit& b : kSdlButtonBits) {
        if (SDL_GameControllerGetButton(c, b.button)) state.buttons |= b.bit;
    }
    state.leftTrigger = SdlTriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = SdlTriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumbLY = SdlStickUp(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumbRY = SdlStickUp(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    state.packet = ++s.packet;
    out = state;
    return true;
}

bool SdlInputBackend::SendRumble(PadSlot& slot) {
    slot.sentAt = SDL_GetTicks64();
    uint32_t duration = (slot.left || slot.right) ? kSdlRumbleDurationMs : 0;
    return SDL_GameControllerRumble(slot.controller, slot.left, slot.right, duration) == 0;
}

bool SdlInputBackend::PadSetVibration(int slot, uint16_t left, uint16_t right) {
    if (!open_ || slot < 0 || slot >= PadSlotCount) return false;
    PadSlot& s = slots_[slot];
    if (!s.controller) return false;
    s.left = left;
    s.right = right;
    return SendRumble(s);
}

void SdlInputBackend::UpdateWatch() {
    bool want = open_ || keyboardOpen_ || mouseOpen_;
    if (want && !watching_) SDL_AddEventWatch(&SdlInputBackend::EventWatch, this);
    if (!want && watching_) SDL_DelEventWatch(&SdlInputBackend::EventWatch, this);
    watching_ = want;
}

int SDLCALL SdlInputBackend::EventWatch(void* self, SDL_Event* event) {
    static_cast<SdlInputBackend*>(self)->OnEvent(*event);
    return 0;
}

void SdlInputBackend::OnEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        padsChanged_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint8_t scan = ScanCodeFromSdlScancode(event.key.keysym.scancode);
        if (scan) keys_[scan] = event.type == SDL_KEYDOWN ? 0x80 : 0x00;
        break;
    }
    case SDL_MOUSEMOTION:
        mouse_.x += event.motion.xrel;
        mouse_.y += event.motion.yrel;
        cursorX_ = event.motion.x;
        cursorY_ = event.motion.y;
        break;
    case SDL_MOUSEWHEEL:
        mouse_.wheel += event.wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int index = SdlMouseButtonIndex(event.button.button);
        if (index >= 0) mouse_.buttons[index] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00;
        break;
    }
    case SDL_WINDOWEVENT:
        // Releases that happen while another window has the focus never reach
        // us: forget every held key and button when the focus goes.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            std::memset(keys_, 0, sizeof keys_);
            std::memset(mouse_.buttons, 0, sizeof mouse_.buttons);
        }
        break;
    default:
        break;
    }
}

bool SdlInputBackend::KeyboardOpen() {
    if (!open_) return false;
    // Keys already held when the keyboard opens are known only to SDL's own
    // state; later changes come through the event watch.
    std::memset(keys_, 0, sizeof keys_);
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    for (int sc = 0; held && sc < count; ++sc) {
        uint8_t scan = held[sc] ? ScanCodeFromSdlScancode(static_cast<SDL_Scancode>(sc)) : 0;
        if (scan) keys_[scan] = 0x80;
    }
    keyboardOpen_ = true;
    UpdateWatch();
    return true;
}

void SdlInputBackend::KeyboardClose() {
    keyboardOpen_ = false;
    UpdateWatch();
}

bool SdlInputBackend::KeyboardRead(uint8_t (&state)[256]) {
    if (!keyboardOpen_) return false;
    std::memcpy(state, keys_, sizeof keys_);
    return true;
}

bool SdlInputBackend::MouseOpen() {
    if (!open_) return false;
    mouse_ = MouseRawState{};
    mouseOpen_ = true;
    UpdateWatch();
    return true;
}

void SdlInputBackend::MouseClose() {
    mouseOpen_ = false;
    UpdateWatch();
}

bool SdlInputBackend::MouseRead(MouseRawState& out) {
    if (!mouseOpen_) return false;
    out = mouse_;
    mouse_.x = mouse_.y = mouse_.wheel = 0;
    return true;
}

bool SdlInputBackend::CursorPosition(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    if (!mouseOpen_) return false;
    x = cursorX_;
    y = cursorY_;
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    width = w;
    height = h;
    return true;
}

} // namespace Runix::Input
