// The sample character's files: the shared motions, the lead's model, motion
// and texture files (tools/player).
#include "tools/player/PlayerFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace mksample {

bool BuildPlayerFiles(const std::filesystem::path& gd) {
    std::string error;
    if (playerbuild::WriteSampleFiles(gd, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
