// Sample files of the PC pages: the leaderboard screen's pictures
// (VKC/leaderboards.pak: backdrop, font, and a text and a message picture per
// text language), the how-to-play pages (VKC/howtoplay0.pak .. howtoplay5.pak,
// 23 pages each), the controls pictures for pad and keyboard
// (VKC/controlmap.pak, VKC/controlmapK.pak), the credits' logo and legal
// notice (loose .dds files below PRS/), the credits table VKC/credits.txt and
// the interview subtitles VKC/interview_<letter>.txt. Every picture is a tiny
// generated one; every text line is a placeholder.
#include "tools/common/ToolFiles.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PictureBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

const char kExtrasLanguageLetters[] = "jefsgi";

bool ExtrasWrite(const std::filesystem::path& file, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

pakbuild::PakImageEntry ExtrasEntry(const std::string& name, const std::string& bytes) {
    pakbuild::PakImageEntry entry;
    entry.name = name;
    entry.sourcePath = pakbuild::NormalisePakName(name);
    entry.bytes = bytes;
    return entry;
}

void ExtrasFillBox(picbuild::Picture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h,
                   std::uint32_t rgba) {
    for (std::uint32_t y = y0; y < y0 + h && y < picture.height; ++y)
        for (std::uint32_t x = x0; x < x0 + w && x < picture.width; ++x) {
            std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            p[0] = static_cast<std::uint8_t>(rgba >> 24);
            p[1] = static_cast<std::uint8_t>(rgba >> 16);
            p[2] = static_cast<std::uint8_t>(rgba >> 8);
            p[3] = static_cast<std::uint8_t>(rgba);
        }
}

// The 512 x 128 font picture: every used 24 x 24 cell an opaque white box
// (a transparent one-texel rim), everything else transparent; the space cell
// stays transparent.
picbuild::Picture ExtrasFontPicture() {
    picbuild::Picture font = picbuild::SolidPicture(512, 128, 0x00000000u);
    for (std::uint32_t row = 0; row < 5; ++row)
        for (std::uint32_t column = 0; column < 19; ++column) {
            if (row == 0 && column == 0) continue;  // the space
            ExtrasFillBox(font, column * 26 + 1, row * 26 + 1, 22, 22, 0xFFFFFFFFu);
        }
    return font;
}

// A credits table of the real table's shape: 514 rows, the legal notice at 503,
// the logo last, and 512 text rows of which 196 white, 143 yellow and 173 gaps.
std::string ExtrasCreditsTable() {
    std::string out =
        "# Credits rows, top to bottom, one a line (placeholder lines of the sample tree).\n"
        "#   text RRGGBBAA words   a line of text in the colour (00000000: not drawn)\n"
        "#   gap                   a spacer row\n"
        "#   legal                 the legal-notice picture\n"
        "#   logo                  the maker's logo picture\n";
    const int targets[3] = {143, 196, 173};  // yellow, white, gap
    int used[3] = {0, 0, 0};
    int textRow = 0;
    for (int row = 0; row < 514; ++row) {
        if (row == 503) {
            out += "legal\n";
            continue;
        }
        if (row == 513) {
            out += "logo\n";
            continue;
        }
        // The kind furthest behind its share so far.
        int pick = 0;
        for (int k = 1; k < 3; ++k)
            if (static_cast<long>(used[k]) * targets[pick] < static_cast<long>(used[pick]) * targets[k]) pick = k;
        ++used[pick];
        ++textRow;
        char line[96];
        if (pick == 0) std::snprintf(line, sizeof line, "text FFEA00FF Section %03d\n", textRow);
        else if (pick == 1) std::snprintf(line, sizeof line, "text FFFFFFFF Placeholder Name %03d\n", textRow);
        else std::snprintf(line, sizeof line, "gap\n");
        out += line;
    }
    return out;
}

std::string ExtrasSubtitles(char letter) {
    std::string out =
        "# Interview subtitles: start-frame end-frame text (60 frames a second);\n"
        "# a row shows while start < t <= end.\n";
    for (int i = 0; i < 4; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %d Placeholder subtitle %c%d\n", 30 + 120 * i, 120 + 120 * i, letter,
                      i + 1);
        out += line;
    }
    return out;
}

} // namespace

bool BuildExtrasPictures(const std::filesystem::path& gd) {
    const std::filesystem::path vkc = gd / "VKC";

    std::vector<pakbuild::PakImageEntry> boards = {
        ExtrasEntry("leaderboards\\leaderboard_bg.png",
                    picbuild::BuildPng(picbuild::CheckerPicture(64, 64, 4, 0x203060FFu, 0x304080FFu))),
        ExtrasEntry("leaderboards\\leaderboard_font.png", picbuild::BuildPng(ExtrasFontPicture())),
    };
    for (int language = 0; language < 6; ++language) {
        const std::string letter(1, kExtrasLanguageLetters[language]);
        const std::uint32_t shade = 0x40u + 0x20u * static_cast<std::uint32_t>(language);
        boards.push_back(ExtrasEntry("leaderboards\\leaderboard_text_" + letter + ".png",
                                     picbuild::BuildPng(picbuild::SolidPicture(32, 32, shade << 24 | 0xC0C0FFu))));
        boards.push_back(ExtrasEntry("leaderboards\\leaderboard_message_" + letter + ".png",
                                     picbuild::BuildPng(picbuild::SolidPicture(32, 32, 0xE0E000FFu | shade << 8))));
    }
    if (!ExtrasWrite(vkc / "leaderboards.pak", pakbuild::BuildPakImage(boards))) return false;

    // How-to-play page p of language L: a solid colour that tells both apart.
    for (int language = 0; language < 6; ++language) {
        std::vector<pakbuild::PakImageEntry> pages;
        for (int page = 1; page <= 23; ++page) {
            char name[48];
            std::snprintf(name, sizeof name, "howtoplay%d\\xbla_%02d.dds", language, page);
            const std::uint32_t rgba = static_cast<std::uint32_t>(page * 10) << 24 |
                                       static_cast<std::uint32_t>(language * 40) << 16 | 0x80FFu;
            pages.push_back(ExtrasEntry(name, picbuild::BuildDds(picbuild::SolidPicture(16, 16, rgba))));
        }
        if (!ExtrasWrite(vkc / ("howtoplay" + std::to_string(language) + ".pak"), pakbuild::BuildPakImage(pages)))
            return false;
    }

    // Controls: pad pictures green, keyboard pictures magenta.
    for (const char* folder : {"controlmap", "controlmapK"}) {
        const bool keyboard = std::string(folder) == "controlmapK";
        std::vector<pakbuild::PakImageEntry> controls;
        for (int language = 0; language < 6; ++language)
            controls.push_back(ExtrasEntry(
                std::string(folder) + "\\controlmap_" + std::to_string(language) + ".dds",
                picbuild::BuildDds(picbuild::SolidPicture(keyboard ? 32 : 16, 8, keyboard ? 0xC020C0FFu : 0x20C040FFu))));
        controls.push_back(ExtrasEntry(std::string(folder) + "\\control_title.png",
                                       picbuild::BuildPng(picbuild::SolidPicture(16, 4, 0xF0F0F0FFu))));
        if (!ExtrasWrite(vkc / (std::string(folder) + ".pak"), pakbuild::BuildPakImage(controls))) return false;
    }

    if (!ExtrasWrite(gd / "PRS" / "vektlogo" / "beta_vektlogo_l.dds",
                     picbuild::BuildDds(picbuild::CheckerPicture(32, 32, 4, 0xFFFFFFFFu, 0x2040A0FFu), true)))
        return false;
    if (!ExtrasWrite(gd / "PRS" / "alphaTitle" / "TO2B_copylight_jp.dds",
                     picbuild::BuildDds(picbuild::SolidPicture(32, 8, 0xA0A0A0FFu), true)))
        return false;
    if (!ExtrasWrite(vkc / "credits.txt", ExtrasCreditsTable())) return false;
    for (int language = 2; language < 6; ++language) {
        const char letter = kExtrasLanguageLetters[language];
        if (!ExtrasWrite(vkc / (std::string("interview_") + letter + ".txt"), ExtrasSubtitles(letter))) return false;
    }
    return true;
}

} // namespace mksample
