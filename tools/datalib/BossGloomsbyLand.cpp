// The ghost boss fight's sample land "objLandTableBossGloomsby": a round
// room's floor at height -40 about the centre (200, 0), laid in squares of
// two stone shades, and the low wall of the central column (radius 130).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <cmath>
#include <vector>

namespace {

std::vector<quadland::Quad> GbQuads() {
    std::vector<quadland::Quad> q;
    for (float x = -120.0f; x < 520.0f; x += 80.0f)
        for (float z = -320.0f; z < 320.0f; z += 80.0f)
            q.push_back({{x, -40.0f, z}, {0, 0, 80}, {80, 0, 0},
                         ((static_cast<int>(x + z + 1000.0f) / 80) & 1) ? 0xFF605878u : 0xFF504868u});
    // The column: sixteen wall panels, 20 high, facing out.
    constexpr int sides = 16;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / sides, a1 = 6.2831853f * static_cast<float>(i + 1) / sides;
        const float x0 = 200.0f + 130.0f * std::sin(a0), z0 = 130.0f * std::cos(a0);
        const float x1 = 200.0f + 130.0f * std::sin(a1), z1 = 130.0f * std::cos(a1);
        q.push_back({{x0, -40.0f, z0}, {x1 - x0, 0, z1 - z0}, {0, 20.0f, 0}, 0xFF7A6E90u});
    }
    return q;
}
std::vector<quadland::Piece> GbPieces = quadland::Build(GbQuads());
// The floor is soft ground a treasure hunter can dig into (where the hidden
// boss is dug out); the column's wall is not.
constexpr std::uint32_t GbDiggable = 0x20u;
std::vector<LandEntry> GbMakeEntries() {
    std::vector<LandEntry> entries = quadland::Entries(GbPieces);
    const std::size_t wall = GbPieces.size() - 16;
    for (LandEntry& e : entries)
        for (std::size_t i = 0; i < wall; ++i)
            if (e.object == &GbPieces[i].node && (e.flags & LandFlagSolid)) e.flags |= GbDiggable;
    return entries;
}
std::vector<LandEntry> GbEntries = GbMakeEntries();

} // namespace

LandTable objLandTableBossGloomsby = {static_cast<std::int16_t>(GbEntries.size()),
                                      static_cast<std::int16_t>(GbPieces.size()), 0, 0, 0, 0, 3000.0f,
                                      GbEntries.data(), nullptr, nullptr, nullptr};

namespace {
const datalib::Exported objLandTableBossGloomsbyExport{"objLandTableBossGloomsby", &objLandTableBossGloomsby,
                                                       DataKind::LandTable};
} // namespace
