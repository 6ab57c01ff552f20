// Stage 40's objects: gravity cylinders, the fireball, meteors, rocks and the
// short rails.
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg40_Pursane/Stage40.h"
#include "src/stg40_Pursane/Stage40Models.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>

namespace {

using stage42test::Player;
using stage42test::TasksNamed;

class Stage40World : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        stage42test::ResetWorld();
        CameraViews[0] = CameraViews[1] = nullptr;
        EfCrash3DTuning = EfCrashDefaultTuning;
    }
    // One update of the managers (level 0) and the objects (level 2).
    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            TaskRunLevel(0);
            TaskRunLevel(2);
        }
    }
};

Task* Placed(TaskFunc init, const TaskVector& at, const TaskVector& scale = {0, 0, 0}, std::int32_t rx = 0,
             std::int32_t ry = 0, std::int32_t rz = 0) {
    Task* task = TaskCreateWithWork(2, "placed", init, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    task->work->position = at;
    task->work->scale = scale;
    task->work->rotation[0] = rx;
    task->work->rotation[1] = ry;
    task->work->rotation[2] = rz;
    return task;
}

bool Down(const GravityRecord& g) { return g.direction.x == 0.0f && g.direction.y == -1.0f && g.direction.z == 0.0f; }

// Two cylinders on one axis claim player 1: the lower priority number holds
// him from the update after both claimed; once he is out (inside the inner
// radius, on or past the outer one) normal gravity comes back one update later.
TEST_F(Stage40World, OverlappingCylindersGiveThePlayerToTheLowestPriorityAndLetHimGo) {
    struct Case {
        const char* what;
        float x;
    };
    for (const Case c : {Case{"inside the inner radius", 25.0f}, Case{"at the outer radius", 100.0f},
                         Case{"far out", 150.0f}}) {
        SCOPED_TRACE(c.what);
        Reset();
        Task* player = Player(0, {50.0f, -1.0f, 0.0f});
        ASSERT_NE(player, nullptr);
        Task* low = Placed(PugCyl0Init, {0, 0, 0}, {0, 0, 100.0f}, 0x100, 0x0002, 0);
        Task* high = Placed(PugCyl0Init, {0, 0, 0}, {0, 0, 100.0f}, 0x100, 0x0001, 0);
        ASSERT_TRUE(low && high);
        Tick();  // the cylinders make their zones, the zones their managers
        ASSERT_NE(low->child, nullptr) << "one zone a player";
        EXPECT_EQ(low->child->child, nullptr) << "no second zone without player 2";
        ASSERT_NE(ManGCylTasks[0], nullptr);
        EXPECT_EQ(ManGCylTasks[1], nullptr);
        Tick();  // both claim
        EXPECT_TRUE(Down(Gravity)) << "not before the claims are settled";
        EXPECT_EQ(ManGCylTasks[0]->userData.word & 0xFFFF, 1) << "the lowest claim";
        Tick();
        EXPECT_NEAR(Gravity.direction.x, -1.0f, 1e-4f) << "toward the axis";
        EXPECT_NEAR(Gravity.direction.y, 0.0f, 1e-4f);
        EXPECT_EQ(low->child->work->id, 0) << "the losing zone does not hold him";
        EXPECT_GT(high->child->work->id, 0) << "the winner holds him";
        player->work->position.x = c.x;
        Tick();
        EXPECT_FALSE(Down(Gravity)) << "the last update's claim still holds";
        Tick();
        EXPECT_TRUE(Down(Gravity)) << "normal gravity one update after he left";
    }
}

// A held player whose body centre stands on the axis end a little past the half length is
// still held above the centre (up to 78 + 13.5), not below it.
TEST_F(Stage40World, AHeldPlayerStaysHeldOnTheAxisEndAboveTheCentre) {
    struct Case {
        float y;
        bool held;
    };
    for (const Case c : {Case{84.0f, true}, Case{91.0f, true}, Case{93.0f, false}, Case{-84.0f, false}}) {
        SCOPED_TRACE(c.y);
        Reset();
        Task* player = Player(0, {50.0f, -1.0f, 0.0f});
        Task* cylinder = Placed(PugCyl0Init, {0, 0, 0}, {0, 0, 100.0f}, 0, 0x0001, 0);
        ASSERT_TRUE(player && cylinder);
        Tick(3);
        ASSERT_GT(cylinder->child->work->id, 0);
        player->work->position.y = c.y - 4.0f;  // the body's centre is 4 up
        Tick(2);
        EXPECT_EQ(!Down(Gravity), c.held);
    }
}

// With player 2 in the game each cylinder keeps a zone for each player, the
// second under the first; only the last registers the shape, whose code stays
// 0x11, and no zone counts a held player.
TEST_F(Stage40World, InTwoPlayerPlayEachPlayerHasAZoneAndTheShapeStaysAGravitySurface) {
    ASSERT_NE(Player(0, {50.0f, -4.0f, 0.0f}), nullptr);
    ASSERT_NE(Player(1, {0.0f, -4.0f, 50.0f}), nullptr);
    Task* cylinder = Placed(PugCyl0Init, {0, 0, 0}, {0, 0, 100.0f}, 0, 0x0001, 0);
    ASSERT_NE(cylinder, nullptr);
    Tick(4);
    Task* first = cylinder->child;
    ASSERT_NE(first, nullptr);
    Task* second = first->child;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->work->mode, 0);
    EXPECT_EQ(second->work->mode, 1);
    ASSERT_NE(ManGCylTasks[1], nullptr);
    EXPECT_EQ(first->work->id, 0);
    EXPECT_EQ(second->work->id, 0);
    EXPECT_EQ(first->work->collision, nullptr) << "the first zone has a child: no shape of its own";
    ASSERT_NE(second->work->collision, nullptr);
    EXPECT_EQ(second->work->collision->shapes[0].code, 0x11);
    EXPECT_NEAR(Gravity.direction.x, -1.0f, 1e-4f) << "player 1 toward the axis";
    EXPECT_NEAR(Gravity2.direction.z, -1.0f, 1e-4f) << "player 2 toward the axis";
}

TEST_F(Stage40World, GravityResetTwoResetsOnlyThatPlayersRecord) {
    Gravity.direction = Gravity2.direction = {1.0f, 0.0f, 0.0f};
    Gravity.angleX = Gravity2.angleX = 0x4000;
    GravityReset2(1);
    EXPECT_TRUE(Down(Gravity2));
    EXPECT_EQ(Gravity2.angleX, 0);
    EXPECT_FALSE(Down(Gravity));
    GravityReset2(0);
    EXPECT_TRUE(Down(Gravity));
}

// Lit by a player passing within scale x + 30, the fuse counts from 1 and the
// ball bursts into twenty fragments on the update its count has reached 61,
// wherever the player is then, and ends for good.
TEST_F(Stage40World, AFireballBurstsSixtyOneUpdatesAfterItsFuseIsLit) {
    Task* player = Player(0, {55.0f, 0.0f, 0.0f});
    Task* ball = Placed(FireBallInit, {0, 0, 0}, {30.0f, 0, 0});
    ASSERT_TRUE(player && ball);
    Tick();  // the init
    ASSERT_EQ(ball->exec, FireBallExec);
    Tick();
    ASSERT_EQ(ball->work->timer, 1) << "lit within 60";
    player->work->position.x = 300.0f;  // gone past, still within the range check
    int updates = 1;
    while (ball->exec == FireBallExec && updates < 100) {
        Tick();
        ++updates;
    }
    EXPECT_EQ(updates, 62) << "lit on update 1, 61 on update 61, burst on the next";
    EXPECT_EQ(ball->work->subMode, 1);
    EXPECT_EQ(EfCrash3DCount(), FireBallFragments);
}

TEST_F(Stage40World, AFallingMeteorKeepsItsAgeWhileFrozenAndNoneLaunchThen) {
    CameraView view{};
    CameraViews[0] = &view;
    GameFreeze = 1;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Stage40MeteorLaunch(), nullptr);
    GameFreeze = 0;
    int launched = 0;
    for (int i = 0; i < 1000; ++i) launched += Stage40MeteorLaunch() ? 1 : 0;
    EXPECT_GT(launched, 40) << "about one in ten";
    EXPECT_LT(launched, 200);
    TaskFreeAll();
    Task* meteor = Stage40MeteorLaunch();
    for (int i = 0; i < 1000 && !meteor; ++i) meteor = Stage40MeteorLaunch();
    ASSERT_NE(meteor, nullptr);
    EXPECT_FLOAT_EQ(meteor->work->scale.y, -50.0f);
    EXPECT_EQ(meteor->work->rotation[2], 100);
    Tick();  // its first exec
    Tick(10);
    const auto age = meteor->work->timer;
    const float y = meteor->work->position.y;
    GameFreeze = 1;
    Tick(30);
    EXPECT_EQ(meteor->work->timer, age);
    EXPECT_FLOAT_EQ(meteor->work->position.y, y);
    GameFreeze = 0;
    int updates = 10;
    while (!TasksNamed(2, "ObjectMeteoFall_stg40").empty() && updates < 300) {
        Tick();
        ++updates;
    }
    EXPECT_EQ(updates, 102);
}

TEST_F(Stage40World, PlacedRocksCollideAtSevenTenthsOfTheirModelRadius) {
    Stage40ModelSet& models = Stage40Models();
    EXPECT_FLOAT_EQ(Stage40RockRadius(1), 0.7f * models.rock[1].model.radius) << "variant 1: exactly 0.7";
    EXPECT_FLOAT_EQ(Stage40RockRadius(3), 0.7f * models.rock[3].model.radius + 10.0f);
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* rock = Placed(Stage40MeteorSetInit, {50, 0, 0}, {1.0f, 0, 0});
    Tick();
    ASSERT_NE(rock->work->collision, nullptr);
    EXPECT_FLOAT_EQ(rock->work->collision->shapes[0].a, Stage40RockRadius(1));
}

TEST(Stage40Rails, TheScaleChoosesTheTemplateAndTheTurnPlacesIt) {
    struct Case {
        float scaleX;
        int variant;
        float length;
    };
    for (const Case c : {Case{4.0f, 1, 150.0f}, Case{0.5f, 0, 100.0f}, Case{2.9f, 2, 200.0f}, Case{-1.0f, 2, 200.0f},
                         Case{-4.0f, 2, 200.0f}}) {
        SCOPED_TRACE(c.scaleX);
        EXPECT_EQ(Stage40RailVariant(c.scaleX), c.variant);
        EXPECT_FLOAT_EQ(Stage40RailTemplate(c.variant)->totalLength, c.length);
    }
    // Turned a quarter about y, the rail runs along x.
    const KwVector at = {10.0f, 5.0f, 0.0f};
    const std::int32_t turn[3] = {0, 0x4000, 0};
    PathData* path = RailPieceBuild(&at, turn, Stage40RailTemplate(0));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->pointCount, 2);
    const auto* p = static_cast<const PathPoint1*>(path->points);
    EXPECT_NEAR(std::fabs(p[0].x - p[1].x), 100.0f, 1e-3f);
    EXPECT_NEAR(p[0].z, 0.0f, 1e-3f);
    EXPECT_NEAR(p[1].z, 0.0f, 1e-3f);
    EXPECT_NEAR(p[0].y, 5.0f, 1e-3f);
    EXPECT_EQ(p[0].angleX, 0);
    EXPECT_EQ(p[0].angleY, 0);
    EXPECT_FLOAT_EQ(p[0].length, 100.0f);
    RailPieceFree(path);
    // The platform's extra parts by the nibbles of rotation x.
    EXPECT_EQ(ObStageAttachments(0x0101), 0b0101);
    EXPECT_EQ(ObStageAttachments(0), 0);
}

} // namespace
