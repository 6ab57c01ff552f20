// Stage 22's rules: the gravity index and angles, the switches' aim and their
// press timing, the floor spot's probes, the tube paths, speed and cover, the
// sliding boxes' impacts and animals, the cage's delay, the rail rebuilt for
// a new gravity, the machines' steps and the conveyor container's fade.
#include "src/stg22_Whirlix/Stage22.h"
#include "src/stg24_Turbane/o_tb_tbcont.h"
#include "src/stg27_Driftel/Shutter.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;
using stagesharedtest::SharedWorld;

// The base fixture is torn down first and gravity is put back last. Gravity is global state that
// tests here leave turned, for instance up or along x, and a later test would otherwise begin with
// it.
class Stage22World : public SharedWorld {
protected:
    void TearDown() override {
        SharedWorld::TearDown();
        GravityReset();
    }
};

// ---- Start and end ---------------------------------------------------------------------------------

// Without its block-map picture (none in a clean world) the start still
// marks the block map present; a slot held before the start (slot 10) stays
// through the stage; the end clears the stage's own slots only.
TEST_F(Stage22World, TheStartMarksTheBlockMapAndKeepsAHeldSlot) {
    // Every hook slot and the block-map flag are emptied first, so whatever the checks find was
    // put there by the start, apart from the one slot filled just below.
    StageHooks = {};
    LandBlocks.present = 0;
    // A lambda without captures converts to a plain function pointer. Keeping it in a static
    // constant gives one address to compare with after the start and again after the end.
    static void (*const foreign)(float, float) = [](float, float) {};
    StageHooks.fireSphere = foreign;
    Stage22Start();
    EXPECT_EQ(LandBlocks.present, 1) << "the block-map flag, picture or not";
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_EQ(StageHooks.fireSphere, foreign);
    Stage22End();
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    EXPECT_EQ(StageHooks.itemPanel, nullptr);
    EXPECT_EQ(StageHooks.fireSphere, foreign);
    // The end leaves the foreign hook in place on purpose, so the test itself must clear the
    // slots, the module table and the flag, which are globals that outlive it.
    StageHooks = {};
    ModuleHookTable.Clear();
    LandBlocks.present = 0;
}

// ---- Gravity ---------------------------------------------------------------------------------------

TEST(WhirlixGravity, IndexAnglesAndAxisCodeOfEachDirection) {
    // Angles count 0x10000 to the full turn, so 0x4000 is a quarter and 0x8000 a half. In all six
    // rows the axis code is the index with its lowest bit flipped: 3 goes with 2, 0 with 1, 4 with
    // 5.
    struct Case {
        KwVector g;
        std::int32_t index, axis, ax, az;
    };
    const Case cases[] = {
        {{0, -1, 0}, 3, 2, 0, 0},         {{0, 1, 0}, 2, 3, 0, 0x8000},  {{1, 0, 0}, 0, 1, 0, 0x4000},
        {{-1, 0, 0}, 1, 0, 0, -0x4000},   {{0, 0, 1}, 4, 5, -0x4000, 0}, {{0, 0, -1}, 5, 4, 0x4000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GravityIndexOf(c.g), c.index) << c.g.x << " " << c.g.y << " " << c.g.z;
        EXPECT_EQ(WhirlixAxisCode(c.g), c.axis);
        const WhirlixGravityAngles a = WhirlixAnglesOf(c.g);
        EXPECT_EQ(a.x, c.ax);
        // +y and the opposite of +y differ by half a turn, either sign.
        EXPECT_EQ(static_cast<std::uint16_t>(a.z), static_cast<std::uint16_t>(c.az));
    }
    // The fallback 0 is also the index of +x, and in the next check it is also the axis code of
    // -x. A caller cannot tell a slanted direction from those two by the result alone.
    EXPECT_EQ(GravityIndexOf({0.6f, -0.6f, 0.5f}), 0) << "no component beyond 0.9";
    EXPECT_EQ(WhirlixAxisCode({0.6f, -0.6f, 0.5f}), 0);
}

TEST_F(Stage22World, TheFrameFunctionKeepsTheWorldsIndexAndStartsOneControlTask) {
    // The direction is written straight into the global, so the up axis and the angle checked
    // below must have been worked out by the frame function from that vector.
    Gravity.direction = {1, 0, 0};
    WhirlixModuleExec();
    EXPECT_EQ(CollisionUpAxis, 0);
    EXPECT_EQ(Gravity.angleZ, 0x4000);
    ASSERT_NE(WhirlixControlTask, nullptr);
    Task* first = WhirlixControlTask;
    WhirlixModuleExec();
    EXPECT_EQ(WhirlixControlTask, first) << "one control task";
    TaskFree(first);
    TaskFreeAll();
    EXPECT_EQ(WhirlixControlTask, nullptr) << "its destructor clears the pointer";
}

// ---- Switches --------------------------------------------------------------------------------------

TEST(WhirlixSwitch, SameAxisSendsGravityBackAndARightAngleTurnsIt) {
    const std::int32_t level[3] = {0, 0, 0};
    // With no rotation and k = 0 the switch's axis is y. The target lies on that axis and points
    // against the current gravity: gravity -y gives +y with pose 1, gravity +y gives -y with pose
    // 0.
    GSwitchAim aim = GSwitchAimOf(level, 0, {0, -1, 0});
    EXPECT_FLOAT_EQ(aim.target.y, 1.0f) << "an up switch under normal gravity turns it up";
    EXPECT_EQ(aim.pose, 1);
    aim = GSwitchAimOf(level, 0, {0, 1, 0});
    EXPECT_FLOAT_EQ(aim.target.y, -1.0f) << "pressed again, back down";
    EXPECT_EQ(aim.pose, 0);
    // A quarter turn about z carries the up vector (0, 1, 0) to (-1, 0, 0). Gravity along y is at
    // right angles to that, so the target is the turned axis itself and y drops to 0.
    const std::int32_t wall[3] = {0, 0, 0x4000};
    aim = GSwitchAimOf(wall, 0, {0, -1, 0});
    EXPECT_FLOAT_EQ(aim.target.x, -1.0f) << "a switch at right angles turns the world by a quarter";
    EXPECT_FLOAT_EQ(aim.target.y, 0.0f);
    // k = 2 moves the unturned switch's axis from y to z. Pose 3 is bit 0, set as in the first
    // case above, together with the 2 kept from k.
    aim = GSwitchAimOf(level, 2, {0, -1, 0});
    EXPECT_FLOAT_EQ(aim.target.z, 1.0f);
    EXPECT_EQ(aim.pose, 3) << "bit 1 keeps k & 2";
}

// For these three directions the ring index is the same number that GravityIndexOf gives: 3 for
// -y, 0 for +x and 5 for -z.
TEST(WhirlixSwitch, TheRingIndexLetsLaterMatchesOverride) {
    EXPECT_EQ(GRingIndexOf({0, -1, 0}), 3);
    EXPECT_EQ(GRingIndexOf({1, 0, 0}), 0);
    EXPECT_EQ(GRingIndexOf({0, 0, -1}), 5);
}

TEST_F(Stage22World, APressTurnsGravityAfterFortyUpdatesAndOneWithinThirtyIsRefused) {
    Task* p = Player(0, {300, 0, 0});
    ASSERT_NE(p, nullptr);
    Task* sw = Placed(ObjectWxGSwitch, {0, 0, 0});
    ASSERT_NE(sw, nullptr);
    // The first call runs the init function, which replaces exec with the update function. The 31
    // calls after it are the ones the idle count records, enough to get past the 30 updates in
    // which a press is refused.
    sw->exec(sw);
    ASSERT_NE(sw->exec, ObjectWxGSwitch);
    for (int i = 0; i < 31; ++i) sw->exec(sw);
    EXPECT_EQ(GSwitchIdle(sw), 31);
    p->work->position = {4, 0, 0};
    sw->exec(sw);
    EXPECT_EQ(PlayerCharacterWorks[0]->actionIcon, 0x53) << "the action window offers the switch";
    // Mode 0x53 stands for the player having taken the offered action. The icon must be offered
    // one update earlier, since here the switch reads the player's mode only after it has seen the
    // player near.
    p->work->mode = 0x53;
    sw->exec(sw);
    // The countdown is loaded with 40 and already lowered in the update that accepts the press, so
    // 39 more updates bring it to 0 and turn gravity.
    EXPECT_EQ(sw->work->timer, 39) << "started and counted once";
    // The mode is written again before each update, so the player stays in the action for the
    // whole countdown whatever the updates do to it.
    for (int i = 0; i < 39; ++i) {
        p->work->mode = 0x53;
        sw->exec(sw);
    }
    EXPECT_EQ(sw->work->timer, 0);
    EXPECT_FLOAT_EQ(Gravity.direction.y, 1.0f) << "turned up";
    EXPECT_EQ(CollisionUpAxis, 2);
    // Away for 20 updates and back: too soon.
    p->work->position = {300, 0, 0};
    // Twenty updates away plus the one that tries the press stay below 30. A refusal shows as a
    // timer still at 0, where an accepted press would leave 39 as it did above.
    for (int i = 0; i < 20; ++i) sw->exec(sw);
    p->work->position = {4, 0, 0};
    p->work->mode = 0x53;
    sw->exec(sw);
    EXPECT_EQ(sw->work->timer, 0) << "a press within 30 updates is refused";
    EXPECT_FLOAT_EQ(Gravity.direction.y, 1.0f);
}

// With the land's buffers, for the objects that stand in the land.
class Stage22Land : public Stage22World {
protected:
    void SetUp() override {
        Stage22World::SetUp();
        LandBuffersAlloc();
    }
    // The land buffers are made after the base set-up and freed after the base teardown, so
    // objects that leave the land during the teardown still find the buffers there.
    void TearDown() override {
        Stage22World::TearDown();
        LandBuffersFree();
    }
};

TEST_F(Stage22Land, TheSwitchStandsInTheLandWhileItLivesSolidOnlyNearAPlayer) {
    Task* p = Player(0, {300, 0, 0});
    ASSERT_NE(p, nullptr);
    const int before = DynamicLandCount;
    Task* sw = Placed(ObjectWxGSwitch, {0, 0, 0});
    ASSERT_NE(sw, nullptr);
    // Being in the land and being solid are separate. The init call adds the entry, which raises
    // the count by one for the task's whole life, while later updates set or clear flag 0x100 by
    // the player's distance.
    sw->exec(sw);
    EXPECT_EQ(DynamicLandCount, before + 1);
    sw->exec(sw);
    EXPECT_EQ(sw->work->flags & 0x100, 0) << "far from every player: not solid";
    p->work->position = {4, 0, 0};
    sw->exec(sw);
    EXPECT_NE(sw->work->flags & 0x100, 0);
    TaskFree(sw);
    EXPECT_EQ(DynamicLandCount, before);
}

// A tube's hatch stands in the land while closed for a while, its cover's
// foot once the cover is smashed; each leaves the land with its task.
TEST_F(Stage22Land, TheHatchAndTheCoverStandInTheLandWhileTheyAreClosedOrSmashed) {
    // The same player stands at the same spot for all five rows, so a difference in solidity comes
    // from the mode and the number of updates and not from distance.
    ASSERT_NE(Player(0, {20, 0, 0}), nullptr);
    struct Case {
        const char* what;
        TaskFunc init;
        std::uint8_t mode;
        int updates;
        bool solid;
    };
    const Case cases[] = {
        {"a hatch just passed through", TubeHatchInit, 0, 2, false},
        {"a hatch closed for a while", TubeHatchInit, 0, 12, true},
        {"an opening hatch", TubeHatchInit, 3, 12, false},
        {"a whole cover", TubeCoverInit, 0, 3, false},
        {"a smashed cover", TubeCoverInit, 5, 3, true},
    };
    for (const Case& c : cases) {
        const int before = DynamicLandCount;
        Task* part = Placed(c.init, {0, 0, 0});
        ASSERT_NE(part, nullptr);
        // The mode is set before the first call, so it has to survive the init function. That
        // first call is counted in updates as well: 12 means the init and 11 updates after it.
        part->work->mode = c.mode;
        for (int i = 0; i < c.updates; ++i) part->exec(part);
        EXPECT_EQ(DynamicLandCount, before + 1) << c.what;
        EXPECT_EQ((part->work->flags & 0x100) != 0, c.solid) << c.what;
        TaskFree(part);
        EXPECT_EQ(DynamicLandCount, before) << c.what;
    }
}

// ---- The floor spot ----------------------------------------------------------------------------

WhirlixProbe Floor(float c) { return {true, false, c, false, 0.0f}; }

// A probe holds, in order, whether it found ground, whether that surface refuses the spot, the
// ground height, whether a wall was met and how far off it is. The solver returns 1 with the
// ground and angles filled in, or 0 when no spot may be drawn.
TEST(WhirlixFloorSpot, ARepairedEdgeProbeTwoOverADropAndASteepSlope) {
    WhirlixSpotResult r{};
    // Flat.
    WhirlixProbe flat[4] = {Floor(0), Floor(0), Floor(0), Floor(0)};
    ASSERT_EQ(WhirlixSpotSolve(2, flat, &r), 1);
    EXPECT_FLOAT_EQ(r.ground, 0.0f);
    // A step edge: probe 0 over the drop, a wall within 30 toward the player.
    WhirlixProbe edge[4] = {{false, false, 0, true, 12.0f}, Floor(4), Floor(2), Floor(6)};
    ASSERT_EQ(WhirlixSpotSolve(2, edge, &r), 1);
    // The probes go round the spot, so the neighbours of probe 0 are 1 and 3 and the mean is (4 +
    // 6) / 2 = 5; the 2 opposite takes no part. The solver writes the repaired height into the
    // caller's array, which is why the cases do not share one.
    EXPECT_FLOAT_EQ(edge[0].c, 5.0f) << "the mean of its neighbours";
    // The same without a wall near enough.
    WhirlixProbe open[4] = {{false, false, 0, true, 31.0f}, Floor(4), Floor(2), Floor(6)};
    EXPECT_EQ(WhirlixSpotSolve(2, open, &r), 0);
    // Two probes over the drop.
    WhirlixProbe two[4] = {{false, false, 0, true, 5.0f}, {false, false, 0, true, 5.0f}, Floor(0), Floor(0)};
    EXPECT_EQ(WhirlixSpotSolve(2, two, &r), 0);
    // Slopes: 18.9 over 18 holds, a little more fades.
    WhirlixProbe slope[4] = {Floor(18.9f), Floor(0), Floor(0), Floor(0)};
    ASSERT_EQ(WhirlixSpotSolve(2, slope, &r), 1);
    // A rise of 18.9 over 18 is a ratio of 1.05, about 46.4 degrees, and is still accepted. The 19
    // below gives about 1.056 and is refused. The angle is cut to a whole number and not rounded,
    // so the expected value needs the same cast.
    EXPECT_EQ(r.angleZ, static_cast<std::int32_t>(std::atan2(18.9, 18.0) * WhirlixAnglePerRadian));
    EXPECT_EQ(r.angleX, 0);
    WhirlixProbe steep[4] = {Floor(0), Floor(0), Floor(0), Floor(19.0f)};
    EXPECT_EQ(WhirlixSpotSolve(2, steep, &r), 0);
    // A no-spot surface under any probe.
    WhirlixProbe marked[4] = {Floor(0), Floor(0), {true, true, 0, false, 0}, Floor(0)};
    EXPECT_EQ(WhirlixSpotSolve(2, marked, &r), 0);
    // Across x-gravity the second pair tilts about x and stands the disc up.
    WhirlixProbe side[4] = {Floor(0), Floor(0), Floor(5), Floor(0)};
    ASSERT_EQ(WhirlixSpotSolve(0, side, &r), 1);
    EXPECT_EQ(r.angleZ, 0x4000);
}

TEST(WhirlixPits, RowFiveIsSkippedUnderNormalGravity) {
    // The point is 15 above the height -360. That is inside row 5's volume, yet the row answers
    // only once gravity points up; -1 means that no pit holds the point.
    const KwVector inside5 = {-9230.0f, -360.0f + 15.0f, -2904.0f};  // upturned: its volume lies above
    EXPECT_EQ(WhirlixPitAt(inside5, {0, -1, 0}), -1);
    EXPECT_EQ(WhirlixPitAt(inside5, {0, 1, 0}), 5);
    EXPECT_EQ(WhirlixPitAt({0.0f, -215.0f, -1300.0f}, {0, -1, 0}), 0);
    EXPECT_EQ(WhirlixPitAt({0.0f, -100.0f, -1300.0f}, {0, -1, 0}), -1) << "above the volume";
}

// ---- Tubes -------------------------------------------------------------------------------------

TEST(WhirlixTubes, PathsRingsSpeedAndCover) {
    EXPECT_EQ(WhirlixTubes[0].path->pointCount, 53);
    EXPECT_EQ(WhirlixTubes[1].path->pointCount, 61);
    EXPECT_EQ(WhirlixTubes[2].path->pointCount, 4);
    EXPECT_EQ(TubeRingCount(WhirlixTubes[2]), 0) << "spacing 0: no rings";
    EXPECT_GT(TubeRingCount(WhirlixTubes[0]), 0);
    EXPECT_LE(TubeRingCount(WhirlixTubes[0]), 500);
    float s = 0.0f;
    // The step function keeps no state: it takes the old speed and returns the new one. From rest
    // the limit of 15 is reached at the 150th step, with a small tolerance for the rounding of so
    // many additions, and ten more steps must not pass it.
    for (int i = 0; i < 149; ++i) s = TubeSpeedStep(s);
    EXPECT_LT(s, 15.0f) << "still accelerating after 149 updates";
    s = TubeSpeedStep(s);
    EXPECT_NEAR(s, 15.0f, 1e-3f);
    for (int i = 0; i < 10; ++i) s = TubeSpeedStep(s);
    EXPECT_FLOAT_EQ(s, 15.0f);
    // Both conditions are needed: action 13 and a speed above a limit that lies from 0.5 up to
    // just under 0.6. Speed 5 in action 12 leaves the cover whole.
    EXPECT_FALSE(TubeCoverSmashes(0.5f, 13)) << "a walking player";
    EXPECT_FALSE(TubeCoverSmashes(5.0f, 12)) << "not in action 13";
    EXPECT_TRUE(TubeCoverSmashes(0.6f, 13));
}

// The seven rails can be ridden end to end: their segments add up to their
// length, the position at the far end is the last point, and the up vector
// is the one their control expects (up over a floor, down under a ceiling).
TEST(WhirlixRails, SevenRailsRiddenEndToEndWithTheirControlsUpVector) {
    PathData** list = Stage22Paths();
    for (int r = 0; r < Stage22PathCount; ++r) {
        const PathData* p = list[r];
        ASSERT_NE(p, nullptr) << r;
        EXPECT_EQ(p->kind, 1) << r;
        ASSERT_GE(p->pointCount, 2) << r;
        const auto* pts = static_cast<const PathPoint1*>(p->points);
        float sum = 0.0f;
        for (int i = 0; i < p->pointCount; ++i) {
            // A point's length is the distance to the next point, so the last one must hold 0 and
            // the sum must equal totalLength. If the two disagreed, a ride to the far end would
            // stop short of the last point or run past it.
            EXPECT_LE(pts[i].length, 100.0f) << r << " point " << i;
            sum += pts[i].length;
        }
        EXPECT_EQ(pts[p->pointCount - 1].length, 0.0f) << r;
        EXPECT_NEAR(sum, p->totalLength, 0.01f) << r;
        const bool underside = p->control == PathCtrlOrientedDown;
        EXPECT_TRUE(underside || p->control == PathCtrlOrientedUp) << r;
        PathPosition at{};
        // The full length is still a valid distance: the lookup must succeed there and give the
        // last point, not report the end as outside the path.
        at.distance = p->totalLength;
        ASSERT_EQ(PathCalcPosition(p, &at), 1) << r;
        EXPECT_NEAR(at.position.x, pts[p->pointCount - 1].x, 0.1f) << r;
        EXPECT_NEAR(at.position.z, pts[p->pointCount - 1].z, 0.1f) << r;
        EXPECT_NEAR(at.up.y, underside ? -1.0f : 1.0f, 1e-4f) << r;
    }
    EXPECT_EQ(list[Stage22PathCount], nullptr) << "null-ended";
}

TEST(WhirlixTubes, AdvanceRunsOffTheEndAndStepsOverZeroLengthSegments) {
    const PathData* p = WhirlixTubes[2].path;
    // The segment index and the place within the segment are the walker's whole state. They are
    // passed by address and carried from call to call, so the step of 1000 below goes on from
    // where the step of 10 stopped.
    std::int32_t i = 0;
    float t = 0.0f;
    KwVector at, d;
    EXPECT_EQ(TubePathAdvance(p, &i, &t, 10.0f, &at, &d), 0);
    EXPECT_NEAR(at.y, -1402.0f, 1e-2f);
    EXPECT_GT(d.y, 0.0f);
    EXPECT_EQ(TubePathAdvance(p, &i, &t, 1000.0f, &at, nullptr), 1) << "past the far end";
    // A path whose points all meet: the walk ends.
    static const PathPoint0 same[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    const PathData still = {0, 4, 0.0f, same, nullptr};
    i = 0;
    t = 0.0f;
    // Segments of length 0 never use up any of the 50, so the walk can end only by running out of
    // points. It must still leave a usable position, here the shared point with x = 1.
    EXPECT_EQ(TubePathAdvance(&still, &i, &t, 50.0f, &at, nullptr), 1);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    // A refused path returns 0, the same value as a walk that is still inside its path, so the
    // result alone does not show that nothing moved.
    const PathData two = {0, 2, 0.0f, same, nullptr};
    EXPECT_EQ(TubePathAdvance(&two, &i, &t, 5.0f, &at, nullptr), 0) << "fewer than three points: refused";
}

TEST_F(Stage22World, TheControlTaskMakesThreeControllersAndACarriedPlayerIsThrownOut) {
    Task* p = Player(0, {-2080, 549, -400});
    ASSERT_NE(p, nullptr);
    WhirlixModuleExec();
    Task* control = WhirlixControlTask;
    ASSERT_NE(control, nullptr);
    control->exec(control);
    int n = 0;
    Task* first = nullptr;
    // The children form a ring, so the walk has to stop when next comes back to the first child;
    // waiting for a null would go round for ever.
    for (Task* c = control->child; c; c = c->next == control->child ? nullptr : c->next) {
        if (!first) first = c;
        ++n;
    }
    EXPECT_EQ(n, 3);
    // The search below has no end test of its own and relies on one controller owning the first
    // tube's record.
    Task* ctrl = first;
    while (TubeRecordOf(ctrl) != &WhirlixTubes[0]) ctrl = ctrl->next;
    // The first update makes the hatch as a child and the second takes the player standing at the
    // mouth, so the two are checked apart.
    ctrl->exec(ctrl);
    ASSERT_NE(ctrl->child, nullptr) << "the hatch";
    ctrl->exec(ctrl);
    EXPECT_EQ(ctrl->work->mode, 1) << "taken at the mouth";
    EXPECT_EQ(TubeCtrlStart(ctrl), 0) << "busy";
    // The bound of 400 updates turns a carry that never finishes into a failed check instead of a
    // hang.
    for (int i = 0; i < 400 && ctrl->work->mode == 1; ++i) ctrl->exec(ctrl);
    EXPECT_EQ(ctrl->work->mode, 0);
    // The block has to start in the same update that releases the player, or a player still near
    // the mouth could be taken again at once.
    EXPECT_EQ(ctrl->work->timer, 50) << "the mouth blocked";
    EXPECT_EQ(ctrl->child->work->mode, 3) << "the hatch opens";
    TaskFree(control);
}

// ---- Boxes, cages, rails -----------------------------------------------------------------------

TEST(WhirlixBoxes, ImpactsAbove2AndAnimalChances) {
    // Position and speed are changed in place. At -1 the box is put back to the end at 0, and its
    // speed of -2 is reversed and scaled by 0.1 to 0.2. The result is 1 only when the speed at
    // impact was above 2, so 2.5 counts and exactly 2.0 does not.
    float p = -1.0f, v = -2.0f;
    EXPECT_EQ(WxBoxSlideAxis(p, v, 0.0f, 100.0f, 0.1f), 0) << "2.0 bounces silently";
    EXPECT_FLOAT_EQ(p, 0.0f);
    EXPECT_FLOAT_EQ(v, 0.2f);
    p = 101.0f;
    v = 2.5f;
    EXPECT_EQ(WxBoxSlideAxis(p, v, 0.0f, 100.0f, 0.1f), 1);
    EXPECT_FLOAT_EQ(v, -0.25f);
    p = 0.0f;
    v = 0.0f;
    EXPECT_EQ(WxBoxSlideAxis(p, v, 0.0f, 0.0f, 0.1f), 0) << "a zero range holds still";
    EXPECT_FLOAT_EQ(p, 0.0f);
    // n is the value without its low four bits: 0xA0 gives 10, 0x10 gives 1 and 0x0F gives 0. The
    // second argument is the random draw, compared with n hundredths, so for n = 1 a draw of 0.005
    // frees an animal and 0.02 does not.
    EXPECT_TRUE(WxBoxFreesAnimal(0xA0, 0.99f)) << "n above 9 always";
    EXPECT_TRUE(WxBoxFreesAnimal(0x10, 0.005f));
    EXPECT_FALSE(WxBoxFreesAnimal(0x10, 0.02f)) << "n = 1: one in a hundred";
    EXPECT_FALSE(WxBoxFreesAnimal(0x0F, 0.0f)) << "n = 0 never";
}

TEST_F(Stage22World, ABoxStartsAtTheEndGravityPointsToAndSlidesAfterAFlip) {
    Player(0, {0, 0, 0});
    // The scale is the box's travel along each axis: 140 in y and none in x or z. Under normal
    // gravity it starts at the low end, y = 0.
    Task* box = Placed(ObjectWxSolidBox, {0, 0, 0}, {0, 140, 0});
    ASSERT_NE(box, nullptr);
    box->exec(box);
    ASSERT_NE(WxBoxWorkOf(box), nullptr);
    EXPECT_FLOAT_EQ(box->work->position.y, 0.0f);
    WhirlixGravitySet({0, 1, 0});
    // Two hundred updates leave time for the slide and for the small bounces at the end to die
    // out, so the position can be compared with exactly 140.
    for (int i = 0; i < 200; ++i) box->exec(box);
    EXPECT_FLOAT_EQ(box->work->position.y, 140.0f) << "slid to the ceiling end";
    EXPECT_FLOAT_EQ(box->work->position.x, 0.0f);
}

TEST(WhirlixCage, ADelayOfSixtyAtAHundred) { EXPECT_EQ(OriBreakDelay(100.0f), 60); }

TEST_F(Stage22World, TheRailIsRebuiltForANewGravity) {
    Player(0, {0, 0, 0});
    Task* rail = Placed(ObjectWxGlind, {0, 0, 0}, {4, 0, 0});
    ASSERT_NE(rail, nullptr);
    rail->exec(rail);
    ASSERT_NE(rail->child, nullptr) << "the grind control";
    rail->exec(rail);
    EXPECT_NE(rail->exec, TaskFree);
    WhirlixGravitySet({1, 0, 0});
    rail->exec(rail);
    // Setting exec to TaskFree puts the removal off to the next update, so the task is still valid
    // to look at here.
    EXPECT_EQ(rail->exec, TaskFree) << "it removes itself for the placement to make again";
    Task* none = Placed(ObjectWxGlind, {0, 0, 0}, {0.00005f, 0, 0});
    none->exec(none);
    EXPECT_EQ(none->child, nullptr) << "below 0.0001: no rail";
}

TEST(WhirlixRail, OffsetAndAnglesByGravity) {
    TaskWork w{};
    w.position = {100, 0, 0};
    w.scale.x = 1.0f;
    // The caller owns the built path and has to give it back with GlindPathFree. At scale 1 the
    // rail begins 20 before the position, 100 - 20 = 80, its first segment is 40 long, and it is
    // raised by 4 against gravity.
    PathData* down = GlindPathBuild(&w, {0, -1, 0}, 0, 0);
    ASSERT_NE(down, nullptr);
    const auto* p = static_cast<const PathPoint1*>(down->points);
    EXPECT_FLOAT_EQ(p[0].x, 80.0f);
    EXPECT_FLOAT_EQ(p[0].y, 4.0f);
    EXPECT_FLOAT_EQ(p[0].length, 40.0f);
    GlindPathFree(down);
    PathData* side = GlindPathBuild(&w, {1, 0, 0}, 0x10, 0x4000);
    ASSERT_NE(side, nullptr);
    p = static_cast<const PathPoint1*>(side->points);
    EXPECT_FLOAT_EQ(p[0].x, 78.0f) << "2 against gravity";
    EXPECT_FLOAT_EQ(p[0].y, 2.0f) << "and 2 down";
    EXPECT_EQ(p[0].angleY, 0x4000);
    GlindPathFree(side);
    PathData* up = GlindPathBuild(&w, {0, 1, 0}, 0, 0);
    EXPECT_NE(up, nullptr);
    GlindPathFree(up);
}

// ---- Machines and the conveyor -----------------------------------------------------------------

TEST(WhirlixMachines, DitchPlatesLightVariantsAndCapsulePeriod) {
    float plate = 0.0f;
    bool up = false;
    const float expected[] = {-9.4f, -18.8f, -28.2f, -37.6f, -47.0f, -37.6f, -28.2f};
    // The plate's height and its direction are both kept by the caller. Each step moves 9.4; five
    // steps reach -47, where the direction turns, so the sixth gives -37.6 again.
    for (float e : expected) {
        DitchPlateStep(plate, up);
        EXPECT_NEAR(plate, e, 1e-3f);
    }
    // The variant is held within 0 to 3, so values placed outside the range still pick an existing
    // one.
    EXPECT_EQ(LightBcdeVariant(7.0f), 3);
    EXPECT_EQ(LightBcdeVariant(-2.0f), 0);
    EXPECT_EQ(CapsulePeriod(0.5f), 1);
    // Comparisons with NaN are false, so a bare "below 1" test would let it through. The period
    // must be chosen so that a failed comparison also ends at 1.
    EXPECT_EQ(CapsulePeriod(std::numeric_limits<float>::quiet_NaN()), 1);
}

// The arguments are the distance D, the fade length F and the fully visible length V, so a run is
// 2F + V = 500 long. At 50 the opacity is 50 / 100, and at 450 it is (500 - 450) / 100, both 0.5.
// With F = 0 the division has to be avoided.
TEST(TbCont, OpacityAtTheEdgesOfTheRunAndTheWrap) {
    EXPECT_FLOAT_EQ(TbContOpacity(100.0f, 100.0f, 300.0f), 1.0f) << "D = F";
    EXPECT_FLOAT_EQ(TbContOpacity(400.0f, 100.0f, 300.0f), 1.0f) << "D = F + V";
    EXPECT_FLOAT_EQ(TbContOpacity(50.0f, 100.0f, 300.0f), 0.5f);
    EXPECT_FLOAT_EQ(TbContOpacity(450.0f, 100.0f, 300.0f), 0.5f);
    EXPECT_FLOAT_EQ(TbContOpacity(0.0f, 0.0f, 300.0f), 1.0f) << "no fade: opaque";
    // The wrap drops the overshoot: 499 + 2 = 501 goes to 0 and not to 1, and 1 - 2 = -1 goes to
    // 500 and not to 499.
    EXPECT_FLOAT_EQ(TbContAdvance(499.0f, 2.0f, 100.0f, 300.0f), 0.0f) << "beyond 2F + V";
    EXPECT_FLOAT_EQ(TbContAdvance(1.0f, -2.0f, 100.0f, 300.0f), 500.0f) << "below 0";
}

TEST(Stage22List, TheStagesOwnRowsSitWhereThePlacementsExpectThem) {
    const struct {
        int row;
        const char* name;
    } rows[] = {{17, "ORI"},     {19, "CGWOOD"}, {25, "SGOLID"},    {58, "SWDRNGC"}, {59, "SWDRNGC"},
                {65, "SHUTTER"}, {66, "GLIND"},  {68, "GSWITCH2"},  {69, "POISON"},  {75, "LAZER"},
                {76, "PIC"},     {77, "ARROW"},  {78, "TBCONT"}};
    // Rows are found by number, so a row added or removed higher in the list would make placements
    // create the wrong object. Rows 58 and 59 share a name and can be told apart only by their
    // init functions.
    for (const auto& r : rows) EXPECT_STREQ(Stage22ObjectList.rows[r.row].name, r.name) << r.row;
    EXPECT_EQ(Stage22ObjectList.rows[59].init, ObjectWxGRing) << "the second SWDRNGC is the stage's own";
    EXPECT_NE(Stage22ObjectList.rows[58].init, ObjectWxGRing);
}

} // namespace

namespace {

TEST_F(Stage22World, TheStagesDoorTurnsItsShapesWaitsForAPlayerAndHasNoBarrier) {
    Task* p = Player(0, {0, 0, 300});
    ASSERT_NE(p, nullptr);
    Task* door = Placed(ObjectWxShutter, {0, 0, 0}, {50, 0, 0}, 1);  // kind 1: an enemy group
    ASSERT_NE(door, nullptr);
    // The rotation is set before the first update, because that is when the door builds its shapes
    // from it.
    door->work->rotation[1] = 0x4000;
    door->exec(door);
    ASSERT_NE(SlideDoorWorkOf(door), nullptr);
    door->exec(door);
    EXPECT_EQ(door->child, nullptr) << "no barrier across the doorway";
    const CollisionRecord* c = door->work->collision;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->shapeCount, 3) << "two panels and the sill";
    // A quarter turn about y carries the panel's offset of 20 along x to -20 along z.
    EXPECT_NEAR(c->shapes[0].centre.z, -20.0f, 1e-3f) << "the right panel turned with the door";
    EXPECT_NEAR(c->shapes[0].a, 18.0f, 1e-3f);
    EXPECT_NEAR(c->shapes[0].c, 60.0f, 1e-3f);
    EXPECT_EQ(door->work->mode, ShutterShut) << "the group is gone but nobody is near";
    // With a scale x of 50 the reach is 150: the earlier 300 was outside it and 140 is inside, so
    // a single update starts the unlocking.
    p->work->position = {0, 0, 140};
    door->exec(door);
    EXPECT_EQ(door->work->mode, ShutterUnlocking) << "a player within scale x + 100";
}

} // namespace
