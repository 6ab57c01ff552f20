// Stage 19's opponent control with scripted players: the opening and its guide
// robot, the threats it jumps away from, the double jump, the arena keeper and
// the restart.
#include "src/Camera/Camera.h"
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
#include "src/stg19_tavikvsnoctel/Stage19.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Called from both SetUp and TearDown, so each test starts from the same globals and leaves no
// tasks to the next. The clock is set to 1 and not 0 because the control takes a clock of 0 for a
// restart, which would send each test back to the waiting phase.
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

// Both players stand on a floor at -45, 120 apart along z, with player 2 as the opponent the
// control drives. The control is created last, and the tests read its work directly through W().
class Stg19Control : public ::testing::Test {
protected:
    Task* p1 = nullptr;
    Task* p2 = nullptr;
    Task* control = nullptr;
    CharacterWork* cw1 = nullptr;
    CharacterWork* cw2 = nullptr;

    void SetUp() override {
        ResetWorld();
        p1 = odytest::MakePlayer(0, 0, 0);
        p2 = odytest::MakePlayer(1, 1, 1);
        ASSERT_TRUE(p1 && p2);
        cw1 = CharacterWorkOf(p1);
        cw2 = CharacterWorkOf(p2);
        Place(p1, 0.0f, -45.0f, 60.0f);
        Place(p2, 0.0f, -45.0f, -60.0f);
        cw1->groundHeight = cw2->groundHeight = -45.0f;
        control = CreateControlNoctel();
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override { ResetWorld(); }

    // The ground flag is added and stays set until a test clears it, so a test of the air has to
    // take it away itself.
    static void Place(Task* t, float x, float y, float z) {
        t->work->position = {x, y, z};
        t->work->flags |= PlayerStatusGround;
    }
    Stg19ControlWork* W() { return Stg19ControlOf(control); }
    // Puts the machine straight into a phase without playing the opening. The default limit of
    // 1000 is far above the timers used here, so a phase is left because of the event under test
    // and not because its time ran out.
    void Enter(std::uint8_t phase, std::int16_t timer = 0, std::int16_t limit = 1000) {
        W()->phase = phase;
        W()->timer = timer;
        W()->limit = limit;
    }
    // Player 2's buttons and stick strength are cleared first, so a value found afterwards was
    // written by this very update. StickAngle is not cleared.
    void Step() {
        JumpPressed[1] = JumpHeld[1] = 0;
        StickStrength[1] = 0.0f;
        ControlNoctel_stg19(control);
    }
    // Player 1 at the offset from player 2 and turned toward it or away.
    void Attacker(int action, float dz, bool facing) {
        // The player's mode is the action number that the threat test looks at.
        p1->work->mode = static_cast<std::uint8_t>(action);
        // With x and y copied from player 2, the distance between the two is exactly the size of
        // dz.
        p1->work->position = {p2->work->position.x, p2->work->position.y, p2->work->position.z + dz};
        // Player 2's heading toward player 1 (in +z): the facing test's rotation.
        p2->work->rotation[1] = facing ? 0x4000 : -0x4000;
    }
};

TEST_F(Stg19Control, StartsWithHealthThreeItsGaugeAndWaits) {
    EXPECT_FLOAT_EQ(cw2->health, Stg19OpponentHealth);
    ASSERT_NE(control->child, nullptr);
    EXPECT_EQ(control->child->exec, BossPowerGuageExec);
    EXPECT_EQ(W()->phase, Stg19Wait);
    EXPECT_EQ(Stg19ControlTask, control);
    // Not in play yet: it keeps waiting and locks nothing.
    GameState = StateFadeIn;
    Step();
    EXPECT_EQ(W()->phase, Stg19Wait);
    EXPECT_EQ(PauseForbidden, 0);
}

// The limit of 360 lasts through 360 updates after the one that enters the opening; the next
// update moves on to circling.
TEST_F(Stg19Control, TheOpeningLocksTheGameShowsTheCardAndGivesPlayerOneItsPadBack) {
    // Set to 1 beforehand, since ResetWorld leaves it 0 and the opening's taking of the pad would
    // not show.
    PlayerControl[0] = 1;
    Step();
    EXPECT_EQ(W()->phase, Stg19Opening);
    EXPECT_EQ(W()->limit, 360);
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PlayerControl[1], 0);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_FLOAT_EQ(W()->cameraPoint[1], -38.0f);
    EXPECT_NE(BossTitleTask, nullptr) << "the rival's card";
    for (int i = 0; i < 360; ++i) Step();
    EXPECT_EQ(W()->phase, Stg19Opening);
    Step();
    EXPECT_EQ(W()->phase, Stg19Circle);
    // The circling time is drawn at random, so only its range of 240 to 359 can be checked.
    EXPECT_GE(W()->limit, 240);
    EXPECT_LT(W()->limit, 360);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(PlayerControl[1], 0) << "player 2 never takes the pad";
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(W()->hinted, 1);
}

// No retry gives -1, no hint. After that the number is the retries less one, held at 2, and the
// second set adds 3: 7 retries give 2, and 4 retries in the second set give 3 + 2 = 5.
TEST_F(Stg19Control, TheGuideRobotsHintFollowsTheRetries) {
    const struct {
        int retries;
        bool second;
        int hint;
    } cases[] = {{0, false, -1}, {1, false, 0}, {2, false, 1}, {3, false, 2}, {7, false, 2},
                 {0, true, -1},  {1, true, 3},  {2, true, 4},  {4, true, 5}};
    for (const auto& c : cases) EXPECT_EQ(RivalHintNumber(c.retries, c.second), c.hint) << c.retries << " " << c.second;
}

// Player 2 must face player 1 for anything to count. Action 13 is a threat even at 80, while 3, 4
// and 6 count only close by: 6 is one at 10 but not at 25. Actions 5 and 0 are no threat even at
// close range.
TEST_F(Stg19Control, ThreatsFromPlayerOne) {
    const struct {
        int action;
        float dz;
        bool facing;
        bool threat;
    } cases[] = {
        {13, 80.0f, true, true},  {13, 80.0f, false, false}, {3, 15.0f, true, true},   {4, 19.0f, true, true},
        {6, 10.0f, true, true},   {6, 25.0f, true, false},   {3, 15.0f, false, false}, {5, 10.0f, true, false},
        {0, 5.0f, true, false},
    };
    for (const auto& c : cases) {
        Attacker(c.action, c.dz, c.facing);
        EXPECT_EQ(Stg19Threatens(p1->work, p2->work), c.threat) << c.action << " at " << c.dz;
    }
}

TEST_F(Stg19Control, AThreatMakesTheOpponentJumpAtOnceInApproachCircleAndRecover) {
    for (std::uint8_t phase : {Stg19Approach, Stg19Circle, Stg19Recover, Stg19ApproachAfterLanding}) {
        SCOPED_TRACE(phase);
        // A timer of 10 going in makes the 1 checked below proof that the jump restarted it.
        Enter(phase, 10);
        // At 40 the close-range actions would not count, so it is action 13 that sets off the
        // jump.
        Attacker(13, 40.0f, true);
        Step();
        EXPECT_EQ(W()->phase, Stg19FirstJump);
        EXPECT_EQ(W()->timer, 1) << "zeroed, then counted";
        EXPECT_EQ(JumpPressed[1], 1);
        EXPECT_EQ(JumpHeld[1], 1);
    }
    // An attack from player 1's moves 61 to 68 that player 2 faces counts too.
    Enter(Stg19Circle, 10);
    Attacker(62, 60.0f, true);
    Step();
    EXPECT_EQ(W()->phase, Stg19FirstJump);
}

// With one chance in five, 1000 tries give about 200 double jumps with a standard deviation near
// 13, so the bounds of 150 and 250 are wide. The fixed seed makes the draws the same on each run.
TEST_F(Stg19Control, AfterSixtyUpdatesOneInFiveApproachesDoubleJumps) {
    GameRandSeed(1234);
    int doubles = 0, circles = 0;
    for (int i = 0; i < 1000; ++i) {
        Enter(Stg19Approach, 61);
        // Action 0 is no threat, so the jump can only come from the timer being past 60.
        p1->work->mode = 0;
        Step();
        EXPECT_EQ(JumpPressed[1], 1) << "the jump is pressed either way";
        if (W()->phase == Stg19FirstJump) ++doubles;
        else if (W()->phase == Stg19Circle) {
            ++circles;
            EXPECT_GE(W()->limit, 120);
            EXPECT_LT(W()->limit, 480);
        }
    }
    EXPECT_EQ(doubles + circles, 1000);
    EXPECT_GT(doubles, 150);
    EXPECT_LT(doubles, 250);
}

TEST_F(Stg19Control, TheDoubleJumpPressesAgainAtTheTopOfTheFirst) {
    Enter(Stg19FirstJump, 5);
    // Place left player 2 standing, and a standing player would be sent back to the approach, so
    // the ground flags have to go before the jump is tested.
    p2->work->flags &= ~(PlayerStatusGround | PlayerStatusGroundFollow);
    // This is 35 above player 1's ground of -45, high enough for a top, so only the rising speed
    // of 0.5 holds the second press back.
    p2->work->position.y = -10.0f;
    cw2->localVelocity.y = 0.5f;
    Step();
    EXPECT_EQ(W()->phase, Stg19FirstJump) << "still rising";
    EXPECT_EQ(JumpHeld[1], 1);
    cw2->localVelocity.y = 0.0f;
    Step();
    EXPECT_EQ(W()->phase, Stg19SecondJump);
    W()->timer = 5;
    p2->work->position.y = -5.0f;
    Step();
    EXPECT_EQ(W()->phase, Stg19Landing);
    EXPECT_EQ(JumpPressed[1], 1);
    // Only 30 above player 1's ground is a top: lower, it keeps falling.
    Enter(Stg19SecondJump, 5);
    // 29 above the ground of -45, one short of the 30 needed, with the vertical speed still 0 from
    // before.
    p2->work->position.y = -16.0f;
    Step();
    EXPECT_EQ(W()->phase, Stg19SecondJump);
    // Standing again: back to the approach.
    p2->work->flags |= PlayerStatusGround;
    Step();
    EXPECT_EQ(W()->phase, Stg19ApproachAfterLanding);
}

TEST_F(Stg19Control, TheArenaKeepsPlayerTwoOnTheFloorAndInside) {
    // The result tells whether player 2 was pulled sideways; being lifted to the floor alone
    // returns 0. The lift comes first: from (0, -70, -200) the height becomes -45, the length is
    // then 205, and z ends at -200 x 129 / 205, about -125.9.
    const struct {
        KwVector at;
        int moved;
        KwVector expect;
    } cases[] = {
        {{50.0f, -45.0f, 0.0f}, 0, {50.0f, -45.0f, 0.0f}},
        {{50.0f, -60.0f, 0.0f}, 0, {50.0f, -45.0f, 0.0f}},
        // On the floor at the rim: divided by the whole vector, about 122 out.
        {{130.0f, -45.0f, 0.0f}, 1, {130.0f * 129.0f / std::sqrt(130.0f * 130.0f + 45.0f * 45.0f), -45.0f, 0.0f}},
        {{0.0f, -70.0f, -200.0f}, 1, {0.0f, -45.0f, -200.0f * 129.0f / std::sqrt(200.0f * 200.0f + 45.0f * 45.0f)}},
        // High above the centre: outside by its height, pulled in horizontally only.
        {{10.0f, 100.0f, 0.0f}, 1, {10.0f * 129.0f / std::sqrt(100.0f + 10000.0f), 100.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        p2->work->position = {c.at.x, c.at.y, c.at.z};
        EXPECT_EQ(Stg19ArenaClamp(p2->work), c.moved);
        EXPECT_NEAR(p2->work->position.x, c.expect.x, 1e-3f);
        EXPECT_NEAR(p2->work->position.y, c.expect.y, 1e-3f);
        EXPECT_NEAR(p2->work->position.z, c.expect.z, 1e-3f);
    }
    EXPECT_NEAR(130.0f * 129.0f / std::sqrt(130.0f * 130.0f + 45.0f * 45.0f), 122.0f, 0.5f);
}

TEST_F(Stg19Control, ARestartRestoresHealthAndTheOpening) {
    Enter(Stg19Circle, 50);
    W()->hinted = 1;
    cw2->health = 1.0f;
    // A clock of 0 is the first of the two restart signals. Health, hint flag and phase were set
    // to other values above so that each reset shows.
    ClockFrameCount = 0;
    Step();
    EXPECT_FLOAT_EQ(cw2->health, Stg19OpponentHealth);
    EXPECT_EQ(W()->phase, Stg19Wait);
    EXPECT_EQ(W()->timer, 0);
    EXPECT_EQ(W()->hinted, 0);
    EXPECT_NE(control->child, nullptr) << "a fresh gauge";
    // The fade-in restarts the battle once the opening is over, not during it.
    ClockFrameCount = 10;
    GameState = StateFadeIn;
    Enter(Stg19Opening, 5);
    cw2->health = 2.0f;
    Step();
    EXPECT_FLOAT_EQ(cw2->health, 2.0f);
    EXPECT_EQ(W()->phase, Stg19Opening);
    Enter(Stg19Recover, 5);
    Step();
    EXPECT_FLOAT_EQ(cw2->health, Stg19OpponentHealth);
    EXPECT_EQ(W()->phase, Stg19Wait);
}

TEST_F(Stg19Control, ADeadPlayerParksTheMachineAndTheControlWritesNothing) {
    Enter(Stg19Circle, 10);
    cw1->powerFlags |= PlayerPowerDead;
    Step();
    EXPECT_EQ(W()->phase, Stg19Idle);
    EXPECT_EQ(StickStrength[1], 0.0f);
    EXPECT_EQ(JumpPressed[1], 0);
    // Frozen play or a mini event: not even the timer moves.
    const std::int16_t timer = W()->timer;
    MiniEventRunning = 1;
    Step();
    EXPECT_EQ(W()->timer, timer);
    MiniEventRunning = 0;
    GameFreeze = 2;
    Step();
    EXPECT_EQ(W()->timer, timer);
}

TEST_F(Stg19Control, CirclingSteersAroundPlayerOne) {
    Enter(Stg19Circle, 0, 500);
    p1->work->mode = 0;
    // 256 clock counts make a full circle, so 64 is a quarter of it.
    ClockFrameCount = 64;  // a quarter turn: the point 35 along +x from player 1
    Step();
    // The positions can be read after the step because Step runs just the control and not the
    // players' tasks.
    const float dx = p1->work->position.x + 35.0f - p2->work->position.x;
    const float dz = p1->work->position.z - p2->work->position.z;
    // 10430.378 is 65536 / (2 x pi), which turns radians into units of 65536 a turn. Here dx is 35
    // and dz 120, a heading of about 2960, and 0x4000 less that gives a stick angle of about
    // 13424.
    const auto expect = static_cast<std::uint32_t>(0x4000 - static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.378f));
    EXPECT_EQ(StickAngle[1], expect & 0xFFFFu);
    EXPECT_FLOAT_EQ(StickStrength[1], 1.0f);
}

} // namespace
