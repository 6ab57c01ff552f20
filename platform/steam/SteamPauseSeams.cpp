// STAND-INS: see SteamPauseSeams.h. Each body is a placeholder until the owning
// issue replaces its use with the real service and deletes it.
#include "platform/steam/SteamPauseSeams.h"

namespace spseam {

std::uint32_t PauseScreenReady = 0;
void PauseScreenDrawNotice() {}
void PauseScreenDrawChoice(int, int) {}

} // namespace spseam
