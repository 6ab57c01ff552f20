#pragma once
// Stage 18's random point about the origin, which seeds its water debris and
// the particle clouds of other stages.
#include <cstdint>

struct KwVector;

// Writes a point at distance L from the origin in a random direction. With
// r() = rand / 32768, three draws in this order: L = r() x range when the mode
// byte is 0, otherwise L = range - 5 r(); then the angles a and b, each
// trunc(r() x 360 x 182.04445). The point (0, L, 0) is turned about X by b and
// then about Z by a. The direction is not uniform over the sphere (two
// independent uniform angles).
void RandomSpherePoint(KwVector* out, float range, std::uint8_t mode);
