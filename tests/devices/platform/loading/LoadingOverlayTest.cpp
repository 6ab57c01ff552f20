/*
 * Calls DrawLoadingOverlay one frame at a time and checks what it would have put on screen. The
 * fixture replaces the draw, constant and screen-size hooks, so each picture and quad lands in a
 * list instead of reaching a device. The overlay keeps its timers, page and switches in globals,
 * so SetUp puts them back to known values before a test sets up its own case. Tests then compare
 * the recorded quads, in draw order, or the globals the call has advanced.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/loading/Loading.h"

namespace {

struct OverlayTestDraw {
    LoadingPicture picture;
    LoadingQuad quad;
};

class LoadingOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first drops hooks left by an earlier test, so that the three set below are the
        // ones this test relies on.
        ResetLoadingHooks();
        LoadingHooks& hooks = GetLoadingHooks();
        // The hook gets the quad by reference, so a copy is stored for checking after the draw
        // call has returned.
        hooks.drawPicture = [this](LoadingPicture p, const LoadingQuad& q) { draws.push_back({p, q}); };
        hooks.setOverlayConstant = [this] { ++constants; };
        // The size is read when the overlay asks for it, so a test can change screenWidth and
        // screenHeight between two draws.
        hooks.screenSize = [this](float* w, float* h) {
            *w = screenWidth;
            *h = screenHeight;
        };
        LoadingTipsShown = 0;
        TipsTimer = 0;
        TipsPage = 0;
        TipsSpriteFrame = 0;
        LoadingIconCounter = 0;
        NowLoadingIconShown = 1;
    }
    // The hooks hold this fixture's address, so they must be gone before the fixture is destroyed.
    void TearDown() override { ResetLoadingHooks(); }

    // Returns the first match, or null if the picture was not drawn. The pointer goes into draws,
    // so another draw or a clear can leave it dangling.
    const OverlayTestDraw* Find(LoadingPicture picture) const {
        for (const auto& d : draws)
            if (d.picture == picture) return &d;
        return nullptr;
    }

    std::vector<OverlayTestDraw> draws;
    int constants = 0;
    float screenWidth = 1280, screenHeight = 720;
};

TEST_F(LoadingOverlayTest, TipsPageTurnsEvery180FramesThroughThirteenPages) {
    LoadingTipsShown = 1;
    std::vector<int> changeFrames;
    int page = TipsPage;
    for (int frame = 0; frame < 13 * 180; ++frame) {
        DrawLoadingOverlay();
        if (TipsPage != page) {
            changeFrames.push_back(frame);
            EXPECT_EQ(TipsPage, (page + 1) % 13);
            page = TipsPage;
        }
        ASSERT_GE(TipsTimer, 0);
        ASSERT_LT(TipsTimer, 180);
    }
    // SetUp leaves the timer at 0 and the very first draw turns the page, so the changes fall on
    // frames 0, 180, 360 and so on to 2160. The thirteenth change goes from page 12 to page 0.
    ASSERT_EQ(changeFrames.size(), 13u);
    for (std::size_t i = 0; i < changeFrames.size(); ++i)
        EXPECT_EQ(changeFrames[i], static_cast<int>(i) * 180);
    EXPECT_EQ(TipsPage, 0); // all thirteen pages shown, back to the first
    // The constant is set once per overlay call, 2340 times here, however many pictures that call
    // draws.
    EXPECT_EQ(constants, 13 * 180);
}

TEST_F(LoadingOverlayTest, TipsBlockShrinksOnNarrowScreens) {
    LoadingTipsShown = 1;
    struct Case {
        float width, height, scale;
    };
    // The two narrower shapes, 4:3 and square, get the same 0.9, so the block does not go on
    // shrinking with the aspect. Pixel width alone does not decide it either: 1024 is wider than
    // 640.
    for (const Case& c : {Case{1280, 720, 1.0f}, Case{640, 480, 0.9f}, Case{1024, 1024, 0.9f}}) {
        SCOPED_TRACE(c.width);
        // Find returns the oldest match, so without this the later cases would check the first
        // case's quads again.
        draws.clear();
        screenWidth = c.width;
        screenHeight = c.height;
        TipsTimer = 1; // keep page 4: rows 10 to 12
        TipsPage = 4;
        DrawLoadingOverlay();
        const OverlayTestDraw* page = Find(LoadingPicture::TipsPage);
        ASSERT_NE(page, nullptr);
        // The block is 947 units wide and centred in a 960-unit layout; the factor 2/3 then brings
        // 960 down to 640. At scale 1 left is 6.5 and x is 56.5 * 2 / 3, about 37.67; at 0.9 left
        // is 53.85 and x about 69.23.
        const float left = (960.0f - 947.0f * c.scale) / 2.0f;
        EXPECT_NEAR(page->quad.x, (left + 50.0f) * 2.0f / 3.0f, 1e-3);
        EXPECT_NEAR(page->quad.width, 890.0f * c.scale * 2.0f / 3.0f, 1e-3);
        // Page 4 is two text rows of 30 units, which gives a height of 40 at full scale and 36 at
        // 0.9. The texture rows below do not depend on the scale.
        EXPECT_NEAR(page->quad.height, 2 * 30.0f * c.scale * 2.0f / 3.0f, 1e-3);
        EXPECT_NEAR(page->quad.v0, 10 * 30.0f / 1024.0f, 1e-6);
        EXPECT_NEAR(page->quad.v1, 12 * 30.0f / 1024.0f, 1e-6);
        const OverlayTestDraw* sprite = Find(LoadingPicture::TipsSprite);
        ASSERT_NE(sprite, nullptr);
        EXPECT_NEAR(sprite->quad.height, 67.6f * c.scale * 2.0f / 3.0f, 1e-3);
    }
}

TEST_F(LoadingOverlayTest, TipsSpriteWalksItsSheet) {
    LoadingTipsShown = 1;
    TipsSpriteFrame = 9; // the next frame is 10: column 1 of row 1
    DrawLoadingOverlay();
    const OverlayTestDraw* sprite = Find(LoadingPicture::TipsSprite);
    ASSERT_NE(sprite, nullptr);
    // The sheet has 9 columns, so frame 10 is 1 * 9 + 1. Rows are 76 texels high in a 256-texel
    // texture, which puts row 1 between 76 and 152.
    EXPECT_NEAR(sprite->quad.u0, 1.0f / 9.0f, 1e-6);
    EXPECT_NEAR(sprite->quad.u1, 2.0f / 9.0f, 1e-6);
    EXPECT_NEAR(sprite->quad.v0, 76.0f / 256.0f, 1e-6);
    EXPECT_NEAR(sprite->quad.v1, 152.0f / 256.0f, 1e-6);
    // Frame 23 is the last one: the next draw wraps the counter to 0 instead of storing 24.
    TipsSpriteFrame = 23;
    DrawLoadingOverlay();
    EXPECT_EQ(TipsSpriteFrame, 0);
}

TEST_F(LoadingOverlayTest, WhatIsDrawnFollowsTheTwoSwitches) {
    struct Case {
        std::int32_t tips;
        std::uint8_t icon;
        std::vector<LoadingPicture> expected;
    };
    const std::vector<Case> cases = {
        {0, 1, {LoadingPicture::LoadingIcon, LoadingPicture::LoadingText}},
        {1, 1,
         {LoadingPicture::TipsSprite, LoadingPicture::TipsPage, LoadingPicture::LoadingIcon,
          LoadingPicture::LoadingText}},
        {1, 0, {LoadingPicture::TipsSprite, LoadingPicture::TipsPage}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        draws.clear();
        LoadingTipsShown = c.tips;
        NowLoadingIconShown = c.icon;
        DrawLoadingOverlay();
        std::vector<LoadingPicture> drawn;
        for (const auto& d : draws) drawn.push_back(d.picture);
        // Comparing whole vectors checks the drawing order as well as the choice of pictures. The
        // icon switch is a byte and would print as a character without the cast.
        EXPECT_EQ(drawn, c.expected) << "tips " << c.tips << " icon " << int(c.icon);
        for (const auto& d : draws) {
            EXPECT_FLOAT_EQ(d.quad.depth, 0.0f);
            EXPECT_EQ(d.quad.colour, 0xFFFFFFFFu);
        }
    }
}

TEST_F(LoadingOverlayTest, IconRunsThroughFourteenFramesTwoOverlayFramesEach) {
    // Overlay frame n (from 1) shows icon frame n / 2, wrapping after 14 to 1.
    std::vector<std::pair<float, float>> cells; // (u0, v0) of each overlay frame
    // The loop counts from 0, so cells[k] belongs to overlay frame k + 1. Thirty-four frames are
    // enough to pass the wrap at overlay frame 30.
    for (int n = 0; n < 34; ++n) {
        draws.clear();
        DrawLoadingOverlay();
        const OverlayTestDraw* icon = Find(LoadingPicture::LoadingIcon);
        ASSERT_NE(icon, nullptr);
        EXPECT_FLOAT_EQ(icon->quad.width, 54.4f);
        EXPECT_FLOAT_EQ(icon->quad.u1 - icon->quad.u0, 0.25f);
        cells.emplace_back(icon->quad.u0, icon->quad.v0);
    }
    // Overlay frames 2 and 3 show icon frame 1 (the sheet's first cell).
    EXPECT_EQ(cells[1], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(cells[2], std::make_pair(0.0f, 0.0f));
    // Frame 6 (overlay frames 12, 13): column 1 of row 1.
    EXPECT_EQ(cells[11], std::make_pair(0.25f, 0.25f));
    // Frame 14 (overlay frames 28, 29): column 1 of row 3.
    EXPECT_EQ(cells[28], std::make_pair(0.25f, 0.75f));
    // Overlay frame 30 would be frame 15: back to frame 1.
    EXPECT_EQ(cells[29], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(cells[30], std::make_pair(0.0f, 0.0f));
    // Overlay frame 32 is the second step after the wrap, icon frame 2, in column 1 of row 0.
    EXPECT_EQ(cells[31], std::make_pair(0.25f, 0.0f));
}

} // namespace
