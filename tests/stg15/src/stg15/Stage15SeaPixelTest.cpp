// Stage 15's sea on a GL device, seen from above: one ripple of stage 12's
// list at the grid's middle whitens the sea there, and without it the middle
// is as dark as the rest.
#include "src/stg15/Stage15.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/misc/GameGlobals.h"
#include "src/stg12_Armorith/Stage12.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class Stage15SeaPixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        kwSetProjection(1.0f, 1.0f, 20000.0f, 0x2AAA);
    }
    void TearDown() override {
        for (SeaRipple& r : SeaRipples) r = {};
        ObjectPixelTest::TearDown();
    }
    int Brightness(int x, int y) {
        const auto p = ctx_.Pixel(x, y);
        return p[0] + p[1] + p[2];
    }
    // The sea from 1500 above its middle, looking straight down.
    void Draw() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x4000);
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -1500.0f, 0.0f);
        Stage15SeaDraw(0, 0.0f, 0.0f);
    }
};

TEST_F(Stage15SeaPixels, OneRippleWhitensTheSeaWhereItPasses) {
    for (SeaRipple& r : SeaRipples) r = {};
    Draw();
    const int calmMiddle = Brightness(32, 32), calmEdge = Brightness(4, 32);
    EXPECT_GT(calmMiddle, 0) << "the sea is drawn";
    EXPECT_NEAR(calmMiddle, calmEdge, 60) << "no ripple: one colour all over";
    // A young ripple at the middle: its wave is at its top there.
    SeaRipples[0] = {0.0f, 0.0f, 10.0f, 4096.0f, 4, 60, true};
    Draw();
    EXPECT_GT(Brightness(32, 32), calmMiddle + 60) << "whitened where the ripple is";
}

} // namespace
