#pragma once
// The walker health gauge's geometry (640 x 480 screen units).
#include <cstdint>

struct WalkerGaugeLayout {
    float frameStart;   // left edge of the 160-wide frame
    float barStart;     // both bars start here and are at most 152 long
    float fractionEnd;  // the orange part of the fraction bar ends here
    float healthEnd;    // the health bar ends here
    std::uint32_t colour;
};
// The layout of a health (armour: a full gauge is 12, else 10) for the
// one-player or two-player screen; aspect = screen width / height.
WalkerGaugeLayout WalkerGaugeGeometry(float health, bool armour, bool twoPlayer, int player, float aspect);
