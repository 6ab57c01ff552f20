// The flying sidekick's sample files: his model file (the boxed sample body
// under slots 208 to 229: the body, its points, the tail object and its two
// auxiliary shapes, the tail base), his motion file (every number of his 118
// link rows: standing, running, jumping, falling, the flight rows 90 to 93
// and the tail swing 94), his texture archive and his lives icon.
#include "tools/common/ToolFiles.h"
#include "tools/player/PlayerFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace mksample {

namespace {

// Slot 208 + i draws node PelloNodes[i] of the sample body: the root, torso,
// neck, head and eyes, an arm, the hip, the feet, the hands, the shoulders
// the held object turns, the deformed box as the tail (222), its holder as
// the tail base (223), quills for 224 to 227 and the tail box again as the
// two auxiliary shapes (228, 229).
constexpr int PelloNodes[22] = {0, 1, 2, 3, 4, 5, 7, 14, 17, 20, 9, 13, 6, 10, 22, 21, 23, 24, 25, 26, 22, 22};

playerbuild::ModelFileDesc PelloModels() {
    playerbuild::ModelFileDesc file;
    file.tree = playerbuild::SampleBody();
    for (int i = 0; i < 22; ++i) file.entries.push_back({208 + i, PelloNodes[i], 0});
    return file;
}

playerbuild::MotionFileDesc PelloMotions() {
    playerbuild::MotionFileDesc file;
    file.motions = playerbuild::SampleLeadMotions().motions;
    const int swing = static_cast<int>(file.motions.size());
    file.motions.push_back(playerbuild::TurningMotion(16, playerbuild::SampleBodyNodes, 8192.0f));
    const auto motionOf = [&](int number) -> int {
        switch (number) {
        case 6: case 7: case 8: case 9: case 10: case 11: case 38: return playerbuild::SampleRun;
        case 27: case 18: case 12: case 24: case 25: case 21: case 22: return playerbuild::SampleBrake;
        case 65: case 66: case 90: return playerbuild::SampleJump;
        case 15: case 67: case 74: case 91: case 92: case 93: return playerbuild::SampleFall;
        case 1: case 16: case 17: return playerbuild::SampleLanding;
        case 94: return swing;
        default: return playerbuild::SampleStand;
        }
    };
    for (int number = 0; number < 118; ++number)
        file.entries.push_back(
            {static_cast<std::uint16_t>(number), playerbuild::SampleBodyNodes, motionOf(number), 0});
    return file;
}

std::string PelloTexture(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

} // namespace

bool BuildPelloFiles(const std::filesystem::path& gd) {
    using playerbuild::Packed;
    std::string error;
    const std::string archive = texbuild::GvmArchiveImage({{0, "rusko_body", 0x5400, std::nullopt, PelloTexture(0xFFF0A020u)}});
    const std::string icon = texbuild::TextureImage(0x5401, PelloTexture(0xFFFFA000u));
    if (toolfiles::WriteWhole(gd / "PELLOMDL.PRS", Packed(playerbuild::ModelFileImage(PelloModels())), &error) &&
        toolfiles::WriteWhole(gd / "PELLOMTN.PRS", Packed(playerbuild::MotionFileImage(PelloMotions())), &error) &&
        toolfiles::WriteWhole(gd / "PELLOTEX.PRS", Packed(archive), &error) &&
        toolfiles::WriteWhole(gd / "zanki_rusko.GVR", icon.data(), icon.size(), &error))
        return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
