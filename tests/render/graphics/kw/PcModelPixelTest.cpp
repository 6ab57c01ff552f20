// Pixel tests on the GL device: pictures drawn as screen quads, and the
// sample platform model drawn with a textured mesh beside the untextured disc.
#include <gtest/gtest.h>

#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/Resources.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/PakTexture.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"
#include "tools/picture/PictureBuild.h"

#include <optional>

namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// Colour channels only: what lands in the back buffer's alpha is not looked at.
bool PcPixelRgbNear(const Rgba& actual, const Rgba& expected, int tolerance = 3) {
    return PixelNear(actual, {expected[0], expected[1], expected[2], actual[3]}, tolerance);
}

class PcModelPixels : public ::testing::Test {
protected:
    PcModelPixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        ResetLoadingHooks();
        library_.emplace(ctx_);
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        library_.reset();
        DeferredFreeUpdate(1);
    }
    static TextureHolder* Picture(std::uint32_t rgba) {
        const std::string dds = picbuild::BuildDds(picbuild::SolidPicture(8, 8, rgba));
        auto* texture = new rc::Texture();
        EXPECT_TRUE(texture->CreateFromMemory(dds.data(), static_cast<std::uint32_t>(dds.size()), 1, 1));
        return TextureHolderNew(texture);
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(PcModelPixels, ScreenTexturesLandInTheirRectanglesWithColourAndBlending) {
    TextureHolder* red = Picture(0xFF0000FFu);
    TextureHolder* white = Picture(0xFFFFFFFFu);
    // 640 x 480 units on 64 x 64 pixels: the top-left and bottom-right quarters.
    DrawScreenTexture(red, 0, 0, 320, 240, 0.0f, 0, 0, 1, 1, 0xFFFFFFFFu);
    DrawScreenTexture(white, 320, 240, 320, 240, 0.5f, 0, 0, 1, 1, 0x00FF0080u); // green, half alpha
    const Rgba topLeft = ctx_.Pixel(16, 16);
    const Rgba bottomRight = ctx_.Pixel(48, 48);
    const Rgba topRight = ctx_.Pixel(48, 16);
    EXPECT_TRUE(PcPixelRgbNear(topLeft, {255, 0, 0, 255})) << PixelText(topLeft);
    EXPECT_TRUE(PcPixelRgbNear(bottomRight, {0, 128, 0, 255}, 4)) << PixelText(bottomRight);
    EXPECT_TRUE(PcPixelRgbNear(topRight, {0, 0, 0, 255})) << PixelText(topRight);
    TextureHolderDelete(red);
    TextureHolderDelete(white);
}

TEST_F(PcModelPixels, SampleModelShowsItsTextureAndTheDiscItsOwnColour) {
    PcModel* model = nullptr;
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        model = PcModelLoad();
    }
    ASSERT_NE(model, nullptr);
    PcModel* disc = PcModelCreateDisc();
    kwSetColorConstant(0xFFFFFFFFu); // white ambient: lit colours are the vertex colours
    // Identity camera and projection: the cube's near face (mesh 2, "cube_b.png")
    // faces the screen in the middle; the disc, stood up, sits on the left.
    kwDrawPcModel(0, 0, 0.5f, 0, 0, 0, 0.4f, 0.4f, 0.4f, model, kPcModelTriangles);
    kwDrawPcModel(-0.6f, 0, 0.5f, 0x4000, 0, 0, 0.2f, 0.2f, 0.2f, disc, kPcModelFan);
    const Rgba face = ctx_.Pixel(32, 32);
    const Rgba discCentre = ctx_.Pixel(13, 32);
    const Rgba outside = ctx_.Pixel(56, 32);
    EXPECT_TRUE(PcPixelRgbNear(face, {0x30, 0x30, 0xE0, 255}, 4)) << PixelText(face);
    // The disc has no texture: the cube's picture must not show through.
    EXPECT_TRUE(PcPixelRgbNear(discCentre, {0x91, 0x91, 0x91, 255}, 4)) << PixelText(discCentre);
    EXPECT_TRUE(PcPixelRgbNear(outside, {0, 0, 0, 255})) << PixelText(outside);
    kwReleasePcModel(disc);
    kwReleasePcModel(model);
}

} // namespace
