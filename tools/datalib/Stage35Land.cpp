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
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

struct Stg35Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    LandEntry entry;
};

std::unique_ptr<Stg35Piece> Stg35Finish(ModelDesc& m, const KwVector& centre, float radius, std::uint32_t bits,
                                        std::uint32_t flags) {
    m.centre = centre;
    m.radius = radius;
    auto piece = std::make_unique<Stg35Piece>();
    piece->data = basicbuild::Build(m);
    piece->node = basicbuild::Node(&piece->data->model);
    piece->entry = {centre, radius, &piece->node, 0, bits, flags};
    return piece;
}

// A level floor over [x0, x1] x [z1, z0] (z0 > z1) at height y.
std::unique_ptr<Stg35Piece> Stg35Floor(float x0, float x1, float z0, float z1, float y, std::uint32_t colour) {
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    MeshSetDesc strips;
    strips.kind = kKwBasicStrips;
    const int columns = static_cast<int>((x1 - x0) / 50.0f) + 1;
    const int bands = static_cast<int>((z0 - z1) / 50.0f);
    for (int band = 0; band < bands; ++band) {
        std::vector<std::uint16_t> strip;
        for (int column = 0; column < columns; ++column)
            for (int side = 0; side < 2; ++side) {
                strip.push_back(static_cast<std::uint16_t>(m.points.size()));
                m.points.push_back({x0 + 50.0f * column, y, z0 - 50.0f * (band + 1 - side)});
            }
        strips.polygons.push_back(strip);
    }
    m.meshSets.push_back(strips);
    const float radius = std::sqrt((x1 - x0) * (x1 - x0) + (z0 - z1) * (z0 - z1)) * 0.5f + 1.0f;
    return Stg35Finish(m, {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, radius, 0, LandFlagDrawn | LandFlagSolid);
}

// A wall in the plane x over [z1, z0], 120 high, seen from the areas of `bits`.
std::unique_ptr<Stg35Piece> Stg35Wall(float x, float z0, float z1, std::uint32_t bits, std::uint32_t colour) {
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    m.points = {{x, 0.0f, z0}, {x, 0.0f, z1}, {x, 120.0f, z0}, {x, 120.0f, z1}};
    quads.polygons.push_back({0, 1, 2, 3});
    m.meshSets.push_back(quads);
    const float radius = std::sqrt(60.0f * 60.0f + (z0 - z1) * (z0 - z1) * 0.25f) + 1.0f;
    return Stg35Finish(m, {x, 60.0f, (z0 + z1) * 0.5f}, radius, bits, LandFlagDrawn | LandFlagSolid);
}

std::vector<std::unique_ptr<Stg35Piece>> Stg35Build() {
    std::vector<std::unique_ptr<Stg35Piece>> pieces;
    pieces.push_back(Stg35Floor(-150.0f, 150.0f, 150.0f, -600.0f, 0.0f, 0xFF586070u));
    pieces.push_back(Stg35Floor(-150.0f, 150.0f, -600.0f, -1100.0f, 0.0f, 0xFF606878u));
    pieces.push_back(Stg35Floor(-450.0f, 700.0f, -1100.0f, -1850.0f, -30.0f, 0xFF505868u));
    pieces.push_back(Stg35Floor(500.0f, 650.0f, -1350.0f, -1550.0f, 40.0f, 0xFF707888u));
    pieces.push_back(Stg35Floor(100.0f, 500.0f, -1850.0f, -3450.0f, 0.0f, 0xFF485060u));
    const struct {
        float x, z0, z1;
        std::uint32_t bits;
    } walls[] = {{-150.0f, 150.0f, -600.0f, 0x6},     {150.0f, 150.0f, -600.0f, 0x6},
                 {-150.0f, -600.0f, -1100.0f, 0xfc},  {150.0f, -600.0f, -1100.0f, 0xfc},
                 {-450.0f, -1100.0f, -1850.0f, 0x3f00}, {700.0f, -1100.0f, -1850.0f, 0x3f00},
                 {100.0f, -1850.0f, -3450.0f, 0xfc000}, {500.0f, -1850.0f, -3450.0f, 0xfc000}};
    for (const auto& w : walls) pieces.push_back(Stg35Wall(w.x, w.z0, w.z1, w.bits, 0xFF404858u));
    return pieces;
}

std::vector<std::unique_ptr<Stg35Piece>> Stg35Pieces = Stg35Build();

std::vector<LandEntry> Stg35Entries() {
    std::vector<LandEntry> entries;
    for (const auto& p : Stg35Pieces) entries.push_back(p->entry);
    return entries;
}
std::vector<LandEntry> Stage35LandEntries = Stg35Entries();

KwTexName Stg35LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0035 = {static_cast<std::int16_t>(Stage35LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage35LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx35 = {Stg35LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0035Export{"objLandTable0035", &objLandTable0035, DataKind::LandTable};
const datalib::Exported texlist_landtx35Export{"texlist_landtx35", &texlist_landtx35, DataKind::TexList};
