#pragma once
// The shaking lanes' wave: a sum of four sine terms of a 16-bit time, which
// camera shakes and bobbing of several stages share.
#include <cstdint>

struct WaveRow {
    std::int32_t multiplier;
    float amplitude;
};

// The sum of amplitude x sin(multiplier x time) over the four rows, with the
// time's bits above 16 ignored (time 0 gives 0 for any table).
float CalcWaveSum(std::uint32_t time, const WaveRow table[4]);
