// The player's effect and sound tasks: the afterimage's twenty updates, the
// delayed and looping sounds, the water ripple and splash through the stage
// hook table, the victory pose with its camera and the two-player start poses.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/score/Score.h"

namespace {

using namespace playertest;

bool Alive(Task* task) { return task && MemGuardWord(task) != GuardFreed && task->exec != TaskFree; }

// What the stage hooks were asked for.
struct HookSeen {
    int ripples = 0, splashes = 0;
    float rippleScale = 0.0f, splashSize = -1.0f;
};
HookSeen Seen;
void SeenRipple(const KwVector*, const KwVector*, float scale) {
    ++Seen.ripples;
    Seen.rippleScale = scale;
}
void SeenSplash(const KwVector*, const std::int32_t*, float size, float) {
    ++Seen.splashes;
    Seen.splashSize = size;
}

class PlayerEffectTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        VictoryPoseMask = PoseInProgress = PoseCameraFlag = 0;
        PreviousWinnerModelKind = -1;
        TimeUpFlag = 0;
        ClockFrameCount = 1000;
        Seen = {};
        savedState_ = GameState;
    }
    void TearDown() override {
        GameState = savedState_;
        VictoryPoseMask = PoseInProgress = PoseCameraFlag = 0;
        StageHooks = {};
        TwoPlayerMode = 0;
        OnePlayerTest::TearDown();
    }
    std::int16_t savedState_ = 0;
    static void Run(Task* task, int n) {
        for (int i = 0; i < n && Alive(task); ++i) task->exec(task);
    }
};

TEST_F(PlayerEffectTest, AnAfterimageLastsTwentyUpdatesOrEndsWithItsPlayer) {
    Task* image = CreatePlayerAfterimage(nullptr, nullptr, nullptr, 0.0f, 0);
    ASSERT_NE(image, nullptr);
    Run(image, 19);
    EXPECT_TRUE(Alive(image));
    Run(image, 1);
    EXPECT_FALSE(Alive(image)) << "ends on its twentieth update";

    image = CreatePlayerAfterimage(nullptr, nullptr, nullptr, 0.0f, 0);
    TaskFree(task_);
    task_ = nullptr;
    Run(image, 1);
    EXPECT_FALSE(Alive(image));
}

TEST_F(PlayerEffectTest, DelayedAndLoopingSoundsEndWhenDueOrWhenTheActionChanges) {
    for (int delay : {1, 3}) {
        Task* sound = CreateDelayedSe(0x7001, delay);
        Run(sound, delay - 1);
        EXPECT_TRUE(Alive(sound)) << delay;
        Run(sound, 1);
        EXPECT_FALSE(Alive(sound)) << "plays and ends on update " << delay;
    }
    w_->mode = 12;
    Task* loop = CreateLoopSe(0x7001, 0, 12);
    Run(loop, 5);
    EXPECT_TRUE(Alive(loop));
    w_->mode = 1;
    Run(loop, 1);
    EXPECT_FALSE(Alive(loop)) << "stops as soon as the player changes action";
}

TEST_F(PlayerEffectTest, RipplesAndSplashesGoThroughTheStageHooks) {
    const KwVector surface = {0.0f, 5.0f, 0.0f};
    w_->position = {0.0f, 0.0f, 0.0f};
    cw_->localVelocity = {2.0f, 0.0f, 0.0f};
    PlayerWaterRipple(0, surface);
    PlayerSplash(0, surface);
    EXPECT_EQ(Seen.ripples + Seen.splashes, 0) << "a stage without the hooks makes none";

    StageHooks.waterRipple = SeenRipple;
    StageHooks.splash = SeenSplash;
    for (int i = 0; i < 1000; ++i) PlayerWaterRipple(0, surface);
    EXPECT_GT(Seen.ripples, 100);
    EXPECT_LT(Seen.ripples, 200) << "on about 15 percent of the frames";
    EXPECT_FLOAT_EQ(Seen.rippleScale, 0.1f * cw_->physics.collisionRadius);
    Seen = {};
    cw_->localVelocity = {};
    for (int i = 0; i < 100; ++i) PlayerWaterRipple(0, surface);
    EXPECT_EQ(Seen.ripples, 0) << "a player standing still makes no ripples";

    const struct {
        int character;
        float speed, above, size;
    } cases[] = {{0, 2.0f, 20.0f, 20.0f}, {2, 2.0f, 20.0f, 0.8f}, {6, 2.0f, 20.0f, 3.0f},
                 {0, 2.0f, 5.0f, 0.0f},   {0, 0.5f, 20.0f, -1.0f}};
    for (const auto& c : cases) {
        Seen = {};
        cw_->characterId = static_cast<std::int8_t>(c.character);
        cw_->localVelocity = {c.speed, 0.0f, 0.0f};
        cw_->groundHeight = 0.0f;
        PlayerSplash(0, {0.0f, c.above, 0.0f});
        EXPECT_FLOAT_EQ(Seen.splashSize, c.size) << c.character << " " << c.speed << " " << c.above;
    }
}

TEST_F(PlayerEffectTest, TheVictoryPoseHoldsThePlayerUnderItsCameraUntilThePoseEnds) {
    PlayerStartVictoryPose(0, 119);
    EXPECT_EQ(w_->mode, 54);
    EXPECT_EQ(cw_->motion.requestedRow, 119);
    EXPECT_EQ(VictoryPoseMask, 1);
    EXPECT_EQ(PoseInProgress, 1);
    EXPECT_NE(CameraMotionPlaying(0), nullptr) << "the lead's pose camera";
    Task* effect = TaskLevelHeads[2];
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->exec, PoseEffectMan);
    cw_->motion.currentRow = 119;
    Run(effect, 10);
    EXPECT_TRUE(Alive(effect));
    cw_->motion.motionFlags |= PlayerMotionEnded;  // the pose motion is over
    Run(effect, 1);
    EXPECT_FALSE(Alive(effect));
    EXPECT_EQ(VictoryPoseMask, 0);
    EXPECT_EQ(PoseInProgress, 0);
    EXPECT_EQ(w_->subMode, 15);
    EXPECT_TRUE(w_->flags & PlayerStatusForced);

    // Nothing once the stage is cleared.
    TaskFreeAll();
    task_ = MakePlayer(0, 0, 0);
    StageCleared = 1;
    PlayerStartVictoryPose(0, 119);
    EXPECT_NE(task_->work->mode, 54);
    StageCleared = 0;
}

TEST_F(PlayerEffectTest, APoseStartedRightAfterTheCounterResetFreesThePlayer) {
    ClockFrameCount = 10;
    PlayerStartVictoryPose(0, 119);
    ASSERT_EQ(VictoryPoseMask, 1);
    Run(TaskLevelHeads[2], 1);
    EXPECT_EQ(VictoryPoseMask, 0) << "the other player is not left hidden";
    EXPECT_EQ(w_->subMode, 15) << "the pose (action 54) ends only with code 15";
}

TEST_F(PlayerEffectTest, TheTwoPlayerStartPosesLastLongerForTheLargerForm) {
    TwoPlayerMode = 1;
    GameState = StatePlay;
    Task* second = MakePlayer(1, 1, 1);
    ASSERT_NE(second, nullptr);
    for (int firstKind : {0, 8}) {
        cw_->modelKind = static_cast<std::int8_t>(firstKind);
        CreatePoseEffect2PStart();
        Task* poses = TaskLevelHeads[2];
        ASSERT_NE(poses, nullptr);
        EXPECT_EQ(w_->mode, 54);
        EXPECT_EQ(second->work->mode, 54);
        Run(poses, 1);
        EXPECT_EQ(TwoPlayerStartCountdown, (firstKind == 8 ? 304 : 244) - 1);
        int firstPose = 0;
        while (Alive(poses) && TwoPlayerStartState == 0 && firstPose < 1000) {
            Run(poses, 1);
            ++firstPose;
        }
        EXPECT_EQ(firstPose, firstKind == 8 ? 182 : 122) << firstKind;
        EXPECT_EQ(VictoryPoseMask, 2);
        Run(poses, 200);
        EXPECT_FALSE(Alive(poses));
        EXPECT_EQ(VictoryPoseMask, 0);
        EXPECT_EQ(w_->subMode, 15);
        TaskFree(poses);
    }
}

} // namespace
