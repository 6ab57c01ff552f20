// The random point about the origin: its length by the mode, its three draws
// in their order, its turn about X first and then about Z.
#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameRand.h"
#include "src/stg18_Saltmere/RandomSpherePoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float Length(const KwVector& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

TEST(RandomSpherePoint, TheModeChoosesBetweenAFilledBallAndAShell) {
    const struct {
        float range;
        std::uint8_t mode;
        float least, most;
    } cases[] = {
        {100.0f, 1, 95.0f, 100.0f}, // near the surface, as re-seeded debris
        {100.0f, 9, 95.0f, 100.0f}, // any mode but 0 is the shell
        {40.0f, 0, 0.0f, 40.0f},
        {99.5f, 1, 94.5f, 99.5f},
    };
    GameRandSeed(12345);
    for (const auto& c : cases) {
        for (int i = 0; i < 200; ++i) {
            KwVector p{};
            RandomSpherePoint(&p, c.range, c.mode);
            const float l = Length(p);
            EXPECT_GE(l, c.least - 1e-3f) << c.range << " mode " << int(c.mode);
            EXPECT_LE(l, c.most + 1e-3f) << c.range << " mode " << int(c.mode);
        }
    }
}

TEST(RandomSpherePoint, LengthThenTwoAnglesTurnedAboutXFirst) {
    for (std::uint32_t seed : {1u, 77u, 4242u, 0xBEEFu}) {
        GameRandSeed(seed);
        const float r0 = static_cast<float>(GameRand()) / 32768.0f;
        GameRand(); // a
        const float rb = static_cast<float>(GameRand()) / 32768.0f;
        const auto b = static_cast<std::int32_t>(rb * 360.0f * 182.04445f);
        GameRandSeed(seed);
        KwVector p{};
        RandomSpherePoint(&p, 50.0f, 0);
        const float l = r0 * 50.0f;
        EXPECT_NEAR(Length(p), l, 1e-3f) << "the first draw is the length";
        // Turned about X by b, (0, L, 0) leaves the XY plane by L sin b; the turn
        // about Z afterwards keeps that height.
        const double angle = b * 6.283185307179586 / 65536.0;
        EXPECT_NEAR(std::fabs(p.z), std::fabs(l * std::sin(angle)), 0.05) << seed;
        EXPECT_NEAR(std::hypot(p.x, p.y), std::fabs(l * std::cos(angle)), 0.05) << seed;
    }
}

TEST(RandomSpherePoint, NoOutputIsLeftAlone) { RandomSpherePoint(nullptr, 1.0f, 0); }

} // namespace
