// The speed family's two-player specials: what is offered, how long each
// lasts and how mashing shortens it, what the speed-up undoes, and that the
// ends never act on a player that is gone.
#include "src/figure/tavik/Tavik.h"
#include "src/figure/tavik/TwoPlayerShared.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/OBJECT/TwoPlayerEffects.h"
#include "tests/support/TwoPlayerEffectLog.h"
#include "src/main_gc/PadRecords.h"
#include "src/score/Score.h"

#include <cstring>

namespace {

using playertest::LiveTasksNamed;
using odytest::TwoPlayerEffectLog;
using playertest::RunUntilGone;

// Tests on this fixture start in two-player mode with both controls on, no special level earned
// and no button pressed. The specials work through globals, so TearDown puts the changed ones back
// and also checks that the ended specials left no freeze, mask or flash owner behind.
class TavikTwoPlayerTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        TwoPlayerMode = 1;
        // The clock must be past the stage start: at 10 the wind cutter's task is gone after its
        // first update, as its own test shows.
        ClockFrameCount = 100;
        GameFreeze = FrozenPlayersMask = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        SpecialAttackNotice[0] = SpecialAttackNotice[1] = 0;
        savedControls_[0] = PlayerControl[0];
        savedControls_[1] = PlayerControl[1];
        PlayerControl[0] = PlayerControl[1] = 1;
        // What the specials ask of their effects.
        odytest::TwoPlayerRecordEffects();
        ClearPads();
    }
    void TearDown() override {
        // This has to come before the checks below. A special still running when a test ends is
        // freed here, and its end must clear the freeze, the mask and the flash owner.
        TaskFreeAll();
        ClockFrameCount = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        PlayerControl[0] = savedControls_[0];
        PlayerControl[1] = savedControls_[1];
        EXPECT_EQ(GameFreeze, 0);
        EXPECT_EQ(FrozenPlayersMask, 0);
        EXPECT_EQ(YsaFlashOwner, nullptr);
        ClearPads();
        PlayerTest::TearDown();
    }
    // Both players' PlayerControl as found before the test. The flash test finishes with player
    // 1's at 0, which would otherwise leak into the next test.
    std::uint8_t savedControls_[2] = {0, 0};
    static void ClearPads() { PadStates[0].pressed = PadStates[1].pressed = 0; }
    // Player p of a speed-family kind, standing (action 0).
    CharacterWork* Make(int p, int characterId, int modelKind) {
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed creation
        // is recorded here and passed on as null for the caller to check.
        Task* task = playertest::MakePlayer(p, characterId, modelKind);
        EXPECT_NE(task, nullptr);
        return task ? CharacterWorkOf(task) : nullptr;
    }
    // An empty queue reads as 0, which the table below uses for no offer. Just the first entry is
    // looked at.
    static int Offered(const CharacterWork* cw) { return cw->actionQueueCount ? cw->actionQueue[0] : 0; }
};

TEST(TwoPlayerShared, DurationsByCatchUpLevelAndTheMash) {
    struct Case {
        int base, level;
        const TwoPlayerLongerLevels* levels;
        int frames;
    };
    const Case cases[] = {
        {300, 0, &TavikLongerLevels, 300},    {300, 3, &TavikLongerLevels, 900},    {300, 6, &TavikLongerLevels, 1500},
        {600, 5, &TavikLongerLevels, 600},    {1200, 6, &TavikLongerLevels, 2400},  {300, 4, &GrumbolLongerLevels, 900},
        {300, 7, &GrumbolLongerLevels, 900},  {300, 8, &GrumbolLongerLevels, 1500}, {600, 3, &GrumbolLongerLevels, 600},
        {1800, 8, &GrumbolLongerLevels, 3000},
    };
    // The level adds 0, 600 or 1200 frames to the base: with Tavik's table 300 becomes 900 at
    // level 3 and 1500 at level 6, and 1200 becomes 2400 at level 6. Where the steps lie depends
    // on the base too, since level 5 adds nothing to 600 in the same table.
    for (const Case& c : cases) EXPECT_EQ(TwoPlayerDuration(c.base, c.level, *c.levels), c.frames) << c.base << " " << c.level;
    PadStates[1].pressed = 0x10000; // R counts
    EXPECT_EQ(TwoPlayerMash(1), 5);
    PadStates[1].pressed = 0x100; // nor does this one
    EXPECT_EQ(TwoPlayerMash(1), 0);
    // Players are numbered 0 and 1, so 2 has no pad here and must give no mash.
    EXPECT_EQ(TwoPlayerMash(2), 0);
    PadStates[1].pressed = 0;
    // Frames turn into seconds at 60 a second, rounded up: 60 is still 1, 61 is already 2 and 599
    // is 10. Zero and negative counts give 0.
    const int seconds[][2] = {{0, 0}, {-5, 0}, {1, 1}, {60, 1}, {61, 2}, {599, 10}};
    for (const auto& s : seconds) EXPECT_EQ(TwoPlayerSecondsLeft(s[0]), s[1]);
}

TEST_F(TavikTwoPlayerTest, OffersTheHighestLevelButNeverToTheMetalDouble) {
    struct Case {
        int modelKind, action;
        std::uint8_t levels[3];
        bool cooling, ending, opponentStopped, flashRunning;
        // The return value and the queue are checked apart, because a special that is ready but
        // blocked reports 1 while nothing is queued.
        int report, offered;
    };
    // Entry i of the levels stands for action 84 + i and the highest one set wins: {1, 1, 0}
    // offers 85, {1, 1, 1} offers 86.
    const Case cases[] = {
        {TavikKindLead, 0, {1, 1, 1}, false, false, false, false, 1, 86},
        {TavikKindLead, 1, {1, 1, 0}, false, false, false, false, 1, 85},
        {TavikKindRival, 0, {1, 0, 0}, false, false, false, false, 1, 84},
        {TavikKindLead, 10, {1, 0, 0}, false, false, false, false, 0, 0},
        {TavikKindLead, 0, {0, 0, 0}, false, false, false, false, 0, 0},
        {TavikKindMetal, 0, {1, 1, 1}, false, false, false, false, 0, 0},
        {TavikKindLead, 0, {1, 1, 1}, true, false, false, false, 0, 0},
        {TavikKindLead, 0, {1, 1, 1}, false, true, false, false, 0, 0},
        {TavikKindLead, 0, {1, 1, 1}, false, false, true, false, 1, 0},  // blocked: nothing else
        {TavikKindPink, 0, {0, 1, 1}, false, false, true, false, 1, 86}, // her flash ignores the stop
        {TavikKindPink, 0, {0, 1, 1}, false, false, false, true, 1, 0},
    };
    Task flash{};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.modelKind << " action " << c.action);
        // Each case gets a newly made player, so an offer queued in the case before cannot be
        // mistaken for this one's.
        TaskFreeAll();
        CharacterWork* cw = Make(0, c.modelKind == TavikKindRival || c.modelKind == TavikKindMetal ? 1 : 0, c.modelKind);
        ASSERT_NE(cw, nullptr);
        PlayerTaskWorks[0]->mode = static_cast<std::uint8_t>(c.action);
        std::memcpy(SpecialAttackLevel[0], c.levels, 3);
        SpecialAttackNotice[0] = c.cooling ? 10 : 0;
        StageCleared = c.ending;
        // Bit p of the mask stands for player p, so 2 means that player 1, the opponent of player
        // 0, is stopped.
        FrozenPlayersMask = c.opponentStopped ? 2 : 0;
        YsaFlashOwner = c.flashRunning ? &flash : nullptr;
        EXPECT_EQ(TavikOfferSpecials(PlayerTaskWorks[0], cw), c.report);
        EXPECT_EQ(Offered(cw), c.offered);
    }
    // TearDown expects an empty mask and no flash owner, and the owner still points at a local
    // Task that goes out of scope here.
    StageCleared = 0;
    FrozenPlayersMask = 0;
    YsaFlashOwner = nullptr;
}

TEST_F(TavikTwoPlayerTest, SpeedUpUndoesOnlyItsOwnFactorsAcrossAnItemBoost) {
    CharacterWork* cw = Make(0, 0, 0);
    ASSERT_NE(cw, nullptr);
    // A copy by value, taken before any boost, against which all the factors below are measured.
    const PlayerPhysics base = cw->physics;
    PlayerTaskWorks[0]->mode = 1;
    cw->localVelocity.x = 3.0f;
    SpecialAttackLevel[0][0] = 1;
    Tavik2PSpeedUpStart(cw, PlayerTaskWorks[0]);
    EXPECT_EQ(SpecialAttackLevel[0][0], 0);
    EXPECT_FLOAT_EQ(cw->physics.runAccel, base.runAccel * 4.0f);
    EXPECT_FLOAT_EQ(cw->physics.topSpeed, base.topSpeed * 2.5f);
    EXPECT_FLOAT_EQ(cw->localVelocity.x, 6.0f);
    EXPECT_EQ(TwoPlayerEffectLog.auras, 1);
    Task* item = CreatePlayerSpeedUp(0); // the speed shoes start while it lasts
    ASSERT_NE(item, nullptr);
    TaskRunLevels();
    EXPECT_EQ(RunUntilGone("Tavik2PSpeedUpMan"), 599); // 600 updates in all
    // The special's end takes out its own 2.5 and leaves the item's 2: 2.5 * 2 = 5 times the base
    // while both last, 2 times afterwards. Putting back a saved copy of the physics would wipe out
    // the item's boost as well.
    EXPECT_FLOAT_EQ(cw->physics.topSpeed, base.topSpeed * 2.0f);
    EXPECT_FLOAT_EQ(cw->physics.staticFriction, base.staticFriction * 2.0f);
    TaskFree(item);
    EXPECT_FLOAT_EQ(cw->physics.runAccel, base.runAccel);
    EXPECT_FLOAT_EQ(cw->physics.topSpeed, base.topSpeed);

    // A player made anew while it lasts (a restart) was never boosted.
    Tavik2PSpeedUpStart(cw, PlayerTaskWorks[0]);
    TaskFree(PlayerTasks[0]);
    CharacterWork* fresh = Make(0, 0, 0);
    // The special ends while a new player stands in slot 0. If it took its factors out of whoever
    // is there, this top speed would drop to 1 / 2.5 = 0.4 of the base.
    TaskFreeStageLevels();
    EXPECT_FLOAT_EQ(fresh->physics.topSpeed, base.topSpeed);
}

TEST_F(TavikTwoPlayerTest, TimeStopHoldsTheOpponentUntilItsTimeOrItsMashing) {
    CharacterWork* lead = Make(0, 0, 0);
    ASSERT_NE(Make(1, 1, 1), nullptr);
    SpecialAttackLevel[0][2] = 1;
    Tavik2PTimeStopStart(lead, PlayerTaskWorks[0]);
    EXPECT_EQ(FrozenPlayersMask, 2);
    EXPECT_EQ(GameFreeze, 2);
    EXPECT_EQ(SpecialAttackLevel[0][2], 0);
    EXPECT_EQ(TwoPlayerEffectLog.timeStops, 1);
    EXPECT_EQ(RunUntilGone("Tavik2PTimeStopMan"), 600);
    EXPECT_EQ(FrozenPlayersMask, 0);
    // Every frame mashed: 6 counter steps a frame.
    Tavik2PTimeStopStart(lead, PlayerTaskWorks[0]);
    // The 6 steps are the usual one plus the 5 that TwoPlayerMash gives for a press, so 600 frames
    // run out in about 600 / 6 = 100 updates. One update either way is allowed.
    const int mashed = RunUntilGone("Tavik2PTimeStopMan", true);
    EXPECT_GE(mashed, 99);
    EXPECT_LE(mashed, 101);
    EXPECT_EQ(GameFreeze, 0);
    // The rival's alternative costume stops for 300.
    TaskFree(PlayerTasks[1]);
    CharacterWork* rival = Make(1, 1, 1);
    // The costume has to be set before the start for the shorter time to apply. The user is now
    // player 1, so the mask names player 0, bit 1.
    rival->costume = 1;
    Tavik2PTimeStopStart(rival, PlayerTaskWorks[1]);
    EXPECT_EQ(FrozenPlayersMask, 1);
    EXPECT_EQ(RunUntilGone("Tavik2PTimeStopMan"), 300);
}

TEST_F(TavikTwoPlayerTest, EndsLeaveAGoneOpponentAndATeardownAlone) {
    CharacterWork* lead = Make(0, 0, 0);
    ASSERT_NE(Make(1, 1, 1), nullptr);
    Tavik2PTimeStopStart(lead, PlayerTaskWorks[0]);
    TaskFree(PlayerTasks[1]); // the opponent leaves first
    // The stop does not run out its 600 frames for an empty slot: one update after the opponent is
    // gone it ends and clears the mask.
    EXPECT_EQ(RunUntilGone("Tavik2PTimeStopMan"), 1);
    EXPECT_EQ(FrozenPlayersMask, 0);
    ASSERT_NE(Make(1, 1, 1), nullptr);
    Tavik2PTimeStopStart(lead, PlayerTaskWorks[0]);
    TaskFreeAll(); // the stage ends with the stop running
    EXPECT_EQ(GameFreeze, 0);
}

TEST_F(TavikTwoPlayerTest, WindCutterHitsAtFrameFortyUnlessTheOpponentCharges) {
    struct Case {
        int opponentAction, costume;
        bool hurt;
        int lock;
    };
    const Case cases[] = {{0, 0, true, 0}, {87, 0, false, 0}, {1, 1, true, 180}};
    for (const Case& c : cases) {
        TaskFreeAll();
        CharacterWork* lead = Make(0, 0, 0);
        CharacterWork* rival = Make(1, 1, 1);
        lead->costume = static_cast<std::int8_t>(c.costume);
        Tavik2PWindCutterStart(lead, PlayerTaskWorks[0]);
        // The hit falls on update 40, so 39 updates run first and the hurt flag must still be
        // clear. The opponent's action is set just before the deciding update, so that his own
        // updates cannot change it in between.
        for (int i = 0; i < 39; ++i) TaskRunLevels();
        PlayerTaskWorks[1]->mode = static_cast<std::uint8_t>(c.opponentAction);
        EXPECT_EQ(PlayerTaskWorks[1]->flags & PlayerStatusHurt, 0);
        TaskRunLevels();
        EXPECT_EQ((PlayerTaskWorks[1]->flags & PlayerStatusHurt) != 0, c.hurt) << c.opponentAction;
        // The lock on the opponent's controls comes from the costume of the attacker: costume 1
        // gives 180, costume 0 leaves the timer at 0.
        EXPECT_EQ(rival->controlLockTimer, c.lock);
        EXPECT_EQ(TwoPlayerEffectLog.cutters, 1);
        // Emptied so that each case counts its own single cutter.
        TwoPlayerEffectLog = {};
    }
    ClockFrameCount = 10; // a stage start frees it at once
    // The players are those the last round of the loop left alive, reached through the slot tables
    // because the loop's pointers are out of scope.
    Tavik2PWindCutterStart(PlayerCharacterWorks[0], PlayerTaskWorks[0]);
    EXPECT_EQ(RunUntilGone("Tavik2PWindCutterMan"), 1);
}

TEST_F(TavikTwoPlayerTest, FlashTurnsTheOpponentsControlsOffAndAStageEndKeepsThemOff) {
    CharacterWork* pink = Make(0, 0, TavikKindPink);
    ASSERT_NE(Make(1, 1, 1), nullptr);
    Ysa2PFlashStart(pink, PlayerTaskWorks[0]);
    ASSERT_NE(YsaFlashOwner, nullptr);
    EXPECT_EQ(TwoPlayerEffectLog.kisses, 1);
    // The controls are off by update 21, not necessarily from the start. The 1200 updates counted
    // next come on top of these 21.
    for (int i = 0; i < 21; ++i) TaskRunLevels();
    EXPECT_EQ(PlayerControl[1], 0);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(RunUntilGone("Ysa2PYsaFlashMan"), 1200);
    EXPECT_EQ(PlayerControl[1], 1);
    EXPECT_EQ(YsaFlashOwner, nullptr);

    Ysa2PFlashStart(pink, PlayerTaskWorks[0]);
    // 30 updates take the flash past the point where the controls go off, so the stage end meets a
    // flash that has something to give back.
    for (int i = 0; i < 30; ++i) TaskRunLevels();
    StageCleared = 1;
    TaskRunLevels();
    EXPECT_EQ(LiveTasksNamed("Ysa2PYsaFlashMan"), 0);
    // One more update after the task is gone shows that nothing turns the controls on later
    // either. TearDown restores them.
    TaskRunLevels();
    EXPECT_EQ(PlayerControl[1], 0);
    StageCleared = 0;
}

} // namespace
