#pragma once
// Texture packs of plain-coloured square pictures ("prs\\<pack>.pak" with its
// ".inf" table), global indices from firstIndex on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
struct SolidPackPicture {
    std::string name;
    std::uint32_t argb;
    // A glow sprite: the colour at the centre, its alpha falling to nothing at the rim.
    bool glow = false;
    // A 4 x 4 atlas of soft upright light beams: in each cell the beam's core
    // sits a little further across and fades toward the cell's top.
    bool beams = false;
};
bool SolidPackWrite(const std::filesystem::path& gd, const std::string& pack, std::uint32_t firstIndex,
                    const std::vector<SolidPackPicture>& pictures, std::uint32_t side);
// Pictures "<stem><n>" in one colour for n = first, first + 1, ..., the number
// written with at least `digits` digits.
inline std::vector<SolidPackPicture> SolidPackNumbered(const std::string& stem, int count, std::uint32_t argb,
                                                       int first = 0, int digits = 2, bool glow = false) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(first + i);
        if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
        pictures.push_back({stem + number, argb, glow});
    }
    return pictures;
}
} // namespace mksample
