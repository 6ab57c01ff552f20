// The sunglasses item box on the GL device inside a thick fog: a wearer sees
// the box in its own colours (the fog is off around its draw), and the fog is
// on again afterwards.
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Hunt.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

class SunglassesBoxPixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        ResetWorld();
        ParticleCoreCreate();
        SunglassesMask = 1;  // player 1 wears them
        kwResetMatrixStack();  // the view: the camera at the origin looking along -z
    }
    void TearDown() override {
        if (IsSkipped()) return;
        ResetWorld();
        SunglassesMask = 0;
        KwFogSettings& fog = kwFogSettings();
        fog.enable = 0;
        fog.mode = 0;
        kwRefreshFog();
        ObjectPixelTest::TearDown();
    }
};

TEST_F(SunglassesBoxPixels, TheWearerSeesTheBoxThroughTheFog) {
    Player(0, {0, 0, 0});
    Task* box = Place(SgItemBoxExec, {0, -4, -25}, {4, 0, 0});
    for (int i = 0; i < 20 && box->work->mode != 2; ++i) Frame();
    ASSERT_EQ(box->work->mode, 2) << "grown in";
    // Everything beyond one unit is all fog.
    KwFogSettings& fog = kwFogSettings();
    fog = {0xFFFF0000u, 0.1f, 1.0f, 5, 1, 0};
    kwRefreshFog();
    box->display(box);
    const odytest::Rgba centre = ctx_.Pixel(32, 32);
    EXPECT_FALSE(centre[0] > 240 && centre[1] < 15 && centre[2] < 15)
        << "the box in its own colours, not the fog's: " << odytest::PixelText(centre);
    EXPECT_GT(static_cast<int>(centre[0]) + centre[1] + centre[2], 30) << "something drawn there";
    EXPECT_EQ(fog.enable, 1) << "the fog is back on";
}

} // namespace
