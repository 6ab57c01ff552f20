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
#include "tools/datalib/UvStripSample.h"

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

// The machine panels, "uvcd_stg35": 61 rows {node, UV record, area bits}. Every
// panel is an upright textured square whose coordinates step between two keys;
// the panels of one area stand in a row along its course, 40 apart, on
// alternate sides.
constexpr std::uint32_t Stg35PanelMasks[61] = {
    0x8, 0x1c, 0x8, 0x1e, 0x18, 0x30, 0x60, 0xc0, 0x1c0, 0xc0, 0xc0, 0x1c0, 0x1e, 0x70, 0x70, 0x3c0,
    0x6, 0x6, 0xe, 0xe, 0xe, 0xe, 0x380, 0x380, 0xf00, 0xf00, 0x10000, 0x10000, 0xe0000, 0xe0000, 0x10000,
    0xe, 0xe, 0x70, 0x70, 0x1c000, 0x1c000, 0xc, 0x70, 0x8000, 0x6, 0xe, 0x70, 0x70, 0x380, 0xe00,
    0x7000, 0x1c000, 0x1c000, 0x18000, 0x10000, 0xc0000, 0x60000, 0x80000, 0xc0000, 0x78000, 0x1e00, 0x1c00,
    0x3c00, 0x3800, 0x1c00};
constexpr KwVector Stg35AreaCentres[20] = {{0, 0, 0},        {0, 0, -300},      {0, 0, -700},      {-250, 0, -700},
                                           {-250, 200, -700}, {-450, 0, -700},   {0, 200, -950},    {0, 0, -950},
                                           {-400, 0, -1200},  {-400, 0, -1500},  {-100, 0, -1450},  {200, 0, -1450},
                                           {520, 0, -1450},   {800, 0, -1450},   {800, 0, -2050},   {300, 0, -2050},
                                           {570, 200, -2500}, {300, 0, -2450},   {300, 0, -2850},   {300, 0, -3250}};
int Stg35LowestBit(std::uint32_t m) {
    for (int i = 0; i < 20; ++i)
        if (m & (1u << i)) return i;
    return 1;
}
datalib::UvStripSample Stg35Panel(-12.0f, 12.0f, 0.0f, -12.0f, 12.0f, 0xFFFFFFFFu, true);
KwObject Stg35PanelNodes[61];
DataUvAnimRow uvcd_stg35[61];
const bool Stg35PanelsBuilt = [] {
    for (int i = 0; i < 61; ++i) {
        const int area = Stg35LowestBit(Stg35PanelMasks[i]);
        int rank = 0;
        for (int k = 0; k < i; ++k) rank += Stg35LowestBit(Stg35PanelMasks[k]) == area ? 1 : 0;
        const KwVector c = Stg35AreaCentres[area];
        const float side = rank % 2 == 0 ? -140.0f : 140.0f;
        // Stood up: the square turned a quarter about x faces along z.
        Stg35PanelNodes[i] = {0u, &Stg35Panel.model,
                              {c.x + side, c.y + 40.0f, c.z + 40.0f * static_cast<float>(rank / 2) - 60.0f},
                              {0x4000, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        uvcd_stg35[i] = {&Stg35PanelNodes[i], &Stg35Panel.anim, Stg35PanelMasks[i]};
    }
    return true;
}();

} // namespace

const datalib::Exported objLandTable0035Export{"objLandTable0035", &objLandTable0035, DataKind::LandTable};
const datalib::Exported texlist_landtx35Export{"texlist_landtx35", &texlist_landtx35, DataKind::TexList};
const datalib::Exported uvcd_stg35Export{"uvcd_stg35", uvcd_stg35, DataKind::UvAnimRow, 61};
