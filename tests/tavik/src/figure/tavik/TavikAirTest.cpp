/*
 * Checks the player's moves through the air: the light dash, the target dash, trick-ramp launches,
 * homing rebounds and the bounce. Each test places small sphere tasks around the player, writes
 * them into the global target lists or into the collision record's hits by hand, and then calls
 * one steering function or one step of the action machine. No collision pass fills those lists
 * here, so the squared distances given with the targets must agree with where they stand.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/set/SetStatus.h"

#include <cmath>

namespace tavikttest {
namespace {

const CollisionShape TargetShape = {0, ColliFormSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0};

class TavikAirTest : public TavikFixture {
protected:
    void SetUp() override {
        TavikFixture::SetUp();
        Load(tavik::TavikLoad);
        Settle();
        // All three angles are zeroed before the body shape is placed, so that Centre() matches
        // the upright pose the tests measure from.
        w_->rotation[0] = w_->rotation[1] = w_->rotation[2] = 0;
        TavikPlaceBodyShape(w_, tw_);
    }
    // A task with one collision sphere of list `kind` at `at`.
    Task* Target(const KwVector& at, int kind, int objectClass = 0) {
        Task* t = TaskCreateWithWork(2, "Target", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
        EXPECT_NE(t, nullptr);
        t->work->position = {at.x, at.y, at.z};
        t->work->objectClass = static_cast<std::uint8_t>(objectClass);
        EXPECT_TRUE(ColliInit(t, &TargetShape, 1, kind));
        return t;
    }
    KwVector Here() const { return {w_->position.x, w_->position.y, w_->position.z}; }
    KwVector Centre() const { return w_->collision->shapes[0].centre; }
    // The player's first list of `list` holds just these.
    static void List(ColliTarget* list, std::initializer_list<std::pair<Task*, float>> entries) {
        // A null work after the last entry ends the list. Distances are squared: a ring 30 away is
        // entered as 900.
        int n = 0;
        for (const auto& [task, distSq] : entries) list[n++] = {task->work, distSq};
        list[n].work = nullptr;
    }
};

// A ring more than 0x3000 off the forward axis is no light-dash target, however near.
TEST_F(TavikAirTest, TheLightDashTakesRingsWithin0x3000OfItsForwardAxis) {
    struct Case {
        double degrees;
        bool found;
    };
    // Angles count 0x10000 to a full turn, so 0x3000 is 67.5 degrees: 66 is found and 70 is not.
    // All rings are 30 away, inside the search distance of 32, so only the angle decides.
    for (const Case& c : {Case{0.0, true}, Case{60.0, true}, Case{66.0, true}, Case{70.0, false}, Case{180.0, false}}) {
        const double r = c.degrees * kTwoPi / 360.0;
        const KwVector at = VecAdd(Centre(), {30.0f * static_cast<float>(std::cos(r)), 0.0f,
                                              30.0f * static_cast<float>(std::sin(r))});
        Task* ring = Target(at, 1);
        List(ColliTargetRing[0], {{ring, 900.0f}});
        EXPECT_EQ(TavikLightDashFind(tw_, w_, 32.0f) != nullptr, c.found) << c.degrees << " degrees";
        TaskFree(ring);
    }
    // Beyond the search distance nothing is found.
    Task* far = Target(VecAdd(Centre(), {40.0f, 0.0f, 0.0f}), 1);
    // 40 squared is 1600, above 32 squared (1024) and below 64 squared (4096).
    List(ColliTargetRing[0], {{far, 1600.0f}});
    EXPECT_EQ(TavikLightDashFind(tw_, w_, 32.0f), nullptr);
    EXPECT_NE(TavikLightDashFind(tw_, w_, 64.0f), nullptr);
}

TEST_F(TavikAirTest, TheLightDashFliesAtTheRingsDistanceBetween2And16) {
    // The speed is the distance held between the two limits: 1.5 is raised to 2, 9 is kept and 30
    // is cut to 16.
    for (const auto& [distance, speed] : {std::pair{1.5f, 2.0f}, std::pair{9.0f, 9.0f}, std::pair{30.0f, 16.0f}}) {
        Task* ring = Target(VecAdd(Centre(), {distance, 0.0f, 0.0f}), 1);
        List(ColliTargetRing[0], {{ring, distance * distance}});
        // A timer of 1 is nearly spent; the 5 below shows that finding a ring refills it.
        tw_->dashTimer = 1;
        TavikLightDashSteer(w_, task_->velocityWork, tw_);
        EXPECT_NEAR(VecLength(v_->velocity), speed, 1e-4f) << "ring at " << distance;
        EXPECT_EQ(tw_->dashTimer, 5);
        TaskFree(ring);
    }
    // With no ring near after fewer than two, the dash ends.
    ColliTargetRing[0][0].work = nullptr;
    tw_->lightDashRings = 1;
    tw_->localVelocity = {10.0f, 0.0f, 0.0f};
    TavikLightDashSteer(w_, task_->velocityWork, tw_);
    EXPECT_EQ(tw_->dashTimer, 0);
    // After two rings it coasts on.
    tw_->dashTimer = 3;
    tw_->lightDashRings = 2;
    TavikLightDashSteer(w_, task_->velocityWork, tw_);
    EXPECT_EQ(tw_->dashTimer, 3);
}

// The target dash keeps its launch for two counted frames, then flies at 10.0.
TEST_F(TavikAirTest, TheTargetDashKeepsItsLaunchThenFliesAt10TowardTheTarget) {
    Task* target = Target(VecAdd(Here(), {50.0f, 0.0f, 0.0f}), 3);
    List(ColliTargetGeneral[0], {{target, 2500.0f}});
    w_->mode = 60;
    tw_->localVelocity = {0.0f, 16.0f, 0.0f};
    tw_->chargeFrames = 1;
    EXPECT_EQ(TavikTargetDashSteer(w_, task_->velocityWork, tw_), 1);
    EXPECT_NEAR(v_->velocity.y, 16.0f, 1e-4f);
    tw_->chargeFrames = 2;
    EXPECT_EQ(TavikTargetDashSteer(w_, task_->velocityWork, tw_), 1);
    EXPECT_NEAR(VecLength(v_->velocity), 10.0f, 1e-4f);
    EXPECT_GT(v_->velocity.x, 0.0f) << "turned partly toward the target";
    EXPECT_GT(v_->velocity.y, 0.0f) << "mostly still along the launch";
    // Without a target (and no other player) the dash loses it.
    ColliTargetGeneral[0][0].work = nullptr;
    EXPECT_EQ(TavikTargetDashSteer(w_, task_->velocityWork, tw_), 0);
}

// The trick-ramp launch's forward part by speed band, and its score kind.
TEST_F(TavikAirTest, ATrickRampLaunchesByItsSpeedBand) {
    const float rush = tw_->physics.rushSpeed;
    // The first case lies 0.01 below rushSpeed and must still be above runSpeed, or it would fall
    // into a lower band.
    ASSERT_GT(rush - 0.01f, tw_->physics.runSpeed);
    Task* ramp = Target(Here(), 4, 24);
    SetStatus status{};
    ramp->setStatus = &status;
    tw_->groundObject = ramp;
    struct Case {
        float speed, forward;
        std::uint8_t used;
        int kind;
    };
    // Just below rushSpeed the forward push is 2.4 and at rushSpeed it is 0; 1.0 above gives 1.0,
    // and 2.4 above gives 0 again. The case whose ramp state is already 1 gets kind -1 instead of
    // 2.
    for (const Case& c : {Case{rush - 0.01f, 2.4f, 0, 2}, Case{rush, 0.0f, 0, 2}, Case{rush + 1.0f, 1.0f, 1, -1},
                          Case{rush + 2.4f, 0.0f, 0, 2}}) {
        w_->mode = 1;
        // The free bit is raised each time so that the launch can be seen to clear it.
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | 0x2000);
        tw_->localVelocity = {c.speed, 0.0f, 0.0f};
        status.state = c.used;
        JumpPressed[0] = 1;
        EXPECT_EQ(TavikJumpCheck(w_, tw_), 1);
        EXPECT_EQ(w_->mode, 75);
        EXPECT_EQ(tw_->motion.requestedRow, 117);
        EXPECT_NEAR(v_->push.z, c.forward, 1e-4f) << "speed " << c.speed;
        EXPECT_NEAR(v_->push.y, 0.7f, 1e-4f);
        EXPECT_EQ(tw_->rampJumpKind, c.kind);
        EXPECT_FALSE(w_->flags & 0x2000);
    }
    JumpPressed[0] = 0;
    tw_->groundObject = nullptr;
}

// Rebounds off targets play rows 101, 102, 103 and start over; only a player
// hit springs the attacker back.
TEST_F(TavikAirTest, HomingReboundsChainThreeRowsAndSpringBackOnlyOffAPlayer) {
    Task* enemy = Target(VecAdd(Here(), {3.0f, 0.0f, 0.0f}), 3);
    auto hitOnly = [&](Task* other) {
        CollisionRecord* rec = w_->collision;
        // One hit, then an entry of -1 as the end mark. The cursor is reset so that the next
        // search starts at this new hit.
        rec->hits[0] = {0, 0, 0, other};
        rec->hits[1] = {-1, -1, 0, nullptr};
        rec->hitCount = 1;
        ColliHitCursorReset();
    };
    // The fourth rebound is back at 101. The row carries on from one round to the next, so the
    // order of these values matters.
    for (int expected : {101, 102, 103, 101}) {
        // A rebound leaves action 6, so each round puts the player back in the air in action 13.
        w_->flags &= ~0x3;
        w_->mode = 13;
        v_->velocity = {3.0f, -1.0f, 0.0f};
        hitOnly(enemy);
        Actions();
        EXPECT_EQ(w_->mode, 6);
        EXPECT_EQ(tw_->motion.requestedRow, expected);
        EXPECT_EQ(tw_->homingState, -1);
        EXPECT_FLOAT_EQ(v_->velocity.x, 3.0f) << "an enemy's record does not spring the attacker back";
    }
    Task* other = odytest::MakePlayer(1, 1, 1);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(ColliInit(other, &TargetShape, 1, 0));
    w_->mode = 13;
    v_->velocity = {3.0f, -1.0f, 0.0f};
    hitOnly(other);
    Actions();
    // Off the other player x turns from 3.0 to -4.0 and y from -1.0 to 2.5.
    EXPECT_NEAR(v_->velocity.x, -4.0f, 1e-4f);
    EXPECT_NEAR(v_->velocity.y, 2.5f, 1e-4f);
}

TEST_F(TavikAirTest, TheBounceStartsFromAJumpAndRisesHigherFromTheSecondLanding) {
    // Upgrade bit 0x10 is set for the bounce: the action button during a jump then starts action
    // 69, straight down at 5.
    tw_->upgradeBits = 0x10;
    w_->flags &= ~0x3;
    w_->mode = 6;
    tw_->groundHeight = w_->position.y - 30.0f;
    ActionPressed[0] = 1;
    Actions();
    ActionPressed[0] = 0;
    EXPECT_EQ(w_->mode, 69);
    EXPECT_FLOAT_EQ(tw_->localVelocity.y, -5.0f);
    // The first landing gives 2.9 and the second 3.6. Only the action and a ground bit are set
    // again between them, so the rise depends on what the first landing left behind.
    for (float rise : {2.9f, 3.6f}) {
        w_->mode = 69;
        w_->flags |= 0x1;
        Actions();
        EXPECT_EQ(w_->mode, 70);
        EXPECT_FLOAT_EQ(tw_->localVelocity.y, rise);
    }
}

} // namespace
} // namespace tavikttest
