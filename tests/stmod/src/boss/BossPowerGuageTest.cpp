// The boss health gauge: its states under a watched value, and its picture on a
// 4:3 GL device with the sample tree's gauge textures (a white bar the gauge
// tints, grey frame pieces, yellow label cells).
#include "src/boss/RivalBattle.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwMisc.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/stmod/src/boss/BossPictureTest.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/ScreenSpritePixels.h"
#include "tests/support/TestSupport.h"

#include <optional>

namespace {

struct GuageSteps : ::testing::Test {
    void TearDown() override {
        TaskFreeAll();
        GameFreeze = 0;
        MiniEventRunning = 0;
    }
    // Runs the exec `frames` times (fewer when the gauge ends).
    static void Run(Task* gauge, int frames) {
        for (int i = 0; i < frames && gauge->exec != TaskFree; ++i) gauge->exec(gauge);
    }
    static float Length(const Task* gauge) { return gauge->work->position.x; }
    // Frames run until the gauge reaches the state (at most `limit`).
    static int FramesUntil(Task* gauge, std::uint8_t state, int limit) {
        int frames = 0;
        while (gauge->work->mode != state && frames < limit) {
            gauge->exec(gauge);
            ++frames;
        }
        return frames;
    }
};

// Maximum 4: 41 frames of waiting, a 128-pixel bar filled in 160 frames; a
// drop of one unit drains over 80 frames and a second drop moves the target
// at the same pace; a rise is not shown; once spent it folds at 1.6 a frame
// from the full length and ends below 10.
TEST_F(GuageSteps, WaitsFillsFollowsTheValueDownAndFolds) {
    float health = 4.0f;
    Task* gauge = CreateBossPowerGuage(nullptr, &health);
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(gauge->name, "BossPowerGuageExec");
    EXPECT_EQ(gauge->displayLate, BossPowerGuageDisp);
    EXPECT_EQ(FramesUntil(gauge, 1, 100), 41);
    EXPECT_EQ(Length(gauge), 0.0f);
    // 128 / 0.8 steps, within one step of rounding.
    EXPECT_NEAR(FramesUntil(gauge, 2, 300), 160, 1);
    EXPECT_FLOAT_EQ(Length(gauge), 128.0f);

    health = 3.0f;
    Run(gauge, 40);
    EXPECT_NEAR(Length(gauge), 112.0f, 1e-3f);
    health = 2.0f;  // a second hit halfway: the same pace toward the new target
    Run(gauge, 40);
    EXPECT_NEAR(Length(gauge), 96.0f, 1e-3f);
    health = 4.0f;  // a rise: the bar stays
    Run(gauge, 10);
    EXPECT_NEAR(Length(gauge), 96.0f, 1e-3f);

    health = 0.0f;
    EXPECT_NEAR(FramesUntil(gauge, 3, 400), 240, 1);
    EXPECT_FLOAT_EQ(Length(gauge), 128.0f);
    // 128 - 1.6 k < 10 first at k = 74.
    Run(gauge, 73);
    EXPECT_NE(gauge->exec, TaskFree);
    Run(gauge, 1);
    EXPECT_EQ(gauge->exec, TaskFree);
    EXPECT_FLOAT_EQ(health, 0.0f) << "the gauge never writes the value";
}

TEST_F(GuageSteps, FrozenOrInAMiniEventItWaits) {
    float health = 1.0f;
    Task* gauge = CreateBossPowerGuage(nullptr, &health);
    ASSERT_NE(gauge, nullptr);
    for (std::uint8_t* flag : {&GameFreeze, &MiniEventRunning}) {
        *flag = 1;
        Run(gauge, 100);
        EXPECT_EQ(gauge->work->timer, 0);
        *flag = 0;
    }
}

TEST_F(GuageSteps, AChildOfItsParentOrNoneWithoutAValue) {
    float health = 2.0f;
    Task* parent = TaskCreateWithWork(3, "Duel", EmptyFunc, TaskWithWork);
    ASSERT_NE(parent, nullptr);
    Task* gauge = CreateBossPowerGuage(parent, &health);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(parent->child, gauge);
    EXPECT_FLOAT_EQ(gauge->work->scale.x, 2.0f);
    EXPECT_EQ(CreateBossPowerGuage(parent, nullptr), nullptr);
}

TEST(GuagePlace, TheRightEndFollowsTheWindowsShape) {
    const float was[2] = {ScreenWidth, ScreenHeight};
    struct Case {
        float width, height, x;
    };
    for (const Case c : {Case{640.0f, 480.0f, 582.0f}, Case{1280.0f, 720.0f, 679.33f}, Case{0.0f, 0.0f, 582.0f}}) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        EXPECT_NEAR(BossPowerGuageRightX(), c.x, 0.01f) << c.width << " x " << c.height;
    }
    ScreenWidth = was[0];
    ScreenHeight = was[1];
}

// On a 320 x 240 device (half of 640 x 480): the gauge's right end at x 582,
// its bar row at y 40 to 50, the label row at y 53 to 69.
class GuagePixels : public odytest::BossPictureTest {
protected:
    GuagePixels() : BossPictureTest("boss_pwguage_tex", &BossPowerGuageTexList) {}
    // A gauge at maximum 4 stepped into the state and length given.
    Task* Gauge(std::uint8_t state, float length) {
        Task* gauge = CreateBossPowerGuage(nullptr, &health_);
        if (gauge) {
            gauge->work->mode = state;
            gauge->work->position.x = length;
        }
        return gauge;
    }
    static bool IsBlue(const odytest::Rgba& p) { return p[0] < 40 && p[1] < 40 && p[2] > 200; }
    static bool IsRed(const odytest::Rgba& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
    static bool IsGrey(const odytest::Rgba& p) { return odytest::PixelNear(p, {0x80, 0x80, 0x80, 0xFF}, 16); }
    static bool IsYellow(const odytest::Rgba& p) { return p[0] > 200 && p[1] > 200 && p[2] < 40; }

    float health_ = 4.0f;
};

TEST_F(GuagePixels, TheBarIsBlueOverItsLengthAndRedWhenShort) {
    struct Case {
        std::uint8_t state;
        float length;
        bool red;
    };
    for (const Case c : {Case{2, 128.0f, false}, Case{1, 24.0f, false}, Case{2, 24.0f, true}}) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        Task* gauge = Gauge(c.state, c.length);
        ASSERT_NE(gauge, nullptr);
        BossPowerGuageDisp(gauge);
        // The bar runs left from x 574 over its length.
        const float inside = 574.0f - c.length + 4.0f, beyond = 574.0f - c.length - 6.0f;
        const odytest::Rgba in = At(inside, 46.0f), out = At(beyond, 46.0f);
        EXPECT_TRUE(c.red ? IsRed(in) : IsBlue(in)) << int(c.state) << " " << c.length << ": " << odytest::PixelText(in);
        EXPECT_FALSE(IsRed(out) || IsBlue(out)) << int(c.state) << " " << c.length << ": " << odytest::PixelText(out);
        // The label cells under the right end, the frame's right cap beside the bar.
        EXPECT_TRUE(IsYellow(At(560.0f, 62.0f))) << odytest::PixelText(At(560.0f, 62.0f));
        EXPECT_TRUE(IsGrey(At(586.0f, 40.0f))) << odytest::PixelText(At(586.0f, 40.0f));
        EXPECT_FALSE(IsGrey(At(592.0f, 40.0f))) << "the right cap ends at 590";
        TaskFree(gauge);
    }
    for (float v : kwConstantMaterialColour) EXPECT_EQ(v, 0.0f) << "the tint ends with the bar";
}

// While waiting the frame and label show and no bar; the frame of maximum 4 is
// 10 cells, from 590 down to 430.
TEST_F(GuagePixels, WaitingShowsTheFrameWithoutABar) {
    Task* gauge = Gauge(0, 0.0f);
    ASSERT_NE(gauge, nullptr);
    BossPowerGuageDisp(gauge);
    EXPECT_TRUE(IsGrey(At(500.0f, 46.0f))) << odytest::PixelText(At(500.0f, 46.0f));
    EXPECT_TRUE(IsGrey(At(440.0f, 46.0f))) << odytest::PixelText(At(440.0f, 46.0f));
    EXPECT_TRUE(odytest::IsDark(At(426.0f, 46.0f))) << odytest::PixelText(At(426.0f, 46.0f));
    MiniEventRunning = 1;
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    BossPowerGuageDisp(gauge);
    MiniEventRunning = 0;
    EXPECT_TRUE(odytest::IsDark(At(500.0f, 46.0f))) << "nothing drawn in a mini event";
}

} // namespace
