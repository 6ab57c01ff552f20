// Stage 54's sample land in the data library: "objLandTable0054", the two
// players' yard of plates round the start (x and z -400..400) and the gate
// hall by the four walls (x 9400..10300, z 10400..12200 at y -29000), every
// drawn piece in every block; and its land texture list "texlist_landtx54".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

std::vector<quadland::Quad> Tr54Quads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            q.push_back({{-400.0f + 200.0f * static_cast<float>(i), 0.0f, -400.0f + 200.0f * static_cast<float>(k)},
                         {0, 0, 200.0f},
                         {200.0f, 0, 0},
                         (i + k) % 2 ? 0xFFB89868u : 0xFFA08058u});
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 9; ++k)
            q.push_back({{9400.0f + 100.0f * static_cast<float>(i), -29000.0f, 10400.0f + 200.0f * static_cast<float>(k)},
                         {0, 0, 200.0f},
                         {100.0f, 0, 0},
                         (i + k) % 2 ? 0xFF9A8A70u : 0xFF857560u});
    return q;
}

std::vector<quadland::Piece> Tr54Pieces = quadland::Build(Tr54Quads(), 200.0f);
std::vector<LandEntry> Tr54Entries = [] {
    std::vector<LandEntry> entries = quadland::Entries(Tr54Pieces);
    for (LandEntry& e : entries)
        if (e.flags & LandFlagDrawn) e.blockBits = 0xFFFFFFFFu;
    return entries;
}();

KwTexName Tr54LandNames[1] = {{"tr_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0054 = {static_cast<std::int16_t>(Tr54Entries.size()),
                              static_cast<std::int16_t>(Tr54Pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Tr54Entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx54 = {Tr54LandNames, 1};

const datalib::Exported objLandTable0054Export{"objLandTable0054", &objLandTable0054, DataKind::LandTable};
const datalib::Exported texlist_landtx54Export{"texlist_landtx54", &texlist_landtx54, DataKind::TexList};
