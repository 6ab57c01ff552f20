// The treasure hunters' sample files: each member's model and motion files
// and texture archive (Grumbol's and Zirra's also in their three costumes),
// and the family's effect archives.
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

// One 16 x 16 texture of one colour, in an archive of its own.
std::string HunterArchive(const char* textureName, std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    const std::string chunk = texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
    return texbuild::GvmArchiveImage({{0, textureName, 0x5300, std::nullopt, chunk}});
}

bool HunterWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildHunterFiles(const std::filesystem::path& gd) {
    // {file stem, first model slot, slots, body colour}: the slots cover the
    // body, head-track, deformer and attachment nodes each member's code names,
    // and each deformed slot falls on a sample node that has a child.
    struct Member {
        const char* stem;
        int base, slots;
        std::uint32_t colour;
        bool costumes;
    };
    const Member members[] = {
        {"GRUMB", 142, 29, 0xFFC03020u, true},
        {"ZIRRA", 171, 31, 0xFFE0E0E0u, true},
        {"ULVAI", 482, 21, 0xFF40A0F0u, false},
        {"VORRA0", 507, 20, 0xFF2060C0u, false},
    };
    for (const Member& m : members) {
        const std::string models =
            playerbuild::Packed(playerbuild::ModelFileImage(playerbuild::SpeedMemberModels(m.base, m.slots, -1, -1)));
        for (const char* costume : {"", "B", "H", "X"}) {
            if (*costume && !m.costumes) break;
            const std::string stem = std::string(costume) + m.stem;
            const std::string texture = stem + "_body";
            if (!HunterWrite(gd / (stem + "MDL.PRS"), models) ||
                !HunterWrite(gd / (stem + "TEX.PRS"), playerbuild::Packed(HunterArchive(texture.c_str(), m.colour))))
                return false;
        }
        const std::string motions =
            playerbuild::Packed(playerbuild::MotionFileImage(playerbuild::SpeedMemberMotions(252)));
        if (!HunterWrite(gd / (std::string(m.stem) + "MTN.PRS"), motions)) return false;
    }
    // (The hunt's picture archives are the hunt's own: HuntHintFiles.cpp.)
    for (const char* archive : {"G_EFFTEX", "Z_EFFTEX", "V0_EFFTEX"}) {
        const std::string name = std::string(archive) + "_0";
        if (!HunterWrite(gd / (std::string(archive) + ".PRS"),
                         playerbuild::Packed(HunterArchive(name.c_str(), 0xFFFFD040u))))
            return false;
    }
    return true;
}

} // namespace mksample
