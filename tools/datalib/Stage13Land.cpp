// Stage 13's sample land in the data library: "objLandTable0013" (and stage
// 52's "objLandTable0052" on the same street), a street of
// 600 across along +x from x -400 to 3600 with a crest at x 2200..2600 and a
// wall on each side; its land texture list "texlist_landtx13"; and the stage
// motion list "header_stg13" (slot 298, the board motions 121 to 144 and the
// iron bar's 192 to 198, all one held pose).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One quad p0, p0 + a, p0 + b, p0 + a + b.
using Stg13Quad = quadland::Quad;

constexpr std::uint32_t Road = 0xFF404048u, Kerb = 0xFF707070u, Wall = 0xFF806858u;

// The street in pieces of 400 (the crest's two slopes in the middle), the walls
// along z -300 and +300.
std::vector<Stg13Quad> Stg13Quads() {
    std::vector<Stg13Quad> q;
    const float flat[][2] = {{-400, 0}, {0, 400}, {400, 800}, {800, 1200}, {1200, 1600}, {1600, 2000},
                             {2000, 2200}, {2600, 3000}, {3000, 3400}, {3400, 3600}};
    for (const auto& f : flat) q.push_back({{f[0], 0, -300}, {0, 0, 600}, {f[1] - f[0], 0, 0}, Road});
    q.push_back({{2200, 0, -300}, {0, 0, 600}, {200, 20, 0}, Kerb});
    q.push_back({{2400, 20, -300}, {0, 0, 600}, {200, -20, 0}, Kerb});
    q.push_back({{-400, 0, -300}, {4000, 0, 0}, {0, 80, 0}, Wall});
    q.push_back({{-400, 0, 300}, {0, 80, 0}, {4000, 0, 0}, Wall});
    return q;
}

using Stg13Piece = quadland::Piece;

std::vector<Stg13Piece> Stg13Pieces = quadland::Build(Stg13Quads());

std::vector<LandEntry> Stg13LandEntries = quadland::Entries(Stg13Pieces);

KwTexName Stg13LandNames[2] = {{"lk_road", 0, nullptr}, {"lk_wall", 0, nullptr}};

// The stage motion: 16 frames over 62 nodes that hold their pose.
struct Stg13MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg13MotionNode Stg13MotionNodes[62] = {};
KwMotion Stg13Motion = {Stg13MotionNodes, 16, kKwMotionAngles, 1, 62};

} // namespace

LandTable objLandTable0013 = {
    static_cast<std::int16_t>(Stg13LandEntries.size()), static_cast<std::int16_t>(Stg13Pieces.size()), 0, 0, 0, 0,
    3000.0f, Stg13LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx13 = {Stg13LandNames, 2};

// Stage 52 races on the same street with a table of its own and its own distance.
LandTable objLandTable0052 = {
    static_cast<std::int16_t>(Stg13LandEntries.size()), static_cast<std::int16_t>(Stg13Pieces.size()), 0, 0, 0, 0,
    2400.0f, Stg13LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx52 = {Stg13LandNames, 2};

// Slot 298, the board motions 121 to 144 and the iron bar's 192 to 198.
std::vector<StageMotionRow> Stg13MotionRows() {
    std::vector<StageMotionRow> rows = {{298, 62, &Stg13Motion}};
    for (std::int16_t slot = 121; slot <= 144; ++slot) rows.push_back({slot, 62, &Stg13Motion});
    for (std::int16_t slot = 192; slot <= 198; ++slot) rows.push_back({slot, 62, &Stg13Motion});
    rows.push_back({-1, 0, nullptr});
    return rows;
}
std::vector<StageMotionRow> Stg13MotionList = Stg13MotionRows();

const datalib::Exported objLandTable0013Export{"objLandTable0013", &objLandTable0013, DataKind::LandTable};
const datalib::Exported texlist_landtx13Export{"texlist_landtx13", &texlist_landtx13, DataKind::TexList};
const datalib::Exported objLandTable0052Export{"objLandTable0052", &objLandTable0052, DataKind::LandTable};
const datalib::Exported texlist_landtx52Export{"texlist_landtx52", &texlist_landtx52, DataKind::TexList};
const datalib::Exported header_stg13Export{"header_stg13", Stg13MotionList.data(), DataKind::MotionRow,
                                           static_cast<std::uint32_t>(Stg13MotionList.size())};
