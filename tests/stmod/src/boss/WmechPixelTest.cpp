// The guard robots' effects on a GL device with the sample tree's effect
// textures ("wmech_eff_tex": the orange jet flame, the grey smoke strip),
// seen by an identity camera: a jet puff fading with its life and a missile
// smoke segment across the view.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwScreen.h"
#include "src/misc/GameGlobals.h"
#include "tests/stmod/src/boss/BossPictureTest.h"

#include <gtest/gtest.h>

namespace {

using odytest::PixelText;
using odytest::Rgba;

class WmechPixels : public odytest::BossPictureTest {
protected:
    WmechPixels() : BossPictureTest("wmech_eff_tex", &WmechEffTexList) {}
    void SetUp() override {
        BossPictureTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        robot_ = TaskCreateWithWork(3, "WmechPixelRobot", EmptyFunc, TaskWithWork);
        ASSERT_NE(robot_, nullptr);
        kwResetMatrixStack();
        focal_ = kwScreenValues().focalDistance;
        ASSERT_GT(focal_, 0.0f);
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    // The pixel at a point of the 640 x 480 screen.
    static int Sum(const Rgba& p) { return p[0] + p[1] + p[2]; }
    static bool Dark(const Rgba& p) { return Sum(p) < 30; }

    Task* robot_ = nullptr;
    float focal_ = 0.0f;
};

// A puff straight ahead at the focal depth, sized 3: 96 screen units across
// the middle. At full life it glows orange; nearly spent it is almost gone.
TEST_F(WmechPixels, AJetPuffGlowsAndFades) {
    const KwVector nozzle = {0.0f, 0.0f, -focal_};
    const KwVector none = {0.0f, 0.0f, 0.0f};
    Task* puff = WmechJetCreate(robot_, &nozzle, 2, &none);
    ASSERT_NE(puff, nullptr);
    puff->work->scale.z = 3.0f;
    Clear();
    puff->displayLate(puff);
    const Rgba lit = At(320.0f, 240.0f);
    EXPECT_GT(lit[0], 150) << PixelText(lit);
    EXPECT_GT(lit[0], lit[2] + 60) << "orange: " << PixelText(lit);
    EXPECT_TRUE(Dark(At(320.0f, 320.0f))) << PixelText(At(320.0f, 320.0f));
    EXPECT_TRUE(Dark(At(200.0f, 240.0f)));
    // Seven updates later the life is 0.16.
    for (int i = 0; i < 7; ++i) puff->exec(puff);
    Clear();
    puff->displayLate(puff);
    const Rgba faded = At(320.0f, 240.0f);
    EXPECT_LT(Sum(faded), Sum(lit) / 3) << PixelText(faded);
}

// A segment across the view, 16 times nearer than the focal depth: 1.2 wide
// becomes about 19 screen units, its length 10 becomes 160.
TEST_F(WmechPixels, ASmokeSegmentLiesAlongItsDirection) {
    const float z = -focal_ / 16.0f;
    const KwVector a = {-5.0f, 0.0f, z}, b = {5.0f, 0.0f, z};
    Task* smoke = WmechMSmokeCreate(&a, &b);
    ASSERT_NE(smoke, nullptr);
    Clear();
    smoke->display(smoke);
    for (float x : {260.0f, 320.0f, 380.0f}) {
        const Rgba p = At(x, 240.0f);
        EXPECT_GT(Sum(p), 150) << x << " " << PixelText(p);
        EXPECT_LT(std::abs(int(p[0]) - int(p[2])), 40) << "grey: " << PixelText(p);
    }
    EXPECT_TRUE(Dark(At(320.0f, 280.0f))) << "thin: " << PixelText(At(320.0f, 280.0f));
    EXPECT_TRUE(Dark(At(160.0f, 240.0f))) << "ends: " << PixelText(At(160.0f, 240.0f));
}

} // namespace

namespace {

// The first guard robot's intro overlay at (100, 100) with its title archive
// (a green data sheet, white title pieces): the sheet shows the rows above
// its scan line, the strip brightens as it fades in.
class OverlayPixels : public odytest::BossPictureTest {
protected:
    OverlayPixels() : BossPictureTest("scorchel_title_tex", &WmechTitleTexLists[1]) {}
    void Draw(Task* root) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        Task* t = root->child;
        do {
            t->displayLate(t);
            t = t->next;
        } while (t != root->child);
    }
    static bool Green(const Rgba& p) { return p[1] > 150 && p[0] < 100 && p[2] < 150; }
    static bool Dark(const Rgba& p) { return p[0] + p[1] + p[2] < 30; }
};

TEST_F(OverlayPixels, TheSheetIsRevealedRowByRowUnderFadingTitles) {
    Task* robot = TaskCreateWithWork(3, "WmechPixelRobot", EmptyFunc, TaskWithWork);
    ASSERT_NE(robot, nullptr);
    const KwVector screen = {100.0f, 100.0f, -2.0f};
    Task* root = WmechIntroOverlayCreate(robot, 1, &screen);
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < 100; ++i) TaskRunLevel(3);
    Draw(root);
    // Scan value 22: rows 155 to 177 of the screen show.
    EXPECT_TRUE(Green(At(200.0f, 160.0f))) << PixelText(At(200.0f, 160.0f));
    EXPECT_TRUE(Dark(At(200.0f, 200.0f))) << PixelText(At(200.0f, 200.0f));
    const Rgba early = At(200.0f, 140.0f);
    for (int i = 0; i < 100; ++i) TaskRunLevel(3);
    Draw(root);
    EXPECT_TRUE(Green(At(200.0f, 220.0f))) << "the whole sheet: " << PixelText(At(200.0f, 220.0f));
    EXPECT_TRUE(Dark(At(380.0f, 200.0f))) << "256 wide";
    const Rgba later = At(200.0f, 140.0f);
    EXPECT_GT(later[0] + later[1] + later[2], early[0] + early[1] + early[2] + 60)
        << PixelText(early) << " then " << PixelText(later);
}

} // namespace
