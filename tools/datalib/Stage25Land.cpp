// Stage 25's sample land in the data library: "objLandTable0025", the tomb's
// floor cut along the stage's land blocks, each drawn piece carrying its
// block and the central chamber's, the basin sunk in the water box and the
// sunken hall of the glowing floor; and its land texture list "texlist_landtx25".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/mksample/Stage25Files.h"

#include <vector>

namespace {

namespace s25 = mksample::stage25;
using Ct25Quad = quadland::Quad;

constexpr std::uint32_t Ct25Floor = 0xFF6A5A44u, Ct25Tile = 0xFF76644Cu, Ct25Basin = 0xFF3A4A50u,
                        Ct25Hall = 0xFF4A4038u, Ct25Wall = 0xFF7A6A54u;

// The block of a point, as the stage's clip task cuts the tomb (at floor height).
std::uint32_t Ct25Block(float x, float z) {
    if (z >= 1100.0f) return 0x400000u;
    if (x >= 1100.0f) return 0x80000000u;
    if (x >= 290.0f && z < -290.0f) return z < -600.0f ? 0x8u : 0x8000u;
    if (x >= -410.0f && x < 410.0f && z >= 600.0f && z < 870.0f) return 0x200000u;
    if (x >= 290.0f && z >= 290.0f) return z < 600.0f ? 0x4000u : 0x4u;
    if (x < -250.0f && z >= 250.0f) return z < 600.0f ? 0x2000u : 0x2u;
    if (x >= -400.0f && z >= -400.0f) return z < 215.0f ? 0x1000u : 0x20u;
    return z < -600.0f ? 0x10000u : 0x800u;
}

void Ct25Walls(std::vector<Ct25Quad>& q, float x0, float x1, float z0, float z1, float y) {
    const float h = -y;
    q.push_back({{x0, y, z0}, {x1 - x0, 0, 0}, {0, h, 0}, Ct25Wall});
    q.push_back({{x0, y, z0}, {0, h, 0}, {0, 0, z1 - z0}, Ct25Wall});
    q.push_back({{x1, y, z0}, {0, 0, z1 - z0}, {0, h, 0}, Ct25Wall});
    q.push_back({{x0, y, z1}, {0, h, 0}, {x1 - x0, 0, 0}, Ct25Wall});
}

struct Ct25Land {
    std::vector<Ct25Quad> quads;
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Ct25Land() {
        const float xs[] = {-1000, -690, -600, -410, -300, -250, 0, 290, 320, 410, 700, 1100, 1500};
        const float zs[] = {-1000, -900, -600, -500, -400, -290, 0, 215, 250, 290, 600, 870, 1100, 1300};
        const int nx = sizeof xs / sizeof xs[0], nz = sizeof zs / sizeof zs[0];
        for (int i = 0; i + 1 < nx; ++i)
            for (int k = 0; k + 1 < nz; ++k) {
                const float x0 = xs[i], x1 = xs[i + 1], z0 = zs[k], z1 = zs[k + 1];
                const float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1);
                const bool basin = cx > s25::BasinX0 && cx < s25::BasinX1 && cz > s25::BasinZ0 && cz < s25::BasinZ1;
                const bool hall = cx > s25::HallX0 && cx < s25::HallX1 && cz > s25::HallZ0 && cz < s25::HallZ1;
                const float y = basin ? s25::BasinFloorY : (hall ? s25::HallY : s25::FloorY);
                const std::uint32_t colour = basin ? Ct25Basin : (hall ? Ct25Hall : ((i + k) % 2 ? Ct25Tile : Ct25Floor));
                quads.push_back({{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour});
            }
        Ct25Walls(quads, s25::BasinX0, s25::BasinX1, s25::BasinZ0, s25::BasinZ1, s25::BasinFloorY);
        Ct25Walls(quads, s25::HallX0, s25::HallX1, s25::HallZ0, s25::HallZ1, s25::HallY);
        pieces = quadland::Build(quads, 200.0f);
        entries = quadland::Entries(pieces);
        // Drawn pieces carry their block and the chamber's blocks (seen from
        // the middle of the tomb); the collided copies stand everywhere.
        for (LandEntry& e : entries)
            if (e.flags & LandFlagDrawn) {
                const std::uint32_t own = Ct25Block(e.centre.x, e.centre.z);
                e.blockBits = own | 0x1020u | ((own & 0x1020u) ? 0xFFFFFFFFu : 0u);
            }
    }
};

Ct25Land Ct25LandData;

KwTexName Ct25LandNames[1] = {{"ct_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0025 = {static_cast<std::int16_t>(Ct25LandData.entries.size()),
                              static_cast<std::int16_t>(Ct25LandData.pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Ct25LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx25 = {Ct25LandNames, 1};

const datalib::Exported objLandTable0025Export{"objLandTable0025", &objLandTable0025, DataKind::LandTable};
const datalib::Exported texlist_landtx25Export{"texlist_landtx25", &texlist_landtx25, DataKind::TexList};
