/*
 * Checks the drawing helpers on small inputs whose results can be worked out by hand: packed
 * colours, blink factors, view positions and angles, model bounds and tinted vertex data. There is
 * no fixture, so the tests set the global frame counter and the matrix stack themselves before
 * they call a helper that reads them. The tint helpers write to one shared scratch buffer and
 * leave the model's data alone, so a result has to be checked before the next call replaces it.
 */
#include "src/OBJECT/ObjectFramework.h"

#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(ColourHelpers, LerpMulAndTint) {
    struct LerpCase {
        std::uint32_t a, b;
        float t;
        std::uint32_t expected;
    };
    // The four bytes are blended separately and cut to whole numbers: halfway from 0 to 255 is
    // 127.5, stored as 0x7F. A t outside 0 to 1 runs past the ends: 0x10 - (0x20 - 0x10) is 0.
    const LerpCase lerps[] = {
        {0x00000000u, 0xFFFFFFFFu, 0.5f, 0x7F7F7F7Fu},
        {0xFF102030u, 0x00000000u, 0.0f, 0xFF102030u},
        {0x80808080u, 0xFF00FF00u, 2.0f, 0xFFFFFFFFu},  // leaves 0..255 up and down: 255
        {0x10101010u, 0x20202020u, -1.0f, 0x00000000u},
    };
    for (const LerpCase& c : lerps) EXPECT_EQ(ColorLerp(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;

    EXPECT_EQ(ColorMul(0xFFFFFFFFu, 0x12345678u), 0x12345678u);
    // ColorMul treats 255 as one, so white leaves a colour unchanged. TintByte divides by 256
    // instead: 255 * 255 gives 254 and 255 * 128 gives 127.
    EXPECT_EQ(ColorMul(0x80808080u, 0x80808080u), 0x40404040u);
    EXPECT_EQ(TintByte(255, 255), 254u);
    EXPECT_EQ(TintByte(255, 0x80), 127u);
}

TEST(BlinkFactors, FadeRatioAndGrey) {
    struct FadeCase {
        std::uint32_t frame;
        float ratio;
    };
    // Period 30, fade 6, second fade from 15: the ratio falls over frames 0 to 6, stays 0 until
    // 15, rises until 21 and then holds 1. Frame 18 gives (18 - 15) / 6 = 0.5, and frame 33
    // repeats frame 3.
    const FadeCase fades[] = {{0, 1.0f}, {3, 0.5f}, {6, 0.0f}, {15, 0.0f}, {18, 0.5f}, {21, 1.0f}, {29, 1.0f}, {33, 0.5f}};
    for (const FadeCase& c : fades) {
        GameFrameCount = c.frame;
        EXPECT_FLOAT_EQ(BlinkFadeRatio(30, 6, 15), c.ratio) << c.frame;
    }
    struct GreyCase {
        std::uint32_t frame;
        std::uint32_t colour;
    };
    // Grey goes down from white at frame 0 to 0x80 at frame 8, with 0xC0 halfway at frame 4. It is
    // still 0x80 at 40 and white from 48 to the end of the samples.
    const GreyCase greys[] = {{0, 0xFFFFFFFFu}, {48, 0xFFFFFFFFu}, {79, 0xFFFFFFFFu}, {80, 0xFFFFFFFFu},
                              {8, 0xFF808080u}, {40, 0xFF808080u}, {4, 0xFFC0C0C0u}};
    for (const GreyCase& c : greys) {
        GameFrameCount = c.frame;
        EXPECT_EQ(BlinkGreyColor(), c.colour) << c.frame;
    }
    // The frame counter is global, so it goes back to 0 for the tests that follow.
    GameFrameCount = 0;
}

TEST(ViewHelpers, ScreenPositionAndDepthRanges) {
    kwResetMatrixStack();
    KwVector out = {7, 7, 7};
    const KwVector onPlane = {10, 10, 0};
    // A point at depth 0 has no projection, as it would need a division by zero, so the call
    // returns 0 and does not touch the output.
    EXPECT_EQ(CalcScreenPos(&onPlane, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 7.0f) << "left unchanged";
    const KwVector ahead = {0, 0, -100};
    ASSERT_EQ(CalcScreenPos(&ahead, &out), 1);
    // The z that comes back is one over the depth: 1 / 100.
    EXPECT_FLOAT_EQ(out.z, 0.01f);

    struct DepthCase {
        float z;
        int inRange;
    };
    // View depth = -z; (a = 10, b = 100) keeps -10..100, both ends included.
    const DepthCase depths[] = {{10.0f, 1}, {10.5f, 0}, {-100.0f, 1}, {-100.5f, 0}, {0.0f, 1}};
    for (const DepthCase& c : depths) {
        const KwVector p = {0, 0, c.z};
        EXPECT_EQ(ViewDepthInRange(&p, 10.0f, 100.0f), c.inRange) << c.z;
        float d = 0;
        // ViewDepthGet tests the near side alone and writes the depth in either case: z = 10.5
        // returns 0 but still gives -10.5, and z = -100.5 returns 1.
        EXPECT_EQ(ViewDepthGet(&p, 10.0f, &d), c.z <= 10.0f ? 1 : 0);
        EXPECT_FLOAT_EQ(d, -c.z);
    }
}

TEST(ViewHelpers, AnglesBackFromTheMatrix) {
    struct Case {
        Angle x, y, z;
    };
    const Case cases[] = {{0x1000, 0, 0}, {0, 0x2000, 0}, {0, 0, -0x0C00}, {0x0800, 0x3000, 0x0400}, {-0x0600, -0x5000, 0x1200}};
    for (const Case& c : cases) {
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 5, 6, 7);
        // The angles come back as they went in only for this order of z, x, y. The move before
        // them must have no effect, and the tolerance is 3 units of a 65536th of a turn.
        kwRotateMatrixZ(kwGetCurrentMatrix(), c.z);
        kwRotateMatrixX(kwGetCurrentMatrix(), c.x);
        kwRotateMatrixY(kwGetCurrentMatrix(), c.y);
        KwAngles out;
        CalcAngleFromMatrix(&out);
        EXPECT_NEAR(out.x, c.x, 3) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(out.y, c.y, 3);
        EXPECT_NEAR(out.z, c.z, 3);
    }
    kwResetMatrixStack();
}

} // namespace

namespace {

// A model spanning (-1, 0, -1) to (1, 2, 1): centre (0, 1, 0), radius sqrt(3) + 0.5.
TEST(ModelBounds, BothFormsFromTheirPositions) {
    const float corners[2][3] = {{-1, 0, -1}, {1, 2, 1}};
    std::vector<float> positions;
    for (int i = 0; i < 8; ++i)
        for (int a = 0; a < 3; ++a) positions.push_back(corners[(i >> a) & 1][a]);

    // Eight positions of three floats make the 96 bytes; the end attribute stops the search
    // through the list.
    KwGcVertexAttr attrs[2] = {{kKwGcAttrPosition, 0, 8, 0x41, positions.data(), 96}, {kKwGcAttrEnd, 0, 0, 0, nullptr, 0}};
    KwGcModel gc{};
    gc.attributes = attrs;
    GcModelCalcBounds(&gc);
    EXPECT_FLOAT_EQ(gc.centre.y, 1.0f);
    EXPECT_FLOAT_EQ(gc.radius, std::sqrt(3.0f) + 0.5f);

    // Kind 35: position and colour, four words a vertex.
    std::vector<std::uint32_t> list = {0x23u | (33u << 16), 8u << 16};
    // The 33 in the block's first word counts the words after it: one for the vertex count and 8 *
    // 4 for the vertices. The floats are copied as bits, since the list holds plain words.
    for (int i = 0; i < 8; ++i) {
        std::uint32_t w[3];
        std::memcpy(w, &positions[3 * i], sizeof w);
        list.insert(list.end(), {w[0], w[1], w[2], 0xFFFFFFFFu});
    }
    list.push_back(0xFF);
    KwModel cnk{};
    cnk.vertexList = list.data();
    CnkModelCalcBounds(&cnk);
    EXPECT_FLOAT_EQ(cnk.centre.x, 0.0f);
    EXPECT_FLOAT_EQ(cnk.centre.y, 1.0f);
    EXPECT_FLOAT_EQ(cnk.radius, std::sqrt(3.0f) + 0.5f);

    // Through a land table: drawn entries only.
    KwGcModel second = gc, skipped = gc;
    // The copies already carry the computed radius, so both are set to 0 to show which one is
    // computed again.
    second.radius = skipped.radius = 0.0f;
    KwObject nodes[2] = {};
    nodes[0].model = &second;
    nodes[1].model = &skipped;
    LandEntry entries[2] = {{{0, 0, 0}, 1.0f, &nodes[0], 0, 0, LandFlagDrawn}, {{0, 0, 0}, 1.0f, &nodes[1], 0, 0, 0}};
    LandTable table{};
    table.entryCount = 2;
    table.entries = entries;
    LandTableCalcGcBounds(&table);
    EXPECT_FLOAT_EQ(second.radius, std::sqrt(3.0f) + 0.5f);
    EXPECT_EQ(skipped.radius, 0.0f);

    // A model whose first attribute is not float positions keeps its sphere.
    attrs[0].flags = 0x38;
    // The mark 9 differs from the computed radius, so it shows that the sphere was not touched.
    gc.radius = 9.0f;
    GcModelCalcBounds(&gc);
    EXPECT_EQ(gc.radius, 9.0f);
}

} // namespace

namespace {

// Tint 0x80FFFFFF halves alpha 255 to 127 and takes every channel of 255 to 254.
TEST(Tints, ChunkBlocksAndConsoleColours) {
    std::vector<std::uint32_t> coloured = {0x23u | (9u << 16), 2u << 16};
    for (int i = 0; i < 2; ++i) coloured.insert(coloured.end(), {0, 0, 0, i ? 0x80402010u : 0xFFFFFFFFu});
    coloured.push_back(0xFF);
    KwModel model{};
    model.vertexList = coloured.data();
    EXPECT_EQ(CnkVListTint(0x80FFFFFFu, &model), 0);
    // The pointer to the scratch buffer is fetched once and used for the later results too, so
    // each block of checks sees the output of the latest call.
    const std::uint32_t* out = SharedScratch();
    EXPECT_EQ(out[0], coloured[0]);
    EXPECT_EQ(out[5], 0x7FFEFEFEu);
    // Alpha 0x80 * 0x80 / 256 is 0x40; the other bytes are multiplied by 255 / 256 and cut, so
    // 0x40 becomes 0x3F and 0x10 becomes 0x0F.
    EXPECT_EQ(out[9], 0x403F1F0Fu);
    EXPECT_EQ(out[10], 0xFFu) << "the end word";
    EXPECT_EQ(coloured[5], 0xFFFFFFFFu) << "the model's own block is left alone";

    // Position and normal (six words) to one colour.
    std::vector<std::uint32_t> plain = {0x29u | (13u << 16), 2u << 16};
    for (int i = 0; i < 2; ++i) plain.insert(plain.end(), {1, 2, 3, 4, 5, 6});
    plain.push_back(0xFF);
    model.vertexList = plain.data();
    EXPECT_EQ(CnkVListFlatColor(&model, 0xFF00FF00u), 0);
    // The normals are dropped and a colour takes their place, so a vertex shrinks from six words
    // to four and the length from 1 + 2 * 6 = 13 to 1 + 2 * 4 = 9.
    EXPECT_EQ(out[0], 0x23u | (9u << 16));
    EXPECT_EQ(out[2], 1u);
    EXPECT_EQ(out[5], 0xFF00FF00u);
    EXPECT_EQ(out[10], 0xFFu);

    // The built-in marker takes one colour in every vertex.
    CnkFixedModelSetColor(0xFF123456u);
    const KwModel* fixed = CnkFixedModel();
    const std::uint32_t count = fixed->vertexList[1] >> 16;
    // With no vertices the loop below would pass without checking anything.
    ASSERT_GT(count, 0u);
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(fixed->vertexList[2 + 4 * i + 3], 0xFF123456u) << i;
    EXPECT_EQ(fixed->vertexList[2 + 4 * count], 0xFFu) << "the end word stays";

    // RGBA colours take the tint's bytes in RGBA order.
    const std::uint32_t rgba[2] = {0xFFFFFFFFu, 0x10204080u};
    EXPECT_EQ(GcColorArrayTint(0x80FFFFFFu, 2, rgba), 0);
    // The tint is written with alpha first, but these colours have it last, so the halved byte is
    // the lowest one: 0xFF becomes 0x7F and, in the next entry, 0x80 becomes 0x40.
    EXPECT_EQ(out[0], 0xFEFEFE7Fu);
    EXPECT_EQ(out[1], 0x0F1F3F40u);
}

} // namespace
