// Stage 24's rules: the force fields' flags on a player, the engine kept by
// either player, its eyes' hits, the core's blow-up and the turrets' window,
// the homing shot's reach and ending phase, the gun pod's packed circle, the
// tank's colour cycle and fittings, the pad pulses, the hatch's opening and
// force zones, the plungers, the lamps' scroll and the wind zone's faces.
#include "src/stg24_Turbane/Stage24.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameGlobals.h"
#include "src/c_colli/Collision.h"
#include "src/player/PlayerCore.h"
#include "src/stg14_Skelvane/Stage14.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/score/Score.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"
#include "tests/support/TaskSearch.h"

#include <bit>
#include <cmath>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;
using stagesharedtest::SharedWorld;

// Fixture for the tests that need live tasks; the plain TEST cases call pure functions and do
// without it. The shared teardown runs first, then the stage's own globals are set to null so that
// the next test cannot follow them to a task of this one.
class Stage24World : public SharedWorld {
protected:
    void TearDown() override {
        SharedWorld::TearDown();
        TurbaneControlTask = nullptr;
        TurbaneEngineTask = TurbaneCoreTask = nullptr;
    }
    // Runs the task system's updates.
    static void Updates(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the tasks run, so whatever is timed by it sees a new frame in
            // each update.
            ++ClockFrameCount;
            TaskRunLevels();
        }
    }
};

// A slot held before the start (slot 0) stays through the stage; the start
// fills its other slots (2 and 10) and player 0's broken-down smoke, and the
// end clears only what it filled.
TEST_F(Stage24World, TheStartKeepsAHeldSlotAndTheEndClearsOnlyItsOwn) {
    StageHooks = {};
    // A lambda without captures turns into a plain function pointer, and keeping it static gives
    // the test one address to compare before and after.
    static void (*const foreign)(int) = [](int) {};
    StageHooks.scatterRings = foreign;
    Stage24Start();
    EXPECT_EQ(StageHooks.scatterRings, foreign);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_EQ(StageHooks.fireSphere, BombFireSphereDraw);
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr);
    Stage24End();
    EXPECT_EQ(StageHooks.scatterRings, foreign);
    EXPECT_EQ(StageHooks.itemPanel, nullptr);
    EXPECT_EQ(StageHooks.fireSphere, nullptr);
    // The end leaves the held slot alone, so the test has to empty it, or the next start would
    // find it taken.
    StageHooks = {};
    ModuleHookTable.Clear();
}

// ---- Force fields ----------------------------------------------------------------------------------

TEST_F(Stage24World, ForceFieldFlagsPushThenLiftAndMissOnlyWhenNoneIsUnderWay) {
    Task* p = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    ForceFieldResult r = {};
    // Flag 2 applies the push and flag 4 the lift. The push has no height of its own, so the whole
    // of y afterwards comes from the lift.
    r.flags = 2u | 4u;
    r.push = {3.0f, 0.0f, -2.0f};
    TurbaneForceApply(0, r);
    EXPECT_FLOAT_EQ(p->work->position.x, 3.0f);
    EXPECT_FLOAT_EQ(p->work->position.z, -2.0f);
    EXPECT_FLOAT_EQ(p->work->position.y, PlayerHeight(0)) << "lifted by the head height after the push";
    // Flag 8 without the fall watcher, and with a miss under way: nothing.
    r = {};
    r.flags = 8u;
    const float y = p->work->position.y;
    TurbaneForceApply(0, r);
    Task* watcher = TaskCreateWithWork(1, "KillPlayerFallingDownStageP", EmptyFunc, TaskWithWork);
    // A child under the watcher is what marks a miss as under way. It has to be there before the
    // second call, which must leave it as the watcher's child.
    Task* miss = TaskCreateChild(TaskWithWork, EmptyFunc, watcher);
    ASSERT_NE(miss, nullptr);
    KillZoneWatcherTask = watcher;
    TurbaneForceApply(0, r);
    EXPECT_FLOAT_EQ(p->work->position.y, y);
    EXPECT_EQ(watcher->child, miss) << "no second miss started";
    // The watcher belongs to this test, and the global must not go on pointing at it once the
    // tasks are freed.
    KillZoneWatcherTask = nullptr;
    // Without the player, nothing at all.
    TurbaneForceApply(1, r);
}

// ---- The engine ------------------------------------------------------------------------------------

TEST_F(Stage24World, EitherPlayerKeepsTheEngineButOnlyWhilePlayerOneExists) {
    Task* p1 = Player(0, {0.0f, 0.0f, 0.0f});
    // Only player 2 is near. Player 1 stands at the origin, so the engine that appears below is
    // due to player 2 alone.
    Task* p2 = Player(1, {TurbaneEngineSite.x + 200.0f, TurbaneEngineSite.y, TurbaneEngineSite.z});
    ASSERT_TRUE(p1 && p2);
    TurbaneModuleExec();
    ASSERT_NE(TurbaneControlTask, nullptr);
    Updates(2);
    ASSERT_NE(TurbaneControlTask->child, nullptr) << "player 2 in range keeps it";
    EXPECT_EQ(TurbaneEngineTask, TurbaneControlTask->child);
    // Both far: the engine goes on the next update.
    p2->work->position = {0.0f, 0.0f, 0.0f};
    Updates(2);
    EXPECT_EQ(TurbaneControlTask->child, nullptr);
    EXPECT_EQ(TurbaneEngineTask, nullptr);
    // Back in range: a fresh engine with every part whole.
    p1->work->position = {TurbaneEngineSite.x, TurbaneEngineSite.y + 100.0f, TurbaneEngineSite.z};
    Updates(2);
    ASSERT_NE(TurbaneEngineTask, nullptr);
    // The low nine bits stand for the nine eyes, and a set bit means broken. The bits above them
    // are set all the time, so a whole engine reads 0xFFFFFE00 and a wrecked one reads all ones.
    EXPECT_EQ(TurbaneEnginePartsMask(TurbaneEngineTask), 0xFFFFFE00u);
}

TEST_F(Stage24World, AnEyeSmokesOnItsFirstHitBreaksOnItsSecondAndTheCoreBlowsOnce) {
    Player(0, {TurbaneEngineSite.x - 100.0f, TurbaneEngineSite.y, TurbaneEngineSite.z});
    // Placed directly, without the control task, so no range check can take the engine away during
    // the test.
    Task* engine = Placed(ObjectTbEngine, {TurbaneEngineSite.x, TurbaneEngineSite.y, TurbaneEngineSite.z});
    Updates(1);
    ASSERT_EQ(TurbaneEngineTask, engine);
    ASSERT_NE(TurbaneCoreTask, nullptr);
    Task* eye = TurbaneEnginePart(engine, 4);
    ASSERT_NE(eye, nullptr);
    eye->work->flags |= 0x4u;
    Updates(1);
    // The eye counts its hits in subMode. The first leaves its bit in the mask clear; only the
    // second sets it.
    EXPECT_EQ(eye->work->subMode, 1) << "hit once";
    EXPECT_EQ(TurbaneEnginePartsMask(engine) & 0x1FFu, 0u);
    eye->work->flags |= 0x4u;
    Updates(1);
    EXPECT_EQ(TurbaneEnginePartsMask(engine) & 0x1FFu, 1u << 4) << "broken";
    // The counter is global and may already hold blows from other tests, so only its rise is
    // checked.
    const std::int32_t blows = TurbaneCoreBlowCount;
    // Every other eye, two hits in one go each.
    for (int i = 0; i < 9; ++i) {
        if (Task* e = TurbaneEnginePart(engine, i); e && i != 4) {
            // Puts the eye where a first hit would have left it, so the one flag below is enough
            // to break it. Eye 4 is skipped because it is already broken.
            e->work->subMode = 1;
            e->work->flags |= 0x4u;
        }
    }
    Updates(1);
    EXPECT_EQ(TurbaneEnginePartsMask(engine), 0xFFFFFFFFu);
    // The mask stays full during these updates, so a core that blew on the mask alone would count
    // again in each of them.
    Updates(3);
    EXPECT_EQ(TurbaneCoreBlowCount, blows + 1) << "exactly once though the mask stays full";
    EXPECT_EQ(TurbaneCoreTask, nullptr);
    // The turrets stop: their aim holds.
    Task* turret = TurbaneEngineTurret(engine, 0);
    ASSERT_NE(turret, nullptr);
    const std::int32_t aim = turret->work->rotation[1];
    // Moves the target sideways, so a turret still at work would have to turn.
    PlayerTaskWorks[0]->position.z += 300.0f;
    Updates(5);
    EXPECT_EQ(turret->work->rotation[1], aim);
    EXPECT_FLOAT_EQ(TurbaneShakeSum(0), 0.0f);
}

TEST(TurbaneTurret, AimStaysInItsWindowAndFiresOnlyInTheFiringFrames) {
    // Whatever the target, the aim stays within 0x800 of heading + 0x4000.
    for (std::int32_t heading : {0, 0x2000, -0x6000}) {
        std::int32_t aim = heading + 0x4000;
        for (int i = 0; i < 500; ++i) {
            // The target lies straight behind the window's centre, the furthest it can be. At 32 a
            // frame, 500 steps could carry the aim about 16000 units, far past the limit of 0x800,
            // so it is the clamp that holds it.
            aim = TurbaneTurretAimStep(aim, heading - 0x4000, heading);
            // Cut to 16 bits so that the difference wraps with the angle and stays small for a
            // negative heading too.
            const auto off = static_cast<std::int16_t>(aim - (heading + 0x4000));
            ASSERT_LE(std::abs(off), 0x800);
        }
    }
    // A fifth of 1000 would be 200, so the cap of 32 applies. A fifth of 100 is 20 and passes
    // under it.
    EXPECT_EQ(TurbaneTurretAimStep(0x4000, 0x4000 + 1000, 0), 0x4000 + 32) << "at most 32 a frame";
    EXPECT_EQ(TurbaneTurretAimStep(0x4000, 0x4000 + 100, 0), 0x4000 + 20) << "a fifth of the way";
    struct Case {
        std::uint32_t frame;
        bool fires;
    };
    // The second stretch of 130 frames does not repeat the first: frame 2 fires and 132 does not,
    // while 4 holds and 134 fires.
    for (const Case c : {Case{2, true}, Case{3, true}, Case{4, false}, Case{29, false}, Case{27, true},
                         Case{30, false}, Case{130 + 4, true}, Case{130 + 2, false}, Case{100, false}})
        EXPECT_EQ(TurbaneTurretWindow(c.frame), c.fires) << c.frame;
}

// ---- The homing shot -------------------------------------------------------------------------------

TEST_F(Stage24World, AShotStartsItsEndingPhaseWhenPlayerOneLeavesItsReachAndFizzlesAfter1200) {
    Task* p = Player(0, {0.0f, 0.0f, 0.0f});
    // The last argument is the reach, 300. Player 1 starts 50 away and later steps out to about
    // 400.
    Task* shot = TurbaneShotPodCreate({0.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 300.0f);
    ASSERT_NE(shot, nullptr);
    Updates(10);
    EXPECT_EQ(shot->work->timer, 10);
    EXPECT_NEAR(TurbaneShotOf(shot)->homing, 0.2f, 1e-5f);
    p->work->position = {400.0f, 0.0f, 0.0f};
    Updates(1);
    // Leaving the reach moves the timer on to 1020 instead of ending the shot, so it has the 180
    // updates up to 1200 left.
    EXPECT_EQ(shot->work->timer, 1020) << "out of reach";
    p->work->position = {0.0f, 0.0f, 0.0f};
    Updates(1);
    // Coming back into reach does not undo the jump; the timer simply counts on.
    EXPECT_EQ(shot->work->timer, 1021) << "the phase goes on";
    Updates(179);
    EXPECT_EQ(shot->exec, TurbaneShotExec);
    // At 1200 the shot still runs; these updates take it past that, and no task of its name is
    // left.
    Updates(2);
    EXPECT_TRUE(odytest::TasksNamed("DrrTamaExec").empty()) << "fizzled";
}

TEST_F(Stage24World, AnEngineShotFizzlesOnceTheCoreIsGone) {
    Player(0, {0.0f, 0.0f, 0.0f});
    Task* core = TaskCreateWithWork(2, "core", EmptyFunc, TaskWithWork);
    TurbaneCoreTask = core;
    Task* shot = TurbaneShotEngineCreate({0.0f, 50.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(TurbaneShotOf(shot)->reach, 600.0f);
    Updates(3);
    EXPECT_EQ(shot->exec, TurbaneShotExec);
    TurbaneCoreTask = nullptr;
    Updates(2);
    EXPECT_TRUE(odytest::TasksNamed("DrrTamaExec").empty()) << "fizzled with the core";
}

// ---- Gun pod ----------------------------------------------------------------------------------------

TEST(TurbanePod, ThePackedCircleGivesRadiusAndCentre) {
    TaskWork w = {};
    w.position = {100.0f, 10.0f, 50.0f};
    // The whole part is the radius and the fraction times 1000 the distance of the centre. 300.25
    // gives radius 300 and 250 along the heading, which at heading 0 points toward -x, so x is
    // -150.
    w.scale.z = 300.25f;
    TurbanePodCircle c = TurbanePodCircleOf(&w);
    EXPECT_FLOAT_EQ(c.radius, 300.0f);
    EXPECT_NEAR(c.centre.x, 100.0f - 250.0f, 1e-3f);
    EXPECT_NEAR(c.centre.z, 50.0f, 1e-3f);
    w.rotation[1] = 0x4000;
    c = TurbanePodCircleOf(&w);
    EXPECT_NEAR(c.centre.x, 100.0f, 0.05f);
    // Only the distance is checked here, not to which side a quarter turn moves the centre.
    EXPECT_NEAR(std::fabs(c.centre.z - 50.0f), 250.0f, 0.05f);
    w.scale.z = 120.0f;
    c = TurbanePodCircleOf(&w);
    EXPECT_FLOAT_EQ(c.radius, 120.0f);
    EXPECT_NEAR(c.centre.x, 100.0f, 1e-4f) << "no fraction: centred on the pod";
    // A NaN has no whole part to split off, so it has to come out as radius 0.
    w.scale.z = std::nanf("");
    EXPECT_FLOAT_EQ(TurbanePodCircleOf(&w).radius, 0.0f);
    // The step is 30 percent of the way, at most 128: 1000 would give 300 and is capped, 100 gives
    // 30.
    EXPECT_EQ(TurbanePodAimStep(0, 1000), 128);
    EXPECT_EQ(TurbanePodAimStep(0, 100), 30);
}

// ---- Tank and pad pulses ------------------------------------------------------------------------------

TEST(TurbaneTank, TheColourRunsWhiteToRedOnceThenPulsesRedAndDarkRed) {
    std::uint8_t phase = 0;
    float t = 0.0f;
    std::uint32_t colour = 0;
    // The first call only leaves phase 0. The fade is counted from the next one.
    TurbaneTankColourStep(phase, t, colour);
    EXPECT_EQ(phase, 1);
    int n = 0;
    while (phase == 1 && n < 100) TurbaneTankColourStep(phase, t, colour), ++n;
    EXPECT_EQ(n, 20) << "white to red over 20";
    EXPECT_EQ(colour, 0xFFFF1E1Eu);
    n = 0;
    while (phase == 2 && n < 100) TurbaneTankColourStep(phase, t, colour), ++n;
    // The position in the fade is a float that builds up call by call, so the end may come one
    // call later; both counts are accepted.
    EXPECT_GE(n, 30);
    EXPECT_LE(n, 31);
    EXPECT_EQ(colour, 0xFF301010u);
    n = 0;
    while (phase == 3 && n < 100) TurbaneTankColourStep(phase, t, colour), ++n;
    EXPECT_EQ(n, 20);
    // Dark red leads back to phase 2 and not to 1, so the white start is not seen again.
    EXPECT_EQ(phase, 2);
}

TEST_F(Stage24World, TwoFittingsBrokenInOneUpdateCountAsOneChange) {
    Player(0, {0.0f, 0.0f, 0.0f});
    Task* tank = Placed(ObjectTbTank, {50.0f, 0.0f, 0.0f});
    Updates(1);
    ASSERT_NE(TurbaneTankWobbleOf(tank), nullptr);
    Task* f0 = TurbaneTankFitting(tank, 0);
    Task* f2 = TurbaneTankFitting(tank, 2);
    ASSERT_TRUE(f0 && f2);
    f0->work->flags |= 0x4u;
    f2->work->flags |= 0x4u;
    Updates(1);
    // One bit for each broken fitting, here 0 and 2.
    EXPECT_EQ(tank->work->subMode, 0x5);
    EXPECT_GT(TurbaneTankWobbleOf(tank)->velocity.y, 2.0f) << "two jolts";
    Updates(1);
    // The id holds the mask as last seen and catches up one update later. Comparing the two is
    // what turns both breaks into one change.
    EXPECT_EQ(tank->work->id, 0x5) << "seen once";
    const std::uint32_t score = Score;
    // The last two fittings fill the mask to 0xF.
    for (int i : {1, 3}) TurbaneTankFitting(tank, i)->work->flags |= 0x4u;
    Updates(3);
    EXPECT_EQ(Score, score + 20u) << "the fourth fitting bursts it";
    EXPECT_TRUE(odytest::TasksNamed("TaVibExec").size() == 1u);
}

TEST_F(Stage24World, PadPulsesComeOnTheFirstOfEachPeriodAndTheTaskEndsAfterNTimesP) {
    Task* t = TaVibCreate(5, 4, 10, 60);
    ASSERT_NE(t, nullptr);
    std::vector<int> pulses;
    int ended = -1;
    for (int u = 1; u <= 45 && ended < 0; ++u) {
        // Looked at before the exec moves the timer on, so a pulse is noted in the update in which
        // it is due.
        if (t->work->timer == t->work->id && t->work->subMode) pulses.push_back(u);
        TaVibExec(t);
        // The exec is called by hand and no level runs, so a task that has asked to be freed can
        // still be read here.
        if (t->exec == TaskFree) ended = u;
    }
    EXPECT_EQ(pulses, (std::vector<int>{1, 11, 21, 31}));
    // Four pulses 10 apart end after 40, a full period after the last pulse at 31 began. The loop
    // runs to 45, so a late end would show up too.
    EXPECT_EQ(ended, 40);
}

TEST_F(Stage24World, AStage24CapsuleBombPulsesThePadWhenItExplodes) {
    Player(0, {0.0f, 0.0f, 200.0f});
    Task* capsule = Placed(ObjectTbCapsuleBomb, {0.0f, 30.0f, 0.0f}, {1.0f, 30.0f, 0.0f});
    Updates(1);
    ASSERT_EQ(capsule->userData.word, CapsuleTurbane);
    capsule->work->subMode = 1;  // broken by a player
    Updates(30);
    EXPECT_EQ(odytest::TasksNamed("TaVibExec").size(), 1u);
}

// ---- Hatches -------------------------------------------------------------------------------------------

TEST(TurbaneHatch, TheOpeningPasses25OnThe41stUpdateAndTheFlapBounces) {
    TurbaneHatchRecord h = {};
    h.speed = -1.5f;
    int passed = 0;
    float flapTop = 0.0f;
    for (int u = 1; u <= 200; ++u) {
        TurbaneHatchOpenStep(h);
        // Only the first crossing is kept, since 0 stands for not yet. The hatch starts with a
        // speed of -1.5, so it gives way a little before it opens.
        if (!passed && h.opening > 25.0f) passed = u;
        flapTop = std::max(flapTop, h.flap);
    }
    EXPECT_EQ(passed, 41);
    EXPECT_FLOAT_EQ(flapTop, 10.0f);
}

TEST(TurbaneHatch, ForceZonesOfBothHatchesAsATableOfPoints) {
    struct Case {
        bool wall;
        KwVector local;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {true, {50.0f, 0.0f, 0.0f}, 2u},                // in front: drawn in
        {true, {50.0f, -10.0f, 0.0f}, 2u | 8u},         // in front, below the sill: lost
        {true, {140.0f, 0.0f, 0.0f}, 0u},               // too far
        {true, {0.0f, 0.0f, 0.0f}, 2u | 4u},            // in the opening: out and lifted
        {true, {-10.0f, 0.0f, 0.0f}, 2u | 4u | 8u},     // beyond: lost
        {false, {0.0f, 50.0f, 0.0f}, 2u},               // above the floor hatch
        {false, {0.0f, -10.0f, 0.0f}, 2u},              // in the shaft
        {false, {0.0f, -30.0f, 0.0f}, 2u | 8u},         // deep in the shaft: lost
        {false, {0.0f, -200.0f, 0.0f}, 2u},             // far down, still pulled, not within 100
        {false, {0.0f, -300.0f, 0.0f}, 0u},
    };
    for (const Case& c : cases) {
        // A fresh result for each point, so no flag of the one before can carry over.
        ForceFieldResult r = {};
        TurbaneHatchForceLocal(c.wall, c.local, 0, &r);
        EXPECT_EQ(r.flags, c.flags) << c.wall << " " << c.local.x << " " << c.local.y;
    }
    ForceFieldResult r = {};
    TurbaneHatchForceLocal(true, {0.0f, 0.0f, 0.0f}, 0x8000, &r);
    // At heading 0 the push in the opening is -3 along x; a half turn makes it +3.
    EXPECT_NEAR(r.push.x, 3.0f, 1e-3f) << "turned back by the heading";
}

// ---- Machine, lamps, wind ----------------------------------------------------------------------------

TEST(TurbaneMachine, PlungersRunTheirStepsAndLampsScrollModulo512) {
    float p = 0.0f;
    bool back = false;
    std::vector<float> seen;
    // The caller keeps position and direction between steps. Seven steps of 12 cover the way down
    // to -36, the way back to 0 and the first step of the next stroke, so both turning points are
    // checked.
    for (int i = 0; i < 7; ++i) TurbanePlungerStep(p, back), seen.push_back(p);
    EXPECT_EQ(seen, (std::vector<float>{-12, -24, -36, -24, -12, 0, -12}));
    EXPECT_EQ(TurbaneLampScroll(0.9f, 1000), 0) << "below 1 does not scroll";
    // 3 times 200 is 600, which wraps to 88. With -3 the remainder keeps its minus sign, so the
    // scroll runs the other way.
    EXPECT_EQ(TurbaneLampScroll(3.0f, 200), 600 % 512);
    EXPECT_LT(TurbaneLampScroll(-3.0f, 200), 0) << "the other way";
    EXPECT_EQ(TurbaneUvFrame(0), 0);
    EXPECT_EQ(TurbaneUvFrame(8), 4);
    EXPECT_EQ(TurbaneUvFrame(10), 4);
    EXPECT_EQ(TurbaneUvFrame(16), 1);
    // The border lies 180 from the centre at x -11, z -9150: 179 away is hidden and 181 is not.
    EXPECT_TRUE(TurbaneSkyHidden(-11.0f + 179.0f, -9150.0f));
    EXPECT_FALSE(TurbaneSkyHidden(-11.0f + 181.0f, -9150.0f));
}

TEST(TurbaneWind, APointExactlyOnAFaceIsOutside) {
    TaskWork w = {};
    // The scale gives the distances from the middle to the faces, 50 in x and 30 in z, so the
    // points at exactly 50 and 30 lie on a face and count as outside.
    w.scale = {50.0f, 20.0f, 30.0f};
    struct Case {
        std::uint8_t kind;
        float p[3];
        int inside;
    };
    const Case cases[] = {
        {0, {0.0f, -500.0f, 0.0f}, 1}, {0, {50.0f, -10.0f, 0.0f}, 0}, {0, {0.0f, -10.0f, 30.0f}, 0},
        {0, {0.0f, 0.0f, 0.0f}, 0},    {1, {0.0f, 19.0f, 0.0f}, 1},   {1, {0.0f, 20.0f, 0.0f}, 0},
        {1, {0.0f, -500.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        // Kind 0 reaches down without an end from its top at 0, so y -500 is inside. Kind 1 has
        // its top at scale y, 20, and is closed below, so the same point is outside.
        w.subMode = c.kind;
        EXPECT_EQ(WindAreaContains(&w, c.p), c.inside) << int(c.kind) << " " << c.p[0] << " " << c.p[1] << " " << c.p[2];
    }
}

} // namespace
