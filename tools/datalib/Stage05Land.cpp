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
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float PitX0 = 300.0f, PitX1 = 500.0f, PitZ0 = -100.0f, PitZ1 = 100.0f, PitFloor = -1700.0f;

// One quad p0, p0 + a, p0 + b, p0 + a + b, facing along a x b.
struct Stg05Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

constexpr std::uint32_t Grass = 0xFF305830u, Hill = 0xFF406840u, Rock = 0xFF505050u;

constexpr Stg05Quad Level(float x0, float x1, float z0, float z1, float y, std::uint32_t colour) {
    return {{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour};
}

const Stg05Quad Stg05Quads[] = {
    // The field round the pit's opening.
    Level(-900, PitX0, -900, 900, 0, Grass),
    Level(PitX1, 900, -900, 900, 0, Grass),
    Level(PitX0, PitX1, -900, PitZ0, 0, Grass),
    Level(PitX0, PitX1, PitZ1, 900, 0, Grass),
    // The ridge: up from x -300 to -450, down again to -600 (over the field).
    {{-450, 60, -300}, {0, 0, 600}, {150, -60, 0}, Hill},
    {{-600, 0.5f, -300}, {0, 0, 600}, {150, 59.5f, 0}, Hill},
    // The pit: walls facing inward, then the floor.
    {{PitX0, PitFloor, PitZ0}, {0, -PitFloor, 0}, {0, 0, PitZ1 - PitZ0}, Rock},
    {{PitX1, PitFloor, PitZ0}, {0, 0, PitZ1 - PitZ0}, {0, -PitFloor, 0}, Rock},
    {{PitX0, PitFloor, PitZ0}, {PitX1 - PitX0, 0, 0}, {0, -PitFloor, 0}, Rock},
    {{PitX0, PitFloor, PitZ1}, {0, -PitFloor, 0}, {PitX1 - PitX0, 0, 0}, Rock},
    Level(PitX0, PitX1, PitZ0, PitZ1, PitFloor, Rock),
};
constexpr int Stg05QuadCount = sizeof Stg05Quads / sizeof Stg05Quads[0];

struct Stg05Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

std::vector<Stg05Piece> Stg05BuildPieces() {
    std::vector<Stg05Piece> pieces(Stg05QuadCount);
    for (int i = 0; i < Stg05QuadCount; ++i) {
        const Stg05Quad& q = Stg05Quads[i];
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        m.materials.push_back(material);
        m.points = {q.p0,
                    {q.p0.x + q.a.x, q.p0.y + q.a.y, q.p0.z + q.a.z},
                    {q.p0.x + q.b.x, q.p0.y + q.b.y, q.p0.z + q.b.z},
                    {q.p0.x + q.a.x + q.b.x, q.p0.y + q.a.y + q.b.y, q.p0.z + q.a.z + q.b.z}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        quads.colours.assign(4, q.colour);
        m.meshSets.push_back(quads);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        pieces[i].centre = m.centre;
        pieces[i].radius = m.radius;
        pieces[i].data = basicbuild::Build(m);
        pieces[i].node = basicbuild::Node(&pieces[i].data->model);
    }
    return pieces;
}

std::vector<Stg05Piece> Stg05Pieces = Stg05BuildPieces();

std::vector<LandEntry> Stg05Entries() {
    std::vector<LandEntry> entries;
    for (Stg05Piece& p : Stg05Pieces)
        entries.push_back({p.centre, p.radius, &p.node, 0, 0, LandFlagDrawn | LandFlagSolid});
    return entries;
}

std::vector<LandEntry> Stg05LandEntries = Stg05Entries();

KwTexName Stg05LandNames[2] = {{"gk_grass", 0, nullptr}, {"gk_rock", 0, nullptr}};

} // namespace

namespace {

LandTable objLandTable0005 = {
    static_cast<std::int16_t>(Stg05LandEntries.size()), -1, 0, 0, 0, 0, 3000.0f, Stg05LandEntries.data(), nullptr,
    nullptr, nullptr};

KwTexList texlist_landtx05 = {Stg05LandNames, 2};

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported objLandTable0005Export{"objLandTable0005", &objLandTable0005, DataKind::LandTable};
const datalib::Exported texlist_landtx05Export{"texlist_landtx05", &texlist_landtx05, DataKind::TexList};
} // namespace
