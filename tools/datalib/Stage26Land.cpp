// Stage 26's sample land in the data library: "objLandTable0026", the base's
// floor cut along the stage's land blocks, each drawn piece carrying the
// blocks it is seen from, and the two basins sunk at the water boxes; and its
// land texture list "texlist_landtx26".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/mksample/Stage26Files.h"

#include <vector>

namespace {

namespace s26 = mksample::stage26;
using Nr26Quad = quadland::Quad;

constexpr std::uint32_t Floor = 0xFF48505Cu, Tile = 0xFF545C68u, BasinFloor = 0xFF2C4858u, Wall = 0xFF5C6878u;

// The block of a point, as the stage's clip task cuts the base.
std::uint32_t Nr26Zone(float x, float z) {
    if (z >= 1500.0f) return x < 30.0f ? 0x400000u : 0x800000u;
    if (z >= 1120.0f) return x < -200.0f ? 0x1000000u : (x >= 200.0f ? 0x2000000u : 0x200000u);
    if (x < -600.0f) return 0x2u;
    if (x >= 600.0f) return 0x4u;
    if (x < -260.0f) return z >= 800.0f ? 0x4000000u : 0x8000000u;
    if (x >= 260.0f) return z >= 800.0f ? 0x10000000u : 0x20000000u;
    if (z >= 325.0f) return 0x40000000u;
    return 0x8u;
}

// The blocks a piece of block `zone` is drawn from: its own and every block
// that sees it.
std::uint32_t Nr26SeenFrom(std::uint32_t zone) {
    struct Row {
        std::uint32_t from, sees[3];
    };
    static constexpr Row Rows[] = {
        {0x2u, {0x2u, 0x4000000u, 0x8000000u}},       {0x4u, {0x4u, 0x20000000u, 0x10000000u}},
        {0x8u, {0x8u, 0x8000000u, 0x20000000u}},      {0x200000u, {0x200000u, 0x2000000u, 0x1000000u}},
        {0x1000000u, {0x1000000u, 0x200000u, 0x4000000u}}, {0x2000000u, {0x2000000u, 0x10000000u, 0x200000u}},
        {0x4000000u, {0x4000000u, 0x1000000u, 0x2u}}, {0x8000000u, {0x8000000u, 0x2u, 0x8u}},
        {0x10000000u, {0x10000000u, 0x4u, 0x2000000u}}, {0x20000000u, {0x20000000u, 0x8u, 0x4u}},
        {0x40000000u, {0x8u, 0x8u, 0x8u}}};
    std::uint32_t bits = zone;
    for (const Row& r : Rows)
        for (std::uint32_t s : r.sees)
            if (s == zone) bits |= r.from;
    // The middle yard and the basins' block see each other.
    if (zone == 0x8u) bits |= 0x40000000u;
    return bits;
}

struct Nr26Land {
    std::vector<Nr26Quad> quads;
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Nr26Land() {
        const float xs[] = {-900, -600, -260, -145, -60, 60, 145, 260, 600, 900};
        const float zs[] = {-700, -400, -100, 20, 230, 325, 390, 800, 1120, 1500, 1700};
        const int nx = sizeof xs / sizeof xs[0], nz = sizeof zs / sizeof zs[0];
        for (int i = 0; i + 1 < nx; ++i)
            for (int k = 0; k + 1 < nz; ++k) {
                const float x0 = xs[i], x1 = xs[i + 1], z0 = zs[k], z1 = zs[k + 1];
                const float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1);
                const bool wide = cx > -s26::WideBasinX && cx < s26::WideBasinX && cz > s26::WideBasinZ0 &&
                                  cz < s26::WideBasinZ1;
                const bool deep = cx > -s26::DeepBasinX && cx < s26::DeepBasinX && cz > s26::WideBasinZ1 &&
                                  cz < s26::DeepBasinZ1;
                const float y = wide || deep ? s26::BasinFloorY : s26::FloorY;
                const std::uint32_t colour = wide || deep ? BasinFloor : ((i + k) % 2 ? Tile : Floor);
                quads.push_back({{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour});
            }
        // The basins' walls, facing in.
        const float b = s26::BasinFloorY, h = -s26::BasinFloorY;
        const float wx = s26::WideBasinX, z0 = s26::WideBasinZ0, z1 = s26::WideBasinZ1;
        const float dx = s26::DeepBasinX, z2 = s26::DeepBasinZ1;
        quads.push_back({{-wx, b, z0}, {2 * wx, 0, 0}, {0, h, 0}, Wall});           // south
        quads.push_back({{-wx, b, z0}, {0, h, 0}, {0, 0, z1 - z0}, Wall});          // west
        quads.push_back({{wx, b, z0}, {0, 0, z1 - z0}, {0, h, 0}, Wall});           // east
        quads.push_back({{-wx, b, z1}, {0, h, 0}, {wx - dx, 0, 0}, Wall});          // north, west part
        quads.push_back({{dx, b, z1}, {0, h, 0}, {wx - dx, 0, 0}, Wall});           // north, east part
        quads.push_back({{-dx, b, z1}, {0, h, 0}, {0, 0, z2 - z1}, Wall});          // deep, west
        quads.push_back({{dx, b, z1}, {0, 0, z2 - z1}, {0, h, 0}, Wall});           // deep, east
        quads.push_back({{-dx, b, z2}, {0, h, 0}, {2 * dx, 0, 0}, Wall});           // deep, north
        pieces = quadland::Build(quads);
        entries = quadland::Entries(pieces);
        // Drawn pieces carry the blocks they are seen from; the collided copies
        // (every block) stand everywhere.
        for (LandEntry& e : entries)
            if (e.flags & LandFlagDrawn) e.blockBits = Nr26SeenFrom(Nr26Zone(e.centre.x, e.centre.z));
    }
};

Nr26Land Nr26LandData;

KwTexName Nr26LandNames[1] = {{"nr_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0026 = {static_cast<std::int16_t>(Nr26LandData.entries.size()),
                              static_cast<std::int16_t>(Nr26LandData.pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Nr26LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx26 = {Nr26LandNames, 1};

const datalib::Exported objLandTable0026Export{"objLandTable0026", &objLandTable0026, DataKind::LandTable};
const datalib::Exported texlist_landtx26Export{"texlist_landtx26", &texlist_landtx26, DataKind::TexList};
