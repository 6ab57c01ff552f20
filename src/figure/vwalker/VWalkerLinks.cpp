// The walkers' four motion-link tables. Every row plays the motion of its own
// number on the variant's body model; how it plays (loop, walk cycle by the
// forward speed, once and on to the next row, once and hold) is the row's.
#include "src/figure/vwalker/VWalker.h"

namespace {

struct WalkerRowPlay {
    std::int16_t mode;
    std::uint8_t next;
};

constexpr WalkerRowPlay WalkerPlayOf(int row) {
    switch (row) {
    case 6: case 8: case 10:
        return {10, static_cast<std::uint8_t>(row)};     // walk cycles follow the forward speed
    case 16: case 17: case 18: case 22: case 25: case 56: case 84: case 128: case 131: case 132: case 180:
        return {4, 0};                                   // once, then stand
    case 24:
        return {4, 25};                                  // knocked over, then dazed
    case 27:
        return {4, 6};                                   // turn-around, then walk
    case 65: case 66: case 121: case 122: case 173: case 174:
        return {4, 67};                                  // jumps end in the fall pose
    case 21: case 57: case 59: case 60: case 130: case 135: case 186:
        return {6, static_cast<std::uint8_t>(row)};      // hold the last pose
    default:
        return {3, static_cast<std::uint8_t>(row)};
    }
}

constexpr std::array<MotionLinkRow, WalkerLinkRows> WalkerBuildLinks(int body) {
    std::array<MotionLinkRow, WalkerLinkRows> rows{};
    for (int r = 0; r < WalkerLinkRows; ++r) {
        const WalkerRowPlay play = WalkerPlayOf(r);
        rows[r] = {static_cast<std::int16_t>(r), static_cast<std::int16_t>(body), play.mode, play.next, 0,
                   r == 0 ? 0.25f : 0.2f, 0.5f};
    }
    return rows;
}

} // namespace

const std::array<MotionLinkRow, WalkerLinkRows> VorbexWalkerLinks = WalkerBuildLinks(249);
const std::array<MotionLinkRow, WalkerLinkRows> RuskoWalkerLinks = WalkerBuildLinks(294);
const std::array<MotionLinkRow, WalkerLinkRows> LumoWalkerLinks = WalkerBuildLinks(443);
const std::array<MotionLinkRow, WalkerLinkRows> DarkWalkerLinks = WalkerBuildLinks(466);
