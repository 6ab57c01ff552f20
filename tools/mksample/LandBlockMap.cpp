// The sample test land's block map.
#include "tools/land/BlockMapBuild.h"
#include "tools/common/ToolFiles.h"

#include <cstdio>
#include <filesystem>

namespace mksample {

// The file name and the bytes both come from landtool, so no layout is kept here; a failed write
// is printed and returned as false.
bool BuildLandBlockMap(const std::filesystem::path& gd) {
    std::string error;
    if (toolfiles::WriteWhole(gd / landtool::TestLandBlockMapName, landtool::BuildTestLandBlockMap(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
