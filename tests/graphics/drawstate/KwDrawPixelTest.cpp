// Pictures drawn through kwutil's immediate primitives, the batch and the
// renderer's programs on the GL device: 2D rectangles at 640 x 480 and on a
// wide back buffer, a 3D strip, and a textured quad of a converted console
// texture.
#include <gtest/gtest.h>

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "src/Kwutil/KwPrimitives.h"
#include "tests/graphics/support/GlTestContext.h"
#include "tests/graphics/support/KwLibraryScope.h"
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
    // Pixel at a point of the virtual 640 x 480 screen.
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<uint32_t>(y * ctx_.height() / 480.0f));
    }
    void Expect(float x, float y, const Rgba& want, int tolerance = 6) const {
        const Rgba got = At(x, y);
        EXPECT_TRUE(PixelNear(got, want, tolerance))
            << "at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

TEST_P(KwDrawPixels, ScreenRectanglesLandWhereTheVirtualScreenSays) {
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
    Expect(480, 360, kGreen);
    Expect(480, 120, kBlack);
    Expect(160, 360, kBlack);
}

TEST_P(KwDrawPixels, TranslucentRectangleBlendsWithWhatIsBelow) {
    const KwColorVertex below[4] = {{0, 0, -1, 0xFF0000FFu}, {640, 0, -1, 0xFF0000FFu},
                                    {0, 480, -1, 0xFF0000FFu}, {640, 480, -1, 0xFF0000FFu}};
    kwDrawPolygon2D(0, 4, below);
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

    const KwTexturedVertex quad[4] = {{0, 0, -1, 0, 0, 0xFFFFFFFFu}, {640, 0, -1, 1, 0, 0xFFFFFFFFu},
                                      {0, 480, -1, 0, 1, 0xFFFFFFFFu}, {640, 480, -1, 1, 1, 0xFFFFFFFFu}};
    kwDrawTexturedStrip2D(4, 77, quad, 0);
    Expect(40, 240, kRed, 10);
    Expect(600, 240, kGreen, 10);
    // An unknown global index draws the vertex colour only.
    ctx_.device()->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    const KwTexturedVertex blue[4] = {{0, 0, -1, 0, 0, 0xFF0000FFu}, {640, 0, -1, 1, 0, 0xFF0000FFu},
                                      {0, 480, -1, 0, 1, 0xFF0000FFu}, {640, 480, -1, 1, 1, 0xFF0000FFu}};
    kwDrawTexturedStrip2D(4, 78, blue, 0);
    Expect(40, 240, kBlue, 10);
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, KwDrawPixels,
                         ::testing::Values(std::make_pair(64u, 48u), std::make_pair(128u, 48u)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace drawpixeltest
