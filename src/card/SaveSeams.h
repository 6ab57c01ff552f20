#pragma once
// ============================================================================
// STAND-IN SEAMS of the save code: the story sequence's persistent state and
// event flags, the settings-screen flag, the debug switch, the chained run and
// the music list the save block reads and writes, owned by subsystems that are
// not built yet. Each entry is replaced by its owner's real service (and deleted
// here) when that subsystem is built.
// ============================================================================
#include <cstdint>

namespace svseam {

// The persistent game state (story sequence state, the heard-music field at bytes
// 40 to 71, award marks at bytes 90 to 98) and the event flags.
extern std::uint8_t PersistentState[512];
extern std::uint8_t EventFlags[610];
extern std::uint8_t StoryStep;            // the story step of the running sequence
extern std::uint8_t SettingsScreenOpen;   // set while the options screen is open
extern std::uint8_t DebugCompleteSwitch;  // the debug complete switch of the play frame
extern std::uint8_t ChainRunning;         // a chained run is going on

} // namespace svseam
