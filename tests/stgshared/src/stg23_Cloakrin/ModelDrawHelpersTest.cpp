// The stage objects' small draw helpers: the matrix scale alone, the turn of
// an (x, z) pair, the camera's view below a level and the darkening tint.
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Angles count 0x10000 to the full circle, so 0x4000 is 90 degrees and turns (3, 5) into (5, -3).
// The results are compared within 1e-4 because they come from rounded sines and cosines.
TEST(RotateXZByAngle, TurnsThePairAboutTheVerticalAndLeavesY) {
    const struct {
        Angle a;
        float x, z, wantX, wantZ;
    } cases[] = {
        {0, 3.0f, 5.0f, 3.0f, 5.0f},
        {0x4000, 3.0f, 5.0f, 5.0f, -3.0f},  // a quarter turn: (z, -x)
        {0x8000, 3.0f, 5.0f, -3.0f, -5.0f},
    };
    for (const auto& c : cases) {
        // The 9s and the 7 are marks: an x or z that was not written stays 9 and fails, while y
        // has to keep its 7 exactly.
        KwVector out = {9.0f, 7.0f, 9.0f};
        RotateXZByAngle(c.a, c.x, c.z, &out);
        EXPECT_NEAR(out.x, c.wantX, 1e-4f) << c.a;
        EXPECT_NEAR(out.z, c.wantZ, 1e-4f) << c.a;
        EXPECT_EQ(out.y, 7.0f) << "y is not written";
    }
}

TEST(MatrixScaleUniform, ScalesTheCurrentMatrixAndLeavesTheModel) {
    // The stack is reset first so that the diagonal entries 0, 5 and 10 read as the factor itself,
    // not as its product with an earlier scale.
    kwResetMatrixStack();
    KwModel model = {};
    model.radius = 2.5f;
    MatrixScaleUniform(&model, 3.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[0], 3.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[5], 3.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[10], 3.0f);
    EXPECT_FLOAT_EQ(model.radius, 2.5f);
    kwResetMatrixStack();
}

TEST(DrawGcModelScaled, TheRadiusIsPutBackAndTheScaleStaysOnTheMatrix) {
    KwGcModel model = {};
    model.radius = 2.0f;
    kwResetMatrixStack();
    DrawGcModelScaled(&model, 2.0f);
    EXPECT_FLOAT_EQ(model.radius, 2.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[0], 2.0f);
    // This reset separates the two draws. Without it the second scale would multiply the first,
    // and entry 5 would be 2 * 3 = 6 instead of 3.
    kwResetMatrixStack();
    const KwVector scale = {1.0f, 3.0f, 2.0f};
    DrawGcModelScaledXYZ(&model, &scale);
    EXPECT_FLOAT_EQ(model.radius, 2.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[5], 3.0f);
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[10], 2.0f);
    kwResetMatrixStack();
}

// CameraNearPlaneBelowLevel is given just a level and takes its camera from globals, so the
// fixture points screen 0 at its own view. The old pointer must be put back in TearDown, since
// view_ goes away with the fixture.
class CameraBelowLevel : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CameraViews[0];
        screen_ = CameraCurrentScreen;
        CameraViews[0] = &view_;
        CameraCurrentScreen = 0;
    }
    void TearDown() override {
        CameraViews[0] = saved_;
        CameraCurrentScreen = screen_;
    }
    CameraView view_ = {};
    CameraView* saved_ = nullptr;
    std::int32_t screen_ = 0;
};

TEST_F(CameraBelowLevel, OnlyJustAboveTheLevelAndLookingDownFarEnough) {
    // As a 16-bit angle 0xE000 is -0x2000, an eighth of a turn downward.
    const std::uint32_t down = 0xE000;  // pitched 45 degrees down
    const struct {
        const char* what;
        float y;
        std::uint32_t pitch;
        int want;
    } cases[] = {
        {"below the level", -1.0f, down, 0},
        {"more than 3 above", 3.5f, down, 0},
        {"1 above, looking level: the lower edge is 0.525 below", 1.0f, 0, 0},
        {"0.5 above, looking level", 0.5f, 0, 1},
        {"1 above, pitched down", 1.0f, down, 1},
        {"3 above, pitched down", 3.0f, down, 0},
    };
    for (const auto& c : cases) {
        // Heights are given relative to the level of 10. Looking level, a camera at 10.5 has its
        // lower edge at 10.5 - 0.525 = 9.975, below the level, so the answer is 1; at 11 the edge
        // is at 10.475 and the answer is 0.
        view_.pos = {0.0f, 10.0f + c.y, 0.0f};
        view_.ang[0] = c.pitch;
        EXPECT_EQ(CameraNearPlaneBelowLevel(10.0f), c.want) << c.what;
    }
}

// One kind-35 block of the colours given, closed by the end marker.
std::vector<std::uint32_t> ColouredBlock(const std::vector<std::uint32_t>& colours, std::uint32_t end = 255) {
    const std::uint32_t n = static_cast<std::uint32_t>(colours.size());
    // The first word holds the kind in its low half and the number of following words in its high
    // half; the second holds the entry count in its high half. Two colours give 1 + 4 * 2 = 9
    // words, so the block starts 0x00090023, 0x00020000.
    std::vector<std::uint32_t> words = {35u | ((1 + 4 * n) << 16), n << 16};
    // Three zero words come before each colour, which puts colour i at word 5 + 4 * i: words 5 and
    // 9 for the first two.
    for (std::uint32_t c : colours) words.insert(words.end(), {0, 0, 0, c});
    words.push_back(end);
    return words;
}

TEST(CnkModelTintInPlace, DarkensEachColourKeepsAlphaAndATintedModelDarkensAgain) {
    std::vector<std::uint32_t> words = ColouredBlock({0xFFFFFFFFu, 0x80FFFFFFu});
    KwModel model = {};
    // The model points into the vector's own storage, so the tint is read back through words. The
    // vector must not grow while the model is in use.
    model.vertexList = words.data();
    model.vertexWords = static_cast<std::uint32_t>(words.size());
    CnkModelTintInPlace(&model);
    EXPECT_EQ(words[5], 0xFF802838u);
    EXPECT_EQ(words[9], 0x80802838u) << "the vertex keeps its alpha";
    // No mark of the first tint is kept, so a second call starts from the darkened colour and
    // takes the low byte below 0x38.
    CnkModelTintInPlace(&model);
    EXPECT_LT(words[5] & 0xFFu, 0x38u) << "tinted again";
}

TEST(CnkModelTintInPlace, AListNotClosedAfterItsEntriesIsLeftAsItIs) {
    // Neither value is the end marker 255 that must follow the last entry. The list is checked
    // before it is written, so even the well-formed first colour has to stay white.
    for (const std::uint32_t end : {0x12345678u, 36u}) {
        std::vector<std::uint32_t> words = ColouredBlock({0xFFFFFFFFu}, end);
        KwModel model = {};
        model.vertexList = words.data();
        model.vertexWords = static_cast<std::uint32_t>(words.size());
        CnkModelTintInPlace(&model);
        EXPECT_EQ(words[5], 0xFFFFFFFFu) << end;
    }
    // A count that runs past the measured list.
    std::vector<std::uint32_t> words = ColouredBlock({0xFFFFFFFFu});
    // Nine entries would need 2 + 4 * 9 words and an end marker, 39 in all, but the list has 7.
    // The count must be checked against vertexWords before any entry is touched.
    words[1] = 9u << 16;
    KwModel model = {};
    model.vertexList = words.data();
    model.vertexWords = static_cast<std::uint32_t>(words.size());
    CnkModelTintInPlace(&model);
    EXPECT_EQ(words[5], 0xFFFFFFFFu);
}

} // namespace
