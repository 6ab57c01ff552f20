// Drawing a stage's own land table straight from its entries.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/misc/Diagnostic.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stgshared/src/ChunkQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// An entry must pass three tests: its block bits, the draw distance and not lying wholly behind
// the camera. 0x4 shares no bit with mask 0x3 and is hidden, while 0x6 shares 0x2 and is shown.
// The far flag lifts the distance test alone.
TEST(LandTableEntryShown, BlockDistanceAndBehindTests) {
    // Every ordered comparison with NaN is false, so a condition written as "hide if too far or
    // behind" would let such a depth through. The far flag in that row leaves the behind test to
    // reject it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::uint32_t blocks, flags;
        float radius, d, distance;
        std::uint32_t mask;
        bool shown;
    } cases[] = {
        {"no block bits: every screen", 0, 0, 5, 10, 100, 0, true},
        {"blocks missing the mask", 0x4, 0, 5, 10, 100, 0x3, false},
        {"blocks sharing the mask", 0x6, 0, 5, 10, 100, 0x2, true},
        {"exactly at the draw distance", 0, 0, 5, 100, 100, 0, false},
        {"far flag: any distance", 0, LandFlagFar, 5, 1e6f, 100, 0, true},
        {"far flag still not behind", 0, LandFlagFar, 5, -5, 100, 0, false},
        {"depth equal to minus the radius", 0, 0, 5, -5, 100, 0, false},
        {"partly behind", 0, 0, 5, -4.9f, 100, 0, true},
        {"a depth that is not a number", 0, LandFlagFar, 5, nan, 100, 0, false},
    };
    for (const auto& c : cases) {
        // The depth is passed in separately, so the entry's position can stay at zero. With radius
        // 5, a depth of -4.9 still leaves 0.1 in front and is shown; -5 leaves nothing.
        const LandEntry entry = {{0, 0, 0}, c.radius, nullptr, 0, c.blocks, c.flags};
        EXPECT_EQ(LandTableEntryShown(entry, c.d, c.distance, c.mask), c.shown) << c.what;
    }
}

class LandTableDrawPixels : public odytest::ObjectPixelTest {
protected:
    // The screen hook and the visible blocks are globals that the test body changes. They are
    // reset before the base class takes down the drawing context.
    void TearDown() override {
        TaskHooks.currentScreen = savedScreen_;
        LandVisibleBlocks[0] = LandVisibleBlocks[1] = 0;
        odytest::ObjectPixelTest::TearDown();
    }
    // The initialiser runs when the fixture is built, before the test body replaces the hook, so
    // it holds the original.
    decltype(TaskHooks.currentScreen) savedScreen_ = TaskHooks.currentScreen;
};

// A pixel counts as lit when it differs from the opaque black background by more than the
// tolerance of 6.
bool LandLit(const odytest::GlTestContext& ctx, int x, int y) {
    return !odytest::PixelNear(ctx.Pixel(x, y), {0, 0, 0, 0xFF}, 6);
}

TEST_F(LandTableDrawPixels, EntriesDrawOnTheScreensTheirBlocksAllow) {
    stagesharedtest::ChunkQuad quad;
    KwObject left{}, right{};
    left.model = &quad.model;
    left.position = {-3.0f, 0.0f, -10.0f};
    right.model = &quad.model;
    right.position = {3.0f, 0.0f, -10.0f};
    // The entries share one model and differ in place and block bits, so the pixels at the left
    // and right tell which entry was drawn.
    LandEntry entries[2] = {{{-3.0f, 0.0f, -10.0f}, 1.5f, &left, 0, 0x1, 0},
                            {{3.0f, 0.0f, -10.0f}, 1.5f, &right, 0, 0x2, 0}};
    KwTexName names[1] = {{"none", 0, nullptr}};
    TexList list;
    list.textures = names;
    list.count = 1;
    LandTable table = {2, 2, 0, 0, 0, 0, 100.0f, entries, nullptr, nullptr, &list};
    // The masks are opposite on purpose. On the second screen 0x1 & 0x2 is 0, which drops the left
    // entry, and 0x2 & 0x2 keeps the right one; reading the first mask would light the wrong side.
    LandVisibleBlocks[0] = 0x1;
    LandVisibleBlocks[1] = 0x2;
    // The second screen takes the second mask.
    TaskHooks.currentScreen = [] { return std::int32_t{1}; };
    kwResetMatrixStack();
    // The depth is compared after each kind of call, since one unmatched push would shift
    // everything drawn later.
    const int depth = kwGetMatrixStackDepth();
    LandTableDraw(&table);
    EXPECT_EQ(kwGetMatrixStackDepth(), depth);
    EXPECT_FALSE(LandLit(ctx_, 6, 32)) << "the first screen's entry";
    EXPECT_TRUE(LandLit(ctx_, 58, 32)) << odytest::PixelText(ctx_.Pixel(58, 32));
    // An empty table and a missing one draw nothing and leave the stack alone.
    LandTable empty = {0, 0, 0, 0, 0, 0, 100.0f, nullptr, nullptr, nullptr, &list};
    LandTableDraw(&empty);
    // The difference is checked rather than the total, because other code may have reported
    // before. Two calls with a null table may add one diagnostic at most, so a draw repeated every
    // frame doesn't flood the log.
    const unsigned before = RuntimeDiagnosticCount();
    LandTableDraw(nullptr);
    LandTableDraw(nullptr);
    EXPECT_LE(RuntimeDiagnosticCount() - before, 1u) << "one diagnostic";
    EXPECT_EQ(kwGetMatrixStackDepth(), depth);
}

} // namespace
