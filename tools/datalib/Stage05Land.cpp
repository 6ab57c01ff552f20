// Stage 05's land of the sample data library: "objLandTable0005", a field of
// grass around the start at the origin with two hills to the west and a deep
// pit to the east, and its land texture list "texlist_landtx05".
//
// Pieces (world units):
//   field  y = 0 over x -900..900, z -900..900, except the pit's opening
//          x 300..500, z -100..100 (four quads round it)
//   hills  two ridges rising west of the start: from x -300 (y 0) to x -450
//          (y 60), then down to x -600 (y 0), over z -300..300
//   pit    four walls from y 0 down to y -1700 round the opening, and its
//          floor at y -1700
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "src/texture/TexArchive.h"
#include "tools/datalib/QuadLand.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float PitX0 = 300.0f, PitX1 = 500.0f, PitZ0 = -100.0f, PitZ1 = 100.0f, PitFloor = -1700.0f;

// One quad p0, p0 + a, p0 + b, p0 + a + b, facing along a x b.
using Stg05Quad = quadland::FlaggedQuad;

constexpr std::uint32_t Grass = 0xFF305830u, Hill = 0xFF406840u, Rock = 0xFF505050u;

using quadland::Level;
constexpr std::uint32_t Solid = quadland::SolidFlags;

const Stg05Quad Stg05Quads[] = {
    // The field round the pit's opening.
    Level(-900, PitX0, -900, 900, 0, Grass),
    Level(PitX1, 900, -900, 900, 0, Grass),
    Level(PitX0, PitX1, -900, PitZ0, 0, Grass),
    Level(PitX0, PitX1, PitZ1, 900, 0, Grass),
    // The ridge: up from x -300 to -450, down again to -600 (over the field).
    {{-450, 60, -300}, {0, 0, 600}, {150, -60, 0}, Hill, Solid},
    {{-600, 0.5f, -300}, {0, 0, 600}, {150, 59.5f, 0}, Hill, Solid},
    // The pit: walls facing inward, then the floor.
    {{PitX0, PitFloor, PitZ0}, {0, -PitFloor, 0}, {0, 0, PitZ1 - PitZ0}, Rock, Solid},
    {{PitX1, PitFloor, PitZ0}, {0, 0, PitZ1 - PitZ0}, {0, -PitFloor, 0}, Rock, Solid},
    {{PitX0, PitFloor, PitZ0}, {PitX1 - PitX0, 0, 0}, {0, -PitFloor, 0}, Rock, Solid},
    {{PitX0, PitFloor, PitZ1}, {0, -PitFloor, 0}, {PitX1 - PitX0, 0, 0}, Rock, Solid},
    Level(PitX0, PitX1, PitZ0, PitZ1, PitFloor, Rock),
};
const auto Stg05Land = quadland::BuildFlagged({std::begin(Stg05Quads), std::end(Stg05Quads)}, 0, false);

KwTexName Stg05LandNames[2] = {{"gk_grass", 0, nullptr}, {"gk_rock", 0, nullptr}};

} // namespace

namespace {

LandTable& objLandTable0005 = Stg05Land->table;

KwTexList texlist_landtx05 = {Stg05LandNames, 2};

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported objLandTable0005Export{"objLandTable0005", &objLandTable0005, DataKind::LandTable};
const datalib::Exported texlist_landtx05Export{"texlist_landtx05", &texlist_landtx05, DataKind::TexList};
} // namespace
