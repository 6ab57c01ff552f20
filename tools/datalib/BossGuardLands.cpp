// The first and third guard robots' arenas in the data library:
// "objLandTableBossGuard0" and "objLandTableBossMorvask", rectangular yards
// at y = 0 (x -250..250, z -200..200) laid out as checkers of 50-unit
// squares, with a low wall round each; the third arena in darker steel.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

// Returns 84 quads, each a corner, two edge vectors and a colour: 10 by 8 floor squares, then four
// walls 8 high. Where i + k is odd the square is light, so the corner square at (-250, -200) is
// dark.
std::vector<quadland::Quad> GuardQuads(std::uint32_t light, std::uint32_t dark, std::uint32_t wall) {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 8; ++k) {
            const float x = -250.0f + 50.0f * static_cast<float>(i), z = -200.0f + 50.0f * static_cast<float>(k);
            q.push_back({{x, 0, z}, {0, 0, 50}, {50, 0, 0}, (i + k) % 2 ? light : dark});
        }
    // The edge order differs from wall to wall so that first edge cross second edge points into
    // the yard: here (500, 0, 0) x (0, 8, 0) gives +z. The floor squares give +y the same way.
    q.push_back({{-250, 0, -200}, {500, 0, 0}, {0, 8, 0}, wall});
    q.push_back({{-250, 0, 200}, {0, 8, 0}, {500, 0, 0}, wall});
    q.push_back({{-250, 0, -200}, {0, 8, 0}, {0, 0, 400}, wall});
    q.push_back({{250, 0, -200}, {0, 0, 400}, {0, 8, 0}, wall});
    return q;
}

// Pieces come before their entries, as definitions here initialise from top to bottom, and the
// entries point at nodes inside the pieces. Neither vector may be resized afterwards.
std::vector<quadland::Piece> Guard0Pieces = quadland::Build(GuardQuads(0xFF8C8070u, 0xFF6E6458u, 0xFF9A9080u));
std::vector<LandEntry> Guard0Entries = quadland::Entries(Guard0Pieces);
std::vector<quadland::Piece> MorvaskPieces = quadland::Build(GuardQuads(0xFF70788Au, 0xFF545A6Au, 0xFF808898u));
std::vector<LandEntry> MorvaskEntries = quadland::Entries(MorvaskPieces);

} // namespace

// Keeps the raw address of the entry array.
LandTable objLandTableBossGuard0 = {
    static_cast<std::int16_t>(Guard0Entries.size()), static_cast<std::int16_t>(Guard0Pieces.size()), 0, 0, 0, 0,
    3000.0f, Guard0Entries.data(), nullptr, nullptr, nullptr};
LandTable objLandTableBossMorvask = {
    static_cast<std::int16_t>(MorvaskEntries.size()), static_cast<std::int16_t>(MorvaskPieces.size()), 0, 0, 0, 0,
    3000.0f, MorvaskEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported objLandTableBossGuard0Export{"objLandTableBossGuard0", &objLandTableBossGuard0,
                                                     DataKind::LandTable};
const datalib::Exported objLandTableBossMorvaskExport{"objLandTableBossMorvask", &objLandTableBossMorvask,
                                                      DataKind::LandTable};
