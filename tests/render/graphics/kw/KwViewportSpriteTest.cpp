// Viewport save, apply and restore, the split-screen rest, and the sprites'
// vertices, colours and blend and depth choices on the null device.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwViewport.h"
#include "src/Kwutil/KwScreen.h"
#include "tests/support/DrawStateFixture.h"

#include <array>
#include <cstring>

namespace kwspritetest {
namespace {

namespace rc = Runix::RenderCore;

struct SpriteVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class ViewportSprites : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        Start(640.0f, 480.0f);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        kwDepthState = kKwDepthResend;
        kwDepthStateLock = 0;
        ResetViewport();
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        kwResetMatrixStack();
    }
    void TearDown() override {
        kwSetTextureList(nullptr);
        kwSelectContextTexture(nullptr, 0);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        NullLibrary::TearDown();
    }
    // Device viewport in pixels (= 640 x 480 units here).
    std::array<float, 4> DeviceViewport() const {
        float v[4] = {};
        device_->GetViewport(v);
        return {v[0], v[1], v[2], v[3]};
    }
    std::array<float, 4> Scissor() const {
        float v[4] = {};
        kwGetScissorRect(v);
        return {v[0], v[1], v[2], v[3]};
    }
    // The four vertices of the last sprite drawn.
    std::array<SpriteVertex, 4> LastQuad() const {
        std::array<SpriteVertex, 4> q{};
        std::memcpy(q.data(), kwBatch.buffer + kwBatch.writeOffset - sizeof(q), sizeof(q));
        return q;
    }

    // A one-entry texture list whose texture has the format word (no device texture).
    void MakeList(uint32_t formatWord) {
        KwTexSurface* surface = kwAllocTextureSurface(7);
        ASSERT_NE(surface, nullptr);
        surface->formatWord = formatWord;
        names_[0] = {"sprite", 0, kwAllocTextureMemEntry(surface)};
        list_ = {names_, 1};
    }

    KwTexName names_[1] = {};
    KwTexList list_ = {names_, 0};
    // 20 x 10 pixels, centre (10, 5), the whole texture.
    KwTexAnim anim_[1] = {{20, 10, 10, 5, 0, 0, 256, 256, 0, 0}};
    KwSprite sprite_ = {{100.0f, 100.0f, 0.0f}, 1.0f, 1.0f, 0, &list_, anim_};
};

TEST_F(ViewportSprites, RestoreBringsBackScreenViewportAndFieldOfView) {
    // A right-half screen with its own field of view and clip distances.
    const KwViewportRect right = {320, 0, 640, 480, 480, 240, 160, 240};
    SetViewportRect(&right);
    ApplyViewport(kKwViewportRect);
    kwSetProjection(320.0f / 480.0f, 5.0f, 2000.0f, 0x2000);
    const KwScreenValues saved = kwScreenValues();
    SaveViewport();

    ResetViewport();
    kwSetProjection(4.0f / 3.0f, 2.0f, 500.0f, 0x3000);
    EXPECT_FLOAT_EQ(kwScreenValues().centreX, 320.0f);
    EXPECT_EQ(DeviceViewport(), (std::array<float, 4>{0, 0, 640, 480}));

    RestoreViewport();
    const KwScreenValues& now = kwScreenValues();
    const float* a = &saved.focalX;
    const float* b = &now.focalX;
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(b[i], a[i]) << "screen value " << i;
    EXPECT_FLOAT_EQ(StoredViewport().centreX, 480.0f);
    EXPECT_FLOAT_EQ(StoredViewport().width, 320.0f);
    EXPECT_EQ(kwProjectionState().fieldOfView, 0x2000);
    float aspect = 0, nearZ = 0, farZ = 0;
    kwGetPerspectiveParameters(&aspect, &nearZ, &farZ);
    EXPECT_FLOAT_EQ(aspect, 320.0f / 480.0f);
    EXPECT_EQ(nearZ, 1.0f);
    EXPECT_EQ(farZ, 100000.0f);
    EXPECT_EQ(DeviceViewport(), (std::array<float, 4>{320, 0, 320, 480}));
    EXPECT_EQ(Scissor(), (std::array<float, 4>{320, 0, 320, 480}));
}

TEST_F(ViewportSprites, ApplyModesPlaceTheScreenAndItsRest) {
    struct Case {
        KwViewportRect rect;
        int mode;
        std::array<float, 4> viewport; // x, y, width, height
    };
    const Case cases[] = {
        // Whole screen whatever is stored.
        {{0, 0, 320, 480, 160, 240, 480, 240}, 0, {0, 0, 640, 480}},
        {{0, 0, 320, 480, 160, 240, 480, 240}, 1, {0, 0, 320, 480}},
        // The rest beside a left half, a top half and a quarter.
        {{0, 0, 320, 480, 160, 240, 480, 240}, 2, {320, 0, 320, 480}},
        {{0, 0, 640, 240, 320, 120, 320, 360}, 2, {0, 240, 640, 240}},
        {{0, 0, 320, 224, 160, 112, 480, 352}, 2, {320, 224, 320, 256}},
        // A full-screen rectangle has the full screen as its rest.
        {kKwDefaultViewportRect, 2, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SetViewportRect(&c.rect);
        ApplyViewport(c.mode);
        EXPECT_EQ(DeviceViewport(), c.viewport) << "mode " << c.mode << " rect right " << c.rect.right;
        EXPECT_EQ(Scissor(), c.viewport);
        const KwScreenValues& sv = kwScreenValues();
        EXPECT_FLOAT_EQ(sv.width, c.viewport[2]);
        EXPECT_FLOAT_EQ(sv.centreX, c.viewport[0] + c.viewport[2] / 2.0f);
        EXPECT_FLOAT_EQ(sv.centreY, c.viewport[1] + c.viewport[3] / 2.0f);
        float aspect = 0, nearZ = 0, farZ = 0;
        kwGetPerspectiveParameters(&aspect, &nearZ, &farZ);
        EXPECT_FLOAT_EQ(aspect, c.viewport[2] / c.viewport[3]);
        EXPECT_EQ(farZ, 100000.0f);
    }
    // The stored edges in tiles.
    const KwViewportRect quarter = {320, 256, 640, 480, 480, 368, 160, 112};
    SetViewportRect(&quarter);
    EXPECT_FLOAT_EQ(StoredViewport().leftTile, 10.0f);
    EXPECT_FLOAT_EQ(StoredViewport().topTile, 8.0f);
    EXPECT_FLOAT_EQ(StoredViewport().rightTile, 639.0f / 32.0f);
    EXPECT_FLOAT_EQ(StoredViewport().bottomTile, 479.0f / 32.0f);
}

TEST_F(ViewportSprites, Sprite2DDepthIsNeverNearerThanMinusOne) {
    MakeList(0);
    KwShaderModeCurrent = 1;
    for (float z : {0.0f, -0.5f, -1.0f, -5.0f}) {
        kwDrawSprite2D(0, &sprite_, z, 0);
        const float d = z < -1.0f ? z : -1.0f;
        const auto q = LastQuad();
        // (left, top) = (90, 95), (right, bottom) = (110, 105), each times d.
        EXPECT_FLOAT_EQ(q[0].z, d) << "depth " << z;
        EXPECT_FLOAT_EQ(q[0].x, 90.0f * d);
        EXPECT_FLOAT_EQ(q[0].y, 95.0f * d);
        EXPECT_FLOAT_EQ(q[3].x, 110.0f * d);
        EXPECT_FLOAT_EQ(q[3].y, 105.0f * d);
        EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);
    }
    // The shader mode is given back and the clamp override is off again.
    EXPECT_EQ(KwShaderModeCurrent, 1);
    EXPECT_EQ(kwSamplerOverride.flags[0], 0);
    EXPECT_EQ(kwSamplerOverride.flags[1], 0);
    // The list and the frame's texture became current.
    EXPECT_EQ(kwCurrentTextureList(), &list_);
    EXPECT_EQ(kwCurrentTextureContext->texture, names_[0].memEntry->surface);
    EXPECT_EQ(kwCurrentTextureContext->globalIndex, 7);
}

TEST_F(ViewportSprites, FlipsTurnsAndColours) {
    MakeList(0);
    anim_[0] = {20, 10, 10, 5, 32, 64, 96, 128, 0, 0};
    kwConstantMaterialColour[0] = 1.0f;
    kwConstantMaterialColour[1] = 0.5f;
    kwConstantMaterialColour[2] = 0.25f;
    kwConstantMaterialColour[3] = 0.0f;
    struct Case {
        uint32_t flags;
        float u[4], v[4];
        float x[4], y[4]; // screen positions of the four corners
        uint32_t colour;
    };
    const float u1 = 32 / 256.0f, v1 = 64 / 256.0f, u2 = 96 / 256.0f, v2 = 128 / 256.0f;
    const Case cases[] = {
        {0, {u1, u1, u2, u2}, {v1, v2, v1, v2}, {90, 90, 110, 110}, {95, 105, 95, 105}, 0xFFFFFFFFu},
        {kKwSpriteFlipU | kKwSpriteFlipV, {u2, u2, u1, u1}, {v2, v1, v2, v1},
         {90, 90, 110, 110}, {95, 105, 95, 105}, 0xFFFFFFFFu},
        // A quarter turn about the position: (dx, dy) becomes (-dy, dx).
        {kKwSpriteRotate, {u1, u1, u2, u2}, {v1, v2, v1, v2}, {105, 95, 105, 95}, {90, 90, 110, 110},
         0xFFFFFFFFu},
        {kKwSpriteMaterialColour, {u1, u1, u2, u2}, {v1, v2, v1, v2}, {90, 90, 110, 110}, {95, 105, 95, 105},
         0xFF7F3F00u},
    };
    sprite_.angle = 16384;
    for (const Case& c : cases) {
        kwDrawSprite2D(0, &sprite_, -2.0f, c.flags);
        const auto q = LastQuad();
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q[size_t(i)].u, c.u[i]) << "flags " << c.flags << " corner " << i;
            EXPECT_FLOAT_EQ(q[size_t(i)].v, c.v[i]) << "flags " << c.flags << " corner " << i;
            EXPECT_NEAR(q[size_t(i)].x, c.x[i] * -2.0f, 1e-3f) << "flags " << c.flags << " corner " << i;
            EXPECT_NEAR(q[size_t(i)].y, c.y[i] * -2.0f, 1e-3f) << "flags " << c.flags << " corner " << i;
            EXPECT_EQ(q[size_t(i)].colour, c.colour) << "flags " << c.flags;
        }
    }
}

TEST_F(ViewportSprites, BlendAndDepthChoice) {
    struct Case {
        uint32_t formatWord;
        uint32_t destination;
        uint32_t flags;
        int32_t depthState;
        uint32_t blend;
    };
    const Case cases[] = {
        // Compressed one-bit-alpha texture with an even destination: alpha-tested.
        {14, 4, kKwSpriteTranslucent, kKwDepthAlphaTest, 1},
        {14, 4, kKwSpriteTranslucent2D, kKwDepthAlphaTest, 1},
        {14, 5, kKwSpriteTranslucent, kKwDepthTranslucent, 1},
        {9, 4, kKwSpriteTranslucent, kKwDepthTranslucent, 1},
        {14, 4, 0, kKwDepthOpaque, 0},
    };
    for (const Case& c : cases) {
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        MakeList(c.formatWord);
        kwCurrentTextureContext->attributes = (0x949004C0u & 0x03FFFFFFu) | (4u << 29) | (c.destination << 26);
        kwDrawSprite2D(0, &sprite_, -2.0f, c.flags);
        EXPECT_EQ(kwDepthState, c.depthState) << "format " << c.formatWord << " destination " << c.destination;
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.blend);
        EXPECT_EQ(State(rc::kRsAlphaTestEnable), c.depthState == kKwDepthAlphaTest ? 1u : 0u);
        EXPECT_EQ(State(rc::kRsZWriteEnable), c.depthState == kKwDepthTranslucent ? 0u : 1u);
    }
    // A 3D sprite takes only bit 5 for translucency.
    kwDrawSprite3D(0, &sprite_, kKwSpriteTranslucent2D);
    EXPECT_EQ(kwDepthState, kKwDepthOpaque);
    // Blend modes set on the material word are the context's codes.
    kwSetBlendFactor(0, 0); // source 5, destination 4
    kwDrawSprite3D(0, &sprite_, kKwSpriteTranslucent);
    EXPECT_EQ(State(rc::kRsSrcBlend), kwBlendFactorFromCode(5));
    EXPECT_EQ(State(rc::kRsDestBlend), kwBlendFactorFromCode(4));
    EXPECT_EQ(kwCurrentTextureContext->attributes >> 26, (5u << 3) | 4u);
}

TEST_F(ViewportSprites, Sprite3DScalesWithDepthAndTurnsBeforeTheAspect) {
    MakeList(0);
    KwScreenValues& sv = kwScreenValues();
    sv.focalDistance = 500.0f;
    sv.aspectX = 2.0f;
    sv.aspectY = 1.0f;
    // The top matrix moves the point 100 further away.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, -100.0f);
    sprite_.position = {10.0f, 0.0f, 0.0f};
    kwDrawSprite3D(0, &sprite_, 0);
    // d = -100, k = 5; centre X0 = 320 + 10 x 2 x 5 = 420, Y0 = 240.
    auto q = LastQuad();
    EXPECT_FLOAT_EQ(q[0].z, -100.0f);
    EXPECT_NEAR(q[0].x / -100.0f, 420.0f - 10 * 5 * 2, 1e-3f);
    EXPECT_NEAR(q[0].y / -100.0f, 240.0f - 5 * 5, 1e-3f);
    EXPECT_NEAR(q[3].x / -100.0f, 420.0f + 10 * 5 * 2, 1e-3f);
    // Turned a quarter: the offset (-50, -25) becomes (25, -50), then x doubles.
    sprite_.angle = 16384;
    kwDrawSprite3D(0, &sprite_, kKwSpriteRotate);
    q = LastQuad();
    EXPECT_NEAR(q[0].x / -100.0f, 420.0f + 25 * 2, 1e-3f);
    EXPECT_NEAR(q[0].y / -100.0f, 240.0f - 50, 1e-3f);
    // A point in front of the near limit is drawn at depth -1.
    kwResetMatrixStack();
    sprite_.position = {0.0f, 0.0f, 3.0f};
    kwDrawSprite3D(0, &sprite_, 0);
    EXPECT_FLOAT_EQ(LastQuad()[0].z, -1.0f);
    EXPECT_EQ(KwShaderModeCurrent, 0);
}

TEST_F(ViewportSprites, MissingTexturesAndRecordsDrawSafely) {
    // No list: drawn untextured in its colour (stage 0 skipped).
    sprite_.texList = nullptr;
    kwDrawSprite2D(0, &sprite_, 0.0f, 0);
    EXPECT_EQ(Ps(kwreg::kPsCombine0)[0], 4.0f);
    EXPECT_EQ(kwCurrentTextureContext->texture, nullptr);
    // An index beyond the list is the same.
    MakeList(0);
    sprite_.texList = &list_;
    anim_[0].texIndex = 3;
    kwDrawSprite2D(0, &sprite_, 0.0f, 0);
    EXPECT_EQ(kwCurrentTextureContext->texture, nullptr);
    EXPECT_EQ(kwCurrentTextureContext->globalIndex, -1);
    // Null records draw nothing.
    const uint32_t before = kwBatch.writeOffset;
    kwDrawSprite2D(0, nullptr, 0.0f, 0);
    sprite_.anim = nullptr;
    kwDrawSprite3D(0, &sprite_, 0);
    EXPECT_EQ(kwBatch.writeOffset, before);
}

TEST_F(ViewportSprites, ScreenTransformMapsScreenPointsToTheirPixels) {
    // Through the projection, (x z, y z, z) lands on screen point (x, y) at any depth.
    const KwMatrix m = kwMake2DScreenTransform();
    const KwMatrix44& p = kwProjectionState().projection;
    for (float z : {-1.0f, -10.0f, -5000.0f}) {
        for (const auto& xy : {std::array<float, 2>{0, 0}, {320, 240}, {640, 480}, {100, 400}}) {
            const KwVector in = {xy[0] * z, xy[1] * z, z};
            KwVector view{};
            kwTransformPoint(&m, &view, &in, 0);
            // Row-vector projection: clip = (view, 1) x P.
            const float cx = view.x * p.m[0] + view.y * p.m[4] + view.z * p.m[8] + p.m[12];
            const float cy = view.x * p.m[1] + view.y * p.m[5] + view.z * p.m[9] + p.m[13];
            const float cw = view.x * p.m[3] + view.y * p.m[7] + view.z * p.m[11] + p.m[15];
            EXPECT_NEAR((cx / cw + 1.0f) * 320.0f, xy[0], 0.05f) << "z " << z;
            EXPECT_NEAR((1.0f - cy / cw) * 240.0f, xy[1], 0.05f) << "z " << z;
        }
    }
}

} // namespace
} // namespace kwspritetest
