#pragma once
#include <filesystem>

namespace mksample {

// Music streams (ADX/advsng_*.adx, looping) and the two voice archives
// (event_adx.afs, event_adx_e.afs) below gd (the "gd_PC" folder).
bool BuildSampleSound(const std::filesystem::path& gd);

} // namespace mksample
