// A stage run headless through the real start-up, mode machine and play frame
// reaches its goal, shows its tallies, ends, and writes a save file that a fresh
// start reads back.
#include <gtest/gtest.h>

#include "src/card/SaveBlock.h"
#include "src/card/SaveFile.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Module.h"
#include "src/main_gc/StageSeams.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/StageClear.h"
#include "src/score/Counters.h"
#include "src/score/ResultTally.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace {

// A stage module that plays itself: it earns rings and points, reaches the goal at a fixed frame
// and then watches for the tally. Its state is static because the module record holds plain
// functions without an object.
struct GoalStage {
    static inline int frames = 0;
    static inline int ends = 0;
    static inline std::uint32_t scoreAtGoal = 0;
    static inline int secondsAtGoal = 0;
    static inline bool tallySeen = false;
    static void Start() {}
    static void End() { ++ends; }
    static std::int32_t Exec() {
        ++frames;
        if (frames == 10) {
            RingsAdd(0, 30);
            ScoreAdd(2500);
        }
        if (frames == 90) { // the goal
            // Score and time are taken before StageClear, because the tally adds the time bonus to
            // the score. The test works out the expected total from these two values.
            scoreAtGoal = Score;
            secondsAtGoal = PlayTime.minutes * 60 + PlayTime.seconds;
            StageClear(0);
        }
        if (frames > 90) {
            // The task list is a ring, so the walk ends on coming back to the head; an empty level
            // has a null head and is skipped. The search runs on each frame after the goal because
            // the tally task need not last until the end.
            for (Task* t = TaskLevelHeads[1]; t;) {
                if (t->name && std::string(t->name) == "CalcTotalScore") tallySeen = true;
                t = t->next == TaskLevelHeads[1] ? nullptr : t->next;
            }
        }
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'T', 'G', 'G', 'O', 'A', 'L', ' '}, 0, Start, End, Exec};
};

TEST(StageEndSave, GoalEndsTheStageWithItsTalliesAndTheSaveIsReadBack) {
    odytest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
    // Declared after dir and so destroyed before it, while the directory still exists.
    odytest::ScopedCwd cwd(dir.path());
    ModuleRegister("stg03", &GoalStage::record);
    // The counters are static and outlive a run, so a repeated test must start them from zero.
    GoalStage::frames = GoalStage::ends = 0;
    GoalStage::tallySeen = false;
    GameMode = 0;
    GameEndLatch = 0;
    DemoMode = 0;
    TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
    AdvertiseCounter = AdvertiseSkip = 0;
    NextMode = 0;
    MissionNumber = 0;
    TwoPlayerMode = 0;

    GameStartup();
    SaveBlockReset();
    // The file name, the path and the selected slot are set before the stage is queued, so they
    // are in place when the stage end saves.
    SaveFileName(1);
    SavePath = SaveFilePathS();
    SaveSlotSelected = 0;
    sseam::FrontEndQueueStage(3, 0, false);
    bool played = false;
    int frame = 0;
    for (; frame < 6000; ++frame) {
        ASSERT_EQ(GameRunFrame(), 0);
        if (GameMode == ModeStagePlay) played = true;
        // The front end ends the loop only after stage play has been seen, since the mode may pass
        // through it before the stage starts.
        if (played && GameMode == ModeFrontEnd) break;
    }
    // The record number is read while the game is still up; the checks wait until after shutdown.
    const int record = SaveRecordOfStage(3, 0);
    const std::int32_t expected =
        static_cast<std::int32_t>(GoalStage::scoreAtGoal) + TimeBonusOfSeconds(GoalStage::secondsAtGoal);
    GameShutdown();
    ModuleUnregister("stg03");

    EXPECT_LT(frame, 6000) << "the stage did not end";
    EXPECT_TRUE(GoalStage::tallySeen);
    EXPECT_EQ(GoalStage::ends, 1);
    EXPECT_GT(GoalStage::scoreAtGoal, 0u);
    ASSERT_GE(record, 0);
    EXPECT_TRUE(std::filesystem::exists("resource/gd_PC/SAVEDATA/TAVIK2B__S01"));

    // A fresh start reads the file back.
    SaveBlockReset();
    // The best score must read 0 here, which proves that the values checked below come from the
    // file and not from memory left by the run.
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].score, 0);
    SaveFileName(1);
    SavePath = SaveFilePathS();
    SaveSlotSelected = 0;
    ASSERT_EQ(SaveBlockApply(0), 1);
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].score, expected);
    // The 30 rings are those added at frame 10.
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].rings, 30);
    EXPECT_GT(SaveBlockLive.stages[record].grade[0], 0);
    // The slot is a global, so it is set to -1 to keep slot 0 from staying selected for later
    // tests.
    SaveSlotSelected = -1;
}

} // namespace
