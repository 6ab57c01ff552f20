// The first last boss's arena in the data library: "objLandTableBossLast1",
// a round floor of radius 345 just under the liquid, laid out as a checker of
// 60-unit squares in two deep greens.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t Deep = 0xFF1E4A48u, Deeper = 0xFF173C3Au;

std::vector<quadland::Quad> Bl1Quads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 12; ++k) {
            const float x = -360.0f + 60.0f * static_cast<float>(i), z = -360.0f + 60.0f * static_cast<float>(k);
            const float cx = x + 30.0f, cz = z + 30.0f;
            if (std::sqrt(cx * cx + cz * cz) > 390.0f) continue;
            q.push_back({{x, -1.0f, z}, {0, 0, 60}, {60, 0, 0}, (i + k) % 2 ? Deep : Deeper});
        }
    return q;
}

std::vector<quadland::Piece> Bl1Pieces = quadland::Build(Bl1Quads());
std::vector<LandEntry> Bl1LandEntries = quadland::Entries(Bl1Pieces);

} // namespace

LandTable objLandTableBossLast1 = {
    static_cast<std::int16_t>(Bl1LandEntries.size()), static_cast<std::int16_t>(Bl1Pieces.size()), 0, 0, 0, 0,
    3000.0f, Bl1LandEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported objLandTableBossLast1Export{"objLandTableBossLast1", &objLandTableBossLast1,
                                                    DataKind::LandTable};
