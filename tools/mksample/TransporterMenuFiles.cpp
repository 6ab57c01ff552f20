// The transporter area's menu pictures "AL_TEX_ODEKAKE_MENU_EN" and
// "AL_TEX_ODEKAKE_MENU_JP" (one sample serves both): the title bar, the title
// emblem and texts, the menu bar pieces, the item labels and icons and the
// goodbye window's caption, caption bar and icon, each a block of its own
// colour with light marks where the words would stand; the windows' nine-piece
// frame, the background's two tile shades, and the pet type and skill icons.
#include "tools/mksample/PictureArchive.h"
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// A 64 x 64 picture: four horizontal bands of the given colours; `marks`
// draws light dashes across each band like a line of writing.
std::string Bands(const std::uint32_t (&colours)[4], bool marks) {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint32_t argb = colours[y / 16];
            const int row = y % 16;
            if (marks && row >= 6 && row <= 9 && x >= 6 && x <= 57 && (x / 4) % 3 != 2) argb = 0xFFFFFFFFu;
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(argb);
        }
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

// A round icon on a clear ground, one per half (left and right).
std::string Icons(std::uint32_t left, std::uint32_t right) {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int cx = x < 32 ? 16 : 48, dx = x - cx, dy = y - 32;
            const bool in = dx * dx + dy * dy < 196;
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(in ? (x < 32 ? left : right) : 0x00000000u);
        }
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

// A nine-piece window frame: a light 16-texel border with a darker inner line
// round a translucent warm body.
std::string Frame() {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
            const std::uint32_t argb = edge < 2 ? 0xFF584030u : edge < 12 ? 0xFFF0E0B8u : edge < 16 ? 0xFFB08858u : 0xC0604830u;
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(argb);
        }
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

// The background's tile in two shades (upper and lower half), each with a
// faint lighter diamond.
std::string Tiles() {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool light = y < 32;
            const int dx = std::abs(x - 32), dy = std::abs(y % 32 - 16);
            const bool diamond = dx / 2 + dy >= 12 && dx / 2 + dy <= 13;
            std::uint32_t argb = light ? 0xFF2A4A8Au : 0xFF1E3A72u;
            if (diamond) argb = light ? 0xFF3A5EA0u : 0xFF2A4A8Au;
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(argb);
        }
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

// Sixteen 16-texel cells: ten pet type badges (round, one colour each) and
// five skill icons (square, one colour each).
std::string Badges() {
    static constexpr std::uint32_t colours[16] = {0xFFF0F0F0u, 0xFFF0A040u, 0xFF60C060u, 0xFF60A0F0u, 0xFFF070A0u,
                                                  0xFFC080F0u, 0xFFF0E060u, 0xFF70E0E0u, 0xFFA07050u, 0xFF909090u,
                                                  0xFF40A0F0u, 0xFFF06060u, 0xFFF0C040u, 0xFF60D070u, 0xFFB070E0u,
                                                  0x00000000u};
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int cell = y / 16 * 4 + x / 16, cx = x % 16 - 8, cy = y % 16 - 8;
            const bool in = cell < 10 ? cx * cx + cy * cy < 42 : std::abs(cx) < 6 && std::abs(cy) < 6;
            const bool rim = cell < 10 ? cx * cx + cy * cy >= 30 : std::abs(cx) >= 5 || std::abs(cy) >= 5;
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(!in ? 0x00000000u : rim ? 0xFF202020u : colours[cell]);
        }
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

bool Archive(const std::filesystem::path& gd, const char* name) {
    static constexpr std::uint32_t bar[4] = {0xFFFFFFFFu, 0xFFE0E0E0u, 0xFFFFFFFFu, 0xFFC0C0C0u};
    static constexpr std::uint32_t titles[4] = {0xFF2070C0u, 0xFF208090u, 0xFF103060u, 0xFF104850u};
    static constexpr std::uint32_t menuBars[4] = {0xFF3070C0u, 0xFF707070u, 0xFF60C0F0u, 0xFFF0C040u};
    static constexpr std::uint32_t labels[4] = {0xFF1A3A6Au, 0xFF505050u, 0xFF1A3A6Au, 0xFF505050u};
    static constexpr std::uint32_t caption[4] = {0xFFC06030u, 0xFF603010u, 0xFFC06030u, 0xFF603010u};
    const std::string pictures[9] = {Bands(bar, false),    Bands(titles, true), Bands(menuBars, false),
                                     Bands(labels, true),  Icons(0xFFF08080u, 0xFF80C0F0u),
                                     Bands(caption, true), Frame(), Tiles(), Badges()};
    return WritePictureArchive(gd, name, "al_odekake_menu", 7300, {std::begin(pictures), std::end(pictures)});
}

} // namespace

bool BuildTransporterMenuFiles(const std::filesystem::path& gd) {
    return Archive(gd, "AL_TEX_ODEKAKE_MENU_EN") && Archive(gd, "AL_TEX_ODEKAKE_MENU_JP");
}

} // namespace mksample
