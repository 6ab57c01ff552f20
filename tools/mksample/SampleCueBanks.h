#pragma once
#include <filesystem>

namespace mksample {

// Sound banks of cue sheets (MLT/menu, MLT/se_ac_sample, MLT/e_test, MLT/e0001 with
// its event sequence, MPB/sample_voice) and a jingle (ADX/jingle_sample.adx).
bool BuildSampleCueBanks(const std::filesystem::path& gd);

} // namespace mksample
