// The villain's sample files: his model file (the boxed sample body under
// slots 230 to 244, and the whole body once more as the shade model 527),
// his motion file (every number of his 164 link rows: standing, running,
// braking, crashing, lifting, the punch and the kick), his texture archive and
// his two lives icons (his walker shows the same ones).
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

// Slot 230 + i draws node VillainNodes[i] of the sample body: the root, then
// the nodes the display's body points and turns name (hands, feet, arms).
constexpr int VillainNodes[15] = {0, 7, 1, 3, 4, 5, 6, 2, 17, 20, 10, 13, 9, 12, 8};

playerbuild::ModelFileDesc VillainModels() {
    playerbuild::ModelFileDesc file;
    file.tree = playerbuild::SampleBody();
    for (int i = 0; i < 15; ++i) file.entries.push_back({230 + i, VillainNodes[i], 0});
    file.entries.push_back({527, 0, 0});
    return file;
}

playerbuild::MotionFileDesc VillainMotions() {
    using playerbuild::TurningMotion;
    playerbuild::MotionFileDesc file;
    file.motions = playerbuild::SampleLeadMotions().motions;
    const int punch = static_cast<int>(file.motions.size());
    file.motions.push_back(TurningMotion(20, playerbuild::SampleBodyNodes, 12288.0f));
    const int kick = punch + 1;
    file.motions.push_back(TurningMotion(24, playerbuild::SampleBodyNodes, -12288.0f));
    const int lift = kick + 1;
    file.motions.push_back(TurningMotion(30, playerbuild::SampleBodyNodes, 1536.0f));
    const auto motionOf = [&](int number) -> int {
        switch (number) {
        case 91: case 7: case 8: case 9: case 10: case 11: case 38: return playerbuild::SampleRun;
        case 27: case 18: case 12: return playerbuild::SampleBrake;
        case 119: case 21: case 22: return playerbuild::SampleBrake;
        case 65: case 66: return playerbuild::SampleJump;
        case 15: case 67: case 74: return playerbuild::SampleFall;
        case 1: case 16: case 17: return playerbuild::SampleLanding;
        case 100: case 159: return lift;
        case 162: return punch;
        case 163: return kick;
        default: return playerbuild::SampleStand;
        }
    };
    for (int number = 0; number < 164; ++number)
        file.entries.push_back(
            {static_cast<std::uint16_t>(number), playerbuild::SampleBodyNodes, motionOf(number), 0});
    return file;
}

std::string VillainTexture() {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(0xFFB02828u));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

// The lives icon is two pictures side by side: "zanki_vorb1" a whole square,
// "zanki_vorb2" only its left half (the right half clear), so the icon is one
// and a half squares wide and the lives count beside it stays in view.
std::string VillainIcon(bool second) {
    constexpr std::uint32_t Red = 0xFFE03828u, Rim = 0xFF801818u, Clear = 0x00000000u;
    std::vector<std::uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool rim = y == 0 || y == 15 || (!second && x == 0) || (second && x == 7);
            const std::uint32_t c = second && x >= 8 ? Clear : rim ? Rim : Red;
            texels[static_cast<std::size_t>(y * 16 + x)] = texbuild::Rgb5a3FromArgb(c);
        }
    return texbuild::TextureImage(second ? 0x5202u : 0x5201u,
                                  texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16)));
}

} // namespace

bool BuildVillainFiles(const std::filesystem::path& gd) {
    using playerbuild::Packed;
    std::string error;
    const std::string archive = texbuild::GvmArchiveImage({{0, "vorbex_body", 0x5300, std::nullopt, VillainTexture()}});
    if (toolfiles::WriteWhole(gd / "VORBMDL.PRS", Packed(playerbuild::ModelFileImage(VillainModels())), &error) &&
        toolfiles::WriteWhole(gd / "VORBMTN.PRS", Packed(playerbuild::MotionFileImage(VillainMotions())), &error) &&
        toolfiles::WriteWhole(gd / "VORBTEX.PRS", Packed(archive), &error) &&
        toolfiles::WriteWhole(gd / "zanki_vorb1.GVR", VillainIcon(false), &error) &&
        toolfiles::WriteWhole(gd / "zanki_vorb2.GVR", VillainIcon(true), &error))
        return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
