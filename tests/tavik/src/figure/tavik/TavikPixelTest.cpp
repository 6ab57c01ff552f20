// Pictures of the lead drawn by his own display on the sample tree's files,
// with the camera at 90, 120 and 151 from him: the sample's full, medium and
// low trees have torsos of half-widths 2, 3 and 4, so the picture shows which
// was drawn; his shade is rendered and registered at every distance.
#include "src/figure/tavik/Tavik.h"
#include "src/figure/tavik/OnFoot.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/texture/TexArchive.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/player/PlayerCore.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/LoadedCharacterPixels.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace {

using odytest::IsDark;
using odytest::PixelText;
using odytest::Rgba;

// The middle of the picture is his torso, 5 above his feet.
constexpr float kMiddleY = 5.0f;
constexpr odytest::FrontView kView = {128, 8.0f, kMiddleY};

class TavikPixels : public odytest::LoadedCharacterPixels<TavikWork, tavik::TavikLoad, TavikWorkOf> {
protected:
    TavikPixels() : LoadedCharacterPixels(kView.pixels) {}
    void SetUp() override {
        LoadedCharacterPixels::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        viewWas_ = CameraViews[0];
        CameraViews[0] = &view_;
        CameraCurrentScreen = 0;
    }
    void TearDown() override {
        if (ctx_.ok()) {
            CameraViews[0] = viewWas_;
            TwoPlayerMode = 0;
            DemoMode = 0;
            MiniEvent.frame = 0.0f;
        }
        LoadedCharacterPixels::TearDown();
    }
    // Seen from the front whatever the camera's distance: only the level of detail follows it.
    void DrawFrom(float distance) {
        view_.pos = {0.0f, kMiddleY, distance};
        kView.Begin(ctx_);
        TavikDisplay(task_);
    }
    Rgba At(float x, float y) const { return kView.At(ctx_, x, y); }
    // The half-width of the torso drawn: 2, 3 or 4 (0: none).
    int TorsoHalfWidth() const {
        int half = 0;
        for (const int h : {2, 3, 4})
            if (!IsDark(At(static_cast<float>(h) - 0.5f, kMiddleY))) half = h;
        return half;
    }

    CameraView view_ = {};
    CameraView* viewWas_ = nullptr;
    TavikWork*& tw_ = character_;
};

TEST_F(TavikPixels, TheCameraDistanceAndPlayModeChooseTheTreeDrawn) {
    struct Case {
        float distance;
        std::uint8_t twoPlayer, demo;
        int torso;
    };
    for (const Case& c : {Case{90.0f, 0, 0, 2}, Case{120.0f, 0, 0, 3}, Case{151.0f, 0, 0, 4}, Case{90.0f, 1, 0, 3},
                          Case{151.0f, 0, 1, 2}}) {
        TwoPlayerMode = c.twoPlayer;
        DemoMode = c.demo;
        DrawFrom(c.distance);
        EXPECT_EQ(TorsoHalfWidth(), c.torso) << "at " << c.distance << (c.twoPlayer ? " in two-player play" : "")
                                             << (c.demo ? " in a demo" : "") << ": "
                                             << PixelText(At(1.5f, kMiddleY));
        EXPECT_TRUE(IsDark(At(6.0f, kMiddleY))) << "beside him at " << c.distance;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
        EXPECT_EQ(kwDrawControlFlags & 0x2400u, 0u) << "the light bits end with the draw";
    }
}

// In a mini event's pose the standing row's full model is drawn, whatever the distance.
TEST_F(TavikPixels, AMiniEventPoseDrawsTheFullModel) {
    MiniEventPartsRecord parts = {};
    tw_->miniEventParts = &parts;
    w_->mode = 54;
    DrawFrom(151.0f);
    EXPECT_EQ(TorsoHalfWidth(), 2) << PixelText(At(3.5f, kMiddleY));
    // The replaceable parts are shown again once the pose is drawn.
    for (const int slot : {21, 22, 23, 24}) {
        const KwObject* part = PlayerSlotModel(slot);
        if (part && part->child) {
            EXPECT_EQ(part->child->flags & kKwObjectHidden, 0u) << "slot " << slot;
        }
    }
    tw_->miniEventParts = nullptr;
    w_->mode = 0;
}

// The mask his victory pose sets is the one his display reads: while he poses
// his full tree shows at any distance and the invulnerability blink does not
// hide him; once the pose lets go both rules are back.
TEST_F(TavikPixels, HisOwnVictoryPoseShowsHimWholeAndUnblinking) {
    w_->timer = 2;  // a blink frame of the invulnerability after a hit
    PlayerStartVictoryPose(0, 54);
    ASSERT_EQ(VictoryPoseMask, 1);
    EXPECT_EQ(w_->mode, 54);
    DrawFrom(151.0f);
    EXPECT_EQ(TorsoHalfWidth(), 2) << PixelText(At(3.5f, kMiddleY));
    VictoryPoseMask = PoseInProgress = PoseCameraFlag = 0;
    DrawFrom(151.0f);
    EXPECT_EQ(TorsoHalfWidth(), 0) << "the blink hides him again";
    w_->timer = 0;
    DrawFrom(151.0f);
    EXPECT_EQ(TorsoHalfWidth(), 4) << "and the far tree is drawn far away";
    w_->mode = 0;
}

// The shade is rendered and registered for projection at his feet at every distance.
TEST_F(TavikPixels, TheShadeIsRegisteredAtEveryDistance) {
    ASSERT_NE(tw_->shade.owner, nullptr);
    for (const float distance : {90.0f, 120.0f, 151.0f}) {
        view_.pos = {0.0f, kMiddleY, distance};
        const std::int16_t before = PointLightCount;
        kwResetMatrixStack();
        TavikShadePass(task_);
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
        ASSERT_EQ(PointLightCount, before + 1) << "at " << distance;
        const PointLight& shade = PointLightList[before];
        EXPECT_EQ(shade.kind & 0xFF, 1u);
        EXPECT_FLOAT_EQ(shade.range, 50.0f);
        EXPECT_EQ(shade.texture, &tw_->shade);
        EXPECT_EQ(shade.matrix, &tw_->shadeMatrix);
        EXPECT_FLOAT_EQ(shade.position.y, 0.0f);
    }
}

// Lights 1 and 5 light the body themselves: no light bits for them.
TEST(TavikLightBits, TheBodyTakesTheLightBitsUnlessItsLightIsOneOrFive) {
    const std::uint8_t was = LightPlayer[1];
    for (const auto& [selector, bits] : {std::pair{0, 0x2400u}, std::pair{1, 0u}, std::pair{2, 0x2400u},
                                         std::pair{5, 0u}, std::pair{6, 0x2400u}}) {
        LightPlayer[1] = static_cast<std::uint8_t>(selector);
        EXPECT_EQ(OnFootLightBits(1), bits) << "light " << selector;
        EXPECT_EQ(OnFootLightBits(3), bits) << "player 3 shares player 1's light";
    }
    LightPlayer[1] = was;
}

// Loading another texture archive after his own (the effect list follows his
// textures at every load) leaves the textures his draw binds in place: the
// upload once unbound the first sampler's texture and he drew black.
TEST_F(TavikPixels, HeStillDrawsAfterAnotherArchiveIsLoaded) {
    static KwTexName names[3] = {{"t_ball_a", 0, nullptr}, {"t_ball_b", 0, nullptr}, {"fire01", 0, nullptr}};
    static KwTexList effects = {names, 3};
    DrawFrom(90.0f);
    ASSERT_EQ(TorsoHalfWidth(), 2);
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        TexArchiveLoad("T_EFFTEX", &effects);
    }
    DrawFrom(90.0f);
    EXPECT_EQ(TorsoHalfWidth(), 2) << PixelText(At(1.5f, kMiddleY));
    TexListRelease(&effects);
}

} // namespace
