#pragma once
// A box-shaped land model of stage 03's solid pieces: eight corners, six faces
// seen from both sides, under one node that moving land copies.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"

#include <cmath>
#include <cstdint>

struct TolveryLandBox {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet;
    KwBasicMaterial material;
    KwBasicModel model;
    KwObject node;

    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t flags) {
        for (int i = 0; i < 8; ++i) points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
        const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
        for (int i = 0; i < 24; ++i) indices[i] = faces[i];
        meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
        material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
        const KwVector c = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
        const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
        model = {points, nullptr, 8, &meshSet, &material, 1, 1, c, std::sqrt(dx * dx + dy * dy + dz * dz)};
        node = {};
        node.flags = flags;
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// The radius of a land node's basic model (0 without one).
inline float TolveryLandRadius(const KwObject* node) {
    return node && node->model && node->form == KwModelForm::Basic ? static_cast<const KwBasicModel*>(node->model)->radius
                                                                   : 0.0f;
}
