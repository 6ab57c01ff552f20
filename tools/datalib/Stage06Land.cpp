// Stage 06's sample land in the data library: "objLandTable0006", a strip of
// mountain meadow 600 wide along +x from x -400 to 6000, falling 0.12 a unit
// (y = 0 at x = 0), with the two rails of the start laid on it 3 above it
// (the rail paths are the stage's own data), and its land texture list
// "texlist_landtx06".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/mksample/Stage06Files.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t Meadow = 0xFF4A7A3Au, Meadow2 = 0xFF568440u, Rail = 0xFF8A8A92u;

std::vector<quadland::Quad> Stg06Quads() {
    std::vector<quadland::Quad> q;
    for (float x = -400.0f; x < 6000.0f; x += 200.0f)
        for (float z = -300.0f; z < 300.0f; z += 200.0f)
            q.push_back({{x, mksample::stage06::GroundY(x), z}, {0, 0, 200.0f}, {200.0f, -mksample::stage06::Slope * 200.0f, 0},
                         (static_cast<int>(x / 200.0f) & 1) ? Meadow : Meadow2});
    return q;
}

// The rails of the start: strips two wide, three above the meadow, drawn
// only (the grind-rail paths carry the players, the land must not trip them).
std::vector<quadland::Quad> Stg06RailQuads() {
    std::vector<quadland::Quad> q;
    for (const float x0 : {300.0f, 1100.0f})
        q.push_back({{x0, mksample::stage06::GroundY(x0) + 3.0f, -1.0f}, {0, 0, 2.0f},
                     {400.0f, -mksample::stage06::Slope * 400.0f, 0}, Rail});
    return q;
}

std::vector<quadland::Piece> Stg06Pieces = quadland::Build(Stg06Quads());
std::vector<quadland::Piece> Stg06RailPieces = quadland::Build(Stg06RailQuads());
std::vector<LandEntry> Stg06Entries() {
    std::vector<LandEntry> entries = quadland::Entries(Stg06Pieces);
    for (quadland::Piece& p : Stg06RailPieces) entries.insert(entries.begin(), {p.centre, p.radius, &p.node, 0, 0, LandFlagDrawn});
    return entries;
}
std::vector<LandEntry> Stg06LandEntries = Stg06Entries();
KwTexName Stg06LandNames[1] = {{"cy_meadow", 0, nullptr}};

} // namespace

LandTable objLandTable0006 = {
    static_cast<std::int16_t>(Stg06LandEntries.size()), static_cast<std::int16_t>(Stg06Pieces.size() + Stg06RailPieces.size()), 0, 0, 0, 0,
    4000.0f, Stg06LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx06 = {Stg06LandNames, 1};

const datalib::Exported objLandTable0006Export{"objLandTable0006", &objLandTable0006, DataKind::LandTable};
const datalib::Exported texlist_landtx06Export{"texlist_landtx06", &texlist_landtx06, DataKind::TexList};
