// Stage 30 on a GL device: the space sky around the camera, the planet below it,
// a nebula turning about its pivot, and the scrolling land of the data library
// in the colour its pulse gives it.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/stg30_Orbitane/Stage30Models.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class Stage30Pixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        // The sky lies thousands of units out.
        kwSetProjection(1.0f, 1.0f, 20000.0f, 0x2AAA);
    }
    void TearDown() override {
        ClockFrameCount = 0;
        ObjectPixelTest::TearDown();
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    // The centre pixel with the view from the origin turned toward a point.
    odytest::Rgba Toward(const KwVector& target) {
        Clear();
        const KwVector eye = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
        kwResetMatrixStack();
        kwSetLookAtMatrix(&target, &eye, &up);
        Stage30BgDisplay(nullptr);
        return ctx_.Pixel(32, 32);
    }
};

// Where the first nebula's middle lies at a frame: its placement offset, turned
// about its pivot by frame + 0x3000 about x and twice the frame about y, doubled.
KwVector NebulaMiddle(std::uint32_t frame) {
    // The middle of the first nebula's model.
    const KwVector local = {0.0f, 350.0f, -2475.0f};
    const KwVector pivot = {0.0f, 313.865f, 0.0f};
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    *m = kwIdentityMatrix();
    kwTranslateMatrix(m, 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(m, pivot.x, pivot.y, pivot.z);
    kwRotateMatrixX(m, static_cast<Angle>(static_cast<std::uint16_t>(frame + 0x3000)));
    kwRotateMatrixY(m, static_cast<Angle>(static_cast<std::uint16_t>(frame * 2)));
    kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
    kwTranslateMatrix(m, -pivot.x, -pivot.y, -pivot.z);
    KwVector out{};
    kwTransformPoint(m, &out, &local, 0);
    kwPopMatrixStack();
    return out;
}

TEST_F(Stage30Pixels, TheSkyAroundTheCameraWithThePlanetBelow) {
    struct Case {
        const char* what;
        Angle pitch;
        int x, y;
        odytest::Rgba colour;
    };
    const Case cases[] = {
        {"straight ahead: space", 0, 32, 32, {0x08, 0x08, 0x18, 0xFF}},
        {"looking down: the planet", 0x4000, 32, 32, {0x20, 0x60, 0xC0, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        if (c.pitch) kwRotateMatrixX(kwGetCurrentMatrix(), c.pitch);
        Stage30BgDisplay(nullptr);
        const auto pixel = ctx_.Pixel(c.x, c.y);
        EXPECT_TRUE(odytest::PixelNear(pixel, c.colour, 6)) << odytest::PixelText(pixel);
    }
}

TEST_F(Stage30Pixels, TheNebulaTurnsAboutItsPivotWithTheFrame) {
    const odytest::Rgba nebula = {0xA0, 0x40, 0xC0, 0xFF};
    ClockFrameCount = 0;
    const KwVector at = NebulaMiddle(0);
    auto pixel = Toward(at);
    EXPECT_TRUE(odytest::PixelNear(pixel, nebula, 6)) << "frame 0 toward " << at.x << " " << at.y << " " << at.z << ": "
                                                      << odytest::PixelText(pixel);
    // A quarter turn later it has moved on: the same view shows no nebula.
    ClockFrameCount = 0x2000;
    pixel = Toward(at);
    EXPECT_FALSE(odytest::PixelNear(pixel, nebula, 24)) << odytest::PixelText(pixel);
    const KwVector later = NebulaMiddle(0x2000);
    pixel = Toward(later);
    EXPECT_TRUE(odytest::PixelNear(pixel, nebula, 6)) << "frame 0x2000: " << odytest::PixelText(pixel);
}

TEST_F(Stage30Pixels, TheScrollingLandShowsItsPulseFromAbove) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const std::int32_t* count = DataDllLookupInt32("uvcCount_stg30");
    Stage30ScrollEntry* entries = count ? DataDllLookupUvScrolls("uvcinfo_stg30", static_cast<std::uint32_t>(*count)) : nullptr;
    ASSERT_NE(entries, nullptr);
    ASSERT_NE(count, nullptr);
    // The library's strip runs along x at height -5 between z -140 and -120;
    // seen from 50 above its middle, it fills the middle of the picture.
    const struct {
        const char* what;
        std::uint32_t frame;
        odytest::Rgba colour;
    } cases[] = {
        {"at the pulse's height: white", 32, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"at its depth: dark", 96, {0x10, 0x10, 0x10, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage30ScrollTableStep(entries, *count, c.frame);
        Clear();
        kwResetMatrixStack();
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x4000);
        kwTranslateMatrix(kwGetCurrentMatrix(), -1500.0f, -45.0f, 130.0f);
        Stage30BgDisplay(nullptr);
        const auto pixel = ctx_.Pixel(32, 32);
        EXPECT_TRUE(odytest::PixelNear(pixel, c.colour, 8)) << odytest::PixelText(pixel);
    }
    DataDllRelease();
}

} // namespace
