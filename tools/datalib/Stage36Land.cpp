// Stage 36's records in the sample data library: the land table
// "objLandTable0036" and the land's texture list "texlist_landtx36".
//
// The course (world units), level floors in 50-unit cells, each in the area
// the stage's rule gives it: the entrance hall at y 0 (areas 0x2 and 0x4)
// and the hall beside it (0x8) down to z -700; the side halls at y 0 west of
// x -450 (0x10, 0x20) with a lower floor at y -600 beside the second (0x400);
// the long hall at y -600 (0x40, 0x80) with the deep floor at y -1300 past
// its middle (0x800); the west shaft at y -1300 (0x100) and its end past
// z -2140 (0x200). Every floor has block bits 0 (always there to stand on);
// the side walls carry the bits of the areas that see them.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/BastrelSampleLand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using bastrelsample::Floor;
using bastrelsample::Wall;

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg36Build() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    pieces.push_back(Floor(-150.0f, 150.0f, 150.0f, -400.0f, 0.0f, 0xFF505A70u));
    pieces.push_back(Floor(-450.0f, 150.0f, -400.0f, -700.0f, 0.0f, 0xFF586278u));
    pieces.push_back(Floor(-750.0f, -450.0f, -400.0f, -800.0f, 0.0f, 0xFF485268u));
    pieces.push_back(Floor(-750.0f, -600.0f, -800.0f, -1000.0f, 0.0f, 0xFF485268u));
    pieces.push_back(Floor(-600.0f, -450.0f, -800.0f, -1000.0f, -600.0f, 0xFF404A60u));
    pieces.push_back(Floor(-1100.0f, -450.0f, -1000.0f, -1400.0f, -600.0f, 0xFF505A70u));
    pieces.push_back(Floor(-1900.0f, -1100.0f, -1000.0f, -1350.0f, -600.0f, 0xFF586278u));
    pieces.push_back(Floor(-1900.0f, -1100.0f, -1350.0f, -1700.0f, -1300.0f, 0xFF404A60u));
    pieces.push_back(Floor(-2100.0f, -1900.0f, -1000.0f, -2150.0f, -1300.0f, 0xFF485268u));
    pieces.push_back(Floor(-2100.0f, -1900.0f, -2150.0f, -2700.0f, -1300.0f, 0xFF505A70u));
    const struct {
        float x, z0, z1;
        std::uint32_t bits;
        float y;
    } walls[] = {{-150.0f, 150.0f, -400.0f, 0xE, 0.0f},         {150.0f, 150.0f, -700.0f, 0xE, 0.0f},
                 {-750.0f, -400.0f, -1000.0f, 0x38, 0.0f},      {-750.0f, -800.0f, -1000.0f, 0x400, -600.0f},
                 {-450.0f, -1000.0f, -1400.0f, 0x440, -600.0f}, {-1900.0f, -1000.0f, -1700.0f, 0xC0, -600.0f},
                 {-1100.0f, -1000.0f, -1700.0f, 0x800, -1300.0f}, {-2100.0f, -1000.0f, -2150.0f, 0x900, -1300.0f},
                 {-1900.0f, -2150.0f, -2700.0f, 0x300, -1300.0f}, {-2100.0f, -2150.0f, -2700.0f, 0x300, -1300.0f}};
    for (const auto& w : walls) pieces.push_back(Wall(w.x, w.z0, w.z1, w.bits, 0xFF384258u, w.y));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> Stg36Pieces = Stg36Build();

std::vector<LandEntry> Stage36LandEntries = bastrelsample::Entries(Stg36Pieces);

KwTexName Stg36LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0036 = {static_cast<std::int16_t>(Stage36LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage36LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx36 = {Stg36LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0036Export{"objLandTable0036", &objLandTable0036, DataKind::LandTable};
const datalib::Exported texlist_landtx36Export{"texlist_landtx36", &texlist_landtx36, DataKind::TexList};
