// The sample tree's textures in the three forms the texture-list loaders read:
// the PC pack "prs\CONSOLE.pak" (".inf" table and ".dds" pictures), the
// PRS-packed console archive "AL_PANEL.PRS" and the loose console textures of
// the lives icons ("zanki_tavik.GVR" and the others).
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mksample {
namespace {

std::string SampleTexGvrt(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

// A 32 x 32 picture of the HUD's play pack, painted texel by texel.
template <class Paint>
std::string SampleTexPainted(Paint paint) {
    std::vector<std::uint32_t> argb(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) argb[static_cast<std::size_t>(y * 32 + x)] = paint(x, y);
    return texbuild::DdsArgb(32, 32, argb);
}

// A block glyph in white on clear: its 3 x 5 cells 8 x 6 texels each, from (4, 1).
std::string SampleTexGlyph(int glyph) {
    return SampleTexPainted([glyph](int x, int y) {
        if (x < 4 || x >= 28 || y < 1 || y >= 31) return 0u;
        return SampleGlyphRows[glyph][(y - 1) / 6][(x - 4) / 8] == '#' ? 0xFFFFFFFFu : 0u;
    });
}

// A disc round the middle from radius r0 to r1 in one colour.
std::string SampleTexDisc(float r0, float r1, std::uint32_t argb) {
    return SampleTexPainted([=](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float d2 = dx * dx + dy * dy;
        return d2 >= r0 * r0 && d2 < r1 * r1 ? argb : 0u;
    });
}

bool SampleTexWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildTexturePacks(const std::filesystem::path& gd) {
    // The HUD's play pack, by the indices the HUD draws: the digits 0-9, the
    // colon, the ring icon, the button icon, the dash, the won and open bout
    // markers, the trick words and the key.
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int digit = 0; digit < 10; ++digit) pictures.push_back({"hud_digit" + std::to_string(digit), SampleTexGlyph(digit)});
    pictures.push_back({"hud_colon", SampleTexGlyph(SampleGlyphColon)});
    pictures.push_back({"hud_ring", SampleTexDisc(9.0f, 15.0f, 0xFFFFD020u)});
    pictures.push_back({"hud_button", SampleTexDisc(0.0f, 14.0f, 0xFF30C040u)});
    pictures.push_back({"hud_dash", SampleTexGlyph(SampleGlyphDash)});
    pictures.push_back({"hud_won", SampleTexDisc(0.0f, 12.0f, 0xFFFFE040u)});
    pictures.push_back({"hud_open", SampleTexDisc(9.0f, 12.0f, 0xFFA0A0A0u)});
    pictures.push_back({"hud_words", SampleTexPainted([](int, int) { return 0xFFFFFFFFu; })});
    pictures.push_back({"hud_key", SampleTexPainted([](int x, int y) {
                            const bool bow = (x - 10) * (x - 10) + (y - 16) * (y - 16) < 49;
                            const bool blade = x >= 14 && x < 28 && y >= 14 && y < 18;
                            const bool bit = x >= 22 && x < 26 && y >= 18 && y < 23;
                            return bow || blade || bit ? 0xFF40E0F0u : 0u;
                        })});
    std::vector<texbuild::PakTextureRecord> records;
    std::vector<texbuild::TexturePackFile> files;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        records.push_back({pictures[i].first, 0x5000 + static_cast<std::uint32_t>(i), {}});
        files.push_back({pictures[i].first + ".dds", pictures[i].second});
    }
    const std::string pack =
        texbuild::TexturePackImage("CONSOLE", texbuild::PakTextureInfoTable(records), files);
    if (!SampleTexWrite(gd / "prs" / "CONSOLE.pak", pack)) return false;

    // The collected-item panel as a console archive with global indices.
    const std::string archive = texbuild::GvmArchiveImage(
        {{0, "al_panel0", 0x5100, std::nullopt, SampleTexGvrt(0xFF40C040u)},
         {1, "al_panel1", 0x5101, std::nullopt, SampleTexGvrt(0xFFC04040u)}});
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(archive.begin(), archive.end()));
    if (!SampleTexWrite(gd / "AL_PANEL.PRS", std::string(packed.begin(), packed.end()))) return false;

    // The lives icons loaded by their own names, one for each picture the HUD
    // looks up by the player's model kind, each in its character's colour in a
    // dark rim (the rival's, the pink girl's, the metal double's, the hunters'
    // and the walkers'; the sidekick's and the villain's are with their files).
    if (!SampleTexWrite(gd / "zanki_tavik.GVR", texbuild::TextureImage(0x5200, SampleTexGvrt(0xFF2040FFu))))
        return false;
    struct Icon {
        const char* name;
        std::uint32_t index, argb;
    };
    const Icon icons[] = {
        {"zanki_noctel", 0x5203, 0xFF404048u},  {"zanki_ysa", 0x5204, 0xFFF080B0u},
        {"zanki_metal", 0x5205, 0xFF8090A0u},   {"zanki_grumbol", 0x5206, 0xFFC03020u},
        {"zanki_zirra", 0x5207, 0xFFE07090u},   {"zanki_ulvai", 0x5208, 0xFF40A0F0u},
        {"zanki_vorra0", 0x5209, 0xFF2060C0u},  {"zanki_lumo", 0x520A, 0xFF60C0F0u},
        {"zanki_dlumo", 0x520B, 0xFF404060u},
    };
    for (const Icon& icon : icons) {
        std::vector<std::uint16_t> texels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
                texels[static_cast<std::size_t>(y * 16 + x)] = texbuild::Rgb5a3FromArgb(rim ? 0xFF181818u : icon.argb);
            }
        const std::string chunk = texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
        if (!SampleTexWrite(gd / (std::string(icon.name) + ".GVR"), texbuild::TextureImage(icon.index, chunk)))
            return false;
    }
    return true;
}

} // namespace mksample
