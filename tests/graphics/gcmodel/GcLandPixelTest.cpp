// A point-lit land drawn by the land manager on the GL device: two console-
// format cubes (grey vertex colour over a white texture) as land entries, and
// one point light whose projected texture is white. The entry it reaches is
// brightened; the entry flagged "not lit by point lights" keeps its colour.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/land/LandTable.h"
#include "src/land/Light.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "tests/graphics/support/GlTestContext.h"
#include "tests/graphics/support/KwLibraryScope.h"
#include "tests/world/LandCameraView.h"
#include "tools/gcmodel/GcModelBuild.h"
#include "tools/texture/TexBuild.h"

#include <optional>
#include <string>
#include <vector>

namespace gclandpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

// A white 4 x 4 texture entered in the tables; null when it could not be made.
KwTexSurface* GcLandWhiteSurface(std::int32_t globalIndex) {
    const std::vector<std::uint32_t> argb(16, 0xFFFFFFFFu);
    const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, argb, static_cast<std::uint32_t>(globalIndex));
    KwTexSurface* surface = kwAllocTextureSurface(globalIndex);
    if (image.empty() || !surface) return nullptr;
    TexConvTexels texels;
    if (TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()) !=
            kTexChunkPvrt ||
        PvrTextureConvert(*surface, texels) != TexConvResult::kConverted)
        return nullptr;
    return surface;
}

class GcLandPixels : public ::testing::Test {
protected:
    GcLandPixels() : ctx_(64, 64) {}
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

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    std::uint32_t savedFlags_ = 0;
};

TEST_F(GcLandPixels, PointLightBrightensTheEntryItReaches) {
    // The cubes' texture list (entry 0 white) and the light's projected texture.
    KwTexSurface* cubeTexture = GcLandWhiteSurface(61);
    KwTexSurface* lightTexture = GcLandWhiteSurface(62);
    ASSERT_NE(cubeTexture, nullptr);
    ASSERT_NE(lightTexture, nullptr);
    KwTexName names[1] = {{"gcland", 0, kwAllocTextureMemEntry(cubeTexture)}};
    // The land's texture list, made current by the land drawing.
    rtseam::TexList list;
    list.textures = names;
    list.count = 1;
    KwTexDesc lightDesc{};
    kwInitTextureDesc(&lightDesc, lightTexture->texture, 0, 0, 0);
    kwSetTextureDescFilter(&lightDesc, 1, 1);
    lightDesc.paletteBank = -1;

    gcbuild::GcCubeDesc desc;
    desc.half = 0.2f;
    desc.cubeColour = 0x808080FFu;
    desc.quadHalfHeight = 0.05f;  // the quad stays below the sampled rows
    desc.quadLeft = desc.quadRight = 0.0f;
    auto cube = gcbuild::CubeModel(desc);
    KwObject roots[2] = {};
    const float xs[2] = {-0.45f, 0.45f};
    for (int i = 0; i < 2; ++i) {
        roots[i].position = {xs[i], 0.0f, 0.6f};
        roots[i].scale = {1, 1, 1};
        roots[i].model = &cube->model;
    }
    LandEntry entries[2] = {{{xs[0], 0.0f, 0.6f}, 0.4f, &roots[0], 0, 0, LandFlagDrawn},
                            {{xs[1], 0.0f, 0.6f}, 0.4f, &roots[1], 0, 0, LandFlagDrawn | LandFlagNoPointLight}};
    LandTable table{2, -1, 0, 0, 0, 0, 3000.0f, entries, nullptr, nullptr, &list};
    // The land's scene light (2): white ambient and no directional light, so
    // the cubes show their own colour.
    const LightEntry neutral = {{0, -1, 0}, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LightSetEntry(2, &neutral);
    ASSERT_EQ(LandManagerInitLit(&table), 1);
    EXPECT_EQ(LandPointLighting, 1u);
    // The land culls by a sphere ahead of the camera; this view keeps both
    // entries. The picture itself is made by the identity matrices.
    landtest::SetCameraView(0, {0, 0, 10});

    auto draw = [&](bool withLight) {
        PointLightListClear();
        // The light's projection: world x and y to texture coordinates
        // 0.5 + 0.3 (p - light), so both entries lie inside its picture
        // (samplers past 1 show black outside it).
        KwMatrix lightMatrix{};
        lightMatrix.m[0] = 0.3f;
        lightMatrix.m[3] = 0.5f - 0.3f * xs[0];
        lightMatrix.m[5] = 0.3f;
        lightMatrix.m[7] = 0.5f;
        lightMatrix.m[10] = 1.0f;
        const KwVector at = {xs[0], 0.0f, 0.6f};
        // Reaches both entries' spheres; the second is flagged to ignore it.
        if (withLight) PointLightAdd(&at, 1, 1.0f, &lightDesc, 0, &lightMatrix);
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        kwResetGcDrawCounters();
        LandManagerDisplay(LandManagerTask);
        EXPECT_EQ(LandVisibleCount, 2);
        EXPECT_EQ(kwGcDrawCounters().opaqueMeshes, 2u);
        // Point lighting is off again after each entry.
        EXPECT_EQ(KwShaderFeatures & kKwFeaturePointLights, 0u);
        EXPECT_EQ(kwDrawControlFlags & kKwDrawGcHooks, 0u);
    };
    auto at = [&](float x, float y) {
        return ctx_.Pixel(static_cast<std::uint32_t>((x + 1.0f) * 32.0f), static_cast<std::uint32_t>((1.0f - y) * 32.0f));
    };
    auto grey = [](const Rgba& p, int level) {
        return odytest::PixelNear({p[0], p[1], p[2], 0}, {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 0}, 8);
    };

    draw(false);
    const Rgba plainA = at(xs[0] + 0.1f, 0.12f), plainB = at(xs[1] + 0.1f, 0.12f);
    EXPECT_TRUE(grey(plainA, 128)) << PixelText(plainA);
    EXPECT_TRUE(grey(plainB, 128)) << PixelText(plainB);

    draw(true);
    const Rgba litA = at(xs[0] + 0.1f, 0.12f), litB = at(xs[1] + 0.1f, 0.12f);
    EXPECT_TRUE(grey(litA, 255)) << "the light's glow doubles the colour " << PixelText(litA);
    EXPECT_TRUE(grey(litB, 128)) << "flagged entry " << PixelText(litB);
    EXPECT_TRUE(grey(at(0.0f, 0.12f), 0)) << "background";
}

} // namespace
} // namespace gclandpixeltest
