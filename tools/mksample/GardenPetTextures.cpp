// The pets' texture archives: "AL_BODY" (35 textures: the body's sky blue first,
// then tints; 18 to 32 the jewels, 34 the shine), "AL_EYE" (14 eyes: a dark
// eye with a white glint, each expression its own tint), "AL_MOUTH" (17 mouth
// pictures, dark red), "AL_ICON" (58 head-mark pictures, the ball yellow) and
// the drop shade's "al_mm_kage" (grey), and the area title cards
// "al_stagetitle_<area>_<letter>_tex" (a cream card), and the gardens' object
// textures "AL_NEUT_OBJ_TEX", "AL_HERO_OBJ_TEX", "AL_DARK_OBJ_TEX" (the water first);
// and the garden's 39 palette files "AL_*.GVP" (format 1, a known colour per entry).
#include "tools/chunk/ChunkBuild.h"
#include "tools/common/ToolFiles.h"
#include "tools/mksample/PictureArchive.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
namespace {

// A 16 x 16 picture of one colour, with a 4-texel square of a second colour at (x, y).
std::string Picture(std::uint32_t argb, std::uint32_t spot = 0, int x = 0, int y = 0) {
    return SpotPicture(argb, spot, x, y, 4);
}

bool Archive(const std::filesystem::path& gd, const char* name, std::uint32_t firstIndex,
             const std::vector<std::string>& pictures) {
    return WritePictureArchive(gd, name, name, firstIndex, pictures);
}

// The garden's 39 palette files in format 1 (5-6-5): palette i's colour c is
// red 8 i, green 4 c, blue 16 (in the format's units: a known colour per entry).
bool Palettes(const std::filesystem::path& gd) {
    const char* names[39] = {"AL_NC00", "AL_NC01", "AL_HCZ", "AL_HCN", "AL_HCS", "AL_HCF", "AL_HCR", "AL_HCP", "AL_DC",
                             "AL_HNZ",  "AL_HNN",  "AL_HNS", "AL_HNF", "AL_HNR", "AL_HNP", "AL_HSZ", "AL_HSN", "AL_HSS",
                             "AL_HSF",  "AL_HSR",  "AL_HSP", "AL_HFZ", "AL_HFN", "AL_HFS", "AL_HFF", "AL_HFR", "AL_HFP",
                             "AL_HRZ",  "AL_HRN",  "AL_HRS", "AL_HRF", "AL_HRR", "AL_HRP", "AL_HPZ", "AL_HPN", "AL_HPS",
                             "AL_HPF",  "AL_HPR",  "AL_HPP"};
    for (int i = 0; i < 39; ++i) {
        std::string entries;
        for (int c = 0; c < 48; ++c) {
            const unsigned v = ((i % 32) << 11) | ((c % 64) << 5) | 16u;
            entries.push_back(static_cast<char>(v >> 8));
            entries.push_back(static_cast<char>(v & 0xFF));
        }
        std::string error;
        if (!toolfiles::WriteWhole(gd / (std::string(names[i]) + ".GVP"), chunkbuild::PaletteBlock({1, 0, 0, 48}, entries),
                                   &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool BuildGardenPetTextures(const std::filesystem::path& gd) {
    std::vector<std::string> body, eye, mouth, icon;
    for (int i = 0; i < 35; ++i)
        body.push_back(Picture(i == 0 ? 0xFF60B0F0u : i >= 18 && i <= 32 ? 0xFFE040E0u : i == 34 ? 0xFFFFFFFFu : 0xFF80C0F0u));
    for (int i = 0; i < 14; ++i) eye.push_back(Picture(i == 0 ? 0xFF202028u : 0xFF303050u + 0x00100000u * i, 0xFFFFFFFFu, 8, 3));
    for (int i = 0; i < 17; ++i) mouth.push_back(Picture(0xFF901828u));
    for (int i = 0; i < 58; ++i) icon.push_back(Picture(i == 0 ? 0xFFFFE040u : 0xFFF0F0F0u));
    if (!Palettes(gd)) return false;
    // The area title cards, one picture each, in both title letters.
    const char* titles[6] = {"lobby", "gneut", "ghero", "gdark", "race", "kinder"};
    std::uint32_t index = 0x71D0;
    for (const char* title : titles)
        for (char letter : {'j', 'e'})
            if (!Archive(gd, (std::string("al_stagetitle_") + title + "_" + letter + "_tex").c_str(), index++,
                         {Picture(0xFFF8F0D0u, 0xFF806020u, 2, 6)}))
                return false;
    // The gardens' object textures: texture 0 is the water (light blue with a glint to show its flow).
    if (!Archive(gd, "AL_NEUT_OBJ_TEX", 0x71F0, {Picture(0xFF4090E0u, 0xFFE0F0FFu, 6, 6)}) ||
        !Archive(gd, "AL_HERO_OBJ_TEX", 0x71F1, {Picture(0xFF40A0F0u, 0xFFE0F0FFu, 6, 6)}) ||
        !Archive(gd, "AL_DARK_OBJ_TEX", 0x71F2, {Picture(0xFFC06040u, 0xFFFFE0C0u, 6, 6)}))
        return false;
    return Archive(gd, "AL_BODY", 0x7100, body) && Archive(gd, "AL_EYE", 0x7140, eye) &&
           Archive(gd, "AL_MOUTH", 0x7160, mouth) && Archive(gd, "AL_ICON", 0x7180, icon) &&
           Archive(gd, "al_mm_kage", 0x71C0, {Picture(0xFF808080u)});
}

} // namespace mksample
