// A picture of the villain's walker on the GL device, seen from ahead: the
// walker with its parts, and the lock-on marker over a locked test enemy.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace walkertest {
namespace {

namespace rc = Runix::RenderCore;

class WalkerPixels : public WalkerFixture {
protected:
    WalkerPixels() : ctx_(128, 96) {}
    void SetUp() override {
        WalkerFixture::SetUp();
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        Load(vwalker::VorbexWalkerLoad);
        Settle();
    }
    void TearDown() override {
        if (ctx_.ok()) {
            TaskFreeAll();
            kwSetTextureList(nullptr);
            library_.reset();
        }
        WalkerFixture::TearDown();
    }
    // The view of a camera at `eye` looking along world -x (the walker faces +x).
    void LookFromAhead(const KwVector& eye) {
        kwResetMatrixStack();
        KwMatrix* top = kwGetCurrentMatrix();
        *top = KwMatrix{};
        top->m[2] = -1.0f;
        top->m[3] = eye.z;
        top->m[5] = 1.0f;
        top->m[7] = -eye.y;
        top->m[8] = 1.0f;
        top->m[11] = -eye.x;
    }
    static bool IsRed(const odytest::Rgba& p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }
    static bool IsLit(const odytest::Rgba& p) { return (p[0] | p[1] | p[2]) > 16; }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that pass the test.
    template <class Test>
    int Count(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Test test) const {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) n += test(ctx_.Pixel(x, y)) ? 1 : 0;
        return n;
    }
    void Draw(const KwVector& eye) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        LookFromAhead(eye);
        task_->display(task_);
        LookFromAhead(eye);
        if (ww_->markerList) WalkerMarkerDisplay(ww_->markerList);
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(WalkerPixels, TheWalkerAndAMarkerOverItsTarget) {
    const KwVector at = {w_->position.x, w_->position.y, w_->position.z};
    TestEnemy e = MakeEnemy({at.x + 30.0f, at.y + 16.0f, at.z + 20.0f});
    Update();
    ActionPressed[0] = ActionHeld[0] = 1;
    for (int i = 0; i < 8; ++i) Update();
    ASSERT_EQ(ww_->lockedCount, 1);
    ASSERT_EQ(e.enemy->holder, ww_->markerList);
    HudVisible = 1;
    const KwVector eye = {at.x + 80.0f, at.y + 12.0f, at.z};
    Draw(eye);
    // The walker in the middle of the picture; the marker to the left and up
    // (the enemy stands to the walker's left, above its middle), nothing red
    // on the right.
    EXPECT_GT(Count(50, 40, 80, 64, IsLit), 100) << "the walker";
    EXPECT_GT(Count(0, 30, 50, 46, IsRed), 20) << "the lock-on marker";
    EXPECT_EQ(Count(64, 0, 128, 96, IsRed), 0);
    // The gauge pass draws this slot's gauge while the HUD is on.
    const int gauges = WalkerCalls.gauges;
    task_->displayTop(task_);
    EXPECT_EQ(WalkerCalls.gauges, gauges + 1);
    // During the other player's pose neither the walker nor its marker shows.
    VictoryPoseMask = 2;
    Draw(eye);
    EXPECT_EQ(Count(0, 0, 128, 96, IsLit), 0);
    VictoryPoseMask = 0;
    ActionHeld[0] = 0;
}

} // namespace
} // namespace walkertest
