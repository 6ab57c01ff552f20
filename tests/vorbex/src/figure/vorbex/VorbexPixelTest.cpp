// Pictures of the villain drawn by his own display on the sample tree's
// files: the posed body in his colour where he stands, nothing in a blink
// frame; the shade pass renders his shade and registers it for projection.
#include "src/figure/vorbex/Vorbex.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/land/Land.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/LoadedCharacterPixels.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace {

using odytest::PixelText;
using odytest::Rgba;

// The middle of the picture is 5 above his feet.
constexpr float kMiddleY = 5.0f;
constexpr odytest::FrontView kView = {128, 8.0f, kMiddleY};

class VorbexPixels : public odytest::LoadedCharacterPixels<VorbexWork, vorbex::VorbexLoad, VorbexWorkOf> {
protected:
    VorbexPixels() : LoadedCharacterPixels(kView.pixels) {}
    // Seen from the front: world x and y map onto the screen, nearer is smaller z.
    void Draw() {
        kView.Begin(ctx_);
        VorbexDisplay(task_);
    }
    Rgba At(float x, float y) const { return kView.At(ctx_, x, y); }
    // His sample colour is a dark red; light may darken it but keeps it red.
    static bool IsVillain(const Rgba& p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
    static bool IsEmpty(const Rgba& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

    VorbexWork*& vw_ = character_;
};

TEST_F(VorbexPixels, TheBodyIsDrawnWhereHeStandsAndHiddenInABlinkFrame) {
    // Light bits set before his display are cleared by it, not restored; other bits stay.
    kwDrawControlFlags |= 0x2400u | 0x1u;
    Draw();
    EXPECT_EQ(kwDrawControlFlags & 0x2401u, 0x1u);
    kwDrawControlFlags &= ~0x1u;
    EXPECT_TRUE(IsVillain(At(0.0f, 5.0f))) << "the torso " << PixelText(At(0.0f, 5.0f));
    EXPECT_TRUE(IsEmpty(At(7.0f, 1.0f))) << "beside him " << PixelText(At(7.0f, 1.0f));
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    // The body points the punch and kick spheres read were written while he was drawn.
    EXPECT_GT(VecLength(vw_->bodyPoints[0]), 0.0f);
    w_->timer = 2;
    Draw();
    EXPECT_TRUE(IsEmpty(At(0.0f, 5.0f))) << "blinking " << PixelText(At(0.0f, 5.0f));
}

// The shade is rendered and registered for projection, in blink frames as well.
TEST_F(VorbexPixels, TheShadeIsRegisteredAtHisFeetEvenWhileBlinking) {
    ASSERT_NE(vw_->shade.owner, nullptr);
    for (const int timer : {0, 2}) {
        w_->timer = static_cast<std::uint16_t>(timer);
        const std::int16_t before = PointLightCount;
        kwResetMatrixStack();
        VorbexShadePass(task_);
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
        ASSERT_EQ(PointLightCount, before + 1) << "timer " << timer;
        const PointLight& shade = PointLightList[before];
        EXPECT_EQ(shade.kind & 0xFF, 1u);
        EXPECT_FLOAT_EQ(shade.range, 50.0f);
        EXPECT_EQ(shade.texture, &vw_->shade) << "the shade record is the light's texture description";
        EXPECT_EQ(shade.matrix, &vw_->shadeMatrix);
    }
}

} // namespace
