// The treasure hunters' two-player specials and the sunglasses: the quake in
// the destructor, the flame's hit, the power flash's time and mashing, the
// sunglasses' steps, and ends that leave a gone opponent alone.
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/TwoPlayerShared.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/TwoPlayerEffects.h"
#include "tests/support/HunterPlayer.h"
#include "tests/support/TwoPlayerEffectLog.h"
#include "src/main_gc/PadRecords.h"
#include "src/score/Score.h"

#include <cstring>

namespace {

using playertest::LiveTasksNamed;
using odytest::TwoPlayerEffectLog;
using playertest::RunUntilGone;

// Two hunters facing each other in a two-player match, player 0 as the caster and player 1 as the
// opponent. The tests call a special's start function directly, then step its task with
// TaskRunLevels and read the result from the players' records and the shared globals.
class GrumbolTwoPlayerTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ClockFrameCount = 100;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        savedControls_[0] = PlayerControl[0];
        savedControls_[1] = PlayerControl[1];
        // Both players start in control, so a 0 seen later comes from a special that took control
        // away.
        PlayerControl[0] = PlayerControl[1] = 1;
        CameraBlocks[1].shakeMode = 0;
        odytest::TwoPlayerRecordEffects();  // what the specials ask for
        SunglassesMask = 0;
        PadStates[1].pressed = 0;
        caster_ = Hunter(0, 4, GrumbolKind);
        opponent_ = Hunter(1, 5, ZirraKind);
        TwoPlayerMode = 1;
    }
    void TearDown() override {
        // Tasks go first, while the globals they touch are still the test's own. The checks below
        // then prove that freeing alone gives up the power flash slot and the sunglasses tint, and
        // a late write to PlayerControl can't undo the restore.
        TaskFreeAll();
        ClockFrameCount = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        PlayerControl[0] = savedControls_[0];
        PlayerControl[1] = savedControls_[1];
        EXPECT_EQ(PowerFlashOwner[0], nullptr);
        EXPECT_EQ(SunglassesMask, 0);
        PadStates[1].pressed = 0;
        JumpPressed[0] = 0;
        CameraBlocks[1].shakeMode = 0;
        PlayerTest::TearDown();
    }
    std::uint8_t savedControls_[2] = {0, 0};
    // A hunter's full record (the sunglasses turn a family field).
    static CharacterWork* Hunter(int p, int characterId, int modelKind) {
        return odytest::MakeHunterPlayer(p, characterId, modelKind);
    }
    // Looked up on each call rather than cached, since some tests free a player and make a new one
    // in the same slot.
    TaskWork* Work(int p) { return PlayerTaskWorks[p]; }
    CharacterWork* caster_ = nullptr;
    CharacterWork* opponent_ = nullptr;
};

TEST_F(GrumbolTwoPlayerTest, OffersTheHighestLevelAndBlocksASecondPowerFlash) {
    SpecialAttackLevel[0][0] = 1;
    EXPECT_EQ(GrumbolOfferSpecials(Work(0), caster_), 1);
    EXPECT_EQ(caster_->actionQueue[0], 83);
    // The level at index 0 is still set. With the power flash slot taken, the offer still returns
    // 1 but queues nothing, so it does not fall back to the lower special.
    SpecialAttackLevel[0][2] = 1;
    Task running{};
    PowerFlashOwner[0] = &running;
    caster_->actionQueueCount = 0;
    EXPECT_EQ(GrumbolOfferSpecials(Work(0), caster_), 1);
    EXPECT_EQ(caster_->actionQueueCount, 0);
    // Cleared by hand because it points at a local, and because TearDown expects the slot to be
    // empty.
    PowerFlashOwner[0] = nullptr;
    Work(0)->mode = 10;
    EXPECT_EQ(GrumbolOfferSpecials(Work(0), caster_), 0);
}

TEST_F(GrumbolTwoPlayerTest, EarthquakeShakesSixtyFramesLaterAndBlowsAwayOnlyOnTheGround) {
    struct Case {
        bool casterGrounded, opponentGrounded;
    };
    // The caster's ground state decides only whether he takes action 64; an airborne caster stays
    // in action 10 and the quake still comes. The opponent's ground state decides whether he is
    // locked for 120 frames and given parameter 123, while his camera shakes either way.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << c.casterGrounded << c.opponentGrounded);
        Work(0)->mode = 10;
        Work(0)->flags = c.casterGrounded ? PlayerStatusGround : 0;
        Work(1)->flags = c.opponentGrounded ? PlayerStatusGround : 0;
        opponent_->controlLockTimer = 0;
        CameraBlocks[1].shakeMode = 0;
        GrumbolEarthquakeStart(Work(0), nullptr, caster_);
        EXPECT_EQ(Work(0)->mode, c.casterGrounded ? 64 : 10);
        for (int i = 0; i < 60; ++i) TaskRunLevels();
        EXPECT_EQ(CameraBlocks[1].shakeMode, 0u);
        TaskRunLevels();
        EXPECT_EQ(LiveTasksNamed("Grumbols2PEarthquakeMan"), 0);
        TaskRunLevels(); // the quake happens as the task goes
        EXPECT_EQ(CameraBlocks[1].shakeMode, 1u);
        EXPECT_EQ(CameraBlocks[1].shakeTimer, 60);
        EXPECT_EQ(opponent_->controlLockTimer, c.opponentGrounded ? 120 : 0);
        EXPECT_EQ(opponent_->forcedActionParam, c.opponentGrounded ? 123u : 0u);
        // The first case leaves 123 here, which would fail the second case's expected 0.
        opponent_->forcedActionParam = 0;
    }
}

TEST_F(GrumbolTwoPlayerTest, EarthquakeLeavesAGoneOpponentAndAStageTeardownAlone) {
    GrumbolEarthquakeStart(Work(0), nullptr, caster_);
    TaskFree(PlayerTasks[1]);
    // With the opponent's task freed, the quake task ends on its first pass instead of waiting out
    // the delay, and no shake follows.
    EXPECT_EQ(RunUntilGone("Grumbols2PEarthquakeMan"), 1);
    EXPECT_EQ(CameraBlocks[1].shakeMode, 0u);
    opponent_ = Hunter(1, 5, ZirraKind);
    // On the ground he would be locked by a quake, so the zero timer below shows that none
    // happened.
    Work(1)->flags = PlayerStatusGround;
    GrumbolEarthquakeStart(Work(0), nullptr, caster_);
    TaskFreeStageLevels(); // a restart frees it while both players stay
    EXPECT_EQ(CameraBlocks[1].shakeMode, 0u);
    EXPECT_EQ(opponent_->controlLockTimer, 0);
}

TEST_F(GrumbolTwoPlayerTest, EarthflameHitsAtFrameTwentyFiveUnlessTheOpponentDigs) {
    for (int action : {0, 62, 66}) {
        SCOPED_TRACE(action);
        Work(1)->mode = static_cast<std::uint8_t>(action);
        // Clears the hurt bit left by the previous case; otherwise the digging cases would look
        // like hits.
        Work(1)->flags = 0;
        opponent_->confusionTimer = 0;
        GrumbolEarthflameStart(Work(0), caster_);
        for (int i = 0; i < 25; ++i) TaskRunLevels();
        const bool hit = action == 0;
        EXPECT_EQ((Work(1)->flags & PlayerStatusHurt) != 0, hit);
        EXPECT_EQ(opponent_->confusionTimer, hit ? 600 : 0);
        TaskFreeStageLevels();
        EXPECT_EQ(opponent_->confusionTimer, 0); // the end takes the dizziness away
    }
    // One thunder for each of the three casts, including the two that the digging opponent
    // escapes.
    EXPECT_EQ(TwoPlayerEffectLog.thunders, 3);
}

TEST_F(GrumbolTwoPlayerTest, PowerFlashLastsByCostumeAndEndsSoonerWhenMashed) {
    // Player 1 casts here, so it is player 0 who has control back at the end. The run takes 321
    // passes, 21 more than the costume's 300.
    opponent_->costume = 1; // the rival hunter's alternative costume: 300
    GrumbolPowerFlashStart(Work(1), opponent_);
    EXPECT_NE(PowerFlashOwner[1], nullptr);
    EXPECT_EQ(RunUntilGone("Grumbols2PPowerFlashMan"), 321);
    EXPECT_EQ(PowerFlashOwner[1], nullptr);
    EXPECT_EQ(PlayerControl[0], 1);

    GrumbolPowerFlashStart(Work(0), caster_);
    for (int i = 0; i < 21; ++i) TaskRunLevels();
    EXPECT_EQ(PlayerControl[1], 0);
    // The 21 passes already run are added back. A total of 118 to 122 leaves 97 to 101 passes
    // here, which at six steps each is 582 to 606 counter steps.
    const int mashed = 21 + RunUntilGone("Grumbols2PPowerFlashMan", true);
    // Twenty frames before the mash counts, then six counter steps a frame.
    EXPECT_GE(mashed, 118);
    EXPECT_LE(mashed, 122);
    EXPECT_EQ(PlayerControl[1], 1);
}

TEST_F(GrumbolTwoPlayerTest, SunglassesReachTheEyesAfterThirtyOneFramesAndEightStepsAndAJumpTakesThemOff) {
    auto* gw = static_cast<GrumbolsWork*>(caster_);
    caster_->upgradeBits = 0x800;
    Work(0)->mode = 0;
    GrumbolOfferSunglasses(Work(0), caster_);
    ASSERT_EQ(caster_->actionQueue[0], 82);
    GrumbolSunglassesStart(Work(0), caster_);
    EXPECT_EQ(Work(0)->mode, 53);
    EXPECT_EQ(caster_->motion.requestedRow, 135);
    // 31 frames and eight steps make 39 passes, so after 38 the tint must still be off. The next
    // pass completes the turn to 0x2000, an average of 0x400 a step.
    for (int i = 0; i < 38; ++i) TaskRunLevels();
    EXPECT_EQ(SunglassesMask, 0);
    TaskRunLevels();
    EXPECT_EQ(gw->sunglassesAngle, 0x2000);
    EXPECT_EQ(SunglassesMask, 1);
    caster_->actionQueueCount = 0;
    GrumbolOfferSunglasses(Work(0), caster_);
    EXPECT_EQ(caster_->actionQueueCount, 0); // worn: not offered again
    JumpPressed[0] = 1;
    TaskRunLevels();
    EXPECT_EQ(LiveTasksNamed("GrumbolsSunglassesMan"), 0);
    EXPECT_EQ(SunglassesMask, 0); // the tint goes in the frame of the jump
    // The jump ends the task and the tint in one pass; the angle is checked after one more pass,
    // with the button released.
    JumpPressed[0] = 0;
    TaskRunLevels();
    EXPECT_EQ(gw->sunglassesAngle, 0);
}

TEST_F(GrumbolTwoPlayerTest, TheRivalsFlameSendsBlackWavesAtTheOpponentsCentre) {
    // Player 0 is remade as the rival, since the flame's effect depends on which hunter casts it.
    TaskFree(PlayerTasks[0]);
    caster_ = Hunter(0, 5, ZirraKind);
    opponent_->bodyPoints[6] = {7.0f, 8.0f, 9.0f};
    TwoPlayerEffectHooks.blackWave = []() -> Task* {
        ++TwoPlayerEffectLog.blackWaves;
        return TaskCreateWithWork(3, "TestBlackWaves", EmptyFunc, TaskWithExtraWork);
    };
    GrumbolEarthflameStart(Work(0), caster_);
    for (int i = 0; i < 3; ++i) TaskRunLevels();
    ASSERT_EQ(TwoPlayerEffectLog.blackWaves, 1);
    Task* generator = nullptr;
    // The level's list is circular, so the walk stops when the next task is the head again. Level
    // 3 is where the hook above creates its task.
    for (Task* t = TaskLevelHeads[3]; t && !generator; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        if (t->name && std::strcmp(t->name, "TestBlackWaves") == 0) generator = t;
    const BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->attacker, 0);
    EXPECT_EQ(g->victim, 1);
    EXPECT_EQ(g->wavesLeft, 11);
    // Matches the y of the opponent's body point 6 set above, which shows where the waves are
    // aimed.
    EXPECT_FLOAT_EQ(g->position.y, 8.0f);
    EXPECT_EQ(TwoPlayerEffectLog.thunders, 0) << "thunder is the other hunter's";
}

} // namespace
