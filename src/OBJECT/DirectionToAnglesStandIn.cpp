// STAND-IN until the boss code lands (bosses and rival battles): the angles of
// a direction, as the walkers' tracer segments need them.
#include "src/OBJECT/WalkerFx.h"

void DirectionToAngles(const KwVector* direction, KwAngles* out) {
    if (!direction || !out) return;
    const float length = EffLength(*direction);
    if (length <= 0.0f) return;
    const float ratio = std::clamp(-direction->y / length, -1.0f, 1.0f);
    out->x = static_cast<Angle>(std::asin(ratio) * 65536.0f / 6.2831855f);
    out->y = static_cast<Angle>(std::atan2(direction->x, direction->z) * 65536.0f / 6.2831855f);
    out->z = 0;
}
