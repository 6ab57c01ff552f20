// Stage 29's opponent control with scripted walkers: the opening, the wary
// switch at health 6, the approach's draws and the specials' cooldown, the
// arena keepers, the down state and the restart.
#include "src/Camera/Camera.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/c_colli/Collision.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/task/Task.h"
#include "tests/support/WalkerPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Drives the opponent's control one update at a time and reads back its phase, its timers and the
// pad values it writes for player 2. The fixture builds two walkers and a control task on a
// cleared world. A test then sets a phase, health, clock or cooldown, calls Step, and checks where
// the control went. What one Step leaves behind is the input of the next. The game globals outlive
// a test, so this reset runs both before and after each one.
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
    // The control takes a clock of 0 as a restart, so the world starts at 1 and an ordinary Step
    // does not trigger one.
    ClockFrameCount = 1;
    RestartCount = 0;
    PauseForbidden = 0;
    SpecialAttackNotice[0] = SpecialAttackNotice[1] = 0;
    PlayerControl[0] = PlayerControl[1] = 0;
    for (int p = 0; p < 2; ++p) {
        StickAngle[p] = 0;
        StickStrength[p] = 0.0f;
        JumpPressed[p] = JumpHeld[p] = ActionPressed[p] = ActionHeld[p] = 0;
    }
}

using odytest::MakeWalker;

// Holds the two walkers, their character work and the control under test. Player 2 is the walker
// being controlled, so the tests change cw2's health and read index 1 of the pad arrays.
class Stg29Control : public ::testing::Test {
protected:
    Task* p1 = nullptr;
    Task* p2 = nullptr;
    Task* control = nullptr;
    CharacterWork* cw1 = nullptr;
    CharacterWork* cw2 = nullptr;
    // The stage number found at SetUp. TearDown puts it back, because StageNumber is global and
    // ResetWorld leaves it alone.
    std::int16_t stage_ = 0;

    void SetUp() override {
        ResetWorld();
        stage_ = StageNumber;
        StageNumber = 29;
        // Player 1 the sidekick's walker, player 2 the villain's.
        p1 = MakeWalker(0, 6);
        p2 = MakeWalker(1, 7);
        ASSERT_TRUE(p1 && p2);
        cw1 = CharacterWorkOf(p1);
        cw2 = CharacterWorkOf(p2);
        cw1->health = 10.0f;
        // Health has to be set before the control is created: the gauge value is already half of
        // it, 12 x 0.5 = 6, before the first Step.
        cw2->health = 12.0f;
        Place(p1, 15.0f, -50.0f, 80.0f);
        // The arena's centre is at x 15, z -20, so player 1 stands 100 from it and player 2 80
        // from it on the other side. Both are inside the rim at 130, and 180 apart.
        Place(p2, 15.0f, -50.0f, -100.0f);
        control = CreateControlRWalker2();
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override {
        ResetWorld();
        StageNumber = stage_;
    }

    static void Place(Task* t, float x, float y, float z) {
        t->work->position = {x, y, z};
        t->work->flags |= PlayerStatusGround;
    }
    RivalControlWork* W() { return Stg29ControlOf(control); }
    // Forces a phase without playing through the ones before it. The default limit of 1000 is far
    // above the timers used here, so a phase does not end just by running out.
    void Enter(std::uint8_t phase, std::int16_t timer = 1, std::int16_t limit = 1000) {
        W()->phase = phase;
        W()->timer = timer;
        W()->limit = limit;
    }
    // Clears player 2's action and stick strength before the update, so whatever a test reads
    // afterwards was written by this update and not left from an earlier one. StickAngle is not
    // cleared.
    void Step() {
        ActionPressed[1] = ActionHeld[1] = 0;
        StickStrength[1] = 0.0f;
        ControlRWalker2(control);
    }
    // The phase one update of `phase` at `timer` leads to.
    int After(std::uint8_t phase, std::int16_t timer) {
        Enter(phase, timer);
        Step();
        return W()->phase;
    }
};

TEST_F(Stg29Control, TheOpeningLocksShowsTheCardThenHoldsWithTheFollowCamera) {
    EXPECT_FLOAT_EQ(W()->gaugeValue, 6.0f) << "health x 0.5";
    ASSERT_NE(control->child, nullptr);
    EXPECT_EQ(control->child->exec, BossPowerGuageExec);
    // Set to 1 first, so that the 0 read after the Step shows the opening took the control away.
    PlayerControl[0] = 1;
    Step();
    EXPECT_EQ(W()->phase, Stg29Opening);
    EXPECT_EQ(W()->limit, 480);
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_FLOAT_EQ(W()->cameraPoint[1], -36.0f);
    EXPECT_NE(BossTitleTask, nullptr) << "the villain's walker's card";
    // The first Step set the limit to 480. These 480 more still end in the opening, and the one
    // after them, the 482nd in all, moves to the hold.
    for (int i = 0; i < 480; ++i) Step();
    EXPECT_EQ(W()->phase, Stg29Opening) << "480 updates of opening";
    Step();
    EXPECT_EQ(W()->phase, Stg29Hold);
    // The hold's length varies within 240 to 359, so only its range is checked.
    EXPECT_GE(W()->limit, 240);
    EXPECT_LT(W()->limit, 360);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(PlayerControl[1], 0) << "player 2 never takes the pad";
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(W()->hinted, 1);
    Step();
    EXPECT_FLOAT_EQ(W()->cameraPoint[1], -50.0f + 18.0f) << "the follow point 18 above player 2";
}

TEST_F(Stg29Control, HealthSixIsTheWaryLine) {
    // Far apart, no shot due and no draw yet: only the health decides.
    const struct {
        // The line is strict: 5.99 is wary and 6.0 is not. It works in both directions, so a wary
        // opponent whose health is back at exactly 6 returns to the approach.
        std::uint8_t from;
        float health;
        int to;
    } cases[] = {{Stg29Approach, 6.0f, Stg29Approach}, {Stg29Approach, 5.99f, Stg29Wary},
                 {Stg29Approach2, 5.99f, Stg29Wary},  {Stg29Wary, 6.0f, Stg29Approach},
                 {Stg29Wary, 5.99f, Stg29Wary}};
    for (const auto& c : cases) {
        cw2->health = c.health;
        EXPECT_EQ(After(c.from, 25), c.to) << int(c.from) << " at " << c.health;
    }
}

TEST_F(Stg29Control, TheApproachsDrawStartsSpecialAOnlyBelowNine) {
    const struct {
        float health;
        bool special;
    } cases[] = {{8.5f, true}, {9.0f, false}, {11.0f, false}};
    for (const auto& c : cases) {
        std::set<int> seen;
        // Which phase is drawn depends on the random state, so 200 fixed seeds collect the set of
        // reachable phases. That makes it possible to check that the special is absent at 9 and
        // above, not just that it did not come up once.
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            GameRandSeed(seed);
            cw2->health = c.health;
            // A special starts the cooldown, and the cooldown blocks further specials. Without
            // this reset, one seed's special would change the result of the seeds after it.
            Stg29SpecialCooldown() = 0;
            seen.insert(After(Stg29Approach, 121));
        }
        EXPECT_TRUE(seen.count(Stg29Circle)) << c.health;
        EXPECT_TRUE(seen.count(Stg29Close)) << c.health;
        EXPECT_EQ(seen.count(Stg29SpecialA) != 0, c.special) << c.health;
        for (int phase : seen)
            EXPECT_TRUE(phase == Stg29Circle || phase == Stg29Close || phase == Stg29SpecialA) << phase;
    }
    // At 8 or less every draw but the circle's action overrides to the special.
    cw2->health = 8.0f;
    // The cooldown is clear here because the last case, at health 11, starts no special. The
    // random state carries on from seed 200, so this single draw comes out the same on each run.
    EXPECT_EQ(After(Stg29Approach, 121), Stg29SpecialA);
    EXPECT_EQ(Stg29SpecialCooldown(), Stg29SpecialCooldownLength);
}

TEST_F(Stg29Control, TheSpecialCooldownHoldsTheSpecialsAndBlocksNewOnes) {
    // Set once for both checks below: the approach at health 8 and the wary phase at health 4
    // would otherwise be free to choose a special.
    Stg29SpecialCooldown() = 30;
    cw2->health = 8.0f;
    EXPECT_EQ(After(Stg29Approach, 121), Stg29Close) << "the cooldown counts as draw 1";
    cw2->health = 4.0f;
    EXPECT_EQ(After(Stg29Wary, 61), Stg29Close) << "no special while it runs";
    // Both specials are tested at the same timer, 5, so only the cooldown decides whether they
    // stay. Each leads to its own next phase.
    const struct {
        std::uint8_t phase;
        int whenDone;
    } specials[] = {{Stg29SpecialA, Stg29Strafe}, {Stg29SpecialB, Stg29Close}};
    for (const auto& s : specials) {
        Stg29SpecialCooldown() = 2;
        EXPECT_EQ(After(s.phase, 5), s.phase);
        Stg29SpecialCooldown() = 0;
        EXPECT_EQ(After(s.phase, 5), s.whenDone);
        EXPECT_EQ(ActionPressed[1], 1) << "the special ends with a shot";
    }
}

TEST_F(Stg29Control, TheKeepersHoldTheFloorAndTheRim) {
    // The rim is 130 from the centre and reaching it counts, so x 145 is reported as moved though
    // its position stays the same. The distance includes height above the floor at -50: at x 115,
    // y 40 it is the root of 100 squared plus 90 squared, about 134.5, which is over 130. The push
    // is horizontal only, so that walker goes out to x 145 and keeps its height.
    const struct {
        KwVector p2;
        bool moved;
        KwVector expected;
    } cases[] = {
        {{115.0f, -50.0f, -20.0f}, false, {115.0f, -50.0f, -20.0f}},  // 100 from the centre
        {{145.0f, -50.0f, -20.0f}, true, {145.0f, -50.0f, -20.0f}},   // exactly on the rim
        {{165.0f, -50.0f, -20.0f}, true, {145.0f, -50.0f, -20.0f}},   // beyond it
        {{115.0f, 40.0f, -20.0f}, true, {145.0f, 40.0f, -20.0f}},     // high near the rim: 134.5 away
        {{15.0f, -70.0f, 150.0f}, true, {15.0f, -50.0f, 110.0f}},     // below the floor and beyond
        {{15.0f, -60.0f, -20.0f}, false, {15.0f, -60.0f, -20.0f}},    // below, inside: only the test point rises
    };
    for (const auto& c : cases) {
        p2->work->position = {c.p2.x, c.p2.y, c.p2.z};
        // Set again for each case, because a moved case adds 0x4000 to it: 0x1000 becomes 0x5000.
        StickAngle[1] = 0x1000;
        EXPECT_EQ(Stg29ArenaKeep(p1->work, p2->work), c.moved) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
        EXPECT_NEAR(p2->work->position.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p2->work->position.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p2->work->position.z, c.expected.z, 1e-3f);
        EXPECT_EQ(StickAngle[1], c.moved ? 0x5000u : 0x1000u) << "the stick slides along the rim";
    }
    // Player 1 is lifted even though it is well inside the rim, where player 2 in the last case
    // above kept its height of -60.
    p1->work->position = {0.0f, -80.0f, 0.0f};
    Stg29ArenaKeep(p1->work, p2->work);
    EXPECT_FLOAT_EQ(p1->work->position.y, -50.0f) << "player 1 lifted to the floor";
}

TEST_F(Stg29Control, ADownedOpponentParksUntilItsHealthReturns) {
    Enter(Stg29Approach);
    cw2->health = 0.0f;
    Step();
    EXPECT_EQ(W()->phase, Stg29Down);
    EXPECT_EQ(StickStrength[1], 0.0f) << "down, it writes nothing";
    // Health 2 is under the wary line, yet the way out of the down phase goes to the hold first.
    cw2->health = 2.0f;
    Step();
    EXPECT_EQ(W()->phase, Stg29Hold);
}

TEST_F(Stg29Control, ARestartRestoresTheStagesHealthAndAFreshGauge) {
    // A restart needs clock 0 or the fade-in state, and in the fade-in a control already waiting
    // is left alone. That keeps the fade-in's later updates from restarting it again. The last row
    // is ordinary play and changes nothing.
    const struct {
        std::uint32_t clock;
        std::int16_t state;
        std::uint8_t phase;
        bool restarts;
    } cases[] = {{0, StatePlay, Stg29Approach, true},
                 {5, StateFadeIn, Stg29Approach, true},
                 {5, StateFadeIn, Stg29Wait, false},
                 {5, StatePlay, Stg29Approach, false}};
    for (const auto& c : cases) {
        cw2->health = 3.0f;
        // Timer 40, hinted 1 and health 3 all differ from the restarted values, so the checks
        // below can tell a reset from a value that was never touched.
        Enter(c.phase, 40);
        W()->hinted = 1;
        ClockFrameCount = c.clock;
        GameState = c.state;
        Step();
        // Compares two truths: health must be 12 when a restart is expected and must not be 12
        // otherwise.
        EXPECT_EQ(cw2->health == 12.0f, c.restarts) << c.clock << " " << c.state;
        if (c.restarts) {
            EXPECT_EQ(W()->phase, Stg29Wait);
            EXPECT_EQ(W()->hinted, 0);
            EXPECT_EQ(W()->timer, 0);
            EXPECT_NE(control->child, nullptr) << "a gauge made again";
            EXPECT_FLOAT_EQ(W()->gaugeValue, 6.0f);
        }
    }
}

} // namespace
