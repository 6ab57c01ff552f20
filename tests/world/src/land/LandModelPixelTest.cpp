// Land models drawn by the land manager on the GL device. The pictures are
// made with identity matrices: model x and y are the clip coordinates, z the
// depth.
//  - A point-lit land of two console-format cubes (grey vertex colour over a
//    white texture) and one point light whose projected texture is white: the
//    entry it reaches is brightened; the entry flagged "not lit by point
//    lights" keeps its colour.
//  - Point lights that darken as well as brighten: a point-lit cube under one
//    light whose projected picture is a solid colour. The picture is a signed
//    light: white doubles the grey, black (a drop shade) takes it away, and
//    outside its picture nothing changes. Only the lights picked for the model
//    count: a texture an earlier pick left bound at another light stage does
//    not darken it. The light's matrix is a 3 x 4 projection whose third row
//    is the divisor.
//  - Basic-model land: materials, vertex colours, a texture, blending and
//    light; and the built-in shade disc drawn as a dark translucent mark.
#include <gtest/gtest.h>

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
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
#include "tests/support/SolidTexture.h"
#include "tests/support/LandCameraView.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace landmodelpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class LandModelPixels : public ::testing::Test {
protected:
    LandModelPixels() : ctx_(64, 64) {}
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

    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>((x + 1.0f) * 32.0f), static_cast<std::uint32_t>((1.0f - y) * 32.0f));
    }
    static bool Near(const Rgba& p, std::uint8_t r, std::uint8_t g, std::uint8_t b, int tolerance = 8) {
        return odytest::PixelNear({p[0], p[1], p[2], 0}, {r, g, b, 0}, tolerance);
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

TEST_F(LandModelPixels, PointLightBrightensTheEntryItReaches) {
    // The cubes' texture list (entry 0 white) and the light's projected texture.
    KwTexSurface* cubeTexture = odytest::SolidTextureSurface(61, 0xFFFFFFFFu);
    ASSERT_NE(cubeTexture, nullptr);
    KwTexName names[1] = {{"gcland", 0, kwAllocTextureMemEntry(cubeTexture)}};
    // The land's texture list, made current by the land drawing.
    TexList list;
    list.textures = names;
    list.count = 1;
    const KwTexDesc lightDesc = LightOf(62, 0xFFFFFFFFu);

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
        // 0.5 + 0.3 (p - light), so both entries lie inside its picture.
        KwMatrix lightMatrix{};
        lightMatrix.m[0] = 0.3f;
        lightMatrix.m[3] = 0.5f - 0.3f * xs[0];
        lightMatrix.m[5] = 0.3f;
        lightMatrix.m[7] = 0.5f;
        lightMatrix.m[11] = 1.0f;  // the divisor row: 1 everywhere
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

TEST_F(LandModelPixels, APictureLightsOrDarkensWhatItFallsOn) {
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

// A quad over x0..x1, y0..y1 at depth z, as the next polygon of `set`.
void Square(basicbuild::ModelDesc& m, basicbuild::MeshSetDesc& set, float x0, float y0, float x1, float y1, float z) {
    basicbuild::AddQuad(m, set, {x0, y0, z}, {x1 - x0, 0.0f, 0.0f}, {0.0f, y1 - y0, 0.0f});
}

TEST_F(LandModelPixels, BasicModelEntryShowsItsMaterialsVertexColoursTextureBlendAndLight) {
    // Texture entry 0 of the land's list: magenta.
    KwTexSurface* magenta = odytest::SolidTextureSurface(71, 0xFFFF00FFu);
    ASSERT_NE(magenta, nullptr);
    KwTexName names[1] = {{"basicland", 0, kwAllocTextureMemEntry(magenta)}};
    TexList list;
    list.textures = names;
    list.count = 1;

    // One unlit model of four mesh sets: red by its material (upper left),
    // green by its vertex colours (upper right), textured (lower right), and
    // a half-transparent blue material nearer the viewer over the red.
    basicbuild::ModelDesc unlit;
    unlit.materials = {{0xFFFF0000u}, {0xFFFFFFFFu}, {0xFFFFFFFFu, 0, 0.0f, 0, 0}, {0x800000FFu}};
    basicbuild::MeshSetDesc red, green, textured, blue;
    red.kind = green.kind = textured.kind = blue.kind = kKwBasicQuads;
    red.material = 0;
    green.material = 1;
    textured.material = 2;
    blue.material = 3;
    Square(unlit, red, -0.9f, 0.1f, -0.1f, 0.9f, 0.5f);
    Square(unlit, green, 0.1f, 0.1f, 0.9f, 0.9f, 0.5f);
    green.colours.assign(4, 0xFF00FF00u);
    Square(unlit, textured, 0.1f, -0.9f, 0.9f, -0.1f, 0.5f);
    textured.uvs = {{0, 0}, {255, 0}, {0, 255}, {255, 255}};
    Square(unlit, blue, -0.9f, 0.1f, -0.1f, 0.4f, 0.4f);
    unlit.meshSets = {red, green, textured, blue};
    unlit.radius = 1.5f;
    const auto unlitModel = basicbuild::Build(unlit);

    // A lit model with normals toward the viewer under the land's light:
    // white ambient, no directional light, so it shows its grey.
    basicbuild::ModelDesc lit;
    lit.materials = {{0xFF808080u}};
    basicbuild::MeshSetDesc grey;
    grey.kind = kKwBasicStrips;
    Square(lit, grey, -0.9f, -0.9f, -0.1f, -0.1f, 0.5f);
    lit.normals.assign(4, KwVector{0.0f, 0.0f, -1.0f});
    lit.meshSets = {grey};
    lit.radius = 1.0f;
    const auto litModel = basicbuild::Build(lit);

    KwObject roots[2] = {basicbuild::Node(&unlitModel->model), basicbuild::Node(&litModel->model)};
    LandEntry entries[2] = {{{0, 0, 0.5f}, 1.5f, &roots[0], 0, 0, LandFlagDrawn | LandFlagSolid},
                            {{-0.5f, -0.5f, 0.5f}, 1.0f, &roots[1], 0, 0, LandFlagDrawn | LandFlagSolid}};
    LandTable table{2, -1, 0, 0, 0, 0, 3000.0f, entries, nullptr, nullptr, &list};
    const LightEntry neutral = {{0, -1, 0}, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LightSetEntry(2, &neutral);
    ASSERT_EQ(LandManagerInit(&table), 1);
    // The land culls by a sphere ahead of the camera; this view keeps both entries.
    landtest::SetCameraView(0, {0, 0, 10});

    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    kwResetMatrixStack();
    kwBasicDrawCounters() = {};
    LandManagerDisplay(LandManagerTask);
    EXPECT_EQ(LandVisibleCount, 2);
    EXPECT_EQ(kwBasicDrawCounters().meshSets, 5u);

    const Rgba red1 = At(-0.5f, 0.7f), green1 = At(0.5f, 0.5f), tex = At(0.5f, -0.5f);
    const Rgba blended = At(-0.5f, 0.25f), greyPixel = At(-0.5f, -0.5f), gap = At(0.0f, 0.0f);
    EXPECT_TRUE(Near(red1, 255, 0, 0)) << PixelText(red1);
    EXPECT_TRUE(Near(green1, 0, 255, 0)) << PixelText(green1);
    EXPECT_TRUE(Near(tex, 255, 0, 255)) << PixelText(tex);
    EXPECT_TRUE(Near(blended, 127, 0, 128, 10)) << "half blue over red " << PixelText(blended);
    EXPECT_TRUE(Near(greyPixel, 128, 128, 128)) << PixelText(greyPixel);
    EXPECT_TRUE(Near(gap, 0, 0, 0)) << PixelText(gap);
}

TEST_F(LandModelPixels, ShadeDiscIsADarkTranslucentMark) {
    // The disc (radius 0.5 here) turned to face the viewer at depth 0.5 over
    // a white screen: grey 0.2 at half alpha over white gives 0.6.
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFFFFFFFFu, 1.0f, 0);
    kwResetMatrixStack();
    const KwVector position = {0.0f, 0.0f, 0.5f};
    const Angle angles[3] = {0x4000, 0, 0};
    const KwVector scale = {0.5f, 0.5f, 0.5f};
    DrawShadeModel(&position, angles, &scale, 4);
    const Rgba middle = At(0.0f, 0.0f), rim = At(0.4f, 0.0f), outside = At(0.8f, 0.8f);
    EXPECT_TRUE(Near(middle, 153, 153, 153)) << PixelText(middle);
    EXPECT_TRUE(Near(rim, 153, 153, 153)) << PixelText(rim);
    EXPECT_TRUE(Near(outside, 255, 255, 255)) << PixelText(outside);
}

} // namespace
} // namespace landmodelpixeltest
