// Stage 39's sample land in the data library: "objLandTable0039", a square
// plaza for two from x and z -1000 to 1000 in tiles of 500, two shades in a
// chequer so that the split screens show movement, with low kerbs on its
// four sides and the open drop beyond them to the fall zone at y -200; and
// its land texture list "texlist_landtx39".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Light = 0xFF6E6A78u, Dark = 0xFF4A4656u, Kerb = 0xFF8A8270u;

std::vector<quadland::Quad> Stg39Quads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float x = -1000.0f + 500.0f * static_cast<float>(i), z = -1000.0f + 500.0f * static_cast<float>(j);
            q.push_back({{x, 0, z}, {0, 0, 500}, {500, 0, 0}, (i + j) % 2 ? Dark : Light});
        }
    q.push_back({{-1000, 0, -1000}, {2000, 0, 0}, {0, 12, 0}, Kerb});
    q.push_back({{-1000, 0, 1000}, {2000, 0, 0}, {0, 12, 0}, Kerb});
    q.push_back({{-1000, 0, -1000}, {0, 0, 2000}, {0, 12, 0}, Kerb});
    return q;
}

std::vector<quadland::Piece> Stg39Pieces = quadland::Build(Stg39Quads());
std::vector<LandEntry> Stg39LandEntries = quadland::Entries(Stg39Pieces);
KwTexName Stg39LandNames[1] = {{"dv_road", 0, nullptr}};

} // namespace

LandTable objLandTable0039 = {
    static_cast<std::int16_t>(Stg39LandEntries.size()), static_cast<std::int16_t>(Stg39Pieces.size()), 0, 0, 0, 0,
    3500.0f, Stg39LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx39 = {Stg39LandNames, 1};

const datalib::Exported objLandTable0039Export{"objLandTable0039", &objLandTable0039, DataKind::LandTable};
const datalib::Exported texlist_landtx39Export{"texlist_landtx39", &texlist_landtx39, DataKind::TexList};
