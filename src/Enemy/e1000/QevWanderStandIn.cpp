// STAND-IN until QevNewWanderTarget lands (Enemies III: path enemy, ORPEL, QEV, OV, YOLM, GOLD)
#include "src/Enemy/e1000/EnemyAim.h"

#include <cmath>

void QevNewWanderTarget(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    const float r = e->nearRangeSq > 0.0f ? std::sqrt(e->nearRangeSq) : 0.0f;
    const float rx = EnemyRandomUnit(), rz = EnemyRandomUnit();
    e->target[0] = e->home[0] + (rx - 0.5f) * r * 0.2f;
    e->target[1] = e->home[1];
    e->target[2] = e->home[2] + (rz - 0.5f) * r * 0.2f;
    const double a = std::atan2(e->target[0] - work->position.x, e->target[2] - work->position.z);
    e->targetAngle = static_cast<Angle>(-0x4000 - static_cast<std::int32_t>(-a * 10430.38));
}
