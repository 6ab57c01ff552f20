// Sample pictures of the front end:
//   - texture packs (prs\<name>.pak): the glyphs "advShareData" (digits as
//     small block figures, two separators and two symbols), the title picture
//     "alphaTitle" / "alphaTitle_e" (six pieces, prompt, line, logo, three
//     drifting sprites), the default menu backdrop "BG_default" / "BG_default_e"
//     and the maker logos "vektlogo";
//   - VKC packs: the two wide title pictures (alphaTitle.pak), the button-prompt
//     pictures of every text language for pads and keyboards (menuButton<n>.pak,
//     menuButtonK<n>.pak), the wide default backdrops (screenEffect_DLC_<g>.pak)
//     and the translated press-start pictures (pressstartFIGS.pak).
// Every picture is small and plain; colours tell the pieces apart.
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PictureBuild.h"
#include "tools/texture/TexArchiveBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

bool FrontWrite(const std::filesystem::path& file, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

struct FrontPackPicture {
    std::string name;
    std::uint32_t width, height;
    std::vector<std::uint32_t> argb;
};

FrontPackPicture FrontSolid(const std::string& name, std::uint32_t argb, std::uint32_t size = 16) {
    return {name, size, size, std::vector<std::uint32_t>(size * size, argb)};
}

// A texture pack with its ".inf" table; global indices from `firstIndex` on.
bool FrontPackWrite(const std::filesystem::path& gd, const std::string& pack, std::uint32_t firstIndex,
                    const std::vector<FrontPackPicture>& pictures) {
    std::vector<texbuild::PakTextureRecord> records;
    std::vector<texbuild::TexturePackFile> files;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        records.push_back({pictures[i].name, firstIndex + static_cast<std::uint32_t>(i), {}});
        files.push_back(
            {pictures[i].name + ".dds", texbuild::DdsArgb(pictures[i].width, pictures[i].height, pictures[i].argb)});
    }
    return FrontWrite(gd / "prs" / (pack + ".pak"),
                      texbuild::TexturePackImage(pack, texbuild::PakTextureInfoTable(records), files));
}

// Glyphs as 3 x 5 block figures (SampleGlyphs.h), each block 4 x 4 texels, on a 16 x 24 picture.

FrontPackPicture FrontGlyph(int glyph) {
    FrontPackPicture picture{"share_glyph_" + std::to_string(glyph), 16, 24, std::vector<std::uint32_t>(16 * 24, 0)};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column) {
            if (SampleGlyphRows[glyph][row][column] != '#') continue;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) picture.argb[(2 + row * 4 + y) * 16 + 2 + column * 4 + x] = 0xFFFFFFFFu;
        }
    return picture;
}

// `text` in `ink` on `picture`: the sample's 5 x 7 letters at `scaleX` x
// `scaleY` texels a cell, a column between letters, each line (lines split at
// '\n', one letter row apart) centred across `box` = {left, top, width,
// height}, the block of lines centred down it. Texels outside the box stay.
void FrontLetter(FrontPackPicture& picture, const int (&box)[4], const std::string& text, int scaleX, int scaleY,
                 std::uint32_t ink) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    const int lineHeight = 8 * scaleY;
    int y0 = box[1] + (box[3] - lineHeight * static_cast<int>(lines.size()) + scaleY) / 2;
    for (const std::string& line : lines) {
        const int advance = 6 * scaleX;
        int x0 = box[0] + (box[2] - advance * static_cast<int>(line.size()) + scaleX) / 2;
        for (char c : line) {
            if (const SampleLetter* letter = SampleLetterOf(c))
                for (int row = 0; row < 7 * scaleY; ++row)
                    for (int col = 0; col < 5 * scaleX; ++col) {
                        const int x = x0 + col, y = y0 + row;
                        if (letter->rows[row / scaleY][col / scaleX] == '#' && x >= box[0] && y >= box[1] &&
                            x < box[0] + box[2] && y < box[1] + box[3] && x < static_cast<int>(picture.width) &&
                            y < static_cast<int>(picture.height))
                            picture.argb[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)] = ink;
                    }
            x0 += advance;
        }
        y0 += lineHeight;
    }
}

// A picture in `paper` with `text` in `ink`: the sample's 5 x 7 letters at
// `scale` texels a cell, a column between letters, the line centred across and
// its top at row `top`.
FrontPackPicture FrontLettered(const std::string& name, std::uint32_t width, std::uint32_t height,
                               const std::string& text, int scale, int top, std::uint32_t ink, std::uint32_t paper) {
    FrontPackPicture picture{name, width, height, std::vector<std::uint32_t>(width * height, paper)};
    const int box[4] = {0, top, static_cast<int>(width), 7 * scale};
    FrontLetter(picture, box, text, scale, scale, ink);
    return picture;
}

// A caption of a menu picture: the box {left, top, width, height} in texels
// filled with `paper` and lettered with `text` in `ink`.
struct FrontCaption {
    int box[4];
    std::string text;
    std::uint32_t ink, paper;
};

// A transparent picture of `width` x `height` texels holding `captions`, each
// lettered at `scaleX` x `scaleY`.
FrontPackPicture FrontCaptioned(const std::string& name, std::uint32_t width, std::uint32_t height,
                                const std::vector<FrontCaption>& captions, int scaleX, int scaleY) {
    FrontPackPicture picture{name, width, height, std::vector<std::uint32_t>(width * height, 0u)};
    for (const FrontCaption& caption : captions) {
        for (int y = std::max(caption.box[1], 0); y < std::min(caption.box[1] + caption.box[3], static_cast<int>(height)); ++y)
            for (int x = std::max(caption.box[0], 0); x < std::min(caption.box[0] + caption.box[2], static_cast<int>(width)); ++x)
                picture.argb[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = caption.paper;
        FrontLetter(picture, caption.box, caption.text, scaleX, scaleY, caption.ink);
    }
    return picture;
}

std::vector<FrontPackPicture> FrontTitlePictures(std::uint32_t tint) {
    return {
        FrontSolid("title_bg_a", 0xFF3050A0u ^ tint), FrontSolid("title_bg_b", 0xFF40A060u ^ tint),
        FrontSolid("title_bg_c", 0xFFA06030u ^ tint), FrontSolid("title_bg_d", 0xFF606060u),
        FrontSolid("title_bg_e", 0xFF606060u),        FrontSolid("title_bg_f", 0xFF606060u),
        FrontLettered("title_press_start", 144, 16, "PRESS START", 2, 1, 0xFFFFE040u, 0u),
        FrontSolid("title_licensed", 0xFFC0C0C0u),
        // The name over the upper half of the red logo, its lower half plain.
        FrontLettered("title_logo", 192, 48, "TAVIK ODYSSA 2", 2, 5, 0xFFFFFFFFu, 0xFFE03030u),        FrontSolid("title_star_a", 0xFFFFFFFFu, 8),
        FrontSolid("title_star_b", 0xFFFFFFFFu, 8),   FrontSolid("title_star_c", 0xFFFFFFFFu, 8),
    };
}

pakbuild::PakImageEntry FrontEntry(const std::string& name, const std::string& bytes) {
    pakbuild::PakImageEntry entry;
    entry.name = name;
    entry.sourcePath = pakbuild::NormalisePakName(name);
    entry.bytes = bytes;
    return entry;
}

bool FrontVkcPack(const std::filesystem::path& gd, const std::string& pack,
                  const std::vector<pakbuild::PakImageEntry>& entries) {
    return FrontWrite(gd / "VKC" / (pack + ".pak"), pakbuild::BuildPakImage(entries));
}

// The prompt picture: 256 x 512 texels of 30-texel strips, drawn here at a
// quarter size; each strip a shade of its own.
picbuild::Picture FrontPromptPicture(int language, bool keyboard) {
    picbuild::Picture picture = picbuild::SolidPicture(64, 128, 0x00000000u);
    for (std::uint32_t y = 0; y < 128; ++y) {
        const std::uint32_t strip = y * 4 / 30;
        const std::uint32_t red = 0x40u + strip * 12u;
        const std::uint32_t green = keyboard ? 0x40u : 0xC0u;
        const std::uint32_t blue = 0x40u + static_cast<std::uint32_t>(language) * 30u;
        for (std::uint32_t x = 4; x < 60; ++x) {
            std::uint8_t* texel = &picture.rgba[(y * 64 + x) * 4];
            texel[0] = static_cast<std::uint8_t>(red);
            texel[1] = static_cast<std::uint8_t>(green);
            texel[2] = static_cast<std::uint8_t>(blue);
            texel[3] = 0xFF;
        }
    }
    return picture;
}

// A picture of `width` x `height` texels, transparent, with boxes filled by `paint`.
template <typename Paint>
FrontPackPicture FrontPainted(const std::string& name, std::uint32_t width, std::uint32_t height, Paint paint) {
    FrontPackPicture picture{name, width, height, std::vector<std::uint32_t>(width * height, 0)};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) picture.argb[y * width + x] = paint(x, y);
    return picture;
}

// The award's digits as block figures in cells of 24 texels, the emblem's
// pictures, the congratulation picture and band, the staff roll's logos and
// glyphs (each glyph a hollow box the width of its cell) and the screenshots
// of both stories, each a colour of its own.
bool BuildEndingPictures(const std::filesystem::path& gd) {
    auto digits = FrontPainted("fileselect_suuji", 256, 32, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t digit = x / 24, cx = x % 24;
        if (digit > 9 || cx < 1 || cx >= 19 || y < 1 || y >= 16) return 0u;
        return SampleGlyphRows[digit][(y - 1) / 3][(cx - 1) / 6] == '#' ? 0xFFFFFFFFu : 0u;
    });
    auto emblem = [](const std::string& name, std::uint32_t rim, std::uint32_t centre) {
        return FrontPainted(name, 32, 32, [rim, centre](std::uint32_t x, std::uint32_t y) {
            const int dx = static_cast<int>(x) - 16, dy = static_cast<int>(y) - 16;
            return dx * dx + dy * dy < 100 ? centre : rim;
        });
    };
    if (!FrontPackWrite(gd, "eGet", 0x9800,
                        {digits, emblem("tavik_emblm01", 0xFFE0B020u, 0xFFFFF080u),
                         emblem("tavik_emblm03", 0xFF20A0E0u, 0xFF80E0FFu), emblem("tavik_emblm04", 0xFFE04040u, 0xFFFF9090u),
                         emblem("tavik_emblm05", 0xFF40C040u, 0xFFA0FFA0u), FrontSolid("tavik_emblm_body", 0xFFB08830u)}))
        return false;
    // The big word across the top as a row of blocks; the rest shows through.
    auto picture = FrontPainted("congratulations_all", 64, 64, [](std::uint32_t x, std::uint32_t y) {
        if (y < 4 || y >= 16 || x < 2 || x >= 62) return 0u;
        return (x / 4 + y / 6) % 2 ? 0xFFFF60C0u : 0xFFFFE060u;
    });
    auto band = FrontPainted("cong_rainbow", 64, 64, [](std::uint32_t, std::uint32_t y) {
        static const std::uint32_t colours[6] = {0xFFFF3030u, 0xFFFF9030u, 0xFFFFF030u,
                                                 0xFF30E030u, 0xFF3080FFu, 0xFFA040FFu};
        return colours[y * 6 / 64];
    });
    if (!FrontPackWrite(gd, "congratulations", 0x9808, {picture, band})) return false;
    auto glyphs = FrontPainted("sr_moji_all", 256, 256, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t i = (y / 22) * 12 + x / 21;
        if (x / 21 >= 12 || i >= 109) return 0u;
        const std::uint32_t cx = x % 21, cy = y % 22;
        const std::uint32_t width = i < 57 ? 16 : 14, height = i < 57 ? 20 : 22;
        if (cx >= width - 1 || cy >= height - 1 || cx < 1 || cy < 2) return 0u;
        const bool edge = cx < 4 || cx >= width - 4 || cy < 5 || cy >= height - 4;
        return edge ? 0xFFFFFFFFu : 0u;
    });
    if (!FrontPackWrite(gd, "staffRoll", 0x9810,
                        {FrontSolid("sr_logo_10th", 0xFFE0C040u), FrontSolid("sr_logo_adx", 0xFF4080E0u),
                         FrontSolid("sr_logo_firm_a", 0xFF40C080u), FrontSolid("sr_logo_firm_b", 0xFFC04080u),
                         FrontSolid("sr_logo_sofdec", 0xFF8060E0u), glyphs, FrontSolid("sr_vektlogo", 0xFF2060E0u),
                         FrontSolid("sr_teamlogo", 0xFFE0A020u)}))
        return false;
    for (const bool hero : {true, false}) {
        std::vector<FrontPackPicture> shots;
        const int count = hero ? 38 : 47;
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%s_%02d", hero ? "hero" : "dark", i);
            const std::uint32_t shade = static_cast<std::uint32_t>(i * 5);
            shots.push_back(FrontSolid(name, hero ? 0xFF2040A0u + (shade << 8) : 0xFFA02040u + shade, 32));
        }
        if (!FrontPackWrite(gd, hero ? "shotHero" : "shotDark", hero ? 0x9820 : 0x9850, shots)) return false;
    }
    return true;
}

} // namespace

bool BuildFrontEndPictures(const std::filesystem::path& gd) {
    std::vector<FrontPackPicture> glyphs;
    for (int glyph = 0; glyph < 14; ++glyph) glyphs.push_back(FrontGlyph(glyph));
    if (!FrontPackWrite(gd, "advShareData", 0x7000, glyphs)) return false;
    if (!FrontPackWrite(gd, "alphaTitle", 0x7020, FrontTitlePictures(0))) return false;
    if (!FrontPackWrite(gd, "alphaTitle_e", 0x7040, FrontTitlePictures(0))) return false;
    for (const char* suffix : {"", "_e"}) {
        std::vector<FrontPackPicture> backdrop;
        for (char piece = 'a'; piece <= 'h'; ++piece)
            backdrop.push_back(FrontSolid(std::string("themebg_default_") + piece, 0xFF204080u + 0x080800u * (piece - 'a')));
        if (!FrontPackWrite(gd, std::string("BG_default") + suffix, suffix[0] ? 0x7080 : 0x7060, backdrop)) return false;
    }
    std::vector<FrontPackPicture> logos = {FrontSolid("beta_vektlogo_l", 0xFF2060E0u),
                                           FrontSolid("beta_vektlogo_us_l", 0xFF20E060u),
                                           FrontSolid("beta_teamlogo_l", 0xFFE0A020u)};
    for (int i = 3; i <= 10; ++i) logos.push_back(FrontSolid("beta_logo_" + std::to_string(i), 0xFF808080u));
    logos.push_back(FrontSolid("title_licensed", 0xFFC0C0C0u));
    if (!FrontPackWrite(gd, "vektlogo", 0x70A0, logos)) return false;
    if (!BuildEndingPictures(gd)) return false;

    if (!FrontVkcPack(gd, "alphaTitle",
                      {FrontEntry("alphaTitle\\DLC_title_menu_1.png",
                                  picbuild::BuildPng(picbuild::SolidPicture(64, 32, 0x5030A0FFu))),
                       FrontEntry("alphaTitle\\DLC_title_menu_2.png",
                                  picbuild::BuildPng(picbuild::SolidPicture(64, 32, 0xA03050FFu)))}))
        return false;
    for (int language = 0; language < 6; ++language) {
        for (bool keyboard : {false, true}) {
            const std::string pack = std::string(keyboard ? "menuButtonK" : "menuButton") + std::to_string(language);
            const std::string name = pack + "\\menu_button_" + std::to_string(language) + ".png";
            if (!FrontVkcPack(gd, pack, {FrontEntry(name, picbuild::BuildPng(FrontPromptPicture(language, keyboard)))}))
                return false;
        }
    }
    for (int group = 0; group < 2; ++group) {
        const std::string pack = "screenEffect_DLC_" + std::to_string(group);
        const std::string name = pack + "\\DLC_menu_" + std::to_string(group) + "_0.dds";
        if (!FrontVkcPack(gd, pack, {FrontEntry(name, picbuild::BuildDds(picbuild::SolidPicture(32, 16, 0x304870FFu)))}))
            return false;
    }
    std::vector<pakbuild::PakImageEntry> pressStart;
    for (const char* code : {"fr", "es", "ge", "it"})
        pressStart.push_back(FrontEntry(std::string("pressstartFIGS\\pressstart_") + code + ".dds",
                                        picbuild::BuildDds(picbuild::SolidPicture(64, 8, 0xF0E040FFu))));
    return FrontVkcPack(gd, "pressstartFIGS", pressStart);
}

} // namespace mksample

namespace mksample {

namespace {

// Plain pictures of one colour each, in the order of a texture list.
std::vector<FrontPackPicture> MenuSolids(const std::vector<std::pair<std::string, std::uint32_t>>& named) {
    std::vector<FrontPackPicture> pictures;
    for (const auto& [name, argb] : named) pictures.push_back(FrontSolid(name, argb));
    return pictures;
}

// One DDS picture of one colour (RGBA) for a VKC pack.
pakbuild::PakImageEntry MenuDds(const std::string& name, std::uint32_t rgba, std::uint32_t w = 32, std::uint32_t h = 32) {
    return FrontEntry(name, picbuild::BuildDds(picbuild::SolidPicture(w, h, rgba)));
}

// The hub's label pictures: label n on the 16-texel row n - 1 of a 256 x 256
// picture (drawn 280 x 30, so the letters are three texels wide a cell and two
// high), white normally and yellow under the cursor. The extra label picture
// carries the two labels that live there: how to play on rows 13 (normal) and
// 7 (chosen), the controls on rows 9 and 3. The round buttons of the
// single-player and extras lists are 128-texel cells of a 512 x 512 picture,
// four to a row, each lettered with its entry.
std::vector<FrontPackPicture> MenuHubPictures() {
    static const char* const labels[12] = {"SINGLE PLAYER", "2P VERSUS", "LEADERBOARDS", "ACHIEVEMENTS",
                                           "OPTIONS",       "QUIT GAME", "EXTRAS",       "BONUS VIDEO",
                                           "HOW TO PLAY",   "CONTROLS",  "SETTINGS",     "CREDITS"};
    auto labelPicture = [](const std::string& name, std::uint32_t ink) {
        std::vector<FrontCaption> rows;
        for (int label = 1; label <= 12; ++label)
            rows.push_back({{0, (label - 1) * 16, 256, 16}, labels[label - 1], ink, 0u});
        return FrontCaptioned(name, 256, 256, rows, 3, 2);
    };
    const std::uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFE040u;
    const FrontPackPicture extra =
        FrontCaptioned("mainmenu_button_all_ex", 256, 256,
                       {{{0, 13 * 16, 256, 16}, labels[8], white, 0u},
                        {{0, 7 * 16, 256, 16}, labels[8], yellow, 0u},
                        {{0, 9 * 16, 256, 16}, labels[9], white, 0u},
                        {{0, 3 * 16, 256, 16}, labels[9], yellow, 0u}},
                       3, 2);
    static const char* const buttons[7] = {"STORY", "STAGE\nSELECT", "KART\nRACE", "BOSS\nATTACK",
                                           "RANKS", "EMBLEMS",        "SOUND\nTEST"};
    auto roundButtons = [](const std::string& name, std::uint32_t paper, std::uint32_t ink) {
        std::vector<FrontCaption> cells;
        for (int k = 0; k < 7; ++k) cells.push_back({{(k % 4) * 128 + 2, (k / 4) * 128 + 2, 124, 124}, buttons[k], ink, paper});
        return FrontCaptioned(name, 512, 512, cells, 3, 3);
    };
    return {labelPicture("mainmenu_button_all", white),
            labelPicture("mainmenu_button_all_i", yellow),
            labelPicture("mainmenu_button_all_jp", white),
            labelPicture("mainmenu_button_all_jp_i", yellow),
            roundButtons("mainmenu_button_maru", 0xFF40C040u, white),
            roundButtons("mainmenu_button_maru_i", 0xFF60E060u, yellow),
            FrontSolid("mainmenu_button_sikaku", 0xFF303060u),
            FrontSolid("mainmenu_csol", 0xFFFF4080u),
            FrontSolid("mainmenu_screen", 0xFF101010u),
            FrontSolid("menu_bottan", 0xFF808080u),
            FrontSolid("title_licensed", 0xFFC0C0C0u),
            extra};
}

// The story select's pictures. The title is one line across three strips of
// its picture ((0, 0) to (127, 32), (128, 0) to (255, 32), (0, 32) to (105, 64),
// drawn side by side), white on nothing as it is added to the screen. Each
// story's picture holds its header (159 x 239 from the top left) and the first
// four episodes' pictures down its right column (79 x 60, from texel 168).
std::vector<FrontPackPicture> MenuStoryPictures() {
    FrontPackPicture line = FrontCaptioned("story_select_title", 359, 32, {{{0, 0, 359, 32}, "STORY SELECT", 0xFFFFFFFFu, 0u}}, 4, 4);
    FrontPackPicture title{"story_select_title", 256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    const int strips[3][3] = {{0, 0, 0}, {127, 128, 0}, {254, 0, 32}};  // line x, picture x, picture y
    const int widths[3] = {127, 127, 105};
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < widths[k]; ++x)
                title.argb[static_cast<std::size_t>(strips[k][2] + y) * 256 + static_cast<std::size_t>(strips[k][1] + x)] =
                    line.argb[static_cast<std::size_t>(y) * 359 + static_cast<std::size_t>(strips[k][0] + x)];
    auto story = [](const std::string& name, const char* header, std::uint32_t paper) {
        std::vector<FrontCaption> parts = {{{0, 0, 159, 239}, header, 0xFFFFFFFFu, paper}};
        for (int e = 0; e < 4; ++e)
            parts.push_back({{168, 61 * e, 79, 60}, std::to_string(e + 1), 0xFFFFFFFFu, paper + 0x101010u * (e + 1)});
        return FrontCaptioned(name, 256, 256, parts, 4, 4);
    };
    std::vector<FrontPackPicture> pictures = {
        FrontPainted("story_csol", 256, 256, [](std::uint32_t x, std::uint32_t y) {
            // The cursor's corner (87 x 127 from the top left), drawn four
            // times turned about: a bar along its top and its left edge.
            return x < 87 && y < 127 && (x < 6 || y < 6) ? 0xFFFF6040u : 0u;
        }),
        story("story_dark_all", "DARK\nSTORY", 0xFF402070u),
        story("story_hero_all", "HERO\nSTORY", 0xFF204880u), story("story_last_all", "LAST\nSTORY", 0xFF707070u)};
    for (int i = 0; i < 8; ++i) pictures.push_back(FrontSolid("story_select_bg" + std::to_string(i), 0xFF202040u));
    pictures.insert(pictures.end(), {title, FrontSolid("story_select_yajirusi", 0xFFFFFF00u),
                                     FrontSolid("story_sshot_dark", 0xFF402060u), FrontSolid("story_sshot_hero", 0xFF204060u)});
    return pictures;
}

// The bonus entry's picture: a 40-texel row for each language (English at the
// top, Japanese from texel 200), the entry's name on its left half and, for the
// cursor, on its right; drawn about four times wider than high, so a letter
// cell is one texel across and four down.
FrontPackPicture MenuBonusPicture() {
    std::vector<FrontCaption> rows;
    for (const int top : {0, 40, 80, 120, 160, 200}) {
        rows.push_back({{0, top, 128, 40}, "BONUS VIDEO", 0xFFFFFFFFu, 0u});
        rows.push_back({{128, top, 128, 40}, "BONUS VIDEO", 0xFFFFE040u, 0u});
    }
    return FrontCaptioned("bonusmenu", 256, 256, rows, 1, 4);
}

// The file select's six pictures, cut into the frames of "_fileSelectPvr"
// (tools/datalib/FrontEndGlyphs.cpp): the labels (both languages carry the
// same letters), the row pieces as outlines, a letter for each character, a
// card for each stage picture and the question panel.
std::vector<FrontPackPicture> FileSelectPictures() {
    const std::uint32_t white = 0xFFFFFFFFu, sky = 0xFFC0E0FFu;
    auto labels = [&](const std::string& name) {
        return FrontCaptioned(name, 256, 256,
                              {{{0, 0, 64, 16}, "FILE", white, 0u},
                               {{64, 0, 40, 16}, "LOAD", white, 0u},
                               {{104, 0, 40, 16}, "CANCEL", white, 0u},
                               {{144, 0, 40, 16}, "DELETE", white, 0u},
                               {{0, 16, 120, 16}, "LOAD THIS FILE?", white, 0u},
                               {{120, 16, 48, 16}, "EMBLEM", sky, 0u},
                               {{0, 32, 48, 16}, "TIME", sky, 0u},
                               {{0, 48, 180, 30}, "NEW FILE", white, 0xC0204880u},
                               {{0, 78, 180, 30}, "NO NEW FILE", white, 0xC0404040u},
                               {{0, 108, 180, 30}, "FILES FULL", white, 0xC0802020u}},
                              1, 2);
    };
    // Row pieces: outlines (a file row, the new-file row, an answer), the
    // progress mark and the side bar's three pieces.
    FrontPackPicture rows{"fs_rows", 256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    auto paint = [&rows](int left, int top, int width, int height, std::uint32_t argb, int border) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (border == 0 || x < left + border || y < top + border || x >= left + width - border ||
                    y >= top + height - border)
                    rows.argb[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] = argb;
    };
    paint(0, 0, 240, 80, 0xFFE0E0FFu, 3);
    paint(0, 80, 200, 40, 0xFFE0E0FFu, 3);
    paint(0, 120, 60, 24, 0xFFFFE040u, 2);
    paint(66, 122, 6, 6, 0xFFFFE040u, 0);
    paint(82, 124, 8, 56, 0xFF6080C0u, 0);
    paint(96, 120, 12, 60, 0xFF6080C0u, 0);
    paint(112, 120, 8, 56, 0xFF6080C0u, 0);
    // Characters by frame 29 to 34: Noctel, Vorbex, Zirra, Tavik, Rusko, Grumbols.
    std::vector<FrontCaption> characters;
    const char* const initials[6] = {"N", "V", "Z", "T", "R", "G"};
    const std::uint32_t colours[6] = {0xFF303030u, 0xFF8020E0u, 0xFFE020E0u, 0xFF2040FFu, 0xFFE08020u, 0xFFE02020u};
    for (int i = 0; i < 6; ++i) characters.push_back({{i * 40, 0, 40, 40}, initials[i], white, colours[i]});
    // The stage pictures: the stage each frame stands for on a card of its own.
    static const int stageOfFrame[][2] = {{3, 45}, {4, 65},  {5, 46},  {6, 67},  {7, 48},  {8, 64},  {9, 43},
                                          {10, 44}, {11, 57}, {12, 63}, {13, 41}, {14, 60}, {16, 42}, {17, 47},
                                          {18, 58}, {21, 59}, {22, 55}, {23, 50}, {24, 53}, {25, 52}, {26, 61},
                                          {27, 62}, {28, 51}, {30, 56}, {31, 72}, {32, 54}, {34, 71}, {40, 70},
                                          {43, 69}, {44, 68}, {70, 49}, {70, 66}};
    std::vector<FrontCaption> stages;
    for (const auto& [stage, frame] : stageOfFrame)
        for (const int f : {frame, frame + 33}) {
            const int cell = f - 41;
            char text[16];
            std::snprintf(text, sizeof text, "STAGE\n%02d", stage);
            stages.push_back({{cell % 12 * 80 + 2, cell / 12 * 60 + 2, 76, 56}, text, white,
                              0xFF205030u + static_cast<std::uint32_t>(stage) * 0x00030204u});
        }
    return {labels("fs_labels"),
            labels("fs_labels_e"),
            rows,
            FrontCaptioned("fs_characters", 256, 256, characters, 4, 4),
            FrontCaptioned("fs_stages", 1024, 512, stages, 2, 2),
            FrontCaptioned("fs_panel", 256, 256, {{{0, 0, 256, 256}, "", 0u, 0xE0203050u}}, 1, 1)};
}

// The stage map's sixteen pictures (src/StageMap.cpp cuts the frames): the
// record and total labels in 96 x 20 cells (Japanese and other texts carry the
// same letters), the slot and the bullet, the three plates, a lettered disc
// for each node icon, the stage names in 128 x 24 cells and the cursor ring.
std::vector<FrontPackPicture> StageMapPictures() {
    const std::uint32_t white = 0xFFFFFFFFu;
    auto labels = [&](const std::string& name) {
        std::vector<FrontCaption> rows;
        const char* const texts[5] = {"TIME", "RINGS", "SCORE", "PLAYS", "TOTAL RINGS"};
        for (int i = 0; i < 5; ++i) rows.push_back({{0, i * 20, 96, 20}, texts[i], white, 0u});
        return FrontCaptioned(name, 128, 128, rows, 1, 2);
    };
    auto painted = [](const std::string& name, std::uint32_t side, auto texel) {
        FrontPackPicture picture{name, side, side, std::vector<std::uint32_t>(side * side, 0u)};
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) picture.argb[y * side + x] = texel(static_cast<int>(x), static_cast<int>(y));
        return picture;
    };
    // The slot (a ring in 0..27) and the bullet (a diamond in 32..47) of the small pieces.
    const FrontPackPicture pieces = painted("stg_info_spr", 64, [](int x, int y) -> std::uint32_t {
        if (x < 28 && y < 28) {
            const int dx = 2 * x - 27, dy = 2 * y - 27, d = dx * dx + dy * dy;
            return d <= 27 * 27 && d >= 21 * 21 ? 0xFFE0E0FFu : 0u;
        }
        if (x >= 32 && x < 48 && y < 16) return std::abs(2 * x - 79) + std::abs(2 * y - 15) <= 14 ? 0xFFFFE040u : 0u;
        return 0u;
    });
    auto plate = [&](const std::string& name, std::uint32_t fill) {
        return painted(name, 64, [fill](int x, int y) {
            return x < 3 || y < 3 || x > 60 || y > 60 ? 0xFFC0D0FFu : fill;
        });
    };
    // Node icons by frame 0 to 7: Vorbex, Grumbols, the hidden stage, Zirra,
    // Noctel, Tavik, Rusko and the garden.
    const char* const initials[8] = {"V", "G", "?", "Z", "N", "T", "R", "L"};
    const std::uint32_t discs[8] = {0xFF8020E0u, 0xFFE02020u, 0xFF808080u, 0xFFE020E0u,
                                    0xFF303030u, 0xFF2040FFu, 0xFFE08020u, 0xFF40C060u};
    const char* const iconNames[8] = {"stg_stagechr_lm", "stg_stagechr_vx", "stg_stagechr_gb", "stg_stagechr_qs",
                                      "stg_stagechr_zr", "stg_stagechr_oc", "stg_stagechr_tk", "stg_stagechr_rs"};
    std::vector<FrontPackPicture> pictures = {labels("stg_infox_asc"), labels("stg_info_asc"), pieces,
                                              plate("stg_plate_btn_l", 0xC0203060u), plate("stg_plate_btn_m", 0xC0203868u),
                                              plate("stg_plate_btn_s", 0xC0204070u)};
    for (int i = 0; i < 8; ++i) {
        FrontPackPicture icon = painted(iconNames[i], 64, [colour = discs[i]](int x, int y) {
            const int dx = 2 * x - 63, dy = 2 * y - 63, d = dx * dx + dy * dy;
            return d <= 60 * 60 ? (d >= 52 * 52 ? 0xFFFFFFFFu : colour) : 0u;
        });
        const int box[4] = {0, 0, 64, 64};
        FrontLetter(icon, box, initials[i], 5, 5, 0xFFFFFFFFu);
        pictures.push_back(icon);
    }
    // Stage names: frames 8 to 73, two 128 x 24 cells to a row of a 256 x 1024 picture.
    std::vector<FrontCaption> names;
    for (int i = 0; i < 66; ++i)
        names.push_back({{i % 2 * 128, i / 2 * 24, 128, 24}, "STAGE " + std::to_string(i), white, 0u});
    pictures.push_back(FrontCaptioned("stg_stagename", 256, 1024, names, 1, 2));
    pictures.push_back(painted("stg_stagesel_csol", 64, [](int x, int y) {
        const int dx = 2 * x - 63, dy = 2 * y - 63, d = dx * dx + dy * dy;
        return d <= 62 * 62 && d >= 54 * 54 ? 0xFFFF2060u : 0u;
    }));
    return pictures;
}

// The map's eighteen tiles: one land of hills and seas across all of them, each
// tile painting its part of it from where the map places it (tiles 0 to 13 are
// 256 texels a side, 14 to 17 half that), with a faint grid of 60 units.
std::vector<FrontPackPicture> StageMapTilePictures() {
    static const int places[18][2] = {{1024, 0},   {768, 0},    {512, 0},    {256, 0},    {0, 0},     {1024, 256},
                                      {768, 256},  {512, 256},  {256, 256},  {0, 256},    {1664, 0},  {1408, 0},
                                      {1664, 256}, {1408, 256}, {1280, 0},   {1280, 128}, {1280, 256}, {1280, 384}};
    std::vector<FrontPackPicture> tiles;
    for (int i = 0; i < 18; ++i) {
        const std::uint32_t side = i < 14 ? 256 : 128;
        char name[8];
        std::snprintf(name, sizeof name, "map%02d", i + 1);
        FrontPackPicture tile{name, side, side, std::vector<std::uint32_t>(side * side)};
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const double mx = places[i][0] + static_cast<double>(x), my = places[i][1] + static_cast<double>(y);
                const double height = std::sin(mx / 97.0) + std::cos(my / 71.0) + std::sin((mx + my) / 53.0) * 0.6;
                std::uint32_t argb = height > 0.9 ? 0xFF8C7A50u : height > 0.0 ? 0xFF3C8C3Cu : height > -0.2 ? 0xFFD8C890u : 0xFF2850A0u;
                if (static_cast<int>(mx) % 60 == 0 || static_cast<int>(my) % 60 == 0) argb = (argb & 0xFEFEFEFEu) / 2 | 0xFF000000u;
                tile.argb[y * side + x] = argb;
            }
        tiles.push_back(tile);
    }
    return tiles;
}

// A picture of the front end's packs as a DDS entry of a VKC pack.
pakbuild::PakImageEntry MenuDdsOf(const std::string& name, const FrontPackPicture& picture) {
    picbuild::Picture rgba{picture.width, picture.height, std::vector<std::uint8_t>(picture.argb.size() * 4)};
    for (std::size_t i = 0; i < picture.argb.size(); ++i) {
        const std::uint32_t argb = picture.argb[i];
        rgba.rgba[i * 4 + 0] = static_cast<std::uint8_t>(argb >> 16);
        rgba.rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
        rgba.rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb);
        rgba.rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    return FrontEntry(name, picbuild::BuildDds(rgba));
}

} // namespace

// The pictures of the hub (newMenu and the bonus picture), the story select
// (storyMain; its translated titles live in the titlemenu pack of the PC
// pictures), the synopsis pictures (arasuji), the stage map (stageMap, its
// tiles stageMapBG and the wide map) and the file select (fileSelect /
// fileSelect_e and the translated labels).
bool BuildMenuPictures(const std::filesystem::path& gd) {
    if (!FrontPackWrite(gd, "newMenu", 0x7100, MenuHubPictures())) return false;
    if (!FrontPackWrite(gd, "storyMain", 0x7120, MenuStoryPictures())) return false;
    if (!FrontPackWrite(gd, "stageMap", 0x7140, StageMapPictures())) return false;
    if (!FrontPackWrite(gd, "stageMapBG", 0x7160, StageMapTilePictures())) return false;
    for (const char* suffix : {"", "_e"})
        if (!FrontPackWrite(gd, std::string("fileSelect") + suffix, suffix[0] ? 0x71A0 : 0x7180, FileSelectPictures()))
            return false;

    if (!FrontVkcPack(gd, "bonusmenu", {MenuDdsOf("bonusmenu\\bonusmenu.dds", MenuBonusPicture())})) return false;
    if (!FrontVkcPack(gd, "stageMapBG", {MenuDds("stageMapBG\\StageMap.dds", 0x306030FFu, 64, 16)})) return false;
    std::vector<pakbuild::PakImageEntry> synopsis;
    for (const char* who : {"Tavik", "Noctel", "Rusko", "Vorbex", "Grumbols", "Zirra", "Ysa"}) {
        const std::string stem = std::string("arasuji\\arasuji") + who;
        synopsis.push_back(MenuDds(stem + ".dds", 0x604020FFu));
        synopsis.push_back(MenuDds(stem + "1280.dds", 0x604020FFu));
        synopsis.push_back(MenuDds(stem + "1280_1.dds", 0x503010FFu));
    }
    if (!FrontVkcPack(gd, "arasuji", synopsis)) return false;
    for (int language = 2; language <= 5; ++language) {
        const std::string save = "filesave_0" + std::to_string(language);
        if (!FrontVkcPack(gd, save, {MenuDds(save + "\\" + save + ".dds", 0xE0F0FFFFu)})) return false;
        const std::string labels = "xbla_menu_" + std::to_string(language);
        if (!FrontWrite(gd / "PRS" / (labels + ".pak"),
                        pakbuild::BuildPakImage({MenuDds(labels + "\\" + labels + ".dds", 0x2080E0FFu)})))
            return false;
    }
    return true;
}

} // namespace mksample

namespace mksample {

// The options' pictures: the texture archive "options" (six ring icons, the
// panels' rows, the highlight, the theme icons, the title and the panel back).
bool BuildOptionsPictures(const std::filesystem::path& gd) {
    // The ring's items lettered with their names; the panels' rows on 16-texel
    // rows of their pictures (drawn 160 x 28: letters four texels wide a cell
    // and two high), normal and chosen; the title across its picture.
    const std::uint32_t icons[6] = {0xFFE04040u, 0xFF40A0E0u, 0xFFE0C040u, 0xFF40C060u, 0xFFC060E0u, 0xFFE08040u};
    static const char* const items[6] = {"RECORD", "SAVE", "VIBRATE", "SOUND", "VOICE", "THEME"};
    std::vector<FrontPackPicture> options;
    for (int i = 0; i < 6; ++i)
        options.push_back(FrontCaptioned("option_icon_" + std::to_string(i), 96, 96,
                                         {{{0, 0, 96, 96}, items[i], 0xFF101010u, icons[i]}}, 2, 2));
    static const char* const rows[10] = {"STEREO", "MONO", "ON", "OFF", "ON", "OFF", "JAPANESE", "ENGLISH", "YES", "NO"};
    auto rowPicture = [](const std::string& name, std::uint32_t ink, std::uint32_t paper) {
        std::vector<FrontCaption> lines;
        for (int r = 0; r < 10; ++r) lines.push_back({{0, r * 16, 256, 16}, rows[r], ink, paper});
        return FrontCaptioned(name, 256, 256, lines, 4, 2);
    };
    options.push_back(rowPicture("option_rows", 0xFFFFFFFFu, 0xFF506070u));
    options.push_back(FrontSolid("option_highlight", 0x80FFFFFFu));
    options.push_back(FrontSolid("option_theme", 0xFFA0A0F0u));
    options.push_back(FrontLettered("option_title", 256, 48, "OPTIONS", 4, 10, 0xFFF0F0F0u, 0u));
    options.push_back(FrontSolid("option_panel", 0xC0203040u));
    options.push_back(rowPicture("option_row_on", 0xFF203040u, 0xFFF0D060u));
    return FrontPackWrite(gd, "options", 0x7600, options);
}

} // namespace mksample

namespace mksample {

// The two-player battle's pictures: battleA's archive "batadvPlayer" and the
// join pictures of every language (pads and keyboards), battleB's archive
// "battleB" with the 58 textures of its list.
bool BuildBattlePictures(const std::filesystem::path& gd) {
    std::vector<FrontPackPicture> players = {
        FrontSolid("2p_bg_a", 0xFF182848u),   FrontSolid("2p_bg_b", 0xFF202C50u), FrontSolid("2p_header", 0xFFC0C8E0u),
        FrontSolid("2p_kinds", 0xFF60B0F0u),  FrontSolid("2p_digits", 0xFFFFFFFFu), FrontSolid("2p_tags", 0xFFF0A030u),
        FrontSolid("2p_stars", 0xFFFFE040u),  FrontSolid("2p_ring", 0xC0FFFFFFu),  FrontSolid("2p_plate", 0xFF304060u),
        FrontSolid("2p_names", 0xFFE0E0E0u),
    };
    if (!FrontPackWrite(gd, "batadvPlayer", 0x7620, players)) return false;
    // The characters of the select's scene, each its own colour with a face
    // (two eyes over a mouth) on every side of its boxes, and the two
    // cursors: player 1's red, player 2's blue, each with a light rim.
    static const std::uint32_t characterColours[15] = {
        0xFF3070E0u, 0xFFE04040u, 0xFF8890A0u, 0xFF586078u, 0xFFE0A030u, 0xFFB050D0u, 0xFF40B0C0u, 0xFF50C050u,
        0xFFF0E060u, 0xFFE07090u, 0xFF9CA0B0u, 0xFF788050u, 0xFFC0C0C0u, 0xFF906848u, 0xFF409070u};
    std::vector<FrontPackPicture> characters;
    for (int c = 0; c < 15; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "2pchara_%02d", c);
        const std::uint32_t colour = characterColours[c];
        characters.push_back(FrontPainted(name, 32, 32, [colour](std::uint32_t x, std::uint32_t y) {
            const bool eye = y >= 8 && y < 14 && ((x >= 8 && x < 13) || (x >= 19 && x < 24));
            const bool mouth = y >= 20 && y < 23 && x >= 10 && x < 22;
            return eye || mouth ? 0xFF181818u : colour;
        }));
    }
    for (const std::uint32_t colour : {0xFFE02828u, 0xFF2850E8u})
        characters.push_back(FrontPainted(colour == 0xFFE02828u ? "2pcursor_1p" : "2pcursor_2p", 16, 16,
                                          [colour](std::uint32_t x, std::uint32_t y) {
                                              return x < 2 || y < 2 || x > 13 || y > 13 ? 0xFFFFFFFFu : colour;
                                          }));
    if (!FrontPackWrite(gd, "batadvPlayerChara", 0x76A0, characters)) return false;
    for (const char* folder : {"2PBattle", "2PBattleK"}) {
        std::vector<pakbuild::PakImageEntry> join;
        // The title across the top half, the press-start line below it and
        // the two ready forms side by side along the bottom.
        const FrontPackPicture picture = FrontCaptioned(
            "join", 256, 128,
            {{{0, 0, 256, 64}, "2P VERSUS", 0xFFFFFFFFu, 0xC0203060u},
             {{0, 64, 256, 32}, "PRESS START", 0xFFFFE040u, 0u},
             {{0, 96, 128, 32}, "PRESS A", 0xFFFFFFFFu, 0u},
             {{128, 96, 128, 32}, "READY!", 0xFF60FF60u, 0u}},
            2, 2);
        for (int language = 0; language < 6; ++language)
            join.push_back(MenuDdsOf(std::string(folder) + "\\2P_pressstart_" + std::to_string(language) + ".dds",
                                     picture));
        if (!FrontVkcPack(gd, folder, join)) return false;
    }
    std::vector<std::pair<std::string, std::uint32_t>> stages = {
        {"2p_arrow", 0xFFFFFFFFu},          {"2p_option_cursor", 0x80FFFF80u}, {"2p_option_en", 0xFF80C0FFu},
        {"2p_option_jp", 0xFF80C0FFu},      {"2p_option_offbar", 0xFF606060u}, {"2p_windowxx", 0xC0203050u},
        {"stageselect_cursor", 0x90FFFFFFu}, {"stageselect_secret", 0xFF404040u}};
    const std::uint32_t tints[3] = {0xFF40A040u, 0xFF4060E0u, 0xFFE06040u};
    int c = 0;
    for (const char* category : {"hunt", "run", "shoot"}) {
        for (int level = 1; level <= 4; ++level)
            for (int part = 1; part <= 2; ++part)
                stages.push_back({std::string(category) + "_level" + std::to_string(level) + "_0" + std::to_string(part),
                                  tints[c] + 0x101010u * static_cast<std::uint32_t>(level)});
        for (const char* name : {"name_en12", "name_en34", "name_jp12", "name_jp34"})
            stages.push_back({std::string(category) + "_" + name, 0xFFE0E0E0u});
        ++c;
    }
    for (const char* language : {"en", "jp"})
        for (int i = 1; i <= 4; ++i)
            stages.push_back({std::string("stageselect_") + language + std::to_string(i), 0xFFD0D0A0u});
    return FrontPackWrite(gd, "battleB", 0x7640, MenuSolids(stages));
}

} // namespace mksample

namespace mksample {

// The kart-race select's archive "kartRace", the boss attack's "bossAttack",
// the display-rate setting's "tvSetting", the sound test's "soundTest_DLC" /
// "soundTest_e_DLC" and the emblem results' "emblemResult".
bool BuildKartBossPictures(const std::filesystem::path& gd) {
    // The kart-race select's title is one line cut into three 96 x 32 strips
    // down its picture, the course list's heading three 80 x 24 strips below
    // them; the drivers' pictures are 32-texel cells along the top of theirs.
    FrontPackPicture kartTitle{"kart_title", 256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    const FrontPackPicture kartLine =
        FrontCaptioned("kart_title", 288, 32, {{{0, 0, 288, 32}, "KART RACE", 0xFFF0A020u, 0u}}, 4, 4);
    const FrontPackPicture courseLine =
        FrontCaptioned("kart_title", 240, 24, {{{0, 0, 240, 24}, "COURSES", 0xFFFFFFFFu, 0u}}, 3, 3);
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 96; ++x)
                kartTitle.argb[static_cast<std::size_t>(32 * k + y) * 256 + static_cast<std::size_t>(x)] =
                    kartLine.argb[static_cast<std::size_t>(y) * 288 + static_cast<std::size_t>(96 * k + x)];
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                kartTitle.argb[static_cast<std::size_t>(96 + 24 * k + y) * 256 + static_cast<std::size_t>(x)] =
                    courseLine.argb[static_cast<std::size_t>(y) * 240 + static_cast<std::size_t>(80 * k + x)];
    }
    // Each cell carries the number of the driver whose picture it is.
    static const char* const driverCells[6] = {"1", "3", "2", "4", "5", "6"};
    std::vector<FrontCaption> drivers;
    for (int d = 0; d < 6; ++d) drivers.push_back({{32 * d, 0, 32, 32}, driverCells[d], 0xFF102030u, 0xFF40C0F0u});
    std::vector<FrontPackPicture> kart = {kartTitle, FrontCaptioned("kart_driver", 256, 256, drivers, 3, 3)};
    for (const FrontPackPicture& picture :
         MenuSolids({{"kart_cursor", 0xC0FFFF60u},
                                    {"kart_bar", 0xFF60E060u},
                                    {"kart_panel", 0xC0304070u},
                                    {"kart_course", 0xFF406080u},
                                    {"kart_course_on", 0xFFF0E080u},
                                    {"kart_rank", 0xFFE0E0E0u},
                                    {"kart_window", 0xA0203040u}}))
        kart.push_back(picture);
    if (!FrontPackWrite(gd, "kartRace", 0x9900, kart)) return false;
    // The frame picture of every language, and the course list's heading of
    // French and German only (the other languages have no label picture): its
    // two halves on the first two 32-texel rows of a 512 x 512 picture, blue
    // letters on clear texels. The select draws the pieces overlapping, so the
    // first half's letters keep to the part the second leaves uncovered.
    if (!FrontVkcPack(gd, "kartrace", {MenuDds("kartrace\\kartrace_waku0_1.dds", 0x203050C0u, 64, 64)})) return false;
    static const struct {
        int language, firstWidth;
        const char* halves[2];
    } kartLabels[2] = {{2, 198, {"CHOIX DU", "CIRCUIT"}}, {4, 80, {"KURS", "WAHL"}}};
    for (const auto& label : kartLabels) {
        const std::string pack = "kart_0" + std::to_string(label.language);
        const FrontPackPicture picture =
            FrontCaptioned(pack, 512, 512,
                           {{{0, 0, label.firstWidth, 32}, label.halves[0], 0xFF2060C0u, 0u},
                            {{0, 32, 327, 32}, label.halves[1], 0xFF2060C0u, 0u}},
                           3, 3);
        if (!FrontVkcPack(gd, pack, {MenuDdsOf(pack + "\\" + pack + ".dds", picture)})) return false;
    }
    // The boss attack's course rows are 40-texel rows of 256 x 256 pictures
    // (the cleared ones lit, the others dim), its title one line cut into
    // three 96 x 32 strips down its picture, and the times' window carries
    // its heading.
    std::vector<std::pair<std::string, std::uint32_t>> boss;
    for (int i = 0; i < 8; ++i) boss.push_back({"bossat_bg" + std::to_string(i), 0xFF301820u + 0x080408u * i});
    std::vector<FrontPackPicture> bossPictures = MenuSolids(boss);
    static const char* const courses[3] = {"HERO STORY", "DARK STORY", "LAST STORY"};
    auto courseRows = [](const std::string& name, std::uint32_t ink, std::uint32_t paper) {
        std::vector<FrontCaption> rows;
        for (int c = 0; c < 3; ++c) rows.push_back({{0, c * 40, 240, 36}, courses[c], ink, paper});
        return FrontCaptioned(name, 256, 256, rows, 3, 3);
    };
    bossPictures.push_back(courseRows("bossat_button_all", 0xFFFFFFFFu, 0xFFC03030u));
    bossPictures.push_back(courseRows("bossat_button_base", 0xFFA09090u, 0xFF503838u));
    bossPictures.push_back(FrontSolid("bossat_csol", 0xC0FFFF80u));
    const FrontPackPicture line =
        FrontCaptioned("bossat_title", 288, 32, {{{0, 0, 288, 32}, "BOSS ATTACK", 0xFFF0A040u, 0u}}, 4, 4);
    FrontPackPicture title{"bossat_title", 256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 96; ++x)
                title.argb[static_cast<std::size_t>(32 * k + y) * 256 + static_cast<std::size_t>(x)] =
                    line.argb[static_cast<std::size_t>(y) * 288 + static_cast<std::size_t>(96 * k + x)];
    bossPictures.push_back(title);
    bossPictures.push_back(
        FrontCaptioned("bossat_window", 256, 256, {{{0, 0, 240, 150}, "", 0u, 0xA0302030u},
                                                    {{0, 4, 240, 24}, "BEST TIMES", 0xFFF0E0C0u, 0xA0302030u}}, 2, 2));
    if (!FrontPackWrite(gd, "bossAttack", 0x9920, bossPictures)) return false;
    // The display-rate setting: the countdown's digits 1 to 5 in 64-texel
    // cells, four to a row; the buttons' labels on 32-texel rows.
    std::vector<std::pair<std::string, std::uint32_t>> tvBack;
    for (int i = 0; i < 8; ++i) tvBack.push_back({"disptest_bg" + std::to_string(i), 0xFFFFFFFFu - 0x202020u * i});
    std::vector<FrontPackPicture> tv = MenuSolids(tvBack);
    std::vector<FrontCaption> digits;
    for (int k = 1; k <= 5; ++k)
        digits.push_back({{(k - 1) % 4 * 64, (k - 1) / 4 * 64, 64, 64}, std::to_string(k), 0xFF202020u, 0xFFF0F040u});
    tv.push_back(FrontCaptioned("disptest_spr", 256, 256, digits, 6, 6));
    tv.push_back(FrontSolid("disptest_spr_add", 0x80FFFFFFu));
    for (int i = 0; i < 8; ++i) tv.push_back(FrontSolid("tvset_bg0" + std::to_string(i), 0xFF203040u + 0x040404u * i));
    std::vector<FrontCaption> labels;
    static const char* const rates[3] = {"TEST", "50 HZ", "60 HZ"};
    for (int i = 0; i < 3; ++i) labels.push_back({{0, 32 * i, 100, 24}, rates[i], 0xFF202020u, 0xFFE0E0E0u});
    tv.push_back(FrontCaptioned("tvset_button_all", 256, 256, labels, 3, 3));
    tv.push_back(FrontSolid("tvset_button_maru", 0xFF4080C0u));
    tv.push_back(FrontSolid("tvset_button_maru_i", 0xFFF0C040u));
    tv.push_back(FrontSolid("tvset_title", 0xFFF0F0F0u));
    if (!FrontPackWrite(gd, "tvSetting", 0x9970, tv)) return false;
    // The sound test's title is one line cut into three 96 x 32 strips down
    // its picture; its six tabs are 40-texel rows (lit with heard tracks,
    // dim without).
    const FrontPackPicture soundLine =
        FrontCaptioned("st_title", 288, 32, {{{0, 0, 288, 32}, "SOUND TEST", 0xFF60F0B0u, 0u}}, 4, 4);
    FrontPackPicture soundTitle{"st_title", 256, 256, std::vector<std::uint32_t>(256 * 256, 0u)};
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 96; ++x)
                soundTitle.argb[static_cast<std::size_t>(32 * k + y) * 256 + static_cast<std::size_t>(x)] =
                    soundLine.argb[static_cast<std::size_t>(y) * 288 + static_cast<std::size_t>(96 * k + x)];
    auto tabs = [](const std::string& name, std::uint32_t ink, std::uint32_t paper) {
        std::vector<FrontCaption> rows;
        for (int c = 0; c < 6; ++c) rows.push_back({{0, c * 40, 150, 30}, "LIST " + std::to_string(c + 1), ink, paper});
        return FrontCaptioned(name, 256, 256, rows, 3, 3);
    };
    for (const char* pack : {"soundTest_DLC", "soundTest_e_DLC"})
        if (!FrontPackWrite(gd, pack, std::string(pack).find("_e_") != std::string::npos ? 0x9960 : 0x9950,
                            {soundTitle, tabs("st_tab", 0xFFFFFFFFu, 0xFF3090E0u),
                             tabs("st_tab_off", 0xFF90A0B0u, 0xFF405060u), FrontSolid("st_row", 0xFF405060u),
                             FrontSolid("st_row_on", 0xFFF0F0A0u), FrontSolid("st_arrow", 0xFFFFFFFFu)}))
            return false;
    // The emblem results' labels: one 24-texel row each of a 256 x 2048
    // picture (three 256ths of its height), in the order of their frames:
    // the page titles (153 to 160), the summary labels (161 to 173) and the
    // stage names (189 to 252).
    std::vector<std::string> emblemLabels;
    for (int page = 0; page < 8; ++page) emblemLabels.push_back("PAGE " + std::to_string(page % 4 + 1));
    static const char* const summaries[13] = {"ALL RANK A", "STORY",     "GARDEN RACE", "KART RACE", "BOSS ATTACK",
                                              "ALL RANK A", "STORY",     "GARDEN RACE", "KART RACE", "BOSS ATTACK",
                                              "LOCKED",     "CONTEST",   "CONTEST"};
    emblemLabels.insert(emblemLabels.end(), std::begin(summaries), std::end(summaries));
    // The stages whose names frames 189 to 221 (and 222 to 252 in the other
    // languages) carry.
    static const int named[33] = {13, 16, 9,  10, 3,  5,  17, 7, 70, 23, 28, 25, 24, 32, 22, 30, 11,
                                  18, 21, 14, 26, 27, 12, 8,  4, 70, 6,  44, 43, 40, 34, 0,  0};
    for (int i = 0; i < 64; ++i) {
        const int stage = named[i < 33 ? i : i - 33];
        emblemLabels.push_back(stage ? "STAGE " + std::to_string(stage) : "");
    }
    FrontPackPicture names{"stg_stagename", 256, 2048, std::vector<std::uint32_t>(256 * 2048, 0xFFF0F0E0u)};
    for (std::size_t r = 0; r < emblemLabels.size(); ++r) {
        const int box[4] = {0, static_cast<int>(r) * 24, 200, 24};
        FrontLetter(names, box, emblemLabels[r], 3, 2, 0xFF203040u);
    }
    std::vector<FrontPackPicture> emblem = MenuSolids({{"emblem_title", 0xFFE0B030u},
                                                       {"emblem_sheet", 0xFF807040u},
                                                       {"emb_charawindow_all", 0xFF50D0F0u}});
    emblem.push_back(names);
    for (const FrontPackPicture& picture : MenuSolids({{"wr_windows", 0xC0284058u}, {"wr_moji0", 0xFFD0D0D0u}}))
        emblem.push_back(picture);
    return FrontPackWrite(gd, "emblemResult", 0x9940, emblem);
}

} // namespace mksample
