/*
 * Steps the player's action machine through its attack actions and checks the action, motion row,
 * speed and status bits it arrives at. Most tests put the player in an action with Reset, set
 * button, stick, touch and history inputs by hand, and call the machine alone for one update
 * through Button or Actions. A few go through Update or run task levels instead, because the
 * charge counter and the effect tasks live outside the machine. The cases of one test share one
 * loaded player, so each case begins with Reset, and what Reset leaves alone must be set again by
 * the case itself.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/Enemy/Enemy.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

#include <string>
#include <cmath>
#include <cstring>

namespace tavikttest {
namespace {

// Holds a lead player that already stands on the land, plus one extra task with a collision record
// that the tests can present as the thing the player touches.
class TavikComboTest : public TavikFixture {
protected:
    // The player must have landed before the first Reset, because Reset keeps the two contact bits
    // 0x3 and never sets them.
    void SetUp() override {
        TavikFixture::SetUp();
        Load(tavik::TavikLoad);
        Settle();
        ASSERT_TRUE(w_->flags & 0x3) << "the lead stands on the test land";
        Reset(0);
        // The task runs an empty function, so it has no behaviour of its own. Only its work's
        // class and position matter, and Touch rewrites both.
        touched_ = TaskCreateWithWork(2, "Touched", EmptyFunc, TaskWithWork);
        ASSERT_NE(touched_, nullptr);
        touchedRecord_.owner = touched_;
    }
    void TearDown() override {
        // The touched record is a member of this fixture, so the player's collision must let go of
        // it before the base class tears the player down. The null checks matter because TearDown
        // also runs when SetUp stopped at a failed load.
        if (w_ && w_->collision) w_->collision->lastOther = nullptr;
        TavikFixture::TearDown();
    }
    // Standing still in `action` with nothing pending.
    void Reset(int action, float speed = 0.0f) {
        w_->mode = static_cast<std::uint8_t>(action);
        // Everything but the contact bits is dropped. Not reset here are modelKind, upgradeBits,
        // chargeFrames, comboNext, subMode, lightDashRings and the stick angle, so a case that
        // depends on one of them has to write it after this call.
        w_->flags = static_cast<std::uint16_t>(w_->flags & 0x3);
        // With the heading at zero, stick angle 0 points straight ahead, which lets the cases give
        // stick angles relative to the player.
        w_->rotation[1] = 0;
        tw_->localVelocity = {speed, 0.0f, 0.0f};
        tw_->actionHoldFrames = tw_->airPressFrames = tw_->actionTimer = 0;
        tw_->actionQueueCount = 0;
        tw_->actionIcon = 0;
        tw_->controlLockTimer = 0;
        tw_->motion.motionFlags = 0;
        StickStrength[0] = 0.0f;
        ClearButtons();
    }
    // One update of the machine with the button in the given state.
    void Button(bool pressed, bool held) {
        // The two states are independent on purpose: held without pressed is a button that was
        // already down. The press edge is cleared after the step, while the held state stays until
        // the next call changes it.
        ActionPressed[0] = pressed;
        ActionHeld[0] = held;
        Actions();
        ActionPressed[0] = 0;
    }
    // A press held for `frames` counted updates (the press is the first), then released.
    void PressFor(int frames) {
        Button(true, true);
        // PressFor(3) makes one press update and two held updates, then a release. The loop stops
        // as soon as the machine leaves action 0, and then no release is sent, so an action
        // entered during the hold is seen as it was entered.
        for (int i = 1; i < frames && w_->mode == 0; ++i) Button(false, true);
        if (w_->mode == 0) Button(false, false);
    }
    // The player's collision touches an object of `cls` at `at` this update.
    void Touch(int cls, KwVector at = {}) {
        // The touch stays in force for every later update until NoTouch is called, since nothing
        // here clears it by itself.
        touched_->work->objectClass = static_cast<std::uint8_t>(cls);
        touched_->work->position = {at.x, at.y, at.z};
        w_->collision->lastOther = &touchedRecord_;
    }
    void NoTouch() { w_->collision->lastOther = nullptr; }
    // One update back the player stood where it stands now.
    void Still() {
        const KwVector here = TavikPosOf();
        PlayerSetHistoryPosition(0, &here, 1);
    }
    KwVector TavikPosOf() const { return {w_->position.x, w_->position.y, w_->position.z}; }
    // Keeps the stuck check quiet: one update back the player was far away.
    void Moving() {
        const KwVector far = VecAdd(TavikPosOf(), {-10.0f, 0.0f, 0.0f});
        PlayerSetHistoryPosition(0, &far, 1);
    }
    // Searches every task level and returns the first task with this name, or null. The level
    // lists may be circular, so the walk looks at the head first and stops on coming back to it or
    // on a null link.
    static Task* FindTask(const char* name) {
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* head = TaskLevelHeads[level];
            if (!head) continue;
            Task* t = head;
            do {
                if (t->name && std::strcmp(t->name, name) == 0) return t;
                t = t->next;
            } while (t && t != head);
        }
        return nullptr;
    }

    Task* touched_ = nullptr;
    CollisionRecord touchedRecord_{};
};

// How long the action button is held on the ground decides what it does.
TEST_F(TavikComboTest, TheCountedHoldChoosesNothingTheComboOrTheCharge) {
    struct Case {
        std::int8_t kind;
        int frames;
        int action;
    };
    // For the lead, one or two counted updates do nothing, 3 to 24 give the combo step 61, and 25
    // gives the charge, action 3. The pink kind shares the combo threshold but gets nothing at 25,
    // and the metal kind goes to 87 at 24.
    const Case cases[] = {
        {TavikKindLead, 1, 0},   {TavikKindLead, 2, 0},  {TavikKindLead, 3, 61}, {TavikKindLead, 24, 61},
        {TavikKindLead, 25, 3},  {TavikKindRival, 25, 3}, {TavikKindPink, 25, 0}, {TavikKindPink, 3, 61},
        {TavikKindMetal, 24, 87},
    };
    for (const Case& c : cases) {
        Reset(0);
        tw_->modelKind = c.kind;
        PressFor(c.frames);
        EXPECT_EQ(w_->mode, c.action) << "kind " << int(c.kind) << " held " << c.frames;
        if (c.action == 61) {
            EXPECT_EQ(tw_->motion.requestedRow, 91);
            // A fresh first step has 3 as its follow-up, so holding on through it leads to the
            // charge, as the buffered-steps test checks with step 61.
            EXPECT_EQ(tw_->comboNext, 3);
            EXPECT_FLOAT_EQ(tw_->localVelocity.x, 1.875f);
            EXPECT_TRUE(w_->flags & 0x0400);
        }
        // Only the pink case gets here. Its count has fallen back to zero with the button still
        // down, so another held update and a release must not be taken for a new short press.
        if (c.frames == 25 && c.action == 0) {
            EXPECT_EQ(tw_->actionHoldFrames, 0) << "the count is lost";
            Button(false, true);
            Button(false, false);
            EXPECT_EQ(w_->mode, 0) << "and restarts only with a new press";
        }
    }
}

TEST_F(TavikComboTest, ABareHeldButtonOrNoPressNeverStartsTheComboEvenInShallowWater) {
    // The water surface lies one unit above the ground at the player's feet.
    tw_->waterSurfaceHeight = w_->position.y + 1.0f;
    tw_->groundHeight = w_->position.y;
    tw_->waterFlags = 0;
    // The button is down in the second update only and no press edge is ever given, so the release
    // in the third has nothing to finish.
    for (int i = 0; i < 3; ++i) Button(false, i == 1);
    EXPECT_EQ(w_->mode, 0);
    // One counted update is enough here, while the case table of the hold test needs three for the
    // same step on dry land.
    PressFor(1);
    EXPECT_EQ(w_->mode, 61) << "a tap in shallow water swings the combo";
}

// Above jog speed the combo is the fast one; its first motion plays at least twice.
TEST_F(TavikComboTest, TheFastComboPlaysItsFirstMotionUntil42Updates) {
    Reset(0, tw_->physics.jogSpeed + 0.5f);
    PressFor(3);
    ASSERT_EQ(w_->mode, 66);
    EXPECT_EQ(tw_->motion.requestedRow, 96);
    // An ended motion at timer 0 or 40 keeps step 66 and leaves the timer at 40. At 41 the same
    // ended motion lets the step pass to 67, and the timer starts again from 0.
    for (const auto& [timer, action, after] : {std::tuple{0, 66, 40}, std::tuple{40, 66, 40}, std::tuple{41, 67, 0}}) {
        w_->mode = 66;
        tw_->actionTimer = static_cast<std::int16_t>(timer);
        // The follow-up is written directly and the button is only held, so it is the timer alone
        // that decides whether 67 may start.
        tw_->comboNext = 67;
        tw_->motion.motionFlags = PlayerMotionEnded;
        Button(false, true);
        EXPECT_EQ(w_->mode, action) << "timer " << timer;
        EXPECT_EQ(tw_->actionTimer, after);
        if (action == 67) {
            EXPECT_FLOAT_EQ(tw_->localVelocity.x, 3.125f);
        }
    }
}

// The one-slot buffer: a press in a step leads on, a release without one finishes.
TEST_F(TavikComboTest, TheBufferedStepsAndTheTwoFinishes) {
    struct Case {
        int step;
        bool press;
        bool held;
        float stick;     // strength toward the heading
        Angle stickAngle;
        int action;
        int row;         // -1: not checked
        // A negative value means the speed is not checked, as for the entry into action 3. Cases
        // that end in action 1 skip the check too.
        float speed;
    };
    // A press moves on to the next step whatever else is true. Without one, step 61 goes to the
    // charge if the button is still held and to finish 64 if not. Step 63 has no next swing here:
    // it runs on when the stick points ahead, but a stick a quarter turn aside (0x4000) still
    // gives the finish.
    const Case cases[] = {
        {61, true, true, 0.0f, 0, 62, -1, 2.5f},
        {61, false, false, 0.0f, 0, 64, 94, 0.0f},
        {61, false, true, 0.0f, 0, 3, 11, -1.0f},
        {62, true, true, 0.0f, 0, 63, -1, 2.5f},
        {62, false, false, 0.0f, 0, 64, 94, 0.0f},
        {67, true, true, 0.0f, 0, 68, -1, 3.0f},
        {63, false, false, 0.0f, 0, 64, 77, 0.0f},
        {63, false, false, 1.0f, 0, 1, -1, 0.0f},
        {63, false, false, 1.0f, 0x4000, 64, 77, 0.0f},
    };
    for (const Case& c : cases) {
        Reset(c.step);
        // This is the follow-up each step has before any press: 3 for the first step and 64 for
        // the others. The press in the same update has to replace it.
        tw_->comboNext = static_cast<std::uint8_t>(c.step == 61 ? 3 : 64);
        // Row 77 is a marker. The finish after 61 or 62 must replace it with 94, while the finish
        // after 63 must leave it standing, which shows that the third step requests no row of its
        // own.
        tw_->motion.requestedRow = 77;
        // Both end flags are raised so that the step counts as finished whichever of the two it
        // tests.
        tw_->motion.motionFlags = PlayerMotionEnded | PlayerMotionEndsNext;
        StickStrength[0] = c.stick;
        StickAngle[0] = c.stickAngle;
        Button(c.press, c.held);
        EXPECT_EQ(w_->mode, c.action) << "step " << c.step << " press " << c.press << " held " << c.held;
        if (c.row >= 0) {
            EXPECT_EQ(tw_->motion.requestedRow, c.row) << "step " << c.step;
        }
        if (c.speed >= 0.0f && c.action != 1) {
            EXPECT_FLOAT_EQ(tw_->localVelocity.x, c.speed) << "step " << c.step;
        }
    }
    // Step 68 waits for its last row.
    Reset(68);
    tw_->motion.requestedRow = 98;
    tw_->motion.motionFlags = PlayerMotionEndsNext;
    Button(false, false);
    EXPECT_EQ(w_->mode, 68);
}

TEST_F(TavikComboTest, AJumpInAComboHopsBackAtRestOrJumpsWithTheStick) {
    // With the stick at rest the jump button gives action 65, which moves backwards at 4 units.
    // With the stick pushed it gives action 6, so the combo can be left by a jump.
    for (const auto& [stick, action, row] : {std::tuple{0.0f, 65, 95}, std::tuple{1.0f, 6, 103}}) {
        Reset(62);
        StickStrength[0] = stick;
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, action) << "stick " << stick;
        EXPECT_EQ(tw_->motion.requestedRow, row);
        if (action == 65) {
            EXPECT_FLOAT_EQ(tw_->localVelocity.x, -4.0f);
        }
    }
}

TEST_F(TavikComboTest, ALightDashStopperStopsEveryComboStepButTheThird) {
    for (const auto& [step, stops] : {std::pair{61, true}, std::pair{62, true}, std::pair{63, false},
                                      std::pair{66, true}, std::pair{68, true}}) {
        // The step starts at speed 2.5, so a speed of exactly zero afterwards can only come from
        // the stopper.
        Reset(step, 2.5f);
        Touch(21);
        Button(false, true);
        // The comparison is exact because a stop sets the speed to zero rather than slowing it.
        // Step 63 must keep some speed against the same object.
        EXPECT_EQ(tw_->localVelocity.x == 0.0f, stops) << "step " << step;
        NoTouch();
    }
}

// The spin charge winds up by 0.4 an update from walk speed and dashes off when released.
TEST_F(TavikComboTest, AReleasedSpinChargeDashesAtItsChargedSpeed) {
    const float walk = tw_->physics.walkSpeed;
    for (const int frames : {1, 10, 40}) {
        Reset(0);
        TavikStartSpinCharge(w_, tw_, tw_);
        ASSERT_EQ(w_->mode, 3);
        EXPECT_FLOAT_EQ(tw_->motionSpeed, walk);
        for (int i = 0; i < frames; ++i) Button(false, true);
        const float charged = tw_->motionSpeed;
        // Growth stops once the speed has reached 10. The last step may start just below that and
        // add its full 0.4, which is why the upper bound is 10.4. The 40-update case adds up to 16
        // and so lands in this range.
        if (walk + 0.4f * frames < 10.0f) {
            EXPECT_NEAR(charged, walk + 0.4f * frames, 1e-3f);
        } else {
            EXPECT_GE(charged, 10.0f);
            EXPECT_LE(charged, 10.4f + 1e-4f);
        }
        Button(false, false);
        // The release hands the charged value from motionSpeed to the forward velocity and empties
        // motionSpeed, so the next charge does not start from an old value.
        EXPECT_EQ(w_->mode, 4);
        EXPECT_EQ(tw_->motion.requestedRow, 12);
        EXPECT_FLOAT_EQ(tw_->localVelocity.x, charged) << frames << " updates";
        EXPECT_FLOAT_EQ(tw_->motionSpeed, 0.0f);
    }
}

TEST_F(TavikComboTest, TheChargeTurnsIntoTheLightSpinChargeAt120WithTheUpgradeElseEndsAt300) {
    struct Case {
        std::uint32_t upgrade;
        int frames;
        int action;
        bool lit;
    };
    // With either upgrade bit, 0x2 or 0x20000, the charge turns over at 120, and 119 is still too
    // early. Without them it passes 120, still runs at 299, and ends unlit at 300.
    const Case cases[] = {{0x2, 119, 3, false}, {0x2, 120, 0, true},   {0x20000, 120, 0, true},
                          {0, 120, 3, false},   {0, 299, 3, false},    {0, 300, 0, false}};
    const float top = tw_->physics.topSpeed;
    for (const Case& c : cases) {
        Reset(0);
        tw_->upgradeBits = c.upgrade;
        TavikStartSpinCharge(w_, tw_, tw_);
        // The counter is written directly because Button runs only the machine, and the count is
        // advanced by the player's task. One update is then enough to test the boundary.
        tw_->chargeFrames = static_cast<std::int16_t>(c.frames);
        Button(false, true);
        EXPECT_EQ(w_->mode, c.action) << "upgrade " << c.upgrade << " at " << c.frames;
        // Status bit 0x0200, the managing task and the lowered top speed of 0.5 belong together: a
        // lit case must show all three and an unlit case none.
        EXPECT_EQ((w_->flags & 0x0200) != 0, c.lit);
        EXPECT_EQ(FindTask("ManageTavikLightSpinCharge") != nullptr, c.lit);
        EXPECT_FLOAT_EQ(tw_->physics.topSpeed, c.lit ? 0.5f : top);
        // Releasing the button ends the light-spin charge and gives the top speed back.
        ActionReleased[0] = 1;
        for (int i = 0; i < 2; ++i) TaskRunLevel(0);
        ActionReleased[0] = 0;
        EXPECT_EQ(FindTask("ManageTavikLightSpinCharge"), nullptr);
        EXPECT_FLOAT_EQ(tw_->physics.topSpeed, top);
    }
}

// Through the family's own task: the held button charges, the release dashes
// off and the charged dash rolls along the land.
TEST_F(TavikComboTest, TheLeadChargesAndDashesOffInItsOwnUpdates) {
    w_->position.x = -150.0f;
    ActionPressed[0] = ActionHeld[0] = 1;
    Update();
    // Update clears the press edge after the first step, so only the held state drives these 40.
    // The charge begins at about the 25th update of the 41, which leaves enough of them to take
    // its counter past 10.
    for (int i = 0; i < 40; ++i) {
        ActionHeld[0] = 1;
        Update();
    }
    ASSERT_EQ(w_->mode, 3);
    EXPECT_GT(tw_->chargeFrames, 10) << "the task counts the charge";
    const float charged = tw_->motionSpeed;
    EXPECT_GT(charged, tw_->physics.walkSpeed);
    // The held state and the release edge are separate inputs, so both have to change in the same
    // update for the machine to see a real release.
    ActionHeld[0] = 0;
    ActionReleased[0] = 1;
    Update();
    ActionReleased[0] = 0;
    ASSERT_EQ(w_->mode, 4);
    const float x = w_->position.x;
    for (int i = 0; i < 10; ++i) Update();
    EXPECT_GT(w_->position.x - x, 10.0f) << "it rolled forward";
}

// The light-spin charge and the speed-up item overlap in either order; each
// takes back only its own change.
TEST_F(TavikComboTest, TheLightSpinChargeAndTheSpeedUpEachUndoOnlyTheirOwnChange) {
    const float top = tw_->physics.topSpeed;
    // With the item first, the charge replaces the doubled speed by 0.5, the item's end halves
    // that to 0.25, and the charge's end must still return to the plain top speed. With the charge
    // first, its end must leave twice the top speed, because the item is still active, and the
    // item's end halves that back.
    for (const bool speedUpFirst : {true, false}) {
        Task* speedUp = nullptr;
        const auto startSpeedUp = [&] {
            speedUp = CreatePlayerSpeedUp(0);
            ASSERT_NE(speedUp, nullptr);
            // Running the task once by hand puts the item's change in place before the other
            // effect starts or ends.
            speedUp->exec(speedUp);
        };
        const auto chargeTask = [] { return FindTask("ManageTavikLightSpinCharge"); };
        if (speedUpFirst) startSpeedUp();
        // The bit is raised by hand because the task is started directly here, without the machine
        // that normally leads into it.
        w_->flags |= 0x0200;
        TavikLightSpinChargeStart(w_, tw_);
        ASSERT_NE(chargeTask(), nullptr);
        EXPECT_FLOAT_EQ(tw_->physics.topSpeed, 0.5f);
        if (speedUpFirst) {
            TaskFree(speedUp);
            EXPECT_FLOAT_EQ(tw_->physics.topSpeed, 0.25f) << "the item's end halves the creep";
            TaskFree(chargeTask());
            EXPECT_FLOAT_EQ(tw_->physics.topSpeed, top);
        } else {
            startSpeedUp();
            TaskFree(chargeTask());
            EXPECT_FLOAT_EQ(tw_->physics.topSpeed, 2.0f * top) << "the item still runs";
            TaskFree(speedUp);
            EXPECT_FLOAT_EQ(tw_->physics.topSpeed, top);
        }
    }
}

TEST_F(TavikComboTest, TheMetalDoubleChargesInTheAirAfterAPressAndTwoHeldUpdates) {
    for (const auto& [held, action] : {std::pair{1, 10}, std::pair{2, 87}}) {
        Reset(10);
        tw_->modelKind = TavikKindMetal;
        // Reset kept the contact bits, so they are cleared here and the ground is moved 30 units
        // down; otherwise the player would still count as standing.
        w_->flags &= ~0x3;
        tw_->groundHeight = w_->position.y - 30.0f;
        // The press update does not count as a held one: a press and one held update stay in
        // action 10, and a press and two reach 87.
        Button(true, true);
        for (int i = 0; i < held; ++i) Button(false, true);
        EXPECT_EQ(w_->mode, action) << held << " held updates";
        if (action == 87) {
            EXPECT_EQ(tw_->motion.requestedRow, 243);
        }
    }
}

// ---- What ends the attack actions ---------------------------------------------------------------

TEST_F(TavikComboTest, TheLightDashEndsByItsTimersAndStopsAtAStopperOrWhenStuck) {
    struct Case {
        const char* what;
        int dashTimer, actionTimer;
        int touch;      // class, 0 none
        bool moving;
        bool forced;
        int action;
        // An upper bound on the forward speed. The dash starts at 16, an ordinary end brings it to
        // at most 2, and the stopper must bring it to zero.
        float maxSpeed;
    };
    // Each case changes one condition against the first, which goes on. The limit since the last
    // ring is inclusive: 360 continues and 361 ends the dash. The ways out differ in the action
    // they lead to, 10 for the timers and the stopper, 12 when stuck, and 7 for the forced
    // request.
    const Case cases[] = {
        {"goes on", 5, 0, 0, true, false, 59, 16.0f},
        {"dash timer out", 0, 0, 0, true, false, 10, 2.0f},
        {"long since a ring", 5, 361, 0, true, false, 10, 2.0f},
        {"at the limit", 5, 360, 0, true, false, 59, 16.0f},
        {"stopper", 5, 0, 21, true, false, 10, 0.0f},
        {"stuck", 5, 0, 0, false, false, 12, 2.0f},
        {"forced", 5, 0, 0, true, true, 7, 2.0f},
    };
    for (const Case& c : cases) {
        Reset(59, 16.0f);
        w_->flags |= 0x0400;
        tw_->dashTimer = static_cast<std::int16_t>(c.dashTimer);
        tw_->actionTimer = static_cast<std::int16_t>(c.actionTimer);
        // Without rings the exit cannot give the rush speed, which would break the speed bounds
        // above.
        tw_->lightDashRings = 0;
        if (c.touch) Touch(c.touch);
        if (c.moving) Moving();
        else Still();
        if (c.forced) {
            // A forced request consists of this bit and the wanted action's number in subMode, so
            // both are written.
            w_->flags |= 0x1000;
            w_->subMode = 4;
        }
        Actions();
        NoTouch();
        EXPECT_EQ(w_->mode, c.action) << c.what;
        EXPECT_LE(tw_->localVelocity.x, c.maxSpeed) << c.what;
        // Whichever way the dash ends, its timer must not be left running.
        if (c.action != 59) {
            EXPECT_EQ(tw_->dashTimer, 0) << c.what;
        }
    }
}

TEST_F(TavikComboTest, RingsCountOnceWithinHalfAUnitAndTwoGiveTheRushOnTheWayOut) {
    struct Case {
        float secondRingX;   // the second touch, from the first ring at 0
        int rings;
        float stick;
        Angle stickAngle;
        bool rush;
    };
    // The second touch at 0.4 is taken for the same ring, so the count stays 1; at 20 it is
    // another ring. The rush then needs two rings and a pushed stick that does not point
    // backwards: 0x5000, about 112 degrees from the heading, still qualifies, while 0x8000 does
    // not.
    const Case cases[] = {
        {0.4f, 1, 1.0f, 0, false},
        {20.0f, 2, 1.0f, 0, true},
        {20.0f, 2, 1.0f, 0x5000, true},
        {20.0f, 2, 1.0f, 0x8000, false},
        {20.0f, 2, 0.0f, 0, false},
    };
    const float rush = tw_->physics.rushSpeed;
    for (const Case& c : cases) {
        Reset(59, 16.0f);
        // The dash is set up by its real start on top of Reset, since Reset does not touch the
        // ring count.
        TavikStartLightDash(w_, tw_);
        for (const float x : {0.0f, c.secondRingX}) {
            // A value other than zero is written before each touch, so that the restart can be
            // seen, also for the repeated ring that is not counted.
            tw_->actionTimer = 100;
            Touch(17, {x, 0.0f, 0.0f});
            Moving();
            Actions();
            EXPECT_EQ(tw_->actionTimer, 0) << "a ring restarts the 360-update limit";
        }
        NoTouch();
        EXPECT_EQ(tw_->lightDashRings, c.rings);
        StickStrength[0] = c.stick;
        StickAngle[0] = c.stickAngle;
        tw_->dashTimer = 0;
        // The velocity has an upward part as well, and the check uses the length of the whole
        // vector, because the exit speed applies to its length and not just to the forward part.
        tw_->localVelocity = {16.0f, 3.0f, 0.0f};
        Actions();
        EXPECT_EQ(w_->mode, 10);
        EXPECT_NEAR(VecLength(tw_->localVelocity), c.rush ? rush : 2.0f, 1e-3f)
            << "second ring at " << c.secondRingX << " stick " << c.stickAngle;
    }
}

TEST_F(TavikComboTest, TheTargetDashEndsOnlyWithoutATargetOrOnAPressAndIgnoresForcedActions) {
    Task* other = odytest::MakePlayer(1, 1, 1);
    ASSERT_NE(other, nullptr);
    other->work->position = {w_->position.x + 30.0f, w_->position.y, w_->position.z};
    ColliTargetGeneral[0][0].work = other->work;
    ColliTargetGeneral[0][1].work = nullptr;
    // The case without a target comes last because it empties the target entry, and nothing fills
    // it again.
    for (const auto& [press, target, action] :
         {std::tuple{false, true, 60}, std::tuple{true, true, 10}, std::tuple{false, false, 10}}) {
        Reset(60, 10.0f);
        if (!target) ColliTargetGeneral[0][0].work = nullptr;
        // The request and the very high timer are present in all three cases, so the first one
        // shows that neither of them ends this dash.
        w_->flags |= 0x1000;
        w_->subMode = 4;
        tw_->actionTimer = 5000;
        ActionPressed[0] = press;
        Actions();
        ActionPressed[0] = 0;
        EXPECT_EQ(w_->mode, action) << "press " << press << " target " << target;
        // On the way out the local velocity is cleared and the jump speed appears in the separate
        // velocity record, taken along gravity's direction.
        if (action == 10) {
            EXPECT_FLOAT_EQ(VecLength(tw_->localVelocity), 0.0f);
            EXPECT_NEAR(v_->velocity.y, Gravity.direction.y * tw_->physics.jumpSpeed, 1e-4f);
        }
    }
}

TEST_F(TavikComboTest, TheGrabCatchesTheNearestEnemyInItsOwnRecord) {
    static const CollisionShape body = {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
    Task* enemy = TaskCreateWithWork(2, "GrabbedEnemy", TaskFree, TaskWithWork);
    ASSERT_NE(enemy, nullptr);
    EnemyWork* e = EnemyWorkInit(enemy);
    ASSERT_NE(e, nullptr);
    enemy->destructor = EnemyDestructor;
    ASSERT_TRUE(ColliInit(enemy, &body, 1, 3));
    // This value is a marker: the grab may change the enemy's flags and its attacker, but the
    // velocity in the same record must survive.
    e->velocity[0] = 1.5f;
    ColliTargetGeneral[0][0] = {enemy->work, 400.0f};
    ColliTargetGeneral[0][1].work = nullptr;
    Reset(0, 0.0f);
    tw_->playerNumber = 0;
    TavikStartGrab(w_, tw_, tw_);
    EXPECT_EQ(w_->mode, 74);
    EXPECT_TRUE(enemy->work->flags & 0x0004) << "hurt";
    EXPECT_TRUE(e->flags & EW_CAUGHT);
    EXPECT_EQ(e->attackerPlayer, 0);
    EXPECT_FLOAT_EQ(e->velocity[0], 1.5f) << "the rest of the record is left alone";
    // The target list points into the enemy's work, so the entry is emptied before the enemy is
    // freed.
    ColliTargetGeneral[0][0].work = nullptr;
    TaskFree(enemy);
}

TEST_F(TavikComboTest, TheSpinDashUnrollsBelowWalkSpeedOrOnAnyActionButtonPress) {
    const float walk = tw_->physics.walkSpeed;
    // Exactly walk speed still rolls and 0.01 less unrolls. Either button bit alone unrolls the
    // player even well above that speed.
    for (const auto& [speed, pressed, action] : {std::tuple{walk, 0u, 4}, std::tuple{walk - 0.01f, 0u, 1},
                                                 std::tuple{walk + 2.0f, 0x0400u, 1}, std::tuple{walk + 2.0f, 0x0002u, 1}}) {
        Reset(4, speed);
        w_->flags |= 0x0500;
        PadStates[0].pressed = pressed;
        Actions();
        PadStates[0].pressed = 0;
        EXPECT_EQ(w_->mode, action) << "speed " << speed << " pressed " << pressed;
        // The bits 0x0500 belong to the roll, so both must be gone once it has ended.
        EXPECT_EQ((w_->flags & 0x0500) != 0, action == 4);
    }
}

TEST_F(TavikComboTest, TheGrabEndsOnceItsTimerPassed20AndTheHopAndFinishEndWithTheirRows) {
    Reset(74);
    int updates = 0;
    // The limit of 100 turns an action that never ends into a failed check instead of an endless
    // loop.
    while (w_->mode == 74 && updates < 100) {
        Actions();
        ++updates;
    }
    EXPECT_EQ(updates, 22);
    // The hop, action 65, stays only while its own row 95 is requested. The finish, action 64,
    // also stays on row 16 and ends on row 3.
    for (const auto& [action, row, stays] : {std::tuple{65, 95, true}, std::tuple{65, 16, false},
                                             std::tuple{64, 94, true}, std::tuple{64, 16, true},
                                             std::tuple{64, 3, false}}) {
        Reset(action);
        tw_->motion.requestedRow = static_cast<std::uint16_t>(row);
        Actions();
        EXPECT_EQ(w_->mode == action, stays) << "action " << action << " row " << row;
    }
}

} // namespace
} // namespace tavikttest

namespace tavikttest {
namespace {

// Counts the fading poses on task level 3 by their task name. The list is circular, so coming back
// to the head ends the walk.
int AfterimagesLeft() {
    int n = 0;
    Task* head = TaskLevelHeads[3];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == "ExecutePlayerDrawMotionWithAlphaReducing") ++n;
    return n;
}

// With a trail upgrade each update of a combo step leaves the step's pose
// behind to fade; without one it leaves nothing.
TEST_F(TavikComboTest, ATrailUpgradeLeavesTheStepsPoseBehindEachUpdate) {
    const std::uint32_t bits = tw_->upgradeBits;
    for (const std::uint32_t upgrade : {0u, 0x8u, 0x40000u}) {
        SCOPED_TRACE(upgrade);
        // Poses left by an earlier case may still be fading, so each case compares with its own
        // starting count. Either upgrade bit, 0x8 or 0x40000, must add exactly one.
        const int before = AfterimagesLeft();
        Reset(61);
        tw_->upgradeBits = bits | upgrade;
        Update();
        EXPECT_EQ(AfterimagesLeft() - before, upgrade ? 1 : 0);
    }
    tw_->upgradeBits = bits;
}

} // namespace
} // namespace tavikttest
