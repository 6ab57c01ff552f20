#pragma once
// Helpers stage 27's files share: the fog switch around glowing parts and the
// turn of a vector about the vertical axis.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameRand.h"

#include <cstdint>

inline KwVector DriftelTurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// A uniform random number in [0, 1) from the game's generator.
inline float DriftelRandom01() { return static_cast<float>(GameRand()) / 32768.0f; }
