// Pictures drawn through kwutil's immediate primitives, the batch and the
// renderer's programs on the GL device: 2D rectangles at 640 x 480 and on a
// wide back buffer, a 3D strip, a textured quad of a converted console
// texture, a 2D quad against a sprite, and a fogged 3D strip.
//
// The 2D calls go through the sprites' screen transform, which undoes the
// game's projection: on a wide back buffer the 640 x 480 screen is the centred
// 4:3 box (At). Screen rectangles keep their own projection across the whole
// viewport (AtStretched).
#include <gtest/gtest.h>

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "src/Kwutil/KwPrimitives.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tools/texture/TexBuild.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drawpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

class KwDrawPixels : public ::testing::TestWithParam<std::pair<uint32_t, uint32_t>> {
protected:
    KwDrawPixels() : ctx_(GetParam().first, GetParam().second) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        rc::RenderDevice* d = ctx_.device();
        d->SetRenderState(rc::kRsZEnable, 0);
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        library_.reset();
    }
    // The game's projection, which the 2D screen transform undoes.
    static void UseGameProjection() { kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA); }
    // Pixel at a point of the virtual 640 x 480 screen: the centred 4:3 box of the back buffer.
    Rgba At(float x, float y) const {
        const float boxWidth = ctx_.height() * 4.0f / 3.0f;
        const float left = (ctx_.width() - boxWidth) / 2.0f;
        return ctx_.Pixel(static_cast<uint32_t>(left + x * boxWidth / 640.0f),
                          static_cast<uint32_t>(y * ctx_.height() / 480.0f));
    }
    // Pixel at a point of the viewport stretched over the whole back buffer.
    Rgba AtStretched(float x, float y) const {
        return ctx_.Pixel(static_cast<uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<uint32_t>(y * ctx_.height() / 480.0f));
    }
    void Expect(float x, float y, const Rgba& want, int tolerance = 6) const {
        const Rgba got = At(x, y);
        EXPECT_TRUE(PixelNear(got, want, tolerance))
            << "at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }
    void ExpectStretched(float x, float y, const Rgba& want, int tolerance = 6) const {
        const Rgba got = AtStretched(x, y);
        EXPECT_TRUE(PixelNear(got, want, tolerance))
            << "stretched at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }
    // The pixels of the back buffer that are not black.
    std::vector<bool> Covered() const {
        std::vector<bool> mask(std::size_t(ctx_.width()) * ctx_.height());
        for (uint32_t y = 0; y < ctx_.height(); ++y)
            for (uint32_t x = 0; x < ctx_.width(); ++x)
                mask[std::size_t(y) * ctx_.width() + x] = !PixelNear(ctx_.Pixel(x, y), kBlackPixel, 6);
        return mask;
    }
    void ClearAll() const { ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0); }
    static constexpr Rgba kBlackPixel{0, 0, 0, 255};

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

TEST_P(KwDrawPixels, ScreenRectanglesLandWhereTheVirtualScreenSays) {
    UseGameProjection();
    // Top-left quarter by a 2D polygon (y down, depth -2: w = 0.5).
    const KwColorVertex quad[4] = {{0, 0, -2, 0xFFFF0000u}, {320, 0, -2, 0xFFFF0000u},
                                   {0, 240, -2, 0xFFFF0000u}, {320, 240, -2, 0xFFFF0000u}};
    kwDrawPolygon2D(0, 4, quad);
    // Bottom-right quarter by a screen rectangle (its colour word is ARGB rotated left by 8).
    kwScreenRectColor = 0x00FF00FFu;
    kwBeginScreenRects(0);
    const KwScreenRect rect{320, 240, 640, 480, 0, 0, 1, 1};
    kwDrawScreenRect(&rect, -1.0f);
    kwScreenRectColor = 0xFFFFFFFFu;
    Expect(160, 120, kRed);
    ExpectStretched(480, 360, kGreen);
    ExpectStretched(480, 120, kBlack);
    Expect(160, 360, kBlack);
}

TEST_P(KwDrawPixels, TranslucentRectangleBlendsWithWhatIsBelow) {
    UseGameProjection();
    const KwColorVertex below[4] = {{0, 0, -1, 0xFF0000FFu}, {640, 0, -1, 0xFF0000FFu},
                                    {0, 480, -1, 0xFF0000FFu}, {640, 480, -1, 0xFF0000FFu}};
    kwDrawPolygon2D(0, 4, below);
    // Translucent polygons blend with the current material's codes: source alpha.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (4u << 29) | (5u << 26);
    const KwColorVertex over[4] = {{0, 0, -1, 0x80FF0000u}, {320, 0, -1, 0x80FF0000u},
                                   {0, 480, -1, 0x80FF0000u}, {320, 480, -1, 0x80FF0000u}};
    kwDrawPolygon2D(1, 4, over);
    // Colour and alpha both blend with the source alpha.
    Expect(160, 240, Rgba{128, 0, 127, 191}, 8);
    Expect(480, 240, kBlue);
}

TEST_P(KwDrawPixels, ColouredStripThroughTheTopMatrix) {
    // Identity projection and model-view: the strip's coordinates are clip space.
    kwBeginColoredPolygons(0);
    const KwColorVertex strip[4] = {{-1, 1, 0.5f, 0xFF0000FFu}, {0, 1, 0.5f, 0xFF0000FFu},
                                    {-1, -1, 0.5f, 0xFF0000FFu}, {0, -1, 0.5f, 0xFF0000FFu}};
    kwDrawColoredStrip(strip, 4);
    Expect(160, 240, kBlue);
    Expect(480, 240, kBlack);
    // Moved right by the top matrix.
    kwTranslateMatrix(kwGetCurrentMatrix(), 1.0f, 0.0f, 0.0f);
    const KwColorVertex green[4] = {{-1, 1, 0.5f, 0xFF00FF00u}, {0, 1, 0.5f, 0xFF00FF00u},
                                    {-1, 0, 0.5f, 0xFF00FF00u}, {0, 0, 0.5f, 0xFF00FF00u}};
    kwDrawColoredStrip(green, 4);
    kwResetMatrixStack();
    Expect(480, 120, kGreen);
    Expect(480, 360, kBlack);
    Expect(160, 120, kBlue);
}

// Many quads in one call go out through shared indices: the same triangles, in
// the same order and winding, as each quad drawn as its own four-vertex strip,
// so blended, overlapping and back-facing quads leave the very same pixels.
TEST_P(KwDrawPixels, QuadListLeavesThePixelsOfOneStripPerQuad) {
    ctx_.device()->SetRenderState(rc::kRsCullMode, rc::kCullCounterClockwise);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (4u << 29) | (1u << 26);
    kwBeginColoredPolygons(1);
    constexpr int kQuads = 40;
    std::vector<KwTexturedVertex> quads;
    for (int q = 0; q < kQuads; ++q) {
        const float x = -0.9f + 0.043f * q, y = -0.8f + 0.031f * ((q * 7) % 40), w = 0.15f + 0.01f * (q % 5);
        const float h = q % 3 == 0 ? -0.2f : 0.25f;  // every third quad faces away
        const std::uint32_t colour = 0x60000000u | (0x3Fu << (8 * (q % 3))) | 0x101010u;
        const KwTexturedVertex corners[4] = {{x, y, 0.5f, 0, 0, colour},
                                             {x, y + h, 0.5f, 0, 1, colour},
                                             {x + w, y, 0.5f, 1, 0, colour},
                                             {x + w, y + h, 0.5f, 1, 1, colour}};
        quads.insert(quads.end(), corners, corners + 4);
    }
    const auto pixels = [this] {
        std::vector<std::uint32_t> out;
        for (uint32_t y = 0; y < ctx_.height(); ++y)
            for (uint32_t x = 0; x < ctx_.width(); ++x) {
                const Rgba p = ctx_.Pixel(x, y);
                out.push_back(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                              p[3]);
            }
        return out;
    };
    kwDrawTexturedQuads(quads.data(), kQuads);
    const std::vector<std::uint32_t> listed = pixels();
    ClearAll();
    for (int q = 0; q < kQuads; ++q) kwDrawTexturedStrip(&quads[std::size_t(q) * 4], 4);
    const std::vector<std::uint32_t> stripped = pixels();
    kwBeginColoredPolygons(0);
    ctx_.device()->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    EXPECT_NE(listed, std::vector<std::uint32_t>(listed.size(), 0x000000FFu)) << "the quads were drawn";
    EXPECT_EQ(listed, stripped);
}

TEST_P(KwDrawPixels, ThreeDLineLandsOnItsColumn) {
    // Identity projection and model-view: a vertical line at clip x = 0.5 (virtual x 480).
    kwBeginLines3D(0xFFFF0000u, 0);
    const KwVector points[2] = {{0.5f, 0.9f, 0.5f}, {0.5f, -0.9f, 0.5f}};
    kwDrawLines3D(points, 2);
    // A line is one pixel wide: look at the pixels either side of its column.
    auto redNear = [&](float y) {
        const uint32_t cx = ctx_.width() * 3 / 4, cy = static_cast<uint32_t>(y * ctx_.height() / 480.0f);
        for (uint32_t x = cx - 1; x <= cx + 1; ++x)
            if (PixelNear(ctx_.Pixel(x, cy), kRed, 6)) return true;
        return false;
    };
    EXPECT_TRUE(redNear(240));
    EXPECT_TRUE(redNear(100));
    Expect(160, 240, kBlack);
}

TEST_P(KwDrawPixels, ConvertedConsoleTextureOnA2DQuad) {
    // Left two columns red, right two green (RGB 565).
    std::vector<std::uint32_t> argb(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) argb[std::size_t(y * 4 + x)] = x < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, argb, 77);
    ASSERT_FALSE(image.empty());
    KwTexSurface* surface = kwAllocTextureSurface(0);
    ASSERT_NE(surface, nullptr);
    TexConvTexels texels;
    ASSERT_EQ(TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()),
              kTexChunkPvrt);
    ASSERT_EQ(PvrTextureConvert(*surface, texels), TexConvResult::kConverted);
    ASSERT_NE(surface->texture, nullptr);
    EXPECT_TRUE(surface->texture->IsValid());
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    ASSERT_NE(entry, nullptr);

    UseGameProjection();
    const KwTexturedVertex quad[4] = {{0, 0, -1, 0, 0, 0xFFFFFFFFu}, {640, 0, -1, 1, 0, 0xFFFFFFFFu},
                                      {0, 480, -1, 0, 1, 0xFFFFFFFFu}, {640, 480, -1, 1, 1, 0xFFFFFFFFu}};
    kwDrawTexturedStrip2D(4, 77, quad, 0);
    Expect(40, 240, kRed, 10);
    Expect(600, 240, kGreen, 10);
    // An unknown global index draws the vertex colour only (depth cleared too: the
    // opaque quad wrote it at the same depth).
    ClearAll();
    const KwTexturedVertex blue[4] = {{0, 0, -1, 0, 0, 0xFF0000FFu}, {640, 0, -1, 1, 0, 0xFF0000FFu},
                                      {0, 480, -1, 0, 1, 0xFF0000FFu}, {640, 480, -1, 1, 1, 0xFF0000FFu}};
    kwDrawTexturedStrip2D(4, 78, blue, 0);
    Expect(40, 240, kBlue, 10);
}

TEST_P(KwDrawPixels, QuadAndSpriteAtOneVirtualPlaceCoverTheSamePixels) {
    UseGameProjection();
    // A sprite frame without a texture draws white over width x height at its position.
    KwTexAnim frame{200, 160, 0, 0, 0, 0, 256, 256, 0, 0};
    const KwSprite sprite{{40.0f, 200.0f, 0.0f}, 1.0f, 1.0f, 0, nullptr, &frame};
    kwDrawSprite2D(0, &sprite, -1.0f, 0);
    const std::vector<bool> spritePixels = Covered();

    ClearAll();
    const KwColorVertex quad[4] = {{40, 200, -1, 0xFFFF0000u}, {240, 200, -1, 0xFFFF0000u},
                                   {40, 360, -1, 0xFFFF0000u}, {240, 360, -1, 0xFFFF0000u}};
    kwDrawPolygon2D(0, 4, quad);
    Expect(140, 280, kRed);
    EXPECT_EQ(Covered(), spritePixels);

    ClearAll();
    const KwTexturedVertex textured[4] = {{40, 200, -1, 0, 0, 0xFF00FF00u}, {240, 200, -1, 1, 0, 0xFF00FF00u},
                                          {40, 360, -1, 0, 1, 0xFF00FF00u}, {240, 360, -1, 1, 1, 0xFF00FF00u}};
    kwDrawTexturedQuad2D(textured, 0);
    Expect(140, 280, kGreen);
    EXPECT_EQ(Covered(), spritePixels);
    // On the wide buffer the quad starts inside the 4:3 box, not at the stretched place.
    if (ctx_.width() * 3 > ctx_.height() * 4) ExpectStretched(50, 280, kBlack);
}

TEST_P(KwDrawPixels, ThreeDPrimitivesAreFogged) {
    UseGameProjection();
    // A red strip ten units in front of the camera, filling the view.
    const KwColorVertex strip[4] = {{-50, 50, -10, 0xFFFF0000u}, {50, 50, -10, 0xFFFF0000u},
                                    {-50, -50, -10, 0xFFFF0000u}, {50, -50, -10, 0xFFFF0000u}};
    kwBeginColoredPolygons(0);
    kwDrawColoredStrip(strip, 4);
    Expect(320, 240, kRed);
    // Linear fog reaching its full colour at depth 5: the strip shows the fog colour.
    kwSetFog(2, 0.0f, 5.0f, 0xFF00FF00u);
    ClearAll();
    kwBeginColoredPolygons(0);
    kwDrawColoredStrip(strip, 4);
    Expect(320, 240, kGreen);
    // A 3D line at the same depth is fogged too.
    ClearAll();
    kwBeginLines3D(0xFFFF0000u, 0);
    const KwVector line[2] = {{-50.0f, 0.0f, -10.0f}, {50.0f, 0.0f, -10.0f}};
    kwDrawLines3D(line, 2);
    bool green = false, red = false;
    const uint32_t cx = ctx_.width() / 2;
    for (uint32_t y = 0; y < ctx_.height(); ++y) {
        green = green || PixelNear(ctx_.Pixel(cx, y), kGreen, 6);
        red = red || PixelNear(ctx_.Pixel(cx, y), kRed, 6);
    }
    EXPECT_TRUE(green);
    EXPECT_FALSE(red);
    kwSetFog(0, 0.0f, 0.0f, 0);
}

TEST_P(KwDrawPixels, FullScreenCopyReachesBothEdges) {
    UseGameProjection();
    // Left half red with a blue strip at the left edge, right half green (screen
    // rectangles span the whole back buffer), copied and drawn back over black.
    const uint32_t w = ctx_.width(), h = ctx_.height();
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFFFF0000u, 1.0f, 0);
    kwBeginScreenRects(0);
    kwScreenRectColor = 0x00FF00FFu;
    const KwScreenRect right{320, 0, 640, 480, 0, 0, 1, 1};
    kwDrawScreenRect(&right, -1.0f);
    kwScreenRectColor = 0x0000FFFFu;
    const KwScreenRect edge{0, 0, 40, 480, 0, 0, 1, 1};
    kwDrawScreenRect(&edge, -1.0f);
    kwScreenRectColor = 0xFFFFFFFFu;
    ASSERT_TRUE(PixelNear(ctx_.Pixel(0, h / 2), kBlue, 10));
    kwCreateScreenCopyTexture();
    kwCaptureScreen();
    ClearAll();
    kwDrawFullScreenTexture(255);
    EXPECT_TRUE(PixelNear(ctx_.Pixel(0, h / 2), kBlue, 10)) << PixelText(ctx_.Pixel(0, h / 2));
    EXPECT_TRUE(PixelNear(ctx_.Pixel(w / 4, h / 2), kRed, 10)) << PixelText(ctx_.Pixel(w / 4, h / 2));
    EXPECT_TRUE(PixelNear(ctx_.Pixel(w * 3 / 4, h / 2), kGreen, 10)) << PixelText(ctx_.Pixel(w * 3 / 4, h / 2));
    EXPECT_TRUE(PixelNear(ctx_.Pixel(w - 1, h / 2), kGreen, 10)) << PixelText(ctx_.Pixel(w - 1, h / 2));
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, KwDrawPixels,
                         ::testing::Values(std::make_pair(64u, 48u), std::make_pair(128u, 48u)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace drawpixeltest
