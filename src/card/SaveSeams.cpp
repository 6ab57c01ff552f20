// STAND-INS: see SaveSeams.h.
#include "src/card/SaveSeams.h"

namespace svseam {

// Array sizes must agree with the extern declarations in the header, or this does not compile.
std::uint8_t PersistentState[512] = {};
std::uint8_t EventFlags[610] = {};
std::uint8_t StoryStep = 0;
std::uint8_t SettingsScreenOpen = 0;
std::uint8_t DebugCompleteSwitch = 0;
std::uint8_t ChainRunning = 0;

} // namespace svseam
