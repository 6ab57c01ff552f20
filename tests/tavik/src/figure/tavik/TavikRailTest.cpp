/*
 * Drives the lead's rail grinding, board riding and trick jumps one step at a time and checks the
 * mode, motion row and speed that come out. Each case first writes a complete starting state, then
 * calls either a single step function or the whole action machine through Actions(), and then
 * reads the result back from the task work, the motion record and the velocity work. Buttons and
 * stick are global arrays, so a case sets them before the call and clears a pressed button
 * straight after it. The trick switch is a bare task that the jump code finds through the
 * collision record of the last thing touched, while a trick ramp is found as the ground object.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

namespace tavikttest {
namespace {

// Adds to the base fixture a loaded lead standing on the ground and a trick switch that does
// nothing by itself. The switch counts as touched only while a test points the lead's lastOther at
// switchRecord_.
class TavikRailTest : public TavikFixture {
protected:
    void SetUp() override {
        TavikFixture::SetUp();
        Load(tavik::TavikLoad);
        Settle();
        ASSERT_TRUE(w_->flags & 0x3);
        // With no rotation the lead's own axes match the world's, so Grinding can write the same
        // forward speed to the local and the world velocity.
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        tw_->carrierObject = nullptr;  // no path: the grind steps skip the path follow
        switch_ = TaskCreateWithWork(2, "TrickSwitch", EmptyFunc, TaskWithWork);
        ASSERT_NE(switch_, nullptr);
        // The touched record leads to the switch task through its owner, and the class and scale
        // set next are read from that task's work.
        switchRecord_.owner = switch_;
        switch_->work->objectClass = 20;
        // A scale z of exactly 1 has no fraction, so a plain switch gives no speed bonus.
        switch_->work->scale = {1.0f, 1.0f, 1.0f};
    }
    void TearDown() override {
        // The record is a member of this fixture, so the lead must let go of it before the
        // teardown goes on. Both pointers are tested because a failed SetUp can leave them unset.
        if (w_ && w_->collision) w_->collision->lastOther = nullptr;
        if (CameraMotionPlaying(0)) CameraEndMotion(0);  // a trick jump's camera
        TavikFixture::TearDown();
    }
    // On the rail in `row` at `frame`, moving forward at `speed`.
    void Grinding(int row, float frame, float speed) {
        w_->mode = 71;
        // Current and requested row start equal, so a different requested row after a step was
        // asked for by that step.
        tw_->motion.currentRow = static_cast<std::int16_t>(row);
        tw_->motion.requestedRow = static_cast<std::uint16_t>(row);
        tw_->motion.frame = frame;
        tw_->motion.playState = 0;  // the balance lean stands still
        tw_->localVelocity = {speed, 0.0f, 0.0f};
        v_->velocity = {speed, 0.0f, 0.0f};
        v_->push = {};
        tw_->actionTimer = 0;
        tw_->chargeFrames = 0;
        tw_->controlLockTimer = 0;
        StickStrength[0] = 0.0f;
    }
    // Length of a row's motion in frames, or 0 when the row has no motion. Tests multiply it by a
    // share, such as 0.9, to place the lean near its limit.
    float Frames(int row) const {
        const MotionLinkRow* link = PlayerMotionRow(&tw_->motion, row);
        return link ? static_cast<float>(PlayerMotionFrames(link)) : 0.0f;
    }

    Task* switch_ = nullptr;
    CollisionRecord switchRecord_{};
};

// Holding the button crouches at the same frame, raises the drag threshold
// from 6.44 to 15.64 and changes the pull along gravity.
TEST_F(TavikRailTest, TheCrouchedStanceChangesTheDragThresholdAndThePull) {
    const float weight = tw_->physics.weight;
    const float drag = tw_->physics.forwardDrag;
    struct Case {
        bool held;
        bool downhill;
        float pull;      // along gravity, in units of weight
        bool drags;      // at speed 10
    };
    // The local speed of 10 lies between the two thresholds, so it drags standing (10 is over
    // 6.44) but not crouched (10 is under 15.64).
    for (const Case& c : {Case{false, true, 0.6f, true}, Case{true, true, 1.4f, false}, Case{false, false, 1.0f, true},
                          Case{true, false, 0.8f, false}}) {
        Grinding(104, 10.0f, 10.0f);
        // Only the world velocity is turned upward. The local speed stays 10, so the pull changes
        // with the slope while the drag result must not.
        if (!c.downhill) v_->velocity = {0.0f, 10.0f, 0.0f};
        ActionHeld[0] = c.held;
        TavikGrindMove(w_, task_->velocityWork, tw_);
        ActionHeld[0] = 0;
        EXPECT_EQ(tw_->motion.requestedRow, c.held ? 106 : 104);
        if (c.held) {
            EXPECT_FLOAT_EQ(tw_->motion.carryFrame, 10.0f) << "the crouch keeps the frame";
        }
        EXPECT_NEAR(tw_->localAccel.y, -c.pull * weight, 1e-4f) << "held " << c.held << " downhill " << c.downhill;
        EXPECT_NEAR(tw_->localAccel.x, c.drags ? drag * 10.0f : 0.0f, 1e-4f) << "held " << c.held;
    }
}

// The cases sit on both sides of each limit. Standing at speed 0.5, a share of 0.9 falls from row
// 104 to 112 but 0.85 holds, and at speed 1.0 even 0.95 holds. Crouched, 0.8 is enough at speed 5
// and 0.75 is not. Each side has its own off-balance row, 112 or 113.
TEST_F(TavikRailTest, BalanceIsLostAt90PercentStandingSlowlyOr80PercentCrouched) {
    struct Case {
        int row;
        float speed;
        float share;   // of the motion's frames
        bool held;
        int after;
    };
    const Case cases[] = {
        {104, 0.5f, 0.9f, false, 112}, {105, 0.5f, 0.9f, false, 113}, {104, 0.5f, 0.85f, false, 104},
        {104, 1.0f, 0.95f, false, 104}, {106, 5.0f, 0.8f, true, 112},  {111, 5.0f, 0.8f, true, 113},
        {110, 5.0f, 0.75f, true, 110},
    };
    for (const Case& c : cases) {
        Grinding(c.row, c.share * Frames(c.row), c.speed);
        ActionHeld[0] = c.held;
        TavikGrindMove(w_, task_->velocityWork, tw_);
        ActionHeld[0] = 0;
        EXPECT_EQ(tw_->motion.requestedRow, c.after) << "row " << c.row << " at " << c.share;
        // The count of updates off balance starts in the same call that loses the balance, so it
        // already reads 1.
        EXPECT_EQ(tw_->chargeFrames, c.after == c.row ? 0 : 1);
    }
    // Off balance: a small sideways push restores the lean at half its motion.
    Grinding(112, 0.0f, 5.0f);
    // A count other than 0 shows that regaining balance clears it.
    tw_->chargeFrames = 7;
    TavikGrindMove(w_, task_->velocityWork, tw_);
    EXPECT_EQ(tw_->motion.requestedRow, 104);
    EXPECT_EQ(tw_->chargeFrames, 0);
    // Half the motion is below both the 0.8 and the 0.9 limit, so the restored lean is not lost
    // again at once.
    EXPECT_FLOAT_EQ(tw_->motion.carryFrame, 0.5f * Frames(104));
}

TEST_F(TavikRailTest, TheTrickSwitchBandsByTheEntrySpeedInEitherDirection) {
    struct Case {
        float speed;
        int band;
        float exit;
        int row;
    };
    // Bands 0 and 1 set a fixed exit speed rather than scale the entry: 9.2 leaves at 11.96, and
    // so does 9.5 in the scale test below. Band 2 keeps its speed, and backward entries mirror the
    // forward ones. At 3.6, just under 3.68, the jump still happens but as band 3 with row 15.
    const Case cases[] = {{9.2f, 0, 11.96f, 114},  {6.44f, 1, 9.2f, 115},  {3.68f, 2, 3.68f, 116},
                          {-9.2f, 0, -11.96f, 114}, {-6.44f, 1, -9.2f, 115}, {-3.68f, 2, -3.68f, 116},
                          {3.6f, 3, 3.6f, 15}};
    for (const Case& c : cases) {
        Grinding(104, 0.0f, c.speed);
        w_->collision->lastOther = &switchRecord_;
        JumpPressed[0] = 1;
        ASSERT_EQ(TavikRampJump(w_, tw_, tw_), 1) << c.speed;
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, 73);
        EXPECT_EQ(tw_->rampJumpKind, c.band) << c.speed;
        EXPECT_FLOAT_EQ(tw_->localVelocity.x, c.exit) << c.speed;
        EXPECT_EQ(tw_->motion.requestedRow, c.row);
    }
    // No switch, no jump; nor without the jump press.
    Grinding(104, 0.0f, 9.2f);
    // The loop leaves the switch touched, so it has to be cleared before the refusal can be
    // checked.
    w_->collision->lastOther = nullptr;
    JumpPressed[0] = 1;
    EXPECT_EQ(TavikRampJump(w_, tw_, tw_), 0);
    JumpPressed[0] = 0;
}

// The two top bands start their camera motion (36 and 28 frames, the metal
// double's second band its own of 30) round the take-off point; the lower
// bands and a switch whose id byte is set start none.
TEST_F(TavikRailTest, TheTopBandsStartTheirTrickCameras) {
    struct Case {
        float speed;
        int modelKind;
        int switchId;
        std::uint32_t frames;  // 0: no camera
    };
    // By the bands of the test above, 9.5 is band 0, 7.0 band 1, 4.0 band 2 and 3.0 band 3. The
    // last case repeats the top speed with the id set, so only the id can be what stops the
    // camera.
    const Case cases[] = {{9.5f, 0, 0, 36}, {7.0f, 0, 0, 28},  {7.0f, TavikKindMetal, 0, 30},
                          {4.0f, 0, 0, 0},  {3.0f, 0, 0, 0},   {9.5f, 0, 1, 0}};
    const int kind = tw_->modelKind;
    for (const Case& c : cases) {
        Grinding(104, 0.0f, c.speed);
        tw_->modelKind = static_cast<std::int8_t>(c.modelKind);
        switch_->work->id = static_cast<std::uint8_t>(c.switchId);
        w_->collision->lastOther = &switchRecord_;
        JumpPressed[0] = 1;
        ASSERT_EQ(TavikRampJump(w_, tw_, tw_), 1) << c.speed;
        JumpPressed[0] = 0;
        const KwMotion* camera = CameraMotionPlaying(0);
        if (c.frames == 0) {
            EXPECT_EQ(camera, nullptr) << c.speed << " id " << c.switchId;
        } else {
            ASSERT_NE(camera, nullptr) << c.speed;
            EXPECT_EQ(camera->frameCount, c.frames) << c.speed << " kind " << c.modelKind;
            EXPECT_EQ(camera->typeBits, kKwMotionPosition | kKwMotionTarget | kKwMotionRoll | kKwMotionViewAngle);
            // Ended here so that a following case that expects no camera does not find this one
            // still playing.
            CameraEndMotion(0);
        }
    }
    tw_->modelKind = static_cast<std::int8_t>(kind);
    switch_->work->id = 0;
}

// The fraction of the switch's scale z carries the band-0 bonus; a used switch gives none.
TEST_F(TavikRailTest, TheSwitchScaleCarriesASpeedBonusUnlessTheSwitchWasUsed) {
    SetStatus used{};
    struct Case {
        float scaleZ;
        bool wasUsed;
        float exit;
        int kind;
    };
    // A fraction of 0.25 adds 5 to the band's 11.96, giving 16.96, while 0.75 takes 5 off, giving
    // 6.96, so a large fraction acts as a negative bonus. A used switch still launches at the
    // plain 11.96, but its kind becomes -1.
    for (const Case& c : {Case{1.25f, false, 16.96f, 0}, Case{1.75f, false, 6.96f, 0}, Case{1.0f, false, 11.96f, 0},
                          Case{1.25f, true, 11.96f, -1}}) {
        Grinding(104, 0.0f, 9.5f);
        switch_->work->scale.z = c.scaleZ;
        used.state = c.wasUsed ? 1 : 0;
        // The status is attached in every case, so it is the state value and not the mere presence
        // of a status that marks the switch as used.
        switch_->setStatus = &used;
        w_->collision->lastOther = &switchRecord_;
        JumpPressed[0] = 1;
        ASSERT_EQ(TavikRampJump(w_, tw_, tw_), 1);
        JumpPressed[0] = 0;
        EXPECT_NEAR(tw_->localVelocity.x, c.exit, 1e-4f) << "scale z " << c.scaleZ << " used " << c.wasUsed;
        EXPECT_EQ(tw_->rampJumpKind, c.kind);
    }
    // The status is a local of this test and the switch task outlives it, so the pointer must not
    // stay behind.
    switch_->setStatus = nullptr;
}

TEST_F(TavikRailTest, TheBoardLeanHeadsFor16AndCrossesSidesThroughFrame0) {
    const auto board = [&](int row, float frame) {
        w_->mode = 76;
        tw_->motion.currentRow = static_cast<std::int16_t>(row);
        tw_->motion.requestedRow = static_cast<std::uint16_t>(row);
        tw_->motion.frame = frame;
        tw_->motion.playState = 13;
        tw_->localVelocity = {};
        tw_->controlLockTimer = 0;
    };
    StickStrength[0] = 1.0f;
    // Full deflection to the positive side: by 1.0 an update up to 16.
    board(122, 0.0f);
    tw_->driveAccel = 1.0f;
    // Sixteen updates reach frame 16, and the other fourteen show that the lean holds there.
    for (int i = 0; i < 30; ++i) TavikBoardStep(w_, task_->velocityWork, tw_);
    EXPECT_FLOAT_EQ(tw_->motion.frame, 16.0f);
    // Turning to the other side: down by 2 an update to 0, then the row flips.
    tw_->driveAccel = -1.0f;
    // Eight updates of 2 bring 16 down to exactly 0 with the row still 122. The change to row 121
    // takes one more update.
    for (int i = 0; i < 8; ++i) TavikBoardStep(w_, task_->velocityWork, tw_);
    EXPECT_FLOAT_EQ(tw_->motion.frame, 0.0f);
    EXPECT_EQ(tw_->motion.currentRow, 122);
    TavikBoardStep(w_, task_->velocityWork, tw_);
    EXPECT_EQ(tw_->motion.currentRow, 121);
    // Without control the lean sinks by 1 an update.
    board(121, 5.0f);
    StickStrength[0] = 0.0f;
    TavikBoardStep(w_, task_->velocityWork, tw_);
    EXPECT_FLOAT_EQ(tw_->motion.frame, 4.0f);
    // Crouched on the board, the crouched rows.
    board(121, 0.0f);
    // Has to follow the board call, which sets mode 76.
    w_->mode = 77;
    TavikBoardStep(w_, task_->velocityWork, tw_);
    EXPECT_EQ(tw_->motion.currentRow, 123);
}

// ---- What ends the rides ------------------------------------------------------------------------

TEST_F(TavikRailTest, AJumpOnTheRailWithTheStickAsideLeavesItTurnedTowardTheStick) {
    struct Case {
        float strength;
        Angle angle;
        int action;
        Angle heading;   // after, from 0
    };
    const float speed = 5.0f;
    // The turn narrows with speed: at 5 it is 12288 - 4000 = 8288, about 45 degrees where 0x10000
    // is a full circle.
    const auto turn = static_cast<Angle>(12288.0f - 800.0f * std::max(speed, 0.0f));
    // A stick straight back, 0x8000, counts as the negative side. Straight ahead or centred there
    // is no side to leave by, so the ordinary jump, mode 6, follows.
    for (const Case& c : {Case{1.0f, 0x4000, 10, turn}, Case{1.0f, -0x4000, 10, -turn}, Case{1.0f, 0x8000, 10, -turn},
                          Case{1.0f, 0, 6, 0}, Case{0.0f, 0, 6, 0}}) {
        Grinding(104, 0.0f, speed);
        w_->flags |= PlayerStatusPath;
        w_->rotation[1] = 0;
        StickStrength[0] = c.strength;
        StickAngle[0] = static_cast<std::uint32_t>(c.angle & 0xFFFF);
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, c.action) << "stick " << c.angle << " at " << c.strength;
        if (c.action == 10) {
            // Both sides are cut to 16 bits so that a negative heading matches its wrapped form.
            EXPECT_EQ(static_cast<std::int16_t>(w_->rotation[1]), static_cast<std::int16_t>(c.heading)) << c.angle;
            EXPECT_FALSE(w_->flags & PlayerStatusPath);
        }
    }
}

TEST_F(TavikRailTest, AGrinderOffBalanceFor121UpdatesFallsOffAQuarterTurnAside) {
    // The off-balance row decides the side: 112 turns by -0x4000 and 113 by 0x4000.
    for (const auto& [row, turned] : {std::pair{112, -0x4000}, std::pair{113, 0x4000}}) {
        Grinding(row, 0.0f, 1.0f);
        w_->flags |= PlayerStatusPath;
        w_->rotation[1] = 0;
        tw_->chargeFrames = 121;
        Actions();
        EXPECT_EQ(w_->mode, 10);
        EXPECT_EQ(static_cast<std::int16_t>(w_->rotation[1]), static_cast<std::int16_t>(turned));
        // He enters at speed 1, yet the fall gives him at least his jogging speed.
        EXPECT_GE(tw_->localVelocity.x, tw_->physics.jogSpeed);
    }
    Grinding(112, 0.0f, 1.0f);
    w_->flags |= PlayerStatusPath;
    tw_->chargeFrames = 120;
    Actions();
    EXPECT_EQ(w_->mode, 71) << "120 updates off balance still grind";
}

// A board jump off a trick ramp: the band by the speed, the launch in the ramp's frame, no score once used.
TEST_F(TavikRailTest, ABoardJumpOffATrickRampBandsByItsSpeed) {
    Task* ramp = TaskCreateWithWork(2, "TrickRamp", EmptyFunc, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(ramp, nullptr);
    ramp->work->objectClass = 24;
    const float rush = tw_->physics.rushSpeed;
    struct Case {
        float speed;
        int action;
        int kind;
        int row;
    };
    // The speeds 6.9 and 6.854 lie on either side of the limit between the top two bands, as 3.3
    // and 3.22 do for the lowest. Below that last limit the jump is the plain one, mode 80,
    // instead of the trick jump, mode 81.
    for (const Case& c : {Case{6.9f, 81, 0, 142}, Case{6.854f, 81, 1, 143}, Case{3.3f, 81, 2, 144}, Case{3.22f, 80, 3, 127}}) {
        w_->mode = 76;
        w_->flags |= 0x3;
        // On the board the ramp is found as the ground under him, not through the collision record
        // the rail switch uses.
        tw_->groundObject = ramp;
        tw_->localVelocity = {c.speed, 0.0f, 0.0f};
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, c.action) << c.speed;
        EXPECT_EQ(tw_->rampJumpKind, c.kind) << c.speed;
        EXPECT_EQ(tw_->motion.requestedRow, c.row) << c.speed;
        if (c.speed < rush) {
            EXPECT_NEAR(v_->push.z, 2.4f, 1e-4f) << "the slow launch along the ramp";
            EXPECT_NEAR(v_->push.y, 0.7f, 1e-4f);
        }
    }
    SetStatus used{};
    used.state = 1;
    ramp->setStatus = &used;
    w_->mode = 76;
    tw_->localVelocity = {6.9f, 0.0f, 0.0f};
    JumpPressed[0] = 1;
    Actions();
    JumpPressed[0] = 0;
    EXPECT_EQ(w_->mode, 81);
    EXPECT_EQ(tw_->rampJumpKind, -1) << "a used ramp scores nothing";
    // The status is local to this test, so the ramp task must drop its pointer to it before the
    // test returns.
    ramp->setStatus = nullptr;
    tw_->groundObject = nullptr;
}

// The 1 is a floor and not an addition: 0.3 and 0 are both raised to 1, while 2 stays 2.
TEST_F(TavikRailTest, LandingFromABoardFallRidesOnAtLeastAt1) {
    for (const auto& [speed, after] : {std::pair{0.3f, 1.0f}, std::pair{0.0f, 1.0f}, std::pair{2.0f, 2.0f}}) {
        w_->mode = 79;
        w_->flags |= 0x3;
        tw_->localVelocity = {speed, 0.0f, 0.0f};
        Actions();
        EXPECT_EQ(w_->mode, 76);
        EXPECT_EQ(tw_->motion.requestedRow, 121);
        EXPECT_FLOAT_EQ(tw_->localVelocity.x, after) << speed;
    }
}

} // namespace
} // namespace tavikttest
