#pragma once
// STAND-IN until QevNewWanderTarget lands (Enemies III: the path enemy, ORPEL, QEV, OV, YOLM, GOLD).
// The wandering Vorra picks its next wander target with QEV's rule: a point
// around home within a fifth of the near range, and the heading toward it.
#include "src/Enemy/Enemy.h"

#include <cmath>

inline void QevNewWanderTarget(TaskWork* work, EnemyWork* e) {
    const float r = std::sqrt(e->nearRangeSq);
    e->target[0] = e->home[0] + (EnemyRandomUnit() - 0.5f) * r * 0.2f;
    e->target[2] = e->home[2] + (EnemyRandomUnit() - 0.5f) * r * 0.2f;
    e->target[1] = e->home[1];
    e->targetAngle = EnemyHeading(e->target[0] - work->position.x, e->target[2] - work->position.z);
}
