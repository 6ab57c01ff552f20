// Stage 03's other objects: the scripted jump's arc and hand-over, the light
// points' groups, re-entry and unfollowed jumps, the dragonfly's 122-update
// course, the swarm's count, the cliff's tables and start delays, the wind
// box's edges, the props' variant rules and the background's area bits.
#include "tests/stg03/src/stg03_Tolvery/TolveryTestSupport.h"

#include "graphics/kw/KwDrawState.h"
#include "src/Kwutil/KwPrimitives.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using tolverytest::Object;
using tolverytest::Step;
using tolverytest::TolveryWorld;

// Checks the stage's arithmetic directly on hand-made work areas, and its objects as running tasks
// in the shared stage world. Object runs an init once, Step or TaskRunLevel then advances the
// task, and the results are read through its work area accessor. Loops that wait for a state carry
// an update limit, so a broken object fails a check instead of hanging. Values that the world
// reset does not restore, such as MissionNumber, are put back by the test that changes them.
TEST(TavikJumpArc, ApexTimesAndTheGravityThatHasNone) {
    TavikJumpWork j = {};
    ASSERT_TRUE(TavikJumpArc({0, 0, 0}, {0, 100, 0}, 0.1f, &j)) << "straight up: D = 0";
    // Rise and fall are timed apart: 120 up takes sqrt(2400) = 48.99 updates and 20 down takes
    // sqrt(400) = 20, together 68.99, which truncates to 68.
    const float t1 = std::sqrt(2.0f * 120.0f / 0.1f), t2 = std::sqrt(2.0f * 20.0f / 0.1f);
    EXPECT_EQ(j.flightFrames, static_cast<std::int32_t>(t1 + t2)) << "apex 20 above the higher point";
    EXPECT_NEAR(j.vy, 0.1f * t1, 1e-4f);
    // With no ground distance there is no direction to divide out, so the sideways speed must be a
    // plain zero and not NaN.
    EXPECT_EQ(j.vx, 0.0f);
    // A flight time of the form sqrt(2h / g) is infinite for 0, NaN for NaN and zero for infinity,
    // so none of these gives a usable arc and the function returns false.
    for (const float g : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        TavikJumpWork none = {};
        EXPECT_FALSE(TavikJumpArc({0, 0, 0}, {100, 0, 100}, g, &none)) << g;
    }
}

TEST_F(TolveryWorld, TheJumpFliesTruncTPlusOneUpdatesAndHandsItsSpeedOver) {
    Task* player = tolverytest::Player(0, {8000, -880, 8000});
    ASSERT_NE(player, nullptr);
    // The arc uses the player's own gravity. It has to be above zero here, or the jump would take
    // the path without a flight.
    const float g = PlayerCharacterWorks[0]->physics.weight;
    ASSERT_GT(g, 0.0f);
    const KwVector start = {8000, -880, 8000};
    // An item's invincibility and barrier outlast the jump.
    PlayerCharacterWorks[0]->powerFlags = PlayerPowerInvincible | PlayerPowerBarrier;
    Task* jump = TavikJumpCreate(0, &start);
    ASSERT_NE(jump, nullptr);
    Step(jump);  // the arc set-up
    const TavikJumpWork* j = TavikJumpWorkOf(jump);
    ASSERT_NE(j, nullptr);
    // A copy taken before the flight, so the checks below compare with the arc as it was set up.
    const TavikJumpWork arc = *j;
    int updates = 0;
    while (jump->work->mode == 2 && updates < 2000) {
        Step(jump);
        ++updates;
    }
    EXPECT_EQ(updates, arc.flightFrames + 2) << "trunc(T) + 1 updates of flight and the hand-over";
    const auto* pv = PlayerVelocityOf(PlayerVelocityWorks[0]);
    // Gravity is taken off once in each of the trunc(T) + 1 flight updates, so the speed handed
    // over is vy less that many steps.
    EXPECT_NEAR(pv->velocity.y, arc.vy - g * static_cast<float>(arc.flightFrames + 1), 1e-3f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, TavikJumpTarget.x, 20.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, TavikJumpTarget.z, 20.0f);
    // Handed over upright (no half turns in x and z) into the fall action.
    const TaskWork* pw = PlayerTaskWorks[0];
    EXPECT_EQ(pw->subMode, 15);
    // Angles count 0x10000 to a full turn. Read as signed 16 bits, a half turn of 0x8000 is
    // -32768, well past the quarter turn of 0x4000 allowed here.
    EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[0])), 0x4000) << pw->rotation[0];
    EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[2])), 0x4000) << pw->rotation[2];
    EXPECT_EQ(PlayerCharacterWorks[0]->powerFlags, PlayerPowerInvincible | PlayerPowerBarrier);
    TaskFree(jump);
}

TEST_F(TolveryWorld, WithoutGravityTheJumpOnlyLetsThePlayerGo) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    PlayerCharacterWorks[0]->physics.weight = 0.0f;
    const KwVector start = {0, 0, 0};
    Task* jump = TavikJumpCreate(0, &start);
    Step(jump);
    EXPECT_EQ(jump->work->mode, 0) << "no flight";
    EXPECT_EQ(TavikJumpWorkOf(jump)->flightFrames, 0);
    Step(jump);
    // Ending is deferred: the update just sets exec to TaskFree, so the task can still be read
    // here and is released by the call below.
    EXPECT_EQ(jump->exec, TaskFree) << "the task ends itself";
    TaskFree(jump);
}

TEST_F(TolveryWorld, LightPointsGroupReEnterAndIgnoreBigJumps) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    Task* owner = nullptr;
    // 1005 is no multiple of ten: 1005 / 10 truncates to 100 a group, and the odd 5 points are
    // dropped. The task also keeps the address of owner to clear it later, so owner must outlive
    // it.
    Task* hosi = HosiCreate(0, 1005, &owner);
    ASSERT_NE(hosi, nullptr);
    EXPECT_EQ(owner, hosi);
    HosiRecord* r = HosiRecordOf(hosi);
    EXPECT_EQ(r->perGroup, 100) << "1000 points in ten groups of 100";
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(std::sqrt(r->points[i].x * r->points[i].x + r->points[i].y * r->points[i].y +
                            r->points[i].z * r->points[i].z),
                  HosiRadius + 1e-3f);
    // A point near the rim moving out re-enters on the far side.
    KwVector rim[2] = {{249.0f, 0, 0}, {10.0f, 0, 0}};
    HosiMovePoints(rim, 2, {2.0f, 0, 0});
    // The point is mirrored through the centre and then moved: -249 + 2 = -247. The inner point
    // simply moves, 10 + 2 = 12.
    EXPECT_FLOAT_EQ(rim[0].x, -247.0f);
    EXPECT_FLOAT_EQ(rim[1].x, 12.0f);
    // A jump of 101 in the view midpoint is not followed: no point moves.
    const std::vector<KwVector> before(r->points, r->points + 1000);
    PlayerTaskWorks[0]->position.x += 202.0f;  // the midpoint moves by half, without a camera by all of it
    HosiExec(hosi);
    EXPECT_EQ(std::memcmp(before.data(), r->points, sizeof(KwVector) * 1000), 0);
    // Drawn as added light, the display gives back the blend field every
    // display leaves and the strips' blending switch as it found it.
    ASSERT_NE(hosi->displaySorted, nullptr);
    // Both switch states are tried, so a display that always left the same state behind would fail
    // one of them.
    for (const int strips : {0, 1}) {
        kwBeginColoredPolygons(strips);
        // Seeds the top six bits with a value other than the one expected afterwards and keeps the
        // low 26, so the check passes only if the display writes the field itself.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        hosi->displaySorted(hosi);
        EXPECT_EQ(kwMaterialBlendWord & 0xFC000000u, 0x94000000u);
        EXPECT_EQ(kwColoredPolygonsTranslucent(), strips);
    }
    // The switch is global state that the world reset does not touch, so it is put back to off for
    // later tests.
    kwBeginColoredPolygons(0);
    TaskFree(hosi);
    EXPECT_EQ(owner, nullptr) << "the destructor cleared the owner's slot";
    EXPECT_EQ(HosiCreate(1, 1800, nullptr), nullptr) << "no player 2";
}

TEST(TolveryHosi, RandomPointsOfABallWithoutSizeAreItsCentre) {
    // NaN fails every ordered comparison, so a test for r <= 0 alone would let it through.
    for (const float r : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // Starts away from zero so that the function has to write all three parts.
        KwVector p = {1, 2, 3};
        RandomPointInSphere(&p, r);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(TolveryDragonfly, TheCourseCyclesIn122Updates) {
    TaskWork w = {};
    w.scale = {100.0f, 300.0f, 5.0f};
    std::uint16_t theta = 0;
    float run = 0.0f;
    int updates = 0;
    // The course starts in the very state that marks its end, theta and run both zero, so one step
    // has to come before the first test.
    do {
        DragonflyStep(&w, &theta, &run);
        ++updates;
    } while ((theta != 0 || run != 0.0f) && updates < 1000);
    EXPECT_EQ(updates, 122);
    TaskWork still = {};
    still.scale = {0.0f, 300.0f, 5.0f};
    theta = 0;
    run = 0.0f;
    for (int i = 0; i < 10; ++i) DragonflyStep(&still, &theta, &run);
    EXPECT_EQ(theta, 0) << "a zero turn radius stands still";
}

TEST_F(TolveryWorld, TheSwarmCountsOnlyTheLowByte) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    const struct {
        std::int32_t rx;
        int count;
    } cases[] = {{0x1FF, 256}, {0, 1}, {11, 12}};
    // The count is the low byte plus one: 0x1FF keeps 0xFF = 255 and gives 256, and 0 still gives
    // one.
    for (const auto& c : cases) {
        Task* swarm = Object(KAZANI, TaskWithWork, {0, 0, 0}, {80, 30, 80}, c.rx);
        ASSERT_NE(KazaniSwarmOf(swarm), nullptr);
        EXPECT_EQ(KazaniSwarmOf(swarm)->count, c.count);
        Step(swarm, 5);
        TaskFree(swarm);
    }
}

TEST_F(TolveryWorld, TheCliffsTablesAndStartDelays) {
    const std::int32_t normal[6] = {0, 0, 0, 16, 48, 144}, hard[6] = {0, 22, 48, 64, 128, 176};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GakeFallTable(0)[i].delay, normal[i]);
        EXPECT_EQ(GakeFallTable(1)[i].delay, hard[i]);
    }
    TaskWork w = {};
    EXPECT_EQ(GakeTableFor(&w), 0);
    MissionNumber = 4;
    EXPECT_EQ(GakeTableFor(&w), 1) << "hard mode";
    w.rotation[0] = 1;
    EXPECT_EQ(GakeTableFor(&w), 2) << "the short table wins";
    // Back to normal mode: the cliff placed below is checked against the normal delays, and the
    // world reset leaves MissionNumber alone.
    MissionNumber = 0;
    EXPECT_EQ(GakeRumbleZone({10000, 0, 0}, {10200, 0, 0}), 1);
    EXPECT_EQ(GakeRumbleZone({9900, 0, 0}, {10200, 0, 0}), 0) << "the range is open";
    EXPECT_EQ(GakeRumbleZone({10500, 0, 1200}, {10500, 0, 0}), 0) << "too far";

    // Placed and triggered: piece 3 starts after 16 updates, piece 4 after 48.
    ASSERT_NE(tolverytest::Player(0, {0, 520, 0}), nullptr);
    Task* cliff = Object(GAKE, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, {300, 0, 0});
    ASSERT_NE(GakeBlockOf(cliff), nullptr);
    TaskRunLevel(2);
    // Stops at timer 30, between the delays of piece 3 (16) and piece 4 (48). Piece 3 has then
    // moved for about 30 - 16 = 14 updates, hence the bounds 10 and 16, and piece 4 not at all.
    for (int i = 0; i < 40 && cliff->work->timer < 30; ++i) TaskRunLevel(2);
    const GakeBlock* b = GakeBlockOf(cliff);
    EXPECT_EQ(cliff->work->mode, 1);
    EXPECT_GT(b->pieces[0].count, 25);
    EXPECT_GT(b->pieces[3].count, 10);
    EXPECT_LT(b->pieces[3].count, 16);
    EXPECT_EQ(b->pieces[4].count, 0);
    // 182.044 turns degrees into angle units, 65536 / 360. The casts truncate in the same order as
    // the function must, because the results are compared exactly.
    EXPECT_EQ(GakeShake(1), 4.0f * kwGetSine(static_cast<Angle>(static_cast<std::int32_t>((90.0f + 1.5f) * 182.044f))) *
                                kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(40.0f * 182.044f))));
    EXPECT_EQ(GakeShake(61), 0.0f) << "no shake after two thirds";
    TaskFree(cliff);
}

TEST(TolveryWind, TheBoxEdgesAndTheOpenColumn) {
    TaskWork w = {};
    w.position = {100, 50, 0};
    w.scale = {20, 10, 30};
    const struct {
        std::uint8_t kind;
        // Scale gives half extents: kind 1 reaches up to 50 + 10, so 59 is inside and 60 is not,
        // and 29 lies within the 30 along z.
        KwVector at;
        int inside;
    } cases[] = {
        {0, {110, 50, 0}, 1},  {0, {120, 50, 0}, 0},  // exactly on the side is outside
        {0, {100, -950, 0}, 1}, {0, {100, 70, 0}, 0}, // no floor, a ceiling 20 up
        {1, {100, 59, 29}, 1}, {1, {100, 60, 0}, 0},  {1, {100, -950, 0}, 0},
    };
    for (const auto& c : cases) {
        w.subMode = c.kind;
        EXPECT_EQ(WindBoxTest(&w, c.at), c.inside) << int(c.kind) << " " << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    w.subMode = 0;
    w.rotation[1] = 0x4000;  // turned a quarter: x and z swap
    // After the quarter turn the 20 lies along z and the 30 along x, so an offset of 25 is outside
    // along z and inside along x.
    EXPECT_EQ(WindBoxTest(&w, {100, 50, 25}), 0);
    EXPECT_EQ(WindBoxTest(&w, {125, 50, 0}), 1);
}

TEST(TolveryProps, VariantsAndTypesTruncate) {
    // Both cut the fraction first. The first type stops at 2, while the second fits a remainder by
    // 9: 20 leaves 2, and -1 taken as unsigned 4294967295 leaves 3.
    const struct {
        float scale;
        int jo, jp;
    } cases[] = {{7.9f, 2, 7}, {1.9f, 1, 1}, {0.0f, 0, 0}, {20.0f, 2, 2}, {-1.0f, 2, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(JoVariant(c.scale), c.jo) << c.scale;
        EXPECT_EQ(JpType(c.scale), c.jp) << c.scale;
    }
}

TEST(TolveryBackground, TheHighAreaAndTheHiddenWater) {
    EXPECT_TRUE(TolveryHighArea(5000, 0, 5000, 0));
    EXPECT_FALSE(TolveryHighArea(4000, 0, 5000, 0));
    // The block bit stands in for the first coordinate, 4000, which fails without it. It does not
    // help the third: 4900 is refused even with the bit set.
    EXPECT_TRUE(TolveryHighArea(4000, 0, 5000, 0x400)) << "block 0x400 seen from the camera's cell";
    EXPECT_FALSE(TolveryHighArea(5000, 0, 4900, 0x400));
    EXPECT_TRUE(TolveryWaterHidden(-37, -781 + 158, 1840 - 172)) << "on the waterfall's line";
    EXPECT_FALSE(TolveryWaterHidden(-37 + 60, -781, 1840));
    EXPECT_TRUE(TolveryWaterHidden(1009, -960, 2963)) << "in the pool's hollow";
    EXPECT_FALSE(TolveryWaterHidden(1009, -940, 2963)) << "above it";
    for (std::uint16_t f : {0, 5, 13}) {
        TolveryWaterSetTexture(f);
        EXPECT_EQ(TolveryWaterTexture(), f);
    }
}

} // namespace
