// The karate hall's screen sheets "al_karate_adv_tex_e" and
// "al_karate_adv_tex_j" (PRS-packed console archives), laid out for the
// hall's frame tables: 0 the top frame, 1 the gauge frames, markers and the
// stamina label, 2 and 3 the round signs, 4 the timer plate and its digit
// cells, 5 the start, knock-out and time-up signs, 6-8 the pet selection's
// window pictures, 9 the outcome labels, 10 the champion sign, 11 the
// selection screens' band, panel and labels, 12 the menu plates and course
// labels, and the gauge bars' textures with the global indices 220042 and
// 220047. Every word and figure is lettered with the sample's legible glyphs.
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

constexpr std::uint32_t Gold = 0xFFF0C030u, Ink = 0xFF101830u, White = 0xFFFFFFFFu, Red = 0xFFE03030u,
                        Blue = 0xFF3060D0u, Clear = 0x00000000u;

struct Sheet {
    int size;
    std::vector<std::uint32_t> argb;
    explicit Sheet(int n = 256) : size(n), argb(static_cast<std::size_t>(n * n), Clear) {}
    void Put(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < size && y < size) argb[static_cast<std::size_t>(y * size + x)] = c;
    }
    void Fill(int l, int t, int r, int b, std::uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Put(x, y, c);
    }
    void Border(int l, int t, int r, int b, int width, std::uint32_t c) {
        Fill(l, t, r, t + width, c);
        Fill(l, b - width, r, b, c);
        Fill(l, t, l + width, b, c);
        Fill(r - width, t, r, b, c);
    }
    // A line of letters, centred in the box, as large as whole cells allow.
    void Text(int l, int t, int r, int b, const std::string& text, std::uint32_t c, int most = 8) {
        const int n = static_cast<int>(text.size());
        if (n == 0) return;
        const int scale = std::max(1, std::min({(r - l - 2) / (6 * n - 1), (b - t - 2) / 7, most}));
        const int width = (6 * n - 1) * scale, x0 = l + (r - l - width) / 2, y0 = t + (b - t - 7 * scale) / 2;
        for (int i = 0; i < n; ++i) {
            const SampleLetter* letter = SampleLetterOf(text[static_cast<std::size_t>(i)]);
            if (!letter) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (letter->rows[row][col] == '#')
                        Fill(x0 + (6 * i + col) * scale, y0 + row * scale, x0 + (6 * i + col + 1) * scale,
                             y0 + (row + 1) * scale, c);
        }
    }
    // A sign: a dark plate with a gold rim and its word.
    void Sign(int l, int t, int r, int b, const std::string& text, std::uint32_t ink = Gold) {
        Fill(l, t, r, b, 0xE0182040u);
        Border(l, t, r, b, 3, ink);
        Text(l + 4, t + 4, r - 4, b - 4, text, ink);
    }
    std::string Chunk() const {
        std::vector<std::uint16_t> texels(argb.size());
        for (std::size_t i = 0; i < argb.size(); ++i) texels[i] = texbuild::Rgb5a3FromArgb(argb[i]);
        const auto n = static_cast<std::uint16_t>(size);
        return texbuild::GvrtChunk(0, 5, n, n, texbuild::Rgb5a3Tiles(texels, n, n));
    }
};

// 0: the top frame's pieces 4 (52 x 104), 6 (12 x 104) and 5 (244 x 104); the
// mirrored pieces 1-3 read the same windows.
Sheet HudFrame() {
    Sheet s;
    // Piece 4 holds the timer's side, piece 5 the names and gauges, piece 6 the end.
    s.Fill(0, 0, 52, 8, Gold);
    s.Fill(0, 8, 52, 12, Ink);
    s.Fill(0, 96, 52, 104, Gold);
    s.Fill(52, 0, 64, 104, Gold);
    s.Fill(52, 8, 58, 96, Ink);
    s.Fill(0, 104, 244, 110, Gold);
    s.Fill(0, 110, 244, 114, Ink);
    s.Fill(0, 202, 244, 208, Gold);
    return s;
}

// 1: the upper gauge frame 7-9, the lower one 10-16, the lower background 17,
// the stamina label 18 and the markers 19 and 20.
Sheet Gauges() {
    Sheet s;
    s.Border(0, 0, 247, 24, 3, Gold);
    s.Fill(0, 0, 16, 24, Gold);
    s.Fill(231, 0, 247, 24, Gold);
    s.Fill(0, 24, 152, 28, Gold);
    s.Fill(0, 44, 152, 48, Gold);
    s.Fill(0, 24, 9, 48, Gold);
    s.Fill(143, 24, 152, 48, Gold);
    s.Fill(23, 24, 44, 48, Gold);
    s.Fill(108, 24, 129, 48, Gold);
    s.Fill(44, 24, 108, 48, Ink);
    s.Fill(0, 48, 235, 64, 0xFF303038u);
    s.Fill(0, 64, 72, 88, Ink);
    s.Text(0, 64, 72, 88, "STAMINA", White, 1);
    s.Fill(82, 66, 102, 86, 0xFF606070u);
    s.Border(82, 66, 102, 86, 2, White);
    s.Fill(106, 66, 126, 86, Red);
    s.Border(106, 66, 126, 86, 2, Gold);
    return s;
}

// 2: the round sign in the other languages; 3: the Japanese pieces.
Sheet RoundE() {
    Sheet s;
    s.Sign(0, 0, 184, 80, "ROUND");
    s.Sign(0, 80, 80, 160, "1");
    s.Sign(80, 80, 160, 160, "2");
    s.Sign(160, 80, 240, 160, "3");
    s.Sign(0, 160, 88, 240, "SEMI");
    s.Sign(88, 160, 216, 240, "FINAL");
    return s;
}
Sheet RoundJ() {
    Sheet s;
    s.Sign(0, 0, 80, 80, "NO");
    s.Sign(80, 0, 160, 80, "1");
    s.Sign(160, 0, 240, 80, "2");
    s.Sign(0, 80, 80, 160, "3");
    s.Sign(80, 80, 224, 160, "ROUND");
    s.Sign(0, 160, 80, 240, "SEMI");
    s.Sign(80, 160, 224, 240, "FINAL");
    return s;
}

// 4: the timer plate (88 x 88) and the ten digit cells of 28 x 40.
Sheet Timer() {
    Sheet s;
    s.Fill(0, 0, 88, 88, 0xF0101828u);
    s.Border(0, 0, 88, 88, 4, Gold);
    const int us[2][5] = {{104, 134, 162, 191, 219}, {104, 134, 163, 191, 221}};
    for (int d = 0; d < 10; ++d) {
        const int u = us[d / 5][d % 5], v = d < 5 ? 176 : 216;
        s.Text(u, v, u + 28, v + 40, std::string(1, static_cast<char>('0' + d)), White, 4);
    }
    return s;
}

// 5: the start sign 28, the knock-out sign's left half 29, the time-up halves 31 and 32.
Sheet Signs() {
    Sheet s;
    s.Sign(0, 0, 256, 96, "FIGHT!", White);
    s.Fill(0, 96, 256, 176, 0xE0182040u);
    s.Fill(0, 96, 256, 99, Red);
    s.Fill(0, 173, 256, 176, Red);
    s.Fill(0, 96, 3, 176, Red);
    s.Text(6, 100, 256, 172, "KNOCK", Red);
    s.Sign(0, 176, 24, 256, "", Gold);
    s.Fill(9, 190, 15, 230, Gold);
    s.Fill(9, 236, 15, 242, Gold);
    s.Sign(24, 176, 192, 256, "TIME UP");
    return s;
}

// 6-8: the pet selection's window pictures in the karate colours.
Sheet Window(std::uint32_t fill) {
    Sheet s(64);
    s.Fill(0, 0, 64, 64, fill);
    s.Border(0, 0, 64, 64, 3, Gold);
    return s;
}

// 9: the knock-out sign's right half 30 and the outcome labels 41-43.
Sheet Labels() {
    Sheet s;
    s.Fill(0, 0, 80, 80, 0xE0182040u);
    s.Fill(0, 0, 77, 3, Red);
    s.Fill(0, 77, 77, 80, Red);
    s.Fill(77, 0, 80, 80, Red);
    s.Text(0, 4, 74, 76, "OUT", Red);
    s.Sign(80, 0, 232, 80, "WIN", Gold);
    s.Sign(80, 80, 232, 160, "LOSE", 0xFF80A0F0u);
    s.Sign(0, 160, 256, 224, "DRAW", White);
    return s;
}

// 10: the champion sign.
Sheet Champion() {
    Sheet s;
    s.Sign(0, 0, 256, 64, "CHAMPION", Gold);
    return s;
}

// 11: the title band (tile 0 twice as wide as drawn, end cap 1, caption 2),
// the caption panel (tile 3, end cap 4, captions 5-8) and the list labels.
Sheet Menu() {
    Sheet s;
    s.Fill(0, 0, 72, 52, 0xE0A02020u);
    s.Fill(0, 4, 72, 8, Gold);
    s.Fill(0, 44, 72, 48, Gold);
    s.Fill(72, 0, 96, 76, 0xE0A02020u);
    s.Border(72, 0, 96, 76, 3, Gold);
    s.Text(0, 76, 256, 116, "KARATE", White);
    s.Fill(0, 116, 16, 152, 0xE0203060u);
    s.Fill(0, 118, 16, 120, Gold);
    s.Fill(16, 116, 36, 184, 0xE0203060u);
    s.Border(16, 116, 36, 184, 2, Gold);
    s.Text(40, 116, 144, 140, "SELECT", White, 2);
    s.Text(40, 140, 120, 164, "MODE", Gold, 2);
    s.Text(120, 140, 200, 164, "PET", Gold, 2);
    s.Text(40, 164, 136, 188, "COURSE", Gold, 2);
    s.Text(0, 188, 256, 228, "TOURNAMENT", White, 3);
    s.Text(0, 228, 88, 252, "BACK", White, 2);
    s.Text(88, 228, 160, 248, "BACK", White, 2);
    return s;
}

// 12: the plates (long 15-19, small 21-23, course 24-26, back 31-33) and the course labels 27-30.
Sheet Plates() {
    Sheet s;
    const auto plate = [&s](int l, int t, int r, int b) {
        s.Fill(l, t, r, b, 0xF03058B0u);
        s.Fill(l, t, r, t + 3, 0xFF80A0F0u);
        s.Fill(l, b - 3, r, b, 0xFF102040u);
    };
    plate(0, 0, 100, 52);
    s.Fill(0, 0, 3, 52, Gold);
    s.Fill(97, 0, 100, 52, Gold);
    plate(0, 52, 120, 88);
    plate(0, 88, 176, 132);
    plate(0, 132, 92, 164);
    const char* courses[4] = {"COURSE 1", "COURSE 2", "COURSE 3", "COURSE 4"};
    for (int i = 0; i < 4; ++i) {
        const int l = 128 * (i % 2), t = 164 + 28 * (i / 2);
        s.Text(l, t, l + 128, t + 28, courses[i], White, 2);
    }
    return s;
}

// The gauge bars: the fill in the upper half (yellow to red), the empty bar below.
Sheet GaugeBar(std::uint32_t empty) {
    Sheet s(64);
    for (int x = 0; x < 64; ++x) {
        const auto g = static_cast<std::uint32_t>(0xE0 - x * 2);
        s.Fill(x, 0, x + 1, 32, 0xFFF00000u | g << 8 | 0x20u);
    }
    s.Fill(0, 32, 64, 64, empty);
    return s;
}

bool WriteArchive(const std::filesystem::path& gd, const char* name) {
    const Sheet sheets[15] = {HudFrame(),
                              Gauges(),
                              RoundE(),
                              RoundJ(),
                              Timer(),
                              Signs(),
                              Window(0xE0203050u),
                              Window(0xE0304060u),
                              Window(0xE0402020u),
                              Labels(),
                              Champion(),
                              Menu(),
                              Plates(),
                              GaugeBar(0xFF402020u),
                              GaugeBar(0xFF202840u)};
    std::vector<texbuild::GvmArchiveTexture> textures;
    for (int i = 0; i < 15; ++i) {
        const std::uint32_t global = i == 13 ? 220042u : i == 14 ? 220047u : static_cast<std::uint32_t>(7300 + i);
        textures.push_back({static_cast<std::uint16_t>(i), "al_karate_adv_" + std::to_string(i), global, std::nullopt,
                            sheets[i].Chunk()});
    }
    const std::string image = texbuild::GvmArchiveImage(textures);
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(image.begin(), image.end()));
    std::string error;
    if (toolfiles::WriteWhole(gd / (std::string(name) + ".PRS"), packed.data(), packed.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildKarateScreenFiles(const std::filesystem::path& gd) {
    return WriteArchive(gd, "al_karate_adv_tex_e") && WriteArchive(gd, "al_karate_adv_tex_j");
}

} // namespace mksample
