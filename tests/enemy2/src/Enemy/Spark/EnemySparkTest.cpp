/*
 * Checks the bursts of sparks made by SparkCreate. Colour and lifetime depend on a spark's place
 * in its burst, while start position and velocity are scattered with the game's random generator.
 * The tests therefore check scattered values by range, seed the generator to count its draws, or
 * overwrite the velocity before measuring the fall.
 */
#include "src/Enemy/Spark/EnemySpark.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <set>

namespace {

using weapontest::WeaponTest;
using EnemySparkTest = WeaponTest;

const float SparkAt[3] = {10.0f, 20.0f, 30.0f};

TEST_F(EnemySparkTest, ABurstColoursAndTimesItsSparksByPlace) {
    const float v[3] = {1.0f, 0.0f, 0.0f};
    // Without a given velocity the sparks live 30 frames longer, 42 instead of 12 for the first,
    // and none starts downwards.
    for (const float* velocity : {static_cast<const float*>(nullptr), v}) {
        Reset();
        SparkCreate(4, SparkAt, velocity);
        auto sparks = Tasks(SparkExecute);
        ASSERT_EQ(sparks.size(), 4u);
        const std::uint32_t colours[4] = {0xFFE03000u, 0xFFFF6010u, 0xFFE03000u, 0xFFA04030u};
        const int frames[4] = {12, 15, 12, 18};
        for (int i = 0; i < 4; ++i) {
            const EnemySparkRecord* s = EnemySparkOf(sparks[i]);
            EXPECT_EQ(s->colour, colours[i]);
            EXPECT_EQ(s->framesLeft, frames[i] + (velocity ? 0 : 30));
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(s->position[k] - SparkAt[k]), 0.25f);
            if (!velocity) {
                EXPECT_GE(s->velocity[1], 0.0f);
            }
            if (velocity) {
                EXPECT_NEAR(s->velocity[0], 1.0f, 0.75f);
            }
            EXPECT_STREQ(sparks[i]->name, "SparkExecute");
        }
    }
    Reset();
    // A count of zero or below makes nothing.
    SparkCreate(0, SparkAt, nullptr);
    SparkCreate(-3, SparkAt, nullptr);
    EXPECT_TRUE(Tasks(SparkExecute).empty());
}

TEST_F(EnemySparkTest, EachSparkTakesSixDrawsAndTwoBurstsDiffer) {
    GameRandSeed(7);
    SparkCreate(1, SparkAt, nullptr);
    const int next = GameRand();
    GameRandSeed(7);
    for (int i = 0; i < 6; ++i) GameRand();
    // After one spark the next number is the seventh of the seed. Another draw in SparkCreate
    // would shift every later random value.
    EXPECT_EQ(GameRand(), next);
    SparkCreate(1, SparkAt, nullptr);
    auto sparks = Tasks(SparkExecute);
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_NE(EnemySparkOf(sparks[0])->position[0], EnemySparkOf(sparks[1])->position[0]);
}

TEST_F(EnemySparkTest, ASparkFallsLivesItsFramesAndFreezesWithTime) {
    const float v[3] = {0.0f, 0.0f, 0.0f};
    SparkCreate(1, SparkAt, v);  // 12 frames
    Task* t = Tasks(SparkExecute).at(0);
    EnemySparkRecord* s = EnemySparkOf(t);
    // Removes the random scatter so that only gravity is left to measure.
    s->velocity[0] = s->velocity[1] = s->velocity[2] = 0.0f;
    const float y0 = s->position[1];
    GameFreeze = 1;
    Step(5);
    EXPECT_EQ(s->framesLeft, 12);
    GameFreeze = 0;
    Step(2);
    EXPECT_FLOAT_EQ(s->velocity[1], -0.04f);
    // The spark moves before gravity adds its 0.02: step 1 moves it 0, step 2 moves it 0.02. The
    // other order would give 0.06.
    EXPECT_FLOAT_EQ(s->position[1], y0 - 0.02f);
    // With the two steps above this makes 12, its whole life; the next step frees it.
    Step(10);
    EXPECT_EQ(Tasks(SparkExecute).size(), 1u);
    Step();
    EXPECT_TRUE(Tasks(SparkExecute).empty());
}

} // namespace
