// Stage 20's opponent control with scripted walkers: the opening, the phase
// setters' lengths by walker, the taunt's voice cooldown, the shots that do or
// do not restart a phase, the threat of a lock-on, the arena box and the restart.
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg20_vwvsrw/Stage20.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/task/Task.h"
#include "tests/support/WalkerPlayer.h"

#include <gtest/gtest.h>

namespace {

// Run before and after each test. The clock of 1 and the play state matter: a clock of 0 or one of
// the restart states would make the control start its battle afresh on the first update.
void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    StageCleared = 0;
    MiniEventRunning = 0;
    GameState = StatePlay;
    ClockFrameCount = 1;
    RestartCount = 0;
    PauseForbidden = 0;
    PlayerControl[0] = PlayerControl[1] = 0;
    for (int p = 0; p < 2; ++p) {
        StickAngle[p] = 0;
        StickStrength[p] = 0.0f;
        JumpPressed[p] = JumpHeld[p] = ActionPressed[p] = ActionHeld[p] = 0;
    }
}

// Each test runs twice, once for either opponent, and player 1 gets the walker that the opponent
// does not use. Expected values that differ between the two are picked with Villain().
class Stg20Control : public ::testing::TestWithParam<int> {
protected:
    Task* p1 = nullptr;
    Task* p2 = nullptr;
    Task* control = nullptr;
    CharacterWork* cw1 = nullptr;
    CharacterWork* cw2 = nullptr;

    // The parameter is the opponent: 6 the sidekick's walker, 7 the villain's.
    void SetUp() override {
        ResetWorld();
        const int opponent = GetParam();
        p1 = odytest::MakeWalker(0, opponent == 6 ? 7 : 6);
        p2 = odytest::MakeWalker(1, opponent);
        ASSERT_TRUE(p1 && p2);
        cw1 = CharacterWorkOf(p1);
        cw2 = CharacterWorkOf(p2);
        // The health is set before the control is created, because the first test expects a gauge
        // value of 5 before any update has run.
        cw1->health = cw2->health = 10.0f;
        // 200 apart: neither test of closeness holds.
        p1->work->position = {15.0f, -170.0f, 180.0f};
        p2->work->position = {15.0f, -170.0f, -20.0f};
        control = CreateControlRWalker();
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override { ResetWorld(); }

    RivalControlWork* W() { return Stg20ControlOf(control); }
    // Enters a phase directly, skipping the opening. The limit of 1000 keeps the phase from
    // running out during the few updates a test makes.
    void Enter(std::uint8_t phase, std::int16_t timer = 1, std::int16_t limit = 1000) {
        W()->phase = phase;
        W()->timer = timer;
        W()->limit = limit;
    }
    // Clears what the control writes for player 2, so a press or a stick strength seen afterwards
    // belongs to this update. Player 1's buttons are left as the test set them.
    void Step() {
        ActionPressed[1] = ActionHeld[1] = 0;
        StickStrength[1] = 0.0f;
        ControlRWalker(control);
    }
    bool Villain() const { return GetParam() == 7; }
};

TEST_P(Stg20Control, TheOpeningRunsItsVoiceAndEndsInTheHold) {
    EXPECT_FLOAT_EQ(W()->gaugeValue, 5.0f) << "health x 0.5";
    PlayerControl[0] = 1;
    Step();
    EXPECT_EQ(W()->phase, Stg20Opening);
    EXPECT_EQ(W()->limit, 360);
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_FLOAT_EQ(W()->cameraPoint[1], -156.0f);
    EXPECT_NE(BossTitleTask, nullptr) << "the opponent's card";
    int updates = 0;
    // The bound of 1000 makes a phase that never ends fail the count below instead of hanging the
    // test.
    while (W()->phase == Stg20Opening && updates < 1000) {
        // Read before the step, as the update that starts with the timer at 120 is the one that
        // sets the cooldown.
        const bool voice = W()->timer == 120;
        Step();
        ++updates;
        // The intro voice's cooldown of 180, counted down once in the same update.
        if (voice) {
            EXPECT_EQ(W()->voiceCooldown, 179);
        }
    }
    EXPECT_EQ(updates, 361) << "the opening ends once its timer passes 360";
    EXPECT_EQ(W()->phase, Stg20Hold);
    EXPECT_GE(W()->limit, 240);
    EXPECT_LT(W()->limit, 360);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(PauseForbidden, 0);
}

// Each length is a base plus a random draw below a spread. The villain's strafe is 180 + 0 to 179,
// so 180 to 359, while the other walker's is 60 to 179. The approach goes the other way: 180 to
// 299 for the villain's and 300 to 719 for the sidekick's.
TEST_P(Stg20Control, TheSettersLengthsFollowTheWalker) {
    const struct {
        void (*set)(RivalControlWork*, const CharacterWork*);
        int phase, villainA, villainB, otherA, otherB;
    } cases[] = {{RWalkerToStrafe, Stg20Strafe, 180, 180, 60, 120},
                 {RWalkerToCircle, Stg20Circle, 240, 240, 60, 180},
                 {RWalkerToApproach, Stg20Approach, 180, 120, 300, 420}};
    for (const auto& c : cases) {
        const int a = Villain() ? c.villainA : c.otherA, b = Villain() ? c.villainB : c.otherB;
        // Fifty seeds are tried because a single draw could fall inside a wrong range by luck.
        for (std::uint32_t seed = 1; seed <= 50; ++seed) {
            GameRandSeed(seed);
            // The timer of 77 and limit of 5 lie outside what is expected, so a setter that left
            // either alone would fail.
            Enter(Stg20Hold, 77, 5);
            c.set(W(), cw2);
            EXPECT_EQ(W()->phase, c.phase);
            EXPECT_EQ(W()->timer, 0);
            EXPECT_GE(W()->limit, a);
            EXPECT_LT(W()->limit, a + b);
        }
    }
}

// The phase changes whatever the cooldown is; only the voice depends on it. At 0 or below the
// cooldown is set to 480, and a positive one stays as it is, since the setter does not count it
// down.
TEST_P(Stg20Control, TheTauntSpeaksOnlyWhenItsCooldownIsSpent) {
    const struct {
        std::int16_t cooldown, after;
    } cases[] = {{0, 480}, {-3, 480}, {1, 1}, {300, 300}};
    for (const auto& c : cases) {
        Enter(Stg20Approach, 40, 123);
        W()->voiceCooldown = c.cooldown;
        RWalkerToTaunt(W(), p2->work, cw2);
        EXPECT_EQ(W()->phase, Stg20CloseIn);
        EXPECT_EQ(W()->timer, 0);
        EXPECT_EQ(W()->limit, 123) << "the limit is kept";
        EXPECT_EQ(W()->voiceCooldown, c.after) << c.cooldown;
    }
}

TEST_P(Stg20Control, AShotKeepsTheApproachsTimerButRestartsTheCloseIns) {
    // The shot's update: every 32 (sidekick's) or 64 (villain's) updates; try
    // seeds until the draw lets it fire.
    const std::int16_t due = Villain() ? 64 : 32;
    const struct {
        std::uint8_t phase;
        // The approach goes on counting, from 64 to 65 or from 32 to 33. The close-in sets its
        // timer to 0 and the same update counts it to 1.
        std::int16_t timerAfter;
    } cases[] = {{Stg20Approach, static_cast<std::int16_t>(due + 1)}, {Stg20CloseIn, 1}};
    for (const auto& c : cases) {
        bool fired = false;
        for (std::uint32_t seed = 1; seed <= 50 && !fired; ++seed) {
            GameRandSeed(seed);
            Enter(c.phase, due, 1000);
            p1->work->rotation[1] = 0;
            Step();
            // Step cleared the press, so 0 here means this seed's draw held the shot back and the
            // next seed is tried.
            if (ActionPressed[1] == 0) continue;
            fired = true;
            EXPECT_EQ(W()->phase, c.phase);
            EXPECT_EQ(W()->timer, c.timerAfter) << int(c.phase);
        }
        // Without this check the test would pass with nothing compared if none of the 50 seeds
        // fired.
        EXPECT_TRUE(fired) << int(c.phase);
    }
}

TEST_P(Stg20Control, ALockOnOrAHeldButtonIsAThreat) {
    EXPECT_FALSE(RivalUnderThreat(cw2));
    // Any task that is not null serves as the one locking on; the control is simply at hand. The
    // cast relies on both players having been made as walkers.
    static_cast<WalkerWork*>(cw2)->lockedBy = control;
    EXPECT_TRUE(RivalUnderThreat(cw2));
    static_cast<WalkerWork*>(cw2)->lockedBy = nullptr;
    // This is player 1's button: the opponent feels threatened while it is held, even with no
    // lock-on yet.
    ActionHeld[0] = 1;
    EXPECT_TRUE(RivalUnderThreat(cw2));
    // In the hold the sidekick's walker strafes away from it; the villain's waits.
    Enter(Stg20Hold, 10);
    ControlRWalker(control);
    EXPECT_EQ(W()->phase, Villain() ? Stg20Hold : Stg20Strafe);
    ActionHeld[0] = 0;
}

// The box runs from -175 to 205 in x, -340 to -70 in y and -320 to 280 in z, with the bounds
// themselves inside. Each coordinate is limited on its own, so the last case moves both x and z,
// and the result is still 1 and not a count.
TEST_P(Stg20Control, TheBoxPullsEachCoordinateBackAndLeavesTheBounds) {
    const struct {
        KwVector at, expected;
        int moved;
    } cases[] = {
        {{15.0f, -170.0f, -20.0f}, {15.0f, -170.0f, -20.0f}, 0},
        {{205.0f, -70.0f, 280.0f}, {205.0f, -70.0f, 280.0f}, 0},    // exactly on three bounds
        {{-175.0f, -340.0f, -320.0f}, {-175.0f, -340.0f, -320.0f}, 0},
        {{205.5f, -170.0f, -20.0f}, {205.0f, -170.0f, -20.0f}, 1},
        {{15.0f, -400.0f, -20.0f}, {15.0f, -340.0f, -20.0f}, 1},
        {{15.0f, -60.0f, -20.0f}, {15.0f, -70.0f, -20.0f}, 1},
        {{-300.0f, -170.0f, 500.0f}, {-175.0f, -170.0f, 280.0f}, 1},
    };
    for (const auto& c : cases) {
        p2->work->position = {c.at.x, c.at.y, c.at.z};
        EXPECT_EQ(RWalkerArenaClamp(p2->work), c.moved) << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_FLOAT_EQ(p2->work->position.x, c.expected.x);
        EXPECT_FLOAT_EQ(p2->work->position.y, c.expected.y);
        EXPECT_FLOAT_EQ(p2->work->position.z, c.expected.z);
    }
}

TEST_P(Stg20Control, ARestartRestoresHealthTenAndTheOpening) {
    // Each of the first five rows has one restart signal: a clock of 0, the states 9, 12 and 13,
    // or a dead player 1. The last row has none and shows that an ordinary update only counts.
    const struct {
        std::uint32_t clock;
        std::int16_t state;
        bool playerOneDead, restarts;
    } cases[] = {{0, StatePlay, false, true},  {5, 9, false, true},  {5, 12, false, true},
                 {5, 13, false, true},         {5, StatePlay, true, true}, {5, StatePlay, false, false}};
    for (const auto& c : cases) {
        // Everything is set again for each row, because a restart in the row before has changed
        // the phase, the hint flag and the health.
        Enter(Stg20Hold, 40);
        W()->hinted = 1;
        W()->voiceCooldown = 10;
        cw2->health = 2.0f;
        ClockFrameCount = c.clock;
        GameState = c.state;
        // Assigned and not added, so the death of one row does not carry over to the next.
        cw1->powerFlags = c.playerOneDead ? PlayerPowerDead : 0;
        Step();
        if (c.restarts) {
            EXPECT_FLOAT_EQ(cw2->health, Stg20OpponentHealth);
            EXPECT_EQ(W()->phase, Stg20Wait);
            EXPECT_EQ(W()->timer, 0);
            EXPECT_EQ(W()->hinted, 0);
            EXPECT_NE(control->child, nullptr) << "the gauge made again";
        } else {
            EXPECT_FLOAT_EQ(cw2->health, 2.0f);
            EXPECT_EQ(W()->timer, 41);
            EXPECT_EQ(W()->voiceCooldown, 9);
        }
        // The gauge follows the health in both outcomes: half of the restored health after a
        // restart, otherwise 2 x 0.5 = 1.
        EXPECT_FLOAT_EQ(W()->gaugeValue, cw2->health * 0.5f);
    }
    cw1->powerFlags = 0;
}

// A dead opponent parks the machine, unlike a dead player 1, which restarts it. The counter phase
// is left in the same update, before any stick or button is written.
TEST_P(Stg20Control, ADeadOpponentIdlesAndWritesNothing) {
    Enter(Stg20Counter, 8);
    p2->work->timer = 30;
    cw2->powerFlags = PlayerPowerDead;
    Step();
    EXPECT_EQ(W()->phase, Stg20Idle);
    EXPECT_EQ(StickStrength[1], 0.0f);
    EXPECT_EQ(ActionPressed[1], 0);
}

// The values 6 and 7 become the opponent of SetUp. The function gives each run a readable name,
// which GoogleTest allows to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Walkers, Stg20Control, ::testing::Values(6, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 6 ? std::string("SidekicksWalker") : std::string("VillainsWalker");
                         });

} // namespace
