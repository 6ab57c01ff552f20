// The kart-race select's records in the sample data library: its three
// texture lists ("texlist_kartRace" of the archive "kartRace", and the kart
// pictures of "kartExModel" and "cartData" under the select's own names), its
// 67-frame table "kartRacePvr" and the driver table "player00".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "graphics/kw/KwSprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

KwTexName KartRaceNames[9] = {
    {"kart_title", 0, nullptr},     {"kart_driver", 0, nullptr}, {"kart_cursor", 0, nullptr},
    {"kart_bar", 0, nullptr},       {"kart_panel", 0, nullptr},  {"kart_course", 0, nullptr},
    {"kart_course_on", 0, nullptr}, {"kart_rank", 0, nullptr},   {"kart_window", 0, nullptr},
};
KwTexList texlist_kartRace = {KartRaceNames, 9};

// The kart pictures the select's models show: the same pictures the race
// loads, under the select's lists.
std::vector<std::string> NumberedNames(const char* stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
    return names;
}
std::vector<std::string> CartDataText = [] {
    std::vector<std::string> names = NumberedNames("cart_data_", 27);
    names.push_back("cart_flare");
    return names;
}();
std::vector<KwTexName> Rows(const std::vector<std::string>& names) {
    std::vector<KwTexName> rows;
    for (const std::string& n : names) rows.push_back({n.c_str(), 0, nullptr});
    return rows;
}
std::vector<KwTexName> CartDataRows = Rows(CartDataText);
KwTexList texlist_cartData_kartRace = {CartDataRows.data(), static_cast<std::uint32_t>(CartDataRows.size())};
KwTexName KartExModelNames[1] = {{"kart_ex_model", 0, nullptr}};
KwTexList texlist_kartExModel_kartRace = {KartExModelNames, 1};

// The frames: 8..10 the title's three 96 x 32 strips down the title picture,
// 28..30 the course heading's three 80 x 24 strips below them, 12..17 the
// drivers' 32-texel cells (20..25 their other karts, the same cells), 11 the
// parameter panel, 18 the bar (grown from its left end), 26/27 a course row
// and the row under the cursor, 33 the ready mark, 36 the records' window, 37
// the rank plate and 38..40 the ranks, 45 the course window, 46 the driver
// cursor; the rest a corner of the panel picture. The game centres all but 18.
std::vector<KwTexAnim> KartRaceFrames() {
    std::vector<KwTexAnim> frames(67);
    auto frame = [&](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        frames[static_cast<std::size_t>(index)] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    auto texels = [&](int index, int u1, int v1, int u2, int v2) {
        KwTexAnim& f = frames[static_cast<std::size_t>(index)];
        f.tu1 = static_cast<std::int16_t>(u1);
        f.tv1 = static_cast<std::int16_t>(v1);
        f.tu2 = static_cast<std::int16_t>(u2);
        f.tv2 = static_cast<std::int16_t>(v2);
    };
    for (int i = 0; i < 67; ++i) frame(i, 16, 16, 4);
    for (int i = 8; i <= 10; ++i) {
        frame(i, 96, 32, 0);
        texels(i, 0, 32 * (i - 8), 96, 32 * (i - 7));
    }
    frame(11, 128, 24, 4);
    for (int i = 12; i <= 17; ++i) {
        frame(i, 32, 32, 1);
        texels(i, 32 * (i - 12), 0, 32 * (i - 11), 32);
    }
    for (int i = 20; i <= 25; ++i) frame(i, 32, 32, 2);
    frames[18] = {10, 10, 0, 5, 0, 0, 16, 16, 3, 0};
    frame(26, 200, 28, 5);
    frame(27, 200, 28, 6);
    for (int i = 28; i <= 30; ++i) {
        frame(i, 80, 24, 0);
        texels(i, 0, 96 + 24 * (i - 28), 80, 120 + 24 * (i - 28));
    }
    frame(33, 32, 16, 2);
    frame(36, 160, 24, 8);
    frame(37, 24, 24, 7);
    for (int i = 38; i <= 40; ++i) frame(i, 16, 16, 7);
    frame(45, 128, 160, 8);
    frame(46, 40, 40, 2);
    return frames;
}
std::vector<KwTexAnim> kartRacePvr = KartRaceFrames();

// The driver table: 16 bytes a row, row = driver + 6 for the driver's other
// kart; bytes 4..7 the driver's frame (32-bit, little-endian), bytes 12..15
// the kart's speed, acceleration, handling and power.
std::vector<std::uint8_t> DriverTable() {
    static const std::uint8_t parameters[12][4] = {
        {4, 3, 3, 2}, {3, 3, 4, 2}, {2, 2, 3, 5}, {4, 2, 2, 4}, {3, 4, 3, 2}, {3, 3, 3, 3},
        {5, 2, 3, 2}, {4, 3, 4, 1}, {3, 2, 2, 5}, {5, 2, 2, 3}, {3, 5, 3, 1}, {4, 3, 3, 2},
    };
    std::vector<std::uint8_t> bytes(12 * 16, 0);
    for (int row = 0; row < 12; ++row) {
        const std::uint32_t frame = static_cast<std::uint32_t>((row < 6 ? 12 : 14) + row);
        for (int b = 0; b < 4; ++b) {
            bytes[static_cast<std::size_t>(row * 16 + 4 + b)] = static_cast<std::uint8_t>(frame >> (8 * b));
            bytes[static_cast<std::size_t>(row * 16 + 12 + b)] = parameters[row][b];
        }
    }
    return bytes;
}
std::vector<std::uint8_t> player00 = DriverTable();

} // namespace

const datalib::Exported texlist_kartRaceExport{"texlist_kartRace", &texlist_kartRace, DataKind::TexList};
const datalib::Exported texlist_cartData_kartRaceExport{"texlist_cartData_kartRace", &texlist_cartData_kartRace,
                                                        DataKind::TexList};
const datalib::Exported texlist_kartExModel_kartRaceExport{"texlist_kartExModel_kartRace",
                                                           &texlist_kartExModel_kartRace, DataKind::TexList};
const datalib::Exported kartRacePvrExport{"kartRacePvr", kartRacePvr.data(), DataKind::TexAnim, 67};
const datalib::Exported player00Export{"player00", player00.data(), DataKind::Bytes, 12 * 16};
