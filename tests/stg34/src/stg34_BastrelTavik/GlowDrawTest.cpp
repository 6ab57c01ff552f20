// The glow, tint and scaled draws on a GL device: a square 60 wide at z -300
// fills the middle of the 64 x 64 screen.
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

#include <cstring>

namespace {

// A square facing the camera: coloured points (kind 35), or points with
// normals (kind 41, the kind of the game's lit models) under a white material.
// The plain square's points sit at other buffer places than the coloured
// one's, so that a draw of one never shows the other's points.
struct GlowSquare {
    CnkColourModel coloured;
    std::uint32_t plainVertices[2 + 4 * 6 + 1] = {};
        // A white material, then one strip that ignores the lights.
    std::uint16_t plainPolygons[13] = {17, 2, 0xFFFF, 0xFFFF, 64 | 0x100, 6, 1, 4, 8, 9, 10, 11, 0xFF};
    KwModel plain{};
    GlowSquare() {
        const float p[4][3] = {{-30, -30, 0}, {30, -30, 0}, {-30, 30, 0}, {30, 30, 0}};
        const float n[3] = {0, 0, 1};
        coloured.Build({{-30, -30, 0}, {30, -30, 0}, {-30, 30, 0}, {30, 30, 0}}, 0xFFFFFFFFu, {{0, 1, 2, 3}}, 43.0f);
        plainVertices[0] = 41u | (25u << 16);
        plainVertices[1] = 8u | (4u << 16);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&plainVertices[2 + 6 * i], p[i], 12);
            std::memcpy(&plainVertices[5 + 6 * i], n, 12);
        }
        plainVertices[26] = 0xFF;
        plain = {plainVertices, plainPolygons, {0, 0, 0}, 43.0f, 27, 13};
    }
};

class GlowDraws : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, -300.0f);
    }
    void TearDown() override {
        kwChunkLightingHook = nullptr;
        kwGlowState() = KwGlowState{};
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        ObjectPixelTest::TearDown();
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    odytest::Rgba Middle() { return ctx_.Pixel(32, 32); }
    GlowSquare square_;
};

TEST_F(GlowDraws, ATintColoursOnlyAModelWithColouredPoints) {
    const struct {
        bool coloured;
        std::uint32_t tint;
        odytest::Rgba expected;
    } cases[] = {
        {true, 0xFF00FF00u, {0x00, 0xFF, 0x00, 0xFF}},
        {true, GlowNoTint, {0xFF, 0xFF, 0xFF, 0xFF}},
        {false, 0xFF00FF00u, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    for (const auto& c : cases) {
        Clear();
        KwModel* model = c.coloured ? &square_.coloured.model : &square_.plain;
        const std::uint32_t* own = model->vertexList;
        kwPushMatrixStack();
        DrawChunkModelScaledTint(model, unit, c.tint);
        kwPopMatrixStack();
        EXPECT_TRUE(odytest::PixelNear(Middle(), c.expected, 8))
            << c.coloured << " " << std::hex << c.tint << ": " << odytest::PixelText(Middle());
        EXPECT_EQ(model->vertexList, own);
    }
}

TEST_F(GlowDraws, AGlowDrawLeavesTheRestValuesWhateverItFound) {
    kwDrawControlFlags = 0x220u | 0x4u;
    kwGlowState() = {0x1234u, 0x300u, 17};
    kwMaterialBlendWord = 0x84000000u;
    SetConstantMaterialColor(0.3f, 0.4f, 0.5f, 0.6f);
    DrawChunkModelWithTint(&square_.coloured.model, 0xFF00FF00u);
    EXPECT_EQ(kwDrawControlFlags, 0x224u);
    EXPECT_EQ(kwGlowState().blendMode, 0x300u);
    EXPECT_EQ(kwGlowState().constantAlpha, 17);
    EXPECT_EQ(kwGlowState().materialAttribute, 0x2500u);
    EXPECT_EQ(kwMaterialBlendWord & (0x3Fu << 26), 0x94000000u);
    for (float v : kwConstantMaterialColour) EXPECT_EQ(v, 0.0f);
    // Drawn added over the black screen, green as tinted.
    EXPECT_TRUE(odytest::PixelNear(Middle(), {0x00, 0xFF, 0x00, 0xFF}, 8)) << odytest::PixelText(Middle());
}

// What the strips of a coloured glow draw see when they set up their lights.
struct GlowSeenState {
    bool called;
    float colour[4];
    std::uint32_t controls;
    std::uint32_t material;
} GlowSeen = {};

TEST_F(GlowDraws, TheColourValuesHoldForTheGlowDrawAndAreClearedAfterIt) {
    GlowSeen = {};
    kwChunkLightingHook = [](std::uint32_t) {
        GlowSeen.called = true;
        for (int i = 0; i < 4; ++i) GlowSeen.colour[i] = kwConstantMaterialColour[i];
        GlowSeen.controls = kwDrawControlFlags;
        GlowSeen.material = kwGlowState().materialAttribute;
    };
    SetDrawControlFlags(1u << 19);
    const float half[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    DrawChunkModelColored(&square_.plain, half);
    ClearDrawControlFlags(1u << 19);
    ASSERT_TRUE(GlowSeen.called);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GlowSeen.colour[i], half[i]) << i;
    EXPECT_EQ(GlowSeen.controls & 0x8810u, 0x8810u);
    EXPECT_EQ(GlowSeen.controls & 0x220u, 0u);
    EXPECT_EQ(GlowSeen.material, 0x900u);
    for (float v : kwConstantMaterialColour) EXPECT_EQ(v, 0.0f);
}

// The colour values replace the model's white material and the strips are
// added over the black screen by their alpha: (a, r, g, b) shows a x (r, g, b).
TEST_F(GlowDraws, AColouredGlowDrawShowsTheColourValuesAddedByTheirAlpha) {
    const struct {
        float colour[4];
        odytest::Rgba expected;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{1.0f, 1.0f, 0.5f, 0.25f}, {0xFF, 0x80, 0x40, 0xFF}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0x40, 0x40, 0x40, 0xFF}},
        {{0.0f, 1.0f, 1.0f, 1.0f}, {0x00, 0x00, 0x00, 0xFF}},
    };
    for (const auto& c : cases) {
        Clear();
        DrawChunkModelColored(&square_.plain, c.colour);
        EXPECT_TRUE(odytest::PixelNear(Middle(), c.expected, 8))
            << c.colour[0] << " " << c.colour[1] << " " << c.colour[2] << " " << c.colour[3] << ": "
            << odytest::PixelText(Middle());
        for (float v : kwConstantMaterialColour) EXPECT_EQ(v, 0.0f);
    }
}

TEST_F(GlowDraws, AScaledDrawCullsWithTheLargestScaleTimesTheRadius) {
    // The square's sphere (radius 43) lies behind the camera's near plane at z +60
    // until its radius doubles.
    KwModel& model = square_.coloured.model;
    model.centre = {0.0f, 0.0f, 0.0f};
    SetDrawControlFlags(0x100u);
    const struct {
        float scale[3];
        bool drawn;
    } cases[] = {{{1.0f, 1.0f, 1.0f}, false}, {{1.0f, 2.0f, 1.0f}, true}};
    for (const auto& c : cases) {
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, 60.0f);
        kwChunkDrawCounters() = KwChunkDrawCounters{};
        DrawChunkModelScaledTint(&model, c.scale, GlowNoTint);
        EXPECT_EQ(kwChunkDrawCounters().stripChunks > 0, c.drawn) << c.scale[1];
        EXPECT_EQ(model.radius, 43.0f);
    }
    ClearDrawControlFlags(0x100u);
}

TEST_F(GlowDraws, AMotionPosedTreeDrawsItsOwnModelTinted) {
    KwObject root{0u, &square_.coloured.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    KwMotion still = {nullptr, 1, kKwMotionAngles, 1, 0};
    const std::uint32_t* own = square_.coloured.model.vertexList;
    DrawShapeMotionWithTint(&root, 0xFFFF0000u, &still, 0.0f, nullptr);
    EXPECT_TRUE(odytest::PixelNear(Middle(), {0xFF, 0x00, 0x00, 0xFF}, 8)) << odytest::PixelText(Middle());
    EXPECT_EQ(square_.coloured.model.vertexList, own);
}

} // namespace
