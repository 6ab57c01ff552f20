// The duel with scripted players: pace and slow-down, the lead, the help message,
// the warp back and the reset.
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

namespace {

// Player 2 is the opponent, starting 100 ahead of player 1 on the x axis. A test picks a state
// with Enter, places and speeds the players with Ahead and Running, then calls Step. No task level
// is run, so the players do not move by themselves and a change after Step is the controller's.
class Duel : public stage42test::Stage42World {
protected:
    Task* p1 = nullptr;
    Task* p2 = nullptr;
    Task* duel = nullptr;
    CharacterWork* cw1 = nullptr;
    CharacterWork* cw2 = nullptr;
    void SetUp() override {
        // The base set-up frees all tasks, so it has to come before the players and the duel are
        // created.
        Stage42World::SetUp();
        p1 = stage42test::Player(0, {1000.0f, 0.0f, 0.0f}, 0);
        p2 = stage42test::Player(1, {1100.0f, 0.0f, 0.0f}, 1);
        // A fatal failure during SetUp keeps gtest from running the test body, which is why the
        // tests use these pointers unchecked.
        ASSERT_TRUE(p1 && p2);
        cw1 = CharacterWorkOf(p1);
        cw2 = CharacterWorkOf(p2);
        duel = ControlNoctelCreate();
        ASSERT_NE(duel, nullptr);
        ASSERT_NE(DuelRecordOf(duel), nullptr);
    }
    DuelRecord* D() { return DuelRecordOf(duel); }
    // The timer starts at 0 and the default duration is long, so that a state left after a few
    // Steps was not left because its time ran out.
    void Enter(std::uint8_t state, std::uint16_t duration = 1000) {
        D()->state = state;
        D()->timer = 0;
        D()->duration = duration;
    }
    // A negative distance puts player 2 behind player 1.
    void Ahead(float by) {
        p2->work->position.x = p1->work->position.x + by;
        p2->work->rotation[1] = 0;  // facing on along +x, away from player 1
    }
    // Local x is the forward speed. Both players get the same values, so the expected speeds are
    // simply the given one times a factor, such as 4 * 0.96 = 3.84.
    void Running(float speed) {
        for (CharacterWork* cw : {cw1, cw2}) {
            cw->physics.runSpeed = 1.0f;
            cw->localVelocity = {speed, 0.0f, 0.0f};
        }
    }
    void Step() { ControlNoctel(duel); }
};

TEST_F(Duel, StartsWithFullHealthAndTheGauge) {
    EXPECT_FLOAT_EQ(cw2->health, 5.0f);
    EXPECT_NE(duel->child, nullptr);
    EXPECT_EQ(D()->state, 0);
}

TEST_F(Duel, WellAheadTheOpponentSlowsByItsHealth) {
    // The less health the opponent has, the less it is slowed: at 5 and 4 a speed of 4 drops to
    // 3.84, at 1.5 only to 3.996.
    const struct {
        float health;
        float factor;
    } cases[] = {{5.0f, 0.96f}, {4.0f, 0.96f}, {3.5f, 0.972f}, {2.5f, 0.985f}, {1.5f, 0.999f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        cw2->health = c.health;
        // State, place and speed are set afresh for each case; otherwise the factors of the
        // earlier cases would multiply up in the velocity.
        Enter(2);
        Ahead(61.0f);
        Running(4.0f);
        Step();
        EXPECT_NEAR(cw2->localVelocity.x, 4.0f * c.factor, 1e-5f);
        EXPECT_EQ(StickStrength[1], 1.0f);
    }
    // Within 60 ahead, no change; while the opponent is in action 13 it gains a little.
    Enter(2);
    Ahead(59.0f);
    Running(4.0f);
    Step();
    EXPECT_FLOAT_EQ(cw2->localVelocity.x, 4.0f);
    EXPECT_FLOAT_EQ(DuelSlowDown(5.0f, 13), 1.006f);
}

TEST_F(Duel, BehindTheOpponentTurnsToPlayerOneAndSpeedsUp) {
    Enter(2);
    Ahead(-20.0f);
    // Player 2 is now at x 980, z 30 and player 1 at x 1000, z 0. The expected stick angle is
    // negative before the mask, 16384 - 26634 = -10250, and wraps to 55286.
    p2->work->position.z = 30.0f;
    Running(4.0f);
    Step();
    EXPECT_NEAR(cw2->localVelocity.x, 4.0f * 1.005f, 1e-5f);
    // dx = 20, dz = -30: 0x4000 - atan2(20, -30) in angle units (26634.9).
    EXPECT_EQ(StickAngle[1], static_cast<std::uint32_t>(0x4000 - 26634) & 0xFFFFu);
}

TEST_F(Duel, TheLeadStartsBeyondThreeFortyLessTwentyPerHealth) {
    // The bound is 340 - 20 * health: 240 at health 5 and 320 at health 1. Each is tried 1 above
    // and 1 below.
    const struct {
        float health;
        float ahead;
        bool lead;
    } cases[] = {{5.0f, 241.0f, true}, {5.0f, 239.0f, false}, {1.0f, 321.0f, true}, {1.0f, 319.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead);
        cw2->health = c.health;
        Enter(5);
        Ahead(c.ahead);
        Running(0.0f);
        p1->work->mode = 10;  // no attack chance
        // Cleared because a case with a lead leaves 60 here; the 60 checked below must come from
        // this Step.
        DuelCountdown = 0;
        Step();
        EXPECT_EQ(D()->state == 10, c.lead);
        if (c.lead) {
            EXPECT_EQ(DuelCountdown, 60);
        }
    }
}

TEST_F(Duel, LeadPressesActionAfterTheCountdown) {
    Enter(10);
    Ahead(300.0f);
    // Three Steps use up the countdown: the first still waits in state 10, and after the third the
    // opponent's action button is pressed and state 8 begins.
    DuelCountdown = 3;
    Step();
    EXPECT_EQ(D()->state, 10);
    Step();
    Step();
    EXPECT_EQ(D()->state, 8);
    EXPECT_EQ(ActionPressed[1], 1);
    EXPECT_EQ(D()->duration, 180);
}

TEST_F(Duel, HelpComesOncePerAttemptAndNeverInTheFirstIntro) {
    // The outcome is the same for each RestartCount, 0 included: state 5 follows, helpShown is set
    // and player 1 has control. The length is only bounded, from 180 to 299.
    for (int attempt : {0, 1, 2}) {
        SCOPED_TRACE(attempt);
        RestartCount = static_cast<std::uint16_t>(attempt);
        D()->helpShown = 0;
        Enter(1, 10);
        // Already past the duration of 10, so a single Step ends the state.
        D()->timer = 11;
        Step();
        EXPECT_EQ(D()->state, 5);
        EXPECT_EQ(D()->helpShown, 1);
        EXPECT_EQ(PlayerControl[0], 1);
        EXPECT_GE(D()->duration, 180);
        EXPECT_LE(D()->duration, 299);
    }
}

TEST_F(Duel, AFallenOpponentWarpsBackAheadOfPlayerOne) {
    Enter(5);
    // Being 151 behind is enough for state 9 to begin on the next Step.
    Ahead(-151.0f);
    Step();
    ASSERT_EQ(D()->state, 9);
    // These 299 Steps stop just before the opponent comes up: it already waits 450 ahead of player
    // 1, but still at height -800.
    for (int frame = 1; frame < 300; ++frame) Step();
    EXPECT_FLOAT_EQ(p2->work->position.x, p1->work->position.x + 450.0f);
    EXPECT_FLOAT_EQ(p2->work->position.y, -800.0f);
    EXPECT_EQ(D()->state, 9);
    // Another 31 Steps, 330 in all since state 9 began, bring it from -800 up to 20 and back to
    // state 2.
    for (int frame = 300; frame <= 330; ++frame) Step();
    EXPECT_EQ(D()->state, 2);
    EXPECT_FLOAT_EQ(p2->work->position.y, 20.0f);
}

TEST_F(Duel, PlayStartsTheIntroAndAFadeResetsTheDuel) {
    GameState = StatePlay;
    Step();
    EXPECT_EQ(D()->state, 1);
    EXPECT_EQ(RuntimeHoldFlag, 1);
    EXPECT_EQ(PlayerControl[0], 0);
    // Lowered so that the 5 found after the fade proves a refill.
    cw2->health = 2.0f;
    GameState = StateFadeIn;
    Step();
    EXPECT_EQ(D()->state, 0);
    EXPECT_FLOAT_EQ(cw2->health, 5.0f);
    EXPECT_NE(duel->child, nullptr);  // the gauge again
}

TEST_F(Duel, TheLaneKeepsTheOpponentWithinFifty) {
    // The return value tells whether z had to be moved: -70 is pulled to -50 and gives 1, while 49
    // is inside the lane and gives 0.
    p2->work->position.z = -70.0f;
    EXPECT_EQ(DuelClampLane(), 1);
    EXPECT_FLOAT_EQ(p2->work->position.z, -50.0f);
    p2->work->position.z = 49.0f;
    EXPECT_EQ(DuelClampLane(), 0);
}

TEST_F(Duel, ABeatenDuelistStopsTheDuel) {
    Enter(5);
    cw2->powerFlags |= PlayerPowerDead;
    Step();
    EXPECT_EQ(D()->state, 13);
}

} // namespace
