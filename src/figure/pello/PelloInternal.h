#pragma once
// Shared inside the sidekick's folder only.
#include "src/figure/pello/Pello.h"
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* PelloSourceFile = "..\\..\\src\\figure\\pello\\pello.c";

// Steps a 16-bit angle (held in 32 bits) toward a target by at most `step`,
// snapping when within it; the difference is taken the short way round.
std::int32_t PelloAngleToward(std::int32_t from, std::int32_t to, std::int32_t step);
// The same for plain values (no wrap).
std::int32_t PelloStepToward(std::int32_t from, std::int32_t to, std::int32_t step);

// His rows, voices and steps in the on-foot machine he shares with the villain.
extern const OnFootStyle PelloStyle;
