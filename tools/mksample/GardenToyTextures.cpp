// The garden toys' texture archives: "AL_TOY" (18 pictures: 0 the soap bubble,
// 1 to 5 the sports programme in greens, 6 to 8 the cartoon in yellows and
// oranges, 9 to 11 the drama in purples, 12 to 15 the screen darkening from
// grey to black, 16 and 17 the static in two greys) and "AL_OBJECT" (51: 1 to
// 16 the doodles, each its own colour with a white mark; 17 the eggs' cream
// shell, 18 their golden cap; 19 to 25 the seven seeds' nuts; 26 to 49 the 24
// fruits' skins, each its own colour with a white gleam; 50 the fruits' stalk
// and leaf).
#include "tools/mksample/PictureArchive.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
namespace {
// A 16 x 16 picture of one colour, with a 6-texel square of a second colour at (x, y).
std::string ToyPicture(std::uint32_t argb, std::uint32_t spot = 0, int x = 0, int y = 0) {
    return SpotPicture(argb, spot, x, y, 6);
}
} // namespace

bool BuildGardenToyTextures(const std::filesystem::path& gd) {
    static constexpr std::uint32_t Toy[18] = {
        0xC0C0E8FFu, 0xFF20A040u, 0xFF30B050u, 0xFF40C060u, 0xFF50D070u, 0xFF60E080u, 0xFFF0D020u,
        0xFFF0A020u, 0xFFF08020u, 0xFF8030A0u, 0xFF9040B0u, 0xFFA050C0u, 0xFF101010u, 0xFF303030u,
        0xFF505050u, 0xFF080808u, 0xFFB0B0B0u, 0xFF707070u};
    std::vector<std::string> toy, object;
    for (int i = 0; i < 18; ++i) toy.push_back(ToyPicture(Toy[i], i >= 1 && i <= 11 ? 0xFFFFFFFFu : 0, 2 + i % 8, 5));
    for (int i = 0; i < 17; ++i)
        object.push_back(ToyPicture(0xFF000000u | (0x402000u * static_cast<std::uint32_t>(i + 1) + 0x204080u),
                                    0xFFFFFFFFu, 5, 5));
    object.push_back(ToyPicture(0xFFF4E8C0u));
    object.push_back(ToyPicture(0xFFE8C060u));
    static constexpr std::uint32_t Seed[7] = {0xFF9A5A28u, 0xFFB03020u, 0xFF6A8A20u, 0xFF3060B0u,
                                              0xFFC09020u, 0xFF8040A0u, 0xFF206050u};
    for (std::uint32_t colour : Seed) object.push_back(ToyPicture(colour, 0xFF5A3818u, 5, 2));
    static constexpr std::uint32_t Fruit[24] = {
        0xFFE03828u, 0xFFF0F0F0u, 0xFF503070u, 0xFFE82818u, 0xFFE0D030u, 0xFFF07090u, 0xFF402040u, 0xFF60C040u,
        0xFFC02050u, 0xFF8040C0u, 0xFFF0C000u, 0xFF40A0E0u, 0xFFE06020u, 0xFFA0D060u, 0xFFD04080u, 0xFF30B0A0u,
        0xFFF08060u, 0xFFB07030u, 0xFF7060E0u, 0xFFE0E0A0u, 0xFF209040u, 0xFFC0A080u, 0xFFF05050u, 0xFF9090A0u};
    for (std::uint32_t colour : Fruit) object.push_back(ToyPicture(colour, 0xFFFFFFFFu, 3, 3));
    object.push_back(ToyPicture(0xFF40A030u, 0xFF60C050u, 5, 5));
    return WritePictureArchive(gd, "AL_TOY", "AL_TOY", 0xB600, toy) &&
           WritePictureArchive(gd, "AL_OBJECT", "AL_OBJECT", 0xB620, object);
}

} // namespace mksample
