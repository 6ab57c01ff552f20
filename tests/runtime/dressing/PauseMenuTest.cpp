// The pause menu through the in-game state machine: navigation, resume, the quit and
// restart questions, the help sub-menu, its texts in six languages and message boxes.
#include "src/misc/MiniEvent.h"
#include "src/score/Counters.h"
#include "tests/runtime/dressing/DressingTestSupport.h"

#include "src/misc/PauseMenu.h"

#include <functional>

namespace dressingtest {

// Drives the menu through GameStateStep instead of calling its handlers, so a test sees the same
// state changes as play does. Input is set by hand before a step and taken away after it.
class PauseMenu : public Dressing {
protected:
    void SetUp() override {
        Dressing::SetUp();
        ModuleRegister("stg05", &flowtest::TestStage::record);
        ModuleRegister("stg15", &flowtest::TestStage::record);
    }
    void TearDown() override {
        Dressing::TearDown();
        ModuleUnregister("stg05");
        ModuleUnregister("stg15");
    }
    // Runs the state machine frame by frame, without the task levels that Update runs. The frame
    // counter is advanced here by hand.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            GameStateStep();
            ++GameFrameCount;
            MemDeferredRelease(0);
        }
    }
    // Stage play of a stage without a card, then a pause by player 1's Start.
    void Pause(int stage = 15) {
        // Play must be reached and the title card's task gone before Start is pressed. The limit
        // of 600 frames turns a stage that never gets there into a failed check instead of an
        // endless loop.
        StageNumber = static_cast<std::uint16_t>(stage);
        StageInit();
        for (int i = 0; i < 600 && (GameState != StatePlay || TitleCardTask); ++i) Step();
        ASSERT_EQ(GameState, StatePlay);
        Press(PadStart);
        Step();
        ASSERT_EQ(GameState, StatePause);
        // Start is let go before the menu's first frame, so the press that opened the menu cannot
        // also be taken as a choice in it.
        Release();
    }
    // The buttons go both to the pad port and to the menu's own pressed word, so the play state
    // and the menu see the same input. Release has to clear both again.
    void Press(std::uint32_t buttons) {
        flowtest::PressOnPort(0, buttons);
        MenuPressed[0] = buttons;
    }
    void Release() {
        flowtest::ReleasePorts();
        MenuPressed[0] = 0;
    }
    // The press lasts exactly one step, so one tap moves the cursor by one item.
    void Tap(std::uint32_t buttons) {
        Press(buttons);
        Step();
        Release();
    }
};

TEST_F(PauseMenu, CursorMovesAndWrapsAndStartResumes) {
    Pause();
    Step(); // first frame of the menu
    EXPECT_EQ(PauseItemCount, 6);
    Tap(PadDown);
    EXPECT_EQ(PauseCursorPos, 1);
    Tap(PadUp);
    // The cursor goes from 1 to 0 and then wraps to 5, the last of six items; the next Down wraps
    // it back to 0.
    Tap(PadUp);
    EXPECT_EQ(PauseCursorPos, 5);
    Tap(PadDown);
    EXPECT_EQ(PauseCursorPos, 0);
    // Clearing the log just before a single step leaves the draws of one frame, so the counts
    // below are per frame.
    dressdraw::DrawLogClear();
    Step();
    const auto items = dressdraw::DrawsOf("pause.item");
    ASSERT_EQ(items.size(), 6u);
    // The space after \x07 also ends the hex escape, which would otherwise take in a following hex
    // digit.
    EXPECT_EQ(items[0].text, "\x07 RESUME GAME");
    EXPECT_EQ(items[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(items[1].colour, 0xFF5A7290u);
    EXPECT_FLOAT_EQ(items[1].y0, 136 + 32 + 2);
    EXPECT_EQ(dressdraw::DrawsOf("pause.frame1").size(), 1u);
    Tap(PadStart);
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(PauseOwner, 0);
}

TEST_F(PauseMenu, QuitAndRestartQuestions) {
    // One question and its outcome: how many times Down is tapped to reach the item, whether Left
    // then moves the choice to Yes, the button that answers, and the game state expected
    // afterwards.
    struct Case {
        const char* name;
        int cursor;
        bool yes;
        std::uint32_t answer;
        std::int16_t state;
    };
    // With six items, 5 is quit and 1 is restart. The third row picks Yes but answers with B,
    // which must close the question without acting on the choice. The fourth shows that Start
    // confirms as A does.
    const Case cases[] = {
        {"quit, yes", 5, true, PadA, StateEndOfPlay},
        {"quit, no", 5, false, PadA, StatePause},
        {"quit, B closes", 5, true, PadB, StatePause},
        {"restart, yes", 1, true, PadStart, StateRestartTimeOut},
        {"restart, no", 1, false, PadA, StatePause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so the fixture is taken down and set up by hand to keep a
        // quit or restart from reaching the next case.
        TearDown();
        SetUp();
        Pause();
        Step();
        for (int i = 0; i < c.cursor; ++i) Tap(PadDown);
        Tap(PadA);
        ASSERT_EQ(c.cursor == 5 ? PauseQuitQuestion : PauseRestartQuestion, 1u);
        EXPECT_EQ(PauseYes, 0u); // a question starts on "No"
        dressdraw::DrawLogClear();
        // The "No" cases step without input, so the question is drawn for one frame either way and
        // the draw count below holds for both.
        if (c.yes) Tap(PadLeft);
        else Step();
        EXPECT_EQ(PauseYes, c.yes ? 1u : 0u);
        EXPECT_EQ(dressdraw::DrawsOf("pause.yes").size(), 1u);
        Tap(c.answer);
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(PauseQuitQuestion | PauseRestartQuestion, 0u);
        if (c.state == StateEndOfPlay) {
            // Quitting clears the stage number and keeps the old one, 15 being the default stage
            // of Pause.
            EXPECT_EQ(StageNumber, 0);
            EXPECT_EQ(PrevStageNumber, 15);
        }
    }
}

TEST_F(PauseMenu, FiveItemsHelpSubMenuAndHeldStick) {
    // Having no lives left shortens the menu from six items to five. Index 1 is then no longer the
    // restart question, so cursor numbers from the six-item tests do not carry over.
    Lives[0] = 0;
    Pause();
    Step();
    EXPECT_EQ(PauseItemCount, 5);
    Tap(PadDown);
    Tap(PadA); // cursor 1 of five items: the leaderboards
    EXPECT_EQ(GameState, 38);
    Step();    // the stand-in page returns at once
    EXPECT_EQ(GameState, StatePause);
    Tap(PadDown);
    Tap(PadDown);
    Tap(PadA); // help sub-menu
    // The sub-menu is a second level with its own item count; B goes back one level and restores
    // the five items instead of resuming play.
    EXPECT_EQ(PauseMenuLevel, 2u);
    EXPECT_EQ(PauseItemCount, 4);
    dressdraw::DrawLogClear();
    Step();
    const auto items = dressdraw::DrawsOf("pause.item");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "\x07 HOW TO PLAY");
    Tap(PadB);
    EXPECT_EQ(PauseMenuLevel, 1u);
    EXPECT_EQ(PauseItemCount, 5);

    // Opened with the stick held: the cursor stays until it is released.
    TearDown();
    SetUp();
    StageNumber = 15;
    StageInit();
    for (int i = 0; i < 600 && GameState != StatePlay; ++i) Step();
    Press(PadStart);
    Step();
    ASSERT_EQ(GameState, StatePause);
    StickReleaseWait = 1; // the stick was held as the menu opened
    // The menu is opened again after the flag is set, so the wait is in force from its first
    // frame.
    PauseMenuOpen(PauseMenuItems);
    Release();
    flowtest::Port(0)->stickX = 127;
    Press(PadDown);
    // Down is pressed during all three frames, yet the cursor must not move while the stick is off
    // centre.
    Step(3);
    EXPECT_EQ(PauseCursorPos, 0);
    flowtest::Port(0)->stickX = 0;
    // Down was never released, so the first frame with the stick centred takes it and the cursor
    // goes to 1.
    Step();
    EXPECT_EQ(PauseCursorPos, 1);
}

TEST_F(PauseMenu, TextsInSixLanguages) {
    struct Case {
        int language;
        const char* resume;
        const char* yes;
        float frameX;
    };
    // Each row is a language number, the resume text, the word for yes and the left edge of the
    // menu frame: 191 in languages 0 and 1, 168 in 2 to 5.
    const Case cases[] = {
        {0, "\x07 続ける", "はい", 191}, {1, "\x07 RESUME GAME", "Yes", 191},
        {2, "\x07 REPRENDRE LE JEU", "Oui", 168}, {3, "\x07 REANUDAR JUEGO", "Sí", 168},
        {4, "\x07 SPIEL FORTSETZEN", "Ja", 168}, {5, "\x07 RIPRENDI GIOCO", "SÌ", 168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_STREQ(PauseItemText(c.language, 0), c.resume);
        EXPECT_STREQ(PauseConfirmText(c.language, 2), c.yes);
        TextLanguage = static_cast<std::int8_t>(c.language);
        // The menu is opened and drawn directly, with no stage running, since only the texts and
        // the frame position matter here.
        PauseMenuOpen(6);
        dressdraw::DrawLogClear();
        PauseMenuDraw();
        const auto frame = dressdraw::DrawsOf("pause.frame1");
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_FLOAT_EQ(frame[0].x0, c.frameX);
    }
    // A language or text number out of range gives an empty string and not null, which
    // EXPECT_STREQ tells apart.
    EXPECT_STREQ(PauseItemText(9, 0), "");
    EXPECT_STREQ(PauseConfirmText(1, 8), "");
}

TEST_F(Dressing, MessageBoxButtonColoursFollowTheChoice) {
    MessageBoxTextsMake();
    struct Case {
        int choice;
        std::uint32_t first, second;
    };
    // Choice 1 highlights the first button and 0 the second; 2 highlights neither, so both keep
    // the dim colour.
    const Case cases[] = {{1, 0xFFFFFFFF, 0xFF5A7290}, {0, 0xFF5A7290, 0xFFFFFFFF}, {2, 0xFF5A7290, 0xFF5A7290}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        dressdraw::DrawLogClear();
        MessageBoxDrawYesNo(PauseConfirmText(1, 7), c.choice);
        ASSERT_EQ(dressdraw::DrawsOf("box.first").size(), 1u);
        EXPECT_EQ(dressdraw::DrawsOf("box.first")[0].colour, c.first);
        EXPECT_EQ(dressdraw::DrawsOf("box.second")[0].colour, c.second);
        EXPECT_EQ(dressdraw::DrawsOf("box.first")[0].text, "Reboot now");
    }
    dressdraw::DrawLogClear();
    // An empty message suppresses the whole box, buttons included.
    MessageBoxDrawYesNo("", 1);
    EXPECT_TRUE(dressdraw::DrawLog().empty());
    MessageBoxDrawOk();
    ASSERT_EQ(dressdraw::DrawsOf("box.ok").size(), 1u);
    EXPECT_FLOAT_EQ(dressdraw::DrawsOf("box.ok")[0].x0, 300);
    MessageBoxTextsFree();
    dressdraw::DrawLogClear();
    // Once the texts are freed the OK box draws nothing, so drawing it then is allowed.
    MessageBoxDrawOk();
    EXPECT_TRUE(dressdraw::DrawLog().empty());
}

} // namespace dressingtest
