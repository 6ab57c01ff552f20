// Stage 16's sample land in the data library: "objLandTable0016", the canyon
// in the land manager's form with every entry drawn and solid: the canyon
// floor (y 0) round the great shaft at x 200, z 0, the upper ledge (y 650)
// east of it, and the canyon's walls; and its land texture list
// "texlist_landtx16". Every entry carries block bits that the clip task's
// masks of both halves include, so the whole canyon stays in view.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "tools/mksample/Stage16Files.h"
#include "src/land/Land.h"

#include <vector>

namespace {

namespace s16 = mksample::stage16;

constexpr std::uint32_t Sand = 0xFFC89870u, Ledge = 0xFFB08060u, Wall = 0xFF8A5A40u;
// In 0x1E and 0x100000 (low) and in 0xC00, 0x1400 and 0x1C00 (high).
constexpr std::uint32_t Gr16Blocks = 0x2u | 0x100000u | 0x400u;

struct Gr16Land {
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Gr16Land() {
        std::vector<quadland::Quad> quads;
        // Tiles of at most 200 with edges clear of the start at the origin.
        auto area = [&quads](float x0, float z0, float x1, float z1, float y, std::uint32_t colour) {
            for (float x = x0; x < x1; x += 200.0f)
                for (float z = z0; z < z1; z += 200.0f) {
                    const float dx = (x1 - x) < 200.0f ? x1 - x : 200.0f;
                    const float dz = (z1 - z) < 200.0f ? z1 - z : 200.0f;
                    quads.push_back({{x, y, z}, {0, 0, dz}, {dx, 0, 0}, colour});
                }
        };
        area(-450.0f, -450.0f, 1050.0f, 450.0f, s16::FloorY, Sand);
        area(s16::LedgeX0, -350.0f, s16::LedgeX1, 350.0f, s16::LedgeY, Ledge);
        // The walls along the canyon, north and south, up past the ledge.
        for (float x = -450.0f; x < 1050.0f; x += 300.0f) {
            quads.push_back({{x, 0.0f, -450.0f}, {300.0f, 0, 0}, {0, 900.0f, 0}, Wall});
            quads.push_back({{x, 0.0f, 450.0f}, {0, 900.0f, 0}, {300.0f, 0, 0}, Wall});
        }
        pieces = quadland::Build(quads);
        for (auto& piece : pieces)
            entries.push_back({piece.centre, piece.radius, &piece.node, 0, Gr16Blocks, LandFlagDrawn | LandFlagSolid});
    }
};
Gr16Land Gr16LandData;
KwTexName Gr16LandNames[1] = {{"gr_ground", 0, nullptr}};

} // namespace

LandTable objLandTable0016 = {static_cast<std::int16_t>(Gr16LandData.entries.size()), -1, 0, 0, 0, 0, 4000.0f,
                              Gr16LandData.entries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx16 = {Gr16LandNames, 1};

const datalib::Exported objLandTable0016Export{"objLandTable0016", &objLandTable0016, DataKind::LandTable};
const datalib::Exported texlist_landtx16Export{"texlist_landtx16", &texlist_landtx16, DataKind::TexList};
