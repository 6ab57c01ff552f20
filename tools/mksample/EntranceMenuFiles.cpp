// The race entrance's common menu pictures "AL_TEX_ENT_COMMON_EN" and
// "AL_TEX_ENT_COMMON_JP" (one sample serves both), 64 x 64 each:
//   0 the panel and button bar, white so the menus tint it: rounded caps at
//     both ends, a lighter top edge and a darker rim;
//   1 the dark underlay and halo bar laid out alike;
//   2 a soft round glow, white fading to clear;
//   3 four 32-texel cells: the ornament (a diamond), the arrow, the lock and
//     the level mark (a star);
//   4 the level grid's cell, a rounded square with a rim (top half) and the
//     same with a bright frame for the cell under the cursor (bottom half).
#include "tools/mksample/PictureArchive.h"
#include "tools/texture/TexBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mksample {

namespace {

std::string Picture(const std::function<std::uint32_t(int, int)>& texel) {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(texel(x, y));
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

// How far inside a bar of rounded caps (radius 14 about rows 8..55) a texel lies; < 0 outside.
int BarInside(int x, int y) {
    const int cy = std::clamp(y, 22, 41);
    const int cx = std::clamp(x, 16, 47);
    const double d = std::hypot(x - cx, y - cy);
    return static_cast<int>(14.0 - d);
}

std::uint32_t Bar(int x, int y, std::uint32_t body, std::uint32_t rim, std::uint32_t top) {
    const int in = BarInside(x, y);
    if (in < 0) return 0x00000000u;
    if (in < 2) return rim;
    return y < 18 ? top : body;
}

std::uint32_t Glow(int x, int y) {
    const double d = std::hypot(x - 31.5, y - 31.5) / 31.5;
    const int a = static_cast<int>(std::clamp(1.0 - d, 0.0, 1.0) * 255.0);
    return static_cast<std::uint32_t>(a) << 24 | 0xFFFFFFu;
}

std::uint32_t Marks(int x, int y) {
    const int cell = y / 32 * 2 + x / 32, u = x % 32 - 16, v = y % 32 - 16;
    bool in = false;
    switch (cell) {
    case 0: in = std::abs(u) + std::abs(v) < 12; break;                     // ornament
    case 1: in = u > -8 && u < 8 && std::abs(v) < (8 - u) * 3 / 4; break;   // arrow pointing left
    case 2: in = (v > -2 && v < 11 && std::abs(u) < 9) ||                   // lock body and shackle
                 (v >= -11 && v <= -2 && std::abs(u) >= 4 && std::abs(u) <= 7) || (v >= -11 && v <= -8 && std::abs(u) < 7);
        break;
    default: {                                                              // star
        const double a = std::atan2(v, u), r = std::hypot(u, v);
        in = r < 7.0 + 5.0 * std::cos(5.0 * (a + 1.5708));
        break;
    }
    }
    return in ? 0xFFFFFFFFu : 0x00000000u;
}

std::uint32_t Cell(int x, int y) {
    const bool cursor = y >= 32;
    const int u = x % 32 - 16, v = y % 32 - 16;
    const int edge = 14 - std::max(std::abs(u), std::abs(v));
    if (edge < 0) return 0x00000000u;
    if (edge < 2) return cursor ? 0xFFFFF0A0u : 0xFF203060u;
    if (cursor && edge < 4) return 0xFFF8C93Au;
    return 0xFFE8ECF8u;
}

bool Archive(const std::filesystem::path& gd, const char* name) {
    const std::vector<std::string> pictures = {
        Picture([](int x, int y) { return Bar(x, y, 0xFFFFFFFFu, 0xFF707070u, 0xFFFFFFFFu); }),
        Picture([](int x, int y) { return Bar(x, y, 0xE0182038u, 0xFF080C18u, 0xE0283458u); }),
        Picture(Glow),
        Picture(Marks),
        Picture(Cell),
    };
    return WritePictureArchive(gd, name, "al_ent_common", 7600, pictures);
}

} // namespace

bool BuildEntranceMenuFiles(const std::filesystem::path& gd) {
    return Archive(gd, "AL_TEX_ENT_COMMON_EN") && Archive(gd, "AL_TEX_ENT_COMMON_JP");
}

} // namespace mksample
