// The four motion-link tables of the treasure hunters. Every row plays the
// motion of its own number on the member's body model (Vorra0's rows all name
// model 507); the cycles loop, landings and the brake end standing, the jump
// goes on to the fall pose.
#include "src/figure/grumbols/Grumbols.h"

namespace {

struct GrumbolRowPlay {
    std::int16_t mode;
    std::uint8_t next;
    float speed = 0.5f;  // frames per update
};

constexpr GrumbolRowPlay GrumbolPlayOf(int row) {
    switch (row) {
    case 6: case 7: case 8: case 9: case 10: case 11:
        return {11, static_cast<std::uint8_t>(row)}; // running cycles by speed
    case 1: case 16: case 17: case 18:
        return {4, 0};                               // landings and the brake end standing
    case 13: case 65: case 66:
        return {4, 14};                              // jumps go on to the fall pose
    case 21: case 22:
        return {6, static_cast<std::uint8_t>(row)};  // hurt: hold the end
    // The family's own once-through motions, played briskly.
    case 90: return {4, 91, 3.0f};                   // into the ground, then digging
    case 95: return {4, 96, 3.0f};                   // into the wall, then digging
    case 92: return {4, 14, 3.0f};                   // out of the ground to the fall pose
    case 94: return {4, 0, 3.0f};                    // the refusals end standing
    case 99: case 106: return {4, 103, 3.0f};        // or holding the wall
    case 104: return {4, 15, 3.0f};                  // over the top, then falling
    case 116: return {4, 0, 3.0f};                   // the dive's landing
    case 138: case 178: return {4, 0, 3.0f};         // the earthquake's blow into the ground
    case 24: return {4, 25};                         // knocked over (a wall, a quake), then up
    case 123: return {4, 124};
    case 25: case 124: return {4, 0};
    case 109: case 110: case 111: case 112: case 113: case 114:
        return {4, static_cast<std::uint8_t>(row), 2.0f};  // punches: once round, marking each end
    default:
        return {3, static_cast<std::uint8_t>(row)};
    }
}

constexpr std::array<MotionLinkRow, GrumbolsLinkRows> GrumbolBuildLinks(int body) {
    std::array<MotionLinkRow, GrumbolsLinkRows> rows{};
    for (int r = 0; r < GrumbolsLinkRows; ++r) {
        const GrumbolRowPlay play = GrumbolPlayOf(r);
        rows[r] = {static_cast<std::int16_t>(r), static_cast<std::int16_t>(body), play.mode, play.next, 0,
                   r == 0 ? 0.25f : 0.2f, play.speed};
    }
    return rows;
}

} // namespace

const std::array<MotionLinkRow, GrumbolsLinkRows> GrumbolLinks = GrumbolBuildLinks(142);
const std::array<MotionLinkRow, GrumbolsLinkRows> ZirraLinks = GrumbolBuildLinks(171);
const std::array<MotionLinkRow, GrumbolsLinkRows> UlvaiLinks = GrumbolBuildLinks(483);
const std::array<MotionLinkRow, GrumbolsLinkRows> Vorra0Links = GrumbolBuildLinks(507);
