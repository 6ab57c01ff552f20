// Pictures of vertex-coloured chunk strips on the GL device: the vertex
// colour is the material source of the alpha channel too, so a vertex alpha
// of 0x80 under blending shows half of what lies behind (the land's water).
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "tests/graphics/support/GlTestContext.h"
#include "tests/graphics/support/KwLibraryScope.h"
#include "tools/chunk/ChunkBuild.h"

#include <optional>
#include <vector>

namespace chunkdrawalphapixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class ChunkAlphaPixels : public ::testing::Test {
protected:
    ChunkAlphaPixels() : ctx_(32, 32) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwDepthState = kKwDepthResend;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        library_.reset();
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(ChunkAlphaPixels, VertexAlphaBlendsOverTheBackground) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint8_t red, blue;  // expected over a blue background
    };
    // Red vertices of alpha 0x80 over blue, blended with source alpha and
    // inverse source alpha; without blending the strip covers the background.
    const Case cases[] = {
        {"translucent (flag bit 7)", 0x80, 128, 127},
        {"blending (flag bit 3)", 0x08, 128, 127},
        {"no blending", 0x00, 255, 0},
    };
    for (const Case& c : cases) {
        chunkbuild::ModelDesc desc = chunkbuild::VertexColourQuadModel(0x80FF0000u, c.flags);
        KwModel model{};
        model.vertexList = desc.vertexWords.data();
        model.vertexWords = static_cast<std::uint32_t>(desc.vertexWords.size());
        model.polygonList = desc.polygonWords.data();
        model.polygonWords = static_cast<std::uint32_t>(desc.polygonWords.size());
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF0000FFu, 1.0f, 0);
        // An opaque white material: the alpha must come from the vertices.
        kwSetMaterialColor(4, 0xFFFFFFFFu);
        kwDrawChunkModel(&model);
        EXPECT_EQ(kwChunkDrawCounters().strips, 1u) << c.name;
        const Rgba p = ctx_.Pixel(16, 16);
        EXPECT_TRUE(odytest::PixelNear(Rgba{p[0], p[1], p[2], 0}, Rgba{c.red, 0, c.blue, 0}, 6)) << c.name << " " << PixelText(p);
    }
}

} // namespace
} // namespace chunkdrawalphapixeltest
