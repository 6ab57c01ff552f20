#include "src/Enemy/orpel/Orpel.h"

#include "src/Enemy/EnemyModels.h"

#include <gtest/gtest.h>

namespace {

// The u and v words of the first vertex of the first strip of a textured ball.
std::pair<int, int> FirstUv(const EnemyChunkModel& m) {
    // Texture chunk (2 words), strip chunk header (3), strip count, then index, u, v.
    return {m.polygons[2 + 3 + 2], m.polygons[2 + 3 + 3]};
}

TEST(OrpelUvScroll, ItMovesEveryVertexBySpeedTimesFrameOrByAnOffsetAndBackAtZero) {
    EnemyChunkModel ball;
    EnemyBallModelBuild(ball, 4.0f, 3, 4, true);
    const auto rest = FirstUv(ball);
    OrpelUvScroll s;
    OrpelUvScrollBuild(s, &ball.model, 3, -2, 2);
    ASSERT_FALSE(s.keys.empty());
    struct Case {
        std::uint32_t time;
        int du, dv;
    };
    // Frame = time / step; the scroll wraps every 512 frames.
    const Case cases[] = {{0, 0, 0}, {10, 15, -10}, {11, 15, -10}, {1024, 0, 0}};
    for (const Case& c : cases) {
        OrpelUvScrollApply(s, &ball.model, c.time);
        const auto uv = FirstUv(ball);
        EXPECT_EQ(static_cast<std::int16_t>(uv.first - rest.first), c.du) << c.time;
        EXPECT_EQ(static_cast<std::int16_t>(uv.second - rest.second), c.dv) << c.time;
    }
    OrpelUvScrollOffset(s, &ball.model, 0, -48);
    EXPECT_EQ(FirstUv(ball).first, rest.first);
    EXPECT_EQ(static_cast<std::int16_t>(FirstUv(ball).second - rest.second), -48);
    // A model without a textured strip chunk gets no record (and nothing moves).
    EnemyChunkModel box;
    EnemyBoxModelBuild(box, {1.0f, 1.0f, 1.0f});
    OrpelUvScroll none;
    OrpelUvScrollBuild(none, &box.model, 3, 3, 1);
    EXPECT_TRUE(none.keys.empty());
    const std::vector<std::uint16_t> was = box.polygons;
    OrpelUvScrollApply(none, &box.model, 7);
    EXPECT_EQ(box.polygons, was);
}

} // namespace
