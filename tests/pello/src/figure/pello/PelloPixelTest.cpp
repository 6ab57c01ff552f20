// Pictures of the sidekick drawn by his own display on the sample tree's
// files: the posed body, the two tails drawn at the tail base the body's draw
// recorded (nothing in a blink frame), the shade with its point light, and his
// lives icon, which his loader loaded, beside the lives count.
#include "src/figure/pello/Pello.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/KwLibraryScope.h"

#include <cstdlib>
#include <optional>

namespace {

namespace rc = Runix::RenderCore;
using odytest::PixelText;
using odytest::Rgba;

bool IsBlack(const Rgba& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

// The middle of the picture is 5 above his feet.
constexpr float kMiddleY = 5.0f;
constexpr odytest::FrontView kView = {128, 8.0f, kMiddleY};

class PelloPixels : public playertest::PlayerTest {
protected:
    PelloPixels() : ctx_(kView.pixels, kView.pixels) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        PlayerTest::SetUp();
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            pello::PelloLoad(0);
        }
        task_ = PlayerTasks[0];
        ASSERT_NE(task_, nullptr);
        pw_ = PelloWorkOf(task_);
        w_ = task_->work;
        w_->position = {0.0f, 0.0f, 0.0f};
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        w_->scale = {1.0f, 1.0f, 1.0f};
        pw_->motion.frame = 0.0f;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        huddraw::HudTexturesRelease();
        PlayerTest::TearDown();
        kwResetMatrixStack();
        library_.reset();
    }
    // Seen from the front: world x and y map onto the screen, nearer is smaller z.
    void Draw() {
        kView.Begin(ctx_);
        PelloDisplay(task_);
    }
    Rgba At(float x, float y) const { return kView.At(ctx_, x, y); }
    // His sample colour is an orange; light may darken it but keeps red above blue.
    static bool IsPello(const Rgba& p) { return p[0] > 40 && p[0] > 2 * p[2]; }
    static bool IsEmpty(const Rgba& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
    void ScaleTails(float s) {
        for (VertexDeformerWork* tail : pw_->tails) {
            ASSERT_NE(tail, nullptr);
            tail->copy->scale = {s, s, s};
        }
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    Task* task_ = nullptr;
    PelloWork* pw_ = nullptr;
    TaskWork* w_ = nullptr;
};

// The tails are the deformers' own copies, drawn at the tail base behind him
// (+x seen from the front). Each picture is the fixture's first: grown four
// times the tails cover a point beside the body that the body alone leaves
// empty; a roll of the base swings them to the other side; a blink frame
// hides everything.
constexpr float kBesideX = 5.0f, kBesideY = 6.0f;

TEST_F(PelloPixels, TheBodyAloneLeavesThePlaceBesideHimEmpty) {
    Draw();
    EXPECT_TRUE(IsPello(At(0.0f, 5.0f))) << "the torso " << PixelText(At(0.0f, 5.0f));
    EXPECT_TRUE(IsEmpty(At(kBesideX, kBesideY))) << "beside him " << PixelText(At(kBesideX, kBesideY));
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    EXPECT_GT(VecLength(pw_->bodyPoints[0]), 0.0f) << "the hand point was recorded";
}

// The picture's clear colour is opaque black: anything drawn changes the pixel.
TEST_F(PelloPixels, TheTailsAreDrawnAtTheTailBase) {
    ScaleTails(4.0f);
    Draw();
    EXPECT_TRUE(IsPello(At(kBesideX, kBesideY))) << "the tails " << PixelText(At(kBesideX, kBesideY));
    Draw();
    EXPECT_TRUE(IsPello(At(kBesideX, kBesideY))) << "the next frame's tails " << PixelText(At(kBesideX, kBesideY));
    EXPECT_TRUE(IsPello(At(0.0f, 3.0f))) << "the next frame's body " << PixelText(At(0.0f, 3.0f));
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(PelloPixels, TheTailRollSwingsThemOver) {
    ScaleTails(4.0f);
    pw_->tailRoll = 0x8000;
    Draw();
    EXPECT_TRUE(IsEmpty(At(kBesideX, kBesideY))) << "rolled over " << PixelText(At(kBesideX, kBesideY));
}

TEST_F(PelloPixels, ABlinkFrameHidesBodyAndTails) {
    ScaleTails(4.0f);
    w_->timer = 2;
    Draw();
    EXPECT_TRUE(IsEmpty(At(kBesideX, kBesideY))) << "blinking " << PixelText(At(kBesideX, kBesideY));
    EXPECT_TRUE(IsEmpty(At(0.0f, 5.0f))) << "blinking " << PixelText(At(0.0f, 5.0f));
}

TEST_F(PelloPixels, TheShadeIsRegisteredAtHisFeet) {
    ASSERT_NE(pw_->shade.owner, nullptr);
    const std::int16_t before = PointLightCount;
    kwResetMatrixStack();
    PelloShadePass(task_);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    ASSERT_EQ(PointLightCount, before + 1);
    const PointLight& shade = PointLightList[before];
    EXPECT_EQ(shade.kind & 0xFF, 1u);
    EXPECT_FLOAT_EQ(shade.range, 50.0f);
    EXPECT_EQ(shade.matrix, &pw_->shadeMatrix);
}

// The HUD's view of him: 320 x 240, one pixel two units of the 640 x 480 layout.
class PelloLivesIcon : public playertest::PlayerTest {
protected:
    PelloLivesIcon() : ctx_(320, 240) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        PlayerTest::SetUp();
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        huddraw::HudTexturesRelease();
        PlayerTest::TearDown();
        kwSetTextureList(nullptr);
        kwSelectContextTexture(nullptr, 0);
        library_.reset();
    }
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<std::uint32_t>(y * ctx_.height() / 480.0f));
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

// His loader loads his icon (an orange picture in the sample tree); the lives
// counter draws it at its place (x 56..88, y 418..450 of the layout).
TEST_F(PelloLivesIcon, HisIconSitsAtTheLivesCounter) {
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        pello::PelloLoad(0);
    }
    ASSERT_NE(PlayerTasks[0], nullptr);
    HudOffsetX = 40.0f;
    HudOffsetY = HudOffsetYPlay;
    HudSecondCharacter = 0;
    Lives[0] = 3;
    LivesHudDraw();
    const Rgba icon = At(72, 434);
    EXPECT_TRUE(icon[0] > 200 && icon[1] > 100 && icon[1] < 200 && icon[2] < 40) << "life icon " << PixelText(icon);
    EXPECT_TRUE(IsBlack(At(48, 434))) << "left of the icon " << PixelText(At(48, 434));
    EXPECT_TRUE(IsBlack(At(72, 410))) << "above the icon " << PixelText(At(72, 410));
}

} // namespace
