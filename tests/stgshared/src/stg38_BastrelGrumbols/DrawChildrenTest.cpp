// The drawing of a node's children: one model at every child, or each child's
// own model after its texture number is set.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        list[7] = c.word;
        list[8] = 0xFF;
        KwModel model{nullptr, list.data(), {0, 0, 0}, 1.0f, 0, static_cast<std::uint32_t>(list.size())};
        ChunkModelSetTexture(&model, c.number);
        EXPECT_EQ(list[7], c.after) << std::hex << c.word << " " << c.number;
        EXPECT_EQ(list[6], 0) << "only the texture word";
    }
}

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

// A grey square of half size 1 facing the camera; `texturePrefix` puts six null
// chunks and a texture chunk before the strip, so that the texture-id word sits
// at byte 14 as in the stage's models.
struct ChildQuad {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    explicit ChildQuad(bool texturePrefix = false) {
        std::vector<std::uint32_t> words;
        const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            words.push_back(chunkbuild::FloatWord(c[0]));
            words.push_back(chunkbuild::FloatWord(c[1]));
            words.push_back(chunkbuild::FloatWord(0.0f));
            words.push_back(0xFF808080u);
        }
        vertices = chunkbuild::VertexChunk(35, 0, 0, 4, words);
        vertices.push_back(0xFF);
        if (texturePrefix) {
            polygons.assign(6, 0);
            const auto texture = chunkbuild::TextureChunk(0, 0);
            polygons.insert(polygons.end(), texture.begin(), texture.end());
        }
        chunkbuild::StripDesc strip;
        for (std::uint16_t i = 0; i < 4; ++i) strip.vertices.push_back({i, 0, 255});
        const auto strips = chunkbuild::StripChunk(64, 0, {strip});
        polygons.insert(polygons.end(), strips.begin(), strips.end());
        polygons.push_back(0xFF);
        model = {vertices.data(), polygons.data(), {0, 0, 0}, 1.5f,
                 static_cast<std::uint32_t>(vertices.size()), static_cast<std::uint32_t>(polygons.size())};
    }
};

bool Lit(const odytest::GlTestContext& ctx, int x, int y) {
    return !odytest::PixelNear(ctx.Pixel(x, y), {0, 0, 0, 0xFF}, 6);
}

TEST_F(DrawChildrenPixels, TheModelIsDrawnAtEveryChildAndNowhereElse) {
    ChildQuad quad;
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
    const int depth = kwGetMatrixStackDepth();
    DrawChildrenWithModel(&node, &quad.model);
    EXPECT_EQ(kwGetMatrixStackDepth(), depth);
    EXPECT_TRUE(Lit(ctx_, 6, 32)) << odytest::PixelText(ctx_.Pixel(6, 32));
    EXPECT_TRUE(Lit(ctx_, 58, 32)) << odytest::PixelText(ctx_.Pixel(58, 32));
    EXPECT_FALSE(Lit(ctx_, 32, 32)) << "nothing at the node itself";

}

TEST_F(DrawChildrenPixels, EachChildsOwnModelGetsTheTextureNumberAndIsDrawn) {
    ChildQuad a(true), b(true);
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
    a.polygons[7] |= 0x4000;
    kwResetMatrixStack();
    DrawChildrenWithTexture(&node, 9);
    EXPECT_EQ(a.polygons[7], 0x4009) << "the top two bits kept";
    EXPECT_EQ(b.polygons[7] & 0x3FFF, 9) << "and it stays in the model";
    EXPECT_TRUE(Lit(ctx_, 6, 32));
    EXPECT_TRUE(Lit(ctx_, 58, 32));
}

} // namespace
