// Stage 37's records in the sample data library: the land table
// "objLandTable0037" and the land's texture list "texlist_landtx37".
//
// The course (world units): one level floor at y 0 over x -300..300 from
// z 200 down to z -1000, in three bands along z (from -330 up, down to -700,
// beyond); the floor is always there to stand on (block bits 0), the side
// walls of each band carry its bit, so the land draws only those.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/BastrelSampleLand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bastrelsample::Floor;
using bastrelsample::Wall;

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg37Build() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    pieces.push_back(Floor(-300.0f, 300.0f, 200.0f, -330.0f, 0.0f, 0xFF506070u));
    pieces.push_back(Floor(-300.0f, 300.0f, -330.0f, -700.0f, 0.0f, 0xFF587080u));
    pieces.push_back(Floor(-300.0f, 300.0f, -700.0f, -1000.0f, 0.0f, 0xFF486070u));
    const struct {
        float z0, z1;
        std::uint32_t bits;
    } bands[] = {{200.0f, -330.0f, 0x2}, {-330.0f, -700.0f, 0x6}, {-700.0f, -1000.0f, 0xc}};
    for (const auto& b : bands) {
        pieces.push_back(Wall(-300.0f, b.z0, b.z1, b.bits, 0xFF405060u));
        pieces.push_back(Wall(300.0f, b.z0, b.z1, b.bits, 0xFF405060u));
    }
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg37Pieces = Stg37Build();

std::vector<LandEntry> Stage37LandEntries = bastrelsample::Entries(Stg37Pieces);

KwTexName Stg37LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0037 = {static_cast<std::int16_t>(Stage37LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage37LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx37 = {Stg37LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0037Export{"objLandTable0037", &objLandTable0037, DataKind::LandTable};
const datalib::Exported texlist_landtx37Export{"texlist_landtx37", &texlist_landtx37, DataKind::TexList};
