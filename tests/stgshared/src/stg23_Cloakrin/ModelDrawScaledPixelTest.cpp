// The stage objects' shared scaled draws of a chunk model: the scale stays in
// the current matrix, the radius is scaled for the culling only.
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stgshared/src/ChunkQuad.h"

namespace {

class ScaledDrawPixels : public odytest::ObjectPixelTest {};

using stagesharedtest::ChunkQuad;

TEST_F(ScaledDrawPixels, AScaledChunkModelCoversMoreAndKeepsItsRadius) {
    ChunkQuad quad;
    const struct {
        float factor;
        bool coversSide;
    } cases[] = {{1.0f, false}, {4.0f, true}};
    for (const auto& c : cases) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, -10.0f);
        DrawChunkModelScaled(&quad.model, c.factor);
        EXPECT_FLOAT_EQ(quad.model.radius, 1.5f) << "put back";
        EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[0], c.factor) << "the current matrix keeps the scale";
        EXPECT_FALSE(odytest::PixelNear(ctx_.Pixel(32, 32), {0, 0, 0, 0xFF}, 6)) << c.factor;
        EXPECT_EQ(!odytest::PixelNear(ctx_.Pixel(48, 32), {0, 0, 0, 0xFF}, 6), c.coversSide)
            << c.factor << ": " << odytest::PixelText(ctx_.Pixel(48, 32));
    }
}

TEST_F(ScaledDrawPixels, AScaledByVectorModelIsCulledByItsLargestFactor) {
    ChunkQuad quad;
    const struct {
        KwVector scale;
        int px, py;
    } cases[] = {
        // Beside the view unscaled; stretched along x it reaches the right edge,
        // which it would not if the culling tested the stored radius.
        {{8.0f, 1.0f, 1.0f}, 62, 32},
        // Stretched along y it reaches the bottom rows.
        {{1.0f, 8.0f, 1.0f}, 32, 60},
    };
    for (const auto& c : cases) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        const float x = c.scale.x > 1.0f ? 10.0f : 0.0f;
        kwTranslateMatrix(kwGetCurrentMatrix(), x, 0.0f, -10.0f);
        DrawChunkModelScaledXYZ(&quad.model, &c.scale);
        EXPECT_FLOAT_EQ(quad.model.radius, 1.5f) << "put back";
        EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[5], c.scale.y) << "the current matrix keeps the scale";
        EXPECT_FALSE(odytest::PixelNear(ctx_.Pixel(c.px, c.py), {0, 0, 0, 0xFF}, 6))
            << c.scale.x << " " << c.scale.y << " " << c.scale.z << ": " << odytest::PixelText(ctx_.Pixel(c.px, c.py));
    }
}

} // namespace
