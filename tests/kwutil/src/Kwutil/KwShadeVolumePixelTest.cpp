// The shade volume's stencil pass on the GL device: a box standing through a
// lit ground darkens the ground inside it and nothing beside it (nor the ring
// where the box's near face and its sides both lie in front of the ground),
// and it leaves the stencil clear: a second pass darkens again.
#include <gtest/gtest.h>

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/Kwutil/KwShadeVolume.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace shadevolumetest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class ShadeVolumePixels : public ::testing::Test {
protected:
    ShadeVolumePixels() : ctx_(64, 48) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        rc::RenderDevice* d = ctx_.device();
        d->Clear(rc::kClearTarget | rc::kClearDepth | rc::kClearStencil, 0xFF000000u, 1.0f, 0);
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        // The lit ground: a green wall across the view 100 in front of the eye.
        d->SetRenderState(rc::kRsZEnable, 1);
        d->SetRenderState(rc::kRsZWriteEnable, 1);
        d->SetRenderState(rc::kRsZFunc, rc::kCmpLessEqual);
        d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
        kwBeginColoredPolygons(0);
        const KwColorVertex ground[4] = {{-300, 300, -100, 0xFF00FF00u}, {300, 300, -100, 0xFF00FF00u},
                                         {-300, -300, -100, 0xFF00FF00u}, {300, -300, -100, 0xFF00FF00u}};
        kwDrawColoredStrip(ground, 4);
    }
    void TearDown() override {
        if (ctx_.ok()) library_.reset();
    }
    // A box 40 across from 50 to 150 in front of the eye, through the ground.
    static void Box(KwVector* corners) {
        for (int i = 0; i < kKwShadeVolumeCorners; ++i)
            corners[i] = {(i & 1) ? 20.0f : -20.0f, (i & 2) ? 20.0f : -20.0f, (i & 4) ? -150.0f : -50.0f};
    }
    int Green(std::uint32_t x, std::uint32_t y) const { return ctx_.Pixel(x, y)[1]; }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(ShadeVolumePixels, TheBoxDarkensTheGroundItEnclosesOnly) {
    ASSERT_GT(Green(32, 24), 240) << "the ground before";
    KwVector corners[kKwShadeVolumeCorners];
    Box(corners);
    kwDrawShadeVolume(corners, 0x80000000u);
    const int inside = Green(32, 24);
    EXPECT_GT(inside, 100) << PixelText(ctx_.Pixel(32, 24));
    EXPECT_LT(inside, 160) << "the ground inside the box is shaded";
    // The box's near face reaches x = 0.52 of the half width, the box meets
    // the ground at 0.26: between them the near face and a side both lie in
    // front of the ground, and nothing is shaded.
    EXPECT_GT(Green(46, 24), 240) << "the ring between the near face and the ground line";
    EXPECT_GT(Green(62, 24), 240) << "beside the box";
    EXPECT_GT(Green(32, 2), 240) << "above the box";
    // The pass left the stencil clear and its states as they were.
    std::uint32_t stencil = 1, colour = 0;
    ctx_.device()->GetRenderState(rc::kRsStencilEnable, &stencil);
    ctx_.device()->GetRenderState(rc::kRsColorWriteEnable, &colour);
    EXPECT_EQ(stencil, 0u);
    EXPECT_EQ(colour, 0xFu);
    kwDrawShadeVolume(corners, 0x80000000u);
    EXPECT_LT(Green(32, 24), inside - 30) << "a second pass shades again";
    EXPECT_GT(Green(62, 24), 240);
}

TEST_F(ShadeVolumePixels, NoCornersDrawNothing) {
    kwDrawShadeVolume(nullptr, 0x80000000u);
    EXPECT_GT(Green(32, 24), 240);
}

} // namespace
} // namespace shadevolumetest
