#pragma once
// Four coloured points (vertex kind 35) of a square of side 2h in the y = 0
// plane, as stage 34's sample records draw their markers, machine arms, beams
// and water: one strip over the four.
#include <bit>
#include <cstdint>

struct Stg34QuadVertices {
    std::uint32_t words[1 + 1 + 4 * 4 + 1];
};

constexpr Stg34QuadVertices Stg34Quad(float h, std::uint32_t colour) {
    Stg34QuadVertices q{};
    const float p[4][3] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, -h}, {h, 0, h}};
    q.words[0] = 35u | ((1u + 4u * 4u) << 16);
    q.words[1] = 4u << 16;
    for (int i = 0; i < 4; ++i) {
        q.words[2 + i * 4] = std::bit_cast<std::uint32_t>(p[i][0]);
        q.words[3 + i * 4] = std::bit_cast<std::uint32_t>(p[i][1]);
        q.words[4 + i * 4] = std::bit_cast<std::uint32_t>(p[i][2]);
        q.words[5 + i * 4] = colour;
    }
    q.words[18] = 255u;
    return q;
}
