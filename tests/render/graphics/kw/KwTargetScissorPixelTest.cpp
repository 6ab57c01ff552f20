// Drawing into a render target on the GL device after its user set the
// viewport and scissor to the target's side in screen units, as the top-view
// shades do: targets are 512 square, so the whole target takes the drawing
// (not a corner the screen's scale left), and the screen's scissor is back
// afterwards.
#include <gtest/gtest.h>

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitives.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>
#include <utility>

namespace targetscissortest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

TEST(KwTargetScissorPixels, TheWholeTargetTakesTheDrawingAndTheScreenScissorComesBack) {
    struct Case {
        std::uint32_t width, height;
        float side;  // what the user asks for, in screen units
    };
    // Back buffers far below and at the 640 x 480 screen.
    const Case cases[] = {{64, 48, 64.0f}, {128, 96, 128.0f}, {640, 480, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", side " << c.side);
        GlTestContext ctx(c.width, c.height);
        if (!ctx.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx.error();
        std::optional<odytest::KwLibraryScope> library;
        library.emplace(ctx);
        rc::RenderDevice* d = ctx.device();
        d->SetRenderState(rc::kRsZEnable, 0);
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        rc::Texture* target = kwCreateTextureKind(2, static_cast<std::uint32_t>(c.side), static_cast<std::uint32_t>(c.side));
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->GetWidth(), 512u);
        float screenScissor[4];
        d->GetScissorRect(screenScissor);
        kwSetViewport(0, 0, c.side, c.side, 0.0f, 1.0f);
        kwSetScissorRect(0, 0, c.side, c.side);
        float asked[4];
        d->GetScissorRect(asked);
        kwBeginRenderToTexture(target);
        // Identity projection and model-view: clip space corner to corner.
        kwBeginColoredPolygons(0);
        const KwColorVertex strip[4] = {{-1, 1, 0.5f, 0xFFFF0000u}, {1, 1, 0.5f, 0xFFFF0000u},
                                        {-1, -1, 0.5f, 0xFFFF0000u}, {1, -1, 0.5f, 0xFFFF0000u}};
        kwDrawColoredStrip(strip, 4);
        kwEndRenderToTexture();
        float after[4];
        d->GetScissorRect(after);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], asked[i]) << "the scissor the user set is back, word " << i;
        // The target shown over the whole screen: red everywhere, the far
        // corner of the target included.
        d->SetScissorRect(screenScissor[0], screenScissor[1], screenScissor[2], screenScissor[3]);
        kwSetViewport(0, 0, 640, 480, 0.0f, 1.0f);
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        kwDrawScreenTexture(target, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, false);
        const Rgba red{255, 0, 0, 255};
        for (const auto& [fx, fy] : {std::pair{0.1f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.9f}, {0.9f, 0.1f}}) {
            const Rgba got = ctx.Pixel(static_cast<std::uint32_t>(fx * static_cast<float>(c.width)),
                                       static_cast<std::uint32_t>(fy * static_cast<float>(c.height)));
            EXPECT_TRUE(PixelNear(got, red, 8)) << "at (" << fx << ", " << fy << ") " << PixelText(got);
        }
        kwReleaseRenderTarget(target);
        library.reset();
    }
}

} // namespace
} // namespace targetscissortest
