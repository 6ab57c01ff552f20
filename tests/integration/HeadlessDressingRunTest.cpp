// Headless runs of the real start-up, mode machine and in-game state machine on the
// sample resource tree: a stage opens with its title card and mission text, is paused,
// resumed and quit from the pause menu; a story step opens its stage with a mini event
// that hands the lead its attachments;
// a long played stage keeps no record of its draws unless a test asks for one.
#include <gtest/gtest.h>

#include "graphics/kw/KwBatch.h"
#include "src/FrontEnd.h"
#include "src/Kwutil/KwController.h"
#include "platform/input/Controllers.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestStageRows.h"

#include <cstring>
#include <functional>
#include <string>

namespace dressingrun {

struct DressingStage {
    static inline int frames = 0;
    // As a stage module's start does: its music waits while a story event opens the stage.
    static void Start() { BgmPlayOrDefer("advsng_1.adx"); }
    static void End() {}
    static std::int32_t Exec() {
        ++frames;
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'T', 'G', 'D', 'R', 'E', 'S', 'S'}, 0, Start, End, Exec};
};

class HeadlessDressingRun : public ::testing::Test {
protected:
    void SetUp() override {
        DressingStage::frames = 0;
        ModuleRegister(testrows::kStageRow, &DressingStage::record);
        FrontEndRegister();
        odytest::BarePlayerConnect();  // the stage's character loads make bare players
        GameMode = 0;
        GameState = 0;  // a fresh program has not played: waits for play must not see an earlier test's
        GameEndLatch = 0;
        DemoMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = 0;
        NextMode = 0;
        BgmDeferredName[0] = '\0';
        dressdraw::DrawLogClear();
    }
    static bool MusicIs(const char* name) {
        return MusicWork && MusicWork->musicName && std::strcmp(MusicWork->musicName, name) == 0;
    }
    void TearDown() override {
        ModuleUnregister(testrows::kStageRow);
        ModuleUnregister("stg03");  // the runs that need a real stage's card or story step
        StoryReset();
    }
    // A frame with player 1's buttons newly pressed. No input device serves a headless
    // run, so the frame's controller read is left out: the mode machine runs on the
    // port record as the reader would have filled it.
    static void InputFrame(std::uint32_t buttons) {
        KwControllerRecord* record = kwGetControllerRecord(0);
        record->support = 0x001F07FE;
        record->previous = record->held;
        record->held = buttons;
        record->notHeld = ~buttons;
        record->pressed = buttons;
        EXPECT_EQ(GameModeStep(), 0);
        GameFrameCount += static_cast<std::uint32_t>(LogicUpdateCount);
        MemDeferredRelease(0);
    }
    // Runs frames until done() (true) or the limit (false).
    static bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            EXPECT_EQ(GameRunFrame(), 0);
            if (done()) return true;
        }
        return false;
    }
    static void Tap(std::uint32_t buttons) {
        InputFrame(buttons);
        GameRunFrame();
    }
};

TEST_F(HeadlessDressingRun, StageOpensWithItsCardAndMissionTextAndIsPausedResumedAndQuit) {
    odytest::DrawRecording recording;
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    GameStartup();
    TextLanguage = 1;
    // Only the game's own stages have a title card: this run alone plays a real
    // stage's row, given back at the end.
    ModuleRegister("stg03", &DressingStage::record);
    FrontEndQueueStage(3, 0, false);
    ASSERT_TRUE(RunUntil([] { return TitleCardTask != nullptr; }, 2000));
    EXPECT_EQ(GameState, StateTitleCard);
    // The card's pictures come from the sample tree's "stg_title03" and "MISSIONTEX_TK" packs.
    ASSERT_NE(TitleCardList, nullptr);
    ASSERT_EQ(TitleCardList->count, 1u);
    EXPECT_NE(TitleCardList->textures[0].memEntry, nullptr);
    EXPECT_NE(TitleMissionList1.textures[4].memEntry, nullptr);
    ASSERT_TRUE(RunUntil([] { return !dressdraw::DrawsOf("mission.text").empty(); }, 400));
    EXPECT_EQ(dressdraw::DrawsOf("mission.text").back().text, "Stage 3, mission 1");
    EXPECT_FALSE(dressdraw::DrawsOf("title.lineB").empty());
    ASSERT_TRUE(RunUntil([] { return GameState == StatePlay && !TitleCardTask; }, 1000));
    EXPECT_TRUE(MusicIs("advsng_1.adx")) << "no story opening: the stage music is set at once";
    EXPECT_EQ(BgmDeferredName[0], '\0');
    const int played = DressingStage::frames;

    Tap(PadStart);
    ASSERT_EQ(GameState, StatePause);
    dressdraw::DrawLogClear();
    GameRunFrame();
    EXPECT_EQ(dressdraw::DrawsOf("pause.item").size(), 6u);
    const int pausedAt = DressingStage::frames;
    GameRunFrame();
    EXPECT_EQ(DressingStage::frames, pausedAt); // play holds while paused
    Tap(PadStart);
    EXPECT_EQ(GameState, StatePlay);
    GameRunFrame();
    EXPECT_GT(DressingStage::frames, played);

    // Quit: the last item, "Yes", A.
    Tap(PadStart);
    ASSERT_EQ(GameState, StatePause);
    for (int i = 0; i < 5; ++i) Tap(PadDown);
    EXPECT_EQ(PauseCursorPos, 5);
    Tap(PadA);
    ASSERT_EQ(PauseQuitQuestion, 1u);
    Tap(PadLeft);
    Tap(PadA);
    EXPECT_TRUE(RunUntil([] { return GameMode == ModeFrontEnd; }, 2000));
    GameShutdown();
}

TEST_F(HeadlessDressingRun, StoryStepOpensItsStageWithAMiniEvent) {
    odytest::DrawRecording recording;
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    GameStartup();
    TextLanguage = 1;
    StoryStart(1);
    StoryStep = 12; // the hero on stage 3, opened by mini event 8
    // The story names a real stage: this run alone plays its row, given back below.
    ModuleRegister("stg03", &DressingStage::record);
    GameMode = ModeStory;
    ASSERT_TRUE(RunUntil([] { return MiniEventRunning == 1; }, 3000));
    EXPECT_EQ(StageNumber, 3);
    EXPECT_EQ(MiniEvent.event, 8);
    EXPECT_TRUE(MiniEvent.cameraLoaded);
    EXPECT_EQ(StoryStepAdvanced, 0);
    // The lead holds the event's attachments (a turning and a still cube) while it runs.
    ASSERT_NE(PlayerCharacterWorks[0], nullptr);
    EXPECT_EQ(PlayerCharacterWorks[0]->miniEventParts, &MiniEvent.parts[0]);
    EXPECT_NE(MiniEvent.parts[0].entries[0].motion, nullptr);
    EXPECT_NE(MiniEvent.parts[0].entries[2].model, nullptr);
    // The stage's music waits for the opening, whose "-" cue starts it.
    EXPECT_STREQ(BgmDeferredName, "advsng_1.adx");
    EXPECT_FALSE(MusicIs("advsng_1.adx"));
    ASSERT_TRUE(RunUntil([] { return MiniEvent.finished; }, 400));
    EXPECT_EQ(PlayerCharacterWorks[0]->miniEventParts, nullptr) << "given back";
    EXPECT_TRUE(MusicIs("advsng_1.adx"));
    const auto subtitles = dressdraw::DrawsOf("subtitle");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0].text, "The ruins lie ahead.");
    EXPECT_TRUE(RunUntil([] { return GameState == StatePlay; }, 400));
    // Stage play ends as the mode machine ends it: its tasks go before the next
    // stage's set-up (in a later test) starts from empty task lists.
    StageExit();
    ModeCleanup();
    GameShutdown();
}

TEST_F(HeadlessDressingRun, LongPlayedStageRecordsNoDrawUnlessATestAsks) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    GameStartup();
    TextLanguage = 1;
    FrontEndQueueStage(testrows::kStage, 0, false);
    // The title card, the mission window and then play, with the HUD over it.
    ASSERT_TRUE(RunUntil([] { return GameMode == ModeStagePlay && GameState == StatePlay && !TitleCardTask; }, 3000));
    EXPECT_FALSE(RunUntil([] { return GameState != StatePlay; }, 3000));
    EXPECT_TRUE(huddraw::DrawLog.empty());
    EXPECT_EQ(huddraw::DrawLog.capacity(), 0u);
    EXPECT_TRUE(dressdraw::DrawLog().empty());
    EXPECT_EQ(dressdraw::DrawLog().capacity(), 0u);
    EXPECT_TRUE(dressdraw::ArchivesAsked().empty());
    // Without a device the frame end still sets the vertex batch back.
    EXPECT_EQ(kwBatch.writeOffset, 0u);

    {
        // The same callers record once the test asks, until it stops.
        odytest::DrawRecording recording;
        GameRunFrame();
        EXPECT_FALSE(huddraw::DrawLog.empty());
        Tap(PadStart);
        ASSERT_EQ(GameState, StatePause);
        dressdraw::DrawLogClear();
        GameRunFrame();
        EXPECT_EQ(dressdraw::DrawsOf("pause.item").size(), 6u);
    }
    EXPECT_EQ(huddraw::DrawLog.capacity(), 0u);
    EXPECT_EQ(dressdraw::DrawLog().capacity(), 0u);
    GameShutdown();
}

} // namespace dressingrun
