#pragma once
// A chunk model of boxes under one material colour, each box a texture of
// the current list (the garden's special bodies and head wear use the plain
// white of "AL_BODY" so that the material colour is what shows).
#include "graphics/kw/KwObject.h"
#include "tools/chunk/ChunkBuild.h"

#include <memory>
#include <vector>

namespace colouredboxes {

struct Model {
    chunkbuild::ModelDesc desc;
    KwModel model{};
};

// The material chunk comes first, so its colour words are the polygon list's
// words 2 and 3 (red and green, then blue and alpha), where the garden's
// colour copies read and write them.
inline std::unique_ptr<Model> Build(std::uint32_t argb, const std::vector<chunkbuild::BoxDesc>& boxes) {
    auto part = std::make_unique<Model>();
    part->desc = chunkbuild::BoxesModel(boxes);
    chunkbuild::ModelDesc& d = part->desc;
    d.polygonWords.insert(d.polygonWords.begin(),
                          {17, 2, static_cast<std::uint16_t>(((argb >> 16) & 0xFF) | (((argb >> 8) & 0xFF) << 8)),
                           static_cast<std::uint16_t>((argb & 0xFF) | ((argb >> 24) << 8))});
    part->model = {d.vertexWords.data(), d.polygonWords.data(), {d.centre[0], d.centre[1], d.centre[2]}, d.radius,
                   static_cast<std::uint32_t>(d.vertexWords.size()), static_cast<std::uint32_t>(d.polygonWords.size())};
    return part;
}

// A box from low to high corners of texture `texture`.
inline chunkbuild::BoxDesc Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint16_t texture = 34) {
    return {{x0, y0, z0}, {x1, y1, z1}, texture};
}

} // namespace colouredboxes
