// The sample test land's block map.
#include "tools/land/BlockMapBuild.h"

#include <cstdio>
#include <filesystem>

namespace mksample {

bool BuildLandBlockMap(const std::filesystem::path& gd) {
    const auto bytes = landtool::BuildTestLandBlockMap();
    const auto path = gd / landtool::TestLandBlockMapName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mksample: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace mksample
