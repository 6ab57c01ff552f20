// Search boxes and the pause hint: three readings fill the hint slots in
// turn, the manager and the last hint keep the other boxes dimmed, the boxes
// vanish after their window, the sunglasses box holds only those who see it,
// and the pause screen pages through the hints read.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace stageobjtest;

// Plays whole readings of the search boxes frame by frame, then steps the pause display by hand. A
// box that is read asks the hunt hook for text; the hook raises the hint level and returns the
// string for it, which ends up in the pause slot of the same rank. The hunt record stands at file
// level because the hook is a plain function and cannot reach the fixture. The set-up installs the
// record and the hook before a box is placed, and the tear-down empties the world before it takes
// them away.
HuntManagerWork TestHunt{};
const char* const Hints[3] = {"first hint", "second hint", "third hint"};

// The level rises before it is used, so the index runs from 0 to 2, and any call after the third
// returns the third hint again.
const char* NextHint() {
    if (TestHunt.hintLevel < 3) ++TestHunt.hintLevel;
    return Hints[TestHunt.hintLevel - 1];
}

class GemSearchBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        TestHunt = {};
        TestHunt.state = 4;
        CurrentHunt = &TestHunt;
        HuntHooks = {nullptr, nullptr, NextHint};
        LastHintRead = 0;
        SunglassesMask = 0;
        CameraCurrentScreen = 0;
    }
    void TearDown() override {
        ResetWorld();
        CurrentHunt = nullptr;
        HuntHooks = {};
        LastHintRead = 0;
        SunglassesMask = 0;
        GameState = 0;
        PauseOwner = 0;
        std::memset(&PadStates[0], 0, sizeof PadStates[0]);
    }
    // Reads the box with player 0 standing before it: the offer, the taking,
    // the lid's opening; then the window ends. The frames it took.
    static void Read(Task* box) {
        CharacterWork* cw = PlayerCharacterWorks[0];
        for (int i = 0; i < 20 && box->work->mode != 1; ++i) Frame();
        // A failed ASSERT here leaves only this helper; the calling test carries on with the box
        // in whatever mode it had reached.
        ASSERT_EQ(box->work->mode, 1) << "waiting for a reader";
        Frame();
        ASSERT_EQ(cw->actionIcon, SearchBoxReadCode) << "offered to the player in front";
        // Writing takenIcon plays the part of the player accepting the offer. The box answers by
        // clearing it and moving to mode 2.
        cw->takenIcon = SearchBoxReadCode;
        Frame();
        ASSERT_EQ(box->work->mode, 2);
        EXPECT_EQ(cw->takenIcon, 0);
        for (int i = 0; i < 30 && box->work->mode == 2; ++i) Frame();
        ASSERT_EQ(box->work->mode, 3);
        ASSERT_NE(EfMsgWndCurrent, nullptr);
        // Freeing the window stands for the reader closing it, and the frame after lets the box
        // notice.
        TaskFree(EfMsgWndCurrent);
        Frame();
    }
};

TEST_F(GemSearchBoxTest, ThreeReadingsFillTheSlotsAndTheLastKeepsTheBoxesDimmed) {
    Player(0, {0, 0, 0});
    SetStatus status[3] = {};
    Task* boxes[3];
    for (int i = 0; i < 3; ++i) {
        status[i].flags = SetStatusActive | SetStatusAlive;
        boxes[i] = Place(SearchBoxInit, {20.0f, 0.0f, 10.0f * i - 10.0f});
        boxes[i]->setStatus = &status[i];
    }
    Read(boxes[0]);
    EXPECT_STREQ(PauseHintTexts[0], Hints[0]);
    EXPECT_EQ(PauseHintTexts[1], nullptr);
    EXPECT_EQ(LastHintRead, 0);
    EXPECT_NE(SearchBoxBusy(), 0) << "the manager runs";
    EXPECT_GT(boxes[0]->work->timer, 0) << "vanishing";
    Frames(30);
    EXPECT_NEAR(SearchBoxRecordOf(boxes[1])->fade, 0.4f, 1e-5f) << "the others dim";
    EXPECT_EQ(boxes[1]->work->mode, 1);
    PlayerCharacterWorks[0]->takenIcon = SearchBoxReadCode;
    Frame();
    EXPECT_EQ(boxes[1]->work->mode, 1) << "and cannot be read";
    PlayerCharacterWorks[0]->takenIcon = 0;
    Frames(40);
    EXPECT_EQ(status[0].flags & (SetStatusActive | SetStatusAlive), 0) << "risen and gone for good";
    // The manager may already have ended during the frames above. If not, 301 more cover the rest
    // of its time.
    Frames(SearchBoxManager ? 301 : 0);
    EXPECT_EQ(SearchBoxManager, nullptr);
    EXPECT_EQ(SearchBoxBusy(), 0);

    Read(boxes[1]);
    EXPECT_STREQ(PauseHintTexts[0], Hints[0]);
    EXPECT_STREQ(PauseHintTexts[1], Hints[1]);
    // The next box cannot be read while the manager runs, so 400 frames let it finish first.
    Frames(400);
    Read(boxes[2]);
    EXPECT_STREQ(PauseHintTexts[2], Hints[2]);
    EXPECT_EQ(LastHintRead, 1);
    Frames(400);
    EXPECT_EQ(SearchBoxManager, nullptr);
    // With the manager gone, LastHintRead alone keeps the boxes busy; after the first reading the
    // same check gave 0.
    EXPECT_EQ(SearchBoxBusy(), 1) << "the third hint keeps every box busy";

    MissionNumber = 1;
    Task* none = Place(SearchBoxInit, {20, 0, 0});
    Frame();
    EXPECT_TRUE(TaskIsDying(none)) << "no search boxes in missions 1 and 2";
}

TEST_F(GemSearchBoxTest, TheSunglassesBoxHoldsOnlyThoseWhoSeeIt) {
    Task* player = Player(0, {0, 0, 0});
    Task* box = Place(SgSearchBoxInit, {5, 0, 0});
    Frames(2);
    EXPECT_EQ(box->work->subMode, 6);
    EXPECT_EQ(box->work->collision, nullptr);
    EXPECT_EQ(player->work->position.x, 0.0f) << "walks through it";
    // Bit 0 stands for player 0. The box at x 5 now pushes the player out to 5 - 12 = -7.
    SunglassesMask = 1;
    Frame();
    EXPECT_NEAR(player->work->position.x, -7.0f, 1e-4f) << "held 12 from its centre";
}

TEST_F(GemSearchBoxTest, PausePagesThroughTheHintsRead) {
    struct Case {
        std::uint16_t timer;
        std::uint32_t held, pressed;
        std::uint16_t expect;
    };
    // Pages are 180 frames long. Button 0x10000 jumps to the next multiple of 180, so 200 becomes
    // 360; 0x20000 at 0 goes to -180, which is 65356 in 16 bits. Both buttons held, or one held
    // without a new press, leave the timer as it is.
    const Case cases[] = {
        {0, 0, 0, 1},          {0, 0x10000, 0x10000, 180}, {200, 0x10000, 0x10000, 360},
        {0, 0x20000, 0x20000, 65356},  // back from the first page wraps
        {65356, 0, 0, 65357},  {200, 0x30000, 0x10000, 200}, {200, 0x10000, 0, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(PauseHintPageStep(c.timer, c.held, c.pressed), c.expect) << c.timer;
    // 65520 is 364 * 180, the next page border after 65356, so this page lasts 164 frames instead
    // of 180.
    EXPECT_EQ(65520 - 65356, 164) << "the next page change after a wrap";

    Player(0, {0, 0, 0});
    // The box is there only to bring PauseHintTask into being; at 200 away it is out of the
    // player's reach.
    Place(SearchBoxInit, {200, 0, 0});
    Frame();
    ASSERT_NE(PauseHintTask, nullptr);
    PauseHintTexts[0] = Hints[0];
    PauseHintTexts[1] = Hints[1];
    TestHunt.hintLevel = 2;
    GameState = 17;
    PauseOwner = 1;
    auto shown = [] { return EfMsgWndCurrent ? std::string(EfMsgWndOf(EfMsgWndCurrent)->text) : std::string(); };
    PauseHintDisplay(PauseHintTask);
    EXPECT_NE(shown().find(Hints[0]), std::string::npos);
    // With the call above this makes 180 calls on the first page, so the next one is the first to
    // show the second hint.
    for (int i = 1; i < PauseHintPageFrames; ++i) PauseHintDisplay(PauseHintTask);
    EXPECT_NE(shown().find(Hints[0]), std::string::npos);
    PauseHintDisplay(PauseHintTask);
    EXPECT_NE(shown().find(Hints[1]), std::string::npos) << "the next page after 180 frames";
    // Only two hints have been read, so paging on from the second wraps to the first.
    PadStates[0].held = PadStates[0].pressed = 0x10000;
    PauseHintDisplay(PauseHintTask);
    PadStates[0].held = PadStates[0].pressed = 0;
    PauseHintDisplay(PauseHintTask);
    EXPECT_NE(shown().find(Hints[0]), std::string::npos) << "button 0x10000 pages on at once";
    GameState = 16;
    Frame();
    EXPECT_EQ(EfMsgWndCurrent, nullptr) << "closed as play goes on";
}

} // namespace
