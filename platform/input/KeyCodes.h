#pragma once
// Keyboard codes of the engine keyboard device.
//
// The game and the launcher settings name keys by a keyboard code 0..143: the
// position of the key's PC set-1 scan code in an ascending list of the 144
// scan codes the game knows (code 0 is Escape, 27 Return, 56 Space, 120
// cursor up). The keyboard device keeps its key state as 256 bytes indexed by
// scan code (bit 7 = down). SDL reports keys by its own scancodes; the one
// table in KeyCodes.cpp ties each keyboard code to both.
#include <SDL_scancode.h>

#include <cstdint>

namespace Runix::Input {

constexpr int KeyboardCodeCount = 144;

// Scan code (0x01..0xED) of keyboard code k; 0 when k is outside 0..143.
uint8_t KeyCodeScanCode(int32_t k);

// SDL scancode of keyboard code k; SDL_SCANCODE_UNKNOWN when the key has no
// SDL counterpart or k is outside 0..143.
SDL_Scancode KeyCodeSdlScancode(int32_t k);

// Keyboard code of an SDL scancode, -1 for a key the game does not know.
int32_t KeyCodeFromSdlScancode(SDL_Scancode scancode);

// Scan code of an SDL scancode, 0 for a key the game does not know.
uint8_t ScanCodeFromSdlScancode(SDL_Scancode scancode);

} // namespace Runix::Input
