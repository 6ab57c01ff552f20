#pragma once
// Helpers stage 24's files share: the turn about the vertical axis, the
// game's generator as a fraction, a task's position and the fog switch
// around glowing parts.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

#include <cstdint>

inline KwVector TbTurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// A uniform random number in [0, 1) from the game's generator.
inline float TbRand01() { return static_cast<float>(GameRand()) / 32768.0f; }

inline KwVector TbAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

