// Stage 58's sample land in the data library: "objLandTable0058", a
// facility floor of tiles (x -300..300, z -420..180) with a wall behind each
// end, and its land texture list "texlist_landtx58".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

// Lays out a checkered floor and two end walls as quads, from which the pieces, the entries and
// finally the exported land table are made, in that order, during static initialisation. The last
// tile on each axis starts at x 200 and z 80, so the floor ends at x 300 and z 180, flush with the
// walls.
std::vector<quadland::Quad> Bt58Quads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
            q.push_back({{-300.0f + 100.0f * static_cast<float>(i), 0.0f, -420.0f + 100.0f * static_cast<float>(k)},
                         {0, 0, 100.0f},
                         {100.0f, 0, 0},
                         (i + k) % 2 ? 0xFFB4B8BCu : 0xFFC8CCD0u});
    // The two walls list their edges in opposite order so that both normals point in over the
    // floor, +z here and -z at z 180.
    q.push_back({{-300.0f, 0.0f, -420.0f}, {600.0f, 0, 0}, {0, 120.0f, 0}, 0xFF909498u});
    q.push_back({{-300.0f, 0.0f, 180.0f}, {0, 120.0f, 0}, {600.0f, 0, 0}, 0xFF909498u});
    return q;
}

std::vector<quadland::Piece> Bt58Pieces = quadland::Build(Bt58Quads(), 100.0f);
std::vector<LandEntry> Bt58Entries = [] {
    std::vector<LandEntry> entries = quadland::Entries(Bt58Pieces);
    // Entries without LandFlagDrawn keep the block bits that quadland::Entries gave them.
    for (LandEntry& e : entries)
        if (e.flags & LandFlagDrawn) e.blockBits = 0xFFFFFFFFu;
    return entries;
}();

KwTexName Bt58LandNames[1] = {{"bt_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0058 = {static_cast<std::int16_t>(Bt58Entries.size()),
                              static_cast<std::int16_t>(Bt58Pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Bt58Entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx58 = {Bt58LandNames, 1};

const datalib::Exported objLandTable0058Export{"objLandTable0058", &objLandTable0058, DataKind::LandTable};
const datalib::Exported texlist_landtx58Export{"texlist_landtx58", &texlist_landtx58, DataKind::TexList};
