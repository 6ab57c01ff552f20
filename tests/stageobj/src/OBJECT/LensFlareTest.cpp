// The lens flare: the rings' intensity and the glare by the view cosine, the
// nearest of a set, and the picture on the GL device: straight at the light a
// glare over the screen, off to the side only the centre and the rings,
// looking away nothing.
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"
#include "tests/support/SolidTexture.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/StageZones.h"
#include "src/misc/GameGlobals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The intensity samples fit the fourth power of 3 * (dot - 0.6): at 0.7 that is 0.3^4 = 0.0081, at
// 1.0 it is 1.2^4 = 2.0736. An even power would also grow for a light behind the camera, so
// everything up to 0.6 has to be cut to 0, which the cosines 0 and -1 check. The glare is far
// narrower: still 0 at 0.99, 0.5625 halfway to 1 and full only straight at the light.
TEST(LensFlare, IntensityAndGlareByTheViewCosine) {
    struct Case {
        float dot, intensity, glare;
    };
    for (const Case k : {Case{0.0f, 0, 0}, Case{0.6f, 0, 0}, Case{0.7f, 0.0081f, 0}, Case{0.99f, 1.8739f, 0},
                         Case{0.995f, 1.9718f, 0.5625f}, Case{1.0f, 2.0736f, 1.0f}, Case{-1.0f, 0, 0}}) {
        EXPECT_NEAR(LensFlareIntensity(k.dot), k.intensity, 1e-3f) << k.dot;
        EXPECT_NEAR(LensFlareGlare(k.dot), k.glare, 1e-4f) << k.dot;
    }
}

class LensFlareSet : public ::testing::Test {
protected:
    void SetUp() override { stageobjtest::ResetWorld(); }
    // The set test puts the address of a CameraView on its own stack into CameraViews[0], so the
    // slot is emptied here or it would point at a dead object.
    void TearDown() override {
        stageobjtest::ResetWorld();
        CameraViews[0] = nullptr;
    }
};

// With the split on, x becomes 2 * x + 640 * screen: 100 goes to 200 on screen 0 and to 840 on
// screen 1. The position moves for every sprite, but scaleX doubles only where widen is set, so
// the centre keeps its 3. With the split off the screen number changes nothing.
TEST(LensFlare, OnASplitScreenItsSpritesMoveAndWiden) {
    const struct {
        std::uint8_t split;
        std::int32_t screen;
        bool widen;
        float x, scaleX;
    } cases[] = {{0, 0, true, 100.0f, 3.0f}, {0, 1, true, 100.0f, 3.0f},  {1, 0, true, 200.0f, 6.0f},
                 {1, 1, true, 840.0f, 6.0f}, {1, 1, false, 840.0f, 3.0f}, {1, 0, false, 200.0f, 3.0f}};
    for (const auto& c : cases) {
        SplitScreen = c.split;
        CameraCurrentScreen = c.screen;
        const LensFlareSpot spot = LensFlareSplit(100.0f, 3.0f, c.widen);
        EXPECT_EQ(spot.x, c.x) << int{c.split} << " screen " << c.screen;
        EXPECT_EQ(spot.scaleX, c.scaleX) << int{c.split} << " screen " << c.screen << (c.widen ? " glare or ring" : " centre");
    }
    // This test has no fixture, so it puts the globals back itself; a split left on would move the
    // sprites of later tests.
    SplitScreen = 0;
    CameraCurrentScreen = 0;
}

TEST_F(LensFlareSet, OnlyTheNearestOfASetDraws) {
    CameraView view{};
    view.pos = {0, 0, 0};
    CameraViews[0] = &view;
    CameraCurrentScreen = 0;
    Task* flares[3];
    const float distances[3] = {300, 100, 200};
    for (int i = 0; i < 3; ++i) {
        // The last argument, 1, is shared by these three, and the nearest is deliberately the
        // second one placed, so neither the first nor the last to arrive wins by its order.
        flares[i] = stageobjtest::Place(LensFlareInit, {distances[i], 0, 0}, {0, 0, 0}, 1);
        TaskRunLevel(2);
    }
    // Placed without the 1 and farther off than the three, this one still gets its display, so it
    // does not compete with them.
    Task* loose = stageobjtest::Place(LensFlareInit, {900, 0, 0});
    TaskRunLevel(2);
    EXPECT_EQ(LensFlareIsNearest(flares[0]), 0);
    EXPECT_EQ(LensFlareIsNearest(flares[1]), 1);
    EXPECT_EQ(LensFlareIsNearest(flares[2]), 0);
    EXPECT_NE(loose->displayOverFade, nullptr);
    // Once the nearest goes, the next one draws.
    TaskFree(flares[1]);
    EXPECT_EQ(LensFlareIsNearest(flares[2]), 1);
    // Ties draw both.
    flares[0]->work->position.x = 200;
    // Both now stand 200 from the camera. A flare gives way only to one that is strictly nearer,
    // so neither hides the other.
    EXPECT_EQ(LensFlareIsNearest(flares[0]), 1);
    EXPECT_EQ(LensFlareIsNearest(flares[2]), 1);
}

class LensFlarePixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it is checked here before
        // anything touches the device.
        if (IsSkipped()) return;
        kwResetMatrixStack();  // the view: the camera at the origin looking along -z
        // Glare red, centre green, rings blue: a pixel tells which part lit it.
        const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 0; i < 3; ++i) {
            KwTexSurface* surface = odytest::SolidTextureSurface(0x6100 + i, colours[i]);
            ASSERT_NE(surface, nullptr);
            entries_[i] = kwAllocTextureMemEntry(surface);
            ASSERT_NE(entries_[i], nullptr);
        }
        // The glare's slot is tested first and takes the red entry, slot 0 takes the green one and
        // all the other slots share the blue.
        for (int i = 0; i < LensFlareTextureCount; ++i)
            names_[i] = {"lens", 0, entries_[i == LensFlareGlareTexture ? 0 : i == 0 ? 1 : 2]};
        LensFlareTextures = &list_;
    }
    void TearDown() override {
        // The global points at this fixture's own list, so it is cleared before the fixture is
        // destroyed.
        LensFlareTextures = nullptr;
        ObjectPixelTest::TearDown();
    }
    int Count(const std::function<bool(const odytest::Rgba&)>& is) const {
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                if (is(ctx_.Pixel(x, y))) ++n;
        return n;
    }
    KwTexMemEntry* entries_[3] = {};
    KwTexName names_[LensFlareTextureCount] = {};
    // The list only holds the address of names_, so SetUp can fill the names after the list is
    // built.
    KwTexList list_{names_, LensFlareTextureCount};
};

TEST_F(LensFlarePixels, StraightAtTheLightTheGlareFillsTheScreen) {
    const KwVector light = {0, 0, -100};
    LensFlareDraw(&light);
    const odytest::Rgba corner = ctx_.Pixel(1, 1);
    EXPECT_GT(corner[0], 150) << "the glare, 20 times its size: " << odytest::PixelText(corner);
    const odytest::Rgba centre = ctx_.Pixel(32, 32);
    EXPECT_GT(centre[1], 150) << "the centre sprite: " << odytest::PixelText(centre);
    EXPECT_EQ(kwConstantMaterialColour[0], 0.0f) << "the colour is reset";
}

// cos(atan(25 / 100)) is about 0.970, below the glare's 0.99, and (3 * 0.370)^4 is about 1.52 for
// the rings.
TEST_F(LensFlarePixels, OffToTheSideOnlyTheCentreAndTheRings) {
    // About 14 degrees off the view: no glare, rings at intensity 1.5.
    const KwVector light = {25, 0, -100};
    LensFlareDraw(&light);
    EXPECT_EQ(Count([](const odytest::Rgba& p) { return p[0] > 40; }), 0) << "no glare";
    EXPECT_GT(Count([](const odytest::Rgba& p) { return p[1] > 150; }), 0) << "the centre sprite at the light";
    // The limit on green keeps the centre sprite's own pixels out of the ring count.
    EXPECT_GT(Count([](const odytest::Rgba& p) { return p[2] > 10 && p[1] < 100; }), 20) << "the rings";
    // The light is right of the centre: the centre sprite lies in the right half.
    int right = 0, left = 0;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            if (ctx_.Pixel(x, y)[1] > 150) (x >= 32 ? right : left)++;
    EXPECT_GT(right, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(LensFlarePixels, LookingAwayDrawsNothing) {
    const KwVector behind = {0, 0, 100};
    // A drawn flare leaves 0 here, so a value other than 0 is needed to tell an early return from
    // a draw that resets the colour.
    kwConstantMaterialColour[0] = 0.5f;
    LensFlareDraw(&behind);
    EXPECT_EQ(Count([](const odytest::Rgba& p) { return p[0] > 5 || p[1] > 5 || p[2] > 5; }), 0);
    EXPECT_EQ(kwConstantMaterialColour[0], 0.5f) << "the render state is left as it was";
    kwConstantMaterialColour[0] = 0.0f;
}

} // namespace
