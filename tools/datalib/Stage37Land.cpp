// Stage 37's records in the sample data library: the land table
// "objLandTable0037" and the land's texture list "texlist_landtx37".
//
// The course (world units): one level floor at y 0 over x -300..300 from
// z 200 down to z -1000, in three bands along z (from -330 up, down to -700,
// beyond); the floor is always there to stand on (block bits 0), the side
// walls of each band carry its bit, so the land draws only those.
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

struct Stg37Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    LandEntry entry;
};

std::unique_ptr<Stg37Piece> Stg37Finish(ModelDesc& m, const KwVector& centre, float radius, std::uint32_t bits,
                                        std::uint32_t flags) {
    m.centre = centre;
    m.radius = radius;
    auto piece = std::make_unique<Stg37Piece>();
    piece->data = basicbuild::Build(m);
    piece->node = basicbuild::Node(&piece->data->model);
    piece->entry = {centre, radius, &piece->node, 0, bits, flags};
    return piece;
}

// A level floor over [x0, x1] x [z1, z0] (z0 > z1) at height y.
std::unique_ptr<Stg37Piece> Stg37Floor(float x0, float x1, float z0, float z1, float y, std::uint32_t colour) {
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
    return Stg37Finish(m, {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, radius, 0, LandFlagDrawn | LandFlagSolid);
}

// A wall in the plane x over [z1, z0], 120 high, seen from the areas of `bits`.
std::unique_ptr<Stg37Piece> Stg37Wall(float x, float z0, float z1, std::uint32_t bits, std::uint32_t colour) {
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
    return Stg37Finish(m, {x, 60.0f, (z0 + z1) * 0.5f}, radius, bits, LandFlagDrawn | LandFlagSolid);
}

std::vector<std::unique_ptr<Stg37Piece>> Stg37Build() {
    std::vector<std::unique_ptr<Stg37Piece>> pieces;
    pieces.push_back(Stg37Floor(-300.0f, 300.0f, 200.0f, -330.0f, 0.0f, 0xFF506070u));
    pieces.push_back(Stg37Floor(-300.0f, 300.0f, -330.0f, -700.0f, 0.0f, 0xFF587080u));
    pieces.push_back(Stg37Floor(-300.0f, 300.0f, -700.0f, -1000.0f, 0.0f, 0xFF486070u));
    const struct {
        float z0, z1;
        std::uint32_t bits;
    } bands[] = {{200.0f, -330.0f, 0x2}, {-330.0f, -700.0f, 0x6}, {-700.0f, -1000.0f, 0xc}};
    for (const auto& b : bands) {
        pieces.push_back(Stg37Wall(-300.0f, b.z0, b.z1, b.bits, 0xFF405060u));
        pieces.push_back(Stg37Wall(300.0f, b.z0, b.z1, b.bits, 0xFF405060u));
    }
    return pieces;
}

std::vector<std::unique_ptr<Stg37Piece>> Stg37Pieces = Stg37Build();

std::vector<LandEntry> Stg37Entries() {
    std::vector<LandEntry> entries;
    for (const auto& p : Stg37Pieces) entries.push_back(p->entry);
    return entries;
}
std::vector<LandEntry> Stage37LandEntries = Stg37Entries();

KwTexName Stg37LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

LandTable objLandTable0037 = {static_cast<std::int16_t>(Stage37LandEntries.size()), -1, 0, 0, 0, 0, 6000.0f,
                              Stage37LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx37 = {Stg37LandTexNames, 2};

} // namespace

const datalib::Exported objLandTable0037Export{"objLandTable0037", &objLandTable0037, DataKind::LandTable};
const datalib::Exported texlist_landtx37Export{"texlist_landtx37", &texlist_landtx37, DataKind::TexList};
