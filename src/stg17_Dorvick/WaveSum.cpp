/*
 * Adds four scaled sines; whole-number multipliers make the sum run on without a jump when the
 * time wraps.
 */
#include "src/stg17_Dorvick/WaveSum.h"

#include "graphics/kw/KwMatrix.h"

float CalcWaveSum(std::uint32_t time, const WaveRow table[4]) {
    const std::uint32_t t = time & 0xFFFFu;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += kwGetSine(static_cast<Angle>(static_cast<std::uint32_t>(table[i].multiplier) * t)) * table[i].amplitude;
    return sum;
}
