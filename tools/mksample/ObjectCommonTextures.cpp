// Sample pictures of the common object textures "objtex_common" as a PC
// texture pack, in the order the object framework's named list keeps them:
// the ring's gold, the soft ground blob and the eight frames of the ring
// sparkle. Each picture is one plain-coloured texel.
#include "tools/mksample/SolidPack.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

bool BuildObjectCommonTextures(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> pictures = {{"sikake_05_64", 0xFFFFC828u}, {"kyotu32_marukage", 0x70000000u}};
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ring_kira%02d", i);
        // The sparkle fades from white to pale gold over its frames.
        const auto blue = static_cast<std::uint32_t>(0xFF - 0x10 * (i - 1));
        pictures.push_back({name, 0xFFFFFF00u | blue});
    }
    return SolidPackWrite(gd, "objtex_common", 0x7F80, pictures, 1);
}

} // namespace mksample
