#include "tests/support/FlowTestSupport.h"

#include "platform/loading/Loading.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace modetest {

// The module record holds plain function pointers, which carry no object, so the result and the
// counters have to be static. All rows share them.
struct ScreenModule {
    static inline std::int32_t result = 0;
    static inline int starts = 0;
    static inline int ends = 0;
    static void Start() { ++starts; }
    static void End() { ++ends; }
    static std::int32_t Exec() { return result; }
    static inline ModuleRecord record = {{'S', 'C', 'R', 'E', 'E', 'N', ' ', ' '}, 4, Start, End, Exec};
};

const char* const ScreenRows[] = {"ADVERTISE", "EVENT", "ENDING", "EMBLEMGET", "MCWARN", "OTHERPRINT", "stg05"};

class ModeMachine : public ::testing::Test {
protected:
    void SetUp() override {
        flowtest::ResetFlow();
        for (const char* row : ScreenRows) ModuleRegister(row, &ScreenModule::record);
        ScreenModule::result = 0;
        ScreenModule::starts = ScreenModule::ends = 0;
        // Equal counts mean there is no new emblem to show, so the award screen does not cut in
        // between the modes under test.
        EmblemCountShown = 0;
        SaveBlockLive.emblemCount = 0;
    }
    void TearDown() override {
        for (const char* row : ScreenRows) ModuleUnregister(row);
        flowtest::ResetFlow();
    }
};

// The first six fields are set before the step, the last four are checked after it. expectReturn
// is the step's return value and expectEnds tells whether the module was closed.
struct ModuleResultCase {
    std::int32_t mode;
    std::int32_t result;
    std::uint32_t nextMode;
    std::int32_t returnMode;
    std::uint8_t demo;
    std::uint8_t titleReturn;
    std::int32_t expectMode;
    std::int32_t expectReturn;
    std::uint8_t expectTitleEntryKind;
    int expectEnds;
};

// Result 0 keeps the mode and the module open. In a cut scene -2 leads to mode 2 with entry kind
// 1, but with the demo flag on the step returns 1 and the kind is untouched. The front end with
// result 1 takes NextMode 4, unless a title return is asked for, which gives 13. A card warning
// ending with -2 stays in its mode and returns 1.
TEST_F(ModeMachine, ModulePerFrameResultsPickTheNextMode) {
    const ModuleResultCase cases[] = {
        // cut scene
        {8, 0, 4, 0, 0, 0, 8, 0, 9, 0},
        {8, -2, 4, 0, 0, 0, 2, 0, 1, 1},
        {8, -2, 4, 0, 1, 0, 2, 1, 9, 1},
        {8, -1, 12, 0, 0, 0, 12, 0, 9, 1},
        {8, 1, 4, 0, 0, 0, 4, 0, 9, 1},
        {8, 7, 4, 0, 0, 0, 8, 0, 9, 0}, // unknown results count as still running
        // front end
        {14, -2, 4, 0, 0, 0, 2, 0, 1, 1},
        {14, -1, 4, 0, 0, 0, 14, 0, 9, 0},
        {14, 1, 4, 0, 0, 0, 4, 0, 9, 1},
        {14, 1, 4, 0, 0, 1, 13, 0, 9, 1},
        // ending
        {16, -2, 4, 0, 0, 0, 2, 0, 1, 1},
        {16, 1, 13, 0, 0, 0, 13, 0, 9, 1},
        // emblem award
        {18, -2, 4, 13, 0, 0, 2, 0, 1, 1},
        {18, -1, 4, 5, 0, 0, 5, 0, 9, 1},
        // first card warnings
        {20, -2, 4, 0, 0, 0, 20, 1, 9, 1},
        {20, 1, 4, 0, 0, 0, 1, 0, 9, 1},
        // other print
        {22, -2, 4, 13, 0, 0, 2, 1, 9, 1},
        {22, -1, 4, 13, 0, 0, 13, 0, 9, 1},
        // second card warnings
        {24, -2, 4, 0, 0, 0, 24, 1, 9, 1},
        {24, -1, 4, 0, 0, 0, 25, 0, 9, 1},
    };
    for (const ModuleResultCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " result " << c.result);
        // Puts starts and ends back to 0, so expectEnds counts this row alone.
        SetUp();
        GameMode = c.mode;
        NextMode = c.nextMode;
        ReturnMode = c.returnMode;
        DemoMode = c.demo;
        TitleReturnRequest = c.titleReturn;
        // No row expects the step to set 9, so a 9 afterwards means the step left the entry kind
        // alone.
        TitleEntryKind = 9;
        CardWarningByte = 1;
        // Set by hand because the row starts inside a running mode, past the entry step that would
        // open the module.
        CurrentModuleRecord = &ScreenModule::record;
        ScreenModule::result = c.result;
        EXPECT_EQ(GameModeStep(), c.expectReturn);
        EXPECT_EQ(GameMode, c.expectMode);
        EXPECT_EQ(TitleEntryKind, c.expectTitleEntryKind);
        EXPECT_EQ(ScreenModule::ends, c.expectEnds);
        if (c.titleReturn && c.expectEnds) {
            EXPECT_EQ(TitleReturnRequest, 0);
        }
        if ((c.mode == 20 || c.mode == 24) && c.expectEnds) {
            EXPECT_EQ(CardWarningByte, 0);
        }
    }
}

// Modes 0, 1 and 25 share one choice: 13 when a title return is asked for, otherwise 2. Mode 2
// leads on to 13, while 3, 11, 26 and -1 stay as they are.
TEST_F(ModeMachine, StartAndTitleChoice) {
    struct Case {
        std::int32_t mode;
        std::uint8_t titleReturn;
        std::int32_t expect;
    };
    const Case cases[] = {{0, 0, 2}, {0, 1, 13}, {1, 0, 2}, {25, 1, 13}, {2, 0, 13}, {3, 0, 3}, {11, 0, 11}, {26, 0, 26},
                          {-1, 0, -1}};
    for (const Case& c : cases) {
        GameMode = c.mode;
        TitleReturnRequest = c.titleReturn;
        TitleSeen = 1;
        EXPECT_EQ(GameModeStep(), 0);
        EXPECT_EQ(GameMode, c.expect) << "mode " << c.mode;
        if (c.titleReturn) {
            EXPECT_EQ(TitleSeen, 0);
            EXPECT_EQ(TitleReturnRequest, 1); // the request stays for the front end's result
        }
    }
    // Mode 0 picks player 1's character from a pending selection.
    GameMode = 0;
    StageSelectFlag = 1;
    StageSelectCharacter = 4;
    GameModeStep();
    EXPECT_EQ(PlayerCharacter[0], 4);
}

// The counter is tested before it goes up: 3 divides by three, so the other-print screen opens and
// the counter becomes 4, while 1 opens the front end and becomes 2. The very first entry skips
// both the test and the count. NextMode starts at 99, so 99 afterwards means it was not written.
TEST_F(ModeMachine, FrontEndEntriesFollowTheAdvertisementCounter) {
    struct Case {
        std::uint8_t titleSeen;
        std::int32_t counter;
        std::int32_t directPlay;
        std::int32_t expectMode;
        std::int32_t expectCounter;
        std::uint32_t expectNext;
    };
    const Case cases[] = {
        {0, 0, 0, 14, 0, 99},  // first entry opens the front end directly
        {1, 0, 0, 21, 1, 13},  // every third entry shows the other-print screen first
        {1, 1, 0, 14, 2, 99},
        {1, 2, 0, 14, 3, 99},
        {1, 3, 0, 21, 4, 13},
        {1, 3, 1, 13, 4, 4},   // a direct-play request goes straight to stage play
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counter << " seen " << int(c.titleSeen));
        SetUp();
        GameMode = 13;
        NextMode = 99;
        TitleSeen = c.titleSeen;
        AdvertiseCounter = c.counter;
        // With this request the mode is still 13 after the step and NextMode holds 4. The counter
        // moves from 3 to 4 all the same, but the other-print screen is passed over.
        DirectPlayRequest = c.directPlay;
        GameModeStep();
        EXPECT_EQ(GameMode, c.expectMode);
        EXPECT_EQ(AdvertiseCounter, c.expectCounter);
        EXPECT_EQ(NextMode, c.expectNext);
        EXPECT_EQ(TitleSeen, 1);
        // The step that reaches mode 14 also opens its module, so Start has already run once.
        EXPECT_EQ(ScreenModule::starts, c.expectMode == 14 ? 1 : 0);
        // The other-print screen goes back through ReturnMode, so it must hold 13 for the front
        // end to be entered afterwards.
        if (c.expectMode == 21) {
            EXPECT_EQ(ReturnMode, 13);
        }
    }
}

TEST_F(ModeMachine, SaveBlockResetRequestIsConsumedOnEnteringTheFrontEnd) {
    GameMode = 13;
    SaveBlockResetRequest = 1;
    GameModeStep();
    EXPECT_EQ(SaveBlockResetRequest, 0);
    EXPECT_EQ(ProgressByte, 0xFF);
}

TEST_F(ModeMachine, ACutSceneThatIsNotBuiltMovesItsStoryOn) {
    ModuleUnregister("EVENT");
    StoryStart(4);  // the opening: one cut scene, then back to the front end
    GameMode = ModeStory;
    std::vector<int> modes{GameMode};
    // Five steps reach the front end; the bound of 8 keeps a story that never moves on from
    // looping for ever.
    for (int frame = 0; frame < 8 && GameMode != ModeEnterFrontEnd; ++frame) {
        EXPECT_EQ(GameModeStep(), 0);
        modes.push_back(GameMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{12, 7, 8, 12, 2, 13}));
    EXPECT_EQ(StoryStep, 1);
    // A built cut-scene module moves the story itself.
    ModuleRegister("EVENT", &ScreenModule::record);
    StoryStart(4);
    GameMode = ModeEnterCutScene;
    NextMode = ModeStory;
    ScreenModule::result = 1;
    GameModeStep();
    GameModeStep();
    EXPECT_EQ(GameMode, ModeStory);
    EXPECT_EQ(StoryStep, 0);
    StoryReset();
}

// A clear goes to mode 6 when the chain, the key or the two-player flag is set, and to mode 2 when
// none is. In the chain, stage 36 brings character 6 and stage 35 character 7; the key and the
// two-player bout keep character 0.
TEST_F(ModeMachine, StagePlayResultsChooseTheFlow) {
    struct Case {
        const char* name;
        std::int16_t state; // 19 gives result 1, 21 gives -1
        std::uint8_t chain, lumo, twoPlayer;
        std::uint16_t next;
        std::int32_t expectMode;
        std::int32_t expectCharacter;
    };
    const Case cases[] = {
        {"clear to the front end", 19, 0, 0, 0, 7, 2, 0},
        {"chain to section 36", 19, 1, 0, 0, 36, 6, 6},
        {"chain to section 35", 19, 1, 0, 0, 35, 6, 7},
        {"garden key", 19, 0, 1, 0, 90, 6, 0},
        {"two-player bout", 19, 0, 0, 1, 7, 6, 0},
        {"back to the front end", 21, 0, 0, 0, 5, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StageNumber = 34;
        GameMode = ModeStagePlay;
        GameState = c.state;
        ChainContinue = c.chain;
        LumoKeyTaken = c.lumo;
        TwoPlayerMode = c.twoPlayer;
        NextStageNumber = c.next;
        TitleSeen = 1;
        EXPECT_EQ(GameModeStep(), 0);
        EXPECT_EQ(GameMode, c.expectMode);
        EXPECT_EQ(PlayerCharacter[0], c.expectCharacter);
        // Going back to the front end forgets that the title was seen, so the next entry counts as
        // a first one.
        if (c.expectMode == 2) {
            EXPECT_EQ(TitleSeen, 0);
        }
    }
    // A pending stage choice wins over the chain's character, once.
    SetUp();
    StageNumber = 34;
    GameMode = ModeStagePlay;
    GameState = StateNextModule;
    ChainContinue = 1;
    NextStageNumber = 36;
    StageSelectFlag = 1;
    StageSelectCharacter = 3;
    GameModeStep();
    // The chain to 36 alone would give 6, as in the table. The choice of 3 wins, and -2 then marks
    // it as used up.
    EXPECT_EQ(PlayerCharacter[0], 3);
    EXPECT_EQ(StageSelectCharacter, -2);
}

TEST_F(ModeMachine, DemoPlayEndsBackAtTheFrontEndOrEndsTheProgram) {
    GameMode = ModeDemoPlay;
    DemoMode = 1;
    GameState = StateEndOfPlay; // result -1
    EXPECT_EQ(GameModeStep(), 0);
    EXPECT_EQ(GameMode, ModeToFrontEnd);
    // A flag left on would make a later cut scene that ends with -2 ask for the end of the
    // program.
    EXPECT_EQ(DemoMode, 0);
    EXPECT_EQ(TitleEntryKind, 0);
}

TEST_F(ModeMachine, EmblemAwardShownWhenTheCountChanged) {
    GameMode = ModeEnding;
    NextMode = 13;
    CurrentModuleRecord = &ScreenModule::record;
    ScreenModule::result = 1;
    // With both counts at 1 the step takes NextMode 13 directly.
    SaveBlockLive.emblemCount = 1; // the count shown is the block's: no change
    EmblemCountShown = 1;
    GameModeStep();
    EXPECT_EQ(GameMode, 13);
    // Front-end kind 6 in a two-player game shows the other-print screen instead.
    GameMode = ModeStagePlay;
    FrontEndKind = 6;
    TwoPlayerMode = 1;
    EmblemAwardCheck();
    EXPECT_EQ(GameMode, ModeEnterOtherPrint);
    EXPECT_EQ(ReturnMode, ModeEnterFrontEnd);
    EXPECT_EQ(OtherPrintKind, 2);
}

// The generator is seeded with 12345 before one mode change and 999 before the other. The same
// four numbers after both show that the change sets its own seed and the earlier one does not
// matter.
TEST_F(ModeMachine, EveryModeChangeReseedsTheRandomGenerator) {
    GameRandSeed(12345);
    ModeCleanup();
    int first[4];
    for (int& value : first) value = GameRand();
    GameRandSeed(999);
    GameMode = ModeEnding;
    CurrentModuleRecord = &ScreenModule::record;
    ScreenModule::result = -1;
    NextMode = 3;
    GameModeStep();
    for (int value : first) EXPECT_EQ(GameRand(), value);
}

TEST_F(ModeMachine, StageEntryArmsTheLoadingPictureAndOnlyANewEntryTurnsItsPage) {
    // The waits of the entry's loads draw the overlay, and each overlay draw with
    // the tips shown advances the page timer once: count those draws.
    LoadingHooks& hooks = GetLoadingHooks();
    // The new hook refers to the local pageDraws, so the saved one has to go back before this test
    // returns.
    const auto savedDraw = hooks.drawPicture;
    int pageDraws = 0;
    hooks.drawPicture = [&pageDraws](LoadingPicture picture, const LoadingQuad&) {
        if (picture == LoadingPicture::TipsPage) ++pageDraws;
    };

    LoadingTipsShown = 0;
    TipsTimer = 57;
    StageNumber = 5;
    GameMode = ModeEnterStage;
    GameModeStep();
    EXPECT_EQ(LoadingTipsShown, 1);
    // The number of draws depends on how long the loads wait, so the expected value is worked out
    // from the count. After 3 draws the timer started at 57 would stand at 3, taken modulo the
    // page length.
    EXPECT_EQ(TipsTimer, pageDraws % kTipsPageFrames) << "a new entry starts the page timer again";
    // The next stage follows a cleared stage, which has left play first.
    StageExit();
    ModeCleanup();

    LoadingTipsShown = 0;
    TipsTimer = 100;
    pageDraws = 0;
    GameMode = ModeNextStage;
    GameModeStep();
    EXPECT_EQ(LoadingTipsShown, 1);
    // Starting from 100, 3 draws would give 103 modulo the page length; a restart would give 3
    // instead.
    EXPECT_EQ(TipsTimer, (100 + pageDraws) % kTipsPageFrames) << "the next stage keeps the page timer";
    StageExit();
    ModeCleanup();

    hooks.drawPicture = savedDraw;
    TipsTimer = 0;
    LoadingTipsShown = 0;
}

TEST_F(ModeMachine, ProgressResetClearsTheStoryBlockAndTheProgressFlags) {
    // The marks lie at the start and far into each array, so a clear that stops early is noticed.
    PersistentState[0] = PersistentState[511] = 7;
    EventFlags[0] = EventFlags[609] = 1;
    ProgressReset();
    for (std::uint8_t b : PersistentState) ASSERT_EQ(b, 0);
    for (std::uint8_t b : EventFlags) ASSERT_EQ(b, 0);
}

// The number appears in both the folder and the file name. The last argument picks the folder:
// true gives menuButton2, false puts a K before the number.
TEST_F(ModeMachine, MenuButtonTexturePathByPrompts) {
    char path[64];
    MenuButtonTexturePath(path, sizeof path, 2, true);
    EXPECT_STREQ(path, "\\VKC\\menuButton2\\menu_button_2.png");
    MenuButtonTexturePath(path, sizeof path, 4, false);
    EXPECT_STREQ(path, "\\VKC\\menuButtonK4\\menu_button_4.png");
}

TEST_F(ModeMachine, EndLatchPassesTheFirstEndRequestOnly) {
    GameMode = ModeFirstWarnings;
    CurrentModuleRecord = &ScreenModule::record;
    ScreenModule::result = -2;
    EXPECT_EQ(GameMainFrame(), 1);
    EXPECT_EQ(GameEndLatch, 1);
    GameMode = ModeOtherPrint;
    // The result is still -2, for which the step in this mode returns 1, as the table above shows.
    // The latch set by the first request turns it into 0.
    CurrentModuleRecord = &ScreenModule::record;
    EXPECT_EQ(GameMainFrame(), 0);
}

TEST_F(ModeMachine, EnteringDemoPlayResetsTheStageTint) {
    GameMode = ModeFrontEnd;
    NextMode = ModeEnterDemo;
    CurrentModuleRecord = &ScreenModule::record;
    ScreenModule::result = 1;
    StageTintFrame = 77;
    const std::uint32_t frame = GameFrameCount;
    GameMainFrame();
    EXPECT_EQ(GameMode, ModeEnterDemo);
    // The frame that leaves the front end ends with exactly 0, not 1: the reset is not followed by
    // a count in the same frame. Counting begins with the next frame, which gives 1.
    EXPECT_EQ(StageTintFrame, 0u);
    // The overall frame count is not reset and goes up by the logic updates of the frame.
    EXPECT_EQ(GameFrameCount, frame + static_cast<std::uint32_t>(LogicUpdateCount));
    GameMainFrame(); // enters demo play: the stage timeline counts from 0
    EXPECT_EQ(GameMode, ModeDemoPlay);
    EXPECT_EQ(StageTintFrame, 1u);
}

} // namespace modetest
