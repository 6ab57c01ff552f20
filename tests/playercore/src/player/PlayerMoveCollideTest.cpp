// Moving against objects: stops at 15 or more and head-on at dash speed, the
// way round larger round obstacles, backing away, the class-18 post, and
// following the ground over an edge.
#include "tests/playercore/src/player/PlayerLandFixture.h"

#include <cmath>

namespace {

using namespace playertest;

// Drives the fixture's Move through object contacts that are written by hand into the collision
// records, so no collision pass has to find them. SetUp lays the land and gives the player a
// sphere of radius 2, then each case places the player with StandAt, fakes a contact with Touching
// and calls Move once. Move's return code tells the outcomes apart: 2 for a stop against an
// object, 1 for a contact that lets the player go on, 3 for the post and 0 when no contact counts.
// The order matters, because Touching and the later field writes build on the state that StandAt
// has just set.
class PlayerMoveCollideTest : public PlayerLandTest {
protected:
    void SetUp() override {
        PlayerLandTest::SetUp();
        UseLand();
        own_ = {0, ColliFormSphere, 0, 0x4, 0, {0.0f, 5.0f, 0.0f}, 2.0f, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(ColliInit(task_, &own_, 1, 0), 1);
    }
    // An object of list `kind` touching the player, pushing it along `push`.
    Task* Touching(const KwVector& push, std::uint8_t form, float radius, std::uint8_t code = 0, int kind = 4) {
        // The shape is a member, so the address handed to ColliInit stays valid after this helper
        // returns. Each call overwrites it with the new form, size and attribute code.
        object_ = {code, form, 0, 0, 0x1, {0.0f, 0.0f, 0.0f}, radius, radius, radius, 0, 0, 0, 0};
        Task* o = TaskCreateWithWork(2, "Touched", EmptyFunc, TaskWithWork);
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(ColliInit(o, &object_, 1, kind), 1);
        // The side-contact flag goes on both records. The post test clears it on the object's side
        // alone, and Move then reports no object contact.
        o->work->collision->flags |= ColliRecSideContact;
        CollisionRecord* rec = w_->collision;
        rec->flags |= ColliRecSideContact | ColliRecMoved | ColliRecTouched;
        rec->hitCount = 1;
        rec->hits[0] = {0, 0, 0, o};
        // An otherShape of -1 marks the end of the hits, so just the one entry above counts.
        rec->hits[1].otherShape = -1;
        rec->pushVector = push;
        rec->lastOther = o->work->collision;
        rec->lastOtherShape = 0;
        return o;
    }
    CollisionShape own_{};
    CollisionShape object_{};
};

TEST_F(PlayerMoveCollideTest, FastOrHeadOnHitsStopThePlayer) {
    const PlayerPhysics& ph = cw_->physics;
    // The keepsFall column is read only for rows with result 2, so its value in the 0x10 row has
    // no effect.
    struct Case {
        const char* what;
        float speed;
        KwVector push;
        std::uint8_t code;
        int result;
        bool keepsFall;
    };
    // Heading 0 runs along +x. The first push is a unit vector (0.25 + 0.75 = 1) lying 60 degrees
    // off head-on, which shows that at 15 the angle no longer matters. The second is exactly
    // head-on, so dash speed is enough to stop the player.
    const Case cases[] = {
        {"at 15 whatever the angle", 15.0f, {-0.5f, 0.0f, 0.866f}, 0, 2, false},
        {"head-on at dash speed keeps the fall", ph.dashSpeed, {-1.0f, 0.0f, 0.0f}, 0, 2, true},
        {"attribute 0x10 lets it by", 15.0f, {-1.0f, 0.0f, 0.0f}, 0x10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(0.0f, 50.0f, 0.0f, 0, c.speed);
        // A small fall is planted after placing the player, so a stop that clears y can be told
        // from one that clears only x and z.
        v_->velocity.y = -0.5f;
        Touching(c.push, ColliFormBox, 3.0f, c.code);
        const int result = Move(1.0f);
        EXPECT_EQ(result, c.result);
        if (c.result == 2) {
            EXPECT_EQ(v_->velocity.x, 0.0f);
            EXPECT_EQ(v_->velocity.z, 0.0f);
            EXPECT_EQ(v_->velocity.y, c.keepsFall ? -0.5f : 0.0f);
            EXPECT_FLOAT_EQ(w_->position.y, 50.0f) << "stopped before the land step";
        }
        // The wall normal takes the push direction in all the rows, including the one where the
        // object lets the player by.
        EXPECT_NEAR(cw_->wallNormal.x, c.push.x, 1e-4f);
    }
}

TEST_F(PlayerMoveCollideTest, ALargerRoundObstacleTurnsTheRunnerRoundIt) {
    StandAt(0.0f, 50.0f, 0.0f, 0, 2.0f);
    // Pushed back and to the left (-z): the object sits ahead and to the right.
    const float s = std::sqrt(0.5f);
    Touching({-s, 0.0f, -s}, ColliFormSphere, 10.0f);
    EXPECT_EQ(Move(1.0f), 1);
    // The mask brings the heading into one full turn of 0x10000, so a turn to the negative side is
    // compared as a large positive angle.
    const Angle turn = w_->rotation[1] & 0xFFFF;
    EXPECT_NE(turn, 0);
    // The motion turned by the same angle as the heading.
    const float angle = static_cast<float>(std::atan2(v_->velocity.z, v_->velocity.x) * kKwAnglePerRadian);
    // The cast to 16 signed bits wraps the difference: 0xFFFF against 0 counts as -1, not as
    // almost a full turn.
    EXPECT_NEAR(static_cast<std::int16_t>(static_cast<Angle>(angle) - turn), 0, 2);
    // The turn changes the direction alone, and the speed of 2 must survive it.
    EXPECT_NEAR(std::hypot(v_->velocity.x, v_->velocity.z), 2.0f, 1e-4f);
    // A smaller one, or one in another list, does not.
    StandAt(0.0f, 50.0f, 0.0f, 0, 2.0f);
    // Radius 1 is below the player's own 2, so the same push leaves the heading at 0.
    Touching({-s, 0.0f, -s}, ColliFormSphere, 1.0f);
    Move(1.0f);
    EXPECT_EQ(w_->rotation[1] & 0xFFFF, 0);
    StandAt(0.0f, 50.0f, 0.0f, 0, 2.0f);
    // Same size and push as the turning case, but registered in list 5 instead of the default 4,
    // which isolates the list as the deciding condition.
    Touching({-s, 0.0f, -s}, ColliFormSphere, 10.0f, 0, 5);
    Move(1.0f);
    EXPECT_EQ(w_->rotation[1] & 0xFFFF, 0);
}

TEST_F(PlayerMoveCollideTest, BackingAwaySlowlyGoesBetweenTheMotionAndThePush) {
    StandAt(0.0f, 50.0f, 0.0f, 0, 0.5f);
    // Moving +x, pushed forward and to the right: away from the object.
    Touching({0.6f, 0.0f, 0.8f}, ColliFormBox, 3.0f);
    EXPECT_EQ(Move(1.0f), 1);
    // The new direction is the unit motion plus the push: (1, 0) + (0.6, 0.8) = (1.6, 0.8) in x
    // and z, of length about 1.789. At speed 0.5 that gives roughly (0.447, 0.224), so the speed
    // itself is kept.
    const float length = std::hypot(1.6f, 0.8f);
    EXPECT_NEAR(v_->velocity.x, 0.5f * 1.6f / length, 1e-4f);
    EXPECT_NEAR(v_->velocity.z, 0.5f * 0.8f / length, 1e-4f);
}

TEST_F(PlayerMoveCollideTest, ARunnerFacingAClassEighteenPostStopsWithCodeThree) {
    const PlayerPhysics& ph = cw_->physics;
    struct Case {
        const char* what;
        float speed;
        Angle postHeading;
        int result;
    };
    // The post's heading is what varies, since the player stays at heading 0. The limit lies
    // somewhere between 0x6f00, which still stops the runner, and 0x8000, which does not.
    const Case cases[] = {
        {"running, facing it", ph.jogSpeed, 0x4000, 3},
        {"running, nearly facing it", ph.jogSpeed, 0x6f00, 3},
        {"running, turned away", ph.jogSpeed, 0x8000, 0},
        {"walking", ph.walkSpeed, 0x4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(0.0f, 50.0f, 0.0f, 0, c.speed);
        Task* post = Touching({-1.0f, 0.0f, 0.0f}, ColliFormCylinder, 1.0f);
        // Touched, but not pressed against: no object contact.
        post->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecSideContact);
        post->work->objectClass = 18;
        post->work->rotation[1] = c.postHeading;
        EXPECT_EQ(Move(1.0f), c.result);
        if (c.result == 3) {
            // Both the speed in the player's own frame and the world velocity must be zero, since
            // either one left over could carry the player on.
            EXPECT_EQ(cw_->localVelocity.x, 0.0f);
            EXPECT_EQ(v_->velocity.x, 0.0f);
        }
    }
}

TEST_F(PlayerMoveCollideTest, FollowingTheGroundOverAnEdgeLowersThePlayerAndKeepsTheBitWhileNotRising) {
    struct Case {
        float rise;
        bool keeps;
    };
    const Case cases[] = {{0.0f, true}, {0.3f, false}};
    for (const Case& c : cases) {
        StandAt(0.0f, 50.0f, 0.0f, 0, 1.0f);
        // The bit is set again for each case, because the rising case ends with it cleared.
        w_->flags |= PlayerStatusGroundFollow;
        cw_->localVelocity.y = c.rise;
        Move(1.0f);
        // The height drops by 0.5 in both cases, so a rise of 0.3 decides only whether the follow
        // bit lasts, not whether this step lowers the player.
        EXPECT_NEAR(w_->position.y, 49.5f, 1e-4f);
        EXPECT_EQ((w_->flags & PlayerStatusGroundFollow) != 0, c.keeps) << c.rise;
        EXPECT_NEAR(cw_->groundNormal.y, 1.0f, 1e-6f);
    }
}

} // namespace
