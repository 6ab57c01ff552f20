/*
 * Checks the actions around held and pushed objects, together with the stun, the jump out of
 * sinking, forced requests and the victory pose. Each test uses In to place the player in one
 * action with chosen status bits, adds the few inputs that matter, and steps the action machine
 * alone. The result is read from the action number, the requested motion row and the status bits.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "src/c_colli/Collision.h"

namespace tavikttest {
namespace {

class TavikHoldTest : public TavikFixture {
protected:
    void SetUp() override {
        TavikFixture::SetUp();
        Load(tavik::TavikLoad);
        Settle();
        ASSERT_TRUE(w_->flags & 0x3);
        w_->rotation[1] = 0;
    }
    // Replaces every status bit except the two contact bits and clears subMode, both rows, buttons
    // and stick strength, so a row or action seen afterwards comes from the step under test. The
    // stick angle is kept, and a test that pushes the stick must set it.
    void In(int action, std::uint16_t status = 0) {
        w_->mode = static_cast<std::uint8_t>(action);
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | status);
        w_->subMode = 0;
        tw_->actionQueueCount = 0;
        tw_->motion.motionFlags = 0;
        tw_->motion.currentRow = tw_->motion.requestedRow = 0;
        ClearButtons();
        for (int p = 0; p < 2; ++p) StickPushed[p] = 0;
        StickStrength[0] = 0.0f;
    }
};

TEST_F(TavikHoldTest, APushThatLosesContactWhileHoldingDropsTheObjectAndRuns) {
    Task* box = TaskCreateWithWork(2, "Box", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
    ASSERT_NE(box, nullptr);
    In(14, PlayerStatusHolding);
    tw_->heldObject = box;
    w_->collision->flags &= ColliRecOwnsShapes;  // no contact, keeping the record's own bits
    // Pushing on toward the object, so the stop check lets the push go on.
    tw_->localVelocity = {1.0f, 0.0f, 0.0f};
    StickStrength[0] = 1.0f;
    StickAngle[0] = 0;
    Actions();
    EXPECT_EQ(w_->mode, 1);
    EXPECT_EQ(tw_->motion.requestedRow, 6);
    // The holding bit and the object pointer describe one state and have to be cleared together.
    EXPECT_FALSE(w_->flags & PlayerStatusHolding);
    EXPECT_EQ(tw_->heldObject, nullptr);
}

// A flick and a press in the same update take 20 once: nine such updates end a stun of 180.
TEST_F(TavikHoldTest, TheStunnedPlayerShakesOffIn9Updates) {
    In(0, PlayerStatusForced);
    w_->subMode = 22;
    // The forced request with number 22 is what leads into the stun, action 38. Going through it
    // also sets up the stun's own counter.
    ASSERT_EQ(TavikForcedAction(w_, task_->velocityWork, tw_, tw_), 1);
    ASSERT_EQ(w_->mode, 38);
    for (int i = 1; i <= 9; ++i) {
        // Eight shakes take 160 of the 180 and leave 20, so the ninth ends the stun. If the idle
        // updates took anything as well, it would end sooner and the check would fail.
        Actions();  // an idle update takes nothing
        StickPushed[0] = 1;
        PadStates[0].pressed = 0x2;
        Actions();
        StickPushed[0] = 0;
        PadStates[0].pressed = 0;
        EXPECT_EQ(w_->mode, i < 9 ? 38 : 0) << "shake " << i;
    }
}

TEST_F(TavikHoldTest, ASinkingJumpKeepsLessTheLongerItSank) {
    const float full = tw_->physics.jumpSpeed;
    // The kept part starts at 0.8 of the jump speed and falls evenly to half of that at 100
    // updates: at 50 it is 0.8 * 0.75 = 0.6. From there it stays at 0.4, as 101 and 200 show.
    for (const auto& [frames, kept] : {std::pair{0, 0.8f}, std::pair{50, 0.8f * 0.75f}, std::pair{100, 0.8f * 0.5f},
                                       std::pair{101, 0.4f}, std::pair{200, 0.4f}}) {
        In(56);
        tw_->actionTimer = static_cast<std::int16_t>(frames);
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, 6) << frames;
        EXPECT_NEAR(tw_->localVelocity.y, full * kept, 1e-4f) << frames << " updates sunk";
        // The hold counter already stands at its limit, so keeping the button down cannot lengthen
        // this jump.
        EXPECT_EQ(tw_->jumpHoldCounter, tw_->physics.jumpHoldFrames) << "no extension";
    }
}

// Pending forced actions wait in the kinds-0x400/0x800 hold stands and in the hold springs.
TEST_F(TavikHoldTest, SomeActionsLeaveForcedRequestsPending) {
    struct Case {
        int action;
        bool falling;
        int after;
    };
    for (const Case& c : {Case{22, false, 22}, Case{23, false, 23}, Case{30, false, 30}, Case{31, true, 28}}) {
        In(c.action, PlayerStatusForced | PlayerStatusHolding);
        // The player is off the ground in these cases, and the sign of the vertical velocity
        // decides whether it rises or falls.
        w_->flags &= ~0x3;
        w_->subMode = 4;
        // Buttons are pressed along with the pending request, and actions 22, 23 and 30 must still
        // not change. Only the falling case moves on, from 31 to 28, and even that must leave the
        // request in place.
        PadStates[0].pressed = 0x602;
        v_->velocity = c.falling ? KwVector{0.0f, -1.0f, 0.0f} : KwVector{0.0f, 1.0f, 0.0f};
        Actions();
        EXPECT_EQ(w_->mode, c.after) << "action " << c.action;
        EXPECT_TRUE(w_->flags & PlayerStatusForced) << "action " << c.action << ": the request waits";
    }
}

TEST_F(TavikHoldTest, TheVictoryPoseEndsOnlyThroughNextAction15) {
    // The number 15 alone decides: it ends the pose with or without the forced bit, while a
    // pending request for 4 does not.
    for (const auto& [next, pending, ends] : {std::tuple{15, true, true}, std::tuple{15, false, true},
                                              std::tuple{4, true, false}, std::tuple{0, false, false}}) {
        In(54, pending ? PlayerStatusForced : 0);
        w_->subMode = static_cast<std::uint8_t>(next);
        Actions();
        EXPECT_EQ(w_->mode == 54, !ends) << "next " << next << " pending " << pending;
    }
}

TEST_F(TavikHoldTest, TheHoldBrakeWalksOnOrStandsWithItsObject) {
    In(27, PlayerStatusHolding);
    tw_->localVelocity = {0.0f, 0.0f, 0.0f};
    StickStrength[0] = 1.0f;
    // The stick points directly against the heading, and the brake still leads to walking with the
    // object.
    StickAngle[0] = 0x8000;
    Actions();
    EXPECT_EQ(w_->mode, 25);
    EXPECT_EQ(tw_->motion.requestedRow, 34);
    In(27, PlayerStatusHolding);
    // With the stick at rest, the end of the motion is what takes the brake to the standing hold.
    tw_->motion.motionFlags = PlayerMotionEnded;
    Actions();
    EXPECT_EQ(w_->mode, 21);
    EXPECT_EQ(tw_->motion.requestedRow, 35);
}

} // namespace
} // namespace tavikttest
