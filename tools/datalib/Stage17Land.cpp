// Stage 17's sample land in the data library: "objLandTable0017", an elevated
// road 300 wide along +x from x -400 to 2600, broken by a gap from x 1000 to
// 1300 (where the shaking lanes span it) that drops to the stage's fall zones
// far below, with low kerbs along both edges; and its land texture list
// "texlist_landtx17".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Road = 0xFF56565Eu, Kerb = 0xFF8A8270u;

std::vector<quadland::Quad> Stg17Quads() {
    std::vector<quadland::Quad> q;
    const float spans[2][2] = {{-400.0f, 1000.0f}, {1300.0f, 2600.0f}};
    for (const auto& s : spans) {
        for (float x = s[0]; x < s[1]; x += 350.0f) {
            const float len = (s[1] - x) < 350.0f ? s[1] - x : 350.0f;
            q.push_back({{x, 0, -150}, {0, 0, 300}, {len, 0, 0}, Road});
        }
        for (const float z : {-150.0f, 150.0f}) q.push_back({{s[0], 0, z}, {s[1] - s[0], 0, 0}, {0, 12, 0}, Kerb});
    }
    return q;
}

std::vector<quadland::Piece> Stg17Pieces = quadland::Build(Stg17Quads());
std::vector<LandEntry> Stg17LandEntries = quadland::Entries(Stg17Pieces);
KwTexName Stg17LandNames[1] = {{"dv_road", 0, nullptr}};

} // namespace

LandTable objLandTable0017 = {
    static_cast<std::int16_t>(Stg17LandEntries.size()), static_cast<std::int16_t>(Stg17Pieces.size()), 0, 0, 0, 0,
    3500.0f, Stg17LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx17 = {Stg17LandNames, 1};

const datalib::Exported objLandTable0017Export{"objLandTable0017", &objLandTable0017, DataKind::LandTable};
const datalib::Exported texlist_landtx17Export{"texlist_landtx17", &texlist_landtx17, DataKind::TexList};
