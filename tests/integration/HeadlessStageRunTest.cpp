// The real start-up, per-frame function, mode machine and in-game state machine run
// headless through a test stage module (a fixture of this test, registered for the
// "stg03" row) entered from the stand-in front end.
#include <gtest/gtest.h>

#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameSeams.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Module.h"
#include "src/main_gc/Pad.h"
#include "src/card/SaveFile.h"
#include "src/main_gc/StageSeams.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace headlesstest {

struct RunStage {
    static inline int starts = 0;
    static inline int ends = 0;
    static inline int frames = 0;
    static inline int requestAt = -1; // posts requestValue on this frame of play
    static inline std::uint16_t requestValue = 0;
    static inline bool sawRight = false;
    static void Start() {
        ++starts;
        NextStageNumber = 3;
    }
    static void End() { ++ends; }
    static std::int32_t Exec() {
        ++frames;
        if (PadStates[0].held & PadRight) sawRight = true;
        if (frames == requestAt) StageEndRequest = requestValue;
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'T', 'G', 'T', 'E', 'S', 'T', ' '}, 0, Start, End, Exec};
};

class HeadlessStageRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
        RunStage::starts = RunStage::ends = RunStage::frames = 0;
        RunStage::requestAt = -1;
        RunStage::sawRight = false;
        ModuleRegister("stg03", &RunStage::record);
        // A fresh program: the front end has not been seen yet.
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = 0;
        NextMode = 0;
    }
    void TearDown() override { ModuleUnregister("stg03"); }

    // Runs frames until the front end is open again after stage play; the modes seen.
    std::vector<int> RunUntilBackAtFrontEnd(int limit) {
        std::vector<int> modes{GameMode};
        bool played = false;
        for (int frame = 0; frame < limit; ++frame) {
            EXPECT_EQ(GameRunFrame(), 0);
            if (GameMode != modes.back()) modes.push_back(GameMode);
            if (GameMode == ModeStagePlay || GameMode == ModeDemoPlay) played = true;
            if (played && GameMode == ModeFrontEnd) break;
        }
        return modes;
    }

    odytest::TempDir dir;
};

TEST_F(HeadlessStageRun, DemoOfTheTestStageIsPlayedAndEndedByItsStartPress) {
    // The demo holds right for 150 updates, then presses Start.
    for (int i = 0; i < 200; ++i) {
        DemoRecords[i] = {};
        DemoRecords[i].held[0] = i < 150 ? std::uint32_t{PadRight} : std::uint32_t{PadStart};
        DemoRecords[i].pressed[0] = i == 150 ? std::uint32_t{PadStart} : 0u;
    }
    std::vector<std::uint8_t> image(200 * DemoFileRecordSize);
    DemoEncode(image.data(), 200);
    dir.write("resource/gd_PC/demo03.bin", std::string(image.begin(), image.end()));
    odytest::ScopedCwd cwd(dir.path());

    GameStartup();
    sseam::FrontEndQueueStage(3, 0, true);
    const std::vector<int> modes = RunUntilBackAtFrontEnd(2000);
    GameShutdown();

    // Back from the demo the advertisement rotation shows the other-print screen first
    // (not built yet: it finishes at once and returns to the front end).
    EXPECT_EQ(modes, (std::vector<int>{0, 2, 13, 14, 9, 10, 2, 13, 21, 22, 13, 14}));
    EXPECT_EQ(RunStage::starts, 1);
    EXPECT_EQ(RunStage::ends, 1);
    EXPECT_GT(RunStage::frames, 150);
    EXPECT_LT(RunStage::frames, 260);
    EXPECT_TRUE(RunStage::sawRight);
    EXPECT_EQ(DemoMode, 0);
}

TEST_F(HeadlessStageRun, StartUpMakesThePoolsAndShutDownFreesThemAfterTheSave) {
    odytest::ScopedCwd cwd(dir.path());
    GameStartup();
    EXPECT_TRUE(GameStarted());
    for (void* pool : GamePools) EXPECT_NE(pool, nullptr);
    EXPECT_NE(EffectBuffer, nullptr);
    EXPECT_EQ(LogicUpdateCount, 1);
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(GameRunFrame(), 0);
    // Each port record is linked to its extension record, whose status word the reader keeps.
    for (int port = 0; port < PadPortCount; ++port) {
        const std::uint32_t status = *reinterpret_cast<const std::uint32_t*>(PadExtension[port]);
        EXPECT_EQ(status, 0x101u) << port;
    }
    // A save still running when the loop ends does not hold the shut-down.
    SaveStatus = 1;
    GameShutdown();
    EXPECT_NE(SaveStatus, 1);
    for (void* pool : GamePools) EXPECT_EQ(pool, nullptr);
    EXPECT_EQ(EffectBuffer, nullptr);
}

TEST_F(HeadlessStageRun, GameOverInTheTestStageReturnsToTheFrontEnd) {
    odytest::ScopedCwd cwd(dir.path());
    RunStage::requestAt = 100;
    RunStage::requestValue = EndGameOver;

    GameStartup();
    sseam::FrontEndQueueStage(3, 0, false);
    const std::vector<int> modes = RunUntilBackAtFrontEnd(2000);
    EXPECT_EQ(StageNumber, 3);
    GameShutdown();

    EXPECT_EQ(modes, (std::vector<int>{0, 2, 13, 14, 4, 5, 2, 13, 14}));
    EXPECT_EQ(RunStage::starts, 1);
    EXPECT_EQ(RunStage::ends, 1);
    EXPECT_GE(RunStage::frames, 100);
    EXPECT_EQ(GameState, StateLoad);
    EXPECT_FALSE(GameStarted());
}

} // namespace headlesstest
