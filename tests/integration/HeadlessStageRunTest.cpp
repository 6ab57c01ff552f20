// The real start-up, per-frame function, mode machine and in-game state machine run
// headless through a test stage module (a fixture of this test, registered for the
// "stg03" row) entered from the stand-in front end. The stage can show an animated
// object: the sample tree's turning arm, played by a motion controller and drawn
// through the motion drawing every frame.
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
#include "src/main_gc/GameMain.h"
#include "src/main_gc/GameMode.h"
#include "src/main_gc/GameSeams.h"
#include "src/main_gc/GameState.h"
#include "src/main_gc/Module.h"
#include "src/main_gc/Pad.h"
#include "src/card/SaveFile.h"
#include "src/land/LandTable.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/MoveWork.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/main_gc/StageSeams.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace headlesstest {

// The sample tree's turning arm as an object of the test stage: its task plays
// the arm's motion with a motion controller each update and draws the posed tree
// each frame, noting the controller's frame and where the arm cube was placed.
struct ArmObject {
    struct Drawn {
        float frame;
        KwVector arm;  // centre of the arm cube's posed vertices
    };
    static inline std::filesystem::path file;  // absolute: the run changes the folder
    static inline KwObject* tree = nullptr;
    static inline KwMotion* motion = nullptr;
    static inline MotionTableRow rows[1] = {};
    static inline MotionCtrl ctrl = {};
    static inline std::vector<Drawn> drawn;

    static void Load() {
        const std::string bytes = odytest::ReadFileBytes(file);
        std::size_t offset = 0;
        char tag[4];
        tree = static_cast<KwObject*>(kwReadChunk(bytes.data(), bytes.size(), &offset, tag));
        motion = static_cast<KwMotion*>(kwReadChunk(bytes.data(), bytes.size(), &offset, tag));
        if (!tree || !motion) return;
        rows[0] = {motion, 0, 0, -1, 0, 0.0f, 60.0f, 0.5f};  // loop over the whole turn at half speed
        InitMotionCtrl(&ctrl, rows, 1);
        if (Task* task = TaskCreate(1, Exec, "ArmObject")) task->display = Display;
    }
    static void Free() {
        kwFreeChunk(tree);
        kwFreeChunk(motion);
        tree = nullptr;
        motion = nullptr;
    }
    static void Exec(Task*) { UpdateMotionCtrl(&ctrl); }
    static void Display(Task*) {
        if (!tree) return;
        PushIdentityMatrix();
        DrawMotionCtrl(&ctrl, tree);
        kwPopMatrixStack();
        // The hub's cube is drawn first, then the arm's into the same 24 vertex records.
        KwVector sum{};
        const KwChunkVertex* v = kwChunkVertexBuffer();
        for (int i = 0; i < 24; ++i) {
            sum.x += v[i].position.x;
            sum.y += v[i].position.y;
            sum.z += v[i].position.z;
        }
        drawn.push_back({ctrl.frame, {sum.x / 24.0f, sum.y / 24.0f, sum.z / 24.0f}});
    }
};

// A ball dropped onto the sample data library's stage land (basic models),
// moved and collided with the land by its own task each update.
struct LandBall {
    static inline Task* task = nullptr;
    static inline std::vector<float> heights;
    static inline bool landed = false;
    static inline bool floorIsBasic = false;

    static void Start() {
        ASSERT_EQ(LandManagerInit(LandTableLookup(1)), 1);
        ASSERT_NE(LandCurrentTable, nullptr);
        floorIsBasic = LandCurrentTable->entries[0].object->form == KwModelForm::Basic;
        task = TaskCreateWithWork(2, "LandBall", Exec, TaskWithWork);
        ASSERT_NE(task, nullptr);
        ASSERT_NE(MoveWorkAlloc(task), nullptr);
        MoveSetGravity(task, -0.1f);
        task->work->position = {-40.0f, 20.0f, -40.0f};
    }
    static void Exec(Task* self) {
        MoveWorkStep(self);
        MoveLandCollide(self);
        heights.push_back(self->work->position.y);
        if (MoveWorkOf(self)->flags & MoveOnGround) landed = true;
    }
};

struct RunStage {
    static inline bool showArm = false;
    static inline bool onLand = false;
    static inline int starts = 0;
    static inline int ends = 0;
    static inline int frames = 0;
    static inline int requestAt = -1; // posts requestValue on this frame of play
    static inline std::uint16_t requestValue = 0;
    static inline bool sawRight = false;
    static void Start() {
        ++starts;
        NextStageNumber = 3;
        if (showArm) ArmObject::Load();
        if (onLand) LandBall::Start();
    }
    static void End() {
        ++ends;
        if (showArm) ArmObject::Free();
    }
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
        RunStage::showArm = false;
        RunStage::onLand = false;
        ArmObject::drawn.clear();
        LandBall::heights.clear();
        LandBall::landed = false;
        LandBall::floorIsBasic = false;
        ModuleRegister("stg03", &RunStage::record);
        FrontEndRegister();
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
    dir.write("resource/gd_PC/demo03.bin", std::string(image.begin(), image.end()));
    odytest::ScopedCwd cwd(dir.path());

    GameStartup();
    FrontEndQueueStage(3, 0, true);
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
    FrontEndQueueStage(3, 0, false);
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

TEST_F(HeadlessStageRun, TestStageDrawsItsTurningArmPosedByTheMotionControllerEveryFrame) {
    ArmObject::file = std::filesystem::absolute(odytest::SampleRoot() / "resource/gd_PC/SAMPLE_ARM.BIN");
    odytest::ScopedCwd cwd(dir.path());
    RunStage::showArm = true;
    RunStage::requestAt = 100;
    RunStage::requestValue = EndGameOver;

    GameStartup();
    FrontEndQueueStage(3, 0, false);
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
    RunStage::requestAt = 150;
    RunStage::requestValue = EndGameOver;
    const std::uint32_t drawnBefore = kwBasicDrawCounters().models;

    GameStartup();
    FrontEndQueueStage(3, 0, false);
    RunUntilBackAtFrontEnd(2000);
    GameShutdown();
    DataDllRelease();

    // The stage's land is the library's table, its floor a basic model; the
    // play frame's land build made its triangles and the land was drawn.
    EXPECT_TRUE(LandBall::floorIsBasic);
    EXPECT_GT(kwBasicDrawCounters().models, drawnBefore);
    ASSERT_GE(LandBall::heights.size(), 140u);
    EXPECT_TRUE(LandBall::landed);
    for (float y : LandBall::heights) ASSERT_GE(y, -0.001f);
    EXPECT_LT(LandBall::heights.back(), 0.2f);
    EXPECT_EQ(LandManagerTask, nullptr);  // ended with the stage
}

} // namespace headlesstest
