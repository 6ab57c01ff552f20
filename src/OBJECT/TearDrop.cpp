// The tear drop rides the splash drop's particle kind: a small blue-white
// drop with gravity, started sideways and a little downward.
#include "src/OBJECT/TearDrop.h"

#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameRand.h"

#include <cmath>

void TearDropPtclCreate(const KwVector* position, int heading) {
    if (!position) return;
    const float r = static_cast<float>(GameRand()) / 32768.0f;
    const float side = (80.0f * r - 40.0f) * 182.04444f;
    const float a = static_cast<float>((heading + static_cast<int>(side)) & 0xFFFF) * (6.2831853f / 65536.0f);
    const KwVector velocity = {std::sin(a) * 0.05f, -0.02f, std::cos(a) * 0.05f};
    SplashDropCreate(position, &velocity, 0.3f);
}
