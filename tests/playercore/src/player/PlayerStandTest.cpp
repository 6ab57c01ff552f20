/*
 * Checks which motion row, action mode and idle counter the player ends up with when standing,
 * running, leaving the ground, hanging from a ledge and stopping. The tests write the player's
 * state and the stick arrays directly, call one player function and compare the fields it leaves
 * behind. State carries over from one table case to the next, so the loops write the fields that
 * matter again before each call. Headings count 0x10000 to a full turn: 0 faces +x and 0x8000
 * faces -x.
 */
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>

namespace playertest {
namespace {

class PlayerStandRows : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->groundNormal = {0, 1, 0};
        PlayerControl[0] = 1;
    }
    void Stand() { PlayerStandMotion(w_, task_->velocityWork, cw_); }
    // Ground tilted by `degrees` about the z axis: downhill is +x.
    void Slope(float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        // The normal leans the way the ground falls: 30 degrees gives about (0.5, 0.87, 0), so
        // heading 0 looks downhill.
        cw_->groundNormal = {std::sin(r), std::cos(r), 0};
    }
};

TEST_F(PlayerStandRows, IdleRowAfter901FramesThenTheCounterRunsAtHalfSpeed) {
    // One call below the switch: the first Stand only counts to 901 and keeps row 0, and the
    // second finds 901 and picks an idle row.
    cw_->idleCounter = 900;
    Stand();
    EXPECT_EQ(cw_->motion.requestedRow, 0);
    EXPECT_EQ(cw_->idleCounter, 901);
    Stand();
    EXPECT_TRUE(cw_->motion.requestedRow == 88 || cw_->motion.requestedRow == 89) << cw_->motion.requestedRow;
    const int after = cw_->idleCounter;
    // The counter has started over, and both 0 and 1 are accepted, so the loop below measures from
    // the value read here.
    EXPECT_LE(after, 1);
    for (int i = 0; i < 10; ++i) {
        // No frame loop runs here, so the frame number is moved on by hand; ten frames must add
        // exactly five to the counter.
        ++GameFrameCount;
        Stand();
    }
    EXPECT_EQ(cw_->idleCounter, after + 5);
}

TEST_F(PlayerStandRows, RequestOneFallsBackToStandAfter180Frames) {
    cw_->motion.requestedRow = 1;
    // Just past the 180 frame limit. The fallback also restarts the count, which reads 1 and not 0
    // after the same call.
    cw_->idleCounter = 181;
    Stand();
    EXPECT_EQ(cw_->motion.requestedRow, 0);
    EXPECT_EQ(cw_->idleCounter, 1);
    cw_->motion.requestedRow = 26;
    cw_->idleCounter = 5000;
    Stand();
    EXPECT_EQ(cw_->motion.requestedRow, 26) << "rolls are left alone";
    EXPECT_EQ(cw_->idleCounter, 5000);
}

TEST_F(PlayerStandRows, SlopeStandsByFacing) {
    struct Case {
        float degrees;
        Angle heading, target;
        int row;
    } cases[] = {
        {30, 0, 0, 5},            // facing downhill (+x)
        {30, 0x8000, 0x8000, 4},  // facing uphill
        {30, 0x4000, 0x4000, 4},  // exactly across counts as uphill
        {30, 0, 0x400, 6},        // turning: the slow row
        {50, 0, 0, 77},           // too steep: nothing chosen
    };
    for (const Case& c : cases) {
        Slope(c.degrees);
        w_->rotation[1] = c.heading;
        v_->angles[1] = c.target;
        // 77 is a marker put in before each case; finding it unchanged on the 50 degree slope
        // shows that no row was requested.
        cw_->motion.requestedRow = 77;
        Stand();
        EXPECT_EQ(cw_->motion.requestedRow, c.row) << c.degrees << " " << c.heading;
    }
}

// A speed exactly on a threshold still belongs to the slower row: walkSpeed gives 6 and walkSpeed
// + 0.01 gives 7. While holding, the one change tested is at jogSpeed, from row 38 to 32.
TEST_F(PlayerStandRows, RunRowsByStrictSpeedBounds) {
    const PlayerPhysics& ph = cw_->physics;
    struct Case {
        float speed;
        bool holding;
        int row;
    } cases[] = {
        {ph.walkSpeed, false, 6},          {ph.walkSpeed + 0.01f, false, 7}, {ph.jogSpeed, false, 7},
        {ph.jogSpeed + 0.01f, false, 8},   {ph.runSpeed + 0.01f, false, 9},  {ph.rushSpeed + 0.01f, false, 10},
        {ph.jogSpeed, true, 38},           {ph.jogSpeed + 0.01f, true, 32},
    };
    for (const Case& c : cases) {
        cw_->localVelocity.x = c.speed;
        w_->flags = c.holding ? PlayerStatusHolding : 0;
        cw_->motion.requestedRow = 0;
        PlayerRunMotionBySpeed(w_, cw_);
        EXPECT_EQ(cw_->motion.requestedRow, c.row) << c.speed;
        EXPECT_EQ(cw_->motionSpeed, c.speed);
    }
}

// ---- Losing the ground and ledges -------------------------------------------------------------

class PlayerEdges : public PlayerStandRows {
protected:
    // A running player that left level ground at walk speed over a drop.
    void RunOff(float drop, int character = 0) {
        cw_->characterId = static_cast<std::int8_t>(character);
        w_->flags = 0;
        w_->mode = 1;
        w_->position = {10, 50, 0};
        cw_->localVelocity.x = cw_->physics.walkSpeed;
        cw_->wallNormal = {0, 0, 0};
        cw_->controlLockTimer = 0;
        // The player stands at y = 50, so a drop of 100 puts the ground at -50 and a drop of 50
        // puts it at 0.
        cw_->groundProbe.heightBelow = 50.0f - drop;
        cw_->groundProbe.flagsBelow = 0x1;
    }
};

TEST_F(PlayerEdges, CatchesAHundredUnitDropButFallsAtFifty) {
    // Pushed oldest first, so x = 4 lies two entries behind the newest, x = 8. The player is at x
    // = 10 when the ground is lost, and the catch must put him back at 4.
    odytest::PlayerHistoryPush(0, {4, 50, 0});
    odytest::PlayerHistoryPush(0, {6, 50, 0});
    odytest::PlayerHistoryPush(0, {8, 50, 0});
    struct Case {
        float drop;
        int character;
        int action;
    } cases[] = {{100, 0, 11}, {50, 0, 10}, {100, 6, 10}, {100, 7, 10}};
    // RunOff restores mode and position each time, because the call before has changed them.
    // Characters 6 and 7 fall even from the drop that character 0 catches.
    for (const Case& c : cases) {
        RunOff(c.drop, c.character);
        EXPECT_EQ(PlayerGroundLostCheck(w_, task_->velocityWork, cw_), 1);
        EXPECT_EQ(w_->mode, c.action) << c.drop << " " << c.character;
        if (c.action == 11) {
            EXPECT_EQ(cw_->motion.requestedRow, 61);
            EXPECT_EQ(w_->position.x, 4.0f) << "back where it was two frames ago";
        } else {
            EXPECT_EQ(cw_->motion.requestedRow, 15);
        }
    }
    w_->flags = PlayerStatusGround;
    EXPECT_EQ(PlayerGroundLostCheck(w_, task_->velocityWork, cw_), 0);
}

TEST_F(PlayerEdges, LedgeGrabWantsTheStickTowardTheWallOrNoStickWhileFacingIt) {
    // A level ledge 1 unit above the player's reach, a wall ahead (+x), ground far below.
    cw_->wallNormal = {-1, 0, 0};
    cw_->groundProbe.heightBelow = 0.0f;
    w_->position = {0, 40, 0};
    w_->flags = 0;
    // The reach works out as y + height - 3, and the last 1.0f lifts the ledge just over it. The
    // ground under the player is 40 units down and he is moving downward.
    cw_->groundProbeAhead.heightBelow = 40.0f + cw_->physics.height - 3.0f + 1.0f;
    cw_->groundProbeAhead.flagsBelow = 0x1;
    v_->velocity = {0, -1, 0};
    struct Case {
        float stick;
        Angle stickAngle, heading;
        int grab;
    } cases[] = {
        {1.0f, 0x8000, 0, 0},  // stick away from the wall
        {1.0f, 0, 0x8000, 1},  // stick toward it, facing away
        {0.0f, 0, 0, 1},       // no stick, facing it
        {0.0f, 0, 0x8000, 0},  // no stick, facing away
    };
    for (const Case& c : cases) {
        StickStrength[0] = c.stick;
        StickAngle[0] = static_cast<std::uint32_t>(c.stickAngle);
        w_->rotation[1] = c.heading;
        EXPECT_EQ(PlayerCanGrabLedge(w_, task_->velocityWork, cw_), c.grab) << c.stickAngle << " " << c.heading;
    }
    // The last case left the heading at 0x8000, away from the wall, so the 0 expected below shows
    // that entering the hang turns the player to face it.
    PlayerEnterLedgeHang(w_, task_->velocityWork, cw_);
    EXPECT_EQ(w_->mode, 39);
    EXPECT_EQ(cw_->motion.requestedRow, 62);
    EXPECT_EQ(w_->rotation[1], 0);
}

TEST_F(PlayerEdges, HangExitsByJumpAndStick) {
    cw_->wallNormal = {-1, 0, 0};  // the wall ahead (+x)
    struct Case {
        std::uint8_t jump;
        float stick;
        Angle stickAngle;
        int changed, action, row;
    } cases[] = {
        {1, 0.0f, 0, 1, 40, 64},       // jump: up over the ledge
        {0, 1.0f, 0, 1, 40, 63},       // stick toward the wall: climb
        {0, 1.0f, 0x8000, 1, 10, 15},  // stick away: let go
        {0, 0.0f, 0, 0, 39, 62},       // nothing: keeps hanging
    };
    for (const Case& c : cases) {
        // An exit changes both mode and row, so each case goes back to the hanging pair, 39 and
        // 62. Both ways up lead to mode 40 and differ only in the row, while letting go gives the
        // same 10 and 15 as falling off an edge.
        w_->mode = 39;
        w_->flags = 0;
        cw_->motion.requestedRow = 62;
        cw_->controlLockTimer = 0;
        JumpPressed[0] = c.jump;
        StickStrength[0] = c.stick;
        StickAngle[0] = static_cast<std::uint32_t>(c.stickAngle);
        EXPECT_EQ(PlayerLedgeHangExit(w_, cw_), c.changed) << c.stickAngle;
        EXPECT_EQ(w_->mode, c.action) << c.stickAngle;
        EXPECT_EQ(cw_->motion.requestedRow, c.row) << c.stickAngle;
    }
    JumpPressed[0] = 0;
    EXPECT_EQ(cw_->controlLockTimer, 0);
    w_->mode = 40;
    EXPECT_EQ(PlayerLedgeHangExit(w_, cw_), 0) << "nothing while climbing";
}

// Both conditions must hold: a pushed stick at rest or a speed of 0.5 without the stick keeps mode
// 1, and only the case with neither returns 1 and goes to mode 0.
TEST_F(PlayerStandRows, StoppingWaitsForNoStickAndNoSpeed) {
    struct Case {
        float stick, speed;
        int result, action;
    } cases[] = {{1.0f, 0.0f, 0, 1}, {0.0f, 0.5f, 0, 1}, {0.0f, 0.0f, 1, 0}};
    for (const Case& c : cases) {
        w_->mode = 1;
        w_->flags = PlayerStatusGround;
        StickStrength[0] = c.stick;
        cw_->localVelocity.x = c.speed;
        EXPECT_EQ(PlayerStopToStand(w_, task_->velocityWork, cw_), c.result) << c.stick << " " << c.speed;
        EXPECT_EQ(w_->mode, c.action);
    }
    // The speed is still 0 from the last case, so the full stick is all that could keep the player
    // running.
    cw_->controlLockTimer = 5;  // a locked stick counts as none
    StickStrength[0] = 1.0f;
    w_->mode = 1;
    EXPECT_EQ(PlayerStopToStand(w_, task_->velocityWork, cw_), 1);
}

} // namespace
} // namespace playertest
