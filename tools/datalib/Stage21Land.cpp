// Stage 21's sample land in the data library: "objLandTable0021", the sand
// floor of the desert ruin in tiles of 400 across the stage's eight areas,
// each drawn tile under the block bit of its area (0x2 .. 0x100, the clip
// task's rectangles) and every tile solid everywhere; and the land texture
// list "texlist_landtx21".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Sand = 0xFF9C8050u, Dune = 0xFF8C7044u;

// The clip task's rectangles (the stage module's rule, for the tile centres).
std::uint32_t AreaOf(float x, float z) {
    if (z > -1250.0f) return 0x2;
    if (z > -1925.0f) return 0x4;
    if (z > -2275.0f) return 0x8;
    if (z < -5930.0f && x < 3060.0f) return 0x100;
    if (x < 2510.0f) return 0x10;
    if (z > -4600.0f && x < 2860.0f) return 0x20;
    if (z > -4600.0f) return 0x40;
    return 0x80;
}

std::vector<quadland::Quad> Stg21Quads() {
    std::vector<quadland::Quad> q;
    for (float z = 800.0f; z > -7200.0f; z -= 400.0f)
        for (float x = -800.0f; x < 3600.0f; x += 400.0f)
            q.push_back({{x, 0, z - 400.0f}, {0, 0, 400}, {400, 0, 0},
                         (static_cast<int>((x + z) / 400.0f) & 1) ? Dune : Sand});
    return q;
}

std::vector<quadland::Piece> Stg21Pieces = quadland::Build(Stg21Quads());

std::vector<LandEntry> Stg21Entries() {
    std::vector<LandEntry> entries = quadland::Entries(Stg21Pieces);
    for (LandEntry& e : entries)
        if (e.flags & LandFlagDrawn) e.blockBits = AreaOf(e.centre.x, e.centre.z);
    return entries;
}
std::vector<LandEntry> Stg21LandEntries = Stg21Entries();

KwTexName Stg21LandNames[1] = {{"kd_dn_yuka1", 0, nullptr}};

} // namespace

LandTable objLandTable0021 = {static_cast<std::int16_t>(Stg21LandEntries.size()),
                              static_cast<std::int16_t>(Stg21Pieces.size()),
                              0,
                              0,
                              0,
                              0,
                              28000.0f,
                              Stg21LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};
KwTexList texlist_landtx21 = {Stg21LandNames, 1};

const datalib::Exported objLandTable0021Export{"objLandTable0021", &objLandTable0021, DataKind::LandTable};
const datalib::Exported texlist_landtx21Export{"texlist_landtx21", &texlist_landtx21, DataKind::TexList};
