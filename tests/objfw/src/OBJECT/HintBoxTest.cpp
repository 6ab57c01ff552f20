/*
 * Tests the hint box without a screen: how a reader starts it, which text it opens, how long it
 * holds the player and when it can be read again. The fixture builds a hint file in memory, points
 * the global text table at it and installs a fake player 0 beside the box. A test then sets
 * takenIcon to 50, as if the player had accepted the offered code, and runs all task levels until
 * a window opens. The messenger texts and the panel's grey are tested on their own, outside the
 * fixture.
 */
#include "src/OBJECT/HintBox.h"
#include "tests/objfw/src/OBJECT/HintBoxReader.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a text file image: one big-endian offset for each text, the end mark 0xFFFFFFFF, then the
// texts, each closed by a zero byte. For the fixture's three texts the table takes 4 * 3 + 4 = 16
// bytes, so the texts start at 16, 21 and 25.
std::vector<std::uint8_t> HintRun(const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> file(4 * texts.size() + 4);
    auto put = [&](std::size_t at, std::uint32_t w) {
        // The highest byte goes first: offset 21 is stored as 00 00 00 15 in hex, whatever the
        // host's byte order.
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The offset is the file's size before the text is appended, so it has to be written ahead
        // of the insert.
        put(4 * i, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    put(4 * texts.size(), 0xFFFFFFFFu);
    return file;
}

class HintBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        file_ = HintRun({"ZERO", "ONE", "READ THE SIGN"});
        // The table keeps a pointer into file_, so file_ must not be resized or replaced while the
        // table is in use.
        table_ = {file_.data(), file_.size(), 3};
        HintTextTable = &table_;
        HintTextCount = 3;
        reader_.Install();
    }
    void TearDown() override {
        // The tasks go first, because a box that holds the reader gives the controller back as it
        // ends, and that needs the reader still installed.
        TaskFreeAll();
        HintTextTable = nullptr;
        HintTextCount = -1;
        reader_.Restore();
        MemDeferredRelease(1);
    }
    Task* MakeBox(float scaleX) {
        Task* box = TaskCreateWithWork(2, "HINTBOX", ObjectHintBox, TaskWithWork);
        // The scale chooses the text, so it is set before the box's first update.
        box->work->scale.x = scaleX;
        TaskRunLevels();
        return box;
    }
    std::vector<std::uint8_t> file_;
    MsgTable table_{};
    hintboxtest::HintBoxReader reader_;
};

TEST_F(HintBoxTest, TheReaderTakesTheCodeAndReadsTextTwoWhileHeld) {
    Task* box = MakeBox(-2.7f);
    ASSERT_NE(HintBoxOf(box), nullptr);
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(reader_.character->actionIcon, 50) << "standing by offers the read code";
    reader_.character->takenIcon = 50;
    for (int n = 0; n < 30 && !EfMsgWndCurrent; ++n) TaskRunLevels();
    ASSERT_NE(EfMsgWndCurrent, nullptr);
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->picture.text, "READ THE SIGN") << "trunc(|-2.7|) = 2";
    EXPECT_EQ(reader_.character->takenIcon, 0);
    EXPECT_EQ(PlayerControl[0], 0) << "the reader is held while the text shows";
    EXPECT_EQ(HintBoxOf(box)->window, EfMsgWndCurrent);
    // The box goes while it holds the reader: the controller comes back.
    TaskFree(box);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(EfMsgWndCurrent, nullptr);
}

TEST_F(HintBoxTest, AMissingTextShowsTheFallbackAndTheBoxWaits30FramesClear) {
    // The table holds texts 0 to 2, so number 7 has none and the fall-back is shown.
    Task* box = MakeBox(7.0f);
    TaskRunLevels();
    reader_.character->takenIcon = 50;
    for (int n = 0; n < 30 && !EfMsgWndCurrent; ++n) TaskRunLevels();
    ASSERT_NE(EfMsgWndCurrent, nullptr);
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->picture.text.substr(0, 8), std::string(HintBoxFallbackText, 8));
    // Nobody closes the window here; it runs out by itself, and the loop allows it 400 updates.
    for (int n = 0; n < 400 && EfMsgWndCurrent; ++n) TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(box->work->timer, 29) << "30, less the first frame without contact";
    // Touching it again cannot read until the timer has run out without contact.
    reader_.character->takenIcon = 50;
    // Ten updates are fewer than the 29 left on the timer, so the box must still refuse, although
    // the code has been taken.
    for (int n = 0; n < 10; ++n) TaskRunLevels();
    EXPECT_EQ(EfMsgWndCurrent, nullptr);
}

TEST(MessengerTexts, LoadOnceAndFallBack) {
    GameMemoryInstall();
    EXPECT_EQ(MsgerTextLoad("mh_none"), -1);
    EXPECT_EQ(MsgerStageCount(), -1);
    EXPECT_EQ(MsgerStageText(0), nullptr);
    // The window opened here stays open on purpose, as the one that blocks MsgerSayRandom below.
    Task* window = MsgerSay(200, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(EfMsgWndOf(window)->variant, 1) << "out of range: the visible fall-back";
    Task* slot = nullptr;
    EXPECT_EQ(MsgerSayRandom(0, &slot), nullptr) << "another owner's window is open";
    Task* owner = MsgerCreate(1, nullptr, nullptr, 0, 4);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(EfMsgWndCurrent->userData.word, 0);
    TaskFree(EfMsgWndCurrent);
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(MsgerCreate(3, nullptr, nullptr, 0, 0), nullptr);
    // This test has no fixture, so it frees its own tasks and memory before the next one starts.
    TaskFreeAll();
    MemDeferredRelease(1);
}

} // namespace

namespace hintboxpanel {

TEST(HintBoxPanel, TheGreyFollowsTheOpenLevel) {
    const struct {
        float open;
        std::uint32_t argb;
    } cases[] = {{0.0f, 0xFF000000u}, {0.5f, 0xFF7F7F7Fu}, {1.0f, 0xFFFFFFFFu}, {1.2f, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        HintBoxWork w{};
        w.open = c.open;
        EXPECT_EQ(HintBoxPanelColour(&w), c.argb) << "open " << c.open;
    }
}

} // namespace hintboxpanel
