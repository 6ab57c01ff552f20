// Pictures of the speed family's effects drawn by their own draws with the
// effect lists of the sample tree: the aura band around the lead's body and
// the ball after-image at his body point.
#include "src/OBJECT/SpeedFx.h"
#include "src/figure/tavik/Tavik.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/land/Land.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace {

using odytest::PixelText;
using odytest::Rgba;

constexpr float kMiddleY = 5.0f;
constexpr odytest::FrontView kView = {128, 8.0f, kMiddleY};

class AuraPixels : public playertest::PlayerTest {
protected:
    AuraPixels() : ctx_(kView.pixels, kView.pixels) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        PlayerTest::SetUp();
        SpeedEffectsConnect();
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            tavik::TavikLoad(0);
        }
        ASSERT_NE(PlayerTasks[0], nullptr);
        TaskWork* w = PlayerTaskWorks[0];
        w->position = {0.0f, 0.0f, 0.0f};
        w->collision->shapes[0].centre = {0.0f, kMiddleY, 0.0f};
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        SpeedEffectHooks = {};
        PlayerTest::TearDown();
        kwResetMatrixStack();
        library_.reset();
    }
    // Seen from the front: world x and y map onto the screen.
    void Draw(Task* task) { DrawWith([task] { task->displayLate(task); }); }
    template <class F>
    void DrawWith(F draw) {
        kView.Begin(ctx_);
        // The game's light of the frame (the effects draw in whatever is selected).
        LightSelectForPlayer(0);
        draw();
    }
    Rgba At(float x, float y) const { return kView.At(ctx_, x, y); }
    static bool IsWhite(const Rgba& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
    static bool IsEmpty(const Rgba& p) { return odytest::IsDark(p); }
    static bool IsOrange(const Rgba& p) { return p[0] > 200 && p[1] > 100 && p[1] < 160 && p[2] < 40; }
    // The newest running after-image (the family's exec makes them at level 3).
    static Task* NewestAfterimage() {
        Task* found = nullptr;
        Task* const head = TaskLevelHeads[3];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == BallAfterimageExec) found = t;
        return found;
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

// The aura is a band 8 high around the body, in the charge texture's white,
// added over what is behind it.
TEST_F(AuraPixels, TheAuraRingsTheBody) {
    DrawWith([] { AuraModelDraw(0); });
    struct Case {
        float x, y;
        bool lit;
    };
    for (const Case c : {Case{0.0f, 4.0f, true}, Case{-5.0f, 1.0f, true}, Case{5.0f, 7.0f, true},
                         Case{0.0f, 10.0f, false}, Case{7.5f, 4.0f, false}, Case{0.0f, -1.0f, false}}) {
        const Rgba p = At(c.x, c.y);
        EXPECT_EQ(IsWhite(p), c.lit) << c.x << ", " << c.y << ": " << PixelText(p);
        if (!c.lit) {
            EXPECT_TRUE(IsEmpty(p)) << c.x << ", " << c.y << ": " << PixelText(p);
        }
    }
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

// The running after-image is the ball model in the ball texture's orange,
// 2.4 wide (the unit cube at scale 1.2) around the body point, whatever light
// the frame selected: the ball is a glow, not a lit body.
TEST_F(AuraPixels, TheAfterimageIsAnOrangeBallAtTheBodyPoint) {
    TavikWork* tw = TavikWorkOf(PlayerTasks[0]);
    tw->bodyPoints[6] = {0.0f, kMiddleY, 0.0f};
    BallAfterimageCreate(0);
    Task* ball = NewestAfterimage();
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(SpeedEffOf(ball)->model, nullptr) << "the lead's ball model";
    SpeedEffOf(ball)->point = {0.0f, 0.0f, 0.0f};
    SpeedEffOf(ball)->life = 0;
    Draw(ball);
    struct Case {
        float x, y;
        bool ball;
    };
    for (const Case c : {Case{0.0f, kMiddleY, true}, Case{0.9f, kMiddleY + 0.9f, true}, Case{-0.9f, kMiddleY - 0.9f, true},
                         Case{2.0f, kMiddleY, false}, Case{0.0f, kMiddleY - 2.0f, false}}) {
        const Rgba p = At(c.x, c.y);
        if (c.ball) {
            EXPECT_TRUE(IsOrange(p)) << c.x << ", " << c.y << ": " << PixelText(p);
        } else {
            EXPECT_TRUE(IsEmpty(p)) << c.x << ", " << c.y << ": " << PixelText(p);
        }
    }
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

// Without the player nothing is drawn.
TEST_F(AuraPixels, NoPlayerNoAura) {
    DrawWith([] { AuraModelDraw(3); });
    EXPECT_TRUE(IsEmpty(At(0.0f, 4.0f))) << PixelText(At(0.0f, 4.0f));
}

} // namespace
