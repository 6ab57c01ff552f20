// Stage 41's sample land in the data library: "objLandTable0041", the canyon
// in the land manager's form: the floor (y 0) round the great shaft at x 200,
// z 0, the upper ledges (y 650) west and east of the shaft, and the walls up
// past them; the shaft itself is open from the floor to 700. The floor
// carries the lower band's blocks and the ledges the upper band's, so each
// screen draws the half its player is in; the walls carry both. And its land
// texture list "texlist_landtx41".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t Sand = 0xFFC89870u, Ledge = 0xFFB08060u, Wall = 0xFF8A5A40u;
constexpr std::uint32_t LowBlocks = 0x2u | 0x100000u, HighBlocks = 0x400u | 0x1000u;

struct Gr41Land {
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Gr41Land() {
        std::vector<quadland::Quad> quads;
        std::vector<std::uint32_t> blocks;
        auto area = [&](float x0, float z0, float x1, float z1, float y, std::uint32_t colour, std::uint32_t bits) {
            for (float x = x0; x < x1; x += 200.0f)
                for (float z = z0; z < z1; z += 200.0f) {
                    const float dx = (x1 - x) < 200.0f ? x1 - x : 200.0f;
                    const float dz = (z1 - z) < 200.0f ? z1 - z : 200.0f;
                    quads.push_back({{x, y, z}, {0, 0, dz}, {dx, 0, 0}, colour});
                    blocks.push_back(bits);
                }
        };
        area(-450.0f, -450.0f, 1050.0f, 450.0f, 0.0f, Sand, LowBlocks);
        area(-450.0f, -350.0f, 0.0f, 350.0f, 650.0f, Ledge, HighBlocks);
        area(400.0f, -350.0f, 1050.0f, 350.0f, 650.0f, Ledge, HighBlocks);
        for (float x = -450.0f; x < 1050.0f; x += 300.0f) {
            quads.push_back({{x, 0.0f, -450.0f}, {300.0f, 0, 0}, {0, 900.0f, 0}, Wall});
            blocks.push_back(LowBlocks | HighBlocks);
            quads.push_back({{x, 0.0f, 450.0f}, {0, 900.0f, 0}, {300.0f, 0, 0}, Wall});
            blocks.push_back(LowBlocks | HighBlocks);
        }
        // One piece per quad, so that each keeps its band's blocks.
        std::vector<std::uint32_t> pieceBlocks;
        for (std::size_t i = 0; i < quads.size(); ++i)
            for (auto& piece : quadland::Build({quads[i]})) {
                pieces.push_back(std::move(piece));
                pieceBlocks.push_back(blocks[i]);
            }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            entries.push_back({pieces[i].centre, pieces[i].radius, &pieces[i].node, 0, pieceBlocks[i],
                               LandFlagDrawn | LandFlagSolid});
    }
};
Gr41Land Gr41LandData;
KwTexName Gr41LandNames[1] = {{"gr_ground", 0, nullptr}};

} // namespace

LandTable objLandTable0041 = {static_cast<std::int16_t>(Gr41LandData.entries.size()), -1, 0, 0, 0, 0, 4000.0f,
                              Gr41LandData.entries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx41 = {Gr41LandNames, 1};

const datalib::Exported objLandTable0041Export{"objLandTable0041", &objLandTable0041, DataKind::LandTable};
const datalib::Exported texlist_landtx41Export{"texlist_landtx41", &texlist_landtx41, DataKind::TexList};
