// The built-in effect models as program data: the shield bubbles, the
// invincibility ball and sparkle, the flash and prominence quads, the two
// crash stars, the three kick-ups, the three muzzle flashes, the splash
// column and the water ripple. Small single-colour shapes of the roles'
// sizes, built once on first use.
#include "src/OBJECT/EffectCommon.h"

#include "src/OBJECT/GcColourModel.h"

#include <cmath>

namespace {

GcColourModel EffectModelData[EffectModelCount];
bool EffectModelsBuilt = false;

// A ball of eight faces around the origin, each face its own strip.
void EffectBall(GcColourModel& d, float radius, std::uint32_t rgba) {
    d.positions = {0, radius, 0, radius, 0, 0, 0, 0, radius, -radius, 0, 0, 0, 0, -radius, 0, -radius, 0};
    d.colours = {rgba};
    std::vector<std::vector<std::uint8_t>> faces;
    for (std::uint8_t k = 0; k < 4; ++k) {
        const auto a = static_cast<std::uint8_t>(1 + k), b = static_cast<std::uint8_t>(1 + (k + 1) % 4);
        faces.push_back({0, b, a});
        faces.push_back({5, a, b});
    }
    d.Finish(true, radius, faces);
}

// A flat square in the x-y plane, both faces.
void EffectQuad(GcColourModel& d, float half, std::uint32_t rgba) {
    d.positions = {-half, half, 0, -half, -half, 0, half, half, 0, half, -half, 0};
    d.colours = {rgba};
    d.Finish(true, half * 1.4142f, {{0, 1, 2, 3}, {1, 0, 3, 2}});
}

// A flat five-pointed star in the x-y plane, both faces.
void EffectStar(GcColourModel& d, float outer, std::uint32_t rgba) {
    d.positions = {0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2831853f * i / 10.0f;
        const float r = (i & 1) ? 0.45f * outer : outer;
        d.positions.insert(d.positions.end(), {r * std::sin(a), r * std::cos(a), 0.0f});
    }
    d.colours = {rgba};
    std::vector<std::vector<std::uint8_t>> faces;
    for (std::uint8_t i = 0; i < 10; ++i) {
        const auto a = static_cast<std::uint8_t>(1 + i), b = static_cast<std::uint8_t>(1 + (i + 1) % 10);
        faces.push_back({0, a, b});
        faces.push_back({0, b, a});
    }
    d.Finish(true, outer, faces);
}

// A narrow cone along +z (a muzzle flash or a kick-up), both faces.
void EffectCone(GcColourModel& d, float length, float half, std::uint32_t rgba) {
    d.positions = {0, 0, 0, -half, 0, length, half, 0, length, 0, -half, length, 0, half, length};
    d.colours = {rgba};
    d.Finish(true, length, {{0, 1, 2}, {0, 2, 1}, {0, 3, 4}, {0, 4, 3}});
}

// An open tube of radius 1 from y 0 to 1 (the splash column, scaled by its
// size and height), both faces.
void EffectTube(GcColourModel& d, int segments, std::uint32_t rgba) {
    std::vector<std::uint8_t> outside, inside;
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        d.positions.insert(d.positions.end(), {std::cos(a), 0.0f, std::sin(a), std::cos(a), 1.0f, std::sin(a)});
        const auto lo = static_cast<std::uint8_t>(2 * i), hi = static_cast<std::uint8_t>(2 * i + 1);
        outside.insert(outside.end(), {lo, hi});
        inside.insert(inside.end(), {hi, lo});
    }
    d.colours = {rgba};
    d.Finish(true, 1.5f, {outside, inside});
}

// A flat ring of radius 1 in the x-z plane (the water ripple), both faces.
void EffectFlatRing(GcColourModel& d, int segments, float inner, std::uint32_t rgba) {
    std::vector<std::uint8_t> up, down;
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        d.positions.insert(d.positions.end(), {std::cos(a), 0.0f, std::sin(a), inner * std::cos(a), 0.0f, inner * std::sin(a)});
        const auto o = static_cast<std::uint8_t>(2 * i), n = static_cast<std::uint8_t>(2 * i + 1);
        up.insert(up.end(), {n, o});
        down.insert(down.end(), {o, n});
    }
    d.colours = {rgba};
    d.Finish(true, 1.0f, {up, down});
}

void EffectModelsBuild() {
    if (EffectModelsBuilt) return;
    EffectModelsBuilt = true;
    GcColourModel* d = EffectModelData;
    EffectBall(d[EffectModelShield], 5.0f, 0x60A0FF60u);
    EffectBall(d[EffectModelThunderShield], 5.0f, 0xFFF06070u);
    EffectBall(d[EffectModelInvincibleBall], 5.0f, 0xFFFFFF50u);
    EffectQuad(d[EffectModelInvincibleSparkle], 1.0f, 0xFFFFE0C0u);
    EffectQuad(d[EffectModelFlashQuad], 4.0f, 0xFFFFC0A0u);
    EffectQuad(d[EffectModelProminenceQuad], 2.0f, 0xFFA060C0u);
    EffectStar(d[EffectModelCrashStar0], 1.5f, 0xFFE040FFu);
    EffectStar(d[EffectModelCrashStar1], 1.5f, 0xFFFFA0FFu);
    for (int k = 0; k < 3; ++k) EffectCone(d[EffectModelKickUp0 + k], 2.0f + k, 0.6f, 0xC0B0A0C0u);
    for (int k = 0; k < 3; ++k) EffectCone(d[EffectModelGunfire0 + k], 3.0f + k, 1.0f, 0xFFE080E0u);
    EffectTube(d[EffectModelSplashColumn], 12, 0xD0E8FFFFu);
    EffectFlatRing(d[EffectModelRipple], 24, 0.85f, 0xE0F0FFFFu);
}

} // namespace

KwGcModel* EffectModel(int which) {
    if (which < 0 || which >= EffectModelCount) return nullptr;
    EffectModelsBuild();
    return &EffectModelData[which].model;
}
