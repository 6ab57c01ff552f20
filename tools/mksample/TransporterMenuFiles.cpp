// The transporter area's menu pictures "AL_TEX_ODEKAKE_MENU_EN" and
// "AL_TEX_ODEKAKE_MENU_JP" (one sample serves both): the title bar, the title
// emblem and texts, the menu bar pieces, the item labels and icons and the
// goodbye window's caption, caption bar and icon, each a block of its own
// colour with light marks where the words would stand.
#include "tools/mksample/PictureArchive.h"
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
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

bool Archive(const std::filesystem::path& gd, const char* name) {
    static constexpr std::uint32_t bar[4] = {0xFFFFFFFFu, 0xFFE0E0E0u, 0xFFFFFFFFu, 0xFFC0C0C0u};
    static constexpr std::uint32_t titles[4] = {0xFF2070C0u, 0xFF208090u, 0xFF103060u, 0xFF104850u};
    static constexpr std::uint32_t menuBars[4] = {0xFF3070C0u, 0xFF707070u, 0xFF60C0F0u, 0xFFF0C040u};
    static constexpr std::uint32_t labels[4] = {0xFF1A3A6Au, 0xFF505050u, 0xFF1A3A6Au, 0xFF505050u};
    static constexpr std::uint32_t caption[4] = {0xFFC06030u, 0xFF603010u, 0xFFC06030u, 0xFF603010u};
    const std::string pictures[6] = {Bands(bar, false),    Bands(titles, true), Bands(menuBars, false),
                                     Bands(labels, true),  Icons(0xFFF08080u, 0xFF80C0F0u),
                                     Bands(caption, true)};
    return WritePictureArchive(gd, name, "al_odekake_menu", 7300, {std::begin(pictures), std::end(pictures)});
}

} // namespace

bool BuildTransporterMenuFiles(const std::filesystem::path& gd) {
    return Archive(gd, "AL_TEX_ODEKAKE_MENU_EN") && Archive(gd, "AL_TEX_ODEKAKE_MENU_JP");
}

} // namespace mksample
