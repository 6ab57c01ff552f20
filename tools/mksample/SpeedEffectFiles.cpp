// The speed family's sample effect archives: "T_EFFTEX" (the lead's, which the
// metal double shares), "OC_EFFTEX" (the rival's) and "YSA_EFFTEX" (the
// girl's), 39 small one-colour textures each in the order the effect lists
// name them: two ball textures, 23 dash textures, two charge textures, eight
// fire frames, the glow, a particle, a ring and a fire sum.
#include "tools/common/ToolFiles.h"
#include "tools/player/PlayerFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

std::string SpeedEffectTexture(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(64, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 8, 8, texbuild::Rgb5a3Tiles(texels, 8, 8));
}

std::string SpeedEffectArchive(const std::string& prefix, int chargeFirst, std::uint32_t globalBase) {
    std::vector<std::string> names = {prefix + "ball_a", prefix + "ball_b"};
    char buffer[32];
    for (int i = 1; i <= 23; ++i) {
        std::snprintf(buffer, sizeof buffer, "%sdash%02d", prefix.c_str(), i);
        names.emplace_back(buffer);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(buffer, sizeof buffer, "lcharge%02d", chargeFirst + i);
        names.emplace_back(buffer);
    }
    for (int i = 1; i <= 8; ++i) {
        std::snprintf(buffer, sizeof buffer, "fire%02d", i);
        names.emplace_back(buffer);
    }
    for (const char* name : {"vc_glight", "vc_particle0", "vc_ring", "ef_firesum"}) names.emplace_back(name);
    // Balls orange, dashes cyan, charges white, fire red, the rest yellow.
    std::vector<texbuild::GvmArchiveTexture> archive;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint32_t colour = i < 2 ? 0xFFFF8000u : i < 25 ? 0xFF00E0FFu : i < 27 ? 0xFFFFFFFFu
                                     : i < 35 ? 0xFFFF2000u : 0xFFFFFF00u;
        archive.push_back({static_cast<std::uint16_t>(i), names[i], static_cast<std::uint32_t>(globalBase + i),
                           std::nullopt, SpeedEffectTexture(colour)});
    }
    return texbuild::GvmArchiveImage(archive);
}

} // namespace

bool BuildSpeedEffectFiles(const std::filesystem::path& gd) {
    const struct {
        const char* archive;
        const char* prefix;
        int chargeFirst;
        std::uint32_t globalBase;
    } lists[] = {{"T_EFFTEX", "t_", 1, 0x6C00}, {"OC_EFFTEX", "oc_", 3, 0x6C40}, {"YSA_EFFTEX", "t_", 1, 0x6C80}};
    for (const auto& l : lists) {
        const std::string bytes = playerbuild::Packed(SpeedEffectArchive(l.prefix, l.chargeFirst, l.globalBase));
        std::string error;
        if (!toolfiles::WriteWhole(gd / (std::string(l.archive) + ".PRS"), bytes.data(), bytes.size(), &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace mksample
