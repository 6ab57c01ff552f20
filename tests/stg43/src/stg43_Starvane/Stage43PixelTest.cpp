// Stage 43 on a GL device: the star dome and the planet around the camera,
// and the scrolling land of the data library in the colour its pulse gives it.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Draws the sky and the land through a GL device and checks the colour of one pixel against a
// table of views. The base fixture owns the device, and this one adds a view from 1 to 20000 deep
// and a clear to black. The test moves the global frame clock, so the tear-down puts it back to 0
// for the tests that follow.
class Stage43Pixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        // A skip in the base set-up returns from that function alone, so this one has to stop by
        // itself.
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

TEST_F(Stage43Pixels, TheSkyAndTheScrollingLandPulse) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const std::int32_t* count = DataDllLookupInt32("uvcCount_stg43");
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(*count, 2) << "a scroll row and a pulse row";
    // The 2 is passed by hand here and to the step below, hence the check of the library's own
    // count first.
    DataUvScroll* rows = DataDllLookupUvScrolls("uvcinfo_stg43", 2);
    ASSERT_NE(rows, nullptr);
    const struct {
        const char* what;
        Angle pitch;
        float x, y, z;
        std::uint32_t frame;
        odytest::Rgba colour;
    } cases[] = {
        {"ahead: the star dome", 0, 0.0f, 0.0f, 0.0f, 0, {0x08, 0x08, 0x20, 0xFF}},
        {"up: the planet", -0x4000, 0.0f, 0.0f, 0.0f, 0, {0x30, 0x80, 0xD0, 0xFF}},
        {"the strip at the pulse's height", 0x4000, 0.0f, -44.0f, -625.0f, 32, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"the strip at the pulse's depth", 0x4000, 0.0f, -44.0f, -625.0f, 96, {0x10, 0x10, 0x10, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockFrameCount = c.frame;
        // Clock and rows are moved to the case's frame before the draw, so that both belong to the
        // same frame.
        EXPECT_EQ(StarvaneUvStep(rows, 2, c.frame), 2);
        Clear();
        kwResetMatrixStack();
        if (c.pitch) kwRotateMatrixX(kwGetCurrentMatrix(), c.pitch);
        kwTranslateMatrix(kwGetCurrentMatrix(), c.x, c.y, c.z);
        StarvaneBgDisplay(nullptr);
        const auto pixel = ctx_.Pixel(32, 32);
        EXPECT_TRUE(odytest::PixelNear(pixel, c.colour, 8)) << odytest::PixelText(pixel);
    }
    EXPECT_EQ(StarvaneGlowColour(32), 0xFFFFFFFFu);
    EXPECT_EQ(StarvaneGlowColour(96), 0xFF101010u);
    // Frames 32 and 96 lie half a period apart, at the bright and the dark end; 224 is 96 one
    // period on.
    EXPECT_EQ(StarvaneGlowColour(96 + 128), StarvaneGlowColour(96)) << "a 128-frame period";
    // The rows were looked up in the library, so the release comes after their last use.
    DataDllRelease();
}

} // namespace
