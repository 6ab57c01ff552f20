/*
 * Checks the path arithmetic on small hand-made paths and then the path control tasks that move a
 * player onto a path. The arithmetic tests call the functions directly and compare distances,
 * angles and points. The control tests go through the fixture: hooks feed the tasks a player
 * record and store what they request in file-level variables, which the test reads after running
 * task level 0. Boarding is only requested through the hook, so each test sets the riding flag
 * 0x2000 itself before checking what happens to a rider.
 */
#include "src/player/Player.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "tools/land/TestLandPaths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The expected values below fit this course: 80 units along +x from (-80, 0, 0) to the origin, 80
// along +z, then 60 along +x to (60, 0, 80), 220 in all.
PathData FloorPath() { return {1, 4, testland::FloorPathLength, testland::FloorPathPoints, nullptr}; }

// A square loop of four 25-unit sides (kind 1, closed).
const PathPoint1 LoopPoints[4] = {
    {0, 0x4000, 25.0f, 0, 0, 0},
    {0, 0x0000, 25.0f, 25, 0, 0},
    {0, -0x4000, 25.0f, 25, 0, 25},
    {0, -0x8000, 25.0f, 0, 0, 25},
};

TEST(PathArithmetic, LoopWrapsTheDistanceAndOpenPathsEndAtTheirLength) {
    // Bit 0x8000 of the kind closes the path. The cast is needed because 0x8001 does not fit a
    // signed 16-bit field and braces refuse the narrowing.
    const PathData loop = {static_cast<std::int16_t>(1 | 0x8000), 4, 100.0f, LoopPoints, nullptr};
    PathPosition r = {};
    r.distance = 250.0f;
    ASSERT_EQ(PathCalcPosition(&loop, &r), 1);
    // The wrapped distance is written back: 250 - 2 * 100 = 50, the start of the third side at
    // (25, 0, 25).
    EXPECT_FLOAT_EQ(r.distance, 50.0f);
    EXPECT_NEAR(r.position.x, 25.0f, 1e-4);
    EXPECT_NEAR(r.position.z, 25.0f, 1e-4);

    const PathData open = FloorPath();
    r = {};
    // Exactly the full length still counts as on the path; 221 below does not.
    r.distance = 220.0f;
    ASSERT_EQ(PathCalcPosition(&open, &r), 1);
    EXPECT_NEAR(r.position.x, 60.0f, 1e-4);
    EXPECT_NEAR(r.position.z, 80.0f, 1e-4);
    EXPECT_NEAR(r.direction.x, 1.0f, 1e-6);

    r = {};
    r.distance = 120.0f; // halfway up the second segment
    ASSERT_EQ(PathCalcPosition(&open, &r), 1);
    EXPECT_NEAR(r.position.z, 40.0f, 1e-4);
    EXPECT_NEAR(r.direction.z, 1.0f, 1e-6);
    // Start angle halfway between 0x4000 and 0; end halfway between 0 and 0x4000.
    EXPECT_EQ(r.startAngleY, 0x2000);
    EXPECT_EQ(r.angleY, 0x2000);
    // 0x2000 is an eighth of a turn and the X angle is 0, so both components have the size of sin
    // 45 degrees.
    EXPECT_NEAR(r.up.x, -0.70710677f, 1e-5); // (-sin Y cos X, cos Y cos X, sin X)
    EXPECT_NEAR(r.up.y, 0.70710677f, 1e-5);

    r.distance = 221.0f;
    // The sevens are a marker: a refused distance must leave the old position alone.
    r.position = {7, 7, 7};
    EXPECT_EQ(PathCalcPosition(&open, &r), 0);
    EXPECT_FLOAT_EQ(r.position.x, 7.0f);
    r.distance = -1.0f;
    EXPECT_EQ(PathCalcPosition(&open, &r), 0);
}

TEST(PathArithmetic, SegmentAnglesSplitTheTurnAndRoundDown) {
    const PathPoint1 turns[3] = {{0, 0x4000, 10, 0, 0, 0}, {0, 0x3FFF, 10, 10, 0, 0}, {0, 0x7FFF, 0, 20, 0, 0}};
    const PathData p = {1, 3, 20.0f, turns, nullptr};
    PathSegment s;
    PathGetSegment(&p, 1, &s);
    // The shift rounds toward minus infinity, so -1 >> 1 is -1. Dividing by 2 would give 0 and
    // leave 0x4000.
    EXPECT_EQ(s.startAngleY, 0x3FFF);            // 0x4000 + (-1 >> 1)
    EXPECT_EQ(s.endAngleY, 0x3FFF + 0x2000);     // 0x3FFF + (0x4000 >> 1)
    EXPECT_FLOAT_EQ(s.start.x, 10.0f);
    EXPECT_FLOAT_EQ(s.end.x, 20.0f);
    PathGetSegment(&p, 0, &s); // the first point is its own previous one
    EXPECT_EQ(s.startAngleY, 0x4000);
}

TEST(PathArithmetic, SearchesAndNearestPoints) {
    const PathData p = FloorPath();
    std::int32_t index = -1;
    // Distance 100 lies between the second point at 80 and the third at 160, hence index 1.
    EXPECT_EQ(PathFindSegment(&p, 100.0f, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(PathFindSegment(&p, 500.0f, &index), 0);
    float d = 0;
    EXPECT_EQ(PathDistanceToPoint(&p, 2, &d), 1);
    EXPECT_FLOAT_EQ(d, 160.0f);
    EXPECT_EQ(PathDistanceToPoint(&p, 5, &d), 0);

    const KwVector pos = {-30, 3, 4};
    KwVector point;
    float along = 0;
    // The offset from (-30, 0, 0) is 3 up and 4 aside, so the result is 5; that spot is 50 units
    // from the start at x = -80.
    EXPECT_FLOAT_EQ(PathNearestPoint(&p, &pos, &point, &along), 5.0f);
    EXPECT_FLOAT_EQ(point.x, -30.0f);
    EXPECT_FLOAT_EQ(along, 50.0f);
    // The third segment passes (10, 0, 80), 10 away and 160 + 10 along; the corner itself would be
    // about 14.1 away.
    const KwVector corner = {10, 0, 90};
    EXPECT_NEAR(PathNearestPoint(&p, &corner, &point, &along), 10.0f, 1e-5);
    EXPECT_FLOAT_EQ(along, 170.0f);

    const PathPoint0 plain[3] = {{0, 0, 0}, {10, 5, 0}, {20, 0, -10}};
    const PathData kind0 = {0, 3, 0.0f, plain, nullptr};
    PathPosition r = {};
    EXPECT_EQ(PathCalcPosition(&kind0, &r), 0);
    // Kind-0 points carry no lengths, so 0 here means no answer rather than contact: pos lies well
    // off these points.
    EXPECT_EQ(PathNearestPoint(&kind0, &pos, nullptr, nullptr), 0.0f);
    EXPECT_EQ(PathFindSegment(&kind0, 1.0f, &index), 0);
    // The box of a kind-0 path reads its 12-byte points.
    KwVector hi, lo;
    // The margin of 1 widens the box on both sides: 20 + 1, 5 + 1 and -10 - 1.
    PathBoundingBox(&kind0, 1.0f, &hi, &lo);
    EXPECT_FLOAT_EQ(hi.x, 21.0f);
    EXPECT_FLOAT_EQ(hi.y, 6.0f);
    EXPECT_FLOAT_EQ(lo.z, -11.0f);
}

// The player core as the controls see it through the face's hooks: the record
// they read, the path actions and the current's push they ask for.
struct PathActionAsked {
    int code = 0;
    const void* path = nullptr;
    float distance = 0.0f;
};
PathActionAsked Asked;
PlayerPathState Record;
KwVector Pushed;
void RecordPathAction(int, int code, const void* path, float distance) { Asked = {code, path, distance}; }
bool AnswerPathState(int player, PlayerPathState& out) {
    if (player != 0) return false;
    out = Record;
    return true;
}
void RecordCurrentPush(int, const KwVector& push) {
    // Pushes add up until a test clears them, whereas a path request overwrites the one before.
    Pushed = {Pushed.x + push.x, Pushed.y + push.y, Pushed.z + push.z};
    if (Record.actionTimer < 2) Record.actionTimer = 2;
}

// SetUp gives player 0 a held stick and an empty record. The work and hook pointers are global, so
// TearDown clears them before the fixture's player goes away.
class PathControl : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        player_ = {};
        PlayerTaskWorks[0] = &player_;
        Record = {};
        Pushed = {};
        StickStrength[0] = 1.0f;
        Asked = {};
        PlayerHooks.pathAction = RecordPathAction;
        PlayerHooks.pathState = AnswerPathState;
        PlayerHooks.currentPush = RecordCurrentPush;
    }
    void TearDown() override {
        PlayerHooks.pathAction = nullptr;
        PlayerHooks.pathState = nullptr;
        PlayerHooks.currentPush = nullptr;
        StickStrength[0] = 0.0f;
        PlayerTaskWorks[0] = nullptr;
        TaskFreeAll();
        MemDeferredRelease(1);
    }
    TaskWork player_{};
};

TEST_F(PathControl, NearPointAttachesAfterTheWaitWithin40Units) {
    PathData path = FloorPath();
    path.control = PathCtrlNearPoint;
    PathData* list[] = {&path, nullptr};
    ASSERT_EQ(PathManagerInit(list), 1);
    ASSERT_NE(PathManagerTask, nullptr);

    player_.position = {0, 0, -39}; // 39 from the second point, inside the box
    for (int i = 0; i < 59; ++i) TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 0);
    // The 60th run is the first that may attach.
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 17);
    EXPECT_EQ(Asked.path, &path);

    // The player rides the path (flag 0x2000) and leaves it: the wait starts again.
    player_.flags |= 0x2000;
    TaskRunLevel(0);
    player_.flags = 0;
    TaskRunLevel(0);
    // The recorder writes only on a request, so the old code must be cleared to show that none
    // follows.
    Asked.code = 0;
    // The limit is strict: 40 is refused although 100 runs outlast the wait, which also lets the
    // single runs below decide at once.
    player_.position = {0, 0, -40};
    for (int i = 0; i < 100; ++i) TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 0);

    // Without the stick and without a forced action the player is not taken.
    player_.position = {0, 0, -39};
    StickStrength[0] = 0.0f;
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 0);
    Record.actionTimer = 3;
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 17);
}

TEST_F(PathControl, OrientedUpTakesAPlayerFallingOntoThePath) {
    PathData path = FloorPath();
    path.control = PathCtrlOrientedUp;
    Task* control = PathCtrlCreate(PathCtrlOrientedUp);
    ASSERT_NE(control, nullptr);
    PathCtrlWorkOf(control)->path = &path;
    player_.position = {-30, 3, 2};
    Record.localVelocity = {0, -1, 0};
    // The first run only picks the mode and swaps the task's function; the request comes from the
    // second.
    TaskRunLevel(0); // set-up
    EXPECT_EQ(control->exec, PathCtrlOriented);
    EXPECT_EQ(PathCtrlWorkOf(control)->mode, 1);
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 31);
    EXPECT_NEAR(Asked.distance, 50.0f, 1e-4);
}

TEST_F(PathControl, OrientedDownLooksNineUnitsAgainstGravity) {
    PathData path = FloorPath();
    Task* control = PathCtrlCreate(PathCtrlOrientedDown);
    ASSERT_NE(control, nullptr);
    PathCtrlWorkOf(control)->path = &path;
    // Nine units up turns y = -8 into 1. Unshifted, the player would be about 8.2 from the path.
    player_.position = {-30, -8, 2}; // (-30, 1, 2) lies 2.24 from the path
    TaskRunLevel(0);
    TaskRunLevel(0);
    EXPECT_EQ(PathCtrlWorkOf(control)->mode, 2);
    EXPECT_EQ(Asked.code, 32);
    EXPECT_NEAR(Asked.distance, 50.0f, 1e-4);
}

TEST_F(PathControl, CurrentTakesPlayersInWaterAndPushesThemAlong) {
    PathData path = FloorPath();
    Task* control = PathCtrlCreate(PathCtrlCurrent);
    ASSERT_NE(control, nullptr);
    PathCtrlWorkOf(control)->path = &path;
    player_.position = {-30, 0, 5};
    for (int i = 0; i < 20; ++i) TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 0); // no water above
    Record.bodyFlagsAbovePrev = 0x2002;
    // The water is already there, so only the freeze holds the request back. The fixture does not
    // reset this global, so the test must.
    GameFreeze = 1;
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 0); // play frozen
    GameFreeze = 0;
    TaskRunLevel(0);
    EXPECT_EQ(Asked.code, 35);
    EXPECT_EQ(Asked.path, &path);

    // Riding it: pushed along the path and toward it.
    player_.flags |= 0x2000;
    Record.path = &path;
    TaskRunLevel(0);
    // Here the path runs along +x and the player stands at z = 5, so along is +x and toward is -z.
    EXPECT_GT(Pushed.x, 0.0f);
    EXPECT_LT(Pushed.z, 0.0f);
    // The recorder raises the timer, so this shows that the push came through the hook.
    EXPECT_GE(Record.actionTimer, 2);
    // Past the path's end the player is let go.
    player_.position = {200, 0, 80};
    TaskRunLevel(0);
    EXPECT_FALSE(player_.flags & 0x2000);
}

// How a current carries its rider depends on the stage: stage 65 sets the
// velocity (world and own frame), stage 34 only the world velocity, slowly;
// elsewhere it pushes.
KwVector VelocitySet;
void RecordSetVelocity(int, float x, float y, float z) { VelocitySet = {x, y, z}; }

TEST_F(PathControl, CurrentCarriesByStage) {
    struct Case {
        std::uint16_t stage;
        bool setsVelocity, setsWorldVelocity, pushes;
    };
    const Case cases[] = {{65, true, false, false}, {34, false, true, false}, {3, false, false, true}};
    const std::uint16_t stage = StageNumber;
    VelocityWork velocity{};
    PlayerVelocityWorks[0] = &velocity;
    PlayerHooks.setVelocity = RecordSetVelocity;
    PathData path = FloorPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // Drops the previous case's control, so that one control acts per stage.
        TaskFreeAll();
        StageNumber = c.stage;
        Record = {};
        Record.bodyFlagsAbovePrev = 0x2002;
        Pushed = VelocitySet = {};
        Asked = {};
        velocity = {};
        player_ = {};
        player_.position = {-30, 0, 5};
        Task* control = PathCtrlCreate(PathCtrlCurrent);
        ASSERT_NE(control, nullptr);
        PathCtrlWorkOf(control)->path = &path;
        // Stops at the first request; the bound ends the loop if none comes.
        for (int i = 0; i < 20 && Asked.code == 0; ++i) TaskRunLevel(0);
        ASSERT_EQ(Asked.code, 35);
        player_.flags |= 0x2000;
        Record.path = &path;
        TaskRunLevel(0);
        KwVector world;
        // The world velocity is read from the first bytes of the raw storage.
        std::memcpy(&world, velocity.storage, sizeof world);
        // The recorder keeps hook velocities in VelocitySet alone, so the storage stays 0 at stage
        // 65 and each case shows exactly one effect.
        EXPECT_EQ(VelocitySet.x > 0.0f, c.setsVelocity);
        EXPECT_EQ(world.x > 0.0f, c.setsWorldVelocity);
        if (c.setsWorldVelocity) {
            EXPECT_NEAR(world.x, 0.05f, 1e-6);
        }
        EXPECT_EQ(Pushed.x > 0.0f, c.pushes);
    }
    // TearDown does not cover these three, and the velocity work is a local of this test.
    StageNumber = stage;
    PlayerHooks.setVelocity = nullptr;
    PlayerVelocityWorks[0] = nullptr;
}

} // namespace
