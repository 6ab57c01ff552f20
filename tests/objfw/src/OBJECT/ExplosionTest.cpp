/*
 * Spawns dust, bomb and clod particles and checks where they start, how they move, how long they
 * live and when a spawn calls the light hook. Each test begins with no tasks, a fixed random seed,
 * an empty matrix stack and a new particle core. Running task level 1 once sets up the pool, and
 * running it again moves the particles on by one update. Results are read from the lists of active
 * kinds or from the live count. Several tests also check that a spawner leaves the matrix stack at
 * depth 0, since that stack is shared by all of them.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        GameFreeze = 0;
        // A fixed seed makes the random start frames repeat from run to run. The life ranges
        // checked in LivesByRule hold for whichever start is drawn.
        GameRandSeed(1234);
        kwResetMatrixStack();
        ParticleCoreCreate();
        TaskRunLevel(1);  // the pool
    }
    void TearDown() override {
        ParticleCoreDelete();
        TaskFreeAll();
        MemDeferredRelease(1);
        // The hook is a global, so one left set would still be called by bombs spawned in later
        // tests.
        LightBombHook = nullptr;
    }
    // The live particles of a kind, oldest first.
    static std::vector<Particle*> Of(const Particle* any) {
        // The result is empty when the particle is null or no longer in an active list. New
        // particles go to the head of a list, so inserting each one at the front of the vector
        // restores the spawn order.
        std::vector<Particle*> out;
        for (ParticleKind* k = ParticleActiveKinds(); k; k = k->next)
            for (Particle* p = k->particles; p; p = p->next)
                if (p == any) {
                    for (Particle* q = k->particles; q; q = q->next) out.insert(out.begin(), q);
                    return out;
                }
        return out;
    }
    static ParticleKind* KindOf(const Particle* p) {
        for (ParticleKind* k = ParticleActiveKinds(); k; k = k->next)
            for (Particle* q = k->particles; q; q = q->next)
                if (q == p) return k;
        return nullptr;
    }
    static int Live(const Particle* p) { return KindOf(p) ? 1 : 0; }
};

// Degrees of a puff around the centre, 0 .. 360, in the y turn's sense.
float Heading(const KwVector& p, const KwVector& c) {
    float d = std::atan2(p.x - c.x, p.z - c.z) * 57.29578f;
    // atan2 gives -180 to 180, so negative headings move up by 360. The half degree of slack keeps
    // a puff at 0 that rounds to -0.01 from turning into 359.99 and missing its expected 0.
    if (d < -0.5f) d += 360.0f;
    return d;
}

// Each puff turns further from the one before it, puff k by k x 360 / count. With 8 puffs the
// steps are 0, 45, 90, 135, 180 and so on, which add up to 0, 45, 135, 270, then 450, which is 90.
// With 3 the last stands at 120 + 240 = 360, back on the first.
TEST_F(EffectsTest, PuffRingTurnsAddUp) {
    struct Case {
        int count;
        std::vector<float> degrees;
    };
    const Case cases[] = {
        {8, {0, 45, 135, 270, 90, 315, 225, 180}},
        {3, {0, 120, 0}},  // the third puff falls on the first
        {1, {0}},
    };
    const KwVector centre = {10, 0, -5}, still = {0, 0, 0};
    for (const Case& c : cases) {
        ParticleFreeAll();
        DustPtclPuffRing(&centre, &still, 4.0f, 1.0f, c.count);
        // Only this case's puffs are alive here, so the head of the first active kind is enough to
        // find them all. It is null if nothing was spawned, and the size check then fails rather
        // than the test crashing.
        Particle* any = ParticleActiveKinds() ? ParticleActiveKinds()->particles : nullptr;
        const std::vector<Particle*> puffs = Of(any);
        ASSERT_EQ(puffs.size(), c.degrees.size()) << c.count;
        for (std::size_t k = 0; k < puffs.size(); ++k) {
            EXPECT_NEAR(Heading(puffs[k]->position, centre), c.degrees[k], 0.5f) << c.count << " puff " << k;
            // Outward and up: 0.05 x size out, 0.03 x size up.
            EXPECT_NEAR(puffs[k]->velocity.y, 0.03f, 1e-5f);
            EXPECT_NEAR(std::hypot(puffs[k]->velocity.x, puffs[k]->velocity.z), 0.05f, 1e-5f);
        }
        EXPECT_EQ(kwGetMatrixStackDepth(), 0) << "the matrix level is given back";
    }
}

// Zero and negative counts must leave both the pool and the matrix stack as they were, whichever
// position the count has among the arguments.
TEST_F(EffectsTest, CountsBelowOneMakeNothing) {
    const KwVector c = {0, 0, 0}, v = {0, 0, 0};
    DustPtclPuffRing(&c, &v, 1.0f, 1.0f, 0);
    DustPtclCircle(&c, 1.0f, 1.0f, 0);
    DustPtclCircle(&c, 1.0f, 1.0f, -3);
    DustPtclRingBrown(0, &c, &v, 1.0f, 1.0f);
    DustPtclRingDark(0, &c, &v, 1.0f, 1.0f);
    DustPtclSinkRing(&c, &v, 1.0f, 1.0f, 0);
    const Angle none[3] = {0, 0, 0};
    DustPtclBoxRing(&c, 5.0f, 5.0f, none, 1.0f, 0.0f, 1.0f);  // density 0: no spacing
    EXPECT_EQ(ParticleLiveCount(), 0);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(EffectsTest, SpawnerCountsOfTheMultiSpawners) {
    const KwVector c = {0, 0, 0}, v = {0, 0, 0};
    struct Case {
        const char* what;
        // The spawners take different arguments, so each is wrapped in a lambda without captures,
        // which converts to this one pointer type.
        void (*spawn)(const KwVector*, const KwVector*);
        int puffs;
    };
    const Case cases[] = {
        {"box 10 x 5, density 1", [](const KwVector* at, const KwVector*) {
             const Angle a[3] = {0, 0, 0};
             DustPtclBoxRing(at, 10.0f, 5.0f, a, 1.0f, 1.0f, 0.5f);
         }, 6},
        {"circle of six", [](const KwVector* at, const KwVector*) { DustPtclCircle6(at, 3.0f, 1.0f); }, 6},
        {"circle of five", [](const KwVector* at, const KwVector*) { DustPtclCircle(at, 3.0f, 1.0f, 5); }, 5},
        {"brown ring", [](const KwVector* at, const KwVector* u) { DustPtclRingBrown(7, at, u, 1.1f, 2.1f); }, 7},
        {"sink ring", [](const KwVector* at, const KwVector* u) { DustPtclSinkRing(at, u, 1.1f, 2.1f, 10); }, 10},
        {"burst", [](const KwVector* at, const KwVector*) { DustPtclBurst(at, 2.0f, 1.0f, 1.0f); }, 1},
    };
    for (const Case& k : cases) {
        ParticleFreeAll();
        k.spawn(&c, &v);
        EXPECT_EQ(ParticleLiveCount(), k.puffs) << k.what;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0) << k.what;
    }
}

TEST_F(EffectsTest, BoxPuffsMoveOutwardAtTheSpeed) {
    const KwVector c = {0, 5, 0};
    const Angle turn[3] = {0, 0x4000, 0};  // a quarter turn about y
    DustPtclBoxRing(&c, 10.0f, 5.0f, turn, 1.0f, 1.0f, 0.5f);
    for (ParticleKind* k = ParticleActiveKinds(); k; k = k->next)
        for (Particle* p = k->particles; p; p = p->next) {
            const KwVector out = {p->position.x - c.x, p->position.y - c.y, p->position.z - c.z};
            const float l = std::sqrt(out.x * out.x + out.z * out.z);
            EXPECT_NEAR(std::hypot(p->velocity.x, p->velocity.z), 0.5f, 1e-4f);
            // The dot product divided by the distance is the part of the velocity that points away
            // from the centre. It equals the full speed of 0.5 only if the puff has no sideways
            // motion, and this must hold with the box turned too.
            EXPECT_NEAR((out.x * p->velocity.x + out.z * p->velocity.z) / l, 0.5f, 1e-4f) << "straight out";
        }
}

TEST_F(EffectsTest, LivesByRule) {
    const KwVector at = {0, 0, 0}, still = {0, 0, 0};
    struct Case {
        const char* what;
        Particle* (*spawn)(const KwVector*, const KwVector*, float);
        // The bounds come from the random start frame. A bomb starting at 0 needs 12 / 0.3 = 40
        // updates, and one starting at 1 needs 11 / 0.3, rounded up to 37. A clod needs 60 updates
        // from 0 and 0.8 x 60 = 48 from 0.2.
        int fewest, most;  // updates a particle lives
    };
    const Case cases[] = {
        // Plain: 12 textures at 0.3 a step from a start of 0 .. 1.
        {"bomb", BombPtclCreate, 37, 40},
        // Fade-out: 8 textures at 0.11, then eight halvings of the alpha.
        {"dust", DustPtclCreate, 63 + 8, 73 + 8},
        // Frame 0 .. 0.2 at 1/60 a step through one texture.
        {"clod", TsuchiPtclCreate, 48, 60},
    };
    for (const Case& c : cases) {
        ParticleFreeAll();
        Particle* p = c.spawn(&at, &still, 1.0f);
        ASSERT_NE(p, nullptr) << c.what;
        int updates = 0;
        // The cap of 500 makes a particle that never dies fail the upper bound instead of hanging
        // the run.
        while (ParticleLiveCount() > 0 && updates < 500) {
            TaskRunLevel(1);
            ++updates;
        }
        EXPECT_GE(updates, c.fewest) << c.what;
        EXPECT_LE(updates, c.most) << c.what;
    }
}

TEST_F(EffectsTest, FadeOutHoldsTheLastTextureWhileTheAlphaHalves) {
    const KwVector at = {0, 0, 0}, still = {0, 0, 0};
    Particle* p = DustPtclCreate(&at, &still, 1.0f);
    ASSERT_NE(p, nullptr);
    // 7.95 + 0.11 = 8.06 passes the end, so the frame is held at 7 and the same update already
    // halves the alpha from 0xFF to 0x7F.
    p->frame = 7.95f;  // the next step passes the eighth texture
    TaskRunLevel(1);
    ASSERT_EQ(ParticleLiveCount(), 1);
    EXPECT_EQ(p->frame, 7.0f);
    EXPECT_EQ(p->colour >> 24, 0x7Fu);
    int more = 0;
    while (ParticleLiveCount() > 0) {
        TaskRunLevel(1);
        ++more;
    }
    // From 0x7F the alpha goes 63, 31, 15, 7, 3, 1, 0, and the particle is freed on reaching 0.
    EXPECT_EQ(more, 7) << "eight halvings from 0xFF in all";
}

TEST_F(EffectsTest, ClodsFallFasterAndShrink) {
    const KwVector at = {0, 10, 0}, still = {0, 0, 0};
    Particle* p = TsuchiPtclCreate(&at, &still, 1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(p->frame, 0.2f);
    EXPECT_EQ(p->colour, 0xFF4C7F7Fu);
    TaskRunLevel(1);
    const float first = p->velocity.y;
    TaskRunLevel(1);
    EXPECT_NEAR(first, -0.12f, 1e-6f);
    EXPECT_LT(p->velocity.y, first);
    // Two updates have run by now, and together they take 0.002 off the starting size of 1.
    EXPECT_NEAR(p->size, 0.998f, 1e-6f);
}

TEST_F(EffectsTest, OnlyBombsCallTheLightHookAndOnlyWhenSpawned) {
    // A lambda without captures can still reach static locals. They outlive the test body, so the
    // counter is set to 0 before use.
    static int calls;
    static float size;
    calls = 0;
    LightBombHook = [](const KwVector*, const KwVector*, float s, float) {
        ++calls;
        size = s;
    };
    const KwVector at = {0, 0, 0}, still = {0, 0, 0};
    BombPtclCreate(&at, &still, 3.0f);
    BombPtclCreateDepth(&at, &still, 4.0f, 2.0f);
    BombPtclCreateFast(&at, &still, 5.0f, 2.0f);
    DustPtclCreate(&at, &still, 6.0f);
    EXPECT_EQ(calls, 3);
    // The last bomb had size 5, so the dust spawned after it with size 6 did not reach the hook.
    EXPECT_EQ(size, 5.0f);
    ParticleCoreDelete();
    EXPECT_EQ(BombPtclCreate(&at, &still, 3.0f), nullptr);
    EXPECT_EQ(calls, 3) << "no particle: no hook call";
}

// Fractions are cut toward zero, then the low 16 bits are read as signed: 65535.9 becomes 65535,
// which is -1, and 32768 becomes -32768. Values too large for a 64-bit integer, and NaN, give 0.
TEST_F(EffectsTest, AngleUnitsKeepTheLowBits) {
    struct Case {
        double units;
        Angle angle;
    };
    const Case cases[] = {{-7281.9, -7281}, {65535.9, -1}, {65536.0 * 3 + 5, 5}, {1e12, static_cast<std::int16_t>(1000000000000LL & 0xFFFF)},
                          {-1e30, 0}, {std::nan(""), 0}, {32768.0, -32768}};
    for (const Case& c : cases) EXPECT_EQ(AngleFromUnits(c.units), c.angle) << c.units;
    // -40 x 65536 / 360 is -7281.8, cut to -7281.
    EXPECT_EQ(AngleFromDegrees(-40.0), -7281);
}

}  // namespace
