// The loading screen on the null device: the tips pictures from the sample
// tree, the loading waits' hooks as the library fills them, and the pause
// machine's still frame.
#include "tests/support/DrawStateFixture.h"

#include "graphics/kw/KwPcModel.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/Resource.h"
#include "platform/steam/SteamPause.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <thread>

namespace {

using drawstatetest::NullLibrary;
namespace rc = Runix::RenderCore;

// The library started with the sample tree as the working folder, so the
// loading pictures are there.
class LoadingScreenNull : public NullLibrary {
protected:
    void SetUp() override {
        savedInputWay_ = InputWay[0];
        cwd_ = std::make_unique<odytest::ScopedCwd>(odytest::SampleRoot());
        NullLibrary::SetUp();
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        FreeTipsPictures();
        NowLoadingMode = 1;
        LoadingTipsShown = 0;
        NowLoadingIconShown = 1;
    }
    void TearDown() override {
        FreeTipsPictures();
        ResetLoadingHooks();
        LoadingActive = 0;
        LoadingTipsShown = 0;
        NowLoadingMode = 1;
        CaptureFrameRequest = 1;
        InputWay[0] = savedInputWay_;
        DeferredFreeUpdate(1);
        NullLibrary::TearDown();
        cwd_.reset();
    }
    std::int32_t savedInputWay_ = 0;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(LoadingScreenNull, TipsPicturesComeFromThePackOfThePromptsAndStay) {
    InputWay[0] = 1; // pad prompts: tips0.pak
    LoadTipsPictures(0);
    ASSERT_NE(TipsSpriteTexture, nullptr);
    ASSERT_NE(TipsPageTexture, nullptr);
    EXPECT_EQ(TipsSpriteTexture->desc.texture->GetWidth(), 36u);
    EXPECT_EQ(TipsPageTexture->desc.texture->GetWidth(), 32u);
    EXPECT_EQ(TipsPageTexture->desc.texture->GetMipCount(), 1u);
    EXPECT_EQ(PakSharedArchive, nullptr); // the pack is closed again
    EXPECT_EQ(LoadingActive, 0);
    EXPECT_EQ(NowLoadingIconShown, 1);

    // Loaded pictures stay, whatever the prompts are now.
    TextureHolder* sprite = TipsSpriteTexture;
    InputWay[0] = 0;
    LoadTipsPictures(0);
    EXPECT_EQ(TipsSpriteTexture, sprite);

    FreeTipsPictures();
    LoadTipsPictures(1); // keyboard prompts: tipsK1.pak
    ASSERT_NE(TipsSpriteTexture, nullptr);
    EXPECT_EQ(TipsSpriteTexture->desc.texture->GetWidth(), 45u);

    FreeTipsPictures();
    LoadTipsPictures(4); // no such pack: nothing, and the icon is back on
    EXPECT_EQ(TipsSpriteTexture, nullptr);
    EXPECT_EQ(TipsPageTexture, nullptr);
    EXPECT_EQ(NowLoadingIconShown, 1);
}

TEST_F(LoadingScreenNull, HooksReachTheDrawStateAndDrawEveryPicture) {
    // Loaded before the hooks draw: the null device records its calls
    // unguarded, so the worker's texture creation must not meet a drawn frame.
    InputWay[0] = 1;
    LoadTipsPictures(0);
    kwConnectLoadingHooks();
    LoadingHooks& hooks = GetLoadingHooks();
    float w = 0, h = 0;
    hooks.screenSize(&w, &h);
    EXPECT_EQ(w, 1280.0f);
    EXPECT_EQ(h, 720.0f);

    kwSetViewport(0, 240, 640, 240, 0, 1);
    LoadingViewport viewport;
    LoadingScissorRect scissor;
    hooks.getView(&viewport, &scissor);
    EXPECT_FLOAT_EQ(viewport.y, 240.0f);
    EXPECT_FLOAT_EQ(viewport.height, 240.0f);
    hooks.setViewport(LoadingViewport{0, 0, 640, 480, 0, 1});
    hooks.setScissorRect(LoadingScissorRect{1, 2, 30, 40});
    float pixels[4];
    kwGetScissorRect(pixels);
    EXPECT_EQ(pixels[2], 30.0f); // in pixels, as given
    hooks.setRenderState(kLoadingStateAlphaTest, 1);
    EXPECT_EQ(hooks.getRenderState(kLoadingStateAlphaTest), 1u);

    // The overlay: loading text and icon; with tips shown the tips too.
    Null()->ClearCalls();
    DrawLoadingOverlay();
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 2u);
    LoadingTipsShown = 1;
    Null()->ClearCalls();
    DrawLoadingOverlay();
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 4u);

    // Without the tips pictures their quads draw nothing.
    FreeTipsPictures();
    Null()->ClearCalls();
    DrawLoadingOverlay();
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 2u);
}

TEST_F(LoadingScreenNull, StillFrameWaitCapturesAndDrawsTheScreenCopyWhileTheJobRuns) {
    kwConnectLoadingHooks();
    LoadingHooks& hooks = GetLoadingHooks();
    // The job ends only after the wait has presented a frame.
    static std::atomic<int> presents{0};
    presents = 0;
    auto present = hooks.present;
    hooks.present = [present] {
        present();
        presents.fetch_add(1);
    };
    NowLoadingMode = 0;
    CaptureFrameRequest = 1;
    Null()->ClearCalls();
    VKC_AsynDoByLoadingMode(
        [](void*) {
            while (presents.load() == 0) std::this_thread::yield();
        },
        nullptr);
    EXPECT_EQ(CaptureFrameRequest, 0);
    EXPECT_EQ(Null()->CountCalls("CopyBackBuffer"), 1u);
    // Each frame: the still frame, the loading icon and the loading text.
    const std::size_t frames = static_cast<std::size_t>(presents.load());
    ASSERT_GE(frames, 1u);
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 3 * frames);
}

TEST_F(LoadingScreenNull, PauseStillFrameIsTheLibraryScreenCopy) {
    const SteamPauseHookSet hooks = SteamPauseDefaultHooks();
    Null()->ClearCalls();
    hooks.stillFrameGrab();
    EXPECT_EQ(Null()->CountCalls("CopyBackBuffer"), 1u);
    hooks.stillFrameDraw(128);
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 1u);
}

} // namespace
