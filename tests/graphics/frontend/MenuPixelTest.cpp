// The hub and the stage map drawn by the real front end on the GL device from
// the tool-built sample tree: the hub's top list with its highlighted first
// button, and the map's tiles, the selected node under its cursor ring and a
// node that is only available.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "src/FrontEndInternal.h"
#include "src/card/SaveBlock.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/Module.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/ScreenFade.h"
#include "src/task/Task.h"
#include "tests/graphics/support/GlTestContext.h"
#include "tests/graphics/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <optional>

namespace menupixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// The sample pictures' colours (tools/mksample/FrontEndPictures.cpp).
constexpr Rgba kLabel{0x20, 0x80, 0xE0, 255};
constexpr Rgba kLabelHighlighted{0xF0, 0xC0, 0x20, 255};
constexpr Rgba kButtonBar{0x30, 0x30, 0x60, 255};
constexpr Rgba kMapTile5{0x30, 0x74, 0x30, 255};
constexpr Rgba kMapTile8{0x30, 0x80, 0x30, 255};
constexpr Rgba kCursorRing{0xFF, 0x20, 0x60, 255};
// The icon of character 0 (0x202020) at colour 0.8 and alpha 0.8 over the tile below (0x308030).
constexpr Rgba kNodeIconDimmed{30, 46, 30, 0};

bool RgbNear(const Rgba& a, const Rgba& e, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(e[i])) > tolerance) return false;
    return true;
}

class MenuPixels : public ::testing::Test {
protected:
    MenuPixels() : ctx_(640, 480), cwd_(odytest::SampleRoot()) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        ResetLoadingHooks();
        GetLoadingHooks().drainMainThreadQueue = [] { rc::DrainMainThreadQueue(); };
        SetResourceDataFolder(kResourceDefaultDataFolder);
        GameMemoryInstall();
        TaskFreeAll();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        SceneDefaultsReset();
        TextLanguage = 1;
        PictureLanguage = 1;
        if (!DataDllHandle) {
            ASSERT_EQ(DataDllLoad(), 1);
        }
        FrontEndRegister();
        TitleIntroPending = 0;
        MenuReturnReason = 0;
        ProgressByte = 0;
        FrontEndFrameCounter = 0;
        FadeColor = 0;
        SaveBlockLive = SaveBlock{};
        ASSERT_EQ(ModuleLoad(ModuleFixedArea, "ADVERTISE"), 1);
        CurrentModuleRecord->start();
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }));
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        ModuleUnload();
        MemDeferredRelease(1);
        ResetLoadingHooks();
        library_.reset();
        SaveBlockLive = SaveBlock{};
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
            EXPECT_EQ(CurrentModuleRecord->exec(), 0);
            if (done()) return true;
        }
        return false;
    }
    Rgba At(float x, float y) const { return ctx_.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); }

    odytest::GlTestContext ctx_;
    odytest::ScopedCwd cwd_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(MenuPixels, HubShowsTheTopListWithTheFirstButtonHighlighted) {
    MainMenuModulesActivate();
    MenuScreenId = 1;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !NewMenuState.head.busy; }));
    FramesUntil([] { return false; }, 1); // the screen's last switches are drawn the frame after
    // Buttons 45 units apart from y 86; the empty slot 5 shows no button.
    const Rgba first = At(320, 86);
    EXPECT_TRUE(PixelNear(first, kLabelHighlighted, 12)) << PixelText(first);
    for (float y : {131.0f, 176.0f, 221.0f, 266.0f, 356.0f}) {
        const Rgba p = At(320, y);
        EXPECT_TRUE(PixelNear(p, kLabel, 12)) << y << " " << PixelText(p);
    }
    const Rgba empty = At(320, 311);
    EXPECT_FALSE(PixelNear(empty, kLabel, 40)) << PixelText(empty);
    // The button's bar shows beside its shorter label.
    const Rgba bar = At(190, 131);
    EXPECT_TRUE(PixelNear(bar, kButtonBar, 12)) << PixelText(bar);
}

TEST_F(MenuPixels, MapShowsItsTilesTheChosenNodeAndAnAvailableOne) {
    SaveBlockLive.stages[13].grade[0] = 3;
    SaveBlockLive.stages[3].grade[0] = 3;
    StageSelectModulesActivate();
    MenuScreenId = 3;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !StageMapState.head.busy; }));
    FramesUntil([] { return false; }, 1);
    ASSERT_EQ(StageMapState.selected, 23);
    const Rgba tile = At(100, 150);
    EXPECT_TRUE(PixelNear(tile, kMapTile5, 12)) << PixelText(tile);
    // Node 23 (column 1, row 4) under the cursor ring; node 14 (column 10, row 5) dimmed.
    const Rgba chosen = At(90, 270);
    EXPECT_TRUE(PixelNear(chosen, kCursorRing, 12)) << PixelText(chosen);
    const Rgba other = At(630, 330);
    EXPECT_TRUE(RgbNear(other, kNodeIconDimmed, 6)) << PixelText(other);
    // Stage 4 is not reached: its node (column 10, row 4) leaves the tile below it showing.
    const Rgba unreached = At(630, 270);
    EXPECT_TRUE(PixelNear(unreached, kMapTile8, 12)) << PixelText(unreached);
}

} // namespace
} // namespace menupixeltest
