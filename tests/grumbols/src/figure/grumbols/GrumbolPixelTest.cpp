// Pictures on the GL device: the hunter drawn by his own display on the
// sample tree's files, with his ground shade; and the two-player pictures
// over a split screen: the specials' covers on the opponent's half and the
// position bar across the foot of the whole screen, whichever screen's
// viewport was set before them.
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/Tavik.h"
#include "src/figure/tavik/TwoPlayerShared.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwPrimitives.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/kw/KwViewport.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/LoadedCharacterPixels.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace {

namespace rc = Runix::RenderCore;
using odytest::PixelText;
using odytest::Rgba;

using odytest::IsDark;

// ---- The hunter ---------------------------------------------------------------------------

constexpr std::uint32_t kHunterPixels = 128;
// The middle of the picture is 5 above his feet, 8 world units from its edges.
constexpr odytest::FrontView kView = {kHunterPixels, 8.0f, 5.0f};

class GrumbolPixels : public odytest::LoadedCharacterPixels<GrumbolsWork, grumbols::GrumbolLoad, GrumbolsWorkOf> {
protected:
    GrumbolPixels() : LoadedCharacterPixels(kHunterPixels) {}
    void Draw() {
        kView.Begin(ctx_);
        GrumbolDisplay(task_);
    }
    Rgba At(float x, float y) const { return kView.At(ctx_, x, y); }

    GrumbolsWork*& gw_ = character_;
};

TEST_F(GrumbolPixels, TheHunterIsDrawnWhereHeStandsAndHisShadeIsCastAtHisFeet) {
    Draw();
    EXPECT_FALSE(IsDark(At(0.0f, 5.0f))) << "his body " << PixelText(At(0.0f, 5.0f));
    EXPECT_TRUE(IsDark(At(7.5f, 1.0f))) << "beside him " << PixelText(At(7.5f, 1.0f));
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    EXPECT_GT(VecLength(gw_->bodyPoints[0]), 0.0f) << "the body points were written while he was drawn";

    ASSERT_NE(gw_->shade.owner, nullptr);
    const std::int16_t before = PointLightCount;
    kwResetMatrixStack();
    GrumbolShadePass(task_);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0) << "the shade's view is popped again";
    ASSERT_EQ(PointLightCount, before + 1);
    const PointLight& shade = PointLightList[before];
    EXPECT_EQ(shade.kind & 0xFF, 1u);
    EXPECT_EQ(shade.texture, &gw_->shade) << "his shade is the light's texture description";
    EXPECT_EQ(shade.matrix, &gw_->shadeMatrix);
}

// ---- Two-player pictures over a split screen ----------------------------------------------

// 320 x 240: one pixel is two units of the 640 x 480 layout (aspect 1).
class TwoPlayerPixels : public playertest::PlayerTest {
protected:
    TwoPlayerPixels() : ctx_(320, 240) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        PlayerTest::SetUp();
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        // The game's projection: the 2D quads go through the screen transform, which undoes it.
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        savedScreen_ = TaskHooks.currentScreen;
        TaskHooks.currentScreen = [] { return screen_; };
        TwoPlayerMode = 1;
        SplitScreen = 1;
        HudVisible = 1;
        GameState = 16;
        StageCleared = 0;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        TaskHooks.currentScreen = savedScreen_;
        SplitScreen = 0;
        HudVisible = 0;
        GameState = 0;
        SetViewportRect(&kKwDefaultViewportRect);
        PlayerTest::TearDown();
        kwResetMatrixStack();
        library_.reset();
    }
    // The screen of `player` drawn as the split screen draws it: its half's
    // viewport set, then the picture.
    void DrawOnScreenOf(int player, void (*display)(Task*), Task* task) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        screen_ = player;
        const KwViewportRect half = player == 0 ? KwViewportRect{0, 0, 320, 480, 160, 240, 480, 240}
                                                : KwViewportRect{320, 0, 640, 480, 480, 240, 160, 240};
        SetViewportRect(&half);
        ApplyViewport(kKwViewportRect);
        display(task);
        EXPECT_FLOAT_EQ(StoredViewport().width, 320.0f) << "the screen's viewport is back";
    }
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<std::uint32_t>(y * ctx_.height() / 480.0f));
    }

    static inline int screen_ = 0;
    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    std::int32_t (*savedScreen_)() = nullptr;
};

void TwoPlayerPixelsIdle(Task*) {}

// Each special's cover lies over the whole half of the player it is aimed at,
// in the layout of the whole screen, and nothing of it on the other half.
TEST_F(TwoPlayerPixels, TheSpecialsCoversLieOverTheOpponentsHalf) {
    struct Case {
        const char* what;
        void (*display)(Task*);
        std::uint8_t first, second;  // as each special keeps them
        int covered;                 // the player whose half it covers
        bool opaque;
        Rgba colour;                 // of an opaque cover
    };
    const Case cases[] = {
        {"the hunter's power flash on player 1", GrumbolPowerFlashDisplay, 1, GrumbolKind, 1, true, {0x98, 0x70, 0x60, 0xFF}},
        {"the rival hunter's power flash on player 0", GrumbolPowerFlashDisplay, 0, ZirraKind, 0, true,
         {0x90, 0x50, 0x6C, 0xFF}},
        {"the time stop on player 1", Tavik2PTimeStopDisplay, 0, 1, 1, false, {}},
        {"the pink flash on player 0", Ysa2PFlashDisplay, 0, 1, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* task = TwoPlayerTask(2, "TwoPlayerPixelCover", TwoPlayerPixelsIdle);
        ASSERT_NE(task, nullptr);
        TwoPlayerWork* w = TwoPlayerWorkIn(task);
        w->first = c.first;
        w->second = c.second;
        w->duration = 600;
        DrawOnScreenOf(c.covered, c.display, task);
        // Away from the seconds in the middle of the half.
        const float coveredX[2] = {c.covered == 0 ? 20.0f : 340.0f, c.covered == 0 ? 300.0f : 620.0f};
        const float otherX = c.covered == 0 ? 480.0f : 160.0f;
        for (const float x : coveredX) {
            for (const float y : {20.0f, 460.0f}) {
                const Rgba p = At(x, y);
                if (c.opaque) {
                    EXPECT_TRUE(odytest::PixelNear(p, c.colour, 6)) << x << ", " << y << ": " << PixelText(p);
                } else {
                    EXPECT_FALSE(IsDark(p)) << x << ", " << y << ": " << PixelText(p);
                }
            }
        }
        EXPECT_TRUE(IsDark(At(otherX, 20.0f))) << "the other half " << PixelText(At(otherX, 20.0f));
        TaskFree(task);
    }
}

// The bar runs from 159 to 481 across the whole screen's foot whichever
// screen is drawn (squeezed into one screen's half it would start at 80).
TEST_F(TwoPlayerPixels, ThePositionBarRunsAcrossTheWholeScreensFoot) {
    PosBar2PStart();
    Task* bar = nullptr;
    for (Task* t = TaskLevelHeads[0]; t; t = t->next == TaskLevelHeads[0] ? nullptr : t->next)
        if (t->name && std::string(t->name) == "PosBar2PMan") bar = t;
    ASSERT_NE(bar, nullptr);
    for (const int screen : {0, 1}) {
        SCOPED_TRACE(screen);
        DrawOnScreenOf(screen, PosBar2PDisplay, bar);
        for (const float x : {170.0f, 320.0f, 470.0f}) {
            EXPECT_FALSE(IsDark(At(x, 420.0f))) << "the bar at " << x << ": " << PixelText(At(x, 420.0f));
        }
        EXPECT_TRUE(IsDark(At(100.0f, 420.0f))) << "left of it " << PixelText(At(100.0f, 420.0f));
        EXPECT_TRUE(IsDark(At(560.0f, 420.0f))) << "right of it " << PixelText(At(560.0f, 420.0f));
        EXPECT_TRUE(IsDark(At(320.0f, 380.0f))) << "above it " << PixelText(At(320.0f, 380.0f));
    }
}

} // namespace
