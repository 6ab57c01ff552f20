// Stage 07 on a GL device: from a camera below the water surface the basin
// fades into the underwater fog; from above the surface the far fog leaves it clear.
#include "src/stg07_Sulvane/Stage07.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/StageGimmicks.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

namespace {

class Stage07Pixels : public odytest::ObjectPixelTest {
protected:
    CameraView view = {};
    CameraView* viewWas = nullptr;
    Task* bg = nullptr;
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        viewWas = CameraViews[0];
        CameraViews[0] = &view;
        SuimenLevel = 0;
        // The stage's two records: a close green-blue fog under the water, a far grey one above.
        Stage07FogUnder = Fog(0x10, 0x48, 0x38, 10.0f, 400.0f);
        Stage07FogAbove = Fog(0x30, 0x30, 0x30, 1500.0f, 6000.0f);
        bg = TaskCreateWithWork(1, "BgExec", EmptyFunc, TaskWithWork);
    }
    void TearDown() override {
        if (!IsSkipped()) CameraViews[0] = viewWas;
        FogCurrent = {};
        kwFogSettings().enable = 0;
        ObjectPixelTest::TearDown();
    }
    static FogFile Fog(std::uint8_t r, std::uint8_t g, std::uint8_t b, float nearZ, float farZ) {
        FogFile f = {};
        f.flags = 0x00030002u;
        f.red = r;
        f.green = g;
        f.blue = b;
        f.nearZ = nearZ;
        f.farZ = farZ;
        return f;
    }
    // The screen as the stage draws it with the camera at that height: the
    // background display chooses the record, the fog applies it, and a pale
    // wall of the basin stands 300 ahead.
    odytest::Rgba Look(float cameraY) {
        view.pos = {0.0f, cameraY, 0.0f};
        Stage07BgDisplay(bg);
        EXPECT_NE(FogCurrent.a, nullptr);
        FogSet(FogCurrent.a);
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        static GcColourModel wall;
        wall.Box(-200.0f, -200.0f, -305.0f, 200.0f, 200.0f, -300.0f, 0xE0E0E0FFu);
        kwResetMatrixStack();
        kwDrawGcModel(&wall.model);
        return ctx_.Pixel(32, 32);
    }
};

TEST_F(Stage07Pixels, BelowTheSurfaceTheBasinFadesIntoTheUnderwaterFog) {
    const odytest::Rgba under = Look(60.0f);
    EXPECT_EQ(FogCurrent.a, &Stage07FogUnder);
    // 300 into a fog that closes at 400: mostly the water's green-blue.
    EXPECT_TRUE(odytest::PixelNear(under, {0x1A, 0x4F, 0x40, 0xFF}, 12)) << odytest::PixelText(under);
    const odytest::Rgba above = Look(200.0f);
    EXPECT_EQ(FogCurrent.a, &Stage07FogAbove);
    EXPECT_TRUE(odytest::PixelNear(above, {0xE0, 0xE0, 0xE0, 0xFF}, 12)) << odytest::PixelText(above);
}

} // namespace
