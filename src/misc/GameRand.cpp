/*
 * Keeps one 32-bit state; each draw advances it and returns bits 16 to 30.
 */
#include "src/misc/GameRand.h"

namespace {
std::uint32_t GameRandState = 1;
} // namespace

void GameRandSeed(std::uint32_t seed) { GameRandState = seed; }

int GameRand() {
    GameRandState = GameRandState * 1103515245u + 12345u;
    return static_cast<int>((GameRandState >> 16) & 0x7FFF);
}
