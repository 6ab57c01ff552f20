// Stage 25's rules on a bare world: the clip rule and the water boxes, the
// floor's glow, the beat and the circling points, the flame word, the
// spinners' wrap, the hunter's touch, the breakables' saved state, the warp
// actions, the lion head's chance and the bats.
#include "src/stg25_Cryptel/Stage25.h"

#include "src/c_colli/Collision.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/Lionhead.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

// Rules overlap, so their order decides the bit, and the cases sit on or just beside the limits.
// Height matters too: at the origin y = -30 still gives 0x1000, while y = -30.1 gives 0x800.
TEST(CryptelClip, TheFirstRuleThatHoldsSetsTheBit) {
    const struct {
        float x, y, z;
        std::uint32_t bit;
    } cases[] = {
        {1200.0f, 0.0f, 1100.0f, 0x400000u},  // z 1100 is rule 1 even with x over 1100
        {1100.0f, 0.0f, 0.0f, 0x80000000u},   // x exactly 1100: rule 2
        {1099.9f, 0.0f, -700.0f, 0x8u},       {500.0f, 0.0f, -300.0f, 0x8000u},
        {-410.0f, 0.0f, 600.0f, 0x200000u},   {410.0f, 0.0f, 700.0f, 0x4u},
        {300.0f, 0.0f, 400.0f, 0x4000u},      {-300.0f, 0.0f, 300.0f, 0x2000u},
        {-300.0f, 0.0f, 900.0f, 0x2u},        {0.0f, -30.0f, 0.0f, 0x1000u},
        {0.0f, 0.0f, 215.0f, 0x20u},          {0.0f, -30.1f, 0.0f, 0x800u},
        {-500.0f, 0.0f, -700.0f, 0x10000u},   {-500.0f, 0.0f, -600.0f, 0x800u},
    };
    for (const auto& c : cases) EXPECT_EQ(CryptelBlockOf(c.x, c.y, c.z), c.bit) << c.x << " " << c.y << " " << c.z;
}

// The box edges are not alike on both sides: x = -690 is dry and -689.9 is wet, while x = 320 is
// still wet and 320.1 is dry. The levels can be compared exactly because they are fixed heights,
// not computed ones.
TEST(CryptelWater, FiveBoxesInOrderAndNoWaterElsewhere) {
    const struct {
        float x, z, level;
    } cases[] = {{-720.0f, -720.0f, -45.0f}, {-820.0f, -800.0f, -95.0f}, {-700.0f, -1000.0f, -95.0f},
                 {-690.0f, 0.0f, CryptelNoWater}, {-689.9f, 0.0f, -10.0f},  {320.0f, 320.0f, -10.0f},
                 {800.0f, -800.0f, 10.0f},   {900.0f, -800.0f, -40.0f}, {320.1f, 0.0f, CryptelNoWater},
                 {0.0f, 500.0f, CryptelNoWater}};
    for (const auto& c : cases) EXPECT_EQ(CryptelWaterLevelAt(c.x, c.z), c.level) << c.x << " " << c.z;
}

TEST(CryptelFloor, ATileIsDimFor84Of180FramesAndWhiteAtM4) {
    int dim = 0;
    // Each comparison adds 0 or 1, so the sum counts the dim frames of one whole cycle. Comparing
    // with == works only while the dim brightness is exactly the constant 0.2f.
    for (std::uint32_t f = 0; f < 180; ++f) dim += FloorGlowBrightness(0, 0, f) == 0.2f;
    EXPECT_EQ(dim, 84);
    EXPECT_EQ(FloorGlowBrightness(0, 0, 4), 1.0f);
    // Row 1 column 0 is a third of the cycle ahead: its m = 4 comes at frame 4 - 60.
    EXPECT_EQ(FloorGlowBrightness(1, 0, 124), 1.0f);
    // Each colour channel runs linearly from 0x503C32 at brightness 0 to white at 1, with alpha
    // always full. At 0.2 red is 80 + 0.2 x 175 = 115 = 0x73, green is 60 + 0.2 x 195 = 99 = 0x63
    // and blue is 50 + 0.2 x 205 = 91 = 0x5B.
    EXPECT_EQ(FloorGlowTint(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(FloorGlowTint(0.2f), 0xFF73635Bu);
    EXPECT_EQ(FloorGlowTint(0.0f), 0xFF503C32u);
}

TEST(CryptelBeat, FramesTwentyAndFiftyAndFourPointsOnACircle) {
    // Two full cycles of 60 are checked, so a beat that came only in the first cycle would fail at
    // frames 80 and 110.
    for (std::uint32_t f = 0; f < 120; ++f) EXPECT_EQ(CryptelBeatFrame(f), f % 60 == 20 || f % 60 == 50) << f;
    // The huge frame numbers check that turning the frame into an angle keeps the points on the
    // circle even at the top of the 32-bit range.
    for (std::uint32_t f : {0u, 257u, 0x10000000u, 0xFFFFFFFFu}) {
        KwVector p[4];
        CryptelCirclingPoints(f, p);
        for (const KwVector& v : p) {
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 50.2f, 0.1f);
            EXPECT_EQ(v.y, 160.0f);
        }
        // The dot product of two horizontal vectors is zero when they are at right angles. It is
        // points 0 and 2 that stand a quarter turn apart.
        EXPECT_NEAR(p[0].x * p[2].x + p[0].z * p[2].z, 0.0f, 0.1f) << "a quarter turn apart";
    }
    // Only the alpha byte pulses and the colour stays white. It is full at frame 4 and zero at
    // both ends of the cycle, frames 0 and 59, so the wrap shows no jump.
    EXPECT_EQ(CryptelPulseTint(4), 0xFFFFFFFFu);
    EXPECT_EQ(CryptelPulseTint(0), 0x00FFFFFFu);
    EXPECT_EQ(CryptelPulseTint(59) >> 24, 0u);
    EXPECT_EQ(CryptelBasinVolume(-30.1f), -20);
    EXPECT_TRUE(CryptelInBasin(-400.0f, 0.0f, 800.0f));
    EXPECT_FALSE(CryptelInBasin(-400.0f, 44.9f, 800.0f));
}

TEST(CryptelFlames, TheFrameGoesIntoTheLowBitsAndTheFlagsStay) {
    // The top two bits are kept and the fourteen below are replaced by the frame: 0x8123 & 0xC000
    // is 0x8000, and frame 3 makes it 0x8003. Old low bits must be cleared first, or 0x0120 would
    // survive.
    EXPECT_EQ(FlameTextureWord(0xC000u, 15), 0xC00Fu);
    EXPECT_EQ(FlameTextureWord(0x8123u, 3), 0x8003u);
    EXPECT_EQ(FlameTextureWord(0x3FFFu, 0), 0x0000u);
    EXPECT_EQ(FlameFrameNext(15), 0);
    // Repeated calls check the range 0 to 15 without relying on any particular start frame.
    for (int i = 0; i < 50; ++i) {
        const int f = FlameFrameStart();
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 16);
    }
}

TEST(CryptelMachinery, TheMotionFrameWrapsEitherWay) {
    // The step adds speed + 1, which is why -1 stands still and 10 with -3 gives 8. A result
    // outside the range is corrected by 100 just once: 1 - 2 = -1 becomes 99, but 1 - 299 = -298
    // becomes -198, still out of range, and is set to 0.
    EXPECT_EQ(MotionDecoStep(40.0f, -1.0f), 40.0f) << "speed -1 stands still";
    float f = 0.0f;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f = MotionDecoStep(f, 250.0f), 0.0f) << "251 less 100 is still 100 or more";
    EXPECT_EQ(MotionDecoStep(99.0f, 0.0f), 0.0f);
    EXPECT_EQ(MotionDecoStep(10.0f, -3.0f), 8.0f);
    EXPECT_EQ(MotionDecoStep(1.0f, -3.0f), 99.0f) << "below 0 wraps upwards";
    EXPECT_EQ(MotionDecoStep(1.0f, -300.0f), 0.0f);
}

TEST(CryptelWarps, ActionsAndMotionFrames) {
    // Both predicates are asked about every row, so an action that enters one kind of warp is also
    // shown not to enter the other. The rows with 0.49 and 9.9 lie just below the frames at which
    // the floor and the wall begin to answer.
    const struct {
        int action;
        float frame;
        bool floor, wall;
    } cases[] = {{61, 0.5f, true, false}, {63, 0.49f, false, false}, {78, 3.0f, true, false}, {64, 1.0f, false, false},
                 {65, 10.0f, false, true}, {67, 9.9f, false, false}, {66, 30.0f, false, true}, {59, 20.0f, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Warp2Enters(c.action, c.frame), c.floor) << c.action << " " << c.frame;
        EXPECT_EQ(WarpWallEnters(c.action, c.frame), c.wall) << c.action << " " << c.frame;
    }
}

TEST(CryptelLionhead, NoAnimalAtChanceZeroAndNineInTenPlusAHalf) {
    // Chance 9 frees the animal below (9 + 0.5) / 10 = 0.95. Chance 0 needs a case of its own,
    // since the same sum would give 0.05 and a roll of 0.0 would pass.
    EXPECT_FALSE(LionheadAnimalFreed(0, 0.0f));
    EXPECT_TRUE(LionheadAnimalFreed(9, 0.9499f));
    EXPECT_FALSE(LionheadAnimalFreed(9, 0.951f));
}

class CryptelWorld : public stagesharedtest::SharedWorld {};

TEST_F(CryptelWorld, TheHuntersTouchAnswersForTheParentAndForAClassFiveObject) {
    Task* hunter = Player(0, {0, 0, 0});
    ASSERT_NE(hunter, nullptr);
    // The touch needs both a hunter's character id and an attacking mode. The end of the test
    // breaks one at a time, restoring the mode before it changes the id, so each refusal has a
    // single cause.
    PlayerCharacterWorks[0]->characterId = 4;
    hunter->work->objectClass = 1;
    hunter->work->mode = 72;
    EXPECT_EQ(HunterAttackTouch(hunter), 1);
    // A child answers for its parent, whatever its own class.
    Task* child = TaskCreateChild(TaskWithWork, EmptyFunc, hunter);
    ASSERT_NE(child, nullptr);
    child->work->objectClass = 9;
    EXPECT_EQ(HunterAttackTouch(child), 1);
    // A parentless class-5 object names the player in its sub-mode byte.
    Task* thrown = Placed(EmptyFunc, {0, 0, 0});
    thrown->work->objectClass = 5;
    thrown->work->subMode = 0;
    EXPECT_EQ(HunterAttackTouch(thrown), 1);
    thrown->work->subMode = 1;
    EXPECT_EQ(HunterAttackTouch(thrown), 0) << "no player 1";
    hunter->work->mode = 79;
    EXPECT_EQ(HunterAttackTouch(child), 0) << "not an attack";
    hunter->work->mode = 72;
    PlayerCharacterWorks[0]->characterId = 0;
    EXPECT_EQ(HunterAttackTouch(hunter), 0) << "not a hunter";
}

TEST_F(CryptelWorld, BrokenShrinesAndChestsStayBrokenWithoutCollisionOrLand) {
    SetStatus status[2] = {};
    status[0].state = 1;
    status[1].state = 1;
    Task* shrine = Placed(MikoshiInit, {0, 0, 0});
    Task* chest = Placed(CryptelTreasureInit, {50, 0, 0});
    // The saved states must be attached before the first task run, because that is when the
    // objects decide whether they start broken.
    shrine->setStatus = &status[0];
    chest->setStatus = &status[1];
    TaskRunLevel(2);
    EXPECT_EQ(shrine->work->mode, 1);
    EXPECT_EQ(chest->work->mode, 1);
    EXPECT_EQ(shrine->work->collision, nullptr);
    EXPECT_EQ(chest->work->collision, nullptr);
    EXPECT_EQ(chest->userData.pointer, nullptr);
    // The records live on this test's stack, so the tasks let go of them before they run again or
    // are torn down.
    shrine->setStatus = chest->setStatus = nullptr;
    // Whole ones collide (with a player near, so they stay in range).
    ASSERT_NE(Player(0, {90, 0, 0}), nullptr);
    Task* whole = Placed(CryptelTreasureInit, {100, 0, 0});
    TaskRunLevel(2);
    EXPECT_EQ(whole->work->mode, 0);
    EXPECT_NE(whole->work->collision, nullptr);
}

TEST_F(CryptelWorld, ARoostOfRadiusZeroSendsItsBatsNowhere) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    Task* roost = Placed(CryptelBatInit, {0, 100, 0}, {0, 50, 0});
    // The roost takes its settings from the rotation words, so these are not angles. They are set
    // before the first run, which builds the list of bats.
    roost->work->rotation[0] = 10;
    roost->work->rotation[1] = 0x2000 | 3;
    roost->work->rotation[2] = 2000;  // R = 0
    CameraView view{};
    CameraViews[0] = &view;
    TaskRunLevel(2);
    ASSERT_NE(CryptelBatList(roost), nullptr);
    EXPECT_EQ(CryptelBatSpeed(roost), 0.0f);
    for (int i = 0; i < 600; ++i) TaskRunLevel(2);
    // Counting the bats in state 1 shows that they did set off, so the check against state 2
    // cannot pass merely because they all stayed hanging.
    int rising = 0;
    for (CryptelBatRecord* bat = CryptelBatList(roost); bat; bat = bat->next) {
        EXPECT_NE(bat->state, 2) << "never reaches the sky point";
        rising += bat->state == 1;
    }
    EXPECT_GT(rising, 0) << "a player at the roost sets them off";
    // The view is a local variable, so the global pointer must not outlive it.
    CameraViews[0] = nullptr;
}

TEST_F(CryptelWorld, InOnePlayerPlayAFarPlayerLeavesTheBatsHanging) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    Task* roost = Placed(CryptelBatInit, {0, 100, 0}, {500, 50, 500});
    roost->work->rotation[1] = 0x2000 | 4;
    roost->work->rotation[2] = 200;
    CameraView view{};
    // The camera is put at 500, 50, 500, the point given to the roost, while the player stays
    // about 707 units away on the ground plane. A near camera alone must therefore not start the
    // bats.
    view.pos = {500, 50, 500};
    CameraViews[0] = &view;
    TaskRunLevel(2);
    for (int i = 0; i < 300; ++i) TaskRunLevel(2);
    EXPECT_EQ(CryptelBatsFlying(roost), 0);
    CameraViews[0] = nullptr;
}

} // namespace
