// Stage 38's records in the sample data library: the land table
// "objLandTable0038" and the land's texture list "texlist_landtx38".
//
// The course (world units), level floors in 50-unit cells: the start floor at
// the origin on the bottom of the water (y 0), the deck at y 640
// over the water (surface at 620) from z 300 to -100; under the water the
// entry passage at y 280 (fence 1 across it at z -255) to z -450, the deep
// basin at y 100 from z -350 to -1100 with the poison pool at z -550, the
// upper ledge at y 355 over its far half (fence 2 across it at z -905) and
// the far hall at y 450 past z -1100 with the second poison pool. Every floor
// has block bits 0; the walls carry the blocks the camera sees them from.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/BastrelSampleLand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bastrelsample::Floor;
using bastrelsample::Wall;

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg38Build() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    pieces.push_back(Floor(-150.0f, 150.0f, 150.0f, -100.0f, 0.0f, 0xFF486070u));
    pieces.push_back(Floor(-200.0f, 200.0f, 300.0f, -100.0f, 640.0f, 0xFF8A8070u));
    pieces.push_back(Floor(-150.0f, 150.0f, -100.0f, -450.0f, 280.0f, 0xFF506878u));
    pieces.push_back(Floor(-150.0f, 150.0f, -350.0f, -1100.0f, 100.0f, 0xFF486070u));
    pieces.push_back(Floor(-150.0f, 150.0f, -700.0f, -1100.0f, 355.0f, 0xFF587080u));
    pieces.push_back(Floor(-150.0f, 150.0f, -1100.0f, -1700.0f, 450.0f, 0xFF506878u));
    const struct {
        float x, z0, z1;
        std::uint32_t bits;
        float y;
    } walls[] = {{-200.0f, 300.0f, -100.0f, 0x600002, 640.0f}, {200.0f, 300.0f, -100.0f, 0x600002, 640.0f},
                 {-150.0f, -100.0f, -450.0f, 0x806, 280.0f},   {150.0f, -100.0f, -450.0f, 0x806, 280.0f},
                 {-150.0f, -350.0f, -1100.0f, 0xC, 100.0f},    {150.0f, -350.0f, -1100.0f, 0xC, 100.0f},
                 {-150.0f, 150.0f, -100.0f, 0x2, 0.0f},         {150.0f, 150.0f, -100.0f, 0x2, 0.0f},
                 {-150.0f, -1100.0f, -1700.0f, 0x1000, 450.0f}, {150.0f, -1100.0f, -1700.0f, 0x1000, 450.0f}};
    for (const auto& w : walls) pieces.push_back(Wall(w.x, w.z0, w.z1, w.bits, 0xFF405868u, w.y));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg38Pieces = Stg38Build();

std::vector<LandEntry> Stage38LandEntries = bastrelsample::Entries(Stg38Pieces);

KwTexName Stg38LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0038 = {static_cast<std::int16_t>(Stage38LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage38LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx38 = {Stg38LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0038Export{"objLandTable0038", &objLandTable0038, DataKind::LandTable};
const datalib::Exported texlist_landtx38Export{"texlist_landtx38", &texlist_landtx38, DataKind::TexList};
