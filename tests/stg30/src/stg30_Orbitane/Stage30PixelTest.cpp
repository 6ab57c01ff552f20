// Stage 30 on a GL device: the space sky around the camera, the planet below it,
// a nebula turning in front, and a light bar's lamps.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/stg30_Orbitane/Stage30Models.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

namespace {

class Stage30Pixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        // The sky lies thousands of units out.
        kwSetProjection(1.0f, 1.0f, 20000.0f, 0x2AAA);
    }
};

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

} // namespace
