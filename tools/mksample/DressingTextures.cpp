// Sample pictures of the stage dressing as PC texture packs ("prs\<name>.pak" with
// their ".inf" tables): the stage title cards "stg_titleNN" of every stage with a
// card, the mission pictures "MISSIONTEX_xx" and "MISSIONTEX_xx2" of every
// character code, the two-player winner screen "GAME2PTEX" and the demo's
// press-start prompt "PRESSSTART". Each picture is a
// small plain-coloured square; texture 0 of the title cards and of "GAME2PTEX" is
// the atlas the layouts cut their rectangles from.
#include <cmath>
#include "tools/mksample/SolidPack.h"

#include "tools/common/ToolFiles.h"
#include "tools/texture/TexArchiveBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

bool SolidPackWrite(const std::filesystem::path& gd, const std::string& pack, std::uint32_t firstIndex,
                    const std::vector<SolidPackPicture>& pictures, std::uint32_t side) {
    std::vector<texbuild::PakTextureRecord> records;
    std::vector<texbuild::TexturePackFile> files;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The record carries the picture's size as the game's packs do (surface words 4 and 5).
        records.push_back({pictures[i].name, firstIndex + static_cast<std::uint32_t>(i), {0, 0, 0, side, side, 0, 0}});
        std::vector<std::uint32_t> texels(side * side, pictures[i].argb);
        if (pictures[i].glow) {
            const float half = 0.5f * static_cast<float>(side);
            for (std::uint32_t y = 0; y < side; ++y)
                for (std::uint32_t x = 0; x < side; ++x) {
                    const float dx = (static_cast<float>(x) + 0.5f - half) / half;
                    const float dy = (static_cast<float>(y) + 0.5f - half) / half;
                    const float fall = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                    const auto alpha = static_cast<std::uint32_t>(static_cast<float>(pictures[i].argb >> 24) * fall * fall);
                    texels[y * side + x] = (alpha << 24) | (pictures[i].argb & 0x00FFFFFFu);
                }
        }
        if (pictures[i].beams && side >= 4) {
            const std::uint32_t cell = side / 4;
            for (std::uint32_t y = 0; y < side; ++y)
                for (std::uint32_t x = 0; x < side; ++x) {
                    const std::uint32_t k = (y / cell) * 4 + x / cell;
                    const float across = (static_cast<float>(x % cell) + 0.5f) / static_cast<float>(cell);
                    const float up = (static_cast<float>(y % cell) + 0.5f) / static_cast<float>(cell);
                    const float core = 0.3f + 0.4f * static_cast<float>(k) / 15.0f;
                    const float beam = std::fmax(0.0f, 1.0f - std::fabs(across - core) * 4.0f);
                    const float alpha = static_cast<float>(pictures[i].argb >> 24) * beam * (1.0f - 0.7f * up);
                    texels[y * side + x] = static_cast<std::uint32_t>(alpha) << 24 | (pictures[i].argb & 0x00FFFFFFu);
                }
        }
        files.push_back({pictures[i].name + ".dds", texbuild::DdsArgb(side, side, texels)});
    }
    const std::string image = texbuild::TexturePackImage(pack, texbuild::PakTextureInfoTable(records), files);
    std::string error;
    if (toolfiles::WriteWhole(gd / "prs" / (pack + ".pak"), image.data(), image.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

namespace {

bool DressingPackWrite(const std::filesystem::path& gd, const std::string& pack, std::uint32_t firstIndex,
                       const std::vector<SolidPackPicture>& pictures) {
    return SolidPackWrite(gd, pack, firstIndex, pictures, 16);
}

} // namespace

bool BuildDressingTextures(const std::filesystem::path& gd) {
    static const int cardStages[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18, 21, 22, 23, 24,
                                     25, 26, 27, 28, 30, 31, 32, 36, 40, 43, 44, 47, 49, 50, 51, 52, 54, 70, 71, 90};
    std::uint32_t index = 0x6000;
    for (int stage : cardStages) {
        char name[16];
        std::snprintf(name, sizeof name, "stg_title%02d", stage);
        if (!DressingPackWrite(gd, name, index, {{std::string(name) + "_0", 0xFFE0C040u}})) return false;
        ++index;
    }
    for (const char* code : {"TK", "OC", "RS", "VX", "GB", "ZR"}) {
        const std::string first = std::string("MISSIONTEX_") + code;
        // Window centre, corner, edge, mission badges, the picture slide.
        if (!DressingPackWrite(gd, first, index,
                               {{first + "_0", 0xC0203060u}, {first + "_1", 0xFF4060A0u}, {first + "_2", 0xFF4060A0u},
                                {first + "_3", 0xFFF0F0F0u}, {first + "_4", 0xFF60A0E0u}}))
            return false;
        index += 5;
        if (!DressingPackWrite(gd, first + "2", index, {{first + "2_0", 0xA0FFFFFFu}})) return false;
        ++index;
    }
    if (!DressingPackWrite(gd, "GAME2PTEX", index, {{"game2p_0", 0xFFFFFFFFu}})) return false;
    // The demo's press-start prompt of the Japanese and English texts.
    return DressingPackWrite(gd, "PRESSSTART", index + 1, {{"pressstart_0", 0xFFFFFFFFu}});
}

} // namespace mksample
