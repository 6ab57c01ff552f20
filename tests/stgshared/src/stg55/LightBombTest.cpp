// Light bombs: what a blast of each strength lights, how a second blast only
// feeds the burning bomb, how long a bomb burns, and the light it shines.
#include "src/stg55/LightBomb.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every test starts with no tasks and a zeroed LightBombState, so the first bomb lands in slot 3,
// the index the tests read directly.
class LightBombs : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        LightBombState = {};
        LightBombParent = nullptr;
        mask_ = kwLightTable().mask;
    }
    void TearDown() override {
        TaskFreeAll();
        // The tasks must be freed before this check, because the busy bits are only given back as
        // each bomb's destructor runs.
        EXPECT_EQ(LightBombState.busy, 0u) << "each bomb's destructor gives its slot back";
        LightBombState = {};
        kwLightTable().mask = mask_;
    }
    static void Blast(float x, float strength) {
        const KwVector at = {x, 0.0f, 0.0f};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        Stage55LightBombCreate(&at, &still, strength, 0.0f);
    }
    // Counts the task handles in the slot range, not the busy bits, so the tests can check both
    // records against each other.
    static int Burning() {
        int n = 0;
        for (int s = LightBombFirstSlot; s < LightBombFirstSlot + LightBombSlotCount; ++s)
            if (LightBombState.tasks[s]) ++n;
        return n;
    }
    std::uint32_t mask_ = 0;
};

TEST_F(LightBombs, OnlyABlastAboveStrengthOneLightsAndTheNextBlastsFeedTheBurningBomb) {
    // A blast is worth a tenth of its strength, and the test is strict: 1.0 gives 0.1, which is
    // not above 0.1, so no bomb is made. Strength 15 gives 1.5.
    Blast(0.0f, 1.0f);
    EXPECT_EQ(Burning(), 0) << "0.1 s must exceed 0.1";
    Blast(0.0f, 15.0f);
    ASSERT_EQ(Burning(), 1);
    Task* bomb = LightBombState.tasks[3];
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->work->subMode, 3) << "the first free slot";
    EXPECT_FLOAT_EQ(LightBombIntensity(bomb), 1.5f);
    EXPECT_EQ(LightBombState.busy, 1u << 3);
    // A blast far away still only feeds it, up to 2.0.
    Blast(90000.0f, 4.0f);
    // The distant blast adds its 0.4 to the 1.5 already burning, giving 1.9. The next one would
    // bring 3.4, so the cap LightBombMost holds it.
    EXPECT_EQ(Burning(), 1) << "no second light";
    EXPECT_FLOAT_EQ(LightBombIntensity(bomb), 1.9f);
    Blast(0.0f, 15.0f);
    EXPECT_FLOAT_EQ(LightBombIntensity(bomb), LightBombMost);
}

TEST_F(LightBombs, ABombOfTwoIsGoneAfterNinetyNineFramesAndFreesItsSlot) {
    Blast(0.0f, 20.0f);
    Task* bomb = LightBombState.tasks[3];
    ASSERT_NE(bomb, nullptr);
    // Strength 20 gives the full 2.0. The exec is called by hand, so a dying bomb stays readable
    // until TaskFree below, which is what empties the slot.
    for (int frame = 1; frame <= 98; ++frame) {
        bomb->exec(bomb);
        ASSERT_FALSE(TaskIsDying(bomb)) << frame;
        EXPECT_LE(bomb->work->scale.x, LightBombMost);
    }
    bomb->exec(bomb);
    EXPECT_TRUE(TaskIsDying(bomb)) << "frame 99";
    TaskFree(bomb);
    EXPECT_EQ(Burning(), 0);
    EXPECT_EQ(LightBombState.busy, 0u);
    // The slot lights again.
    Blast(0.0f, 20.0f);
    EXPECT_EQ(Burning(), 1);
}

TEST_F(LightBombs, TheLightIsASpotOverTheBlastWhoseConeWidensWithItsStrength) {
    const struct {
        float shown;
        float degrees;
    } cases[] = {{0.0f, 3.0f}, {1.0f, 28.0f}, {2.0f, 53.0f}};
    // The cone grows by 25 degrees per unit from a base of 3: a level of 2.0 gives 3 + 2 * 25 =
    // 53.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(LightBombConeDegrees(c.shown), c.degrees);

    Blast(10.0f, 20.0f);
    Task* bomb = LightBombState.tasks[3];
    ASSERT_NE(bomb, nullptr);
    // No exec has run, so the shown level is set by hand; 2.0 gives the 53 degree cone checked
    // below.
    bomb->work->scale.x = 2.0f;
    kwResetMatrixStack();
    bomb->display(bomb);
    const float* f = kwLightTable().records[3]->f;
    const float cosine = std::cos(53.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(f[KwLightRecord::kConeCos], cosine, 1e-5f);
    EXPECT_FLOAT_EQ(f[KwLightRecord::kAngleCoef], 0.0f) << "a spot light";
    // The cosine of 53 degrees is about 0.602, so this coefficient is about 1 / 0.398 = 2.51.
    EXPECT_NEAR(f[KwLightRecord::kAngleCoef + 2], 1.0f / (1.0f - cosine), 1e-3f);
    EXPECT_FLOAT_EQ(f[KwLightRecord::kDistCoef + 1], 0.0007142857f);
    EXPECT_FLOAT_EQ(f[KwLightRecord::kPosition + 1], 180.0f) << "180 above the blast";
    EXPECT_FLOAT_EQ(f[KwLightRecord::kPosition], 10.0f);
    // The level is capped before the blue share is taken: 2.0 becomes 1.0 and then 0.9, where 0.9
    // of the uncapped level would be 1.8.
    EXPECT_NEAR(f[KwLightRecord::kColour], 0.9f, 1.0f / 255.0f) << "blue: 0.9 of the level";
    EXPECT_NEAR(f[KwLightRecord::kColour + 2], 1.0f, 1.0f / 255.0f) << "red: the level, at most 1";
    EXPECT_NE(kwLightTable().mask & (1u << 3), 0u);
    TaskFree(bomb);
    EXPECT_EQ(kwLightTable().mask & (1u << 3), 0u) << "the destructor switches the light off";
}

} // namespace
