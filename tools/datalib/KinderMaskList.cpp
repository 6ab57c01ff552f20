// The hats the black market and the health centre show, "MaskObjObjectList":
// seventeen small untextured chunk models, hats 0 to 15 and the egg shell
// (entry 16), each a block of its own colour standing on its origin (a wide
// brim under a crown for the masks, a low open cup for the shell).
#include "tools/datalib/writer/DataLibraryWriter.h"

#include <array>
#include <bit>
#include <vector>

namespace {

struct MaskModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
};

// One box of 24 vertices (position and flat normal) in a single colour, as plain strips.
void BuildBox(MaskModel& m, float hx, float hy, float hz, float cy, std::uint32_t argb) {
    const float faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const float half[3] = {hx, hy, hz}, centre[3] = {0.0f, cy, 0.0f};
    m.vertices = {41u | ((1u + 24u * 6u) << 16), 24u << 16};
    for (const auto& f : faces)
        for (int c = 0; c < 4; ++c) {
            const float su = (c & 1) ? 1.0f : -1.0f, sv = (c & 2) ? 1.0f : -1.0f;
            for (int k = 0; k < 3; ++k)
                m.vertices.push_back(std::bit_cast<std::uint32_t>(centre[k] + (f[0][k] + f[1][k] * su + f[2][k] * sv) * half[k]));
            for (int k = 0; k < 3; ++k) m.vertices.push_back(std::bit_cast<std::uint32_t>(f[0][k]));
        }
    m.vertices.push_back(255u);
    m.polygons = {17, 2, static_cast<std::uint16_t>(((argb >> 16) & 0xFF) | (((argb >> 8) & 0xFF) << 8)),
                  static_cast<std::uint16_t>((argb & 0xFF) | ((argb >> 24) << 8))};
    m.polygons.push_back(64 | 0x1000); // plain strips, double-sided
    m.polygons.push_back(static_cast<std::uint16_t>(1 + 6 * (1 + 4)));
    m.polygons.push_back(6);
    for (int f = 0; f < 6; ++f) {
        m.polygons.push_back(4);
        for (int k = 0; k < 4; ++k) m.polygons.push_back(static_cast<std::uint16_t>(f * 4 + k));
    }
    m.polygons.push_back(255);
    m.model = {m.vertices.data(), m.polygons.data(), {0.0f, cy, 0.0f}, hx + hy + hz,
               static_cast<std::uint32_t>(m.vertices.size()), static_cast<std::uint32_t>(m.polygons.size())};
}

struct MaskSet {
    std::array<MaskModel, 17> models;
    std::array<KwObject, 17> nodes;
    std::array<KwObject*, 17> list;
};

MaskSet& BuildMasks() {
    static MaskSet s;
    static constexpr std::uint32_t Colours[17] = {
        0xFFB0B0B0u, 0xFFF08020u, 0xFFE8E8D8u, 0xFFE03030u, 0xFF8090A0u, 0xFFC0C8D0u, 0xFF4060C0u, 0xFFB06030u,
        0xFFC8A878u, 0xFF707070u, 0xFF8A6A40u, 0xFF40A040u, 0xFFF4F0E8u, 0xFFF0D0E0u, 0xFFD0E0F0u, 0xFFF0E040u,
        0xFFF4E8C0u};
    for (int i = 0; i < 17; ++i) {
        if (i == 16) BuildBox(s.models[i], 1.2f, 0.6f, 1.2f, 0.6f, Colours[i]);
        else BuildBox(s.models[i], 1.4f, 1.1f, 1.4f, 1.1f, Colours[i]);
        s.nodes[i] = KwObject{0u, &s.models[i].model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        s.list[i] = &s.nodes[i];
    }
    return s;
}

MaskSet& Masks = BuildMasks();
const datalib::Exported MaskListExport{"MaskObjObjectList", Masks.list.data(), DataKind::ChunkObjectList, 17};

} // namespace
