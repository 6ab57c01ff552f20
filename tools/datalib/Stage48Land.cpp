// Stage 48's sample land in the data library: "objLandTable0048", an arena of
// steel plates round the start and a causeway out over the sea, every
// drawn piece in every block; and its land texture list "texlist_landtx48".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

struct Cn48Land {
    std::vector<quadland::Quad> quads;
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Cn48Land() {
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) {
                const float x0 = -400.0f + 200.0f * static_cast<float>(i);
                const float z0 = -400.0f + 200.0f * static_cast<float>(k);
                quads.push_back({{x0, 0.0f, z0}, {0, 0, 200.0f}, {200.0f, 0, 0},
                                 (i + k) % 2 ? 0xFF9A9A90u : 0xFF85857Cu});
            }
        for (int k = 0; k < 6; ++k)
            quads.push_back({{-60.0f, 0.0f, -400.0f - 200.0f * static_cast<float>(k + 1)}, {0, 0, 200.0f},
                             {120.0f, 0, 0}, 0xFF7A6048u});
        pieces = quadland::Build(quads, 200.0f);
        entries = quadland::Entries(pieces);
        for (LandEntry& e : entries)
            if (e.flags & LandFlagDrawn) e.blockBits = 0xFFFFFFFFu;
    }
};

Cn48Land Cn48LandData;

KwTexName Cn48LandNames[1] = {{"cn_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0048 = {static_cast<std::int16_t>(Cn48LandData.entries.size()),
                              static_cast<std::int16_t>(Cn48LandData.pieces.size()), 0, 0, 0, 0, 2000.0f,
                              Cn48LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx48 = {Cn48LandNames, 1};

const datalib::Exported objLandTable0048Export{"objLandTable0048", &objLandTable0048, DataKind::LandTable};
const datalib::Exported texlist_landtx48Export{"texlist_landtx48", &texlist_landtx48, DataKind::TexList};
