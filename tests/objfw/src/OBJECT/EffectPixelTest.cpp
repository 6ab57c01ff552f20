// Pictures on the GL device: an explosion flash (its sprite, added over a
// black screen in its texture's colour) and a player's shield bubble (a
// translucent blue ball round the body point).
#include <gtest/gtest.h>

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/SolidTexture.h"

#include <functional>
#include <optional>

namespace {

namespace rc = Runix::RenderCore;

class EffectPixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        WorldConnect();
        ObjectFrameworkConnect();
        PlayerSystemInit();
        GameRandSeed(3);
        // The strips' translucency is the library's polygon mode, which the
        // last coloured-polygon draw of an earlier test may have left on.
        kwBeginColoredPolygons(0);
        kwResetMatrixStack();
    }
    void TearDown() override {
        FlashTexList = nullptr;
        ObjectPixelTest::TearDown();
    }
    int Count(const std::function<bool(const odytest::Rgba&)>& is) const {
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                if (is(ctx_.Pixel(x, y))) ++n;
        return n;
    }
};

TEST_F(EffectPixels, TheFlashSpriteGlowsInItsTexturesColour) {
    KwTexSurface* surface = odytest::SolidTextureSurface(93, 0xFFFF8000u);
    ASSERT_NE(surface, nullptr);
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    ASSERT_NE(entry, nullptr);
    KwTexName names[8] = {};
    for (KwTexName& n : names) n = {"exp", 0, entry};
    KwTexList list{names, 8};
    FlashTexList = &list;
    ParticleCoreCreate();
    TaskRunLevel(1);
    FlashManagerCreate(0.0f, 0.0f, -20.0f, 8.0f, 0);
    TaskRunLevel(3);  // the flash's first update puts up its sprite
    ASSERT_EQ(ParticleLiveCount(), 1);
    ParticleDrawAll(ParticleTask);
    const odytest::Rgba centre = ctx_.Pixel(32, 32);
    EXPECT_GT(centre[0], 200) << odytest::PixelText(centre);
    EXPECT_GT(centre[1], 90) << odytest::PixelText(centre);
    EXPECT_LT(centre[2], 40) << odytest::PixelText(centre);
    EXPECT_GT(Count([](const odytest::Rgba& p) { return p[0] > 200; }), 100) << "a sprite, not a point";
    const odytest::Rgba corner = ctx_.Pixel(1, 1);
    EXPECT_LT(corner[0], 20) << "nothing beyond the sprite: " << odytest::PixelText(corner);
}

TEST_F(EffectPixels, TheShieldBubbleSurroundsTheBodyPoint) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    p->work->scale = {1.0f, 1.0f, 1.0f};
    CharacterWorkOf(p)->bodyPoints[6] = {0.0f, 0.0f, -20.0f};
    CharacterWorkOf(p)->powerFlags |= PlayerPowerBarrier;
    Task* shield = NBarrierCreate(0);
    ASSERT_NE(shield, nullptr);
    for (int i = 0; i < 40 && !shield->child; ++i) TaskRunLevel(3);
    ASSERT_NE(shield->child, nullptr) << "a sparkle";
    shield->displayLate(shield);  // follows the body point
    Task* sparkle = shield->child;
    sparkle->displayLate(sparkle);
    const auto blue = [](const odytest::Rgba& px) { return px[2] > 40 && px[2] > px[0] + 20; };
    EXPECT_GT(Count(blue), 200) << "a ball about the body point";
    const odytest::Rgba corner = ctx_.Pixel(1, 1);
    EXPECT_LT(corner[2], 20) << odytest::PixelText(corner);
    // Without its bit the shield makes no more sparkles.
    CharacterWorkOf(p)->powerFlags = 0;
    TaskRunLevel(3);
    EXPECT_NE(shield->exec, nullptr);
}

// A splash's column (4 high for strength 5) and a water ripple show as pale
// water over the black screen.
TEST_F(EffectPixels, TheSplashColumnAndTheRippleShowAsWater) {
    const auto water = [](const odytest::Rgba& px) { return px[2] > 60 && px[1] > 50; };
    const KwVector at = {0.0f, -4.0f, -20.0f};
    SplashEffect(&at, nullptr, 3.0f, 5.0f);
    Task* column = nullptr;
    for (Task* t = TaskLevelHeads[3]; t && !column; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        if (t->displaySorted) column = t;
    ASSERT_NE(column, nullptr);
    ASSERT_FLOAT_EQ(SplashColumnHeight(column), 4.0f);
    column->displaySorted(column);
    EXPECT_GT(Count(water), 100) << "the column stands";

    TaskFree(column);

    const KwVector below = {0.0f, -6.0f, -20.0f};
    ObjectWaterrippleCreate(&below, nullptr, 8.0f);
    Task* ripple = TaskLevelHeads[3];
    ASSERT_NE(ripple, nullptr);
    ASSERT_NE(ripple->displaySorted, nullptr);
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    ripple->displaySorted(ripple);
    EXPECT_GT(Count(water), 50) << "the ring on the water";
}

} // namespace
