#pragma once
// The GL pixel tests of a playable character: a GL context and the graphics
// library over it, the character loaded from the sample tree as player 0,
// standing at the origin unturned at frame 0 of his motion; everything freed
// again after the test.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwMatrix.h"
#include "tests/support/FrontViewPixels.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace odytest {

template <class Work, void (*Load)(int), Work* (*WorkOf)(Task*)>
class LoadedCharacterPixels : public playertest::PlayerTest {
protected:
    explicit LoadedCharacterPixels(std::uint32_t pixels) : ctx_(pixels, pixels) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        PlayerTest::SetUp();
        {
            ScopedCwd cwd(SampleRoot());
            Load(0);
        }
        task_ = PlayerTasks[0];
        ASSERT_NE(task_, nullptr);
        character_ = WorkOf(task_);
        w_ = task_->work;
        w_->position = {0.0f, 0.0f, 0.0f};
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        w_->scale = {1.0f, 1.0f, 1.0f};
        character_->motion.frame = 0.0f;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        PlayerTest::TearDown();
        kwResetMatrixStack();
        library_.reset();
    }

    GlTestContext ctx_;
    std::optional<KwLibraryScope> library_;
    Task* task_ = nullptr;
    Work* character_ = nullptr;
    TaskWork* w_ = nullptr;
};

} // namespace odytest
