// The real start-up, per-frame function, mode machine and in-game state machine run
// headless through the sample stage module (tests/support/SampleStage.h, registered
// for the row kept for tests) entered from the front end or straight from start-up. The
// stage can show the sample tree's turning arm, posed by a motion controller and
// drawn every frame, and a ball that comes to rest on the sample library's land.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/FrontEndInternal.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/FogTask.h"
#include "src/Text/MsgFile.h"
#include "src/main_gc/Game.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Misc.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/task/Task.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace headlesstest {

using samplestage::ArmObject;
using samplestage::LandBall;
using RunStage = samplestage::Stage;

class HeadlessStageRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
        RunStage::Reset();
        samplestage::Register();
        FrontEndRegister();
        // The stage runs without characters (whatever an earlier test of this
        // process connected): its ball stands in for the first player.
        PlayerHooks = PlayerHookTable{};
        // A fresh program: the front end has not been seen yet.
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = 0;
        NextMode = 0;
    }
    void TearDown() override { samplestage::Unregister(); }

    // Runs frames until the front end is open again after stage play; the modes seen.
    std::vector<int> RunUntilBackAtFrontEnd(int limit) {
        std::vector<int> modes{GameMode};
        framesIn.clear();
        bool played = false;
        for (int frame = 0; frame < limit; ++frame) {
            EXPECT_EQ(GameRunFrame(), 0);
            ++framesIn[GameMode];
            if (GameMode != modes.back()) modes.push_back(GameMode);
            if (GameMode == ModeStagePlay || GameMode == ModeDemoPlay) played = true;
            if (played && GameMode == ModeFrontEnd) break;
        }
        return modes;
    }

    odytest::TempDir dir;
    std::map<int, int> framesIn;  // frames that ended in each mode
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
    dir.write("resource/gd_PC/demo02.bin", std::string(image.begin(), image.end()));
    odytest::ScopedCwd cwd(dir.path());

    GameStartup();
    FrontEndQueueStage(samplestage::kSampleStageNumber, 0, true);
    const std::vector<int> modes = RunUntilBackAtFrontEnd(2000);
    GameShutdown();

    // Back from the demo the advertisement rotation shows the maker logos first
    // (two logos of 30 + 120 + 30 frames each) and then the front end again.
    EXPECT_EQ(modes, (std::vector<int>{0, 2, 13, 14, 9, 10, 2, 13, 21, 22, 13, 14}));
    EXPECT_GE(framesIn[ModeOtherPrint], 360);
    EXPECT_LT(framesIn[ModeOtherPrint], 380);
    EXPECT_EQ(OtherPrintDone, 1u);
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
    // The pools reach the library: its two work buffers, the motion code's
    // morph buffer, the chunk drawing's shared vertex buffer, the matrix
    // stack (at its bottom between frames) and the state block.
    EXPECT_EQ(kwWorkBuffer1(), GamePools[0]);
    EXPECT_EQ(kwWorkBuffer2(), GamePools[1]);
    EXPECT_EQ(static_cast<void*>(kwMorphBuffer()), GamePools[2]);
    EXPECT_EQ(kwMorphBufferBytes(), GamePoolSizes[2]);
    EXPECT_EQ(static_cast<void*>(kwChunkVertexBuffer()), GamePools[3]);
    EXPECT_EQ(kwChunkVertexBufferCount(), GamePoolSizes[3] / sizeof(KwChunkVertex));
    EXPECT_EQ(static_cast<void*>(kwGetCurrentMatrix()), GamePools[4]);
    EXPECT_EQ(kwStateBlock().block, GamePools[5]);
    EXPECT_EQ(kwStateBlock().count, 4);
    // Every scene-defaults reset hands the work buffers over again.
    kwSetWorkBuffer1(nullptr);
    kwSetWorkBuffer2(nullptr);
    SceneDefaultsReset();
    EXPECT_EQ(kwWorkBuffer1(), GamePools[0]);
    EXPECT_EQ(kwWorkBuffer2(), GamePools[1]);
    const auto* stackPool = static_cast<const std::uint8_t*>(GamePools[4]);
    const void* vertexPool = GamePools[3];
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
    EXPECT_FALSE(kwGraphicsLibraryStarted());
    // The library let go of every pool before it was freed.
    EXPECT_EQ(kwWorkBuffer1(), nullptr);
    EXPECT_EQ(kwWorkBuffer2(), nullptr);
    EXPECT_EQ(kwMorphBuffer(), nullptr);
    EXPECT_NE(static_cast<const void*>(kwChunkVertexBuffer()), vertexPool);
    const auto* top = reinterpret_cast<const std::uint8_t*>(kwGetCurrentMatrix());
    EXPECT_TRUE(top < stackPool || top >= stackPool + 1536);
    EXPECT_EQ(kwStateBlock().block, nullptr);
}

TEST_F(HeadlessStageRun, StartUpLightingReachesTheLibraryLightsAgainAfterARestart) {
    odytest::ScopedCwd cwd(dir.path());
    for (int run = 0; run < 2; ++run) {
        GameStartup();
        // The light calls write the records the library start made, not spare ones.
        ASSERT_TRUE(kwGraphicsLibraryStarted()) << run;
        KwLightRecord* light0 = kwLightTable().records[0];
        ASSERT_EQ(light0, kwGraphicsLibraryLight(0)) << run;
        const float* position = light0->f + KwLightRecord::kPosition;
        EXPECT_FLOAT_EQ(position[0], 0.0f);
        EXPECT_FLOAT_EQ(position[1], -kwLightTable().distanceScale);
        EXPECT_FLOAT_EQ(position[2], 0.0f);
        const float* colour = light0->f + KwLightRecord::kColour;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], 1.0f) << run << " " << i;
        EXPECT_EQ(kwLightTable().mask & 1u, 1u);
        GameShutdown();
        EXPECT_FALSE(kwGraphicsLibraryStarted()) << run;
    }
}

TEST_F(HeadlessStageRun, GameOverInTheTestStageReturnsToTheFrontEnd) {
    odytest::ScopedCwd cwd(dir.path());
    RunStage::requestAt = 100;
    RunStage::requestValue = EndGameOver;

    GameStartup();
    FrontEndQueueStage(samplestage::kSampleStageNumber, 0, false);
    const std::vector<int> modes = RunUntilBackAtFrontEnd(2000);
    EXPECT_EQ(StageNumber, samplestage::kSampleStageNumber);
    ASSERT_TRUE(std::any_of(std::begin(TaskLevelHeads), std::end(TaskLevelHeads), [](Task* t) { return t; }))
        << "the front end's tasks run";
    GameShutdown();
    for (Task* head : TaskLevelHeads) EXPECT_EQ(head, nullptr) << "shut-down ends every task";

    EXPECT_EQ(modes, (std::vector<int>{0, 2, 13, 14, 4, 5, 2, 13, 14}));
    EXPECT_EQ(RunStage::starts, 1);
    EXPECT_EQ(RunStage::ends, 1);
    EXPECT_GE(RunStage::frames, 100);
    EXPECT_EQ(GameState, StateLoad);
    EXPECT_FALSE(GameStarted());
}

// The headless stage control: from start-up straight into the stage, as the front
// end leaves for it, with no front-end frame on the way.
TEST_F(HeadlessStageRun, StageChosenAtStartUpIsEnteredByTheFirstFrame) {
    odytest::ScopedCwd cwd(dir.path());
    StageNumber = 0;
    PlayerCharacter[0] = 5;
    DemoMode = 1;
    RunStage::requestAt = 30;
    RunStage::requestValue = EndGameOver;
    GameStartup();
    GameEnterStageAtStartup(samplestage::kSampleStageNumber);
    EXPECT_EQ(StageNumber, samplestage::kSampleStageNumber);
    EXPECT_EQ(PlayerCharacter[0], 0);
    EXPECT_EQ(DemoMode, 0);
    const std::vector<int> modes = RunUntilBackAtFrontEnd(2000);
    GameShutdown();

    EXPECT_EQ(modes, (std::vector<int>{ModeEnterStage, ModeStagePlay, 2, 13, 14}));
    EXPECT_EQ(RunStage::starts, 1);
    EXPECT_EQ(RunStage::ends, 1);
    EXPECT_GE(RunStage::frames, 30);
}

TEST_F(HeadlessStageRun, TestStageDrawsItsTurningArmPosedByTheMotionControllerEveryFrame) {
    ArmObject::file = std::filesystem::absolute(odytest::SampleRoot() / "resource/gd_PC/SAMPLE_ARM.BIN");
    odytest::ScopedCwd cwd(dir.path());
    RunStage::showArm = true;
    samplestage::KeepRecords = true;
    RunStage::requestAt = 100;
    RunStage::requestValue = EndGameOver;

    GameStartup();
    FrontEndQueueStage(samplestage::kSampleStageNumber, 0, false);
    RunUntilBackAtFrontEnd(2000);
    GameShutdown();

    ASSERT_GE(RunStage::frames, 100);
    const auto& drawn = ArmObject::drawn;
    ASSERT_GE(drawn.size(), 90u);
    EXPECT_EQ(ArmObject::tree, nullptr);  // freed with the stage
    // The controller's frame moved on by half a frame per update and wrapped at 60;
    // every draw placed the arm where the motion turns it at that frame.
    const float keys[4] = {0.0f, 21845.0f, 43690.0f, 65536.0f};
    int advanced = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const float f = drawn[i].frame;
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 60.0f);
        if (i > 0 && f != drawn[i - 1].frame) ++advanced;
        const int k = static_cast<int>(f / 20.0f);
        const Angle turn = static_cast<Angle>(keys[k] + (keys[k + 1] - keys[k]) * (f - 20.0f * k) / 20.0f);
        KwMatrix m;
        kwMakeRotationZMatrix(&m, turn);
        const KwVector reach{12.0f, 0.0f, 0.0f};
        KwVector expected{};
        kwTransformPoint(&m, &expected, &reach, 1);
        EXPECT_NEAR(drawn[i].arm.x, expected.x, 0.05f) << "frame " << f;
        EXPECT_NEAR(drawn[i].arm.y, expected.y, 0.05f) << "frame " << f;
        EXPECT_NEAR(drawn[i].arm.z, 0.0f, 1e-4f) << "frame " << f;
    }
    EXPECT_GE(advanced, static_cast<int>(drawn.size()) - 10);
    // Half way round the arm points the other way.
    const auto opposite = std::find_if(drawn.begin(), drawn.end(), [](const auto& d) { return d.frame == 30.0f; });
    ASSERT_NE(opposite, drawn.end());
    EXPECT_NEAR(opposite->arm.x, -12.0f, 0.05f);
}

TEST_F(HeadlessStageRun, TestStageBallComesToRestOnTheBasicModelLandOfTheSampleLibrary) {
    {
        odytest::ScopedCwd sample(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
    }
    odytest::ScopedCwd cwd(dir.path());
    RunStage::onLand = true;
    samplestage::KeepRecords = true;
    RunStage::requestAt = 150;
    RunStage::requestValue = EndGameOver;
    const std::uint32_t drawnBefore = kwBasicDrawCounters().models;

    GameStartup();
    FrontEndQueueStage(samplestage::kSampleStageNumber, 0, false);
    RunUntilBackAtFrontEnd(2000);
    GameShutdown();
    DataDllRelease();

    // The stage's land is the library's table, its floor a basic model; the
    // play frame's land build made its triangles and the land was drawn.
    EXPECT_TRUE(RunStage::landStarted);
    EXPECT_TRUE(LandBall::floorIsBasic);
    EXPECT_GT(kwBasicDrawCounters().models, drawnBefore);
    ASSERT_GE(LandBall::heights.size(), 140u);
    EXPECT_TRUE(LandBall::landed);
    for (float y : LandBall::heights) ASSERT_GE(y, -0.001f);
    EXPECT_LT(LandBall::heights.back(), 0.2f);
    EXPECT_EQ(LandManagerTask, nullptr);  // ended with the stage
}

TEST_F(HeadlessStageRun, TheSampleStageFogLightsAndHintTextsReachTheirServices) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    RunStage::requestAt = 60;
    RunStage::requestValue = EndGameOver;
    GameStartup();
    // The hint texts follow the language, whatever an earlier run left it at.
    TextLanguage = 0;
    GameEnterStageAtStartup(samplestage::kSampleStageNumber);
    for (int frame = 0; frame < 1000 && RunStage::frames < 10; ++frame) ASSERT_EQ(GameRunFrame(), 0);
    ASSERT_GE(RunStage::frames, 10);
    // The fog worker applied the stage's fog file to the library's settings.
    EXPECT_EQ(kwFogSettings().farZ, 1234.75f);
    EXPECT_EQ(kwFogSettings().nearZ, 200.0f);
    EXPECT_EQ(kwFogSettings().enable, 1);
    EXPECT_EQ(kwFogSettings().colour & 0xFFFFFFu, 0x406080u);
    EXPECT_FLOAT_EQ(LightTable[5].intensity, 0.8f);
    EXPECT_EQ(LightTableEx[1].flags, 1u) << "from the companion file";
    EXPECT_EQ(HintTextCount, 1) << "Japanese texts";
    EXPECT_STREQ(MsgTableText(HintTextTable, 0), "J HINT");
    RunUntilBackAtFrontEnd(2000);
    GameShutdown();
    EXPECT_EQ(HintTextTable, nullptr);
    EXPECT_EQ(FogManagerTask, nullptr);
}

} // namespace headlesstest
