#pragma once
// ============================================================================
// STAND-IN SEAMS of the online pause machine (SteamPause.h): the pause-screen
// pictures of the front end's pause menu, not built yet. Each entry is a
// placeholder with the behaviour the machine relies on; the issue that builds the owner replaces the entry's
// use in SteamPauseHooks (SteamPause.cpp) with the real service and deletes the
// entry here and its body in SteamPauseSeams.cpp.
//
// While PauseScreenReady stays 0 the machine never holds the game: a server
// loss or a controller change only moves the state, and the pause shows once
// the pictures are loaded.
// ============================================================================
#include <cstdint>

namespace spseam {

// ---- front end: pause-menu pictures -------------------------------------------------------
// Nonzero while the pause-menu pictures (among them the message-box picture) are
// loaded; the front end's loaders set it and clear it again when they release them.
// STAND-IN: nothing loads them yet, so it stays 0.
extern std::uint32_t PauseScreenReady;
// The notice that the connection to the online services was lost (message box
// and text), drawn over the still frame. STAND-IN: draws nothing.
void PauseScreenDrawNotice();
// The pictures PauseScreenDrawChoice knows.
constexpr int PauseChoiceControllerChange = 0;
// A two-answer pause picture with answer `choice` highlighted (1 upper, 0 lower).
// STAND-IN: draws nothing.
void PauseScreenDrawChoice(int picture, int choice);

} // namespace spseam
