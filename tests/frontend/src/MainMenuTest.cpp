// The main-menu hub and newMenu's pages: the entries the progress enables, the
// cursors of the top and options lists, the quit dialog, the entries that
// refuse, the return states other screens come back through, and the pages'
// flight and drawing.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/misc/Misc.h"

#include <cstring>

namespace mainmenutest {
namespace {

using fetest::DrawnLog;
using fetest::FrontEndTest;

// Exercises the main-menu hub (screen 1) and the pages it shows, by planting progress and cursors,
// pressing buttons and reading the result. NewMenuState holds what the menu logic decides, such as
// which pages are shown and their cursors, while NewMenuPages holds the flight and positions that
// follow from it over the frames. Tests of the logic open the hub and wait for sub-state 2; tests
// of flight and drawing set the page state directly. The platform hooks are emptied for each test
// and put back afterwards, and this counter records calls of the quit hook.
int QuitCalls = 0;

class Hub : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::memset(PersistentState, 0, sizeof PersistentState);
        SaveBlockLive = SaveBlock{};
        QuitCalls = 0;
        saved_ = MenuPlatform;
        // Empty hooks are the starting point, so entries that need a platform page refuse unless a
        // test installs one.
        MenuPlatform = {};
    }
    void TearDown() override {
        MenuPlatform = saved_;
        FrontEndTest::TearDown();
        std::memset(PersistentState, 0, sizeof PersistentState);
        SaveBlockLive = SaveBlock{};
    }
    // The front end entered, then the hub as the title's START enters it.
    void OpenHub() {
        Enter();
        // The modules are activated before the screen number is set, so the first frame run for
        // screen 1 already finds them in place.
        MainMenuModulesActivate();
        MenuScreenId = 1;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    }
    NewMenuPageState& Page(int page) { return NewMenuState.pages[page]; }

    MenuPlatformHooks saved_{};
};

TEST_F(Hub, SinglePlayerGoesStraightToTheStoriesUnlessTheStageSelectIsOpen) {
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        // This flag and ProgressStageSelectA, used further down, each open the stage select entry.
        ProgressFlagByte(ProgressStageSelectB) = unlocked ? 1 : 0;
        OpenHub();
        EXPECT_EQ(MainMenuSingleEnabled(1), unlocked);
        EXPECT_FALSE(MainMenuSingleEnabled(2)) << "kart needs its own unlock";
        EXPECT_FALSE(MainMenuSingleEnabled(3)) << "boss attack needs a finished story";
        Press(PadA);
        // With the stories as the only enabled entry there is nothing to choose, so A goes to the
        // leaving state 5 and the next frame lands on screen 2. A second entry makes the list
        // worth showing, and state 3 brings up its page.
        if (!unlocked) {
            EXPECT_EQ(MenuSubState, 5);
            Frame();
            EXPECT_EQ(MenuScreenId, 2) << "the story select, without showing the list";
        } else {
            EXPECT_EQ(MenuSubState, 3);
            EXPECT_EQ(Page(NewMenuPageSingle).shown, 1);
        }
        // The second pass opens the hub again with other progress and needs the modules of the
        // first one gone.
        ModuleUnload();
    }
}

TEST_F(Hub, TopListStepsOverTheEmptySlotAndStopsAtItsEnds) {
    OpenHub();
    struct Case {
        std::int8_t from;
        std::uint32_t press;
        std::int8_t to;
    };
    // Slot 5 is the empty one, so down from 4 gives 6 and up from 6 gives 4. At 0 and 6 the cursor
    // stays put and does not wrap.
    const Case cases[] = {{4, PadDown, 6}, {6, PadUp, 4}, {0, PadUp, 0}, {6, PadDown, 6}, {2, PadDown, 3}};
    for (const Case& c : cases) {
        Page(NewMenuPageTop).cursor = c.from;
        Press(c.press);
        EXPECT_EQ(Page(NewMenuPageTop).cursor, c.to) << int(c.from);
        EXPECT_EQ(MenuSubState, 2);
    }
}

TEST_F(Hub, OptionsListStepsOverTheBonusVideoUntilItsPlayTime) {
    struct Case {
        std::uint32_t playTime;
        std::int8_t from;
        std::uint32_t press;
        std::int8_t to;
    };
    // The limit is inclusive: at 1079999 down from 0 still skips entry 1 and gives 2, while at
    // 1080000 it gives 1. The last case shows that 5 is the end of the list.
    const Case cases[] = {{0, 0, PadDown, 2}, {0, 2, PadUp, 0}, {1079999, 0, PadDown, 2},
                          {1080000, 0, PadDown, 1}, {1080000, 2, PadUp, 1}, {0, 5, PadDown, 5}};
    OpenHub();
    // Entry 4 of the top list leads to the options, which answer the pad in sub-state 16.
    Page(NewMenuPageTop).cursor = 4;
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 60));
    for (const Case& c : cases) {
        // The page stays open while the play time changes, so the entry's lock has to be worked
        // out at the press and not when the page opens.
        SaveBlockLive.totalPlayTime = c.playTime;
        Page(NewMenuPageOptions).cursor = c.from;
        Press(c.press);
        EXPECT_EQ(Page(NewMenuPageOptions).cursor, c.to) << c.playTime << " " << int(c.from);
    }
    // Without the platform's pages their entries refuse; back returns to the top list.
    Page(NewMenuPageOptions).cursor = 3;
    Press(PadA);
    EXPECT_EQ(MenuSubState, 16);
    Press(PadB);
    // Back goes to state 1, which brings the top page in again before state 2 listens.
    EXPECT_EQ(MenuSubState, 1);
    EXPECT_EQ(Page(NewMenuPageTop).shown, 1);
}

TEST_F(Hub, EntriesWithoutTheirScreenRefuseAndTheUnlockedSinglePlayerScreensOpen) {
    // Together the three unlocks enable the whole single-player list, hence the count of four
    // below, and the list opens instead of being passed over.
    ProgressFlagByte(ProgressKartA) = 1;
    ProgressFlagByte(ProgressStageSelectA) = 1;
    SaveBlockLive.awardFlags[6] = 1;
    OpenHub();
    // Two players (no second controller), leaderboards, achievements (no platform pages).
    for (std::int8_t entry : {1, 2, 3}) {
        Page(NewMenuPageTop).cursor = entry;
        Press(PadA);
        EXPECT_EQ(MenuSubState, 2) << int(entry);
        // A refusal must leave both the sub-state and the page as they were, or the next entry in
        // the loop would press into another page.
        EXPECT_EQ(Page(NewMenuPageTop).shown, 1);
    }
    Page(NewMenuPageTop).cursor = 0;
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 60));
    EXPECT_EQ(MainMenuSingleEnabledCount(), 4);
    // Stage select, kart and boss attack: each screen once the hub has gone, and back.
    struct Case {
        std::int8_t entry;
        std::int32_t screen;
        std::int32_t listening; // the screen's state that answers the pad
    };
    // An earlier visit from the emblem results does not send them back there.
    KartRaceState.returnByte = 1;
    BossAttackState.returnByte = 1;
    for (const Case c : {Case{1, 3, 0}, Case{2, 10, 3}, Case{3, 12, 2}}) {
        SCOPED_TRACE(int(c.entry));
        Page(NewMenuPageSingle).cursor = c.entry;
        Press(PadA);
        ASSERT_EQ(MenuSubState, 5);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId != 1; }, 60));
        EXPECT_EQ(MenuScreenId, c.screen);
        if (c.screen == 3) break;
        ASSERT_TRUE(FramesUntil([&] { return MenuSubState == c.listening; }, 120));
        Press(PadB);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 4; }, 120));
    }
}

TEST_F(Hub, QuitDialogStartsOnNoAndBackOrNoReturnToTheList) {
    MenuPlatform.quit = [] { ++QuitCalls; };
    OpenHub();
    // Covers both ways out: B, and A while no is still highlighted.
    for (std::uint32_t leave : {std::uint32_t{PadB}, std::uint32_t{PadA}}) {
        Page(NewMenuPageTop).cursor = 6;
        Press(PadA);
        ASSERT_EQ(MenuSubState, 17);
        EXPECT_EQ(PauseYes, 0u) << "no is highlighted first";
        Press(leave);
        EXPECT_EQ(MenuSubState, 2);
    }
    // The cursor is still on entry 6 from the loop, so A opens the dialog again straight away.
    Press(PadA);
    Press(PadLeft);
    EXPECT_EQ(PauseYes, 1u);
    Press(PadA);
    EXPECT_EQ(MenuSubState, 18);
    // State 18 gets a frame to run before the hook's calls are counted.
    Frame();
    EXPECT_EQ(QuitCalls, 1);
}

TEST_F(Hub, OtherScreensComeBackThroughTheirReturnState) {
    struct Case {
        std::int32_t entry;
        bool stageSelect;
        int page, subState;
    };
    // The sub-states here are the ones that bring a page in, one below the state that listens: 1
    // before 2 for the top list, 3 before 4 for single player, 15 before 16 for the options. Entry
    // 0 goes to the single-player page only when the stage select is open, as that page is
    // otherwise skipped.
    const Case cases[] = {{0, false, NewMenuPageTop, 1},
                          {0, true, NewMenuPageSingle, 3},
                          {2, false, NewMenuPageExtras, 9},
                          {3, false, NewMenuPageTop, 1},
                          {4, false, NewMenuPageOptions, 15}};
    Enter();
    for (const Case& c : cases) {
        ProgressFlagByte(ProgressStageSelectA) = c.stageSelect ? 1 : 0;
        // Hides the pages of the case before, so a page found shown was brought in by this return.
        for (NewMenuPageState& page : NewMenuState.pages) page.shown = 0;
        MainMenuModulesActivate();
        // Follows the activation so that the return state has the last word on the page and
        // sub-state.
        NewMenuSetReturnState(c.entry);
        EXPECT_EQ(NewMenuState.head.shown, 1);
        EXPECT_EQ(Page(c.page).shown, 1) << c.entry;
        EXPECT_EQ(MenuSubState, c.subState) << c.entry;
    }
    EXPECT_EQ(Page(NewMenuPageExtras).cursor, 2) << "the extras list starts on its first enabled entry";
}

TEST_F(Hub, PagesFlyBackFromWhereTheyAreAndHiddenButtonsAreNeitherPlacedNorDrawn) {
    Enter();
    NewMenuBlock& s = NewMenuState;
    s.head.shown = 1;
    Page(NewMenuPageSingle).shown = 1;
    // A nonzero byte hides the button of that index; hiding 1 and 2 leaves buttons 0 and 3 of the
    // four.
    Page(NewMenuPageSingle).bytes[1] = Page(NewMenuPageSingle).bytes[2] = 1;
    for (int i = 0; i < 10; ++i) Frame();
    // Flight advances 6 a frame, so ten frames give 60. One frame after hiding it is 54, without
    // first completing the way in, and from there to the full 180 takes 21 frames.
    EXPECT_EQ(NewMenuPages[NewMenuPageSingle].progress, 60.0f);
    EXPECT_EQ(NewMenuPages[NewMenuPageSingle].visible, 2);
    Page(NewMenuPageSingle).shown = 0;
    Frame();
    EXPECT_EQ(NewMenuPages[NewMenuPageSingle].progress, 54.0f) << "it turns back at once";
    Page(NewMenuPageSingle).shown = 1;
    ASSERT_TRUE(FramesUntil([&s] { return s.head.busy == 0; }, 60));
    EXPECT_EQ(NewMenuPages[NewMenuPageSingle].progress, 180.0f);
    // Targets depend on how many buttons are visible: the two that are left stand at x 160 and
    // 480, evenly about the middle at 320.
    EXPECT_NEAR(NewMenuPages[NewMenuPageSingle].positions[0][0], 160.0f, 1e-3f) << "at its target";
    EXPECT_NEAR(NewMenuPages[NewMenuPageSingle].positions[3][0], 480.0f, 1e-3f);

    DrawnLog().clear();
    Frame();
    int buttons = 0;
    for (const fetest::Drawn& d : DrawnLog())
        if (!d.quad && d.texIndex == 4) ++buttons;  // the round buttons of pages 1 to 3
    EXPECT_EQ(buttons, 2);
}

TEST_F(Hub, LockedBonusEntryIsDrawnAtHalfBrightness) {
    Enter();
    NewMenuState.head.shown = 1;
    Page(NewMenuPageOptions).shown = 1;
    for (std::uint32_t playTime : {1079999u, 1080000u}) {
        SaveBlockLive.totalPlayTime = playTime;
        ASSERT_TRUE(FramesUntil([] { return NewMenuState.head.busy == 0; }, 60));
        DrawnLog().clear();
        Frame();
        // Starts at a value no check accepts, so an entry that was not drawn at all fails too. The
        // entry is found by its y, which must equal the position held for row 1 exactly.
        float brightness = -1.0f;
        for (const fetest::Drawn& d : DrawnLog())
            if (!d.quad && d.texIndex == 6 && d.y == NewMenuPages[NewMenuPageOptions].positions[1][1]) brightness = d.colour[0];
        EXPECT_EQ(brightness, playTime < 1080000u ? 0.5f : 1.0f) << playTime;
    }
}

} // namespace
} // namespace mainmenutest
