// Pictures of chunk strips on the GL device: vertex-coloured strips (the
// vertex colour is the material source of the alpha channel too, so a vertex
// alpha of 0x80 under blending shows half of what lies behind, like the
// land's water) and a layer group of two textured strip chunks.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"
#include "graphics/rendercore/RenderDevice.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tools/chunk/ChunkBuild.h"
#include "tools/texture/TexBuild.h"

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

// A 4 x 4 texture of one colour on the left half and another on the right,
// converted and entered in the tables as the loader does; null on failure.
KwTexMemEntry* ChunkAlphaTexture(const char* kind, std::uint32_t left, std::uint32_t right, std::int32_t index) {
    std::vector<std::uint32_t> argb(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) argb[std::size_t(y * 4 + x)] = x < 2 ? left : right;
    const std::string image = texbuild::ImageFromArgb(kind, 4, 4, argb, index);
    KwTexSurface* surface = image.empty() ? nullptr : kwAllocTextureSurface(index);
    if (!surface) return nullptr;
    TexConvTexels texels;
    if (TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()) !=
            kTexChunkPvrt ||
        PvrTextureConvert(*surface, texels) != TexConvResult::kConverted || !surface->texture)
        return nullptr;
    return kwAllocTextureMemEntry(surface);
}

TEST_F(ChunkAlphaPixels, LayerGroupLaysTheSecondTextureOverTheFirst) {
    // Layer 0: all red. Layer 1: opaque blue on its left half, clear on its
    // right half, repeated twice across the quad. Unlit white through the
    // ambient colour, so the picture is the textures alone.
    KwTexMemEntry* red = ChunkAlphaTexture("pvrt-565", 0xFFFF0000u, 0xFFFF0000u, 71);
    KwTexMemEntry* blue = ChunkAlphaTexture("pvrt-1555", 0xFF0000FFu, 0x00000000u, 72);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    KwTexName names[2] = {{"red", 0, red}, {"blueleft", 0, blue}};
    KwTexList list{names, 2};
    kwSetTextureList(&list);

    chunkbuild::ModelDesc desc = chunkbuild::LayeredQuadModel(2);
    KwModel model{};
    model.vertexList = desc.vertexWords.data();
    model.vertexWords = static_cast<std::uint32_t>(desc.vertexWords.size());
    model.polygonList = desc.polygonWords.data();
    model.polygonWords = static_cast<std::uint32_t>(desc.polygonWords.size());
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    kwSetMaterialColor(4, 0xFFFFFFFFu);
    kwSetAmbientColor(1.0f, 1.0f, 1.0f);
    kwLightTable().mask = 0;
    kwDrawChunkModel(&model);
    EXPECT_EQ(kwChunkDrawCounters().layerGroups, 1u);

    // Quarters across the screen: layer 1's u runs 0..2, so blue, red, blue, red.
    std::string row;
    for (std::uint32_t x = 0; x < 32; x += 2) row += PixelText(ctx_.Pixel(x, 16)) + " ";
    const std::uint32_t xs[4] = {4, 12, 20, 28};
    for (int q = 0; q < 4; ++q) {
        const Rgba p = ctx_.Pixel(xs[q], 16);
        const Rgba want = q % 2 == 0 ? Rgba{0, 0, 255, 0} : Rgba{255, 0, 0, 0};
        EXPECT_TRUE(odytest::PixelNear(Rgba{p[0], p[1], p[2], 0}, want, 12)) << "quarter " << q << ": " << row;
    }
    kwSetTextureList(nullptr);
}

} // namespace
} // namespace chunkdrawalphapixeltest
