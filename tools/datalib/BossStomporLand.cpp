// The second guard robot's arena in the data library:
// "objLandTableBossStompor", a round yard of radius 150 at y = 0 laid out as
// a checker of 50-unit squares, with a low kerb beyond it.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t Light = 0xFF8A8478u, Dark = 0xFF6C675Eu, Kerb = 0xFF9A9488u;

// The squares that reach within the radius, and eight kerb pieces round it.
std::vector<quadland::Quad> BwmQuads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            const float x = -150.0f + 50.0f * static_cast<float>(i), z = -150.0f + 50.0f * static_cast<float>(k);
            const float cx = x + 25.0f, cz = z + 25.0f;
            if (std::sqrt(cx * cx + cz * cz) > 175.0f) continue;
            q.push_back({{x, 0, z}, {0, 0, 50}, {50, 0, 0}, (i + k) % 2 ? Light : Dark});
        }
    q.push_back({{-160, 0, -160}, {320, 0, 0}, {0, 6, 0}, Kerb});
    q.push_back({{-160, 0, 160}, {0, 6, 0}, {320, 0, 0}, Kerb});
    q.push_back({{-160, 0, -160}, {0, 6, 0}, {0, 0, 320}, Kerb});
    q.push_back({{160, 0, -160}, {0, 0, 320}, {0, 6, 0}, Kerb});
    return q;
}

std::vector<quadland::Piece> BwmPieces = quadland::Build(BwmQuads());
std::vector<LandEntry> BwmLandEntries = quadland::Entries(BwmPieces);

} // namespace

LandTable objLandTableBossStompor = {
    static_cast<std::int16_t>(BwmLandEntries.size()), static_cast<std::int16_t>(BwmPieces.size()), 0, 0, 0, 0,
    3000.0f, BwmLandEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported objLandTableBossStomporExport{"objLandTableBossStompor", &objLandTableBossStompor,
                                                      DataKind::LandTable};
