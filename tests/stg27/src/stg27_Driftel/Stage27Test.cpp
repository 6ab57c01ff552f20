// Stage 27's rules: the light-bomb hook's slots and powers, the glow's decay
// and the fog blend, the relight requests' timing, the steps' shuttle clock,
// lifts and LASTSTEP ride, and the capsule bomb's travel, break and respawn.
#include "src/stg27_Driftel/CapsuleBlast.h"
#include "src/stg27_Driftel/PlacementInt.h"
#include "src/stg27_Driftel/Shutter.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg17_Dorvick/RobjExec.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/StepPlatform.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameGlobals.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/set/SetStatus.h"
#include "src/stg55/LightBomb.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;
using stagesharedtest::SharedWorld;

// These tests work through the stage's global state, so each global they touch here is put back
// after every test, once the shared world has been taken down. CameraViews[0] matters most: one
// test points it at a view on its own stack, which would dangle in the next test.
class Stage27World : public SharedWorld {
protected:
    void TearDown() override {
        SharedWorld::TearDown();
        DriftelGlowAdd = 0.0f;
        DriftelRelightRequest[0] = DriftelRelightRequest[1] = 0;
        DriftelRelight = {};
        LightPlayer[0] = LightPlayer[1] = 0;
        LightBombState = {};
        CameraViews[0] = nullptr;
        ExplosionShakeCount = 0;
    }
};

// Reads the power of the bomb in a slot. The slot has to be occupied, so callers check tasks[slot]
// first.
float Power(int slot) { return LightBombPower(LightBombState.tasks[slot]); }

// The common objects' fog-off flag that the start sets must not outlive the
// stage: every later stage would draw its rings and boxes without fog.
TEST_F(Stage27World, TheStartSetsTheObjectsFogOffFlagAndKeepsAHeldSlotTheEndClearsBoth) {
    // All hooks are emptied first, so the only slot the start finds held is the one filled just
    // below.
    StageHooks = {};
    // A lambda without captures converts to a plain function pointer. Its address serves as a
    // marker to compare against, and nothing here calls it.
    static void (*const foreign)(int, int) = [](int, int) {};
    StageHooks.itemPanel = foreign;
    Stage27Start();
    EXPECT_EQ(ObjectsFogOffFlag, 1);
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.itemPanel, foreign) << "slot 2 was held before the start";
    EXPECT_EQ(StageHooks.fireSphere, BombFireSphereDraw);
    Stage27End();
    EXPECT_EQ(ObjectsFogOffFlag, 0);
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    // The end has to tell its own entries from others': it empties the two slots the start filled
    // and leaves the foreign one in place.
    EXPECT_EQ(StageHooks.itemPanel, foreign);
    EXPECT_EQ(StageHooks.fireSphere, nullptr);
    // The fixture's TearDown does not touch the hooks, so the marker would stay installed for
    // later tests without this.
    StageHooks = {};
    ModuleHookTable.Clear();
}

// ---- Light bombs and glow ------------------------------------------------------------------------

TEST_F(Stage27World, TheHookStartsFeedsOrLeavesTheBombsByDistanceAndStrength) {
    // The third argument of the hook is a size, and the strength is a tenth of it: 1 gives 0.1, 20
    // gives 2. The points lie on one axis so that distances can be read off: near is 100 from the
    // first bomb, inside the limit of 150, and far is 300 from it, outside.
    const KwVector at = {0, 0, 0}, near = {100, 0, 0}, far = {300, 0, 0};
    DriftelLightBombHook(&at, nullptr, 1.0f, 0.0f);
    EXPECT_EQ(LightBombState.busy, 0u) << "strength 0.1 starts nothing";
    DriftelLightBombHook(&at, nullptr, 20.0f, 0.0f);
    ASSERT_NE(LightBombState.tasks[3], nullptr);
    EXPECT_FLOAT_EQ(Power(3), 4.0f) << "both free: 2 x min(2, 3)";
    DriftelLightBombHook(&near, nullptr, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(Power(3), 4.0f) << "a bomb at 2 or more takes nothing";
    EXPECT_EQ(LightBombState.tasks[4], nullptr) << "within 150 the near bomb takes the blast";
    // Near a weak bomb: fed up to 2.
    reinterpret_cast<float*>(LightBombState.tasks[3]->auxWork)[0] = 1.5f;
    // Size 3 is strength 0.3, so the bomb goes from 1.5 to 1.8.
    DriftelLightBombHook(&near, nullptr, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(Power(3), 1.8f);
    // Strength 3 would take 1.8 to 4.8; feeding stops at 2.
    DriftelLightBombHook(&near, nullptr, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(Power(3), 2.0f);
    // Far from the only bomb: the second slot, at min(strength, 2).
    DriftelLightBombHook(&far, nullptr, 10.0f, 0.0f);
    // The first bomb burns at the origin, 300 away, so it does not absorb this blast and the free
    // slot is used.
    ASSERT_NE(LightBombState.tasks[4], nullptr);
    EXPECT_FLOAT_EQ(Power(4), 1.0f);
    // Both burning: the nearest is fed, however far.
    reinterpret_cast<float*>(LightBombState.tasks[4]->auxWork)[0] = 0.5f;
    // From x = 2000 the bomb at 300 is 1700 away and the one at the origin 2000, so slot 4 gets
    // the strength of 1: 0.5 + 1 = 1.5. With no slot free, the limit of 150 no longer applies.
    const KwVector away = {2000, 0, 0};
    DriftelLightBombHook(&away, nullptr, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(Power(4), 1.5f);
}

TEST_F(Stage27World, APowerAboveFiveIsCutOnTheFirstUpdateAndABombEndsBelowATenth) {
    const KwVector at = {0, 0, 0};
    DriftelLightBombHook(&at, nullptr, 40.0f, 0.0f);
    Task* bomb = LightBombState.tasks[3];
    ASSERT_NE(bomb, nullptr);
    // Strength 4 is held to 3 and doubled, giving 6. That is above the 5 a burning bomb may have,
    // which the first update then enforces.
    EXPECT_FLOAT_EQ(Power(3), 6.0f);
    LightBombExec(bomb);
    EXPECT_FLOAT_EQ(Power(3), 5.0f);
    // Starts at 1 because the update above already counts.
    int updates = 1;
    // A bomb that has burnt out replaces its own exec, so the loop watches the function pointer
    // and not the power. The limit of 400 keeps a bomb that never fades from hanging the test.
    while (bomb->exec == LightBombExec && updates < 400) {
        LightBombExec(bomb);
        ++updates;
    }
    EXPECT_LT(updates, 400);
    // The slot is emptied by the destructor, which runs when the task system processes the ended
    // task. After this call the bomb pointer must not be used.
    TaskRunLevels();
    EXPECT_EQ(LightBombState.busy, 0u) << "the destructor empties the slot";
}

TEST_F(Stage27World, ExplosionsNearTheCameraAddGlow) {
    // A zeroed view puts the camera at the origin, so the x of each blast is its distance.
    CameraView view = {};
    CameraViews[0] = &view;
    const struct {
        float distance, size, glow;
    } cases[] = {{0, 10, 1.0f}, {200, 10, 0.5f}, {400, 10, 0.0f}, {500, 10, 0.0f}};
    for (const auto& c : cases) {
        // The hook adds to the sum, so it has to start from zero for each case.
        DriftelGlowAdd = 0.0f;
        const KwVector at = {c.distance, 0, 0};
        DriftelLightBombHook(&at, nullptr, c.size, 0.0f);
        EXPECT_FLOAT_EQ(DriftelGlowAdd, c.glow) << c.distance;
    }
}

TEST_F(Stage27World, TheGlowDecaysFasterWithoutABombAndNeverPassesTwo) {
    // The manager gets an empty exec so that the glow moves only when the test calls the step by
    // hand.
    Task* manager = TaskCreateWithWork(2, "manager", EmptyFunc, TaskWithWork);
    ASSERT_NE(manager, nullptr);
    DriftelGlowSet(manager, 1.0f);
    DriftelGlowStep(manager);
    EXPECT_FLOAT_EQ(DriftelGlowLevel(manager), 0.9f);
    // S starts at 0 and moves toward the glow as it was before this update's decay: 0.38 x 1.0 =
    // 0.38. Had the decay come first it would be 0.38 x 0.9 = 0.342.
    EXPECT_FLOAT_EQ(manager->work->scale.x, 0.38f) << "S eased toward G by 0.38";
    // Only the busy bit of slot 3 is set, with no task behind it. That is enough to slow the decay
    // from a factor of 0.9 to 0.96.
    LightBombState.busy = 1u << 3;
    DriftelGlowSet(manager, 1.0f);
    DriftelGlowStep(manager);
    EXPECT_FLOAT_EQ(DriftelGlowLevel(manager), 0.96f);
    LightBombState.busy = 0;
    // With the bomb gone, 0.96 decays to 0.864, then two pending shakes and the added glow go on
    // top: 2.964 before the cap. Both inputs are used up by the step, so a shake or an addition
    // counts for one update.
    ExplosionShakeCount = 2;
    DriftelGlowAdd = 0.5f;
    DriftelGlowStep(manager);
    EXPECT_FLOAT_EQ(DriftelGlowLevel(manager), 2.0f) << "0.864 + 1.6 + 0.5, capped";
    EXPECT_EQ(ExplosionShakeCount, 0u);
    EXPECT_FLOAT_EQ(DriftelGlowAdd, 0.0f);
    EXPECT_EQ(FogCurrent.a, &DriftelFogB) << "no glow: the alternate record";
    EXPECT_EQ(FogCurrent.b, &StageFogRecord);
    // The step leaves this global pointing at fog records and the fixture does not reset it.
    FogCurrent = {};
}

TEST(Stage27Fog, TheBlendFactorRunsFromZeroToOneWithoutAnOpenEnd) {
    // The factor is s itself up to 0.9, but 1.45 still gives 0.9, so the curve is not one straight
    // line. Values below 0 and above 2 are held at the ends.
    const struct {
        float s, x;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.9f, 0.9f}, {1.45f, 0.9f}, {2.0f, 1.0f}, {9.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(DriftelBlendAngleFactor(c.s), c.x, 1e-5f) << c.s;
    EXPECT_NEAR(DriftelFogFactor(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(DriftelFogFactor(2.0f), 1.0f, 1e-3f);
    // The blend factor is taken as a share of 90 degrees and the fog factor is its sine: 0.5 gives
    // 45 degrees, about 0.707.
    EXPECT_NEAR(DriftelFogFactor(0.5f), std::sin(45.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_TRUE(DriftelSkyHidden(2500.0f, -2400.0f));
    EXPECT_TRUE(DriftelSkyHidden(2999.0f, -2400.0f));
    // The limit itself is already outside: 2999 hides the sky and 3000 does not.
    EXPECT_FALSE(DriftelSkyHidden(3000.0f, -2400.0f));
}

// ---- Relighting ----------------------------------------------------------------------------------

TEST_F(Stage27World, ARelightHoldsWhileRequestedAndGivesBackTheEntryItFound) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    LightPlayer[0] = 1;
    DriftelRelightRequest[0] = 1;
    DriftelRelightStep();
    EXPECT_EQ(LightPlayer[0], 3);
    EXPECT_EQ(DriftelRelightRequest[0], 0u) << "consumed";
    // A second request during a running relight must not save the entry again. It would store the
    // 3 set by the relight itself, and the 1 found at the start would be lost.
    DriftelRelightRequest[0] = 1;
    DriftelRelightStep();
    EXPECT_EQ(LightPlayer[0], 3);
    DriftelRelightStep();
    EXPECT_EQ(LightPlayer[0], 1) << "the first update without a request restores";
    // A relight that finds entry 3 already in force gives back 3, not 0.
    LightPlayer[0] = 3;
    // Whether a relight is running cannot be read from the entry, since 3 may be what was there
    // before. The saved value has to be 3 here as well.
    DriftelRelightRequest[0] = 1;
    DriftelRelightStep();
    DriftelRelightStep();
    EXPECT_EQ(LightPlayer[0], 3);
    // No second player: its request waits untouched.
    DriftelRelightRequest[1] = 1;
    // A request is consumed only for a player who exists.
    DriftelRelightStep();
    EXPECT_EQ(DriftelRelightRequest[1], 1u);
}

TEST_F(Stage27World, TheRelightChildAsksForPlayersWithinItsRadius) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    Task* parent = TaskCreateWithWork(2, "parent", EmptyFunc, TaskWithWork);
    Task* child = LightRequestChildCreate(parent);
    ASSERT_NE(child, nullptr);
    LightRequestStart(child);
    // The body's centre is 1 above the feet: at 35 - 1 + 0.01 it is just inside.
    const struct {
        float y, scale;
        std::uint32_t asked;
    } cases[] = {{35.99f, 0.0f, 1}, {36.0f, 0.0f, 0}, {70.5f, 1.0f, 1}, {72.0f, 1.0f, 0}};
    // Distances run from the body's centre at y = 1. With scale 0 the radius is 35 and the edge is
    // outside: 35.99 is 34.99 away and asks, 36 is exactly 35 away and does not. Scale 1 widens
    // the reach: 69.5 away still asks, 71 does not.
    for (const auto& c : cases) {
        // The child only raises the request and never lowers it, so the last case's answer has to
        // be wiped.
        DriftelRelightRequest[0] = 0;
        child->work->position = {0, c.y, 0};
        child->work->scale.x = c.scale;
        LightRequestExec(child);
        EXPECT_EQ(DriftelRelightRequest[0], c.asked) << c.y;
    }
}

// ---- Steps ----------------------------------------------------------------------------------------

TEST(Stage27Steps, TheShuttleClockGivesTheFractionOfEachFrame) {
    // Converting a NaN to an integer is undefined in C++, so placement values have to be checked
    // before they are truncated.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One way takes T frames, of which the first n are a wait, and the way back takes T more. With
    // T = 70 and n = 10, frame 40 gives (40 - 10) / 60 = 0.5. Frame 100 is 30 into the way back,
    // 20 after its wait, so 1 - 20 / 60. Frame 140 starts the cycle again.
    const struct {
        int mode;
        float sx, sy, sz;
        std::uint32_t frame;
        float f;
    } cases[] = {
        // T = 60 / 1 + 10 = 70, n = 10.
        {1, 60, 0.9f, 10.0f, 5, 0.0f},
        {1, 60, 0.9f, 10.0f, 40, 0.5f},
        {1, 60, 0.9f, 10.0f, 75, 1.0f},
        {2, 60, 0.9f, 10.0f, 100, 1.0f - 20.0f / 60.0f},
        {2, 60, 0.9f, 10.0f, 140, 0.0f},
        // T = 0: the step stays at its base.
        {1, 0, 0.9f, 0.5f, 33, 0.0f},
        // T = n: the first half 0, the second 1.
        {1, 0, 0.9f, 10.0f, 5, 0.0f},
        {1, 0, 0.9f, 10.0f, 15, 1.0f},
        // A quarter swing of radius 50 at 1 a frame: w = 1.1465 degrees, T = 78 + 0.
        {3, 50, 0.9f, 0.0f, 39, 0.5f},
        // Placement floats that are not numbers or are huge keep the step still or in range.
        {1, nan, 0.9f, 0.0f, 10, 0.0f},
        {1, 60, nan, 0.0f, 10, 0.0f},
    };
    // One frame changes the fraction by 1/60 = 0.0167 on the straight runs and 1/78 = 0.0128 on
    // the swing, so a tolerance of 0.01 still catches a clock that is one frame off.
    for (const auto& c : cases)
        EXPECT_NEAR(StepShuttleFraction(c.mode, c.sx, c.sy, c.sz, c.frame), c.f, 0.01f) << c.mode << " " << c.frame;
    // A quarter of a circle of radius 50 is 78.5 long; at 1 a frame it truncates to 78.
    EXPECT_EQ(StepShuttlePeriod(3, 50, 0.9f, 0.0f), 78);
    // The last frame number does not fit a signed 32-bit integer, and both placement floats are
    // far beyond one. The fraction has to stay in range all the same.
    for (std::uint32_t frame : {0u, 12345u, 4000000000u}) {
        const float f = StepShuttleFraction(2, 1e30f, 0.9f, 1e30f, frame);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    // Truncation goes toward zero, a NaN becomes 0, and a value too large for an integer is held
    // near the largest one.
    EXPECT_EQ(PlacementTrunc(nan), 0);
    EXPECT_EQ(PlacementTrunc(-2.9f), -2);
    EXPECT_GT(PlacementTrunc(1e30f), 2000000000);
}

TEST(Stage27Steps, ALiftRisesOnALandingWaitsForACallAndComesBack) {
    std::uint8_t state = 0;
    float y = 0.0f;
    // The three flags at the end are a landing, a call and a freeze. State and height are passed
    // by reference and carry over from call to call, so the order of the calls below matters.
    EXPECT_FALSE(StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, false).started);
    EXPECT_TRUE(StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, true, false, false).started);
    EXPECT_EQ(state, StepMoving);
    // The update that starts the lift does not move it. These two do, at 4 each, which gives 8;
    // the next would reach 12 and stops at 10.
    StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, false);
    StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, false);
    EXPECT_FLOAT_EQ(y, 8.0f);
    EXPECT_TRUE(StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, false).arrived);
    EXPECT_FLOAT_EQ(y, 10.0f);
    EXPECT_EQ(state, StepRaised);
    StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, true, false, false);
    EXPECT_EQ(state, StepRaised) << "no call back: it stays up";
    EXPECT_TRUE(StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, true, false).started);
    StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, true);
    EXPECT_FLOAT_EQ(y, 10.0f) << "frozen: no motion";
    // 10, 6, 2, and then 0, since the last step would pass the base.
    for (int i = 0; i < 3; ++i) StepLiftMove(4, state, y, 0.0f, 10.0f, 4.0f, false, false, false);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_EQ(state, 0);
    // Mode 5 sinks, keeping the carry bit.
    state = StepCarrying;
    // The state is a set of bits. Starting a move has to add its bit without dropping the one that
    // says a player is being carried.
    StepLiftMove(5, state, y, 0.0f, 10.0f, 4.0f, true, false, false);
    StepLiftMove(5, state, y, 0.0f, 10.0f, 4.0f, false, false, false);
    EXPECT_FLOAT_EQ(y, -4.0f);
    EXPECT_EQ(state, StepCarrying | StepMoving);
    // The panels rise for 30 updates and then close sideways for 30. At 45 they are half closed,
    // 6.25 x 15 / 30 = 3.125 in from 10.75; from 60 on they stay at 10.75 - 6.25 = 4.5.
    const StepPanelPlace rising = StepPanelAt(15, 6.25f), closing = StepPanelAt(45, 6.25f), shut = StepPanelAt(65, 6.25f);
    EXPECT_FLOAT_EQ(rising.y, -2.0f);
    EXPECT_FLOAT_EQ(closing.x, 10.75f - 3.125f);
    EXPECT_FLOAT_EQ(shut.x, 4.5f);
}

// A LASTSTEP lift (mode 4, rising 20 at 2 an update) with player 1 standing on it.
struct LastStepRide : Stage27World {
    Task* step = nullptr;
    Task* player = nullptr;
    TaskWork camera{};  // keeps the step in range with no player about
    // The mode has to be in rotation[0] before the first exec, which sets the step up and creates
    // its StepWork. The camera is a member and not a local, because the step still needs it while
    // the test body runs.
    void SetUp() override {
        Stage27World::SetUp();
        CameraTaskWorkPtr = &camera;
        player = Player(0, {0, 0, 0});
        step = Placed(ObjectDfLastStep, {0, 0, 0}, {20.0f, 1.9f, 0.0f});
        ASSERT_NE(step, nullptr);
        step->work->rotation[0] = 4;
        step->exec(step);
        ASSERT_NE(StepWorkOf(step), nullptr);
        step->userData.word = 100;  // long since anyone stood on it
    }
    // Standing takes two things together: the character's ground object is the step, and the
    // ground flag is set in the player's work. The cast is needed because the complement is
    // computed as an int.
    void Stand(bool on) {
        if (!player) return;
        CharacterWork* cw = CharacterWorkOf(player);
        cw->groundObject = on ? step : nullptr;
        if (on) player->work->flags |= PlayerStatusGround;
        else player->work->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
    }
};

TEST_F(LastStepRide, PanelsRiseForThirtyUpdatesThenTheLiftRidesAndSetsThePlayerDown) {
    Stand(true);
    step->exec(step);
    EXPECT_TRUE(step->work->subMode & StepCarrying);
    EXPECT_TRUE(step->work->subMode & StepMoving);
    int waited = 0;
    // Counts the updates in which the height stays the same. The update above that began the ride
    // also stood still, so 29 here makes the full 30. The second condition ends the loop if the
    // lift never moves.
    for (;;) {
        const float y = step->work->position.y;
        step->exec(step);
        if (step->work->position.y != y || waited > 40) break;
        ++waited;
    }
    EXPECT_EQ(waited, 29) << "the lift waits while the panels rise";
    int rode = 0;
    // The loop above broke off on the first movement, so 2 of the 20 units are already behind the
    // lift.
    while (!(step->work->subMode & StepRaised) && rode < 40) {
        step->exec(step);
        ++rode;
    }
    EXPECT_FLOAT_EQ(step->work->position.y, 20.0f);
    EXPECT_TRUE(step->work->subMode & StepCarrying) << "held until the next update";
    // Arriving and letting go are separate updates: the lift is raised first, and the next update
    // drops the carry bit and places the player.
    step->exec(step);
    EXPECT_FALSE(step->work->subMode & StepCarrying);
    EXPECT_NEAR(player->work->position.y, 23.0f, 6.01f) << "3 above the step (with its bob)";
    EXPECT_EQ(player->work->subMode, 15) << "set down in action 15";
}

TEST_F(LastStepRide, ARideWhosePlayerIsGoneGoesOnWithoutHim) {
    Stand(true);
    step->exec(step);
    ASSERT_TRUE(step->work->subMode & StepCarrying);
    // The player can be reached through either table, so both entries are cleared. The step then
    // has a carry bit set and nobody to carry.
    PlayerTaskWorks[0] = nullptr;
    PlayerCharacterWorks[0] = nullptr;
    // Far more than the 30 updates of waiting and the 10 of riding, so the lift is bound to have
    // arrived.
    for (int i = 0; i < 200; ++i) step->exec(step);
    EXPECT_FALSE(step->work->subMode & StepCarrying);
    EXPECT_TRUE(step->work->subMode & StepRaised);
}

// ---- Capsule bombs ---------------------------------------------------------------------------------

TEST(Stage27Capsule, TheRunTurnsAtItsEndsAfterTheWait) {
    // Rising at 5 between B - 30 and B + 30 (L = -10 counts as 10), wait 0.
    std::uint16_t timer = 0;
    // 25 + 5 reaches the upper end exactly. The timer belongs to the caller and is counted only at
    // an end of the run.
    float y = 25.0f;
    y = CapsuleTravel(y, 0.0f, -10.0f, 5.0f, 0, timer);
    EXPECT_FLOAT_EQ(y, 30.0f);
    y = CapsuleTravel(y, 0.0f, -10.0f, 5.0f, 0, timer);
    EXPECT_FLOAT_EQ(y, 30.0f);
    EXPECT_EQ(timer, 1) << "the first update at the end counts";
    y = CapsuleTravel(y, 0.0f, -10.0f, 5.0f, 0, timer);
    EXPECT_FLOAT_EQ(y, -30.0f) << "the second jumps to the other end";
    EXPECT_EQ(timer, 0);
    // Speed 0 counts as downward but never moves from B.
    timer = 0;
    // The height is not fed back: each call starts again from 7, the middle of the run, so no end
    // is reached and the timer stays at 0.
    for (int i = 0; i < 50; ++i) EXPECT_FLOAT_EQ(CapsuleTravel(7.0f, 7.0f, 10.0f, 0.0f, 3, timer), 7.0f);
    EXPECT_EQ(timer, 0);
}

TEST_F(Stage27World, ABrokenCapsuleBurstsExplodesLiesBurntAndRidesAgain) {
    ASSERT_NE(Player(0, {50, 0, 0}), nullptr);
    SetStatus status = {};
    Task* capsule = Placed(ObjectDfCapsuleBomb, {0, 40, 0}, {1.0f, 10.0f, 0.0f});
    ASSERT_NE(capsule, nullptr);
    capsule->setStatus = &status;
    // The first exec sets the capsule up. It keeps its placed height in scale.z, since position.y
    // changes with the travel and the respawn needs the original.
    capsule->exec(capsule);
    EXPECT_FLOAT_EQ(capsule->work->scale.z, 40.0f) << "B";
    EXPECT_NE(CapsuleHitChildOf(capsule), nullptr);
    capsule->work->subMode = 1;  // the hittable part was hit
    capsule->exec(capsule);
    EXPECT_EQ(capsule->work->mode, 1);
    // The update that noticed the hit only changed the mode. These 21 leave the capsule breaking,
    // and the one after them sets it off.
    for (int i = 0; i < 21; ++i) capsule->exec(capsule);
    EXPECT_EQ(capsule->work->mode, 1);
    DriftelGlowAdd = 0.0f;
    capsule->exec(capsule);
    EXPECT_EQ(capsule->work->mode, 2) << "the 22nd update of the break explodes";
    EXPECT_FLOAT_EQ(DriftelGlowAdd, 0.3f);
    bool blast = false;
    // The tasks of a level form a ring, so the walk has to stop when next comes back to the head;
    // there is no null at the end.
    for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        blast = blast || t->exec == DmgColExec;
    EXPECT_TRUE(blast);
    // The 0.3 of the explosion is still in the sum, so 3.3 also shows that the other nine updates
    // add nothing.
    for (int i = 0; i < 10; ++i) capsule->exec(capsule);
    EXPECT_FLOAT_EQ(DriftelGlowAdd, 3.3f) << "update 10 of the burn adds 3";
    // Freed while burnt, the placement remembers; the next spawn starts burnt.
    SaveBurstStateOnFree(capsule);
    EXPECT_EQ(status.state, 1);
    // With the 10 updates above this makes 182. The save in between was called by hand and did not
    // free the capsule, so it can go on running.
    for (int i = 0; i < 172; ++i) capsule->exec(capsule);
    EXPECT_EQ(capsule->work->mode, 0) << "the 182nd update rides again";
    // The new run begins at the lower end, B - 30 = 10, and not at the placed height of 40.
    EXPECT_FLOAT_EQ(capsule->work->position.y, 40.0f - 10.0f - 20.0f);
    Task* again = Placed(ObjectDfCapsuleBomb, {0, 40, 0}, {1.0f, 10.0f, 0.0f});
    again->setStatus = &status;
    again->exec(again);
    EXPECT_EQ(again->work->mode, 2);
    // The status is a local and the tasks outlive this function, so their pointers to it have to
    // be cut.
    capsule->setStatus = again->setStatus = nullptr;
}

// ---- Small objects ---------------------------------------------------------------------------------

TEST_F(Stage27World, AFogZoneRampsItsGlowWhileTheCameraStaysInside) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    // Angle X is the number of updates the ramp takes: 4 adds 0.25, 0.5, 0.75 and so on. 0 gives
    // the full glow at once, and so does 4096.
    const struct {
        std::int32_t angleX;
        float first, third;
    } cases[] = {{0, 1.0f, 1.0f}, {4096, 1.0f, 1.0f}, {4, 0.25f, 0.75f}};
    for (const auto& c : cases) {
        Task* zone = Placed(ObjectDfFogCol, {0, 0, 0}, {50, 50, 50});
        zone->work->rotation[0] = c.angleX;
        zone->exec(zone);
        float glow[3];
        for (float& g : glow) {
            DriftelGlowAdd = 0.0f;
            FogColStep(zone, {10, 10, 10});
            g = DriftelGlowAdd;
        }
        EXPECT_FLOAT_EQ(glow[0], c.first) << c.angleX;
        EXPECT_FLOAT_EQ(glow[2], c.third) << c.angleX;
        DriftelGlowAdd = 0.0f;
        FogColStep(zone, {60, 0, 0});
        EXPECT_FLOAT_EQ(DriftelGlowAdd, 0.0f) << "leaving drops it at once";
        FogColStep(zone, {0, 0, 0});
        // With angle X at 4 this is 0.25 again. Going out resets the ramp; it does not pause it.
        EXPECT_FLOAT_EQ(DriftelGlowAdd, c.first) << "and coming back ramps it up again";
        TaskFree(zone);
    }
    // A full turn is 0x10000 units, so one degree is 182.04, cut to 182. The cut is toward zero,
    // which keeps both directions equal.
    EXPECT_EQ(ContSpinStep(1.0f), 182);
    EXPECT_EQ(ContSpinStep(-1.0f), -182);
    EXPECT_EQ(ContSpinStep(std::numeric_limits<float>::quiet_NaN()), 0);
    float frame = 0.0f;
    for (int i = 0; i < 24; ++i) frame = SparkFrameStep(frame, 0.5f);
    EXPECT_FLOAT_EQ(frame, 0.0f) << "twelve frames, two updates each, round again";
    EXPECT_FLOAT_EQ(SparkFrameStep(0.0f, -0.5f), 0.0f) << "run backwards from the start it stays on the first frame";
    EXPECT_FLOAT_EQ(SparkFrameStep(3.0f, 0.5f), 3.5f);
}

// ---- Cameras and decoration ------------------------------------------------------------------------

TEST(Stage27Cameras, TheScanLampDarkensAndSteps) {
    // The lamp loses a third a frame until frame 3, stays dark through 15 and is back at full on
    // 18. It does not repeat from there: frame 40 is still 1.
    const struct {
        std::uint32_t frame;
        float ratio;
    } cases[] = {{0, 1.0f}, {1, 2.0f / 3.0f}, {2, 1.0f / 3.0f}, {3, 0.0f}, {15, 0.0f},
                 {16, 1.0f / 3.0f}, {17, 2.0f / 3.0f}, {18, 1.0f}, {19, 1.0f}, {40, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(CamLampRatio(c.frame), c.ratio, 1e-6f) << c.frame;
    const int steps[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    // Each step lasts 20 frames, and the 7 keeps the sample away from the changes. Frame 127 is in
    // interval 6, on the way down: 8 - 6 = 2. After eight intervals, at frame 160, the cycle
    // begins again.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CamHLampStep(20u * i + 7u), steps[i]) << i;
    EXPECT_EQ(CamHLampStep(160u), 0);
}

TEST_F(Stage27World, ACameraHeadBreaksOffOnceForTwentyPoints) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    SetStatus status = {};
    Task* cam = Placed(ObjectDfCamV, {50, 40, 0}, {0.0f, 0, 0});
    cam->setStatus = &status;
    // Has to be set before the first exec, which turns it into the head's starting angle.
    cam->work->rotation[0] = 1;
    cam->exec(cam);
    EXPECT_EQ(cam->work->timer, 0x8000) << "angle X bit 0 turns the head round";
    const std::uint32_t before = Score;
    cam->exec(cam);
    EXPECT_FLOAT_EQ(cam->work->position.y, 40.0f) << "speed 0 stands still";
    cam->work->subMode = 1;  // the head part was hit
    cam->exec(cam);
    EXPECT_EQ(cam->work->mode, 1);
    EXPECT_EQ(Score, before + 20u);
    cam->exec(cam);
    EXPECT_EQ(Score, before + 20u) << "once";
    // Called by hand to store the broken state in the placement, which the second camera then
    // reads on its first exec.
    cam->destructor(cam);
    EXPECT_EQ(status.state, 1);
    Task* again = Placed(ObjectDfCamV, {50, 40, 0});
    again->setStatus = &status;
    again->exec(again);
    EXPECT_EQ(again->work->mode, 1) << "met again it is still broken";
    cam->setStatus = again->setStatus = nullptr;
}

TEST_F(Stage27World, ADecorationPieceTakesTheRowItsScaleClampsTo) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    // The scale is held to 0 through 5 and a NaN counts as 0. It is clamped but not rounded: 2.7
    // stays 2.7 in the work. Of the rows tried here only row 1 gets collision.
    const struct {
        float scale;
        float row;
        bool solid;
    } cases[] = {{-3.0f, 0, false}, {2.7f, 2.7f, false}, {40.0f, 5, false}, {1.0f, 1, true},
                 {std::numeric_limits<float>::quiet_NaN(), 0, false}};
    for (const auto& c : cases) {
        Task* kaz = Placed(ObjectDfKazObj, {0, 0, 0}, {c.scale, 0, 0});
        kaz->exec(kaz);
        EXPECT_FLOAT_EQ(kaz->work->scale.x, c.row) << c.scale;
        EXPECT_EQ(kaz->work->collision != nullptr, c.solid) << c.scale;
        EXPECT_EQ(kaz->exec, RobjExec);
        // The first exec sets the piece up and hands over to RobjExec, so this second call is the
        // one that runs it.
        kaz->exec(kaz);
        TaskFree(kaz);
    }
}

// ---- Bridges ------------------------------------------------------------------------------------------

TEST_F(Stage27World, ADynamiteBridgeWithNoChargesLeftFallsAndTakesItsDeckAlong) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* bridge = Placed(ObjectDfBridgeDyna, {0, 0, 0});
    bridge->work->rotation[0] = 9;
    bridge->exec(bridge);
    BridgeWork* b = BridgeWorkOf(bridge);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->registered);
    // The first exec builds the bridge and registers its deck; only this second one looks for
    // charges and lets go.
    bridge->exec(bridge);
    EXPECT_EQ(bridge->work->mode, 1) << "no dynamite of its group: loose on the first update";
    EXPECT_FALSE(b->registered) << "its deck is no longer solid where it hung";
    EXPECT_EQ(bridge->work->flags & 0x100, 0);
    // The fall is stepped on its record alone, often enough for the speed to settle at its limit.
    for (int i = 0; i < 2000; ++i) BridgeFallStep(b);
    EXPECT_NEAR(b->fallVelocity.y, -10.0f, 0.05f) << "it sinks at 10 an update";
    // This releases the record, so b must not be used from here on. The destructor is then set to
    // null so that freeing the task later does not run it a second time.
    bridge->destructor(bridge);
    EXPECT_EQ(bridge->velocityWork, nullptr) << "the slot is cleared with the record";
    bridge->destructor = nullptr;
    // A fixed bridge stays and marks a player standing by.
    Task* fixed = Placed(ObjectDfBridge, {0, 0, 0});
    fixed->exec(fixed);
    fixed->exec(fixed);
    EXPECT_EQ(fixed->work->mode, 0);
    EXPECT_NE(fixed->work->flags & 0x100, 0);
}

// ---- Laser fences ---------------------------------------------------------------------------------

TEST(Stage27Lasers, TheBeamSweepsFiveAnUpdateAndHasNoLengthWhileFrozen) {
    // The beam runs from a - b to a + b, each end held within -w and w. For frame 21 that is 5 -
    // 40 = -35 and 5 + 40 = 45.
    const struct {
        float w;
        std::int32_t f;
        bool frozen;
        float s, e;
    } cases[] = {
        {50, 1, false, -50, -50},  // m = 200: a = 5 - 100, both ends clamped at -w
        {50, 21, false, -35, 45},  // a = 105 - 100 = 5, b = 40
        {50, 2, false, -28, 48},   // even: half a cycle on, a = 110 - 100, b = 38
        {50, 31, false, 15, 50},   // a = 155 - 100 = 55: the far end clamped at w
        {50, 7, true, 50, 50},     // frozen: both ends at w
        {11, 3, true, 11, 11},
    };
    for (const auto& c : cases) {
        const LazerSpan span = LazerSpanAt(c.w, c.f, c.frozen);
        EXPECT_FLOAT_EQ(span.s, c.s) << c.w << " " << c.f;
        EXPECT_FLOAT_EQ(span.e, c.e) << c.w << " " << c.f;
    }
    // Five times the last frame number does not fit 32 bits, and at this width the exact ends mean
    // little. What must hold is that the start never passes the end.
    for (std::int32_t f : {-7, 0, 2147483000}) {
        const LazerSpan span = LazerSpanAt(1e20f, f, false);
        EXPECT_LE(span.s, span.e);
    }
    EXPECT_EQ(LazerBeams(0.0f), 1);
    EXPECT_EQ(LazerBeams(3.9f), 3);
    EXPECT_EQ(LazerBeams(std::numeric_limits<float>::quiet_NaN()), 1);
    // The touch sphere stays on the fence: its ends at w + 4, a band of 2.5 round one beam.
    const LazerPoint far = LazerClamp(1000.0f, 30.0f, 50.0f, 10.0f, 1);
    // 1000 along the fence is pulled back to 50 + 4, and 30 across to the edge of the single
    // beam's band.
    EXPECT_FLOAT_EQ(far.x, 54.0f);
    EXPECT_FLOAT_EQ(far.y, 2.5f);
    // Three beams 10 apart reach down to 20, plus the band of 2.5.
    EXPECT_FLOAT_EQ(LazerClamp(0.0f, -100.0f, 50.0f, 10.0f, 3).y, -22.5f);
}

// ---- Doors -------------------------------------------------------------------------------------------

TEST_F(Stage27World, EachKindOfDoorWatchesItsOwnCondition) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    TaskWork camera{};
    camera.position = {1000, 0, 0};
    CameraTaskWorkPtr = &camera;
    Task* door = Placed(ObjectDfShutter, {1000, 0, 0});
    door->exec(door);
    ASSERT_NE(SlideDoorWorkOf(door), nullptr);
    // rotation[2] is the kind of door and rotation[0] the number it watches. Kind 0 takes that
    // number as a switch and kind 1 as an enemy group, so the same 5 is looked up in different
    // tables.
    door->work->rotation[0] = 5;
    door->work->rotation[2] = 0;
    SwitchTable[5] = 0;
    EXPECT_FALSE(SlideDoorCondition(door));
    SwitchTable[5] = SwitchOn;
    EXPECT_TRUE(SlideDoorCondition(door)) << "switch 5 on";
    SwitchTable[5] = 0;
    door->work->rotation[2] = 1;
    EnemyGroupCounts[5] = 2;
    EXPECT_FALSE(SlideDoorCondition(door));
    EnemyGroupCounts[5] = 0;
    EXPECT_TRUE(SlideDoorCondition(door)) << "group 5 wiped out";
    // A proximity door turned a quarter: its box runs along the world's x.
    door->work->rotation[2] = 3;
    door->work->rotation[1] = 0x4000;
    const struct {
        TaskVector at;
        bool inside;
    } cases[] = {{{1000, 0, 0}, true},    {{1149, 0, 0}, true},  {{1151, 0, 0}, false}, {{921, 0, 0}, true},
                 {{919, 0, 0}, false},    {{1000, 0, 99}, true}, {{1000, 0, 101}, false}, {{1000, 79, 0}, true},
                 {{1000, 81, 0}, false},  {{1000, -11, 0}, false}, {{1000, 0, -99}, true}, {{0, 0, 0}, false}};
    // The box is not centred on the door: it reaches 150 one way along x and 80 the other, 100 to
    // both sides in z, 80 up and less than 11 down.
    for (const auto& c : cases) {
        p->work->position = c.at;
        EXPECT_EQ(SlideDoorCondition(door), c.inside) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
}

TEST_F(Stage27World, AProximityDoorUnlocksOpensClosesAndSettlesInItsCounts) {
    Task* p = Player(0, {100, 0, 0});
    TaskWork camera{};
    CameraTaskWorkPtr = &camera;
    Task* door = Placed(ObjectDfShutter, {100, 0, 0});
    door->exec(door);
    door->work->rotation[2] = 3;
    SlideDoorWork* s = SlideDoorWorkOf(door);
    // Runs the door until it reaches a mode and returns the updates that took. If the mode never
    // comes it returns 400, which fails the counts below.
    auto until = [&](std::uint8_t mode) {
        int n = 0;
        while (door->work->mode != mode && n < 400) {
            door->exec(door);
            ++n;
        }
        return n;
    };
    // 16 updates of unlocking, 20 for the bolt and 67 for the panels, 103 in all.
    EXPECT_EQ(until(ShutterOpen), 16 + 20 + 67);
    EXPECT_FLOAT_EQ(s->open, 1.0f);
    // The recoil bounces and stays at or above zero.
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
        door->exec(door);
        EXPECT_GE(s->recoil[2], 0.0f);
        peak = std::max(peak, s->recoil[2]);
    }
    EXPECT_NEAR(peak, 4.1f, 0.3f);
    // 300 from the door, well outside its box, so the condition fails on the next update.
    p->work->position = {-200, 0, 0};
    door->exec(door);
    EXPECT_EQ(door->work->mode, ShutterClosing);
    EXPECT_EQ(1 + until(ShutterSettling), 86) << "with the update that began the closing";
    EXPECT_EQ(until(ShutterShut), 21);
    // Every unlocking counts its full 16 updates again.
    p->work->position = {100, 0, 0};
    door->exec(door);
    EXPECT_EQ(door->work->mode, ShutterUnlocking);
    // The update that entered the unlocking was the first of the 16.
    EXPECT_EQ(until(ShutterBolt), 15);
    // A switch door whose switch goes off snaps shut at once.
    door->work->rotation[2] = 0;
    door->work->rotation[0] = 7;
    SwitchTable[7] = SwitchOn;
    // The door is in the middle of its bolt phase when its kind changes; with switch 7 on it
    // simply carries on until it is open.
    until(ShutterOpen);
    SwitchTable[7] = 0;
    door->exec(door);
    // Unlike the proximity door, it skips the closing and settling modes, so the panels and the
    // bolt have to be put back to zero in this same update.
    EXPECT_EQ(door->work->mode, ShutterShut);
    EXPECT_FLOAT_EQ(s->open, 0.0f);
    EXPECT_FLOAT_EQ(s->bolt, 0.0f);
}

} // namespace
