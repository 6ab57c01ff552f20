// Stage 14's objects: the wind areas' box, the press cycle and the drum's
// turn, the lanes under stage 14's rules (slots, whose pad shakes), the bar's
// two-player twin, the arrow boards' chase, the letter sign, the ramp's size
// classes and belt, and the rail block's rail.
#include "src/stg14_Skelvane/Stage14.h"

#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

// The scale holds half sizes, so the box spans x 90 to 110, z -40 to 0 and y 45 to 55 around its
// position. The heading turns it about its own middle.
TaskWork Area(std::uint8_t kind, std::int32_t heading = 0) {
    TaskWork w{};
    w.subMode = kind;
    w.position = {100.0f, 50.0f, -20.0f};
    w.rotation[1] = heading;
    w.scale = {10.0f, 5.0f, 20.0f};
    return w;
}

TEST(WindArea, StrictFacesOpenBelowForWindAndClosedForWind2) {
    struct Case {
        std::uint8_t kind;
        float x, y, z;
        int inside;
    };
    const float nan = std::nanf("");
    // A point on a face counts as outside: 109.9 is in, 110 is out. Kind 0 uses the height of its
    // origin as its top, so y 50 is out although the scale would reach 55, and it has no floor.
    // Kind 1 keeps both faces, 45 and 55. A NaN coordinate must give 0, which holds only while a
    // comparison that comes out false means outside.
    const Case cases[] = {
        {0, 100.0f, 49.0f, -20.0f, 1},  {0, 109.9f, 49.0f, -20.0f, 1},   {0, 110.0f, 49.0f, -20.0f, 0},  // x face
        {0, 100.0f, 49.0f, 0.0f, 0},    {0, 100.0f, 50.0f, -20.0f, 0},                                   // z face, origin height
        {0, 100.0f, -5000.0f, -20.0f, 1},                                                                // any depth
        {1, 100.0f, 54.9f, -20.0f, 1},  {1, 100.0f, 55.0f, -20.0f, 0},  {1, 100.0f, 45.1f, -20.0f, 1},
        {1, 100.0f, 45.0f, -20.0f, 0},  {1, 100.0f, 10.0f, -20.0f, 0},
        {0, nan, 49.0f, -20.0f, 0},     {0, 100.0f, nan, -20.0f, 0},    {1, 100.0f, nan, -20.0f, 0},
    };
    for (const Case& c : cases) {
        const TaskWork a = Area(c.kind);
        const float p[3] = {c.x, c.y, c.z};
        EXPECT_EQ(WindAreaContains(&a, p), c.inside) << int(c.kind) << " " << c.x << " " << c.y << " " << c.z;
    }
    // Turned a quarter, the long side lies along x.
    const TaskWork turned = Area(1, 0x4000);
    // Each point lies 15 from the middle along one axis. Unturned, the first would be out (15
    // against 10) and the second in (15 against 20). The quarter turn swaps both answers, so an
    // ignored heading fails both checks.
    const float along[3] = {115.0f, 50.0f, -20.0f}, across[3] = {100.0f, 50.0f, -5.0f};
    EXPECT_EQ(WindAreaContains(&turned, along), 1);
    EXPECT_EQ(WindAreaContains(&turned, across), 0);
}

TEST(KxHammer, StrokesSixteenFramesEachWayAndGuardsAZeroSpeed) {
    TaskWork w{};
    w.rotation[2] = 0x0800;  // no hold: a 32-frame cycle
    w.scale.z = 100.0f;
    std::vector<float> first;
    for (std::uint32_t f = 0; f < 32; ++f) first.push_back(KxHammerOffset(&w, f));
    // Two further cycles are held against the recorded one, which shows that the offset depends on
    // the frame alone and carries no state from call to call.
    for (std::uint32_t f = 32; f < 96; ++f) EXPECT_FLOAT_EQ(KxHammerOffset(&w, f), first[f % 32]) << f;
    EXPECT_NEAR(first[0], -100.0f, 1e-3f) << "down: from 100 below";
    EXPECT_NEAR(first[16], 0.0f, 1e-3f) << "the placement height half a cycle on";
    for (float o : first) EXPECT_TRUE(o <= 0.0f && o >= -100.0f) << o;
    // A nonzero value here mirrors the stroke: the offset runs between 0 and 100 above the
    // placement instead of between -100 and 0.
    w.rotation[0] = 0x100;  // up
    for (std::uint32_t f = 0; f < 32; ++f) EXPECT_TRUE(KxHammerOffset(&w, f) >= 0.0f && KxHammerOffset(&w, f) <= 100.0f);
    // The whole word is nonzero while its low half is 0, so the guard has to look at the 16-bit
    // speed and not at the word. Frame 70000 also goes past what 16 bits hold.
    w.rotation[2] = 0x10000;  // a stroke speed of 0 in the low 16 bits
    for (std::uint32_t f : {0u, 1u, 5000u, 70000u}) EXPECT_TRUE(std::isfinite(KxHammerOffset(&w, f))) << f;
    w.scale.y = 1.0f;
    // The height part is (scale.y + 1) x 50: 1 gives 100 and -3 gives -100, which square to the
    // same 10000. The other part, 625, is 25 squared.
    EXPECT_FLOAT_EQ(KxHammerRadius(&w), std::sqrt(100.0f * 100.0f + 625.0f));
    w.scale.y = -3.0f;
    EXPECT_FLOAT_EQ(KxHammerRadius(&w), std::sqrt(100.0f * 100.0f + 625.0f)) << "(-2 x 50) squared";
}

TEST(KxHammer2, TheDrumTurnsByRotationXEachFrameWrapping) {
    // The angle is the speed times the frame, cut to signed 16 bits: 0x4000 x 2 = 0x8000 reads as
    // -0x8000. The frame is cut first, so 0x10003 counts as 3.
    EXPECT_EQ(KxDrumAngle(0x100, 3), 0x300);
    EXPECT_EQ(KxDrumAngle(-0x100, 3), -0x300);
    EXPECT_EQ(KxDrumAngle(0x4000, 2), -0x8000) << "16 bits";
    EXPECT_EQ(KxDrumAngle(0x100, 0x10003), 0x300) << "the frame as a signed 16-bit value";
}

// World for the tests that run tasks: land buffers, bound models and stage 14's lane rules. These
// and the pad settings are globals, so TearDown clears or restores them to keep them from reaching
// the next test.
class Stage14World : public stagesharedtest::SharedWorld {
protected:
    void SetUp() override {
        SharedWorld::SetUp();
        LandBuffersAlloc();
        SkelvaneModelsBind();
        ShakeLaneRuleSet = &SkelvaneLaneRules;
        savedVibration_ = VibrationOn;
        savedIds_[0] = PlayerControllerId[0];
        savedIds_[1] = PlayerControllerId[1];
        VibrationOn = 1;
        // Player n is given pad n, so VibPortTasks can be indexed by player in the checks.
        PlayerControllerId[0] = 0;
        PlayerControllerId[1] = 1;
    }
    void TearDown() override {
        SharedWorld::TearDown();
        LandBuffersFree();
        ShakeLaneLookSet = nullptr;
        ShakeLaneRuleSet = nullptr;
        TwoPlayerMode = 0;
        StageCleared = 0;
        VibrationOn = savedVibration_;
        PlayerControllerId[0] = savedIds_[0];
        PlayerControllerId[1] = savedIds_[1];
    }
    std::uint8_t savedVibration_ = 0;
    std::int32_t savedIds_[2] = {};
};

// Slot 16 is slot 0; the controller names the last player inside, whose pad
// shakes when the lanes start and again when one lands.
TEST_F(Stage14World, LanesFindSlotSixteenAsZeroAndShakeTheLastEntrantsPad) {
    TwoPlayerMode = 1;
    ASSERT_NE(Player(0, {0.0f, 0.0f, 300.0f}), nullptr);
    ASSERT_NE(Player(1, {0.0f, 0.0f, 0.0f}), nullptr);
    // The reach is 150, so player 1 at z 300 starts outside and player 2 at the middle starts
    // inside.
    Task* controller = Placed(SCOL, {0.0f, 0.0f, 0.0f}, {150.0f, 0.0f, 0.0f});
    controller->work->rotation[0] = 16;
    Task* lane = Placed(SLANE, {60.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, 0);
    TaskRunLevel(2);
    // Two lookups with different rules: ShakeColliderOf masks its index, so 16 becomes 0, while
    // ShakeColliderAt takes it as it is and finds nothing past slot 15.
    ASSERT_EQ(ShakeColliderOf(0), controller) << "16 AND 15";
    ASSERT_EQ(ShakeColliderAt(16), nullptr) << "sixteen slots";
    EXPECT_EQ(ShakeColliderTable, nullptr) << "stage 17's table stays untouched";
    // The start may take a few frames. The loop stops as soon as player 2's pad task appears, so
    // that task is still there to be checked.
    for (int frame = 0; frame < 5 && !VibPortTasks[1]; ++frame) TaskRunLevel(2);
    EXPECT_EQ(controller->work->subMode, 2) << "player 2 alone inside";
    EXPECT_NE(VibPortTasks[1], nullptr) << "player 2's pad as the lanes start";
    EXPECT_EQ(VibPortTasks[0], nullptr);
    while (VibPortTasks[1]) TaskRunLevel(0);
    bool landed = false;
    for (int frame = 0; frame < 400 && !landed; ++frame) {
        TaskRunLevel(2);
        // Level 0 is where the pad tasks run out, so it is stepped along with the lanes. The loop
        // ends in the frame of the landing, before the new shake can finish.
        TaskRunLevel(0);
        landed = lane->work->mode == LaneResting;
        // The lane may not start to fall within the first 115 frames.
        if (frame < 115) {
            EXPECT_NE(lane->work->mode, LaneFalling) << frame;
        }
    }
    ASSERT_TRUE(landed) << "a fall of 20 stays";
    EXPECT_EQ(lane->work->position.y, -20.0f);
    EXPECT_NE(VibPortTasks[1], nullptr) << "the landing shakes player 2's pad";
    EXPECT_EQ(VibPortTasks[0], nullptr);
    // Both inside: the last one found; player 1 alone; then nobody.
    PlayerTaskWorks[0]->position = {0.0f, 0.0f, 10.0f};
    // The controller stores the player's index plus one, overwriting it for each player found
    // inside, so with both inside player 2 wins. With nobody inside nothing is written and the old
    // number stays.
    TaskRunLevel(2);
    EXPECT_EQ(controller->work->subMode, 2) << "both inside: the last one found";
    PlayerTaskWorks[1]->position = {0.0f, 0.0f, 300.0f};
    TaskRunLevel(2);
    EXPECT_EQ(controller->work->subMode, 1);
    PlayerTaskWorks[0]->position = {0.0f, 0.0f, 300.0f};
    TaskRunLevel(2);
    EXPECT_EQ(controller->work->subMode, 1) << "kept once the sphere empties";
}

TEST_F(Stage14World, TheBarGetsATwinForPlayerTwoAndGoesAtTheStageClear) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* single = Placed(SxIronBar, {0.0f, 12.0f, 0.0f}, {400.0f, 0.0f, 0.0f});
    TaskRunLevel(2);
    EXPECT_EQ(single->exec, ObjectIronBarExec);
    EXPECT_EQ(single->child, nullptr) << "one player: one bar";
    // Freed so that the two-player half begins without the first bar.
    TaskFree(single);

    ASSERT_NE(Player(1, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* bar = Placed(SxIronBar, {0.0f, 12.0f, 0.0f}, {400.0f, 0.0f, 0.0f});
    bar->work->rotation[1] = 0x1234;
    TaskRunLevel(2);
    ASSERT_NE(bar->child, nullptr) << "player 2's twin";
    Task* twin = bar->child;
    // The twin is made during the run before. This further run takes it through its own setup
    // before its exec and work are read.
    TaskRunLevel(2);
    EXPECT_EQ(twin->exec, ObjectIronBarExec);
    EXPECT_EQ(twin->work->timer, 1) << "the timer word names the player";
    EXPECT_EQ(twin->work->position.y, 12.0f);
    EXPECT_EQ(twin->work->rotation[1], bar->work->rotation[1]) << "turned to its target as the placed bar was";
    auto* a = static_cast<IronBarWork*>(bar->userData.pointer);
    auto* b = static_cast<IronBarWork*>(twin->userData.pointer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->player, 0);
    EXPECT_EQ(b->player, 1);
    EXPECT_EQ(twin->child, nullptr) << "a twin makes no twin";
    StageCleared = 1;
    TaskRunLevel(2);
    EXPECT_EQ(TaskLevelHeads[2], nullptr) << "both freed at the clear";
}

TEST_F(Stage14World, APressOrDrumWithoutAFreeLandSlotStaysOut) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    // Emptying the pool first makes the allocation of the press and the drum fail. An exec that
    // never becomes the running one shows that the object stayed out.
    std::vector<MovableLandSlot*> taken;
    while (MovableLandSlot* s = LandObjectAlloc()) taken.push_back(s);
    Task* press = Placed(KxHammer, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 60.0f}, 0x800);
    TaskRunLevel(2);
    EXPECT_NE(press->exec, KxHammerExec);
    Task* drum = Placed(KxHammer2, {0.0f, 0.0f, 50.0f});
    TaskRunLevel(2);
    EXPECT_NE(drum->exec, KxHammer2Exec);
    // One slot free: the drum needs two and gives the one back.
    LandObjectFree(taken.back());
    taken.pop_back();
    Task* drum2 = Placed(KxHammer2, {0.0f, 0.0f, 50.0f});
    TaskRunLevel(2);
    EXPECT_NE(drum2->exec, KxHammer2Exec);
    // This succeeds only if the drum returned the single slot it had taken, since the pool was
    // otherwise empty.
    MovableLandSlot* back = LandObjectAlloc();
    EXPECT_NE(back, nullptr) << "the drum's one slot came back";
    if (back) taken.push_back(back);
    for (MovableLandSlot* s : taken) LandObjectFree(s);
}

// Each light has 30 frames, in the order 2, 1, 0, and fades over the first 8 of the next light's
// turn. At frame 4 the incoming light is at 4 / 8 = 0.5 and the outgoing one at 1 - 0.5. Light 0
// begins at 60 and is full at 68.
TEST(KxArrowBoard, OneLightAtATimeWithEightFrameCrossFades) {
    EXPECT_EQ(KxArrowLight(0, 2), 0.0f) << "dark at u = 0";
    EXPECT_EQ(KxArrowLight(0, 0), 1.0f) << "fading out from full";
    EXPECT_EQ(KxArrowLight(4, 0), 0.5f);
    EXPECT_EQ(KxArrowLight(4, 2), 0.5f);
    EXPECT_EQ(KxArrowLight(8, 2), 1.0f);
    EXPECT_EQ(KxArrowLight(8, 0), 0.0f);
    EXPECT_EQ(KxArrowLight(30, 1), 0.0f);
    EXPECT_EQ(KxArrowLight(38, 1), 1.0f) << "light 1 takes over for the second 30";
    EXPECT_EQ(KxArrowLight(68, 0), 1.0f);
    EXPECT_EQ(KxArrowLight(90 + 8, 2), 1.0f) << "repeats every 90";
}

TEST(Quorin, SevenStepsOfLettersThenDarkThenAllLit) {
    TaskWork w{};
    std::vector<int> shown;
    int previous = -1;
    // A step lasts 32 frames and a round has 9 steps, so 18 steps cover two rounds. The state is
    // read before QuorinStep, so frame 0 shows the zeroed work.
    for (int f = 0; f < 32 * 18; ++f) {
        // Only changes are recorded. Starting from -1 lets the first 0 in as well.
        if (w.subMode != previous) {
            shown.push_back(w.subMode);
            previous = w.subMode;
        }
        // Steps 7 and 8 of a round have mode 1: frame 224 gives 224 / 32 = 7. The mode is what
        // tells the dark 0 from the 0 that opens a round.
        if (f % 32 == 0) {
            EXPECT_EQ(w.mode, (f / 32) % 9 >= 7 ? 1 : 0) << f;
        }
        QuorinStep(&w);
    }
    // 0 to 6, then 0 (dark, mode 1) and 7 (all six lit), twice.
    const std::vector<int> cycle = {0, 1, 2, 3, 4, 5, 6, 0, 7, 0, 1, 2, 3, 4, 5, 6, 0, 7};
    EXPECT_EQ(shown, cycle);
}

TEST(KxScenery, PostersAirshipsAndTheRampsClasses) {
    EXPECT_EQ(KxPosterPicture(1.0f), 1);
    EXPECT_EQ(KxPosterPicture(2.0f), 0);
    EXPECT_EQ(KxAirshipKind(0.99f), 0);
    EXPECT_EQ(KxAirshipKind(1.0f), 1);
    EXPECT_EQ(RampEntryFlags(95.0f), 0x40000001u) << "95 + 5 = 100 is not above 100";
    EXPECT_EQ(RampEntryFlags(96.0f), 0x20000001u);
    // The shift wraps at 512 and runs negative: 532 - 512 = 20, returned as -20.
    EXPECT_EQ(KxBeltShift(14), -20) << "14 x 38 = 532, AND 0x1FF = 20";
    EXPECT_EQ(KxBeltShift(0), 0);
    EXPECT_EQ(KxRoadVariant(0x112), 8) << "0x12 = 18, mod 10";
    EXPECT_EQ(KxPoleVariant(5), 2);
}

TEST_F(Stage14World, TheRailTurnsWithTheBlock) {
    for (std::int32_t heading : {0, 0x2000, 0x4000, 0xC000}) {
        PathData* rail = KxRailBuild({100.0f, 10.0f, -50.0f}, heading);
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->pointCount, 4);
        EXPECT_EQ(rail->control, PathCtrlOrientedUp) << "the grind-rail control";
        const auto* p = static_cast<const PathPoint1*>(rail->points);
        const float localZ[4] = {50.0f, 16.667f, -16.667f, -50.0f};
        KwMatrix turn = kwIdentityMatrix();
        kwRotateMatrixY(&turn, static_cast<Angle>(heading));
        // The expected points are built in the block's own space, turned and then moved. The turn
        // is about y, so the height is 10 + 19.2 = 29.2 at every heading.
        for (int i = 0; i < 4; ++i) {
            const KwVector local = {0.25f, 19.2f, localZ[i]};
            KwVector w;
            kwTransformPoint(&turn, &w, &local, 0);
            EXPECT_NEAR(p[i].x, 100.0f + w.x, 1e-3f) << heading << " " << i;
            EXPECT_NEAR(p[i].y, 29.2f, 1e-3f);
            EXPECT_NEAR(p[i].z, -50.0f + w.z, 1e-3f);
            // A point's length is the distance to the next one, 100 / 3 here, and the last point
            // has no next.
            EXPECT_FLOAT_EQ(p[i].length, i < 3 ? 33.333f : 0.0f);
        }
        KxRailFree(rail);
    }
}

TEST_F(Stage14World, TheRailBlockEndsItsRailControlBeforeItsRail) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* block = Placed(KxRailBlock, {0.0f, 0.0f, 0.0f});
    TaskRunLevel(2);
    ASSERT_NE(block->child, nullptr) << "the rail's control";
    auto* control = PathCtrlWorkOf(block->child);
    ASSERT_NE(control, nullptr);
    // The control and the block share one rail, the block holding it in its user data. The control
    // therefore has to end before the rail is released, or its path would point to freed memory.
    EXPECT_EQ(control->path, block->userData.pointer);
    TaskFree(block);
    EXPECT_EQ(TaskLevelHeads[2], nullptr);
}

} // namespace
