#include "src/Text/MsgWindow.h"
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
        TaskFreeAll();
        PadStates[0].pressed = 0;
        MemDeferredRelease(1);
    }
    // Updates until the window is gone (or the limit); the number of updates.
    static int UpdatesUntilClosed(int limit) {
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
    for (const Case& c : cases) {
        ASSERT_NE(EfMsgWnd0Create(1, c.text, c.pageTime, 1), nullptr) << c.what;
        EXPECT_EQ(UpdatesUntilClosed(200), c.closedAfter) << c.what;
    }
}

TEST_F(MsgWindowTest, ANegativePageTimeWaitsForTheButtonAfter15Frames) {
    Task* task = EfMsgWnd0Create(1, "\x0cW300:READ ME", -1, 1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(EfMsgWndOf(task)->frames, 15) << "W does not change a button page";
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
    Task* measured = EfMsgWnd0Create(3, "ONE LINE", 100, 1);
    EXPECT_EQ(EfMsgWndOf(measured)->picture.bandHeight, 28);
}

TEST_F(MsgWindowTest, HeaderFlagD) {
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "A12D:TEXT"), 1);
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "dW5 TEXT"), 1);
    EXPECT_EQ(EfMsgHeaderHasD("\x0c" "W5 D TEXT"), 0) << "after the blank it is text";
    EXPECT_EQ(EfMsgHeaderHasD("D"), 0);
    EXPECT_EQ(EfMsgHeaderHasD(nullptr), 0);
}

} // namespace
