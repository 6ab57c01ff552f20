// A stage run headless through the real start-up, mode machine and play frame
// reaches its goal, shows its tallies, ends, and writes a save file that a fresh
// start reads back. Played stages also show what the save file takes from the
// rest of the game: the story's step, the heard music, the debug switch of the
// play frame, the pause menu's settings flag, the placed rings that the tally
// counts and the two-player match totals written by the winner screen.
#include <gtest/gtest.h>

#include "src/FrontEnd.h"
#include "src/Kwutil/KwController.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "src/set/SetObject.h"
#include "src/sound/SoundHooks.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestStageRows.h"

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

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
            scoreAtGoal = Score;
            secondsAtGoal = PlayTime.minutes * 60 + PlayTime.seconds;
            StageClear(0);
        }
        if (frames > 90) {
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
    odytest::ScopedCwd cwd(dir.path());
    ModuleRegister(testrows::kStageRow, &GoalStage::record);
    FrontEndRegister();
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
    SaveFileName(1);
    SavePath = SaveFilePathS();
    SaveSlotSelected = 0;
    FrontEndQueueStage(testrows::kStage, 0, false);
    bool played = false;
    int frame = 0;
    for (; frame < 6000; ++frame) {
        ASSERT_EQ(GameRunFrame(), 0);
        if (GameMode == ModeStagePlay) played = true;
        if (played && GameMode == ModeFrontEnd) break;
    }
    const int record = SaveRecordOfStage(testrows::kStage, 0);
    const std::int32_t expected =
        static_cast<std::int32_t>(GoalStage::scoreAtGoal) + TimeBonusOfSeconds(GoalStage::secondsAtGoal);
    GameShutdown();
    ModuleUnregister(testrows::kStageRow);

    EXPECT_LT(frame, 6000) << "the stage did not end";
    EXPECT_TRUE(GoalStage::tallySeen);
    EXPECT_EQ(GoalStage::ends, 1);
    EXPECT_GT(GoalStage::scoreAtGoal, 0u);
    ASSERT_GE(record, 0);
    EXPECT_TRUE(std::filesystem::exists("resource/gd_PC/SAVEDATA/TAVIK2B__S01"));

    // A fresh start reads the file back.
    SaveBlockReset();
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].score, 0);
    SaveFileName(1);
    SavePath = SaveFilePathS();
    SaveSlotSelected = 0;
    ASSERT_EQ(SaveBlockApply(0), 1);
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].score, expected);
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].rings, 30);
    EXPECT_GT(SaveBlockLive.stages[record].grade[0], 0);
    SaveSlotSelected = -1;
}

// ---- played stages and the bytes they save ---------------------------------------------------

// The stage module on the test row for the played runs: each test says what happens at the
// start, on each frame of play and at the end.
struct PlayedStage {
    static inline std::function<void()> onStart;
    static inline std::function<void(int)> onPlayFrame; // frames of play, from 1
    static inline int playFrames = 0;
    static inline int ends = 0;
    static inline SetFile* setFile = nullptr;
    static void Start() {
        if (onStart) onStart();
    }
    static void End() {
        ++ends;
        SetObjectKill();
        SetFileFree(setFile);
        setFile = nullptr;
    }
    static std::int32_t Exec() {
        if (GameState == StatePlay && !MiniEventRunning && onPlayFrame) onPlayFrame(++playFrames);
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'T', 'G', 'P', 'L', 'A', 'Y', ' '}, 0, Start, End, Exec};
};

// The sample stage's set files with rows of the ring classes: five rings and an item
// box of ten rings are placed.
void PlayedRingRowInit(Task* task) { task->exec = EmptyFunc; }
const ObjectListRow PlayedRows[] = {
    {TaskWithWork, 2, 0x10, 0, PlayedRingRowInit, "RING   "},
    {TaskWithWork, 2, 0x00, 0, PlayedRingRowInit, "SPRA   "},
    {TaskWithWork, 2, 0x30, 0, PlayedRingRowInit, "ITEMBOX"},
    {TaskWithWork, 2, 0x04, 0, PlayedRingRowInit, "FAR    "},
};
const ObjectList PlayedList{4, PlayedRows};

// The sound test's list as far as these runs need it: the stage music is entry 12.
const char* const PlayedMusicList[] = {"m00.adx", "m01.adx", "m02.adx", "m03.adx", "m04.adx",
                                       "m05.adx", "m06.adx", "m07.adx", "m08.adx", "m09.adx",
                                       "m10.adx", "m11.adx", "ADVSNG_5.ADX"};
constexpr int PlayedMusicIndex = 12;

class PlayedStageSave : public ::testing::Test {
protected:
    void SetUp() override {
        PlayedStage::onStart = nullptr;
        PlayedStage::onPlayFrame = nullptr;
        PlayedStage::playFrames = PlayedStage::ends = 0;
        ModuleRegister(testrows::kStageRow, &PlayedStage::record);
        FrontEndRegister();
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = 0;
        NextMode = 0;
        MissionNumber = 0;
        TwoPlayerMode = 0;
        DebugSwitch = 0;
        DebugCompleteSwitch = 0;
        BgmMusicFileList = PlayedMusicList;
        BgmMusicFileCount = static_cast<int>(std::size(PlayedMusicList));
        savePath_ = (dir_.path() / "TAVIK2B__S01").string();
    }
    void TearDown() override {
        ModuleUnregister(testrows::kStageRow);
        ModuleUnregister("stg03");  // the story run's stage
        StoryReset();
        BgmMusicFileList = nullptr;
        BgmMusicFileCount = 0;
        TwoPlayerMode = 0;
        PlayerCharacter[1] = 0;
        DebugSwitch = 0;
        DebugCompleteSwitch = 0;
        DebugDisplaySwitch1 = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        TwoPlayerMatchWins[0] = TwoPlayerMatchWins[1] = 0;
        SaveSlotSelected = -1;
        SavePath = SaveFilePathS();
    }

    // The game started on the sample tree with a new block saved to this test's file.
    void StartGame() {
        GameStartup();
        SaveBlockNew();
        SavePath = savePath_.c_str();
        SaveSlotSelected = 0;
    }
    // Frames until the stage module has ended; false at the limit.
    static bool PlayUntilTheStageEnds(int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            EXPECT_EQ(GameRunFrame(), 0);
            if (PlayedStage::ends > 0) return true;
        }
        return false;
    }
    // One frame whose player 1 buttons are newly pressed. No input device serves a
    // headless run, so the mode machine runs on the port record as the reader fills it.
    static void Tap(std::uint32_t buttons) {
        KwControllerRecord* record = kwGetControllerRecord(0);
        record->support = 0x001F07FE;
        record->previous = record->held;
        record->held = buttons;
        record->notHeld = ~buttons;
        record->pressed = buttons;
        EXPECT_EQ(GameModeStep(), 0);
        GameFrameCount += static_cast<std::uint32_t>(LogicUpdateCount);
        MemDeferredRelease(0);
        GameRunFrame();
    }
    // The save block as the file holds it.
    std::vector<std::uint8_t> SavedBlock() const {
        const std::string file = odytest::ReadFileBytes(savePath_);
        if (file.size() != 24576) return {};
        return {file.begin() + 10304, file.begin() + 10304 + static_cast<std::ptrdiff_t>(SaveBlockSize)};
    }
    static bool HeardBit(const std::vector<std::uint8_t>& block, int music) {
        return (block[SaveOffset::PersistentState + HeardMusicOffset + (music >> 3)] >> (music & 7)) & 1;
    }

    odytest::TempDir dir_;
    std::string savePath_;
};

TEST_F(PlayedStageSave, StoryStageSavesItsStepTheMusicHeardAndTheRankOfItsPlacedRings) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    PlayedStage::onStart = [] {
        BgmSetName("advsng_5.adx");
        PlayedStage::setFile = SetFileLoad("set0001", 2048);
        SetObjectInit(&PlayedList, PlayedStage::setFile);
    };
    bool settingsSaved = false;
    std::vector<std::uint8_t> pausedSave;
    int savedStatus = -9;
    PlayedStage::onPlayFrame = [&](int frame) {
        if (frame == 10) RingsAdd(0, 10); // ten of the fifteen placed rings
        if (frame == 200) StageClear(0);
    };
    StartGame();
    StoryStart(1);
    StoryStep = 12; // the hero on stage 3
    // The story names a real stage: this run alone plays its row, given back at the teardown.
    ModuleRegister("stg03", &PlayedStage::record);
    GameMode = ModeStory;
    for (int frame = 0; frame < 3000 && (PlayedStage::playFrames < 30 || PauseForbidden); ++frame) GameRunFrame();
    ASSERT_GE(PlayedStage::playFrames, 30);
    ASSERT_LT(PlayedStage::playFrames, 200);

    // Paused on the settings item (the help sub-menu's third entry): a save made while
    // the options screen is open writes at once and leaves the story progress alone.
    Tap(PadStart);
    ASSERT_EQ(GameState, StatePause);
    for (int i = 0; i < 4; ++i) Tap(PadDown);
    Tap(PadA);
    Tap(PadDown);
    Tap(PadDown);
    KwControllerRecord* record = kwGetControllerRecord(0);
    record->previous = record->held;
    record->held = record->pressed = PadA;
    record->notHeld = ~std::uint32_t{PadA};
    GameModeStep();
    if (PauseSettingsOpenFlag == 1) {
        settingsSaved = SaveGameBuild() == 1;
        savedStatus = SaveStatus;
        pausedSave = SavedBlock();
    }
    record->held = record->pressed = 0;
    record->notHeld = ~0u;
    // The options screen runs until back leaves it (its ring takes input once it
    // has faded in); the menu comes back, which Start leaves.
    for (int frame = 1; frame < 400 && GameState >= PauseStateSettings && GameState <= PauseStateSettings + 2; ++frame) {
        if (frame % 20 == 0) Tap(PadB);
        else GameRunFrame();
    }
    ASSERT_EQ(GameState, StatePause);
    Tap(PadStart);
    ASSERT_EQ(GameState, StatePlay);

    ASSERT_TRUE(PlayUntilTheStageEnds(6000)) << "the stage did not end";
    const std::int16_t ringTotal = StageRingTotal;
    const std::int8_t rank = LastRank;
    GameShutdown();

    ASSERT_TRUE(settingsSaved);
    EXPECT_EQ(savedStatus, 0) << "the direct writer, not the delayed one";
    ASSERT_EQ(pausedSave.size(), SaveBlockSize);
    EXPECT_EQ(pausedSave[SaveOffset::StoryProgress], 0);

    const std::vector<std::uint8_t> block = SavedBlock();
    ASSERT_EQ(block.size(), SaveBlockSize);
    EXPECT_EQ(block[SaveOffset::StoryProgress], 13) << "the step of the stage + 1";
    EXPECT_TRUE(HeardBit(block, PlayedMusicIndex)) << "the stage's music, by its place in the list";
    EXPECT_FALSE(HeardBit(block, PlayedMusicIndex - 1));
    // Ten of fifteen rings is no perfect tally: the rank comes from the score,
    // (10,000 time bonus + no points) / 100 = 100, rank 1 of stage 3's marks.
    EXPECT_EQ(ringTotal, 15);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(block[SaveOffset::StageRecords + SaveOffset::StageRecordSize * 3], 2) << "grade = rank + 1";
}

TEST_F(PlayedStageSave, DebugCompleteKeysOfThePlayFrameFillTheNextSave) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    PlayedStage::onPlayFrame = [](int frame) {
        if (frame == 60) StageClear(0);
    };
    StartGame();
    DebugSwitch = 1;
    FrontEndQueueStage(testrows::kStage, 0, false);
    for (int frame = 0; frame < 3000 && PlayedStage::playFrames < 30; ++frame) GameRunFrame();
    ASSERT_EQ(PlayedStage::playFrames, 30);
    Tap(PadL | PadX);
    EXPECT_EQ(DebugCompleteSwitch, 1);
    // L with A toggles the display switch the same way, on and off again.
    Tap(PadL | PadA);
    EXPECT_EQ(DebugDisplaySwitch1, 1);
    Tap(PadL | PadA);
    EXPECT_EQ(DebugDisplaySwitch1, 0);
    ASSERT_TRUE(PlayUntilTheStageEnds(6000));
    GameShutdown();

    const std::vector<std::uint8_t> block = SavedBlock();
    ASSERT_EQ(block.size(), SaveBlockSize);
    EXPECT_EQ(block[SaveOffset::EmblemCount], SaveEmblemMax);
}

TEST_F(PlayedStageSave, TwoPlayerClearShowsTheWinnerScreenAndSavesTheMatchTotals) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    bool winnerScreenAtLevel0 = false;
    int clearedAt = -1;
    PlayedStage::onPlayFrame = [&](int frame) {
        if (frame == 60) {
            StageClear(0);
            clearedAt = frame;
        }
        for (Task* t = TaskLevelHeads[0]; t;) {
            if (t->name && std::string(t->name) == "DispWinnerAndContinue") winnerScreenAtLevel0 = true;
            t = t->next == TaskLevelHeads[0] ? nullptr : t->next;
        }
    };
    GameStartup();
    // A block with 41 and 7 match wins, loaded as the file select would.
    SaveBlock earlier{};
    earlier.twoPlayerWins[0] = 41;
    earlier.twoPlayerWins[1] = 7;
    earlier.lives[0] = earlier.lives[1] = 4;
    earlier.checksum = SaveBlockChecksum(earlier);
    std::uint8_t bytes[SaveBlockSize];
    SaveBlockEncode(earlier, bytes);
    ASSERT_EQ(SaveFileWrite(0, savePath_.c_str(), bytes), 0);
    SavePath = savePath_.c_str();
    SaveSlotSelected = 0;
    ASSERT_EQ(SaveBlockApply(0), 1);
    EXPECT_EQ(TwoPlayerMatchWins[0], 41);
    TwoPlayerMode = 2; // one bout decides the match
    PlayerCharacter[1] = 1;
    FrontEndQueueStage(testrows::kStage, 0, false);
    ASSERT_TRUE(PlayUntilTheStageEnds(8000)) << "the bout did not end";
    const int boutWins = TwoPlayerBoutWins[0];
    const int playedAfterClear = PlayedStage::playFrames - clearedAt;
    GameShutdown();

    EXPECT_TRUE(winnerScreenAtLevel0);
    EXPECT_GT(playedAfterClear, 361) << "the winner screen holds the bout before it ends";
    EXPECT_EQ(boutWins, 1);
    const std::vector<std::uint8_t> block = SavedBlock();
    ASSERT_EQ(block.size(), SaveBlockSize);
    EXPECT_EQ(block[SaveOffset::TwoPlayerWins] | block[SaveOffset::TwoPlayerWins + 1] << 8, 42);
    EXPECT_EQ(block[SaveOffset::TwoPlayerWins + 2] | block[SaveOffset::TwoPlayerWins + 3] << 8, 7);
}

} // namespace
