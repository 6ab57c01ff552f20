// Stage 40 on a GL device: the turning sky bodies around the camera, the far
// layer below, and the scrolling land of the data library in the colour its
// pulse gives it.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class Stage40Pixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        kwSetProjection(1.0f, 1.0f, 20000.0f, 0x2AAA);
    }
    void TearDown() override {
        ClockFrameCount = 0;
        ObjectPixelTest::TearDown();
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
};

TEST_F(Stage40Pixels, TheSkyAndTheScrollingLandPulse) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const std::int32_t rows = Stage40ScrollRows();
    ASSERT_EQ(rows, 2) << "a scroll row and a pulse row";
    DataUvScroll* entries = DataDllLookupUvScrolls("uvcinfo_stg40", static_cast<std::uint32_t>(rows));
    ASSERT_NE(entries, nullptr);
    const struct {
        const char* what;
        Angle pitch;
        float x, y, z;
        std::uint32_t frame;
        odytest::Rgba colour;
    } cases[] = {
        // Straight ahead from the camera: the far layer of space behind it all.
        {"ahead: space", 0, 0.0f, 0.0f, 0.0f, 0, {0x10, 0x08, 0x20, 0xFF}},
        // Looking down from high over the course's middle, past the land: the far floor layer.
        {"down: the far layer", 0x4000, 0.0f, -3000.0f, 800.0f, 0, {0x40, 0x20, 0x40, 0xFF}},
        // From 50 above the strip beside the course at the pulse's height and depth.
        {"the strip at the pulse's height", 0x4000, -2000.0f, -45.0f, 130.0f, 32, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"the strip at the pulse's depth", 0x4000, -2000.0f, -45.0f, 130.0f, 96, {0x10, 0x10, 0x10, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockFrameCount = c.frame;
        Stage30ScrollTableStep(entries, rows, c.frame);
        Clear();
        kwResetMatrixStack();
        if (c.pitch) kwRotateMatrixX(kwGetCurrentMatrix(), c.pitch);
        kwTranslateMatrix(kwGetCurrentMatrix(), c.x, c.y, c.z);
        Stage40BgDisplay(nullptr);
        const auto pixel = ctx_.Pixel(32, 32);
        EXPECT_TRUE(odytest::PixelNear(pixel, c.colour, 8)) << odytest::PixelText(pixel);
    }
    DataDllRelease();
}

} // namespace
