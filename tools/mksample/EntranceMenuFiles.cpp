// The race entrance's common menu pictures "AL_TEX_ENT_COMMON_EN" and
// "AL_TEX_ENT_COMMON_JP" (one sample serves both), 64 x 64 each:
//   0 the panel and button bar, white so the menus tint it: rounded caps at
//     both ends, a lighter top edge and a darker rim;
//   1 the dark underlay and halo bar laid out alike;
//   2, 3, 4 the pet selection's sheets in the entrance's skin: the
//     parameter window, the selection window and the entry ports. Windows:
//     the frame cut in nine in the top left quarter, the cursor's outline
//     in the top right, the page signs 1 to 3 as strips in the bottom left;
//     in the bottom right the page arrow (pointing left) and the cross over
//     a taken pet side by side over the back item's cursor. The parameter
//     window's bottom half holds its figures, level label, badges, kind
//     emblems and skill icons instead (see ParamSheet). Ports: each port's plate (ends and middle) over 24 rows and its
//     label below, port 1 in the top half, port 2 in the bottom half;
//   5 the information window's frame, cut in nine: a deep blue body inside a
//     light blue rim and a gold line;
//   6 a panel's body, cut in three (caps and middle): blue, with a pale rim
//     and a lighter top;
//   7 the panels' title tabs, four 64 x 16 rows: the player's pet (orange),
//     the record (gold), the pet of a level race (green) and the opponent
//     (red), each with a white mark at its left end;
//   8 a soft round glow, white fading to clear;
//   9 four 32-texel cells: the ornament (a diamond), the arrow, the lock and
//     the level mark (a star);
//   10 the level grid's cell, a rounded square with a rim (top half) and the
//     same with a bright frame for the cell under the cursor (bottom half).
// "AL_ENT_CHAR_E_TEX" and "..._J_TEX": the title plates' banner, bands, ring
// and icons; "AL_ENT_TITLE_E_TEX" and "..._J_TEX": their captions.
// "AL_RACE_MAP_TEX", the race map pictures, 64 x 64 each: 0..9 the courses'
// maps (a white track of its own shape on clear), 10 the map background (a
// dark green field with a lighter grid).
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

// A selection sheet: rim and body colours of the frame differ by sheet.
std::uint32_t SelectSheet(int x, int y, std::uint32_t rim) {
    if (x < 32 && y < 32) {                                   // the frame in nine
        const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
        if (edge < 2) return rim;
        if (edge < 3) return 0xFFFFFFFFu;
        return 0xE0182850u;
    }
    if (y < 32) {                                             // the cursor's outline
        const int u = x - 32, edge = std::min(std::min(u, 31 - u), std::min(y, 31 - y));
        return edge < 3 ? 0xFFFFFFFFu : 0x00000000u;
    }
    if (x < 32) {                                             // page signs 1..3
        const int strip = (y - 32) / 10, v = (y - 32) % 10;
        if (strip > 2 || v < 1 || v > 8) return 0x00000000u;
        for (int dot = 0; dot <= strip; ++dot)
            if (std::abs(x - (16 - 5 * strip + 10 * dot)) < 3 && v > 2 && v < 7) return 0xFF203878u;
        return 0xFFFFFFFFu;
    }
    if (y < 48 && x < 48) {                                   // the page arrow, pointing left
        const int u = x - 40, v = y - 40;
        return u > -6 && u < 6 && std::abs(v) < (u + 6) * 3 / 5 + 1 ? 0xFFFFFFFFu : 0x00000000u;
    }
    if (y < 48) {                                             // the cross over a taken pet
        const int u = x - 56, v = y - 40;
        const int d = std::min(std::abs(u - v), std::abs(u + v + 1));
        if (std::max(std::abs(u), std::abs(v)) > 6) return 0x00000000u;
        return d < 2 ? 0xFFFFFFFFu : d < 3 ? 0xFF606060u : 0x00000000u;
    }
    // The back item's cursor: a rounded bar with a bright rim and a return arrow.
    const int u = x - 32, v = y - 48;
    const int cx = std::clamp(u, 7, 24);
    const double d = std::hypot(u - cx, v - 7.5);
    if (d > 7.0) return 0x00000000u;
    if (d > 5.5) return 0xFFFFFFFFu;
    const bool arrow = (v >= 6 && v <= 9 && u >= 10 && u <= 21) || (u >= 18 && u <= 21 && v >= 3 && v <= 9) ||
                       (u >= 7 && u < 12 && std::abs(v - 7.5) < (u - 6) * 0.9);
    return arrow ? 0xFFFFFFFFu : 0xA0FFFFFFu;
}

// Five-by-seven figures and letters: one row of five bits a line, top first.
constexpr std::uint8_t Glyphs[12][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}; // 0..9, L, V

bool GlyphAt(int glyph, int u, int v) { return u >= 0 && u < 5 && v >= 0 && v < 7 && (Glyphs[glyph][v] >> (4 - u) & 1); }

// A mark of the parameter window (8 x 8 texels, white on clear so it takes
// the window's tint, with a dark rim): shape n of the badges and emblems.
std::uint32_t MarkShape(int shape, int u, int v) {
    const double du = u - 3.5, dv = v - 3.5, r = std::hypot(du, dv);
    auto fill = [&](bool in, bool rim) { return in ? 0xFFFFFFFFu : rim ? 0xFF504030u : 0x00000000u; };
    switch (shape) {
    case 0: return fill(r < 2.6, r < 3.6);                                                      // a dot
    case 1: return fill(v >= 2 && std::abs(du) < (v - 1) * 0.6, v >= 1 && std::abs(du) < v * 0.6 + 0.5); // a triangle
    case 2: return fill(std::abs(du) + std::abs(dv) < 3.0, std::abs(du) + std::abs(dv) < 4.0);  // a diamond
    case 3: return fill(r > 1.2 && r < 3.0, r < 3.9);                                           // a ring
    case 4: return fill(std::abs(du) < 1.1 || std::abs(dv) < 1.1, std::abs(du) < 2.1 || std::abs(dv) < 2.1); // a plus
    case 5: return fill(std::max(std::abs(du), std::abs(dv)) < 2.6, std::max(std::abs(du), std::abs(dv)) < 3.6); // a box
    case 6: {                                                                                   // a star
        const double a = std::atan2(dv, du);
        const double edge = 2.0 + 1.4 * std::cos(5.0 * (a + 1.5708));
        return fill(r < edge, r < edge + 0.9);
    }
    case 7: return fill(v >= 2 && v <= 5 && std::abs(du) < 3.0, v >= 1 && v <= 6);              // a bar
    case 8: return fill(r < 3.0 && dv > -0.5, r < 3.9 && dv > -1.5);                            // a half moon
    default: return fill(std::abs(du) < 1.1 && std::abs(dv) < 3.0, std::abs(du) < 2.1);         // an upright
    }
}

// The skill rows' icons, each in its skill's colour: waves, a wing, a
// running arrow, a fist and a heart.
std::uint32_t SkillIcon(int skill, int u, int v) {
    static constexpr std::uint32_t Colours[5] = {0xFF40A0FFu, 0xFFFFFFFFu, 0xFF60E060u, 0xFFFF7040u, 0xFFFF6090u};
    const double du = u - 3.5, dv = v - 3.5;
    bool in = false;
    switch (skill) {
    case 0: in = (v == 2 || v == 5) || ((v == 1 || v == 4) && u % 4 == 1) || ((v == 3 || v == 6) && u % 4 == 3); break;
    case 1: in = v >= 1 && v <= 6 && u >= 1 && u <= 6 && u >= v - 1; break;
    case 2: in = (std::abs(dv) < 1.0 && u >= 1) || (u >= 4 && std::abs(dv) < (7 - u) * 0.9); break;
    case 3: in = std::max(std::abs(du), std::abs(dv)) < 2.8 && !(v == 3 && u >= 2); break;
    default: in = std::hypot(du - 1.3, dv + 1.2) < 1.8 || std::hypot(du + 1.3, dv + 1.2) < 1.8 || (v >= 2 && std::abs(du) < (6.5 - v) * 0.85); break;
    }
    return in ? Colours[skill] : 0x00000000u;
}

// The parameter window's sheet: the top half as the selection window's; the
// bottom half in 8 x 8 cells: row 0 the figures 0..7, row 1 the figures 8 and
// 9, the level label (two cells) and the three badges, row 2 the kind emblems
// 31..37, row 3 the five skill icons.
std::uint32_t ParamSheet(int x, int y) {
    if (y < 32) return SelectSheet(x, y, 0xFFC090F0u);
    const int row = (y - 32) / 8, column = x / 8, u = x % 8, v = (y - 32) % 8;
    const std::uint32_t white = 0xFFFFFFFFu;
    switch (row) {
    case 0: return GlyphAt(column, u - 1, v) ? white : 0x00000000u;
    case 1:
        if (column < 2) return GlyphAt(8 + column, u - 1, v) ? white : 0x00000000u;
        if (column < 4) return GlyphAt(column == 2 ? 10 : 11, u - (column == 2 ? 2 : 0), v) ? white : 0x00000000u;
        if (column < 7) return MarkShape(column - 4, u, v);
        return 0x00000000u;
    case 2: return column < 7 ? MarkShape(column + 3, u, v) : 0x00000000u;
    default: return column < 5 ? SkillIcon(column, u, v) : 0x00000000u;
    }
}

// The entry ports: a plate (ends rounded, a coloured label strip under it).
std::uint32_t PortSheet(int x, int y) {
    const int half = y / 32, v = y % 32;
    if (v < 24) {
        const int cx = std::clamp(x, 10, 53);
        const double d = std::hypot(x - cx, std::clamp(v - 12, -12, 12) * 0.9);
        if (d > 10.0) return 0x00000000u;
        if (d > 8.0) return 0xFFE0E8FFu;
        return 0xE0203060u;
    }
    return half == 0 ? 0xFFE05050u : 0xFF5078E0u;
}

// The information window's frame: a rim and a gold line round a deep body.
std::uint32_t InfoFrame(int x, int y) {
    const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
    if (edge < 2) return 0xFF90C8FFu;
    if (edge < 4) return 0xFF203878u;
    if (edge < 5) return 0xFFF0C040u;
    return 0xE8102050u;
}

// A panel's body: a rounded box, lighter along its top.
std::uint32_t PanelBody(int x, int y) {
    const int cx = std::clamp(x, 8, 55), cy = std::clamp(y, 8, 55);
    const double d = std::hypot(x - cx, y - cy);
    if (d > 8.0) return 0x00000000u;
    if (d > 6.5) return 0xFFD0E0FFu;
    return y < 14 ? 0xF05078C8u : 0xF0284C9Cu;
}

std::uint32_t TitleTab(int x, int y) {
    static constexpr std::uint32_t Colours[4] = {0xFFF0A030u, 0xFFF8C93Au, 0xFF60C070u, 0xFFE04040u};
    const int row = y / 16, v = y % 16;
    if (v < 2 || v > 13 || x < 1 || x > 62) return 0x00000000u;
    if (std::hypot(x - 8, v - 7.5) < 4.5) return 0xFFFFFFFFu;
    return Colours[row];
}

// A course's map: a closed track whose shape follows the course number.
std::uint32_t CourseMap(int course, int x, int y) {
    const double u = (x - 31.5) / 24.0, v = (y - 31.5) / 24.0;
    const double a = std::atan2(v, u), r = std::hypot(u, v);
    const double lobes = 2 + course % 4, wobble = 0.12 + 0.04 * (course / 4);
    const double track = 0.78 + wobble * std::cos(lobes * a + course);
    return std::abs(r - track) < 0.07 ? 0xFFFFFFFFu : 0x00000000u;
}

std::uint32_t MapBackground(int x, int y) {
    const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
    if (edge < 2) return 0xFFE0E8C0u;
    return (x % 8 == 0 || y % 8 == 0) ? 0xFF3C7040u : 0xFF204828u;
}

// The title plates' pictures: 0 the banner (dark blue, a lighter rim),
// 1 a white block the plates tint, 2 a ring (top left) and a disc (top right),
// 3 nine icons in a 3 x 3 grid (a shape each, white on clear).
std::uint32_t PlateBanner(int x, int y) {
    const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
    if (edge < 3) return 0xFF6080C0u;
    return y < 20 ? 0xFF283C78u : 0xFF18284Cu;
}
std::uint32_t PlateRings(int x, int y) {
    if (y >= 32) return 0x00000000u;
    const double d = std::hypot(x % 32 - 15.5, y - 15.5);
    if (x < 32) return d > 10.0 && d < 15.0 ? 0xFFFFFFFFu : 0x00000000u;
    return d < 13.0 ? 0xFFFFFFFFu : 0x00000000u;
}
std::uint32_t PlateIcons(int x, int y) {
    const int cell = std::min(y * 3 / 64, 2) * 3 + std::min(x * 3 / 64, 2);
    const double u = (x % 21) - 10.0, v = (y % 21) - 10.0;
    bool in = false;
    switch (cell % 3) {
    case 0: in = std::hypot(u, v) < 7.0 - cell * 0.4; break;             // a round face
    case 1: in = std::abs(u) + std::abs(v) < 8.0 - cell * 0.3; break;    // a diamond
    default: in = std::abs(u) < 6.0 - cell * 0.3 && std::abs(v) < 6.0; break; // a box
    }
    return in ? 0xFFFFFFFFu : 0x00000000u;
}
// Four captions a picture, 16 rows each: white blocks of lettering, each
// caption its own pattern of word lengths.
std::uint32_t Captions(int page, int x, int y) {
    const int caption = page * 4 + y / 16, v = y % 16;
    if (v < 4 || v > 11 || x < 2 || x > 61) return 0x00000000u;
    int start = 2, word = 0;
    while (start < 62) {
        const int length = 4 + (caption * 7 + word * 5) % 9;
        if (x >= start && x < start + length) return (x - start) % 3 == 2 ? 0x00000000u : 0xFFFFFFFFu;
        start += length + 3;
        ++word;
    }
    return 0x00000000u;
}

bool PlateArchives(const std::filesystem::path& gd) {
    const std::vector<std::string> plates = {
        Picture(PlateBanner), Picture([](int, int) { return 0xFFFFFFFFu; }), Picture(PlateRings), Picture(PlateIcons)};
    std::vector<std::string> captions;
    for (int page = 0; page < 4; ++page) captions.push_back(Picture([page](int x, int y) { return Captions(page, x, y); }));
    return WritePictureArchive(gd, "AL_ENT_CHAR_E_TEX", "al_ent_char", 7680, plates) &&
           WritePictureArchive(gd, "AL_ENT_CHAR_J_TEX", "al_ent_char", 7680, plates) &&
           WritePictureArchive(gd, "AL_ENT_TITLE_E_TEX", "al_ent_title", 7690, captions) &&
           WritePictureArchive(gd, "AL_ENT_TITLE_J_TEX", "al_ent_title", 7690, captions);
}

bool MapArchive(const std::filesystem::path& gd) {
    std::vector<std::string> pictures;
    for (int course = 0; course < 10; ++course)
        pictures.push_back(Picture([course](int x, int y) { return CourseMap(course, x, y); }));
    pictures.push_back(Picture(MapBackground));
    return WritePictureArchive(gd, "AL_RACE_MAP_TEX", "al_race_map", 7660, pictures);
}

bool Archive(const std::filesystem::path& gd, const char* name) {
    const std::vector<std::string> pictures = {
        Picture([](int x, int y) { return Bar(x, y, 0xFFFFFFFFu, 0xFF707070u, 0xFFFFFFFFu); }),
        Picture([](int x, int y) { return Bar(x, y, 0xE0182038u, 0xFF080C18u, 0xE0283458u); }),
        Picture(ParamSheet),
        Picture([](int x, int y) { return SelectSheet(x, y, 0xFF90C8FFu); }),
        Picture(PortSheet),
        Picture(InfoFrame),
        Picture(PanelBody),
        Picture(TitleTab),
        Picture(Glow),
        Picture(Marks),
        Picture(Cell),
    };
    return WritePictureArchive(gd, name, "al_ent_common", 7600, pictures);
}

} // namespace

bool BuildEntranceMenuFiles(const std::filesystem::path& gd) {
    return Archive(gd, "AL_TEX_ENT_COMMON_EN") && Archive(gd, "AL_TEX_ENT_COMMON_JP") && MapArchive(gd) && PlateArchives(gd);
}

} // namespace mksample
