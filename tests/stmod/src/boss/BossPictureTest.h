#pragma once
// The boss screens' pictures on a 320 x 240 device (half of 640 x 480): a GL
// context, the library's screen-sprite state, no tasks, one sample texture
// archive loaded into the list the screen draws from, and a cleared target.
#include "graphics/kw/KwChunkDraw.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/ScreenSpritePixels.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace odytest {

class BossPictureTest : public ::testing::Test {
protected:
    BossPictureTest(const char* archive, KwTexList* list) : ctx_(320, 240), archive_(archive), list_(list) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        ScreenSpriteDrawStart();
        TaskFreeAll();
        ScopedCwd cwd(SampleRoot());
        TexArchiveLoad(archive_, list_);
        ASSERT_NE(list_->textures[0].memEntry, nullptr) << "the sample's " << archive_;
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        TexListRelease(list_);
        kwSetTextureList(nullptr);
        library_.reset();
    }
    // The pixel at a point of the 640 x 480 screen.
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>(x / 2.0f), static_cast<std::uint32_t>(y / 2.0f));
    }

    GlTestContext ctx_;
    std::optional<KwLibraryScope> library_;

private:
    const char* archive_;
    KwTexList* list_;
};

} // namespace odytest
