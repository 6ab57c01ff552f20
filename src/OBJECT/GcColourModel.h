#pragma once
// A small console-format model as program data: positions, one colour per
// vertex or one for all, and strips of (position, colour) 8-bit indices, drawn
// unlit in its vertex colour. The rings, the ground blob and the built-in
// effect models are made of these.
#include "src/OBJECT/ObjectFramework.h"

#include <vector>

// One model's arrays, kept for the life of the program.
struct GcColourModel {
    std::vector<float> positions;
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> list;
    KwGcVertexAttr attributes[3] = {};
    KwGcParam params[6] = {};
    KwGcMesh mesh = {};
    KwGcModel model = {};

    // Positions and colour index 0, one strip of (position, colour) 8-bit indices.
    void Finish(bool blend, float radius, const std::vector<std::vector<std::uint8_t>>& strips) {
        attributes[0] = {kKwGcAttrPosition, 0, static_cast<std::uint16_t>(positions.size() / 3), 0x41, positions.data(),
                         static_cast<std::uint32_t>(positions.size() * 4)};
        attributes[1] = {kKwGcAttrColour0, 0, static_cast<std::uint16_t>(colours.size()), 0xA6, colours.data(),
                         static_cast<std::uint32_t>(colours.size() * 4)};
        attributes[2] = {kKwGcAttrEnd, 0, 0, 0, nullptr, 0};
        for (const auto& strip : strips) {
            list.push_back(0x98);
            list.push_back(static_cast<std::uint8_t>(strip.size() >> 8));
            list.push_back(static_cast<std::uint8_t>(strip.size()));
            for (std::uint8_t v : strip) list.insert(list.end(), {v, 0});
        }
        // Position and colour formats, 8-bit indices of both, unlit vertex colour,
        // the blend, no texture coordinates.
        params[0] = {0, 9u << 16 | 1u << 12 | 4u << 8};
        params[1] = {0, 11u << 16 | 1u << 12 | 5u << 8};
        params[2] = {1, 2u << 2 | 2u << 6};
        params[3] = {2, 1u | 1u << 8 | 1u << 11};
        params[4] = {4, 5u << 8 | 4u << 11 | (blend ? 1u : 0u) << 14};
        params[5] = {9, 8u << 4 | 8u << 8};
        mesh = {params, 6, list.data(), static_cast<std::uint32_t>(list.size()), 0};
        model.attributes = attributes;
        model.opaqueMeshes = &mesh;
        model.opaqueCount = 1;
        model.centre = {0, 0, 0};
        model.radius = radius;
        model.attributeEntries = 3;
    }
};

