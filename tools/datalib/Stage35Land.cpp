// Stage 35's records in the sample data library: the land table
// "objLandTable0035" and the land's texture list "texlist_landtx35".
//
// The course (world units), level floors in 50-unit cells: the start hall at
// y 0 over x -150..150 from z 150 down to z -1100; the cross hall a step
// lower (y -30) over x -450..700 from z -1100 to -1850, with a ledge at y 40
// beside the lift, where the lamp half ring stands clear of the floor; the
// last corridor over x 100..500 from z -1850 to -3450, where the goal door
// stands. Every floor has block bits 0 (always there to stand on); the side
// walls carry the bits of the areas that see them, so the land draws only
// those.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/BastrelSampleLand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bastrelsample::Floor;
using bastrelsample::Wall;

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg35Build() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    pieces.push_back(Floor(-150.0f, 150.0f, 150.0f, -600.0f, 0.0f, 0xFF586070u));
    pieces.push_back(Floor(-150.0f, 150.0f, -600.0f, -1100.0f, 0.0f, 0xFF606878u));
    pieces.push_back(Floor(-450.0f, 700.0f, -1100.0f, -1850.0f, -30.0f, 0xFF505868u));
    pieces.push_back(Floor(500.0f, 650.0f, -1350.0f, -1550.0f, 40.0f, 0xFF707888u));
    pieces.push_back(Floor(100.0f, 500.0f, -1850.0f, -3450.0f, 0.0f, 0xFF485060u));
    const struct {
        float x, z0, z1;
        std::uint32_t bits;
    } walls[] = {{-150.0f, 150.0f, -600.0f, 0x6},     {150.0f, 150.0f, -600.0f, 0x6},
                 {-150.0f, -600.0f, -1100.0f, 0xfc},  {150.0f, -600.0f, -1100.0f, 0xfc},
                 {-450.0f, -1100.0f, -1850.0f, 0x3f00}, {700.0f, -1100.0f, -1850.0f, 0x3f00},
                 {100.0f, -1850.0f, -3450.0f, 0xfc000}, {500.0f, -1850.0f, -3450.0f, 0xfc000}};
    for (const auto& w : walls) pieces.push_back(Wall(w.x, w.z0, w.z1, w.bits, 0xFF404858u));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg35Pieces = Stg35Build();

std::vector<LandEntry> Stage35LandEntries = bastrelsample::Entries(Stg35Pieces);

KwTexName Stg35LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0035 = {static_cast<std::int16_t>(Stage35LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage35LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx35 = {Stg35LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0035Export{"objLandTable0035", &objLandTable0035, DataKind::LandTable};
const datalib::Exported texlist_landtx35Export{"texlist_landtx35", &texlist_landtx35, DataKind::TexList};
