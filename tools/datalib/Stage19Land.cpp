// Stage 19's arena in the data library: "objLandTable0019", a round jungle
// clearing of radius 130 about (0, -45, 0), laid as 20-unit squares in two
// greens whose centres lie inside the circle.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

// Lays a flat, roughly round floor of two-coloured squares and exports it as a named land table.
// Quads become pieces, pieces become entries and the table points at the entries, all in static
// initialisation from top to bottom, so the definitions must keep this order.
std::vector<quadland::Quad> ClearingQuads() {
    std::vector<quadland::Quad> q;
    constexpr float Cell = 20.0f, Reach = 130.0f, Floor = -45.0f;
    for (int i = -7; i < 7; ++i)
        for (int k = -7; k < 7; ++k) {
            const float x = Cell * static_cast<float>(i), z = Cell * static_cast<float>(k);
            const float cx = x + Cell * 0.5f, cz = z + Cell * 0.5f;
            // Only the centre is tested, so a square at (90, 90) stays (16200 against 16900)
            // though its corner reaches (100, 100).
            if (cx * cx + cz * cz > Reach * Reach) continue;
            // The z edge comes first so that a x b points up. A negative odd sum gives -1, still
            // true, so the colours alternate across zero.
            q.push_back({{x, Floor, z}, {0, 0, Cell}, {Cell, 0, 0}, (i + k) % 2 ? 0xFF4C8A3Cu : 0xFF3C7030u});
        }
    return q;
}

std::vector<quadland::Piece> ClearingPieces = quadland::Build(ClearingQuads());
std::vector<LandEntry> ClearingEntries = quadland::Entries(ClearingPieces);

} // namespace

// Keeps a raw pointer and a count, so ClearingEntries must not be resized afterwards.
LandTable objLandTable0019 = {static_cast<std::int16_t>(ClearingEntries.size()),
                              static_cast<std::int16_t>(ClearingPieces.size()),
                              0,
                              0,
                              0,
                              0,
                              3000.0f,
                              ClearingEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};

const datalib::Exported objLandTable0019Export{"objLandTable0019", &objLandTable0019, DataKind::LandTable};
