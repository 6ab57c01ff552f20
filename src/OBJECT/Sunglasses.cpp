// What the treasure hunter's sunglasses show: the objects that exist only for
// a player wearing them (rings, item boxes, springs, search boxes) are drawn
// on such a player's screen and touched, by distance, only by such players.
#include "src/OBJECT/ObjectFramework.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/player/PlayerCore.h"

#include <cmath>

bool SunglassesWorn(int player) { return player >= 0 && player < 8 && (SunglassesMask & (1u << player)); }

bool SunglassesOnScreen() { return SunglassesWorn(CameraCurrentScreen); }

int SunglassesToucher(const KwVector& at, float reach) {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw || !pw->collision || !pw->collision->shapes || !SunglassesWorn(p)) continue;
        KwVector centre;
        ColliShapeWorldPos(pw, &pw->collision->shapes[0], &centre);
        const float dx = centre.x - at.x, dy = centre.y - at.y, dz = centre.z - at.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < reach) return p;
    }
    return -1;
}
