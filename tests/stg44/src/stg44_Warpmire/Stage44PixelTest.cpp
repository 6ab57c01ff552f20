// Stage 44 on a GL device: the star dome ahead and the planet above the
// camera, drawn clear of the fog that the stage keeps on for its land (a
// thick red fog here), which is back on after the sky.
#include "src/stg44_Warpmire/Stage44.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class Stage44Pixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        kwSetProjection(1.0f, 1.0f, 100000.0f, 0x2AAA);
        saved_ = kwFogSettings();
    }
    void TearDown() override {
        ClockFrameCount = 0;
        KwFogSettings& fog = kwFogSettings();
        fog = saved_;
        kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
        ObjectPixelTest::TearDown();
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    KwFogSettings saved_{};
};

TEST_F(Stage44Pixels, TheSkyAtEachPitchIsDrawnWithoutTheFogThatComesBackAfterIt) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    KwFogSettings& fog = kwFogSettings();
    fog.colour = 0xFFFF0000u;
    fog.nearZ = 1.0f;
    fog.farZ = 2.0f;
    fog.mode = 1;
    fog.enable = 1;
    fog.lock = 0;
    const struct {
        const char* what;
        Angle pitch;
        odytest::Rgba colour;
    } cases[] = {
        {"ahead: the star dome", 0, {0x10, 0x08, 0x28, 0xFF}},
        {"up: the planet", -0x4000, {0x28, 0x70, 0xC8, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        kwResetMatrixStack();
        if (c.pitch) kwRotateMatrixX(kwGetCurrentMatrix(), c.pitch);
        WarpmireBgDisplay(nullptr);
        const auto pixel = ctx_.Pixel(32, 32);
        EXPECT_TRUE(odytest::PixelNear(pixel, c.colour, 8)) << odytest::PixelText(pixel);
        EXPECT_EQ(fog.enable, 1) << "the fog is on again for the land";
    }
    // A fog pick for each pitch: none level, A looking up one way, B the other.
    EXPECT_FLOAT_EQ(WarpmireFogFor(0).weight, 0.0f);
    EXPECT_NE(WarpmireFogFor(0x1000).to, WarpmireFogFor(-0x1000).to);
    DataDllRelease();
}

} // namespace
