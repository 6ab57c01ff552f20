// The game's sound through the real start-up and stage flow, headless: a stage start
// installs the stage's sound banks and starts the stage music; the pause entry of a
// save message pauses and resumes it; leaving stage play frees the music task.
#include <gtest/gtest.h>

#include "platform/sound/StreamSoundSystem.h"
#include "src/FrontEnd.h"
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameSeams.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Module.h"
#include "src/main_gc/StageSeams.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"
#include "tests/platform/sound/SoundTestUtil.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace stagesoundtest {

// The stage's own effects (table 5), in cue sheet 5 of the sample stage bank.
const SeDescriptor StageRows[] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}};
const SeTable StageTable = {3, StageRows};

struct SoundStage {
    static inline int requestAt = -1;
    static inline int frames = 0;
    // As a stage module's start does: its own bank and table, and its music's name.
    static void Start() {
        SeBankLoad("se_ac_sample.mlt", &StageTable);
        BgmSetName("advsng_1.adx");
    }
    static void End() {}
    static std::int32_t Exec() {
        if (++frames == requestAt) StageEndRequest = EndGameOver;
        return 0;
    }
    static inline ModuleRecord record = {{'S', 'N', 'D', 'T', 'E', 'S', 'T', ' '}, 0, Start, End, Exec};
};

class StageSound : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path sample = odytest::SampleRoot() / "resource" / "gd_PC";
        const std::filesystem::path gd = dir.path() / "resource" / "gd_PC";
        std::filesystem::create_directories(gd / "MLT" / "se_ac_sample");
        std::filesystem::create_directories(gd / "ADX");
        std::filesystem::copy(sample / "MLT" / "se_ac_sample", gd / "MLT" / "se_ac_sample");
        std::filesystem::copy_file(sample / "ADX" / "advsng_1.adx", gd / "ADX" / "advsng_1.adx");
        cwd = std::make_unique<odytest::ScopedCwd>(dir.path());
        ModuleRegister("stg03", &SoundStage::record);
        FrontEndRegister();
        SoundStage::requestAt = -1;
        SoundStage::frames = 0;
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        NextMode = 0;
        StreamSoundSystem::GetInstance()->Init();
    }
    void TearDown() override {
        StreamSoundSystem::GetInstance()->Finish();
        ModuleUnregister("stg03");
        cwd.reset();
    }
    // Game frames (each with 10 ms of sound output) until `done`; false when it never came.
    static bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
        return soundtest::PumpUntil(done, [] { EXPECT_EQ(GameRunFrame(), 0); }, limit);
    }
    static bool MusicIs(const char* name) {
        return MusicWork && MusicWork->musicName && std::strcmp(MusicWork->musicName, name) == 0;
    }

    soundtest::ManualKit kit;
    odytest::TempDir dir;
    std::unique_ptr<odytest::ScopedCwd> cwd;
};

TEST_F(StageSound, StageStartLoadsTheBanksAndStartsTheStageMusic) {
    GameStartup();
    ASSERT_NE(SeWorkData, nullptr);
    FrontEndQueueStage(3, 0, false);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay && GameState == StateFadeIn; }));

    // The stage bank: system and common tables from the stage set-up, the stage's own
    // table and the common tables 4 and 7 from the module's bank load.
    EXPECT_EQ(SeWorkData->tables[0], &SeSystemTable0);
    EXPECT_EQ(SeWorkData->tables[1], &SeCommonTable1);
    EXPECT_EQ(SeWorkData->tables[4], &SeCommonTable4);
    EXPECT_EQ(SeWorkData->tables[5], &StageTable);
    EXPECT_EQ(SeWorkData->tables[7], &SeCommonTable7);
    ASSERT_NE(SoundCueManagerInstance, nullptr);
    EXPECT_NE(SoundCueManagerInstance->cueSheets[5].data, nullptr);
    EXPECT_GE(SeRequest(0x0001, nullptr, 0, 0), 0) << "a stage effect plays";

    // The stage start asked for the stage music: it starts after the short delay.
    ASSERT_NE(BgmTask, nullptr);
    EXPECT_TRUE(MusicIs("advsng_1.adx"));
    EXPECT_EQ(MusicWork->state, 0);
    EXPECT_GT(MusicWork->countdown, 0) << "the start waits out the delay of a music request";
    ASSERT_TRUE(FramesUntil([] { return BgmStatus() == 3; }));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }));

    // A save notice holds the game: the pause sound plays alone, the music pauses;
    // closing the message resumes it.
    SaveNoticeOpen();
    EXPECT_TRUE(SoundPaused);
    EXPECT_EQ(MusicWork->state, 4);
    EXPECT_GE(SeFindSlot(nullptr, 0x8002), 0);
    EXPECT_EQ(SeRequest(0x0001, nullptr, 0, 0), -1) << "only the pause sounds play while paused";
    SaveMessageClose();
    EXPECT_FALSE(SoundPaused);
    EXPECT_EQ(MusicWork->state, 1);
    EXPECT_EQ(GameState, StatePlay);

    // Game over: the teardown stops the effects and leaving stage play frees the music
    // (the front end makes its own music task when it opens).
    SoundStage::requestAt = SoundStage::frames + 5;
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeToFrontEnd; }));
    EXPECT_EQ(BgmTask, nullptr);
    EXPECT_EQ(MusicWork, nullptr);
    for (const SeSlot& slot : SeWorkData->slots) EXPECT_EQ(slot.id, -1);
    EXPECT_FALSE(SoundPaused);

    GameShutdown();
    EXPECT_EQ(SeWorkData, nullptr);
    EXPECT_EQ(VoiceLanguageLoaded, -1);
}

} // namespace stagesoundtest
