// Stage 55's own pieces: the sky's animated texture and the flash counter.
#include "src/stg55/Stage55.h"

#include "src/OBJECT/StageGimmicks.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage55Sky, TheTextureStepsThroughOneToThirteenEveryTwoFrames) {
    const struct {
        std::uint32_t frame;
        std::uint16_t texture;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {24, 13}, {25, 13}, {26, 1}, {52, 1}};
    for (const auto& c : cases) EXPECT_EQ(Stage55SkyTexture(c.frame), c.texture) << c.frame;
}

TEST(Stage55Frame, TheFlashCounterReadsZeroAfterEveryFrame) {
    ExplosionShakeCount = 7;
    EXPECT_EQ(Stage55FlashCountClear(), 0);
    EXPECT_EQ(ExplosionShakeCount, 0u);
}

} // namespace
