/*
 * Creates message window tasks, runs the task levels by hand and checks how long each window
 * lives, where its text and band land, how header codes are read and what is drawn at a depth.
 * EfMsgWndCurrent is the state the tests share with the window code: it names the open window and
 * becomes null when that window goes, so polling it tells when closing is done. Game memory has to
 * be installed before a window is created. The last test needs no task and compares recorded draw
 * calls with worked positions.
 */
#include "src/Text/MsgWindow.h"
#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwLibrary.h"
#include "src/misc/DressingDraw.h"
#include "tests/support/DrawRecording.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

namespace {

class MsgWindowTest : public ::testing::Test {
protected:
    void SetUp() override { GameMemoryInstall(); }
    void TearDown() override {
        // Some tests leave a window open. Freeing the tasks keeps it from the next test, whose
        // first window would otherwise count as a replacement and start at full opacity.
        TaskFreeAll();
        PadStates[0].pressed = 0;
        MemDeferredRelease(1);
    }
    // Updates until the window is gone (or the limit); the number of updates.
    static int UpdatesUntilClosed(int limit) {
        // The check follows the update, so the result includes the update that removed the window.
        // If the limit runs out first, the result is -1, which no expected count can equal.
        for (int n = 1; n <= limit; ++n) {
            TaskRunLevels();
            if (!EfMsgWndCurrent) return n;
        }
        return -1;
    }
};

TEST_F(MsgWindowTest, PageTimesHeadersAndTheConfirmButton) {
    struct Case {
        const char* what;
        const char* text;
        std::int32_t pageTime;
        int closedAfter;  // updates until the task is gone
    };
    // Fade in: 0 -> 255 in 7 updates; a page of n frames; closing from 255: 11 updates.
    const Case cases[] = {
        {"timed page", "HELLO", 20, 7 + 20 + 1 + 11},
        {"header W sets the page time", "\x0cW30:HELLO", 20, 7 + 30 + 1 + 11},
        {"page time 0 closes at once, fading from 0", "HELLO", 0, 2},
        {"two pages", "ONE\x0cW5:TWO", 10, 7 + 10 + 5 + 1 + 1 + 11},
    };
    // The sums are 39, 49, 2 and 35 updates, so the limit of 200 is reached only by a window that
    // fails to close.
    for (const Case& c : cases) {
        ASSERT_NE(EfMsgWnd0Create(1, c.text, c.pageTime, 1), nullptr) << c.what;
        EXPECT_EQ(UpdatesUntilClosed(200), c.closedAfter) << c.what;
    }
}

TEST_F(MsgWindowTest, ANegativePageTimeWaitsForTheButtonAfter15Frames) {
    Task* task = EfMsgWnd0Create(1, "\x0cW300:READ ME", -1, 1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(EfMsgWndOf(task)->frames, 15) << "W does not change a button page";
    // 100 updates outlast the 7 of the fade-in and the 15 frames together, so a window still open
    // shows that the countdown alone does not close a button page.
    for (int n = 0; n < 100; ++n) TaskRunLevels();
    ASSERT_EQ(EfMsgWndCurrent, task) << "still waiting";
    PadStates[0].pressed = 4;
    TaskRunLevels();
    PadStates[0].pressed = 0;
    EXPECT_LT(EfMsgWndOf(task)->frames, 0) << "closing";
}

TEST_F(MsgWindowTest, VariantsPlaceTheTextAndANewWindowReplacesTheOld) {
    Task* first = EfMsgWnd0Create(1, "ONE LINE", 100, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EfMsgWndOf(first)->picture.y, 352);
    EXPECT_EQ(EfMsgWndOf(first)->picture.bandHeight, 52);
    EXPECT_EQ(EfMsgWndOpacity(first), 0);
    Task* owner = nullptr;
    // The first window is still open here and no update has run, so this covers direct
    // replacement. The owner pointer is filled on creation and cleared when the task is freed,
    // which keeps it from dangling.
    Task* second = EfMsgWnd0CreateEx(2, "ONE LINE", 100, 1, &owner, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(owner, second);
    EXPECT_EQ(EfMsgWndCurrent, second);
    EXPECT_EQ(EfMsgWndOpacity(second), 255) << "a replacing window shows at once";
    EXPECT_EQ(EfMsgWndOf(second)->picture.y, 352 + 24) << "one line is 28 high: moved down 52 - 28";
    EXPECT_EQ(EfMsgWndOf(second)->picture.bandY, 352) << "the band stays";
    TaskFree(second);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(EfMsgWndCurrent, nullptr);
    // Variant 3 fits the band to the measured text, 28 for one line, where variant 1 keeps a band
    // of 52.
    Task* measured = EfMsgWnd0Create(3, "ONE LINE", 100, 1);
    EXPECT_EQ(EfMsgWndOf(measured)->picture.bandHeight, 28);
}

TEST_F(MsgWindowTest, HeaderFlagD) {
    // The literal is split because a hex escape takes in every hex digit that follows: joined,
    // A12D would become part of the escape.
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "A12D:TEXT"), 1);
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "dW5 TEXT"), 1);
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "W5 D TEXT"), 0) << "after the blank it is text";
    EXPECT_EQ(EfMsgHeaderHasD("D"), 0);
    EXPECT_EQ(EfMsgHeaderHasD(nullptr), 0);
}

// A picture framed at a depth: band at depth - 0.1 with its left edge pulled
// the other way than the window's, shade and text at 1 / -depth and
// 1 / (-depth - 0.1), no two-player shift; in front of the near plane the
// projection is its own for the draw and near 1.0 after it.
TEST_F(MsgWindowTest, FramedAtADepth) {
    odytest::DrawRecording recording;
    const float savedWidth = ScreenWidth, savedHeight = ScreenHeight;
    ScreenWidth = 800.0f;  // aspect factor A = 1.25
    ScreenHeight = 480.0f;
    TwoPlayerMode = 1;
    KwTexList noTextures{};
    EfMsgTex picture;
    picture.x = 100;
    picture.y = 200;
    picture.texWidth = 64;
    picture.texHeight = 32;
    picture.bandX = 40;
    picture.bandY = 200;
    picture.bandHeight = 28;
    picture.bandColour = 0x80102030u;
    picture.list = &noTextures;
    picture.text = "AT";
    const struct {
        float depth;
        float nearAfter;  // 2.0 when the projection was left alone
    } cases[] = {{-1.2f, 2.0f}, {-0.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // A near plane of 2.0 differs from the 1.0 left by a draw that changes the projection, so
        // reading it back tells the two cases apart. It is set anew for each case, so neither
        // depends on the one before.
        kwSetPerspective(4.0f / 3.0f, 2.0f, 5000.0f);
        dressdraw::DrawLogClear();
        EfMsgWndFrameDrawAt(&picture, c.depth);
        const auto band = dressdraw::DrawsOf("message.band.at");
        const auto shade = dressdraw::DrawsOf("message.shade.at");
        const auto text = dressdraw::DrawsOf("message.text.at");
        ASSERT_EQ(band.size(), 1u);
        ASSERT_EQ(shade.size(), 1u);
        ASSERT_EQ(text.size(), 1u);
        // The pull is A - 1 = 0.25 of the distance from 320: 40 - 0.25 * (40 - 320) = 110.
        // Vertically the band reaches 4 beyond its own range on both sides: 200 - 4 and 200 + 28 +
        // 4.
        EXPECT_FLOAT_EQ(band[0].x0, 40.0f - 0.25f * (40.0f - 320.0f));
        EXPECT_FLOAT_EQ(band[0].y0, 196.0f);
        EXPECT_FLOAT_EQ(band[0].y1, 232.0f);
        EXPECT_FLOAT_EQ(band[0].depth, -(c.depth - 0.1f));
        EXPECT_FLOAT_EQ(shade[0].depth, -c.depth);
        EXPECT_FLOAT_EQ(shade[0].x0, 102.5f);
        EXPECT_FLOAT_EQ(text[0].depth, -c.depth - 0.1f);
        EXPECT_FLOAT_EQ(text[0].x0, 100.0f) << "no two-player shift";
        EXPECT_EQ(text[0].text, "AT");
        float aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
        kwGetPerspectiveParameters(&aspect, &nearZ, &farZ);
        EXPECT_FLOAT_EQ(nearZ, c.nearAfter);
    }
    picture.mode = 1;
    dressdraw::DrawLogClear();
    EfMsgWndFrameDrawAt(&picture, -1.2f);
    EXPECT_TRUE(dressdraw::DrawsOf("message.").empty()) << "a picture of mode 1 is not drawn";
    // TearDown does not touch the mode, projection or screen size, so the test puts them back for
    // those that follow.
    TwoPlayerMode = 0;
    kwSetPerspective(4.0f / 3.0f, 1.0f, 100000.0f);
    ScreenWidth = savedWidth;
    ScreenHeight = savedHeight;
}

} // namespace
