// The kart race's files below gd_PC/: the placement files of the five courses
// (the task starter, the start gate, rings, a ring row, a balloon and a dash
// panel; time gates on the story courses), the story courses' fog file and
// the "course" texture pack whose one picture is the HUD sheet: 30 cells of
// 32 x 32, eight a row, with block letters and digits; and the kart bank
// "se_kart" (with its English-voice twin "se_kart_e").
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/datalib/CartCoursePictures.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"

#include <bit>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the kart module's object list.
enum : std::uint16_t {
    CartDash = 2, CartGate = 3, CartGate2 = 4, CartPoster = 5, CartRestart = 6, CartRing = 8, CartBalloon = 9,
    CartAirship = 10, CartLine = 11, CartRingRow = 12,
};

setfile::Row CartRow(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0,
                     std::int16_t rotX = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rotX;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

bool CartWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// Every course starts on a long straight along -z from the origin. The karts
// wait on it from z -100 (the first player, last in the grid) to -300; the
// start gate stands across the road ahead of the front row, where the
// waiting players see its lamp count the start down.
std::vector<setfile::Row> CartRaceRows() {
    return {CartRow(CartRestart, 0.0f, 10.0f, 0.0f),
            CartRow(CartGate, 0.0f, 0.0f, -420.0f),
            CartRow(CartRingRow, 0.0f, 10.0f, -600.0f, 0.0f, 0.0f, -30.0f, 5),
            CartRow(CartRing, -40.0f, 10.0f, -900.0f),
            CartRow(CartRing, 40.0f, 10.0f, -900.0f),
            CartRow(CartBalloon, 115.0f, 20.0f, -500.0f, 0.0f, 0.0f, 0.0f, 3),
            CartRow(CartDash, 20.0f, 0.5f, -2000.0f),
            CartRow(CartDash, -20.0f, 0.5f, -2000.0f),
            CartRow(CartPoster, 150.0f, 0.0f, -450.0f, 0.0f, 0.0f, 0.0f),
            CartRow(CartAirship, 60.0f, 110.0f, -700.0f, 1.0f),
            CartRow(CartAirship, -90.0f, 90.0f, -1100.0f, 0.0f),
            CartRow(CartLine, 0.0f, 0.0f, -250.0f)};
}

std::vector<setfile::Row> CartStoryRows() {
    return {CartRow(CartRestart, 0.0f, 10.0f, 0.0f),
            CartRow(CartRingRow, 0.0f, 10.0f, -1400.0f, 0.0f, 0.0f, -30.0f, 5),
            CartRow(CartGate2, 0.0f, 0.0f, -1800.0f, 0.0f, 90.0f, 0.0f),
            CartRow(CartGate2, 0.0f, 0.0f, -3000.0f, 0.0f, 90.0f, 0.0f),
            CartRow(CartBalloon, 0.0f, 20.0f, -2400.0f, 0.0f, 0.0f, 0.0f, 3),
            CartRow(CartDash, 0.0f, 0.5f, -2800.0f)};
}

// A fog record: linear fog of that colour from near to far.
std::string CartFog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string out;
    const auto word = [&out](std::uint32_t w) {
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(w >> (8 * b)));
    };
    word(0x00030002u);
    word(rgb << 8);
    word(std::bit_cast<std::uint32_t>(farZ));
    word(std::bit_cast<std::uint32_t>(nearZ));
    for (int i = 0; i < 128; ++i) word(0);
    return out;
}

// 5 x 7 block glyphs, one string of rows each.
const char* CartGlyph(char c) {
    switch (c) {
    case '0': return "01110100011001110101110011000101110";
    case '1': return "00100011000010000100001000010001110";
    case '2': return "01110100010000100010001000100011111";
    case '3': return "11110000010000101110000010000111110";
    case '4': return "00010001100101010010111110001000010";
    case '5': return "11111100001111000001000011000101110";
    case '6': return "00110010001000011110100011000101110";
    case '7': return "11111000010001000100010000100001000";
    case '8': return "01110100011000101110100011000101110";
    case '9': return "01110100011000101111000010001001100";
    case 'T': return "11111001000010000100001000010000100";
    case 'B': return "11110100011000111110100011000111110";
    case 'L': return "10000100001000010000100001000011111";
    case '[': return "01110010000100001000010000100001110";
    case ']': return "01110000100001000010000100001001110";
    case '+': return "00000001000010011111001000010000000";
    case '/': return "00001000100001000100010000100010000";
    case 'S': return "01111100001000001110000010000111110";
    case 'N': return "10001110011010110011100011000110001";
    case 'R': return "11110100011000111110101001001010001";
    case 'P': return "11110100011000111110100001000010000";
    case 'W': return "10001100011000110101101011101110001";
    case 'I': return "01110001000010000100001000010001110";
    case 'Y': return "10001100010101000100001000010000100";
    case 'E': return "11111100001000011110100001000011111";
    case 'O': return "01110100011000110001100011000101110";
    case '?': return "01110100010000100010001000000000100";
    default: return nullptr;
    }
}

// A picture of the course list: `width` x `height` of paper with the text
// centred in 5 x 7 block letters of `scale` texels, a frame of `rim` round it.
struct CoursePicture {
    std::uint32_t width, height;
    std::vector<std::uint32_t> argb;
};
CoursePicture CoursePlate(std::uint32_t width, std::uint32_t height, std::uint32_t paper, std::uint32_t ink,
                          const std::string& text, int scale, std::uint32_t rim = 0) {
    CoursePicture p{width, height, std::vector<std::uint32_t>(std::size_t{width} * height, paper)};
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (rim)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) p.argb[static_cast<std::size_t>(y * w + x)] = rim;
    const int advance = 6 * scale;
    int cx = (w - (static_cast<int>(text.size()) * advance - scale)) / 2;
    const int cy = (h - 7 * scale) / 2;
    for (const char c : text) {
        for (const SampleLetter& letter : SampleLetters) {
            if (letter.code != c) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (letter.rows[row][col] != '#') continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int x = cx + col * scale + dx, y = cy + row * scale + dy;
                            if (x >= 0 && x < w && y >= 0 && y < h) p.argb[static_cast<std::size_t>(y * w + x)] = ink;
                        }
                }
        }
        cx += advance;
    }
    return p;
}

// Course picture `i` (1 and up; see CartCoursePictures.h for the numbers in use).
CoursePicture CoursePictureOf(int i) {
    switch (i) {
    case 12: return CoursePlate(128, 64, 0xFF2060D0u, 0xFFFFFFFFu, "KART CUP", 2, 0xFFFFD020u);
    case 39: return CoursePlate(128, 64, 0xFFE04040u, 0xFFFFF0C0u, "RING RUSH", 2, 0xFFFFFFFFu);
    case 67: return CoursePlate(128, 64, 0xFF30A040u, 0xFFFFFFFFu, "TURBO!", 3, 0xFF103010u);
    case 68: return CoursePlate(128, 64, 0xFFF0C020u, 0xFF302010u, "DRIFT", 3, 0xFF302010u);
    case 13: return CoursePlate(32, 32, 0xFFFFE040u, 0xFFFFFFFFu, "", 1, 0xFF404040u);
    case 14: return CoursePlate(32, 32, 0xFF303030u, 0xFFFFFFFFu, "", 1, 0xFF404040u);
    case 15: return CoursePlate(32, 32, 0xFF20E040u, 0xFF003000u, "GO", 2, 0xFF404040u);
    case 16: return CoursePlate(128, 32, 0xFF2050C0u, 0xFFFFFFFFu, "START", 3);
    case 17: return CoursePlate(128, 32, 0xFFE08020u, 0xFFFFFFFFu, "CHECK", 3);
    case 18: return CoursePlate(128, 32, 0xFF202020u, 0xFFFFFFFFu, "GOAL", 3);
    case 41: return CoursePlate(32, 32, 0xFF601818u, 0xFFFFFFFFu, "", 1, 0xFF404040u);
    case 40: {
        // The dash plate's arrows: yellow chevrons on orange, pointing at row 0
        // (the way the panel pushes), two to the picture so a scroll runs them on.
        CoursePicture p{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFE06010u)};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int along = (y % 16) - (x < 16 ? 15 - x : x - 16);
                if (along >= 0 && along < 5) p.argb[static_cast<std::size_t>(y * 32 + x)] = 0xFFFFE040u;
            }
        return p;
    }
    case 69: return CoursePlate(64, 16, 0xFF303840u, 0xFFFFFFFFu, "", 1);
    case 73: return CoursePlate(64, 16, 0xFFFFF8C0u, 0xFFFFFFFFu, "", 1);
    case 70: case 71: case 72:
        return CoursePlate(32, 32, 0xFFF02020u, 0xFFFFFFFFu, std::to_string(i - 69), 3, 0xFF404040u);
    default: return CoursePlate(8, 8, 0xFF808080u, 0xFF808080u, "", 1);
    }
}

std::string CartHudSheet() {
    // The cells in sprite order: labels, brackets, the extension picture,
    // digits, the slash, the rank suffixes, the rank digits, the rank label.
    const char cells[30] = {'T', 'B', 'L', '[', ']', '+', 'T', '0', '1', '2', '3', '4', '5', '6', '7',
                            '8', '9', '/', 'S', 'N', 'R', 'T', '1', '2', '3', '4', '5', '6', ' ', 'P'};
    std::vector<std::uint32_t> pixels(256 * 256, 0x00000000u);
    for (int i = 0; i < 30; ++i) {
        const char* glyph = CartGlyph(cells[i]);
        if (!glyph) continue;
        const bool rank = i >= 22 && i <= 27;
        const std::uint32_t colour = rank ? 0xFFFFD020u : 0xFFFFFFFFu;
        const int cx = (i % 8) * 32 + 6, cy = (i / 8) * 32 + 2;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (glyph[row * 5 + col] != '1') continue;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        pixels[static_cast<std::size_t>((cy + row * 4 + dy) * 256 + cx + col * 4 + dx)] = colour;
            }
    }
    std::vector<texbuild::PakTextureRecord> records = {{"course_hud", 0x7F40, {0, 0, 0, 256, 256, 0, 0}}};
    std::vector<texbuild::TexturePackFile> files = {{"course_hud.dds", texbuild::DdsArgb(256, 256, pixels)}};
    for (int i = 1; i < cartsample::CartCoursePictureCount; ++i) {
        const CoursePicture p = CoursePictureOf(i);
        const std::string name = "course_" + std::to_string(i);
        records.push_back({name, 0xA100u + static_cast<std::uint32_t>(i), {0, 0, 0, p.width, p.height, 0, 0}});
        files.push_back({name + ".dds", texbuild::DdsArgb(p.width, p.height, p.argb)});
    }
    return texbuild::TexturePackImage("course", texbuild::PakTextureInfoTable(records), files);
}

// The two-player result pictures, each a lettered plate in its rectangle of a
// 256 x 256 picture: the winner, the question, YES and NO lit and dim.
std::string CartResultSheet() {
    struct Plate {
        int left, top, right, bottom;
        const char* text;
        std::uint32_t colour;
    };
    const Plate plates[8] = {{1, 2, 164, 30, "1P 2P", 0xFFFFFFFFu},    {1, 32, 210, 61, "1P WIN", 0xFFFFD020u},
                             {0, 63, 255, 91, "RETRY?", 0xFFFFFFFFu},   {2, 99, 74, 122, "YES", 0xFFFFD020u},
                             {75, 99, 146, 122, "YES", 0xFF606060u},    {148, 99, 200, 122, "NO", 0xFFFFD020u},
                             {202, 99, 254, 122, "NO", 0xFF606060u},    {168, 7, 191, 30, "", 0xFFFFFFFFu}};
    std::vector<std::uint32_t> pixels(256 * 256, 0x00000000u);
    for (const Plate& p : plates) {
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x) pixels[static_cast<std::size_t>(y * 256 + x)] = 0xC0203040u;
        const int scale = 3, advance = 6 * scale;
        const int width = static_cast<int>(std::strlen(p.text)) * advance - scale;
        int cx = (p.left + p.right - width) / 2;
        const int cy = (p.top + p.bottom - 7 * scale) / 2;
        for (const char* c = p.text; *c; ++c, cx += advance) {
            const char* glyph = CartGlyph(*c);
            if (!glyph) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (glyph[row * 5 + col] != '1') continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            pixels[static_cast<std::size_t>((cy + row * scale + dy) * 256 + cx + col * scale + dx)] =
                                p.colour;
                }
        }
    }
    std::vector<texbuild::PakTextureRecord> records = {{"result_cart", 0x7F42, {0, 0, 0, 256, 256, 0, 0}}};
    std::vector<texbuild::TexturePackFile> files = {{"result_cart.dds", texbuild::DdsArgb(256, 256, pixels)}};
    return texbuild::TexturePackImage("resultCart", texbuild::PakTextureInfoTable(records), files);
}

// The kart data pictures: 27 plain ones, then the headlight flare (a white glow).
std::vector<SolidPackPicture> CartDataPictures() {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < 27; ++i) pictures.push_back({"cart_data_" + std::to_string(i), 0xFF808080u});
    pictures.push_back({"cart_flare", 0xFFFFF4C0u, true});
    return pictures;
}

} // namespace

bool BuildCartFiles(const std::filesystem::path& gd) {
    bool ok = true;
    for (const char* name : {"setCartMini1.bin", "setCartMini2.bin", "setCartMini3.bin"})
        ok = ok && CartWrite(gd / name, setfile::Encode(CartRaceRows()));
    for (const char* name : {"setCartRusko.bin", "setCartRusko_hd.bin", "setCartZirra.bin", "setCartZirra_hd.bin"})
        ok = ok && CartWrite(gd / name, setfile::Encode(CartStoryRows()));
    ok = ok && CartWrite(gd / "cart_fog.bin", CartFog(0x90B0D0u, 1500.0f, 6000.0f)) &&
         CartWrite(gd / "prs" / "course.pak", CartHudSheet()) &&
         CartWrite(gd / "prs" / "resultCart.pak", CartResultSheet()) &&
         SolidPackWrite(gd, "cartObjModels", 0x7F41, {{"jama_car", 0xFF4080C0u}}, 1) &&
         SolidPackWrite(gd, "cartData", 0x7F60, CartDataPictures(), 32) &&
         // The extra karts' one picture (the kart select and the race load it).
         SolidPackWrite(gd, "kartExModel", 0x7F44, {{"kart_ex_model", 0xFFF0F0F0u}}, 32);
    // The bank: the 32 rows of the library's cue table "KartSeEntry" on sheet 5;
    // cue 0, the engine, loops.
    std::vector<cuesheet::CueSource> cues;
    for (std::uint16_t n = 0; n < 32; ++n)
        cues.push_back({n, n == 0, cuesheet::ToneAdx(180.0 + 20.0 * n, n == 0 ? 0.5 : 0.2, 12000, 22050, n == 0)});
    const std::string bank = cuesheet::BuildCueSheet(cues);
    std::string error;
    for (const char* name : {"se_kart", "se_kart_e"})
        ok = ok && toolfiles::WriteWhole(gd / "MLT" / name / "05.csb", bank, &error);
    if (!ok) std::fprintf(stderr, "mksample: cannot write the kart race's files\n");
    return ok;
}

} // namespace mksample
