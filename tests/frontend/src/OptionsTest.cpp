// The options screen: the ring and its refusals (in the front end and inside
// the pause menu), the panels' settings, the save on leaving after a change and
// the storage warning of a failed save, the theme list and the stick unlock.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/mcwarnlib/McWarn.h"
#include "tests/support/GameTree.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace optionstest {
namespace {

using fetest::FrontEndTest;
namespace fs = std::filesystem;

// The front end reads its time from here through TestClock. It stands still while frames run, so a
// wait measured in time ends only when a case adds to it.
double TestClockMs = 0.0;
double TestClock() { return TestClockMs; }

// Each case runs in a game tree of its own, made the working directory, with known settings and
// win counts. The front end can be driven by OpenOptions with Press and Frame, or as the pause
// menu by OpenInPause with PauseStep.
class OptionsScreen : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        tree_ = std::make_unique<odytest::GameTree>();
        // The working directory needs the tree's root, so the tree is made first. TearDown lets go
        // of them in the opposite order.
        treeCwd_ = std::make_unique<odytest::ScopedCwd>(tree_->root());
        TestClockMs = 0.0;
        FrontEndSetClock(TestClock);
        std::memset(PersistentState, 0, sizeof PersistentState);
        MonoSound = 0;
        VibrationOn = 1;
        VoiceLanguage = 1;
        KeyboardPrompts = 1;
        // The live counters and the save block start with the same 12 and 7, so the clearing case
        // can tell whether both copies were zeroed or just one.
        TwoPlayerMatchWins[0] = 12;
        TwoPlayerMatchWins[1] = 7;
        SaveBlockLive = SaveBlock{};
        SaveBlockLive.twoPlayerWins[0] = 12;
        SaveBlockLive.twoPlayerWins[1] = 7;
        SaveSlotSelected = 1;
        // SavePath is taken from the path that SaveFileName has just set, so the name must come
        // first. It is file 1 that SaveWritten later looks for.
        SaveFileName(1);
        SavePath = SaveFilePathS();
    }
    void TearDown() override {
        // The base class takes down first, while the test clock, the tree and the working
        // directory are still in place.
        FrontEndTest::TearDown();
        FrontEndSetClock(nullptr);
        PauseSettingsOpenFlag = 0;
        // These are globals that outlive the fixture. A slot, path or setting left behind would
        // reach whatever test runs next in the same process.
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        std::memset(PersistentState, 0, sizeof PersistentState);
        MonoSound = 0;
        VibrationOn = 1;
        KeyboardPrompts = 1;
        TwoPlayerMatchWins[0] = TwoPlayerMatchWins[1] = 0;
        SaveBlockLive = SaveBlock{};
        StorageWarningCode = 0;
        // A case that ends inside the save indicator's second leaves the status
        // "saving": the next front end would show the indicator again.
        SaveStatus = 0;
        treeCwd_.reset();
        tree_.reset();
    }
    // The front end on the options' ring, as the hub's options entry opens it.
    void OpenOptions() {
        // Sub-state 3 is the ring at rest and ready for input. The cases start from it, and the
        // panels come back to it.
        Enter();
        OptionsModulesActivate();
        MenuScreenId = 6;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    }
    // The options inside a stage's pause menu: the pause steps the screen itself.
    void OpenInPause() {
        // No Frame call drives the screen here. PauseStep with no buttons is repeated until the
        // ring is ready, and the limit of 120 steps keeps a screen that never settles from hanging
        // the test.
        PauseSettingsOpenFlag = 1;
        OptionsPauseOpen();
        for (int i = 0; i < 120 && MenuSubState != 3; ++i) PauseStep(0);
        ASSERT_EQ(MenuSubState, 3);
    }
    // Steps the pause once with a button freshly pressed: held and pressed carry the same bits,
    // previous is 0 and notHeld is the complement. The result is what OptionsPauseStep returned.
    std::int32_t PauseStep(std::uint32_t buttons) {
        KwControllerRecord* record = kwGetControllerRecord(0);
        record->support = 0x001F07FE;
        record->held = record->pressed = buttons;
        record->notHeld = ~buttons;
        record->previous = 0;
        const std::int32_t done = OptionsPauseStep();
        // The buttons are released again after the step, so the next one does not find them still
        // held.
        record->held = record->pressed = 0;
        record->notHeld = ~0u;
        return done;
    }
    // Presses, each followed by frames until the screen has settled.
    void Presses(std::initializer_list<std::uint32_t> buttons) {
        for (std::uint32_t b : buttons) {
            Press(b);
            // The panels fade in and out over 30 frames.
            for (int i = 0; i < 40; ++i) Frame();
        }
    }
    // Asks the disk, not the save status. It speaks for the current round only if file 1 was
    // absent before, which is why the panel case removes it each time.
    bool SaveWritten() const { return fs::exists(tree_->save(1)); }

    std::unique_ptr<odytest::GameTree> tree_;
    std::unique_ptr<odytest::ScopedCwd> treeCwd_;
};

TEST_F(OptionsScreen, TheRingWrapsBothWaysAndInThePauseAlternatesBetweenItsTwoItems) {
    OpenOptions();
    EXPECT_EQ(OptionsState.cursor, 0);
    // Each row is a press and the cursor expected after it. Left from 0 wraps to 5, and right from
    // 5 wraps back to 0.
    const struct {
        std::uint32_t press;
        int cursor;
    } front[] = {{PadLeft, 5}, {PadRight, 0}, {PadRight, 1}, {PadRight, 2}, {PadRight, 3}, {PadRight, 4},
                 {PadRight, 5}, {PadRight, 0}};
    for (const auto& step : front) {
        Press(step.press);
        EXPECT_EQ(OptionsState.cursor, step.cursor);
    }
    // The ring turns to the cursor by 3 degrees a frame and stops on it.
    Press(PadRight);
    for (int i = 0; i < 40; ++i) Frame();
    // The walk ended on 0, so the extra press puts the cursor on 1. Six items lie 60 degrees
    // apart, and one step back from 360 gives 300. Forty frames at 3 degrees cover 120 degrees,
    // more than one step.
    EXPECT_EQ(Options.ringAngle, 300);
    // Item 4 lies three places from item 1, on the opposite side of the ring, so the two show the
    // greatest difference in size.
    EXPECT_GT(Options.items[1][3], Options.items[4][3]) << "the item in front is the largest";
    ModuleUnload();

    OpenInPause();
    EXPECT_EQ(OptionsState.cursor, 2) << "the pause opens on vibration";
    // In the pause the cursor knows just items 2 and 3, so either direction moves to the other
    // one.
    const struct {
        std::uint32_t press;
        int cursor;
    } pause[] = {{PadRight, 3}, {PadRight, 2}, {PadLeft, 3}, {PadLeft, 2}};
    for (const auto& step : pause) {
        PauseStep(step.press);
        EXPECT_EQ(OptionsState.cursor, step.cursor);
    }
    OptionsPauseClose();
}

TEST_F(OptionsScreen, RefusedItemsChangeNothing) {
    OpenOptions();
    // Vibration needs a pad for player 1.
    KeyboardPrompts = 0;
    OptionsState.cursor = 2;
    Press(PadA);
    EXPECT_EQ(MenuSubState, 3);
    ModuleUnload();

    KeyboardPrompts = 1;
    OpenInPause();
    // Presses cannot reach these items in the pause, so the cursor is set on them by hand. A must
    // leave both the sub-state and the screen as they were.
    for (int item : {0, 1, 4, 5}) {
        SCOPED_TRACE(item);
        OptionsState.cursor = static_cast<std::int8_t>(item);
        PauseStep(PadA);
        EXPECT_EQ(MenuSubState, 3);
        EXPECT_EQ(MenuScreenId, 6);
    }
    OptionsPauseClose();
}

TEST_F(OptionsScreen, LeavingWithoutAChangeWritesNothingAndReturnsToTheHubAtOnce) {
    OpenOptions();
    Press(PadB);
    EXPECT_EQ(MenuSubState, 18);
    // The test clock has not moved, so reaching the hub here shows that leaving without a change
    // does not wait for the save indicator's second.
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 60));
    EXPECT_FALSE(SaveWritten());
}

TEST_F(OptionsScreen, EachPanelsChoiceIsKeptOnAcceptAndPutBackOnBackAndAChangeIsSaved) {
    // The numbers are the settings expected after the presses. Every round starts from mono 0,
    // vibration 1 and voice 1, and changed tells whether leaving must write the file.
    struct Case {
        const char* name;
        int item;
        std::initializer_list<std::uint32_t> presses;
        int mono, vibration, voice;
        bool changed;
    };
    const Case cases[] = {
        {"mono", 3, {PadA, PadDown, PadA}, 1, 1, 1, true},
        {"mono taken back", 3, {PadA, PadDown, PadB}, 0, 1, 1, false},
        {"vibration off", 2, {PadA, PadDown, PadA}, 0, 0, 1, true},
        {"Japanese voices", 4, {PadA, PadUp, PadA}, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonoSound = 0;
        VibrationOn = 1;
        VoiceLanguage = 1;
        fs::remove(tree_->save(1));
        OpenOptions();
        OptionsState.cursor = static_cast<std::int8_t>(c.item);
        // The first A opens the panel, up or down moves the choice, and the last press accepts
        // with A or takes back with B. Mono goes from 0 to 1 with A and is 0 again with B.
        Presses(c.presses);
        EXPECT_EQ(MenuSubState, 3) << "back on the ring";
        EXPECT_EQ(MonoSound, c.mono);
        EXPECT_EQ(VibrationOn, c.vibration);
        EXPECT_EQ(VoiceLanguage, c.voice);
        EXPECT_EQ(Options.changed, c.changed ? 1 : 0);
        Press(PadB);
        EXPECT_EQ(MonoSound, c.mono) << "leaving keeps the sound output";
        // The save indicator holds the screen a second after a write.
        ASSERT_TRUE(FramesUntil([] { return !OptionsState.head.busy; }, 60));
        // Frames alone must not end the indicator: one more leaves the screen at 6, and the hub
        // follows after the clock has gained 1000 ms.
        if (c.changed) {
            Frame();
            EXPECT_EQ(MenuScreenId, 6) << "the save's second has not passed";
            TestClockMs += 1000.0;
        }
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 60));
        EXPECT_EQ(SaveWritten(), c.changed);
        ModuleUnload();
    }
}

TEST_F(OptionsScreen, ClearingTheWinRecordZeroesBothPlayersLiveAndSaved) {
    OpenOptions();
    OptionsState.cursor = 0;
    // Down leaves the choice on no, so accepting clears nothing. The second round moves up to yes
    // first, and then the live counters and the save block must both be zero.
    Presses({PadA, PadDown, PadA});
    EXPECT_EQ(TwoPlayerMatchWins[0], 12) << "the panel opens on no";
    Presses({PadA, PadUp, PadA});
    EXPECT_EQ(TwoPlayerMatchWins[0], 0);
    EXPECT_EQ(TwoPlayerMatchWins[1], 0);
    EXPECT_EQ(SaveBlockLive.twoPlayerWins[0], 0);
    EXPECT_EQ(SaveBlockLive.twoPlayerWins[1], 0);
}

TEST_F(OptionsScreen, AFailedSaveShowsTheStorageWarningUntilItIsAccepted) {
    // A save folder that is a file: the write cannot be made.
    fs::remove_all(tree_->saveFolder());
    std::ofstream(tree_->saveFolder()) << "x";
    // The folder was replaced on disk behind the game's path lookup, so remembered paths are
    // dropped before the screen opens.
    Runix::Base::ForgetPathCache();
    OpenOptions();
    OptionsState.cursor = 3;
    Presses({PadA, PadDown, PadA});
    Press(PadB);
    // The write is tried as B is pressed. Its failure leads to sub-state 24 instead of the 18 of a
    // plain exit, and the selected slot 1 becomes -2.
    EXPECT_EQ(MenuSubState, 24);
    EXPECT_EQ(SaveSlotSelected, -2);
    EXPECT_EQ(StorageWarningCode, 8);
    EXPECT_EQ(MCWarnWindowOpen, 1);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(MenuSubState, 24) << "the warning stays until a player accepts it";
    EXPECT_STRNE(MCWarnText(8), MCWarnLoadError);
    Press(PadA);
    EXPECT_TRUE(FramesUntil([] { return MCWarnWindowOpen == 0; }, 3));
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
}

TEST_F(OptionsScreen, ThemesFollowTheirUnlocksAndTheSameThemeAgainReloadsNothing) {
    // The flag is set before the screen opens, because the theme count is checked straight after
    // opening.
    ProgressFlagByte(ProgressTheme6) = 1;
    OpenOptions();
    EXPECT_EQ(OptionsState.themeCount, 8) << "themes 4, 5 and 7 are locked";
    for (int index = 0; index < OptionsState.themeCount; ++index) {
        const int theme = MenuThemeByIndex(index);
        EXPECT_TRUE(theme != 4 && theme != 5 && theme != 7) << theme;
    }
    // Item 5 is the theme panel. The first A opens it on the current theme 3 and the second
    // accepts that same theme.
    MenuTheme = 3;
    OptionsState.cursor = 5;
    Presses({PadA, PadA});
    EXPECT_EQ(MenuSubState, 3);
    EXPECT_EQ(Options.changed, 0) << "the same theme marks no change";
    // Right from 3 passes the locked 4 and 5 and lands on 6. MenuTheme follows the cursor at once,
    // while the change is marked on accepting.
    Presses({PadA, PadRight});
    EXPECT_EQ(MenuTheme, 6) << "the cursor steps over the locked themes";
    Presses({PadA});
    EXPECT_EQ(Options.changed, 1);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120)) << "the backdrop of the new theme";
    EXPECT_EQ(ScreenEffectTheme, 6);
}

TEST_F(OptionsScreen, TwentyTurnsOfTheStickUnlockTheFifthTheme) {
    OpenOptions();
    ASSERT_EQ(OptionsState.themeAvailable[5], 0);
    PadState* pad = PadPortRecord[0];
    // One turn is four stops at the ends of the stick's range, a quarter apart. Twenty rounds make
    // 80 calls, each seeing one stop, and no Frame runs in between.
    const std::int16_t turn[4][2] = {{127, 0}, {0, 127}, {-128, 0}, {0, -128}};
    for (int round = 0; round < 20; ++round)
        for (const auto& at : turn) {
            pad->stickX = at[0];
            pad->stickY = at[1];
            MenuThemeStickUnlock();
        }
    pad->stickX = pad->stickY = 0;
    // The unlock must reach both the progress flag and the list of the screen that is already
    // open.
    EXPECT_EQ(ProgressFlagByte(ProgressTheme5), 1);
    EXPECT_EQ(OptionsState.themeAvailable[5], 1);
}

TEST_F(OptionsScreen, TheHubsOptionsEntryOpensTheScreenAndItComesBackToTheHub) {
    Enter();
    MainMenuModulesActivate();
    MenuScreenId = 1;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    // The hub's cursor is placed by hand, so the case tests the entries and not the way to them.
    // Sub-state 2 is the hub's main page and 16 its options page.
    NewMenuState.pages[NewMenuPageTop].cursor = 4;
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 60));
    NewMenuState.pages[NewMenuPageOptions].cursor = 4;
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6 && MenuSubState == 3; }, 120));
    EXPECT_EQ(MenuModule[MenuRowOptions].active, 1u);
    EXPECT_EQ(OptionsState.head.loaded, 1);
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 2; }, 120));
}

} // namespace
} // namespace optionstest
