// Pictures of the PC pages on the GL device, from the tool-built sample tree:
// a how-to-play page, and the leaderboard screen's empty-board state with its
// frame, message and the font's digits.
#include <gtest/gtest.h>

#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/extras/ExtraPages.h"
#include "platform/extras/PageSeams.h"
#include "src/FrontEnd.h"
#include "src/misc/Misc.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "platform/steam/Leaderboards.h"
#include "platform/steam/SteamApi.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace extraspixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

class ExtrasPixels : public ::testing::Test {
protected:
    ExtrasPixels() : ctx_(640, 480), cwd_(odytest::SampleRoot()) {
        // The leaderboard object reaches the online store: keep it in a scratch folder.
        if (const char* old = std::getenv("XDG_DATA_HOME")) savedData_ = old;
        setenv("XDG_DATA_HOME", dataDir_.path().c_str(), 1);
    }
    ~ExtrasPixels() override {
        if (savedData_) setenv("XDG_DATA_HOME", savedData_->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        ResetLoadingHooks();
        // The pictures are made on the loading worker; their device work comes
        // back to this thread through the queue the waits drain.
        GetLoadingHooks().drainMainThreadQueue = [] { rc::DrainMainThreadQueue(); };
        SetResourceDataFolder(kResourceDefaultDataFolder);
        NowLoadingMode = 1;
        pages::ResetHooks();
        PauseExtrasFlag = 0;
        TextLanguage = 1;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        HowToPlayFreePages();
        HowToPlayFade = PageFade{};
        VKCLB::DestroyInstance();
        SteamAPI_Shutdown();
        ScreenEffectAlpha = 0.0f;
        ResetLoadingHooks();
        library_.reset();
    }
    void Clear() { ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0); }

    odytest::TempDir dataDir_;
    std::optional<std::string> savedData_;
    odytest::GlTestContext ctx_;
    odytest::ScopedCwd cwd_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(ExtrasPixels, HowToPlayPageFillsTheScreenAtItsFade) {
    HowToPlayLoadPages();
    ASSERT_EQ(HowToPlay.loaded, 1u);
    // Page p of language 1 is the colour (10 p, 40, 128).
    struct Case {
        int page;
        float fade;
        Rgba expected;
    };
    const Case cases[] = {
        {0, 1.0f, {10, 40, 128, 255}},
        {1, 1.0f, {20, 40, 128, 255}},
        {1, 0.5f, {10, 20, 64, 191}},  // half faded over black (alpha blended too)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Clear();
        HowToPlay.page = c.page;
        HowToPlayFade.fade = c.fade;
        HowToPlayDraw();
        for (auto [x, y] : {std::pair{5u, 5u}, std::pair{320u, 240u}, std::pair{634u, 474u}}) {
            const Rgba p = ctx_.Pixel(x, y);
            EXPECT_TRUE(PixelNear(p, c.expected, 3)) << x << "," << y << " " << PixelText(p);
        }
    }
}

TEST_F(ExtrasPixels, LeaderboardEmptyBoardShowsFrameMessageAndZeroTotal) {
    VKCLB* lb = VKCLB::GetInstance();
    lb->ResetScreen();
    ASSERT_NE(lb->fontPicture, nullptr);
    ASSERT_NE(lb->messagePicture, nullptr);
    lb->screenState = VKCLB::ScreenEmpty;
    ScreenEffectAlpha = 1.0f;
    Clear();
    lb->DrawScreen();

    // The no-entries message (English: (224, 224, 96)) over the table frame.
    EXPECT_TRUE(PixelNear(ctx_.Pixel(200, 170), Rgba{224, 224, 96, 255}, 3)) << PixelText(ctx_.Pixel(200, 170));
    // The table frame (the backdrop's checker) below the message.
    const Rgba frame = ctx_.Pixel(300, 330);
    EXPECT_TRUE(PixelNear(frame, Rgba{0x20, 0x30, 0x60, 255}, 3) || PixelNear(frame, Rgba{0x30, 0x40, 0x80, 255}, 3))
        << PixelText(frame);
    // The total "000000" from (458, 57): the font's cells are white boxes.
    EXPECT_TRUE(PixelNear(ctx_.Pixel(464, 64), Rgba{255, 255, 255, 255}, 3)) << PixelText(ctx_.Pixel(464, 64));
    // Outside every element: the cleared black.
    EXPECT_TRUE(PixelNear(ctx_.Pixel(10, 460), Rgba{0, 0, 0, 255}, 3)) << PixelText(ctx_.Pixel(10, 460));
}

} // namespace
} // namespace extraspixeltest
