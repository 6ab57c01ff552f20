// Frames drawn through the renderer's own programs on the GL device
// (offscreen driver): unlit, lit by one directional light, fogged, and the
// blank-frame request.
#include <gtest/gtest.h>

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "platform/app/AppGlobals.h"
#include "platform/app/AppLifecycle.h"
#include "platform/loading/Loading.h"
#include "src/main_gc/Game.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestSupport.h"

#include <stb/stb_image.h>

#include <memory>

namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// Position, normal and ARGB colour.
struct KwPixelVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t argb;
};

class KwRendererPixels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = 64.0f;
        ScreenHeight = 64.0f;
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
        // A load finished by an earlier test keeps the loading screen up for
        // a few frame ends; these frames are the game's own.
        LoadingActive = 0;
        LoadingFrames = 0;
        renderer_ = std::make_unique<KwRenderer>(ctx_.device(), false);
        const rc::VertexElement elements[4] = {
            {0, 0, rc::kDeclFloat3, 0, rc::kUsagePosition, 0},
            {0, 12, rc::kDeclFloat3, 0, rc::kUsageNormal, 0},
            {0, 24, rc::kDeclColor, 0, rc::kUsageColor, 0},
            rc::kDeclEnd,
        };
        declaration_ = ctx_.device()->GetVertexDeclaration(elements, 4);
        rc::RenderDevice* d = ctx_.device();
        d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
        d->SetRenderState(rc::kRsZEnable, 0);
        d->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        // Untextured drawing: no texture stages, stage 0 shows the colour only.
        kwSetVertexSwitch(0);
        kwSetPixelShaderInt(0, 4);
    }
    void TearDown() override {
        renderer_.reset();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        KwShaderFeatures = 0;
    }

    // A quad over the left (x -1..0) or right (x 0..1) half of the screen.
    void DrawHalf(bool left, float z, float nz, uint32_t argb) {
        const float x0 = left ? -1.0f : 0.0f, x1 = left ? 0.0f : 1.0f;
        const KwPixelVertex quad[4] = {
            {x0, 1, z, 0, 0, nz, argb}, {x1, 1, z, 0, 0, nz, argb},
            {x0, -1, z, 0, 0, nz, argb}, {x1, -1, z, 0, 0, nz, argb},
        };
        ASSERT_EQ(ctx_.device()->DrawFromMemory(declaration_, rc::kPrimTriangleStrip, 2, quad, sizeof(KwPixelVertex), 0),
                  rc::kRenderOk);
    }
    void ExpectHalves(const Rgba& left, const Rgba& right, int tolerance = 3) {
        const Rgba l = ctx_.Pixel(16, 32), r = ctx_.Pixel(48, 32);
        EXPECT_TRUE(PixelNear(l, left, tolerance)) << "left " << PixelText(l) << " expected " << PixelText(left);
        EXPECT_TRUE(PixelNear(r, right, tolerance)) << "right " << PixelText(r) << " expected " << PixelText(right);
    }

    GlTestContext ctx_;
    std::unique_ptr<KwRenderer> renderer_;
    rc::VertexDeclaration* declaration_ = nullptr;
    float savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(KwRendererPixels, UnlitColourComesFromTheVertexOrTheMaterial) {
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f); // material from the vertex
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderMode(1);
    DrawHalf(true, 0.5f, 1.0f, 0xFFFF0000u);
    kwSetMaterialColor(0, 0xFF00FF00u);
    kwSetShaderLight(0, 0.0f, 1.0f, 1.0f, noLights, 0.0f, 1.0f); // material from the register
    DrawHalf(false, 0.5f, 1.0f, 0xFFFF0000u);
    ExpectHalves({255, 0, 0, 255}, {0, 255, 0, 255});
}

TEST_F(KwRendererPixels, EveryProgramDrawsTheColourOfAnUntexturedQuad) {
    struct Case {
        int32_t mode;
        uint32_t features;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                          {1, 7}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    for (const Case& c : cases) {
        ctx_.device()->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
        KwShaderFeatures = c.features;
        kwSetShaderMode(c.mode);
        DrawHalf(true, 0.5f, 1.0f, 0xFF20C040u);
        const Rgba p = ctx_.Pixel(16, 32);
        EXPECT_TRUE(PixelNear(p, {0x20, 0xC0, 0x40, 255})) << "mode " << c.mode << " features " << c.features << ": "
                                                             << PixelText(p);
    }
}

// The renderer links all its programs while it loads: drawing with each of
// them afterwards links nothing more (no stall on a stage's first frames).
TEST_F(KwRendererPixels, EveryProgramIsLinkedBeforeItsFirstDraw) {
    EXPECT_EQ(ctx_.device()->LinkedProgramCount(), static_cast<size_t>(kKwProgramCount));
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    for (int32_t mode = 0; mode <= 5; ++mode) {
        for (uint32_t features = 0; features <= (mode == 1 ? 7u : 0u); ++features) {
            KwShaderFeatures = features;
            kwSetShaderMode(mode);
            DrawHalf(true, 0.5f, 1.0f, 0xFF20C040u);
        }
    }
    EXPECT_EQ(ctx_.device()->LinkedProgramCount(), static_cast<size_t>(kKwProgramCount));
}

TEST_F(KwRendererPixels, OneDirectionalLightLightsTheFacesTowardIt) {
    // Light 0 far away along +z (toward the viewer), red; ambient a dark grey;
    // white material from the register; diffuse clamped at 0.
    KwLightRecord light = {};
    light.f[KwLightRecord::kPosition + 2] = 1.0e8f;
    light.f[KwLightRecord::kColour + 2] = 1.0f; // red (colours are blue, green, red, alpha)
    light.f[KwLightRecord::kColour + 3] = 1.0f;
    kwUploadLight(&light, 1, 0);
    kwSetColorConstant(0xFF202020u);
    kwSetMaterialColor(0, 0xFFFFFFFFu);
    kwSetChannelControl(4, 2, 1, 0, 0, 0x1, 0); // lit, ambient and material from registers, light 0
    kwSetShaderMode(1);
    DrawHalf(true, 0.5f, 1.0f, 0xFF0000FFu);   // facing the light
    DrawHalf(false, 0.5f, -1.0f, 0xFF0000FFu); // facing away: ambient only
    ExpectHalves({255, 0x20, 0x20, 255}, {0x20, 0x20, 0x20, 255});

    // The same light through a world matrix that turns the normals away.
    KwMatrix44 flip = kwIdentityMatrix4x4();
    flip.m[10] = -1.0f;
    kwUploadWorldMatrix(&flip);
    ctx_.device()->Clear(rc::kClearTarget, 0xFF000000u, 1.0f, 0);
    // The flip turns view z negative too; the projection brings it back.
    KwMatrix44 projection = kwIdentityMatrix4x4();
    projection.m[10] = -1.0f;
    kwUploadProjectionMatrix(&projection);
    DrawHalf(true, 0.5f, 1.0f, 0xFF0000FFu);
    ExpectHalves({0x20, 0x20, 0x20, 255}, {0, 0, 0, 255});
}

TEST_F(KwRendererPixels, LinearFogMixesTowardTheFogColourWithDepth) {
    // View z = -depth; the projection maps it back to clip z = depth.
    KwMatrix44 projection = kwIdentityMatrix4x4();
    projection.m[10] = -1.0f;
    kwUploadProjectionMatrix(&projection);
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderMode(1);
    kwSetFog(2, 0.0f, 1.0f, 0xFF0000FFu); // linear from 0 to 1, blue
    EXPECT_EQ(KwShaderFeatures, kKwFeatureFog);
    DrawHalf(true, -0.25f, 1.0f, 0xFFFFFFFFu);
    DrawHalf(false, -0.75f, 1.0f, 0xFFFFFFFFu);
    ExpectHalves({191, 191, 255, 255}, {64, 64, 255, 255}, 4);

    // Fog off: the same quads keep their colour.
    kwSetFog(0, 0.0f, 1.0f, 0xFF0000FFu);
    DrawHalf(true, -0.25f, 1.0f, 0xFFFFFFFFu);
    DrawHalf(false, -0.75f, 1.0f, 0xFFFFFFFFu);
    ExpectHalves({255, 255, 255, 255}, {255, 255, 255, 255});
}

TEST_F(KwRendererPixels, TextureStageFollowsItsTextureMatrix) {
    // A 2 x 1 picture: red on the left, green on the right (BGRA bytes).
    const std::vector<uint8_t> texels = {0, 0, 255, 255, 0, 255, 0, 255};
    const std::vector<uint8_t> dds = odytest::MakeDds(2, 1, nullptr, {texels});
    rc::Texture texture;
    ASSERT_TRUE(texture.CreateFromMemory(dds.data(), static_cast<uint32_t>(dds.size()), 1, 0));
    const rc::SamplerDesc point{rc::kFilterPoint, rc::kFilterPoint, rc::kFilterNone, rc::kAddressWrap,
                                rc::kAddressWrap, rc::kAddressWrap, 0};
    ctx_.device()->SetTexture(1, 0, &texture, point);
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetVertexSwitch(1);
    kwSetPixelShaderInt(0, 0);
    kwSetTextureMatrix(4, 60); // identity, coordinates from the vertices
    kwSetShaderMode(1);
    const odytest::TestVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFFu, 1, 0},
                                         {-1, -1, 0.5f, 0xFFFFFFFFu, 0, 1}, {1, -1, 0.5f, 0xFFFFFFFFu, 1, 1}};
    auto draw = [&] {
        ASSERT_EQ(ctx_.device()->DrawFromMemory(ctx_.declaration(), rc::kPrimTriangleStrip, 2, quad,
                                                sizeof(odytest::TestVertex), 0),
                  rc::kRenderOk);
    };
    draw();
    ExpectHalves({255, 0, 0, 255}, {0, 255, 0, 255});
    // A texture matrix moving u by half a turn swaps the halves.
    KwMatrix44 scroll = kwIdentityMatrix4x4();
    scroll.m[12] = 0.5f;
    kwUploadTextureMatrix(&scroll, 0, 2);
    draw();
    ExpectHalves({0, 255, 0, 255}, {255, 0, 0, 255});
    // Combine mode 4: the stage is skipped and the colour shows as it is.
    kwSetPixelShaderInt(0, 4);
    draw();
    ExpectHalves({255, 255, 255, 255}, {255, 255, 255, 255});
    ctx_.device()->SetTexture(1, 0, nullptr, point);
}

TEST_F(KwRendererPixels, BlankFrameRequestPresentsABlackFrame) {
    odytest::TempDir dir;
    const float noLights[4] = {0, 0, 0, 0};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, noLights, 0.0f, 1.0f);
    kwSetShaderMode(1);
    auto shot = [&](const char* name, bool blank) {
        kwBeginFrame();
        DrawHalf(true, 0.5f, 1.0f, 0xFFFF0000u);
        DrawHalf(false, 0.5f, 1.0f, 0xFFFF0000u);
        if (blank) KwBlankFrameRequest = 1;
        const std::string path = (dir.path() / name).string();
        EXPECT_TRUE(rc::RequestScreenshot(path));
        kwEndFrame();
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        EXPECT_NE(pixels, nullptr) << path;
        Rgba centre{0, 0, 0, 0};
        if (pixels) {
            const unsigned char* p = pixels + 4 * (32 * w + 32);
            centre = {p[0], p[1], p[2], 255};
            stbi_image_free(pixels);
        }
        return centre;
    };
    EXPECT_TRUE(PixelNear(shot("drawn.png", false), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(shot("blank.png", true), {0, 0, 0, 255}));
    EXPECT_EQ(KwBlankFrameRequest, 0);
    // The frame end leaves the back buffer cleared for the next frame.
    EXPECT_TRUE(PixelNear(ctx_.Pixel(32, 32), {0, 0, 0, 255}));
}

TEST_F(KwRendererPixels, GameFrameShowsTheClearColourWhereNothingIsDrawn) {
    odytest::TempDir dir;
    // A screen module that draws nothing.
    static ModuleRecord idle = {{'I', 'D', 'L', 'E', ' ', ' ', ' ', ' '}, 4, [] {}, [] {}, []() -> std::int32_t { return 0; }};
    GameMode = ModeOtherPrint;
    CurrentModuleRecord = &idle;
    kwSetClearColor(50, 170, 50);
    const std::string path = (dir.path() / "frame.png").string();
    ScreenshotRequestPath = path;
    GameMainFrame();
    kwSetClearColor(0, 0, 0);
    CurrentModuleRecord = nullptr;
    GameMode = 0;
    ScreenshotRequestPath.clear();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << path;
    const Rgba centre{pixels[4 * (32 * w + 32)], pixels[4 * (32 * w + 32) + 1], pixels[4 * (32 * w + 32) + 2], 255};
    stbi_image_free(pixels);
    EXPECT_TRUE(PixelNear(centre, {50, 170, 50, 255})) << PixelText(centre);
}

} // namespace
