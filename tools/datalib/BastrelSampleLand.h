#pragma once
// The pieces the later Bastrel stages' sample land tables are made of: level
// floors in 50-unit cells that are always there to stand on, and side walls
// that carry the block bits of the areas that see them.
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bastrelsample {

struct Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    LandEntry entry;
};

inline std::unique_ptr<Piece> Finish(basicbuild::ModelDesc& m, const KwVector& centre, float radius, std::uint32_t bits,
                                     std::uint32_t flags) {
    m.centre = centre;
    m.radius = radius;
    auto piece = std::make_unique<Piece>();
    piece->data = basicbuild::Build(m);
    piece->node = basicbuild::Node(&piece->data->model);
    piece->entry = {centre, radius, &piece->node, 0, bits, flags};
    return piece;
}

inline basicbuild::ModelDesc Coloured(std::uint32_t colour) {
    basicbuild::ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    return m;
}

// A level floor over [x0, x1] x [z1, z0] (z0 > z1) at height y, block bits 0.
inline std::unique_ptr<Piece> Floor(float x0, float x1, float z0, float z1, float y, std::uint32_t colour) {
    basicbuild::ModelDesc m = Coloured(colour);
    basicbuild::MeshSetDesc strips;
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
    return Finish(m, {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, radius, 0, LandFlagDrawn | LandFlagSolid);
}

// A wall in the plane x over [z1, z0], 120 high from y0, seen from the areas of `bits`.
inline std::unique_ptr<Piece> Wall(float x, float z0, float z1, std::uint32_t bits, std::uint32_t colour, float y0 = 0.0f) {
    basicbuild::ModelDesc m = Coloured(colour);
    basicbuild::MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    m.points = {{x, y0, z0}, {x, y0, z1}, {x, y0 + 120.0f, z0}, {x, y0 + 120.0f, z1}};
    quads.polygons.push_back({0, 1, 2, 3});
    m.meshSets.push_back(quads);
    const float radius = std::sqrt(60.0f * 60.0f + (z0 - z1) * (z0 - z1) * 0.25f) + 1.0f;
    return Finish(m, {x, y0 + 60.0f, (z0 + z1) * 0.5f}, radius, bits, LandFlagDrawn | LandFlagSolid);
}

inline std::vector<LandEntry> Entries(const std::vector<std::unique_ptr<Piece>>& pieces) {
    std::vector<LandEntry> entries;
    for (const auto& p : pieces) entries.push_back(p->entry);
    return entries;
}

} // namespace bastrelsample
