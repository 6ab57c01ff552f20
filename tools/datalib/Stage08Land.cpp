// Stage 08's sample land in the data library: "objLandTable0008", the vault's
// two floors in tiles of 100 (the upper hall at y = 0 round the start, the
// lower hall at y = -300 beyond it along +z, below the boundary at -210), and
// a pad on each floor marked with the size bits 0x60000000; and the land
// texture list "texlist_landtx08".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Upper = 0xFF7C7468u, UpperB = 0xFF70685Cu, Lower = 0xFF5C6470u, LowerB = 0xFF505866u,
                        Pad = 0xFFB09040u;
constexpr float LowerY = -300.0f;

// Halls in pieces of 250, each cut in cells of 50.
std::vector<quadland::Quad> Stg08Quads() {
    std::vector<quadland::Quad> q;
    for (float z = -500.0f; z < 500.0f; z += 250.0f)
        for (float x = -500.0f; x < 500.0f; x += 250.0f)
            q.push_back({{x, 0, z}, {0, 0, 250}, {250, 0, 0}, (static_cast<int>((x + z) / 250.0f) & 1) ? UpperB : Upper});
    for (float z = 600.0f; z < 1600.0f; z += 250.0f)
        for (float x = -500.0f; x < 500.0f; x += 250.0f)
            q.push_back({{x, LowerY, z}, {0, 0, 250}, {250, 0, 0}, (static_cast<int>((x + z) / 250.0f) & 1) ? LowerB : Lower});
    return q;
}

// The pads: small drawn pieces with the size bits.
std::vector<quadland::Quad> Stg08Pads() {
    return {{{180, 0.5f, 180}, {0, 0, 40}, {40, 0, 0}, Pad}, {{180, LowerY + 0.5f, 1180}, {0, 0, 40}, {40, 0, 0}, Pad}};
}

std::vector<quadland::Piece> Stg08Pieces = quadland::Build(Stg08Quads(), 50.0f);
std::vector<quadland::Piece> Stg08PadPieces = quadland::Build(Stg08Pads());

// The drawn entries (the halls', then the pads), then the solid ones.
std::vector<LandEntry> Stg08Entries() {
    std::vector<LandEntry> entries;
    for (quadland::Piece& p : Stg08Pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, LandFlagDrawn});
    for (quadland::Piece& p : Stg08PadPieces)
        entries.push_back({p.centre, p.radius, &p.node, 0, 0, LandFlagDrawn | 0x60000000u});
    for (quadland::Piece& p : Stg08Pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, LandFlagSolid});
    return entries;
}
std::vector<LandEntry> Stg08LandEntries = Stg08Entries();

KwTexName Stg08LandNames[1] = {{"wv_yuka", 0, nullptr}};

} // namespace

LandTable objLandTable0008 = {static_cast<std::int16_t>(Stg08LandEntries.size()),
                              static_cast<std::int16_t>(Stg08Pieces.size() + Stg08PadPieces.size()),
                              0,
                              0,
                              0,
                              0,
                              4000.0f,
                              Stg08LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};
KwTexList texlist_landtx08 = {Stg08LandNames, 1};

const datalib::Exported objLandTable0008Export{"objLandTable0008", &objLandTable0008, DataKind::LandTable};
const datalib::Exported texlist_landtx08Export{"texlist_landtx08", &texlist_landtx08, DataKind::TexList};
