#pragma once
// The one random generator of the game code: the classic linear congruential
// generator with a 15-bit result that the game expects of the C library's rand().
#include <cstdint>

void GameRandSeed(std::uint32_t seed);
int GameRand(); // 0..32767

// Every mode change and the stage-selection mode reseed with this value.
constexpr std::uint32_t GameRandModeSeed = 0xDEAD0CAB;
