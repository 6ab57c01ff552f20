// STAND-IN until the enemies' land probe lands (enemies I): the probe and its
// three responses only set the flags the walker shots read: 0x40 a ceiling
// within the up extent, 0x80 a floor within the down extent, 0x100 a wall
// within the side extent. Nothing is moved.
#include "src/OBJECT/WalkerFx.h"

#include "src/land/Land.h"

#include <cmath>

namespace {
GroundQuery WalkerProbeQuery = {};
}

void EnemyLandProbe(TaskWork* work, WalkerLandProbe* probe) {
    if (!work || !probe) return;
    probe->flags = 0;
    WalkerProbeQuery = {};
    WalkerProbeQuery.point = probe->position;
    LandRaySixDir(&WalkerProbeQuery);
}

void EnemyHitCeiling(WalkerLandProbe* probe, TaskWork*) {
    const LandSurfaceHit& up = WalkerProbeQuery.side[GroundPlusY];
    if (probe && up.hit && up.coordinate - probe->position.y <= probe->up) probe->flags |= 0x40;
}

void EnemyHitFloor(WalkerLandProbe* probe, TaskWork*) {
    const LandSurfaceHit& down = WalkerProbeQuery.side[GroundMinusY];
    if (probe && down.hit && down.coordinate - probe->position.y >= probe->down) probe->flags |= 0x80;
}

void EnemyHitWall(WalkerLandProbe* probe, TaskWork*) {
    if (!probe) return;
    const float at[6] = {probe->position.x, probe->position.x, 0.0f, 0.0f, probe->position.z, probe->position.z};
    for (int side : {GroundMinusX, GroundPlusX, GroundMinusZ, GroundPlusZ}) {
        const LandSurfaceHit& hit = WalkerProbeQuery.side[side];
        if (hit.hit && std::fabs(hit.coordinate - at[side]) <= probe->side) probe->flags |= 0x100;
    }
}
