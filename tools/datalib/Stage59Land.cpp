// Stage 59's sample land in the data library: "objLandTable0059", the tomb's
// floor (stage 25's outline, without the basin and the sunken hall), each
// drawn piece carrying the chamber's blocks so that every screen sees it; and
// its land texture list "texlist_landtx59".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

struct Ct59Land {
    std::vector<quadland::Quad> quads;
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Ct59Land() {
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k) {
                const float x0 = -1000.0f + 500.0f * static_cast<float>(i);
                const float z0 = -1000.0f + 460.0f * static_cast<float>(k);
                quads.push_back({{x0, 0.0f, z0}, {0, 0, 460.0f}, {500.0f, 0, 0},
                                 (i + k) % 2 ? 0xFF76644Cu : 0xFF5E5040u});
            }
        pieces = quadland::Build(quads, 250.0f);
        entries = quadland::Entries(pieces);
        for (LandEntry& e : entries)
            if (e.flags & LandFlagDrawn) e.blockBits = 0xFFFFFFFFu;
    }
};

Ct59Land Ct59LandData;

KwTexName Ct59LandNames[1] = {{"ct_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0059 = {static_cast<std::int16_t>(Ct59LandData.entries.size()),
                              static_cast<std::int16_t>(Ct59LandData.pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Ct59LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx59 = {Ct59LandNames, 1};

const datalib::Exported objLandTable0059Export{"objLandTable0059", &objLandTable0059, DataKind::LandTable};
const datalib::Exported texlist_landtx59Export{"texlist_landtx59", &texlist_landtx59, DataKind::TexList};
