// The stage-19 rival battle's facing and threat tests (the stage-42 duel shares
// the facing test): the opponent answers an attacker that comes at it head on.
#include "src/boss/RivalBattle.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// 65,536 angle units per turn.
constexpr float AngleUnitsPerRadian = 10430.378f;
constexpr int FacingHalfWidth = 0x5000;
constexpr int AttackerActionsUpTo = 68;

// b faces a when its heading lies within 0x5000 of the direction from b to a.
bool FacesOther(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x;
    const float dz = a->position.z - b->position.z;
    const auto toward = static_cast<std::int32_t>(std::atan2(dx, dz) * AngleUnitsPerRadian);
    // Added as unsigned words: a heading of many turns wraps instead of overflowing.
    const std::uint32_t sum = static_cast<std::uint32_t>(b->rotation[1]) + static_cast<std::uint32_t>(toward) - 0x4000u;
    const auto off = static_cast<std::int16_t>(sum & 0xFFFFu);
    return std::abs(static_cast<int>(off)) < FacingHalfWidth;
}

} // namespace

bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b) {
    if (!a || !b) return false;
    // The action number is a signed byte.
    if (static_cast<std::int8_t>(a->mode) > AttackerActionsUpTo) return false;
    return FacesOther(a, b);
}

bool Stg19Threatens(const TaskWork* a, const TaskWork* b) {
    if (!a || !b) return false;
    const int action = a->mode;
    if (action == 13) return FacesOther(a, b);
    if (action != 3 && action != 4 && action != 6) return false;
    const float dx = a->position.x - b->position.x;
    const float dy = a->position.y - b->position.y;
    const float dz = a->position.z - b->position.z;
    return FacesOther(a, b) && dx * dx + dy * dy + dz * dz < 20.0f * 20.0f;
}
