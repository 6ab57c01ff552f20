// Point lights that darken as well as brighten, on the GL device: a point-lit
// land cube (grey over a white texture) under one light whose projected
// picture is a solid colour. The picture is a signed light: white doubles the
// grey, black (a drop shade) takes it away, and outside its picture nothing
// changes.
// Only the lights picked for the model count: a texture an earlier pick left
// bound at another light stage does not darken it. The light's matrix is a
// 3 x 4 projection whose third row is the divisor.
#include <gtest/gtest.h>

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/LandCameraView.h"
#include "tests/support/SolidTexture.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pointlightshadepixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class PointLightShadePixels : public ::testing::Test {
protected:
    PointLightShadePixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        savedFlags_ = kwDrawControlFlags;
        kwDrawControlFlags = 0;
        kwDepthState = kKwDepthResend;
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
        TaskFreeAll();
        MemDeferredRelease(1);
        LandBuffersAlloc();
        PointLightListClear();
        PointLightPickedCount = 0;
    }
    void TearDown() override {
        landtest::ClearCameraViews();
        if (!ctx_.ok()) return;
        LandManagerKill();
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        LandPointLighting = 0;
        LightTable[2] = {};
        PointLightListClear();
        kwSetTextureList(nullptr);
        kwClearPrimitiveCaches();
        kwDrawControlFlags = savedFlags_;
        library_.reset();
    }

    // A light texture of one colour (1-bit alpha).
    KwTexDesc LightOf(std::int32_t index, std::uint32_t argb) {
        KwTexSurface* surface = odytest::SolidTextureSurface(index, argb);
        EXPECT_NE(surface, nullptr);
        KwTexDesc desc{};
        if (!surface) return desc;
        kwInitTextureDesc(&desc, surface->texture, 0, 0, 0);
        kwSetTextureDescFilter(&desc, 1, 1);
        desc.paletteBank = -1;
        return desc;
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    std::uint32_t savedFlags_ = 0;
};

TEST_F(PointLightShadePixels, APictureLightsOrDarkensWhatItFallsOn) {
    KwTexSurface* cubeTexture = odytest::SolidTextureSurface(61, 0xFFFFFFFFu);
    ASSERT_NE(cubeTexture, nullptr);
    KwTexName names[1] = {{"gcland", 0, kwAllocTextureMemEntry(cubeTexture)}};
    TexList list;
    list.textures = names;
    list.count = 1;

    gcbuild::GcCubeDesc desc;
    desc.half = 0.3f;
    desc.cubeColour = 0x808080FFu;
    desc.quadHalfHeight = 0.05f;
    desc.quadLeft = desc.quadRight = 0.0f;
    auto cube = gcbuild::CubeModel(desc);
    KwObject root{};
    root.position = {0.0f, 0.0f, 0.6f};
    root.scale = {1, 1, 1};
    root.model = &cube->model;
    LandEntry entries[1] = {{{0.0f, 0.0f, 0.6f}, 0.5f, &root, 0, 0, LandFlagDrawn}};
    LandTable table{1, -1, 0, 0, 0, 0, 3000.0f, entries, nullptr, nullptr, &list};
    const LightEntry neutral = {{0, -1, 0}, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LightSetEntry(2, &neutral);
    ASSERT_EQ(LandManagerInitLit(&table), 1);
    landtest::SetCameraView(0, {0, 0, 10});

    // World x and y to texture coordinates 0.5 + 0.3 p; the third row is the
    // divisor (1 everywhere), as a top view's projection gives it.
    KwMatrix matrix{};
    matrix.m[0] = 0.3f;
    matrix.m[3] = 0.5f;
    matrix.m[5] = 0.3f;
    matrix.m[7] = 0.5f;
    matrix.m[11] = 1.0f;
    const KwVector at = {0.0f, 0.0f, 0.6f};
    auto draw = [&](const std::vector<const KwTexDesc*>& lights) {
        PointLightListClear();
        for (const KwTexDesc* light : lights) PointLightAdd(&at, 1, 1.0f, light, 0, &matrix);
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        LandManagerDisplay(LandManagerTask);
        return ctx_.Pixel(36, 28);
    };
    auto grey = [](const Rgba& p, int level, int tolerance) {
        return odytest::PixelNear({p[0], p[1], p[2], 0},
                                  {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 0}, tolerance);
    };

    const Rgba plain = draw({});
    ASSERT_TRUE(grey(plain, 128, 8)) << PixelText(plain);

    struct Case {
        const char* what;
        std::uint32_t picture;
        float shift;  // moves the picture along u
        int expect;
    };
    const Case cases[] = {
        {"a white picture doubles the colour", 0xFFFFFFFFu, 0.0f, 255},
        {"a black picture (a drop shade) takes it away", 0xFF000000u, 0.0f, 0},
        {"a mid grey picture changes nothing", 0xFF848484u, 0.0f, 128},
        {"outside its picture a shade changes nothing", 0xFF000000u, 2.0f, 128},
    };
    std::int32_t index = 70;
    for (const Case& c : cases) {
        const KwTexDesc light = LightOf(index++, c.picture);
        matrix.m[3] = 0.5f + c.shift;
        const Rgba seen = draw({&light});
        EXPECT_TRUE(grey(seen, c.expect, 12)) << c.what << ": " << PixelText(seen);
    }
    matrix.m[3] = 0.5f;

    // Two shades picked, then a white light alone: the second shade's
    // texture is still bound at its stage but is not this pick's.
    const KwTexDesc shade = LightOf(80, 0xFF000000u);
    const KwTexDesc white = LightOf(81, 0xFFFFFFFFu);
    const Rgba both = draw({&white, &shade});
    EXPECT_TRUE(grey(both, 128, 12)) << "a white light and a shade together: " << PixelText(both);
    const Rgba alone = draw({&white});
    EXPECT_TRUE(grey(alone, 255, 12)) << "the shade of the earlier pick is left out: " << PixelText(alone);

    // A point behind the light's projection (divisor below 0) is not lit.
    matrix.m[11] = -1.0f;
    const Rgba behind = draw({&white});
    EXPECT_TRUE(grey(behind, 128, 8)) << "behind the light: " << PixelText(behind);
}

} // namespace
} // namespace pointlightshadepixeltest
