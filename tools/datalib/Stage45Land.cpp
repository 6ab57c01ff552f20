// Stage 45's sample land in the data library: "objLandTable0045", a flat
// desert arena of 3000 by 3000 round the start in the land manager's form,
// every entry drawn and solid; and its land texture list "texlist_landtx45".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

struct Stg45Land {
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Stg45Land() {
        std::vector<quadland::Quad> quads;
        // Tiles of 200 whose edges stay clear of the start at the origin.
        for (float x = -1450.0f; x < 1450.0f; x += 200.0f)
            for (float z = -1450.0f; z < 1450.0f; z += 200.0f)
                quads.push_back({{x, 0.0f, z}, {0, 0, 200.0f}, {200.0f, 0, 0}, 0xFFC8A870u});
        pieces = quadland::Build(quads);
        for (quadland::Piece& p : pieces)
            entries.push_back({p.centre, p.radius, &p.node, 0, 0, LandFlagDrawn | LandFlagSolid});
    }
};
Stg45Land Stg45LandData;
KwTexName Stg45LandNames[1] = {{"kd_dn_yuka1", 0, nullptr}};

} // namespace

LandTable objLandTable0045 = {static_cast<std::int16_t>(Stg45LandData.entries.size()), -1, 0, 0, 0, 0, 3000.0f,
                              Stg45LandData.entries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx45 = {Stg45LandNames, 1};

const datalib::Exported objLandTable0045Export{"objLandTable0045", &objLandTable0045, DataKind::LandTable};
const datalib::Exported texlist_landtx45Export{"texlist_landtx45", &texlist_landtx45, DataKind::TexList};
