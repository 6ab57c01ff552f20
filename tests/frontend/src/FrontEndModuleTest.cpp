// The front-end module through the module table: its start and end, the menu
// module sets, the resume by return reason, the dispatcher's prompts and
// hand-over, the title screen with its intro, START and attract rows, the
// backdrop, the fade manager and the message cache.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/misc/DressingDraw.h"
#include "tests/support/DrawRecording.h"
#include "src/OBJECT/Object.h"
#include "src/misc/Misc.h"

#include <string>
#include <vector>

namespace frontendmoduletest {
namespace {

using fetest::DrawnLog;
using fetest::FrontEndTest;

// Checks the front end by setting the globals that choose its path, letting it run, and reading
// back the screen, alpha, queue and mode words. Tests of the whole module go through Enter, which
// loads and starts it, and Frame, whose result of 1 means that the front end is leaving with
// NextMode set. Tests of single parts call the resume, the module sets, the backdrop or the fade
// manager directly, without entering. Whatever is read at the start has to be set before Enter,
// and a test that enters twice must unload in between.
int TasksAtLevel(int level) {
    int count = 0;
    if (Task* head = TaskLevelHeads[level]) {
        Task* t = head;
        // The walk ends at null or on coming back to the head, so a ring and an open list are both
        // counted once through.
        do {
            ++count;
            t = t->next;
        } while (t && t != head);
    }
    return count;
}

TEST_F(FrontEndTest, StartMakesTheMenuTasksAndTheEndFreesEverything) {
    Lives[0] = 0;
    // 0xFF marks the first entry after start-up; the start turns it into FrontEndFirstEntry and
    // clears it. The fixture's 0 would not take that path.
    ProgressByte = 0xFF;
    Enter();
    // Twenty-two menu tasks and the overlay at level 2; the music and the save indicator at level 0.
    EXPECT_EQ(TasksAtLevel(2), 23);
    EXPECT_NE(MenuOverlayTask, nullptr);
    EXPECT_NE(MenuOverlayTask->displayLate, nullptr);
    EXPECT_EQ(AdvertiseRecord.exec, AdvertiseExec);
    EXPECT_EQ(Lives[0], 4) << "a front end entered with no lives gives four";
    EXPECT_EQ(FrontEndFirstEntry, 1);
    EXPECT_EQ(ProgressByte, 0);
    // The title's set is loaded.
    for (int row : {0, 3, 5, 11, 12, 17}) EXPECT_EQ(MenuModule[row].active, 1u) << row;
    EXPECT_EQ(AlphaTitleState.head.loaded, 1);
    EXPECT_EQ(AdvShareDataState.loaded, 1);
    EXPECT_EQ(ScreenEffectState.head.loaded, 1);

    ModuleUnload();
    for (int level = 0; level < TaskLevelCount; ++level) EXPECT_EQ(TaskLevelHeads[level], nullptr) << level;
    EXPECT_EQ(FrontEndFlagByte, 1);
    EXPECT_EQ(AlphaTitleState.head.loaded, 0) << "the destructors unloaded the pictures";
    EXPECT_EQ(ScreenEffectTheme, -1);
}

// The four row functions take no argument, so they share this log. It has to be cleared before
// each activation that is checked.
std::vector<std::string> RowCalls;
void Row1Load() { RowCalls.push_back("load 1"); }
void Row1Unload() { RowCalls.push_back("unload 1"); }
void Row2Load() { RowCalls.push_back("load 2"); }
void Row2Unload() { RowCalls.push_back("unload 2"); }

TEST_F(FrontEndTest, SetActivationUnloadsTheOthersThenLoadsTheSetInRowOrder) {
    // The module table is global, and the real rows must go back before the glyph row is tried
    // below and before later tests.
    const MenuModuleRow saved[2] = {MenuModule[1], MenuModule[2]};
    RowCalls.clear();
    MenuModule[1] = {0, Row1Load, Row1Unload};
    MenuModule[2] = {0, Row2Load, Row2Unload};
    // Named as 2 then 1, yet loaded as 1 then 2: the order of the table counts, not that of the
    // list.
    const int both[] = {2, 1};
    MenuModuleSetActivate(both, 2);
    EXPECT_EQ(RowCalls, (std::vector<std::string>{"load 1", "load 2"}));
    RowCalls.clear();
    // Row 2 was already active and is in the new set, so it gets no unload but a second load; a
    // row's load therefore has to bear being called twice.
    const int one[] = {2};
    MenuModuleSetActivate(one, 1);
    EXPECT_EQ(RowCalls, (std::vector<std::string>{"unload 1", "load 2"}));
    EXPECT_EQ(MenuModule[1].active, 0u);
    EXPECT_EQ(MenuModule[2].active, 1u);
    MenuModule[1] = saved[0];
    MenuModule[2] = saved[1];

    // A row named again is loaded again, and its load keeps what is loaded.
    const int glyphs[] = {MenuRowAdvShareData};
    MenuModuleSetActivate(glyphs, 1);
    auto* list = DataDllLookupTexList("texlist_advShareData");
    ASSERT_NE(list, nullptr);
    KwTexMemEntry* entry = list->textures[0].memEntry;
    ASSERT_NE(entry, nullptr);
    MenuModuleSetActivate(glyphs, 1);
    // The same memory entry as before shows that the second load kept the texture instead of
    // making it again.
    EXPECT_EQ(list->textures[0].memEntry, entry);
    EXPECT_EQ(AdvShareDataState.loaded, 1);
    // -1 matches no row, so this activates nothing and unloads whatever was active.
    const int none[] = {-1};
    MenuModuleSetActivate(none, 1);
    EXPECT_EQ(AdvShareDataState.loaded, 0);
    EXPECT_EQ(list->textures[0].memEntry, nullptr);
}

TEST_F(FrontEndTest, ReturnReasonPicksTheScreenTheFrontEndResumesAt) {
    struct Case {
        std::int32_t reason, screen, subState;
    };
    // A return from a two-player battle: the battle screen from its start (9) or at the stage grid (10).
    const Case cases[] = {{0, 0, 0}, {3, 3, 0}, {4, 10, 12}, {5, 12, 0}, {6, 15, 1}, {9, 16, 0}, {10, 16, 8}, {77, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TitleIntroPending = 1;
        MenuBlockWords(MenuRowStageMap)[21] = 5;
        // Saved after word 21 was set, so the live block and the saved one both hold 5, and the 0
        // expected for reason 3 has to come from the resume itself.
        MenuStateSave();
        MenuReturnReason = c.reason;
        FadeManagerState.head.shown = 1;
        FrontEndResume();
        EXPECT_EQ(MenuScreenId, c.screen);
        EXPECT_EQ(MenuSubState, c.subState);
        EXPECT_EQ(MenuReturnReason, 0);
        EXPECT_EQ(FadeManagerState.head.shown, 0);
        // An unknown reason such as 77 lands on the title screen like 0, but still counts as a
        // return and drops the intro.
        EXPECT_EQ(TitleIntroPending, c.reason == 0 ? 1 : 0) << "a return from play skips the intro";
        if (c.reason == 3) {
            EXPECT_EQ(MenuBlockWords(MenuRowStageMap)[21], 0);
        }
    }
}

TEST_F(FrontEndTest, RestoredBlocksKeepTheirLoadedWordAsItIsNow) {
    int* words = MenuBlockWords(MenuRowStoryMain);
    words[0] = 1;
    words[3] = 1;
    words[10] = 42;
    MenuStateSave();
    // Clearing the live words makes sure that the 1 and the 42 read below come from the saved
    // copy.
    words[0] = 0;
    words[3] = 0;  // the pictures went with the front end in the meantime
    words[10] = 0;
    MenuStateRestore();
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[10], 42);
    EXPECT_EQ(words[3], 0) << "else the next activation would not load the pictures";
}

TEST_F(FrontEndTest, DispatcherQueuesThePromptRowUnlessOffSuppressedOrShort) {
    Enter();
    struct Case {
        std::int32_t on, suppress, screen;
        int quads;
    };
    // Each row gives on, suppress, screen and the quads expected: screen 4 has the full row of
    // three, screen 9 a short one of two.
    const Case cases[] = {{0, 0, 4, 0}, {1, 0, 4, 3}, {1, 0, 9, 2}, {1, 1, 4, 0}};
    for (const Case& c : cases) {
        // The dispatcher only queues its quads, so those of the case before would still be counted
        // without this.
        MenuSpriteFlushDiscard();
        ButtonPromptsOn = c.on;
        MenuPromptSuppress = c.suppress;
        MenuScreenId = c.screen;
        EXPECT_EQ(FrontEndDispatch(), 0);
        EXPECT_EQ(MenuQuadCount(), c.quads) << c.on << c.suppress << c.screen;
    }
}

TEST_F(FrontEndTest, LeavingForPlayHandsOverAndGivesAtLeastFourLives) {
    Enter();
    struct Case {
        std::int16_t lives, after;
        bool demo;
    };
    for (const Case& c : {Case{2, 4, false}, Case{7, 7, true}}) {
        Lives[0] = Lives[1] = c.lives;
        // This only queues the start. The next frame carries it out and returns 1, and the one
        // after finds nothing left and returns 0.
        FrontEndQueueStage(13, 4, c.demo);
        EXPECT_EQ(Frame(), 1);
        EXPECT_EQ(Lives[0], c.after);
        EXPECT_EQ(Lives[1], c.after);
        EXPECT_EQ(StageNumber, 13);
        EXPECT_EQ(PlayerCharacter[0], 4);
        EXPECT_EQ(NextMode, c.demo ? 9u : 4u);
        EXPECT_EQ(DemoMode, c.demo ? 1 : 0);
        EXPECT_EQ(Frame(), 0) << "one queued start leaves once";
    }
}

// ---- title screen ------------------------------------------------------------------------------------

TEST_F(FrontEndTest, FirstEntryAfterStartUpPlaysTheAttractRowsAtOnce) {
    struct Case {
        std::int32_t index;
        std::uint32_t nextMode;
        std::uint16_t stage;
        std::uint8_t story, demo;
    };
    // Row 0 starts story sequence 4 and is no demo; the other two are two-player demos in mode 9.
    // Row 7 is the last, so the index goes round to (7 + 1) % 8 = 0.
    const Case cases[] = {{0, 12, 0, 4, 0}, {1, 9, 13, 0, 1}, {7, 9, 46, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AttractIndex = c.index;
        ProgressByte = 0xFF;
        // Cleared so that the stage read below was set by this entry and not by the case before.
        StageNumber = 0;
        Enter();
        EXPECT_EQ(Frame(), 1);
        EXPECT_EQ(NextMode, c.nextMode);
        EXPECT_EQ(StorySequence, c.story);
        EXPECT_EQ(DemoMode, c.demo);
        if (c.stage) {
            EXPECT_EQ(StageNumber, c.stage);
            EXPECT_NE(TwoPlayerMode, 0);
        }
        EXPECT_EQ(AttractIndex, (c.index + 1) % 8);
        EXPECT_EQ(AfterDemoFlag, 1);
        ModuleUnload();
    }
}

TEST_F(FrontEndTest, TitleIntroZoomsFlashesWhiteAndStartSkipsIt) {
    TitleIntroPending = 1;
    Enter();
    Frame();
    ASSERT_EQ(AlphaTitle.introRunning, 1);
    EXPECT_EQ(TitleIntroPending, 0);
    // With the frame above this makes 75 frames, in which the scale has lost 1.0 of its 2.0. That
    // is about 0.0133 a frame, so the tolerance of 0.02 allows for one frame either way.
    for (int i = 0; i < 74; ++i) Frame();
    EXPECT_NEAR(AlphaTitle.logoScale, 2.0f, 0.02f) << "halfway from 3.0 to 1.0";
    EXPECT_EQ(AlphaTitle.titleAlpha, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return !AlphaTitle.introRunning; }, 100));
    EXPECT_EQ(AlphaTitle.titleAlpha, 1.0f);
    EXPECT_EQ(FadeManagerState.colour, 0xFFFFFFFFu);
    // 247 is 255 - 8, which leaves room for one step of a fade that covers its range in 32 frames.
    EXPECT_GE(FadeManagerLevel, 247) << "the white flash";
    ModuleUnload();

    // START during the intro jumps to its end.
    TitleIntroPending = 1;
    Enter();
    Frame();
    Frame();
    ASSERT_EQ(AlphaTitle.introRunning, 1);
    // Press runs a frame itself, so the intro has this one and the next to reach its end.
    Press(PadStart);
    Frame();
    EXPECT_EQ(AlphaTitle.introRunning, 0);
    EXPECT_EQ(AlphaTitle.titleAlpha, 1.0f);
}

TEST_F(FrontEndTest, StartLeavesTheTitleForTheSaveDataOrTheHub) {
    // -1 means that no save slot is chosen and leads to screen 9; a chosen slot goes straight to
    // screen 1.
    for (std::int32_t slot : {-1, 2}) {
        SCOPED_TRACE(slot);
        SaveSlotSelected = slot;
        Enter();
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
        EXPECT_EQ(Press(PadStart), 0);
        EXPECT_EQ(MenuScreenId, slot == -1 ? 9 : 1);
        EXPECT_EQ(AlphaTitleState.head.inputOn, 0);
        // The mask drops the top byte, the alpha, so only the colour is compared.
        EXPECT_EQ(FadeManagerState.colour & 0x00FFFFFFu, 0u) << "the fade colour is black";
        // The title stays dimmed behind the next screen.
        ASSERT_TRUE(FramesUntil([] { return !AlphaTitleState.head.busy; }, 60));
        EXPECT_NEAR(AlphaTitle.titleAlpha, 0.3f, 1e-5);
        ModuleUnload();
    }
}

TEST_F(FrontEndTest, AnIdleTitleStartsTheAttractSequence) {
    // Row 3 of the attract sequence supplies the stage, the characters and the kind checked at the
    // end.
    AttractIndex = 3;
    Enter();
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    int frames = 0;
    while (Frame() == 0) ASSERT_LT(++frames, 1300);
    // Only frames that returned 0 are counted, so the title waits between 1201 and 1299 frames in
    // sub-state 2 before it leaves.
    EXPECT_GT(frames, 1200);
    EXPECT_EQ(StageNumber, 50);
    EXPECT_EQ(PlayerCharacter[0], 4);
    EXPECT_EQ(PlayerCharacter[1], 5);
    EXPECT_EQ(TwoPlayerKind, 1);
    EXPECT_EQ(NextMode, 9u);
}

TEST_F(FrontEndTest, TitlePromptBlinksAndDimsWithoutInput) {
    Enter();
    // Waiting for full alpha as well keeps the fade-in out of the count of blinks.
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && AlphaTitle.titleAlpha == 1.0f; }, 60));
    int shown = 0;
    for (int i = 0; i < 60; ++i) {
        // The log grows until it is cleared, and old entries would be counted again in each later
        // frame.
        DrawnLog().clear();
        Frame();
        for (const fetest::Drawn& d : DrawnLog())
            if (!d.quad && d.texIndex == AlphaTitleFramePrompt && d.y == 354.0f) ++shown;
    }
    EXPECT_EQ(shown, 29);
    // Shown without input the picture settles at 30 %.
    AlphaTitleState.head.inputOn = 0;
    // Both conditions are needed: before the dimming begins the picture is not busy either, and
    // then the alpha is still 1.
    ASSERT_TRUE(FramesUntil([] { return !AlphaTitleState.head.busy && AlphaTitle.titleAlpha < 1.0f; }, 60));
    EXPECT_NEAR(AlphaTitle.titleAlpha, 0.3f, 1e-5);
    // No drifting sprite ever moves at y speed -2 or stands still.
    for (int i = 0; i < 200; ++i) {
        Frame();
        for (const AlphaTitleDrift& d : AlphaTitle.drift)
            if (d.active) {
                // Moving straight up or sideways is allowed; only a y speed of exactly -2 and a
                // sprite with both speeds 0 are ruled out.
                ASSERT_TRUE(d.dy != -2.0f && !(d.dx == 0.0f && d.dy == 0.0f));
            }
    }
}

// ---- backdrop, fade manager, messages ----------------------------------------------------------------

TEST_F(FrontEndTest, BackdropFollowsTheThemeAndShowsOnlyOffTheTitle) {
    MenuTheme = 0;
    ScreenEffectLoadBackdrop(1);
    EXPECT_EQ(ScreenEffectTheme, 0);
    ScreenEffectState.head.shown = 1;
    int moving = 0;
    while (true) {
        screenEffectExec(nullptr);
        // The call that clears busy leaves the loop before it is counted, so 30 moving frames take
        // 31 calls.
        if (!ScreenEffectState.head.busy) break;
        ASSERT_LT(++moving, 40);
    }
    EXPECT_EQ(moving, 30);
    EXPECT_EQ(ScreenEffectAlpha, 1.0f);
    // The title screen shows no backdrop even while it is shown.
    MenuScreenId = 0;
    // -1 stands for no backdrop loaded, which makes a reload by the draw call visible in the
    // theme.
    ScreenEffectTheme = -1;
    ScreenEffectDrawBackdrop(nullptr);
    EXPECT_EQ(ScreenEffectTheme, -1);
    MenuScreenId = 1;
    ScreenEffectDrawBackdrop(nullptr);
    EXPECT_EQ(ScreenEffectTheme, 0) << "another screen reloads it";
    // A new theme on a 4:3 screen lets the old pictures go at the next load.
    MenuTheme = 4;
    ScreenEffectLoadBackdrop(2);
    EXPECT_EQ(ScreenEffectTheme, 4);
    MenuTheme = 55;  // out of range: held to the last theme
    ScreenEffectLoadBackdrop(2);
    EXPECT_EQ(ScreenEffectTheme, 10);
    ScreenEffectFreeBackdrop();
    EXPECT_EQ(ScreenEffectTheme, -1);
    MenuTheme = 0;
}

TEST_F(FrontEndTest, FadeManagerReachesItsColourIn32FramesAndHolds30BeforeFadingBack) {
    FadeManagerLevel = 0;
    FadeManagerHold = 0;
    FadeManagerState.head.shown = 1;
    int frames = 0;
    while (FadeManagerLevel < 255) {
        fadeManagerExec(nullptr);
        ++frames;
    }
    // Steps of 8 fit this: 31 frames reach 248, and the 32nd is held at 255.
    EXPECT_EQ(frames, 32);
    FadeManagerState.head.shown = 0;
    frames = 0;
    while (FadeManagerLevel > 0) {
        fadeManagerExec(nullptr);
        ++frames;
    }
    // The level stays at 255 for the 30 held frames, then takes the same 32 frames down as it took
    // up.
    EXPECT_EQ(frames, 30 + 32);
}

TEST_F(FrontEndTest, CaptionsComeFromTheCacheAndAreMadeAgainEvery120Frames) {
    const odytest::DrawRecording recording;
    Enter();
    const float at[3] = {0.0f, 400.0f, -12.0f};
    // Taken after Enter, so pictures that the front end already holds are part of the base line.
    const int live = EfMsgTexIdsInUse();
    int made = 0;
    for (int frame = 0; frame < 250; ++frame) {
        // Counted around the draw call alone, so pictures made or freed inside Frame do not
        // disturb the tally.
        const int before = EfMsgTexIdsInUse();
        MenuMessageDraw(13, at, 1.0f);
        if (EfMsgTexIdsInUse() > before) ++made;
        Frame();
    }
    EXPECT_EQ(made, 3) << "frames 0, 120 and 240";
    const std::vector<dressdraw::DrawRecord> drawn = dressdraw::DrawsOf("menu.message");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().text, FrontEndText(13));
    std::uint16_t measured = 0;
    EfMsgTextMeasure(FrontEndText(13), nullptr, TextLanguage, &measured, nullptr);
    const float width = static_cast<float>(measured + 1);  // the picture's box
    // The x of 0 passed in is not used for a centred line: a box 200 wide, for example, starts at
    // 320 - 100 = 220.
    EXPECT_FLOAT_EQ(drawn.back().x0, 320.0f - width / 2.0f) << "the tab code centres it";

    // More messages than the cache holds: the extra pictures are made, drawn and let go.
    for (int n = 0; n < MenuMessageCacheSize + 4; ++n) MenuMessageDraw(n % FrontEndTextCount, at, 1.0f);
    // 125 frames outlast the 120 a cached picture lives, so the cache should be empty again and
    // the number in use back at the base line.
    for (int frame = 0; frame < 125; ++frame) Frame();
    EXPECT_EQ(EfMsgTexIdsInUse(), live) << "no picture is kept past its life";
    for (int entry = 0; entry < MenuMessageCacheSize; ++entry) EXPECT_EQ(MenuMessageCached(entry), -1);
    // Numbers just outside the table, -1 and the count itself, give an empty text, not a null
    // pointer.
    EXPECT_STREQ(FrontEndText(-1), "");
    EXPECT_STREQ(FrontEndText(FrontEndTextCount), "");
}

} // namespace
} // namespace frontendmoduletest
