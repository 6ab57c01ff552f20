#pragma once
// One rising poison bubble: a puff in the poison's green that drifts up at its
// velocity and fades as the dust does (the poison panels blow them round a
// player they killed).
#include "graphics/kw/KwObject.h"

struct Particle;

inline constexpr std::uint32_t PoisonBubbleColour = 0xFF50D040u;
// The bubble at a point with a size, a depth offset and a velocity; null when
// the particle pool is full.
Particle* PoisonBubbleCreate(const KwVector* position, float size, float depthOffset, const KwVector* velocity);
