// Stage 18's sample land in the data library: "objLandTable0018", the lagoon
// in the land manager's form with every entry drawn and solid and tagged with
// the block bit of the area it lies in (the stage chooses the visible blocks by
// the camera's area): the shore round the start with the sea basin A sunk in
// it, the reef, the deep basin under the upper water, the inner basin, the
// terraces with basin B, the west and east heights; and its land texture
// list "texlist_landtx18".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "tools/mksample/Stage18Files.h"
#include "src/land/Land.h"

#include <vector>

namespace {

namespace s18 = mksample::stage18;

constexpr std::uint32_t Sand = 0xFFD8C890u, Reef = 0xFFC8B0A0u, Floor = 0xFF508090u, Grass = 0xFF60A050u,
                        Rock = 0xFF807060u;

struct Stg18Area {
    float x0, z0, x1, z1, y;
    std::uint32_t colour, block;
};

// Each area's ground, cut in tiles of at most 200 so that the land's probes
// find a corner near them.
constexpr Stg18Area Stg18Areas[] = {
    // Tile edges clear of the start at the origin (a ray on an edge finds no ground).
    {-250.0f, -410.0f, 100.0f, 460.0f, s18::ShoreY, Sand, 0x2},
    {100.0f, 30.0f, 610.0f, 460.0f, s18::ShoreY, Sand, 0x2},
    {300.0f, -400.0f, 610.0f, 30.0f, s18::ShoreY, Sand, 0x2},
    {100.0f, -400.0f, 300.0f, -170.0f, s18::ShoreY, Sand, 0x2},
    {100.0f, -170.0f, 300.0f, 30.0f, s18::BasinAY, Floor, 0x2},
    {610.0f, -400.0f, 1000.0f, 460.0f, s18::ShoreY, Reef, 0x100000},
    {-250.0f, 460.0f, 137.0f, 1100.0f, s18::DeepY, Floor, 0x200000},
    {137.0f, 460.0f, 263.0f, 1453.0f, s18::InnerY, Floor, 0x400000},
    {137.0f, 1453.0f, 263.0f, 1700.0f, s18::BasinBY, Floor, 0x400},
    {263.0f, 460.0f, 750.0f, 1700.0f, s18::TerraceY, Grass, 0x400},
    {-250.0f, 1100.0f, 137.0f, 1700.0f, s18::TerraceY, Grass, 0x400},
    {-700.0f, 460.0f, -250.0f, 1700.0f, s18::WestY, Rock, 0x800},
    {750.0f, 460.0f, 1200.0f, 1700.0f, s18::EastY, Rock, 0x1000},
};

struct Stg18Land {
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Stg18Land() {
        std::vector<quadland::Quad> quads;
        std::vector<std::uint32_t> blocks;
        for (const Stg18Area& a : Stg18Areas)
            for (float x = a.x0; x < a.x1; x += 200.0f)
                for (float z = a.z0; z < a.z1; z += 200.0f) {
                    const float dx = (a.x1 - x) < 200.0f ? a.x1 - x : 200.0f;
                    const float dz = (a.z1 - z) < 200.0f ? a.z1 - z : 200.0f;
                    quads.push_back({{x, a.y, z}, {0, 0, dz}, {dx, 0, 0}, a.colour});
                    blocks.push_back(a.block);
                }
        pieces = quadland::Build(quads);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            entries.push_back({pieces[i].centre, pieces[i].radius, &pieces[i].node, 0, blocks[i],
                               LandFlagDrawn | LandFlagSolid});
    }
};
Stg18Land Stg18LandData;
KwTexName Stg18LandNames[1] = {{"sm_ground", 0, nullptr}};

} // namespace

LandTable objLandTable0018 = {static_cast<std::int16_t>(Stg18LandData.entries.size()), -1, 0, 0, 0, 0, 3000.0f,
                              Stg18LandData.entries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx18 = {Stg18LandNames, 1};

const datalib::Exported objLandTable0018Export{"objLandTable0018", &objLandTable0018, DataKind::LandTable};
const datalib::Exported texlist_landtx18Export{"texlist_landtx18", &texlist_landtx18, DataKind::TexList};

// Stage 46 plays on the same lagoon: its table is the same land under the
// two-player stage's name, with its own land texture list.
KwTexName Stg46LandNames[1] = {{"sm_ground", 0, nullptr}};
KwTexList texlist_landtx46 = {Stg46LandNames, 1};
const datalib::Exported objLandTable0046Export{"objLandTable0046", &objLandTable0018, DataKind::LandTable};
const datalib::Exported texlist_landtx46Export{"texlist_landtx46", &texlist_landtx46, DataKind::TexList};
