// The fight state the pieces share with the boss: the body points, the boss
// task, the arena centre, the mode and hold words, the hit-area follow rows,
// the boss's extension record and the arena's angle arithmetic.
#include "src/BossLast1/BossLast1Internal.h"

#include "src/boss/BossWork.h"

#include <cmath>

KwVector BL1BodyPoints[BL1BodyPointCount];
Task* BL1BossTask = nullptr;
KwVector BL1ArenaCentre = {0.0f, -3.0f, 0.0f};
std::int32_t BL1ModeWord = 0;
std::int32_t BL1HoldWord = 0;
BL1FollowRow BL1Obstacles[BL1FollowRowCount];

BL1BossWork* BL1BossWorkOf(Task* boss) {
    BossWork* record = BossWorkOf(boss);
    return record ? static_cast<BL1BossWork*>(record->extra) : nullptr;
}

namespace {

// The heading of a point about the arena centre, 65,536 to the turn, truncated.
std::int32_t BL1ArenaHeading(const KwVector* p) {
    const double x = p->x - BL1ArenaCentre.x, z = p->z - BL1ArenaCentre.z;
    return static_cast<std::int32_t>(std::atan2(x, z) * 65536.0 / (2.0 * 3.14159265358979323846));
}

} // namespace

std::int32_t BL1ArenaAngleDelta(const KwVector* a, const KwVector* b) {
    if (!a || !b) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(BL1ArenaHeading(a) - BL1ArenaHeading(b)));
}
