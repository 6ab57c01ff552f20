// The pause menu through the in-game state machine: navigation, resume, the quit and
// restart questions, the help sub-menu, its texts in six languages, message boxes,
// and the PC pages it opens (the leaderboard screen on a seeded local store, the
// how-to-play pages) with the pause pictures of the sample tree.
#include "src/misc/MiniEvent.h"
#include "src/score/Score.h"
#include "tests/support/DressingTestSupport.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/extras/ExtraPages.h"
#include "platform/extras/PageSeams.h"
#include "src/FrontEnd.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "src/misc/Misc.h"
#include "src/sound/SoundHooks.h"
#include "platform/extras/Credits.h"
#include "tests/support/OnlineTestSupport.h"
#include "tests/support/TestStageRows.h"
#include "tests/support/DrawRecording.h"

#include <filesystem>
#include <functional>

namespace dressingtest {

// The online client runs on a local store in a scratch user data folder, and
// each frame pumps its results as the game's frame does.
class PauseMenu : public Dressing {
protected:
    PauseMenu() : onlineEnv_("XDG_DATA_HOME", onlineData_.path().string()) {}
    void SetUp() override {
        Dressing::SetUp();
        ModuleRegister(testrows::kStageRow, &flowtest::TestStage::record);
        // The pages the menu opens register as at start-up.
        ExtraPagesRegister();
        ASSERT_TRUE(SteamStartup(TavikSteamClient::GetInstance()));
    }
    // Undoes SetUp from the inside out: the online objects go before the client they use is shut
    // down, and the stage row stays registered until the base teardown has run. The flag is
    // cleared first because a test that stops inside a page leaves it set.
    void TearDown() override {
        PauseExtrasFlag = 0;
        onlinetest::OnlineTearDownObjects();
        SteamAPI_Shutdown();
        Dressing::TearDown();
        ModuleUnregister(testrows::kStageRow);
    }
    // One pass is one game frame. Online results are delivered before the state machine runs, so a
    // result that is ready is seen in the same frame, and the deferred release comes last.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            SteamAPI_RunCallbacks();
            GameStateStep();
            ++GameFrameCount;
            MemDeferredRelease(0);
        }
    }
    // Frames until the leaderboard screen shows a page or its empty message.
    void SettleBoards() {
        VKCLB* boards = VKCLB::GetInstance();
        for (int i = 0; i < 300; ++i) {
            if (boards->screenState == VKCLB::ScreenShown || boards->screenState == VKCLB::ScreenEmpty) return;
            ASSERT_EQ(GameState, PauseStateBoards);
            Step();
        }
        FAIL() << "leaderboard screen stuck in state " << boards->screenState;
    }
    // Stage play of a stage without a card, then a pause by player 1's Start.
    void Pause(int stage = testrows::kStage) {
        StageNumber = static_cast<std::uint16_t>(stage);
        StageInit();
        for (int i = 0; i < 600 && (GameState != StatePlay || TitleCardTask); ++i) Step();
        ASSERT_EQ(GameState, StatePlay);
        Press(PadStart);
        Step();
        ASSERT_EQ(GameState, StatePause);
        Release();
    }
    // Writes the press to the port and to the menu's own word; a second Press replaces the menu
    // word and does not add to it.
    void Press(std::uint32_t buttons) {
        flowtest::PressOnPort(0, buttons);
        MenuPressed[0] = buttons;
    }
    void Release() {
        flowtest::ReleasePorts();
        MenuPressed[0] = 0;
    }
    void Tap(std::uint32_t buttons) {
        Press(buttons);
        Step();
        Release();
    }

    // Must stay declared above onlineEnv_, which is built from its path: members are built in this
    // order and destroyed in reverse, so the folder outlives the variable that names it.
    odytest::TempDir onlineData_;
    onlinetest::OnlineScopedEnv onlineEnv_;
};

// The cursor runs 0, 1, 0, 5, 0: the second Up leaves the first of six items and lands on the
// last, and Down from there comes back to the first.
TEST_F(PauseMenu, CursorMovesAndWrapsAndStartResumes) {
    Pause();
    Step(); // first frame of the menu
    EXPECT_EQ(PauseItemCount, 6);
    Tap(PadDown);
    EXPECT_EQ(PauseCursorPos, 1);
    Tap(PadUp);
    Tap(PadUp);
    EXPECT_EQ(PauseCursorPos, 5);
    Tap(PadDown);
    EXPECT_EQ(PauseCursorPos, 0);
    dressdraw::DrawLogClear();
    Step();
    const auto items = dressdraw::DrawsOf("pause.item");
    ASSERT_EQ(items.size(), 6u);
    // The leading byte belongs to the text itself, as PauseItemText returns it too, and does not
    // mark the cursor.
    EXPECT_EQ(items[0].text, "\x07 RESUME GAME");
    EXPECT_EQ(items[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(items[1].colour, 0xFF5A7290u);
    EXPECT_FLOAT_EQ(items[1].y0, 136 + 32 + 2);
    EXPECT_EQ(dressdraw::DrawsOf("pause.frame1").size(), 1u);
    Tap(PadStart);
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(PauseOwner, 0);
}

// Pause() is not used here because the colour has to be set between reaching play and pressing
// Start, which the helper does in one go.
TEST_F(PauseMenu, PauseClearsToBlackAndResumeBringsTheStageClearColourBack) {
    StageNumber = testrows::kStage;
    StageInit();
    for (int i = 0; i < 600 && (GameState != StatePlay || TitleCardTask); ++i) Step();
    ASSERT_EQ(GameState, StatePlay);
    kwSetClearColor(50, 170, 50);
    Tap(PadStart);
    ASSERT_EQ(GameState, StatePause);
    EXPECT_EQ(kwClearColor.word, 0u);
    Step();
    Tap(PadStart);
    EXPECT_EQ(GameState, StatePlay);
    // 50, 170, 50 is 0x32, 0xAA, 0x32, packed here as 0x0032AA32.
    EXPECT_EQ(kwClearColor.word, 0x0032AA32u);
    kwSetClearColor(0, 0, 0);
}

TEST_F(PauseMenu, QuitAndRestartQuestions) {
    // cursor is the row to open (5 quits, 1 restarts), yes tells whether Left is pressed first,
    // answer is the button that closes the question and state is where the game must be after it.
    struct Case {
        const char* name;
        int cursor;
        bool yes;
        std::uint32_t answer;
        std::int16_t state;
    };
    const Case cases[] = {
        {"quit, yes", 5, true, PadA, StateEndOfPlay},
        {"quit, no", 5, false, PadA, StatePause},
        {"quit, B closes", 5, true, PadB, StatePause},
        {"restart, yes", 1, true, PadStart, StateRestartTimeOut},
        {"restart, no", 1, false, PadA, StatePause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh game. Tearing down first and setting up again keeps the calls
        // paired with the SetUp before the test body and the TearDown after it.
        TearDown();
        SetUp();
        Pause();
        Step();
        for (int i = 0; i < c.cursor; ++i) Tap(PadDown);
        Tap(PadA);
        ASSERT_EQ(c.cursor == 5 ? PauseQuitQuestion : PauseRestartQuestion, 1u);
        EXPECT_EQ(PauseYes, 0u); // a question starts on "No"
        dressdraw::DrawLogClear();
        // Both branches run exactly one frame, so the cleared log holds a single drawing of the
        // Yes text whichever way the case goes.
        if (c.yes) Tap(PadLeft);
        else Step();
        EXPECT_EQ(PauseYes, c.yes ? 1u : 0u);
        EXPECT_EQ(dressdraw::DrawsOf("pause.yes").size(), 1u);
        Tap(c.answer);
        // B goes back to the pause even with Yes chosen, and Start accepts an answer just as A
        // does.
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(PauseQuitQuestion | PauseRestartQuestion, 0u);
        if (c.state == StateEndOfPlay) {
            EXPECT_EQ(StageNumber, 0);
            EXPECT_EQ(PrevStageNumber, testrows::kStage);
        }
    }
}

TEST_F(PauseMenu, FiveItemsHelpSubMenuAndHeldStick) {
    // With no lives left the restart row is absent, so the menu has five rows and those below it
    // move up by one: the leaderboards go from row 2 to 1 and the help from 4 to 3.
    Lives[0] = 0;
    Pause();
    Step();
    EXPECT_EQ(PauseItemCount, 5);
    Tap(PadDown);
    Tap(PadA); // cursor 1 of five items: the leaderboards
    EXPECT_EQ(GameState, PauseStateBoards);
    EXPECT_EQ(PauseExtrasFlag, 1u);
    SettleBoards();
    Tap(PadB);
    EXPECT_EQ(GameState, StatePause);
    EXPECT_EQ(PauseExtrasFlag, 0u);
    // The cursor is still on row 1 after the page closes, so two steps down reach the help on row
    // 3.
    Tap(PadDown);
    Tap(PadDown);
    Tap(PadA); // help sub-menu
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
    StageNumber = testrows::kStage;
    StageInit();
    for (int i = 0; i < 600 && GameState != StatePlay; ++i) Step();
    Press(PadStart);
    Step();
    ASSERT_EQ(GameState, StatePause);
    StickReleaseWait = 1; // the stick was held as the menu opened
    PauseMenuOpen(PauseMenuItems);
    Release();
    // The stick is pushed sideways while Down is held in the menu word: as long as the stick is
    // off centre, even a button press must not move the cursor.
    flowtest::Port(0)->stickX = 127;
    Press(PadDown);
    Step(3);
    EXPECT_EQ(PauseCursorPos, 0);
    // With the stick centred the same Down, never let go, moves the cursor on the next frame.
    flowtest::Port(0)->stickX = 0;
    Step();
    EXPECT_EQ(PauseCursorPos, 1);
}

TEST_F(PauseMenu, TextsInSixLanguages) {
    // frameX is the left edge of the menu frame: 191 for languages 0 and 1, and 168, which is 23
    // further left, for the four others.
    struct Case {
        int language;
        const char* resume;
        const char* yes;
        float frameX;
    };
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
        PauseMenuOpen(6);
        dressdraw::DrawLogClear();
        PauseMenuDraw();
        const auto frame = dressdraw::DrawsOf("pause.frame1");
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_FLOAT_EQ(frame[0].x0, c.frameX);
    }
    // A language or text number outside the tables gives an empty string and not null, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(PauseItemText(9, 0), "");
    EXPECT_STREQ(PauseConfirmText(1, 8), "");
}

// The choice is passed in, so no menu has to run: 1 lights the first button, 0 the second, and 2
// neither.
TEST_F(Dressing, MessageBoxButtonColoursFollowTheChoice) {
    MessageBoxTextsMake();
    struct Case {
        int choice;
        std::uint32_t first, second;
    };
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
    MessageBoxDrawYesNo("", 1);
    EXPECT_TRUE(dressdraw::DrawLog().empty());
    MessageBoxDrawOk();
    ASSERT_EQ(dressdraw::DrawsOf("box.ok").size(), 1u);
    EXPECT_FLOAT_EQ(dressdraw::DrawsOf("box.ok")[0].x0, 300);
    MessageBoxTextsFree();
    dressdraw::DrawLogClear();
    MessageBoxDrawOk();
    EXPECT_TRUE(dressdraw::DrawLog().empty());
}

// The pause menu on the sample tree with a null render device: the stage's pause
// pictures load, and the PC pages load their pictures.
class PauseMenuPages : public PauseMenu {
protected:
    // Taken before the fixture enters its picture folder (the root may be relative).
    PauseMenuPages() : sampleRoot_(std::filesystem::absolute(odytest::SampleRoot())) {}
    // The working folder moves to the sample tree only after the base set-up, which enters a
    // folder of its own.
    void SetUp() override {
        PauseMenu::SetUp();
        sampleCwd_ = std::make_unique<odytest::ScopedCwd>(sampleRoot_);
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        device_.reset(Runix::RenderCore::CreateNullRenderDevice(640, 480));
        Runix::RenderCore::SetRenderDevice(device_.get());
    }
    void TearDown() override {
        // Pictures go while their device is still there.
        PauseTextsFree();
        HowToPlayFreePages();
        PauseMenu::TearDown();
        // Cleared before the device is destroyed, as the global holds a plain pointer and does not
        // own it.
        Runix::RenderCore::SetRenderDevice(nullptr);
        device_.reset();
        ResetLoadingHooks();
        sampleCwd_.reset();
    }
    std::filesystem::path sampleRoot_;
    std::unique_ptr<odytest::ScopedCwd> sampleCwd_;
    std::unique_ptr<Runix::RenderCore::RenderDevice> device_;
};

TEST_F(PauseMenuPages, LeaderboardsRunInThePauseAndLeaveWithB) {
    // Board 0 holds two players and the local user.
    VKCLB* boards = VKCLB::GetInstance();
    // The board handles are filled in as callbacks run, and the scores below need the first one.
    // The limit of two passes a board keeps a stuck search from hanging the test.
    for (int i = 0; i < 2 * kLeaderboardCount && boards->nextBoardToFind < kLeaderboardCount; ++i)
        SteamAPI_RunCallbacks();
    ASSERT_EQ(boards->nextBoardToFind, kLeaderboardCount);
    SteamLocalStore* store = SteamLocal_Store();
    const int32_t details[2] = {1234, 500};
    for (uint64_t user : {0x0110000100000101ull, 0x0110000100000102ull}) {
        ASSERT_TRUE(store->RecordUser(user, "Rival"));
        ASSERT_TRUE(
            store->UploadScore(boards->boardHandles[0], user, SteamLocalStore::kUploadKeepBest, 700, details, 2).ok);
    }
    // The local user scores 500 against 700 for both rivals, so the row looked for below is the
    // third, index 2.
    const uint64_t self = SteamUser()->GetSteamID().ConvertToUint64();
    ASSERT_TRUE(
        store->UploadScore(boards->boardHandles[0], self, SteamLocalStore::kUploadKeepBest, 500, details, 2).ok);

    Pause();
    EXPECT_EQ(PauseScreenReady, 1u) << "the stage start loaded the pause pictures";
    Step();
    dressdraw::DrawLogClear();
    Step();
    ASSERT_EQ(dressdraw::DrawsOf("pause.frame1").size(), 1u);
    Tap(PadDown);
    Tap(PadDown);
    Tap(PadA);
    ASSERT_EQ(GameState, PauseStateBoards);
    EXPECT_EQ(PauseExtrasFlag, 1u);
    EXPECT_EQ(PausePlatformPage, 1u);
    SettleBoards();
    ASSERT_EQ(boards->screenState, VKCLB::ScreenShown);
    ASSERT_EQ(boards->rows.size(), 3u);
    EXPECT_EQ(boards->rows[2].userId, self);

    Tap(PadB);
    EXPECT_EQ(GameState, StatePause);
    EXPECT_EQ(PauseExtrasFlag, 0u);
    EXPECT_EQ(PausePlatformPage, 0u);
    EXPECT_EQ(boards->screenState, VKCLB::ScreenOpening) << "the next visit starts afresh";
    dressdraw::DrawLogClear();
    Step();
    EXPECT_EQ(dressdraw::DrawsOf("pause.item").size(), 6u) << "the menu is back";

    StageExit();
    EXPECT_EQ(PauseScreenReady, 0u) << "the stage exit released the pause pictures";
}

TEST_F(PauseMenuPages, HowToPlayRunsInThePauseAndLeavesWithB) {
    Pause();
    Step();
    for (int i = 0; i < 4; ++i) Tap(PadDown);
    Tap(PadA); // help sub-menu
    ASSERT_EQ(PauseMenuLevel, 2u);
    Tap(PadA); // how to play
    ASSERT_EQ(GameState, PauseStateHowToPlay);
    EXPECT_EQ(PauseExtrasFlag, 1u);
    Step();
    EXPECT_EQ(HowToPlay.loaded, 1u);
    for (TextureHolder* picture : HowToPlay.pictures) ASSERT_NE(picture, nullptr);
    EXPECT_EQ(HowToPlayOpenWord, 1u);
    EXPECT_EQ(SoundHowToPlayOpenHook(), 1u) << "regaining the focus resumes only the pages' music";
    for (int i = 0; i < 60 && MenuSubState != 2; ++i) Step();
    ASSERT_EQ(MenuSubState, 2);
    Tap(PadRight);
    EXPECT_EQ(HowToPlay.page, 1);
    Tap(PadB);
    // Leaving takes two frames: the tap moves on to the third state of the page, and the next
    // frame frees the pictures and returns to the pause.
    EXPECT_EQ(GameState, PauseStateHowToPlay + 2);
    Step();
    EXPECT_EQ(GameState, StatePause);
    EXPECT_EQ(PauseExtrasFlag, 0u);
    EXPECT_EQ(HowToPlay.loaded, 0u) << "the pages are freed on the way back";
    EXPECT_EQ(HowToPlayOpenWord, 0u);
    EXPECT_EQ(PauseMenuLevel, 2u) << "back in the help sub-menu it was opened from";
}

TEST_F(PauseMenuPages, CreditsRunInThePauseAndLeaveWithB) {
    Pause();
    Step();
    for (int i = 0; i < 4; ++i) Tap(PadDown);
    Tap(PadA); // help sub-menu
    Tap(PadUp);
    Tap(PadA); // credits, the last item
    ASSERT_EQ(GameState, PauseStateCredits);
    EXPECT_EQ(PauseExtrasFlag, 1u);
    pages::CallLog.clear();
    Step();
    // The page uses three states in a row: the first loads and moves on, the second scrolls, the
    // third frees and goes back.
    EXPECT_EQ(GameState, PauseStateCredits + 1);
    EXPECT_NE(Credits.font, nullptr);
    EXPECT_GE(ScreenEffectTheme, 0) << "the menu backdrop is loaded";
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_GT(Credits.scroll, 0) << "scrolling once the backdrop has faded in";
    Tap(PadB);
    EXPECT_EQ(GameState, PauseStateCredits + 2);
    Step();
    EXPECT_EQ(GameState, StatePause);
    EXPECT_EQ(PauseExtrasFlag, 0u);
    EXPECT_EQ(Credits.font, nullptr) << "the pictures are freed on the way back";
    // -1 stands for no backdrop; a value from 0 up is a loaded one.
    EXPECT_EQ(ScreenEffectTheme, -1) << "the backdrop the pause loaded goes too";
}

} // namespace dressingtest
