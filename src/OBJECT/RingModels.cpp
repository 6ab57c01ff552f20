// The rings' models as program data: three detail levels of one gold ring
// (radius about 3.1, standing in the x-y plane so that turning about y spins
// it) and the common ground blob, a flat 10 x 10 square in the x-z plane.
// Built once, on first use, as console-format models the queue can draw.
#include "src/OBJECT/ObjectFramework.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t RingGold = 0xFFC828FFu;   // RGBA
constexpr std::uint32_t BlobShade = 0x00000070u;  // RGBA: black, faint

// One model's arrays, kept for the life of the program.
struct RingModelData {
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

RingModelData RingData[3];
RingModelData BlobData;
bool RingModelsBuilt = false;

// An upright ring of `segments` steps: outer and inner rims, both faces.
void RingBuild(RingModelData& d, int segments) {
    const float outer = 3.1f, inner = 2.3f;
    std::vector<std::uint8_t> front, back;
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        d.positions.insert(d.positions.end(), {outer * c, outer * s, 0.0f, inner * c, inner * s, 0.0f});
        const auto o = static_cast<std::uint8_t>(2 * i), n = static_cast<std::uint8_t>(2 * i + 1);
        front.insert(front.end(), {o, n});
        back.insert(back.end(), {n, o});
    }
    d.colours = {RingGold};
    d.Finish(false, outer, {front, back});
}

} // namespace

void RingModelsBuild() {
    if (RingModelsBuilt) return;
    RingModelsBuilt = true;
    const int segments[3] = {16, 12, 8};
    for (int i = 0; i < 3; ++i) {
        RingBuild(RingData[i], segments[i]);
        RingModels[i] = &RingData[i].model;
    }
    BlobData.positions = {-5, 0, -5, -5, 0, 5, 5, 0, -5, 5, 0, 5};
    BlobData.colours = {BlobShade};
    BlobData.Finish(true, 7.1f, {{0, 1, 2, 3}, {1, 0, 3, 2}});
    MarukageModel = &BlobData.model;
}
