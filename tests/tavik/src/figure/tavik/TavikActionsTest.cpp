/*
 * Drives the player's action machine in small steps and checks the action in w_->mode, the motion
 * row it requests, and the status bits and speeds each change leaves behind. A test writes the
 * state it needs straight into the player's work, then calls one function of the machine, a whole
 * Update or the task's exec. Input comes from global arrays indexed by player, so a pressed button
 * is often released by hand before the next check. The tables reuse one player for all their rows,
 * which is why each row first puts back the action, flags and counters that the previous row may
 * have changed.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace tavikttest {
namespace {

class TavikActionsTest : public TavikFixture {
protected:
    // The player has to be loaded before it can settle, and the check on flag bits 0x3 stops a
    // test at once if it is not on the ground. The heading is zeroed last, so +x is straight ahead
    // and a stick angle of 0x8000 points backwards.
    void SetUp() override {
        TavikFixture::SetUp();
        Load(tavik::TavikLoad);
        Settle();
        ASSERT_TRUE(w_->flags & 0x3) << "the lead stands on the test land";
        w_->rotation[1] = 0;
    }
    // Replaces the whole queue: the count goes back to 0 and grows with each code, so Queue({})
    // leaves it empty.
    void Queue(std::initializer_list<int> codes) {
        tw_->actionQueueCount = 0;
        for (int c : codes) tw_->actionQueue[tw_->actionQueueCount++] = static_cast<std::int8_t>(c);
    }
    // In the air at `height` above the ground, in `action`.
    void Airborne(int action, float height) {
        // The ground height is moved and the player stays where it is. At height 8 the ground is
        // recorded 8 below the current position, and clearing bits 0x3 takes the player off the
        // ground.
        w_->flags &= ~0x3;
        w_->mode = static_cast<std::uint8_t>(action);
        tw_->groundHeight = w_->position.y - height;
    }
};

TEST_F(TavikActionsTest, StandingStillWithNothingElseOfferedQueuesTheComboPlaceholderAndThePose) {
    w_->mode = 0;
    // Starting from an empty queue means that both entries found afterwards were added by this one
    // step, 3 before 42.
    Queue({});
    Actions();
    ASSERT_EQ(tw_->actionQueueCount, 2);
    EXPECT_EQ(tw_->actionQueue[0], 3);
    EXPECT_EQ(tw_->actionQueue[1], 42);
    EXPECT_EQ(w_->mode, 0);
}

// The lead stands, runs up through its speed rows and brakes when the stick turns back.
TEST_F(TavikActionsTest, ItRunsThroughItsSpeedRowsAndBrakesOnAReversedStick) {
    // From the land's west end, with the whole floor ahead.
    w_->position.x = -180.0f;
    // Keeps the highest row seen over the whole run, so the check does not depend on which row the
    // last update happens to request.
    int highestRow = 0;
    for (int i = 0; i < 150; ++i) {
        Update(1.0f, 0);
        ASSERT_EQ(w_->mode, 1) << "update " << i << " row " << tw_->motion.requestedRow << " flags " << w_->flags
                               << " speed " << tw_->localVelocity.x;
        highestRow = std::max<int>(highestRow, tw_->motion.requestedRow);
    }
    EXPECT_GE(highestRow, 9) << "the fast running rows were reached";
    // Angle 0x8000 is half a turn, so the stick now points against the run. A single update must
    // be enough to go from action 1 to 12.
    Update(1.0f, 0x8000);
    EXPECT_EQ(w_->mode, 12);
    EXPECT_EQ(tw_->motion.requestedRow, 18);
}

TEST_F(TavikActionsTest, AReversedStickBrakesFromExactlyWalkSpeedAndNotBelow) {
    // The limit is inclusive: walkSpeed itself brakes, while 0.01 less goes on running.
    const float walk = tw_->physics.walkSpeed;
    for (const auto& [speed, brakes] : {std::pair{walk, true}, std::pair{walk + 1.0f, true},
                                        std::pair{walk - 0.01f, false}}) {
        // Braking leaves action 12 behind, so each round starts again from the run.
        w_->mode = 1;
        tw_->localVelocity = {speed, 0.0f, 0.0f};
        StickAngle[0] = 0x8000;
        StickStrength[0] = 1.0f;
        Actions();
        EXPECT_EQ(w_->mode, brakes ? 12 : 1) << "speed " << speed;
    }
}

TEST_F(TavikActionsTest, ASlopeSlideStartsBelowAnUpComponentOf077AndEndsAbove098) {
    ASSERT_NE(tw_->sphereQuery, nullptr);
    for (const auto& [up, slides] : {std::pair{0.77f, false}, std::pair{0.76f, true}}) {
        w_->mode = 0;
        // The x part is chosen to give the normal length 1. For up 0.76 it is the root of 1 -
        // 0.5776, about 0.65. The speed below is above slideSpeed in both rounds, so only the
        // slope decides.
        tw_->sphereQuery->normal = {std::sqrt(1.0f - up * up), up, 0.0f};
        tw_->localVelocity = {tw_->physics.slideSpeed + 1.0f, 0.0f, 0.0f};
        StickStrength[0] = 0.0f;
        Actions();
        EXPECT_EQ(w_->mode, slides ? 17 : 0) << "up " << up;
    }
    w_->mode = 17;
    // An up component of 0.99 is past the 0.98 limit. The speed is again set above slideSpeed, so
    // that slowness is not what ends the slide.
    tw_->sphereQuery->normal = {0.1f, 0.99f, 0.0f};
    v_->velocity = {tw_->physics.slideSpeed + 1.0f, 0.0f, 0.0f};
    Actions();
    EXPECT_EQ(w_->mode, 0);
    EXPECT_EQ(tw_->motion.requestedRow, 1);
}

TEST_F(TavikActionsTest, AJumpTakesTheAttackPoseAndRisesHigherWhileHeld) {
    float peak[2] = {};
    for (int held = 0; held < 2; ++held) {
        // The second jump starts from rest on the ground like the first, which makes the two peaks
        // comparable.
        Settle();
        const float ground = w_->position.y;
        ASSERT_TRUE(w_->flags & 0x3) << "flags " << w_->flags << " action " << int(w_->mode);
        JumpPressed[0] = 1;
        JumpHeld[0] = static_cast<std::uint8_t>(held);
        Update();
        EXPECT_EQ(w_->mode, 6);
        EXPECT_TRUE(w_->flags & 0x0400);
        EXPECT_FALSE(w_->flags & 0x0100);
        peak[held] = w_->position.y - ground;
        // The limit of 200 updates turns a jump that never lands into a failed check below instead
        // of an endless loop.
        for (int i = 0; i < 200 && w_->mode == 6; ++i) {
            Update();
            peak[held] = std::max(peak[held], w_->position.y - ground);
        }
        EXPECT_EQ(w_->mode, 0) << "it lands and stands";
        // The button is let go before the next round settles the player.
        JumpHeld[0] = 0;
    }
    // Index 0 is the tapped jump and index 1 the held one; holding must gain more than 1 unit of
    // height.
    EXPECT_GT(peak[1], peak[0] + 1.0f);
}

// A jump press close above the ground does nothing (stage 64 has no such limit in the jump).
TEST_F(TavikActionsTest, AnAirPressWithin8AboveTheGroundDoesNothing) {
    struct Case {
        int action;
        float height;
        int stage;
        int result;
    };
    // A height of exactly 8 still counts as too close, while 8.5 starts the homing attack, action
    // 13. On stage 64 only action 6 loses the limit: action 70 at 8.0 stays 70 there too.
    const Case cases[] = {{6, 8.0f, 3, 6},  {6, 8.5f, 3, 13},  {6, 8.0f, 64, 13},
                          {70, 8.0f, 3, 70}, {70, 8.5f, 3, 13}, {70, 8.0f, 64, 70}};
    for (const Case& c : cases) {
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        Airborne(c.action, c.height);
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, c.result) << "action " << c.action << " at " << c.height << " on stage " << c.stage;
    }
}

TEST_F(TavikActionsTest, WithoutTargetsTheHomingAttackDashesStraightAt5Or8) {
    for (const auto& [upgrade, stage, speed] :
         {std::tuple{0u, 3, 5.0f}, std::tuple{0x8000u, 3, 8.0f}, std::tuple{0u, 90, 5.0f}}) {
        // Only the upgrade bit 0x8000 raises the speed from 5 to 8; stage 90 without the bit keeps
        // 5.
        SetStageNumber(static_cast<std::uint16_t>(stage));
        tw_->upgradeBits = upgrade;
        Airborne(6, 30.0f);
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, 13);
        EXPECT_EQ(tw_->motion.requestedRow, 100);
        // This counts the steps flown without a target: 1 after the first, 0 once a target is
        // found. The test for a stuck attack starts it at 15.
        EXPECT_EQ(tw_->homingState, 1);
        EXPECT_FLOAT_EQ(tw_->localVelocity.x, speed) << "upgrade " << upgrade << " stage " << stage;
    }
}

// The other player is a target within squared distance 10000 and 0x5000 of the heading.
TEST_F(TavikActionsTest, TheOtherPlayerIsHomedOntoOnlyNearAndAhead) {
    Task* other = odytest::MakePlayer(1, 1, 1);
    ASSERT_NE(other, nullptr);
    struct Case {
        KwVector offset;
        bool homes;
    };
    // The distance limit is exclusive: 99 squared is 9801 and homes, 100 squared is exactly 10000
    // and does not. The target at z 50 is a quarter turn to the side, 0x4000, still inside 0x5000;
    // the one behind is at 0x8000.
    const Case cases[] = {{{50.0f, 0.0f, 0.0f}, true},
                          {{99.0f, 0.0f, 0.0f}, true},
                          {{100.0f, 0.0f, 0.0f}, false},
                          {{-50.0f, 0.0f, 0.0f}, false},
                          {{0.0f, 0.0f, 50.0f}, true}};
    for (const Case& c : cases) {
        // The heading is put back each round, because steering toward the previous target may have
        // turned the player.
        w_->rotation[1] = 0;
        other->work->position = {w_->position.x + c.offset.x, w_->position.y + c.offset.y, w_->position.z + c.offset.z};
        // Starting at -1 means that a 0 found afterwards was written by this steer.
        tw_->homingState = -1;
        tw_->actionTimer = 0;
        TavikHomingSteer(w_, task_->velocityWork, tw_);
        EXPECT_EQ(tw_->homingState == 0, c.homes) << c.offset.x << ", " << c.offset.z;
        if (c.homes) {
            EXPECT_NEAR(VecLength(v_->velocity), 5.0f, 1e-4f);
        }
    }
}

TEST_F(TavikActionsTest, AHomingAttackStuckFor15FramesFallsKeepingItsRowUnlessItWasTheDash) {
    for (const auto& [row, after] : {std::pair{100, 15}, std::pair{12, 12}}) {
        Airborne(13, 30.0f);
        // A count of 15 is the limit, so this one step must end the attack with action 10. Row 100
        // is the dash's own and changes to 15; row 12 is kept.
        tw_->homingState = 15;
        tw_->motion.requestedRow = static_cast<std::uint16_t>(row);
        // Both bits are raised first so that the check below sees them being cleared.
        w_->flags |= 0x0500;
        Actions();
        EXPECT_EQ(w_->mode, 10);
        EXPECT_EQ(tw_->motion.requestedRow, after);
        EXPECT_FALSE(w_->flags & 0x0500);
    }
}

// The run's exits and the hold count: a forced action keeps it, a special
// taken from the window keeps the free-movement bit, other exits clear both.
TEST_F(TavikActionsTest, TheRunsExitsKeepOrClearTheHoldCountAndTheFreeBit) {
    struct Case {
        const char* what;
        int forced;      // 0: none
        int icon;        // queued and offered, 0: none
        int holdAfter;
        bool freeAfter;
    };
    const Case cases[] = {
        {"forced spring", 4, 0, 5, false},
        {"two-player special", 0, 84, 0, true},
        {"icon pose", 0, 83, 0, false},
    };
    for (const Case& c : cases) {
        w_->mode = 1;
        // Only the ground bits survive from the previous case. That drops a leftover 0x1000
        // request and sets the free bit anew, so its absence afterwards is this case's doing.
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | 0x2000);
        tw_->actionHoldFrames = 5;
        tw_->localVelocity = {1.0f, 0.0f, 0.0f};
        StickStrength[0] = 1.0f;
        StickAngle[0] = 0;
        Queue({});
        if (c.forced) {
            // A forced action is a request in two parts: flag 0x1000 says one is waiting and
            // subMode holds its code.
            w_->flags |= 0x1000;
            w_->subMode = static_cast<std::uint8_t>(c.forced);
        }
        if (c.icon) {
            // The code goes into the queue as well as the icon, because an offered icon that is
            // not queued is passed over for the first queued code.
            Queue({c.icon});
            tw_->actionIcon = static_cast<std::int8_t>(c.icon);
            ActionPressed[0] = 1;
        }
        TavikActions(w_, task_->velocityWork, tw_, tw_);
        ActionPressed[0] = 0;
        EXPECT_EQ(tw_->actionHoldFrames, c.holdAfter) << c.what;
        EXPECT_EQ((w_->flags & 0x2000) != 0, c.freeAfter) << c.what;
    }
}

TEST_F(TavikActionsTest, AHurtPlayerKeepsItsRowInTheHitFrameAndAPathRollKeepsRolling) {
    // The machine counts the timer down first: 121 reaches the hit frame's 120.
    for (const auto& [timer, row] : {std::pair{121, 21}, std::pair{101, 22}}) {
        w_->mode = 15;
        w_->timer = static_cast<std::uint16_t>(timer);
        // The row is put back to 21 each round, so 22 shows that the step moved it on. A timer of
        // 101 counts down to 100, which is past the hit frame.
        tw_->motion.requestedRow = 21;
        StickStrength[0] = 0.0f;
        TavikActions(w_, task_->velocityWork, tw_, tw_);
        EXPECT_EQ(w_->mode, 15);
        EXPECT_EQ(tw_->motion.requestedRow, row) << "timer " << timer;
    }
    w_->mode = 5;
    w_->timer = 0;
    w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | 0x2000);
    tw_->localVelocity = {1.8f, 0.0f, 0.0f};
    TavikActions(w_, task_->velocityWork, tw_, tw_);
    EXPECT_EQ(w_->mode, 5) << "the roll slows but stays a roll";
    EXPECT_EQ(tw_->motion.requestedRow, 11);
    EXPECT_FLOAT_EQ(tw_->motionSpeed, 5.0f);
    // The mask covers three bits: 0x2000, set before the step, must be gone, and 0x0400 and 0x0100
    // must both be on.
    EXPECT_EQ(w_->flags & 0x2500, 0x0500);
}

TEST_F(TavikActionsTest, TheForcedTableStartsItsActions) {
    struct Case {
        int code, param, action, row;
        std::uint16_t set, clear;
    };
    // Codes 9, 15, 20 and 33 take their row from the parameter: code 15 with 40 plays row 40. The
    // other codes are given 0 and still reach a row of their own.
    const Case cases[] = {
        {1, 0, 2, 8, 0x2000, 0x0500},   {2, 0, 5, 12, 0x2500, 0},       {4, 0, 7, 13, 0, 0x2500},
        {5, 0, 10, 74, 0, 0x2500},      {6, 0, 8, 13, 0, 0x2500},       {7, 0, 9, 13, 0, 0x2500},
        {8, 0, 10, 23, 0, 0x2500},      {9, 5, 18, 5, 0, 0x2500},       {10, 0, 18, 11, 0x0500, 0x2000},
        {15, 40, 0, 40, 0, 0x2500},     {16, 0, 4, 12, 0x0500, 0},      {20, 7, 51, 7, 0, 0x2500},
        {22, 0, 38, 55, 0, 0x2500},     {24, 0, 16, 24, 0, 0x2500},     {25, 0, 53, 56, 0, 0x2500},
        {27, 0, 55, 57, 0, 0x2500},     {28, 0, 56, 6, 0, 0x2500},      {33, 9, 53, 9, 0, 0x2500},
        {34, 0, 79, 129, 0, 0x2100},    {35, 0, 52, 202, 0x2000, 0x0500}, {37, 0, 57, 59, 0, 0x2500},
    };
    for (const Case& c : cases) {
        w_->mode = 0;
        // The bits a code should clear are raised beforehand, otherwise their absence would prove
        // nothing. Code 1 starts with 0x0500 on and must end with it off and 0x2000 on.
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | 0x1000 | (c.clear & 0x2500));
        w_->subMode = static_cast<std::uint8_t>(c.code);
        tw_->forcedActionParam = static_cast<std::uint32_t>(c.param);
        // A result of 1 means that the request started an action; 0 lets the caller go on with the
        // current one.
        EXPECT_EQ(TavikForcedAction(w_, task_->velocityWork, tw_, tw_), 1) << "code " << c.code;
        EXPECT_EQ(w_->mode, c.action) << "code " << c.code;
        EXPECT_EQ(tw_->motion.requestedRow, c.row) << "code " << c.code;
        EXPECT_EQ(w_->flags & c.set, c.set) << "code " << c.code;
        EXPECT_EQ(w_->flags & c.clear, 0) << "code " << c.code;
    }
    // Code 17 marks the run free and lets the action's own checks go on.
    w_->mode = 1;
    w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | 0x1000);
    w_->subMode = 17;
    EXPECT_EQ(TavikForcedAction(w_, task_->velocityWork, tw_, tw_), 0);
    EXPECT_TRUE(w_->flags & 0x2000);
    // A code no table takes stays pending; motion 86 missing plays row 0.
    w_->subMode = 12;
    EXPECT_EQ(TavikForcedAction(w_, task_->velocityWork, tw_, tw_), 0);
    EXPECT_TRUE(w_->flags & 0x1000);
    // The 0x1000 bit is still on from code 12, so changing the code and its parameter is enough
    // for a new request.
    w_->subMode = 9;
    tw_->forcedActionParam = 86;
    ASSERT_EQ(PlayerMotionTable[86].motion != nullptr, true);
    // The motion table is shared, so the pointer is kept and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test on failure, so the restoring line is still
    // reached.
    KwMotion* const motion86 = PlayerMotionTable[86].motion;
    PlayerMotionTable[86].motion = nullptr;
    EXPECT_EQ(TavikForcedAction(w_, task_->velocityWork, tw_, tw_), 1);
    EXPECT_EQ(tw_->motion.requestedRow, 0);
    PlayerMotionTable[86].motion = motion86;
}

TEST_F(TavikActionsTest, AQueuedTargetDashStartsOnlyOnceTheActionButtonsAreReleased) {
    for (const auto& [held, starts] : {std::pair{0x0402u, false}, std::pair{0x0400u, false}, std::pair{0u, true}}) {
        w_->mode = 0;
        Queue({60});
        // Bit 0x0400 alone is enough to hold the dash back. The entry stays queued in each round,
        // and only with nothing held does it start action 60.
        PadStates[0].held = held;
        EXPECT_EQ(TavikContextAction(w_, task_->velocityWork, tw_, tw_), starts ? 1 : 0);
        EXPECT_EQ(w_->mode, starts ? 60 : 0) << "held " << held;
    }
    // The last round is the one that starts, so these values belong to the dash's launch: row 12
    // and 16 straight up.
    EXPECT_EQ(tw_->motion.requestedRow, 12);
    EXPECT_FLOAT_EQ(tw_->localVelocity.y, 16.0f);
}

TEST_F(TavikActionsTest, TheButtonTakesTheOfferedIconOrTheFirstQueued) {
    ActionPressed[0] = 1;
    // With the window offering 42 (not queued) it takes 3, which starts nothing.
    Queue({3, 74});
    tw_->actionIcon = 42;
    EXPECT_EQ(TavikContextAction(w_, task_->velocityWork, tw_, tw_), 0);
    EXPECT_EQ(tw_->takenIcon, 3);
    // Code 10 keeps the hold count running, code 83 clears it.
    for (const auto& [code, keeps] : {std::pair{10, true}, std::pair{83, false}}) {
        Queue({code});
        tw_->actionIcon = static_cast<std::int8_t>(code);
        tw_->actionHoldFrames = 5;
        EXPECT_EQ(TavikContextAction(w_, task_->velocityWork, tw_, tw_), 1);
        EXPECT_EQ(tw_->actionHoldFrames, keeps ? 5 : 0) << "code " << code;
    }
    ActionPressed[0] = 0;
}

// The hit levels of shape 0 and the ball-sized body, read with the action machine held still.
TEST_F(TavikActionsTest, TheHitLevelsAndTheBodySizeFollowTheAction) {
    // Bit 0 stands for player 0. While it is set, exec still refreshes the hit levels and body
    // size but leaves the action written below alone.
    FrozenPlayersMask = 1;
    struct Case {
        int action;
        std::uint16_t status;
        std::uint16_t power;
        std::uint32_t upgrade;
        int holdFrames;
        int levels;        // b x 4 + a
        bool solid;        // shape flag 0x4000
        bool ball;
    };
    // Level 14 is 3 x 4 + 2 and level 5 is 1 x 4 + 1. Either 0x8000 bit, in the power flags or the
    // upgrades, gives 15 whatever the action: action 69 goes from 6 to 15. Action 6 with status
    // 0x0400 keeps its full size; action 61, or a running hold count, makes it a ball.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false, false},         {6, 0x0400, 0, 0, 0, 5, false, false},
        {60, 0, 0, 0, 0, 14, false, false},       {59, 0, 0, 0, 0, 13, false, false},
        {69, 0, 0, 0, 0, 6, true, false},         {87, 0, 0, 0, 0, 9, false, false},
        {69, 0, 0x8000, 0, 0, 15, true, false},   {0, 0, 0, 0x8000, 0, 15, false, false},
        {61, 0x0400, 0, 0, 0, 5, false, true},    {0, 0x0400, 0, 0, 2, 5, false, true},
    };
    const PlayerPhysics& row0 = PlayerPhysicsTable[0];
    for (const Case& c : cases) {
        w_->mode = static_cast<std::uint8_t>(c.action);
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | c.status);
        tw_->powerFlags = c.power;
        tw_->upgradeBits = c.upgrade;
        tw_->actionHoldFrames = static_cast<std::int16_t>(c.holdFrames);
        // The high bits are filled in to show that they are kept, and the low four are emptied of
        // the last case's levels. Level 5 must read back as 0xE5.
        w_->collision->shapes[0].attack = 0xE0;
        task_->exec(task_);
        const CollisionShape& body = w_->collision->shapes[0];
        EXPECT_EQ(body.attack, 0xE0 | c.levels) << "action " << c.action;
        EXPECT_EQ((body.flags & 0x4000) != 0, c.solid) << "action " << c.action;
        // The sizes are compared with the table row, because the player's own copy may have been
        // scaled by the case before.
        EXPECT_FLOAT_EQ(tw_->physics.height, row0.height * (c.ball ? 0.4f : 1.0f)) << "action " << c.action;
        EXPECT_FLOAT_EQ(tw_->physics.centerHeight, row0.centerHeight * (c.ball ? 0.4f : 1.0f));
    }
}

TEST_F(TavikActionsTest, AFrozenPlayerKeepsItsCollisionButTakesNoRequest) {
    FrozenPlayersMask = 1;
    w_->mode = 0;
    w_->flags |= 0x1000;
    w_->subMode = 4;
    const KwVector before = {w_->position.x, w_->position.y, w_->position.z};
    task_->exec(task_);
    EXPECT_EQ(w_->mode, 0);
    EXPECT_FLOAT_EQ(w_->position.y, before.y);
    // The player did not move, yet its shape was placed again at the body centre.
    EXPECT_NEAR(w_->collision->shapes[0].centre.y, before.y + tw_->physics.centerHeight, 1e-4f);
    FrozenPlayersMask = 0;
    // The request is made a second time, so the test does not depend on whether the frozen step
    // kept or dropped the first.
    w_->flags |= 0x1000;
    w_->subMode = 4;
    task_->exec(task_);
    EXPECT_EQ(w_->mode, 7) << "the spring launch once it moves again";
}

TEST_F(TavikActionsTest, OnStage40TheSecondPlayerMovesUnderTheSecondGravityAndPutsTheFirstBack) {
    Task* second = nullptr;
    {
        // The load runs from the sample root; the inner block ends there so that the working
        // directory is restored before the rest of the test.
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        tavik::TavikLoad(1);
        second = PlayerTasks[1];
    }
    ASSERT_NE(second, nullptr);
    SetStageNumber(40);
    // This is a copy, taken before the step, to compare the global record with afterwards.
    const GravityRecord first = Gravity;
    // The second gravity points up, so a rising player can only have moved under this record.
    Gravity2.direction = {0.0f, 1.0f, 0.0f};
    second->exec(second);
    EXPECT_FLOAT_EQ(Gravity.direction.y, first.direction.y);
    EXPECT_FLOAT_EQ(Gravity2.direction.y, 1.0f);
    EXPECT_GT(second->velocityWork ? PlayerVelocityOf(second->velocityWork)->velocity.y : 0.0f, 0.0f)
        << "it falls upward";
    // Both gravity records are global and must not stay changed for later tests.
    GravityReset();
}

TEST_F(TavikActionsTest, TheBodyShapesSitAtTheBodyCentreAndHangBelowOnTheHangRide) {
    for (const auto& [action, sign] : {std::pair{0, 1.0f}, std::pair{72, -1.0f}}) {
        w_->mode = static_cast<std::uint8_t>(action);
        // Without tilt the offset from position to centre is purely vertical, and its sign is all
        // that differs: action 72 puts both shapes below the position.
        w_->rotation[0] = w_->rotation[2] = 0;
        TavikPlaceBodyShape(w_, tw_);
        for (int s = 0; s < 2; ++s)
            EXPECT_NEAR(w_->collision->shapes[s].centre.y, w_->position.y + sign * tw_->physics.centerHeight, 1e-4f);
    }
}

TEST_F(TavikActionsTest, TheThrowStepsClearAStaleHoldAndKeepTheObjectWithoutATarget) {
    // The holding bit is on but no object is held. The first step drops the bit and reports 1; the
    // second finds nothing left to do and reports 0.
    w_->flags |= PlayerStatusHolding;
    tw_->heldObject = nullptr;
    EXPECT_EQ(TavikThrowStep(w_, tw_), 1);
    EXPECT_FALSE(w_->flags & PlayerStatusHolding);
    EXPECT_EQ(TavikThrowStep(w_, tw_), 0);
    Task* object = TaskCreateWithWork(2, "Held", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
    ASSERT_NE(object, nullptr);
    tw_->heldObject = object;
    w_->flags |= PlayerStatusHolding;
    // A null work ends the target list, so clearing the first entry empties it.
    ColliTargetGeneral[0][0].work = nullptr;
    tw_->motion.requestedRow = 49;
    tw_->motion.frame = 3.0f;
    EXPECT_EQ(TavikThrowStep(w_, tw_), 0) << "an aimed throw with nothing to aim at keeps the object";
    EXPECT_EQ(tw_->heldObject, object);
    // The toss leaves forward and up at (2.0, 0.8) in the player's frame.
    tw_->motion.requestedRow = 50;
    EXPECT_EQ(TavikThrowStep(w_, tw_), 1);
    EXPECT_EQ(tw_->heldObject, nullptr);
    const KwVector& thrown = PlayerVelocityOf(object->velocityWork)->velocity;
    EXPECT_NEAR(thrown.y, 0.8f, 1e-4f);
    // The horizontal part is checked by its length, so the result does not depend on the heading.
    EXPECT_NEAR(std::sqrt(thrown.x * thrown.x + thrown.z * thrown.z), 2.0f, 1e-4f);
}

} // namespace
} // namespace tavikttest
