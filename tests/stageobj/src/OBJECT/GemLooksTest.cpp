// The sparkle particle, the gem looks' facet, glint and bobbing values, and
// the gem-found sign's growth, turn and burst.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

// Calls the particle, look and sign functions directly instead of running world frames, so the
// counts below are counts of calls. Each test starts from an emptied world, a fresh particle core
// and the default gem style. The style and the frame counter are globals, so the tear-down puts
// both back before the next test reads them.
class GemLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        ParticleCoreCreate();
        GemStyleReset();
    }
    void TearDown() override {
        GemStyleReset();
        GameFrameCount = 0;
        ResetWorld();
    }
};

TEST_F(GemLooksTest, SparkleFallsSlowlyAndFadesOnItsLastFrame) {
    const KwVector at = {0, 10, 0}, still = {0, 0, 0};
    Particle* p = SparklePtclCreate(&at, &still, 1.5f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frame, 0.0f);
    // Angles count 65536 to the turn: 10 degrees is 1820.4, rounded up to 1821, and 92 is just
    // over half a degree.
    EXPECT_LE(std::abs(p->angle), 1821) << "a roll of -10 to +10 degrees";
    EXPECT_LE(std::abs(p->rollSpeed), 92);
    // The speeds follow v * 0.98 - 0.01: -0.01 * 0.98 - 0.01 = -0.0198, then -0.0198 * 0.98 - 0.01
    // = -0.029404.
    const float expected[3] = {-0.01f, -0.0198f, -0.029404f};
    for (float y : expected) {
        ASSERT_EQ(SparkleKind.update(&SparkleKind, p), 1);
        EXPECT_NEAR(p->velocity.y, y, 1e-6f);
    }
    int updates = 3;
    while (SparkleKind.update(&SparkleKind, p) == 1 && updates < 200) ++updates;
    EXPECT_GT(updates, 40) << "steps through four frames first";
    EXPECT_LT(updates, 60);
    EXPECT_EQ(p->frame, 3.0f) << "holds the last texture while it fades";
}

TEST_F(GemLooksTest, FacetSparkleByViewAxis) {
    struct Case {
        float x;
        int facet;
        float strength;
    };
    // The range -1 to 1 splits into three facets 2/3 wide, each brightest 0.2 past its left edge:
    // -1 + 0.2 = -0.8. A facet of -1 marks a border where rounding may pick either neighbour, so
    // only the strength is compared.
    const Case cases[] = {
        {-0.8f, 0, 1.0f}, {-0.4f / 3.0f, 1, 1.0f}, {1.6f / 3.0f, 2, 1.0f},  // brightest
        {-1.0f, 0, 0.0f}, {-1.0f / 3.0f, -1, 0.0f}, {1.0f / 3.0f, -1, 0.0f}, {1.0f, 2, 0.0f},  // dark, between two
    };
    for (const Case& c : cases) {
        float k = -1.0f;
        const float z = std::sqrt(std::max(0.0f, 1.0f - c.x * c.x));
        const int facet = GemFacetOf({c.x, 0.3f, z}, &k);
        if (c.facet >= 0) {
            EXPECT_EQ(facet, c.facet) << c.x;
        }
        EXPECT_NEAR(k, c.strength, 2e-3f) << c.x;
    }
    float k = 0.0f;
    EXPECT_EQ(GemFacetOf({0, 1, 0}, &k), 1) << "straight up looks along z";
    EXPECT_NEAR(k, 0.5f / 0.7f, 1e-5f);
}

TEST_F(GemLooksTest, GlintAndBobbing) {
    // The values fit a cycle of 30 frames that reaches 1 at frame 4 and then follows (30 - frame)
    // / 24. Frame 5 gives 25 / 24, slightly above 1, and frame 59 counts as frame 29.
    EXPECT_FLOAT_EQ(GemGlintStrength(0), 0.0f);
    EXPECT_FLOAT_EQ(GemGlintStrength(4), 1.0f);
    EXPECT_FLOAT_EQ(GemGlintStrength(5), 25.0f / 24.0f);
    EXPECT_FLOAT_EQ(GemGlintStrength(29 + 30), 1.0f / 24.0f);

    GameFrameCount = 1;
    GemStyle.bobAmplitude = 2.0f;
    GemStyle.bobSpeed = 0;
    EXPECT_EQ(GemBobOffset(), 0.0f) << "no speed, no bobbing";
    // A quarter turn per frame at frame 1 puts the sine at 1, so the offset equals the amplitude.
    GemStyle.bobSpeed = 0x4000;
    EXPECT_NEAR(GemBobOffset(), 2.0f, 1e-5f);
    GemStyleReset();
    EXPECT_EQ(GemStyle.spinStep, 768);
    EXPECT_EQ(GemStyle.models[2], GemDefaultModel());
}

TEST_F(GemLooksTest, SignGrowsTurnsThenBursts) {
    Task* player = Player(0, {0, 0, 0});
    EXPECT_EQ(GemGetSignSpawn(2, 0), nullptr) << "only players 0 and 1";
    Task* sign = GemGetSignSpawn(0, 2);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->userData.word, 2);
    int frames = 0, grownAt = -1;
    const int before = ParticleLiveCount();
    while (!TaskIsDying(sign) && frames < 400) {
        GemGetSign(sign);
        ++frames;
        if (grownAt < 0 && sign->work->scale.x >= 1.2f - 1e-5f) grownAt = sign->work->timer;
        if (sign->work->timer == 120) {
            EXPECT_NEAR(sign->work->scale.x, 1.2f, 1e-5f) << "held at 1.2 while turning slowly";
            EXPECT_EQ(sign->work->rotation[1], 120 * 0x5B);
        }
    }
    EXPECT_EQ(grownAt, 12);
    EXPECT_GE(frames, 1 + 120 + 28);
    EXPECT_LE(frames, 1 + 120 + 30);
    EXPECT_GT(sign->work->scale.x, 4.0f);
    EXPECT_GE(ParticleLiveCount() - before, 8) << "bursts into sparkles";
    EXPECT_GT(sign->work->position.y, player->work->position.y);

    // Without the player's record the sign ends without a burst.
    Task* lost = GemGetSignSpawn(0, 0);
    // This call still finds the player, so the loss comes in mid-life.
    GemGetSign(lost);
    TaskFree(player);
    const int live = ParticleLiveCount();
    GemGetSign(lost);
    EXPECT_TRUE(TaskIsDying(lost));
    EXPECT_EQ(ParticleLiveCount(), live);
}

} // namespace
