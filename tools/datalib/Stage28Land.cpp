// Stage 28's sample land in the data library: "objLandTable0028", a long
// floor running from z 400 down to -22400 with two side floors (west of
// x -2150 between z -4000 and -8650, west of x -850 between z -18550 and
// -20000), each drawn piece carrying the block bit of the zone it lies in so
// the stage's clip shows one zone at a time; and "texlist_landtx28".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Stone = 0xFF8A7A5Cu, Sand = 0xFFB09860u, Side = 0xFF706050u;

// The zone bits of the stage's clip, by the piece's centre.
std::uint32_t Tr28Zone(float x, float z) {
    if (z >= -4000.0f) return 0x2;
    if (z >= -8650.0f) return x >= -2150.0f ? 0x4 : 0x8;
    if (z >= -9600.0f) return 0x10;
    if (z >= -11600.0f) return 0x20;
    if (z >= -13600.0f) return 0x40;
    if (z >= -15900.0f) return 0x80;
    if (z >= -18550.0f) return 0x100;
    if (x < -850.0f && z >= -20000.0f) return 0x200;
    if (z >= -21790.0f) return 0x400;
    return 0x800;
}

std::vector<quadland::Quad> Tr28Quads() {
    std::vector<quadland::Quad> q;
    int i = 0;
    for (float z = 400.0f; z > -22400.0f; z -= 400.0f, ++i)
        q.push_back({{-600, 0, z - 400.0f}, {0, 0, 400}, {1000, 0, 0}, i % 2 ? Sand : Stone});
    for (float z = -4000.0f; z > -8650.0f; z -= 465.0f) q.push_back({{-2600, 0, z - 465.0f}, {0, 0, 465}, {2000, 0, 0}, Side});
    q.push_back({{-1400, 0, -20000}, {0, 0, 1450}, {800, 0, 0}, Side});
    return q;
}

std::vector<quadland::Piece> Tr28Pieces = quadland::Build(Tr28Quads(), 200.0f);
std::vector<LandEntry> Tr28Entries = [] {
    std::vector<LandEntry> entries = quadland::Entries(Tr28Pieces);
    for (LandEntry& e : entries)
        if (e.flags == LandFlagDrawn) e.blockBits = Tr28Zone(e.centre.x, e.centre.z);
    return entries;
}();

KwTexName Tr28LandNames[1] = {{"tr_floor", 0, nullptr}};

LandTable objLandTable0028 = {static_cast<std::int16_t>(Tr28Entries.size()), static_cast<std::int16_t>(Tr28Pieces.size()),
                              0, 0, 0, 0, 4000.0f, Tr28Entries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx28 = {Tr28LandNames, 1};

const datalib::Exported objLandTable0028Export{"objLandTable0028", &objLandTable0028, DataKind::LandTable};
const datalib::Exported texlist_landtx28Export{"texlist_landtx28", &texlist_landtx28, DataKind::TexList};

} // namespace
