// STAND-IN until the stage-19 rival battle lands (its facing test): the least
// the stage-42 duel needs of it.
#include "src/boss/RivalBattle.h"

#include "graphics/kw/KwMatrix.h"

#include <cmath>
#include <cstdint>

bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b) {
    if (!a || !b || a->mode > 68) return false;
    const float dx = a->position.x - b->position.x;
    const float dz = a->position.z - b->position.z;
    const auto h = static_cast<std::int32_t>(-std::atan2(dx, dz) * 10430.38f);
    const auto d = static_cast<std::int16_t>(b->rotation[1] - h - 0x4000);
    return d > -0x5000 && d < 0x5000;
}

