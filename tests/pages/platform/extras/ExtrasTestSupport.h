#pragma once
// The PC pages on the tool-built sample tree (the working folder) with a null
// render device; the seams' hooks only record. The online store (which the
// main menu's reset of the leaderboard screen reaches) lives in a scratch
// user data folder.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "platform/extras/ExtraPages.h"
#include "platform/extras/PageSeams.h"
#include "src/FrontEnd.h"
#include "src/misc/Misc.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/Resource.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/OnlineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace extrastest {

inline void ExtrasTestSe(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "se %X", static_cast<unsigned>(id));
    pages::Log(text);
}
inline void ExtrasTestNothing() {}
inline void ExtrasTestMusicStop(bool all) { pages::Log(all ? "music stop all" : "music stop"); }
inline void ExtrasTestMusicPlay(const char* file) { pages::Log(std::string("music ") + file); }
inline void ExtrasTestSecondOpen(const char* file) { pages::Log(std::string("stream2 open ") + file); }
inline void ExtrasTestSecondRestart() { pages::Log("stream2 restart"); }
inline void ExtrasTestSecondClose() { pages::Log("stream2 close"); }

// Installs the recording hooks and puts every word the pages read at its start value.
inline void ExtrasTestHooks() {
    pages::ResetHooks();
    pages::SoundEffect = ExtrasTestSe;
    pages::PadRefresh = ExtrasTestNothing;
    pages::MusicStopForPage = ExtrasTestMusicStop;
    pages::MusicPlayForPage = ExtrasTestMusicPlay;
    pages::SecondChannelOpen = ExtrasTestSecondOpen;
    pages::SecondChannelRestart = ExtrasTestSecondRestart;
    pages::SecondChannelClose = ExtrasTestSecondClose;
    PauseExtrasFlag = 0;
    InGameMenuFlag = 0;
    MenuScreenId = 0;
    MenuSubState = 0;
    ScreenEffectState.head.shown = 0;
    ScreenEffectAlpha = 0.0f;
    // The pages run inside the front end: its rows, screens and leaderboard hook.
    ExtraPagesRegister();
    TextLanguage = 1;
    InputWay[0] = 1;
    TwoPlayerMode = 0;
    GardenFromMenu = 0;
    PadStates[0].pressed = PadStates[1].pressed = 0;
}

class ExtrasSampleTest : public ::testing::Test {
protected:
    ExtrasSampleTest() : data_("XDG_DATA_HOME", dataDir_.path().string()), cwd_(odytest::SampleRoot()) {}
    void SetUp() override {
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        NowLoadingMode = 1;
        device_ = Runix::RenderCore::CreateNullRenderDevice(640, 480);
        Runix::RenderCore::SetRenderDevice(device_);
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        ExtrasTestHooks();
    }
    void TearDown() override {
        pages::ResetHooks();
        PauseExtrasFlag = 0;
        VKCLB::DestroyInstance();
        SteamAPI_Shutdown();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        // The pictures the pages loaded go before the device they were made on.
        const int noModules[] = {-1};
        MenuModuleSetActivate(noModules, 1);
        ScreenEffectFreeBackdrop();
        kwResetTextureTables();
        Runix::RenderCore::SetRenderDevice(nullptr);
        delete device_;
        ResetLoadingHooks();
        DeferredFreeUpdate(1);
    }
    // Newly pressed buttons on the first pad for one call.
    template <class F>
    auto Pressed(std::uint32_t bits, F&& call) {
        PadStates[0].pressed = bits;
        auto result = call();
        PadStates[0].pressed = 0;
        return result;
    }

    odytest::TempDir dataDir_;
    onlinetest::OnlineScopedEnv data_;
    odytest::ScopedCwd cwd_;
    Runix::RenderCore::RenderDevice* device_ = nullptr;
    float savedWidth_ = 0.0f, savedHeight_ = 0.0f;
};

} // namespace extrastest
