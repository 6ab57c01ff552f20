#pragma once
// A textured strip of the sample data whose texture coordinates a stage moves:
// four position-and-colour vertices, a white material, texture 0 and one
// textured strip (index, u, v per vertex), its UV key table (one group of the
// four (u, v) pairs, from word 13 of the polygon list) and the UV record that
// points at it. Built in place: the records point into themselves.
#include "graphics/kw/KwObject.h"
#include "src/main_gc/DataRecords.h"

#include <bit>
#include <cstdint>

namespace datalib {

struct UvStripSample {
    std::uint32_t vertices[2 + 4 * 4 + 1];
    std::uint16_t polygons[25] = {17, 2, 0xFFFF, 0xFFFF, 0, 0, 8, 0, 65, 14, 1, 4, 0, 0, 0,
                                  1, 0, 255, 2, 255, 0, 3, 255, 255, 255};
    // Word 13 is vertex 0's u: the pairs sit three words apart.
    static constexpr int FirstPair = 13;
    // Scrolled: one key. Animated: two keys (the second a quarter turned) and one key length.
    std::int16_t keys[2 + 2 + 2 * 4 * 2];
    float keyTimes[1] = {1.0f};
    KwModel model{};
    KwObject node{};
    UvAnim anim{};

    UvStripSample(float x0, float x1, float y, float z0, float z1, std::uint32_t argb, bool animated) {
        const float corners[4][2] = {{x0, z0}, {x0, z1}, {x1, z0}, {x1, z1}};
        vertices[0] = 35u | (17u << 16);
        vertices[1] = 0u | (4u << 16);
        for (int i = 0; i < 4; ++i) {
            vertices[2 + 4 * i] = std::bit_cast<std::uint32_t>(corners[i][0]);
            vertices[3 + 4 * i] = std::bit_cast<std::uint32_t>(y);
            vertices[4 + 4 * i] = std::bit_cast<std::uint32_t>(corners[i][1]);
            vertices[5 + 4 * i] = argb;
        }
        vertices[18] = 255u;
        const std::int16_t first[8] = {0, 0, 0, 255, 255, 0, 255, 255};
        const std::int16_t second[8] = {0, 255, 255, 255, 0, 0, 255, 0};
        keys[0] = 1;
        keys[1] = static_cast<std::int16_t>(animated ? 2 : 1);
        keys[2] = FirstPair;
        keys[3] = 4;
        for (int i = 0; i < 8; ++i) {
            keys[4 + i] = first[i];
            keys[12 + i] = second[i];
        }
        const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;
        const float hx = (x1 - x0) * 0.5f, hz = (z1 - z0) * 0.5f;
        const float r = (hx < 0 ? -hx : hx) + (hz < 0 ? -hz : hz) + 1.0f;
        model = {vertices, polygons, {cx, y, cz}, r, sizeof vertices / 4, sizeof polygons / 2};
        node = {0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        // Scrolled by the stage's offsets, or stepped between its two keys once a second.
        anim = animated ? UvAnim{4u, 60u, 1u, keyTimes, keys, nullptr, nullptr} : UvAnim{2u, 0u, 1u, nullptr, keys, nullptr, nullptr};
    }
    UvStripSample(const UvStripSample&) = delete;
    UvStripSample& operator=(const UvStripSample&) = delete;
};

} // namespace datalib
