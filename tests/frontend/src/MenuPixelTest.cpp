// The hub and the stage map drawn by the real front end on the GL device from
// the tool-built sample tree: the hub's top list with its highlighted first
// button, and the map's tiles, the selected node under its cursor ring and a
// node that is only available.
#include "src/card/Card.h"
#include "tests/frontend/src/FrontEndOnDevice.h"

#include <cstdlib>

namespace menupixeltest {
namespace {

using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// The sample pictures' colours (tools/mksample/FrontEndPictures.cpp).
// The labels' letters: white, yellow under the cursor.
constexpr Rgba kLabel{0xFF, 0xFF, 0xFF, 255};
constexpr Rgba kLabelHighlighted{0xFF, 0xE0, 0x40, 255};
constexpr Rgba kButtonBar{0x30, 0x30, 0x60, 255};
// The map's sea, where the tiles' land lies low (at (100, 150) and (630, 270)).
constexpr Rgba kMapSea{0x28, 0x50, 0xA0, 255};
constexpr Rgba kCursorRing{0xFF, 0x20, 0x60, 255};
// The white letter of character 0's icon at colour 0.8 and alpha 0.8 over the sea below.
constexpr Rgba kNodeIconDimmed{171, 179, 195, 0};

bool RgbNear(const Rgba& a, const Rgba& e, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(e[i])) > tolerance) return false;
    return true;
}

class MenuPixels : public ::testing::Test {
protected:
    MenuPixels() : run_(640, 480) {}
    void SetUp() override {
        if (!run_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << run_.error();
        SaveBlockLive = SaveBlock{};
        ASSERT_NO_FATAL_FAILURE(run_.Start());
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }));
    }
    void TearDown() override {
        run_.Stop();
        SaveBlockLive = SaveBlock{};
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 200) { return run_.FramesUntil(done, limit); }
    Rgba At(float x, float y) const { return run_.At(x, y); }
    // Whether the line at `y` across a button's label shows letters of `colour`.
    bool LabelLineHas(float y, const Rgba& colour) const {
        for (float x = 180.0f; x < 460.0f; x += 1.0f)
            if (PixelNear(At(x, y), colour, 12)) return true;
        return false;
    }

    odytest::FrontEndOnDevice run_;
};

TEST_F(MenuPixels, HubShowsTheTopListWithTheFirstButtonHighlighted) {
    MainMenuModulesActivate();
    MenuScreenId = 1;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !NewMenuState.head.busy; }));
    FramesUntil([] { return false; }, 1); // the screen's last switches are drawn the frame after
    // Buttons 45 units apart from y 86, their labels lettered; the empty slot 5 shows no button.
    EXPECT_TRUE(LabelLineHas(86, kLabelHighlighted));
    EXPECT_FALSE(LabelLineHas(86, kLabel));
    for (float y : {131.0f, 176.0f, 221.0f, 266.0f, 356.0f}) {
        EXPECT_TRUE(LabelLineHas(y, kLabel)) << y;
        EXPECT_FALSE(LabelLineHas(y, kLabelHighlighted)) << y;
    }
    EXPECT_FALSE(LabelLineHas(311, kLabel));
    EXPECT_FALSE(LabelLineHas(311, kLabelHighlighted));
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
    EXPECT_TRUE(PixelNear(tile, kMapSea, 12)) << PixelText(tile);
    // Node 23 (column 1, row 4) under the cursor ring, which pulses between 27
    // and 37 units out; node 14 (column 10, row 5) dimmed.
    bool ring = false;
    for (float x = 110.0f; x < 130.0f && !ring; x += 1.0f) ring = PixelNear(At(x, 270), kCursorRing, 12);
    EXPECT_TRUE(ring);
    const Rgba other = At(630, 330);
    EXPECT_TRUE(RgbNear(other, kNodeIconDimmed, 6)) << PixelText(other);
    // Stage 4 is not reached: its node (column 10, row 4) leaves the tile below it showing.
    const Rgba unreached = At(630, 270);
    EXPECT_TRUE(PixelNear(unreached, kMapSea, 12)) << PixelText(unreached);
}

} // namespace
} // namespace menupixeltest
