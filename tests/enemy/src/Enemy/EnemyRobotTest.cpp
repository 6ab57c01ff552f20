/*
 * Checks the movement helpers of robot enemies and their homing bombs: body-relative points, the
 * leash to the home position, turning, hovering patrol and bomb steering. The tests write
 * positions, angles and flags straight into the work structures, call one helper and read the same
 * fields back. Angles are whole numbers with 0x10000 to a full turn, so 0x4000 is a quarter turn.
 */
#include "src/Enemy/Enemy.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

// An enemy at the origin beside player 0.
class EnemyRobotTest : public weapontest::WeaponTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since it provides the `player_` that the tests place
        // and aim at.
        WeaponTest::SetUp();
        task_ = TaskCreateWithWork(2, "E TEST", EmptyFunc, TaskWithWork);
        e_ = EnemyWorkInit(task_);
        w_ = task_->work;
    }
    Task* task_ = nullptr;
    EnemyWork* e_ = nullptr;
    TaskWork* w_ = nullptr;
};

TEST_F(EnemyRobotTest, BodyPointsTurnWithTheHeading) {
    struct Case {
        Angle heading;
        KwVector expected;
    };
    // The point 10 ahead is turned, then moved to the body: a quarter turn sends +x to -z, so z
    // becomes 3 - 10 = -7; a half turn gives x = 5 - 10 = -5.
    const Case cases[] = {{0, {15.0f, 2.0f, 3.0f}}, {0x4000, {5.0f, 2.0f, -7.0f}}, {0x8000, {-5.0f, 2.0f, 3.0f}}};
    w_->position = {5.0f, 2.0f, 3.0f};
    const KwVector forward = {10.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        w_->rotation[1] = c.heading;
        KwVector out;
        OrpelBodyPoint(w_, &forward, &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-4f);
        // The direction gets the same turn but not the body's position, so that is taken off the
        // expected point.
        OrpelBodyDirection(w_, &forward, &out);
        EXPECT_NEAR(out.x, c.expected.x - 5.0f, 1e-4f);
        EXPECT_NEAR(out.z, c.expected.z - 3.0f, 1e-4f);
    }
}

TEST_F(EnemyRobotTest, TheLeashSetsTheReturnAndCountsItDown) {
    RobotSetHomeRange(e_, 50.0f);
    e_->home[0] = e_->home[1] = e_->home[2] = 0.0f;
    // One unit beyond the range of 50, which is enough to start the return.
    w_->position = {51.0f, 0.0f, 0.0f};
    OrpelHomeLeash(w_, e_);
    EXPECT_TRUE(w_->flags & RobotReturning);
    EXPECT_GE(e_->uvU, 90);
    EXPECT_LE(e_->uvU, 209);
    // The start value varies between 90 and 209, so it is read back to know how many steps to
    // count.
    const int countdown = e_->uvU;
    // Back inside the range, so the calls below only count down and don't start the return again.
    w_->position = {10.0f, 0.0f, 0.0f};
    GameFreeze = 1;
    OrpelHomeLeash(w_, e_);
    EXPECT_EQ(e_->uvU, countdown);
    GameFreeze = 0;
    // The flag clears on the step that finds the countdown at 0.
    for (int i = 0; i < countdown; ++i) OrpelHomeLeash(w_, e_);
    EXPECT_TRUE(w_->flags & RobotReturning);
    OrpelHomeLeash(w_, e_);
    EXPECT_FALSE(w_->flags & RobotReturning);
    EXPECT_EQ(e_->uvU, 0);
}

TEST_F(EnemyRobotTest, TurningFollowsHomeOrANearPlayerOrNothing) {
    player_->work->position = {0.0f, 0.0f, 100.0f};
    e_->home[0] = -100.0f;
    // Half a circle per call, so the full turn is done in one call whatever the direction.
    e_->turnStep = 0x8000;
    struct Case {
        std::uint16_t flags;
        Angle expected;
    };
    // +z faces rotation Y 0xC000, -x faces 0x8000.
    const Case cases[] = {{0, 0}, {RobotPlayerNear, -0x4000}, {RobotReturning | RobotPlayerNear, 0x8000}};
    // With no flag the heading stays, with RobotPlayerNear it goes to the player, and with both
    // flags home wins over the player.
    for (const Case& c : cases) {
        w_->rotation[1] = 0;
        w_->flags = c.flags;
        EnemyTurnHomeOrPlayer(w_, e_);
        // Compared as 16-bit values because angles wrap: -0x4000 and 0xC000 are the same heading.
        EXPECT_EQ(static_cast<std::uint16_t>(w_->rotation[1]), static_cast<std::uint16_t>(c.expected)) << c.flags;
    }
}

TEST_F(EnemyRobotTest, NoPlayerAtAllKeepsTheHeading) {
    TaskFree(player_);
    w_->flags = RobotPlayerNear;
    w_->rotation[1] = 0x1234;
    EnemyTurnHomeOrPlayer(w_, e_);
    EXPECT_EQ(w_->rotation[1], 0x1234);
    // With no player left the search answers -1, which must not be used as an index.
    EXPECT_EQ(EnemyNearestLivePlayer(reinterpret_cast<const KwVector*>(&w_->position)), -1);
    // A homing bomb keeps its course.
    TaskWork bomb{};
    bomb.rotation[0] = 0x0800;
    bomb.rotation[1] = 0x4000;
    KwVector v;
    HomingBombSteer(&bomb, &v);
    EXPECT_EQ(bomb.rotation[0], 0x0800);
    EXPECT_EQ(bomb.rotation[1], 0x4000);
    // Heading 0x4000 points along -z and pitch 0x0800 is 11.25 degrees, so z is -2.4 x 0.981,
    // about -2.35.
    EXPECT_NEAR(v.z, -2.4f * std::cos(0x0800 / kKwAnglePerRadian), 1e-3f);
}

TEST_F(EnemyRobotTest, ThePatrolHoldsItsSpeedBandAndItsHeight) {
    struct Case {
        float range, speed, acceleration, expectedSpeed;
        bool moves;
    };
    const Case cases[] = {{100.0f, 0.3f, 0.2f, 0.4f, true}, {100.0f, 0.15f, -0.1f, 0.1f, true},
                          {-100.0f, 0.2f, 0.0f, 0.2f, true}, {5.0f, 0.3f, 0.2f, 0.3f, false}};
    // The speed is held between 0.1 and 0.4: 0.3 + 0.2 is cut to 0.4, and 0.15 - 0.1 is raised to
    // 0.1. In the last case neither speed nor position changes.
    for (const Case& c : cases) {
        RobotSetHomeRange(e_, c.range);
        RobotSetAcceleration(e_, 0, c.acceleration);
        RobotSetAcceleration(e_, 2, 0.0f);
        e_->home[0] = e_->home[2] = 0.0f;
        e_->home[1] = 7.0f;
        e_->velocity[0] = c.speed;
        e_->velocity[2] = 0.0f;
        w_->position = {1.0f, 0.0f, 0.0f};
        w_->rotation[1] = 0;
        EnemyHoverPatrolMove(e_, w_);
        EXPECT_FLOAT_EQ(e_->velocity[0], c.expectedSpeed);
        EXPECT_FLOAT_EQ(w_->position.x, c.moves ? 1.0f + c.expectedSpeed : 1.0f);
        // The height is set to that of home in every case, even when the patrol doesn't move.
        EXPECT_FLOAT_EQ(w_->position.y, 7.0f);
    }
}

TEST_F(EnemyRobotTest, AHomingBombTurnsInStepsTowardThePlayer) {
    KwVector target;
    // Bombs aim at the player's first collision shape, not at the work position, so the cases are
    // laid out around that point.
    ColliShapeWorldPos(player_->work, 0, &target);
    struct Case {
        KwVector at;
        Angle heading, pitch, expectedHeading, expectedPitch;
    };
    // A target straight along +x is heading 0.
    const Case cases[] = {
        {{target.x - 50.0f, target.y, target.z}, 0x0300, 0x1000, 0x0200, 0x0C00},
        {{target.x - 50.0f, target.y, target.z}, 0x00C0, 0x0100, 0, 0},
        {target, 0x1234, 0x0800, 0x1234, 0x0400},
        {target, 0x1234, 0x0200, 0x1234, 0},
    };
    // A step turns at most 0x100 in heading and 0x400 in pitch: 0x0300 becomes 0x0200, and 0x00C0
    // goes straight to 0 without overshooting. On top of the target there is no direction to turn
    // to, so the heading stays and only the pitch levels out.
    for (const Case& c : cases) {
        TaskWork bomb{};
        bomb.position = {c.at.x, c.at.y, c.at.z};
        bomb.rotation[1] = c.heading;
        bomb.rotation[0] = c.pitch;
        KwVector v;
        HomingBombSteer(&bomb, &v);
        EXPECT_EQ(bomb.rotation[1], c.expectedHeading);
        EXPECT_EQ(bomb.rotation[0], c.expectedPitch);
        // Turning changes only the direction; the speed stays 2.4 at any angle.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.4f, 1e-4f);
    }
}

TEST_F(EnemyRobotTest, TheDestructorCountsTheGroupOutOnce) {
    task_ = TaskCreateWithWork(2, "E TEST", EmptyFunc, TaskWithWork);
    // The group number is read from this rotation field, so it has to be set before
    // EnemyWorkInitGroup.
    task_->work->rotation[1] = 9;
    e_ = EnemyWorkInitGroup(task_);
    ASSERT_NE(e_, nullptr);
    EXPECT_EQ(EnemyGroupCounts[9], 1);
    EnemyGroupLeave(e_);  // defeated already
    task_->destructor = OrpelDestructor;
    TaskFree(task_);
    // The enemy had already left its group, so the destructor must not count it out again, which
    // would give -1.
    EXPECT_EQ(EnemyGroupCounts[9], 0);
}

} // namespace
