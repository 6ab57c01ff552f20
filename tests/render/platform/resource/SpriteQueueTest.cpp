// The front end's sprite queue: depth order, equal depths in the order added,
// and the depth limit of a flush.
#include <gtest/gtest.h>

#include "platform/resource/SpriteQueue.h"

#include <vector>

namespace spritequeuetest {
namespace {

struct Drawn {
    TextureHolder* holder;
    float x, y, width, height, depth, s0, t0, s1, t1;
    std::uint32_t colour;
};
std::vector<Drawn> SpriteQueueTestDrawn;

void SpriteQueueTestRecord(TextureHolder* holder, float x, float y, float width, float height, float depth, float s0,
                           float t0, float s1, float t1, std::uint32_t colour) {
    SpriteQueueTestDrawn.push_back({holder, x, y, width, height, depth, s0, t0, s1, t1, colour});
}

class SpriteQueue : public ::testing::Test {
protected:
    void SetUp() override {
        SpriteQueueDiscard();
        SpriteQueueTestDrawn.clear();
        SpriteQueueSetDrawFunction(SpriteQueueTestRecord);
    }
    void TearDown() override {
        SpriteQueueDiscard();
        SpriteQueueSetDrawFunction(nullptr);
    }
    // A sprite whose x tells which one it is.
    static void Add(float id, float depth) { SpriteQueueAdd(id, 2, 3, 4, depth, nullptr, 0.1f, 0.2f, 0.3f, 0.4f); }
    static std::vector<float> DrawnIds() {
        std::vector<float> ids;
        for (const Drawn& d : SpriteQueueTestDrawn) ids.push_back(d.x);
        return ids;
    }
    // The flush value DrawScreenTexture derives from a depth.
    static float WOf(float depth) { return depth == 0.0f ? -1.0f : -(depth + 1.0f) / depth; }
};

TEST_F(SpriteQueue, DrawsByDepthAndEqualDepthsInTheOrderAdded) {
    TextureHolder holder;
    SpriteQueueAdd(1, 2, 3, 4, 0.5f, &holder, 0.1f, 0.2f, 0.3f, 0.4f);
    Add(2, 0.1f);
    Add(3, 0.5f);
    Add(4, 0.1f);
    Add(5, 0.0f);
    EXPECT_EQ(SpriteQueueCount(), 5);
    SpriteQueueFlush(-1.0f);
    EXPECT_EQ(DrawnIds(), (std::vector<float>{5, 2, 4, 1, 3}));
    EXPECT_EQ(SpriteQueueCount(), 0);
    EXPECT_EQ(SpriteQueueHead(), nullptr);
    const Drawn& first = SpriteQueueTestDrawn[3];
    EXPECT_EQ(first.holder, &holder);
    EXPECT_EQ(first.width, 3.0f);
    EXPECT_EQ(first.height, 4.0f);
    EXPECT_EQ(first.depth, 0.5f);
    EXPECT_EQ(first.s0, 0.1f);
    EXPECT_EQ(first.t1, 0.4f);
    EXPECT_EQ(first.colour, 0xFFFFFFFFu);
}

TEST_F(SpriteQueue, FlushStopsAtTheModelsDepth) {
    EXPECT_EQ(SpriteQueueLimit(-1.0f), 10000.0f);
    EXPECT_FLOAT_EQ(SpriteQueueLimit(WOf(0.25f)), 0.25f);
    for (float depth : {0.5f, 0.001f, 0.25f, 0.01f}) Add(depth, depth);
    // Below every queued depth: nothing is drawn.
    SpriteQueueFlush(WOf(0.0005f));
    EXPECT_TRUE(SpriteQueueTestDrawn.empty());
    // Up to a model at 0.25: the two nearer ones; one at the model's own depth waits.
    SpriteQueueFlush(WOf(0.25f));
    EXPECT_EQ(DrawnIds(), (std::vector<float>{0.001f, 0.01f}));
    EXPECT_EQ(SpriteQueueCount(), 2);
    EXPECT_EQ(SpriteQueueHead()->sprite.depth, 0.25f);
    // The end of the frame draws the rest.
    SpriteQueueFlush(-1.0f);
    EXPECT_EQ(DrawnIds(), (std::vector<float>{0.001f, 0.01f, 0.25f, 0.5f}));
    EXPECT_EQ(SpriteQueueCount(), 0);
}

} // namespace
} // namespace spritequeuetest
