// The drawing of a node's children: one model at every child, or each child's
// own model after its texture number is set.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stgshared/src/ChunkQuad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The result is (word & 0xC000) | number. For 0xC123 and 12 that is 0xC000 | 0x000C = 0xC00C, so
// nothing of the old number 0x0123 is left.
TEST(ChunkModelSetTexture, TheNumberReplacesAllButTheTopTwoBits) {
    const struct {
        std::uint16_t word;
        int number;
        std::uint16_t after;
    } cases[] = {
        {0x0000, 5, 0x0005},
        {0xC123, 12, 0xC00C},
        {0x4FFF, 0, 0x4000},
        {0x8001, 0x3FFF, 0xBFFF},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> list(9, 0);
        // The texture word is at index 7, followed by the end word 0xFF. The model also carries
        // the list's length, which lets the function check that index 7 exists.
        list[7] = c.word;
        list[8] = 0xFF;
        KwModel model{nullptr, list.data(), {0, 0, 0}, 1.0f, 0, static_cast<std::uint32_t>(list.size())};
        ChunkModelSetTexture(&model, c.number);
        EXPECT_EQ(list[7], c.after) << std::hex << c.word << " " << c.number;
        EXPECT_EQ(list[6], 0) << "only the texture word";
    }
}

// The short list has 5 words, so index 7 lies outside it and nothing may be written. A model with
// no list and a null model must both return quietly.
TEST(ChunkModelSetTexture, AModelWithoutThatWordIsLeftAlone) {
    std::vector<std::uint16_t> shortList = {0, 0, 0, 0, 0xFF};
    KwModel model{nullptr, shortList.data(), {0, 0, 0}, 1.0f, 0, static_cast<std::uint32_t>(shortList.size())};
    ChunkModelSetTexture(&model, 3);
    EXPECT_EQ(shortList, (std::vector<std::uint16_t>{0, 0, 0, 0, 0xFF}));
    KwModel none{};
    ChunkModelSetTexture(&none, 3);
    ChunkModelSetTexture(nullptr, 3);
}

class DrawChildrenPixels : public odytest::ObjectPixelTest {};

using stagesharedtest::ChunkQuad;

bool Lit(const odytest::GlTestContext& ctx, int x, int y) {
    return !odytest::PixelNear(ctx.Pixel(x, y), {0, 0, 0, 0xFF}, 6);
}

// The draw starts at the node's child and follows the sibling links, placing the one given model
// at each child. The node has no model and its own centre must stay dark, which catches a walk
// that begins at the node instead.
TEST_F(DrawChildrenPixels, TheModelIsDrawnAtEveryChildAndNowhereElse) {
    ChunkQuad quad;
    KwObject right{};
    right.position = {3.0f, 0.0f, -10.0f};
    right.angles[2] = 0x2000; // turned about Z: still covers its own centre
    KwObject left{};
    left.position = {-3.0f, 0.0f, -10.0f};
    left.sibling = &right;
    KwObject node{};
    node.position = {0.0f, 0.0f, -10.0f}; // the node's own place is not drawn
    node.child = &left;
    kwResetMatrixStack();
    // Each child's placement must be taken off the matrix stack again; otherwise the second child
    // would be placed relative to the first.
    const int depth = kwGetMatrixStackDepth();
    DrawChildrenWithModel(&node, &quad.model);
    EXPECT_EQ(kwGetMatrixStackDepth(), depth);
    EXPECT_TRUE(Lit(ctx_, 6, 32)) << odytest::PixelText(ctx_.Pixel(6, 32));
    EXPECT_TRUE(Lit(ctx_, 58, 32)) << odytest::PixelText(ctx_.Pixel(58, 32));
    EXPECT_FALSE(Lit(ctx_, 32, 32)) << "nothing at the node itself";

}

TEST_F(DrawChildrenPixels, EachChildsOwnModelGetsTheTextureNumberAndIsDrawn) {
    // The objects are built from the last sibling to the first because each one stores the address
    // of the next. The child without a model sits in the middle, so a walk that stopped there
    // would leave the second model without its number and its pixel dark.
    ChunkQuad a(true), b(true);
    KwObject second{};
    second.model = &b.model;
    second.position = {3.0f, 0.0f, -10.0f};
    KwObject bare{}; // a child without a model is passed over
    bare.position = {0.0f, 0.0f, -10.0f};
    bare.sibling = &second;
    KwObject first{};
    first.model = &a.model;
    first.position = {-3.0f, 0.0f, -10.0f};
    first.sibling = &bare;
    KwObject node{};
    node.child = &first;
    // One of the top two bits is set beforehand to show that it survives: 0x4000 with number 9
    // gives 0x4009.
    a.polygons[7] |= 0x4000;
    kwResetMatrixStack();
    DrawChildrenWithTexture(&node, 9);
    EXPECT_EQ(a.polygons[7], 0x4009) << "the top two bits kept";
    EXPECT_EQ(b.polygons[7] & 0x3FFF, 9) << "and it stays in the model";
    EXPECT_TRUE(Lit(ctx_, 6, 32));
    EXPECT_TRUE(Lit(ctx_, 58, 32));
}

} // namespace
