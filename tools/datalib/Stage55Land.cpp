// Stage 55's sample land in the data library: "objLandTable0055", a dark
// square arena 1200 across around the origin with a low wall round it, and
// its land texture list "texlist_landtx55".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Stg55Quad = quadland::Quad;

constexpr std::uint32_t Floor = 0xFF506080u, Tile = 0xFF607090u, Wall = 0xFF807870u;

// The floor in a checker of 400 squares, the wall on the four sides.
std::vector<Stg55Quad> Stg55Quads() {
    std::vector<Stg55Quad> q;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const float x = -600.0f + 400.0f * static_cast<float>(i), z = -600.0f + 400.0f * static_cast<float>(k);
            q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, (i + k) % 2 ? Tile : Floor});
        }
    q.push_back({{-600, 0, -600}, {1200, 0, 0}, {0, 60, 0}, Wall});
    q.push_back({{-600, 0, 600}, {0, 60, 0}, {1200, 0, 0}, Wall});
    q.push_back({{-600, 0, -600}, {0, 60, 0}, {0, 0, 1200}, Wall});
    q.push_back({{600, 0, -600}, {0, 0, 1200}, {0, 60, 0}, Wall});
    return q;
}

using Stg55Piece = quadland::Piece;

std::vector<Stg55Piece> Stg55Pieces = quadland::Build(Stg55Quads());

std::vector<LandEntry> Stg55LandEntries = quadland::Entries(Stg55Pieces);

KwTexName Stg55LandNames[1] = {{"df_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0055 = {
    static_cast<std::int16_t>(Stg55LandEntries.size()), static_cast<std::int16_t>(Stg55Pieces.size()), 0, 0, 0, 0,
    3000.0f, Stg55LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx55 = {Stg55LandNames, 1};

const datalib::Exported objLandTable0055Export{"objLandTable0055", &objLandTable0055, DataKind::LandTable};
const datalib::Exported texlist_landtx55Export{"texlist_landtx55", &texlist_landtx55, DataKind::TexList};
