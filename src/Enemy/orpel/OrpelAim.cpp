// The aim of the shots fired from a body frame.
#include "src/Enemy/orpel/Orpel.h"

#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>

bool OrpelAimLaser(const KwVector* muzzle, const TaskWork* work, float velocity[3]) {
    if (!muzzle || !work || !velocity) return false;
    // The nearest-player query answers player 0 when nobody lives: ask for a live one.
    const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(muzzle));
    if (!pw) return false;
    KwVector target;
    ColliShapeWorldPos(pw, 0, &target);
    const float dx = target.x - muzzle->x, dy = target.y - muzzle->y, dz = target.z - muzzle->z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    Angle heading = work->rotation[1], pitch = 0;
    if (dist > 0.0f && std::isfinite(dist)) {
        const auto wanted = static_cast<Angle>(std::atan2(-dz, dx) * kKwAnglePerRadian);
        const int off = std::clamp(GetAngleDifference(wanted, work->rotation[1]), -0x800, 0x800);
        heading = work->rotation[1] + off;
        pitch = static_cast<Angle>(std::asin(std::clamp(dy / dist, -1.0f, 1.0f)) * kKwAnglePerRadian);
        pitch = std::clamp<Angle>(pitch, -0x1800, 0x1800);
    }
    const float speed = velocity[0];
    const float forward = speed * kwGetCosine(pitch);
    velocity[0] = forward * kwGetCosine(heading);
    velocity[1] = speed * kwGetSine(pitch);
    velocity[2] = -forward * kwGetSine(heading);
    return true;
}
