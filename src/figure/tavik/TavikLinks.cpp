// The four motion-link tables of the speed family. Every row plays the motion
// of its own number on the member's body model, except row 30 (the second
// model: the ball), rows 145 to 168 of the three 249-row tables (model 0) and
// rows 131 and 132, which name each other's motions: the motion machine plays
// them swapped and the display, which looks the motion up through the row
// its motion number names, draws each row's own.
#include "src/figure/tavik/Tavik.h"

namespace {

// How a row plays: loops, speed-driven cycles, once and on to the next row,
// once and hold.
struct TavikRowPlay {
    std::int16_t mode;
    std::uint8_t next;
    float speed;
};

constexpr TavikRowPlay TavikPlayOf(int row) {
    switch (row) {
    case 6: case 7: case 8: case 9: case 10: case 11:
        return {11, static_cast<std::uint8_t>(row), 0.5f};          // running and rolling cycles
    case 1: case 16: case 17:
        return {4, 0, 0.5f};                                        // landings end standing
    case 18:
        return {4, 0, 0.5f};                                        // brake
    case 24:
        return {4, 25, 0.5f};                                       // crash, then dazed
    case 25:
        return {4, 0, 0.5f};
    case 65: case 66:
        return {4, 67, 0.5f};                                       // jump, then the fall pose
    case 91: case 92: case 96: case 97: case 98:
        return {4, static_cast<std::uint8_t>(row + 1), 0.5f};       // the ground combo's steps chain
    case 93: case 99:
        return {4, 16, 0.5f};                                       // and end in the landing
    case 94: case 95:
        return {4, 0, 0.5f};                                        // the combo's finishes end standing
    case 72:
        return {4, 0, 0.5f};                                        // the whistle plays once and ends standing
    case 101: case 102: case 103:
        return {4, 15, 0.5f};                                       // rebounds end falling
    case 21: case 22: case 40: case 117:
        return {6, static_cast<std::uint8_t>(row), 0.5f};           // hurt, climb-up, ramp: hold the end
    default:
        return {3, static_cast<std::uint8_t>(row), 0.5f};
    }
}

template <int Rows>
constexpr std::array<MotionLinkRow, Rows> TavikBuildLinks(int body, int second, bool modelZeroBand) {
    std::array<MotionLinkRow, Rows> rows{};
    for (int r = 0; r < Rows; ++r) {
        const TavikRowPlay play = TavikPlayOf(r);
        int model = body;
        if (r == 30) model = second;
        else if (modelZeroBand && r >= 145 && r <= 168) model = 0;
        int motion = r;
        if (r == 131) motion = 132;
        else if (r == 132) motion = 131;
        rows[r] = {static_cast<std::int16_t>(motion), static_cast<std::int16_t>(model), play.mode, play.next, 0,
                   r == 0 ? 0.25f : 0.2f, play.speed};
    }
    return rows;
}

} // namespace

const std::array<MotionLinkRow, TavikLeadLinkRows> TavikLeadLinks = TavikBuildLinks<TavikLeadLinkRows>(0, 6, false);
const std::array<MotionLinkRow, TavikOtherLinkRows> NoctelLinks = TavikBuildLinks<TavikOtherLinkRows>(65, 71, true);
const std::array<MotionLinkRow, TavikOtherLinkRows> YsaLinks = TavikBuildLinks<TavikOtherLinkRows>(395, 401, true);
const std::array<MotionLinkRow, TavikOtherLinkRows> MetalTavikLinks =
    TavikBuildLinks<TavikOtherLinkRows>(418, 71, true);
