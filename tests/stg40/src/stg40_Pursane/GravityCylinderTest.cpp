// The placed gravity cylinder: its field's edges, the priority arbitration it
// shares with stage 40's managers, the release to normal gravity and the
// carry of a touching player.
#include "src/stg40_Pursane/GravityCylinder.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/stg40_Pursane/Stage40.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>

namespace {

using stage42test::Player;

class GravityCylinderWorld : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        stage42test::ResetWorld();
        CameraViews[0] = CameraViews[1] = nullptr;
        GravityReset();
    }
    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            TaskRunLevel(0);
            TaskRunLevel(2);
        }
    }
};

// A cylinder at `at` (solid radius 10, half height 100, field radius 100)
// with that priority, spin step and heading.
Task* Cylinder(const TaskVector& at, int priority, int spin = 0, int heading = 0) {
    Task* task = TaskCreateWithWork(2, "G CYL", GCylInit, TaskWithWork);
    if (!task) return nullptr;
    task->work->position = at;
    task->work->scale = {10.0f, 100.0f, 100.0f};
    task->work->rotation[0] = spin;
    task->work->rotation[1] = heading | priority;
    return task;
}

bool Down() {
    return Gravity.direction.x == 0.0f && Gravity.direction.y == -1.0f && Gravity.direction.z == 0.0f &&
           Gravity.angleX == 0 && Gravity.angleZ == 0;
}

TEST(GravityCylinderField, TheRimIsOutsideAndTheEndsAreInside) {
    struct Case {
        KwVector p;
        bool inside;
    };
    for (const Case& c : {Case{{100.0f, 0.0f, 0.0f}, false}, Case{{99.9f, 0.0f, 0.0f}, true},
                          Case{{0.0f, 50.0f, 60.0f}, true}, Case{{0.0f, -50.0f, 60.0f}, true},
                          Case{{0.0f, 50.01f, 0.0f}, false}, Case{{60.0f, 0.0f, 80.0f}, false}})
        EXPECT_EQ(GCylInField(c.p, -50.0f, 100.0f), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(GravityCylinderField, TheWinnerIsThePreviousUpdatesLowestClaim) {
    struct Case {
        int priority;
        std::uint32_t previous;
        bool manager, wins;
    };
    for (const Case& c : {Case{3, 0x100, true, false}, Case{0, 0x100, true, true}, Case{3, 3, true, true},
                          Case{7, 3, true, false}, Case{255, 0x100, false, true}, Case{0, 0x100, false, false}})
        EXPECT_EQ(GCylWins(static_cast<std::uint8_t>(c.priority), c.previous, c.manager), c.wins)
            << c.priority << " against " << c.previous;
}

// Two overlapping fields, priorities 3 (axis at the origin) and 7 (axis at
// x 100): neither turns gravity in the first update, then the field of 3
// pulls player 1 toward its own axis for as long as both hold him.
TEST_F(GravityCylinderWorld, OverlappingFieldsGiveThePlayerToTheLowerPriority) {
    ASSERT_NE(Player(0, {50.0f, -4.0f, 0.0f}), nullptr);
    Task* high = Cylinder({100.0f, 0.0f, 0.0f}, 7);
    Task* low = Cylinder({0.0f, 0.0f, 0.0f}, 3);
    ASSERT_TRUE(high && low);
    Tick();  // placed
    ASSERT_NE(ManGCylTasks[0], nullptr) << "the first cylinder made player 1's manager";
    Tick();
    EXPECT_TRUE(Down()) << "no claim is settled in the first update";
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_NEAR(Gravity.direction.x, -1.0f, 1e-4f) << "toward the axis of priority 3";
        EXPECT_NEAR(Gravity.direction.y, 0.0f, 1e-4f);
    }
    EXPECT_EQ(Gravity.angleZ, static_cast<Angle>(static_cast<std::int32_t>(-std::atan2(1.0f, 0.0f) * 10430.38f)));
}

TEST_F(GravityCylinderWorld, ASingleFieldOfPriorityZeroTurnsGravityAtOnceAndLettingGoResetsIt) {
    Task* player = Player(0, {0.0f, -4.0f, 50.0f});
    ASSERT_NE(player, nullptr);
    ASSERT_NE(Cylinder({0.0f, 0.0f, 0.0f}, 0), nullptr);
    Tick();  // placed
    Tick();
    EXPECT_NEAR(Gravity.direction.z, -1.0f, 1e-4f) << "in the very first update";
    player->work->position.z = 300.0f;
    Tick();
    EXPECT_FALSE(Down()) << "the last update's claim still holds";
    Tick();
    EXPECT_TRUE(Down()) << "reset at the start of the second update after the last claim";
}

// A stage without player 1 (player 2 keeps the cylinder in range): the
// cylinder stays solid and nothing reads player 1.
TEST_F(GravityCylinderWorld, NoPlayerOneLeavesGravityAlone) {
    ASSERT_NE(Player(1, {0.0f, -4.0f, 50.0f}), nullptr);
    Task* cylinder = Cylinder({0.0f, 0.0f, 0.0f}, 0);
    ASSERT_NE(cylinder, nullptr);
    Tick(3);
    EXPECT_TRUE(Down());
    EXPECT_EQ(cylinder->exec, GCylExec);
    ASSERT_NE(cylinder->work->collision, nullptr);
    EXPECT_EQ(cylinder->work->collision->shapes[0].a, 10.0f);
    EXPECT_EQ(cylinder->work->collision->shapes[0].b, 100.0f);
    EXPECT_EQ(cylinder->work->subMode, 0) << "priority";
}

TEST_F(GravityCylinderWorld, InitKeepsOnlyTheHeadingAndTilt) {
    ASSERT_NE(Player(0, {0.0f, -4.0f, 300.0f}), nullptr);
    Task* cylinder = Cylinder({0.0f, 0.0f, 0.0f}, 0x2A, 0x0123, 0x4000);
    ASSERT_NE(cylinder, nullptr);
    cylinder->work->rotation[2] = 0x2077;
    Tick();
    const TaskWork* w = cylinder->work;
    EXPECT_EQ(w->subMode, 0x2A);
    EXPECT_EQ(w->timer, 0x0123);
    EXPECT_EQ(w->rotation[0], 0);
    EXPECT_EQ(w->rotation[1], 0x4000);
    EXPECT_EQ(w->rotation[2], 0x2000);
}

} // namespace
