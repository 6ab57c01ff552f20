// Stage 54: the zone tree's boundaries, the battle track's cue, and the ship:
// solid by the whole part of |scale z|, the creak's volume by distance, and
// its motion standing still, running backwards and wrapping.
#include "src/stg54_Tombrel2P/Stage54.h"

#include "src/StageModule/BgmStart.h"
#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <string>

namespace {

// Feeds boundary values to the stage's pure rules for zones, ship solidity, creak volume and ship
// motion, then runs the music and ship tasks in a prepared world. The rule tests need no setup.
// The task tests share global game state, so the fixture prepares it and puts it back, and each
// loop pass sets its own inputs before running a task.
TEST(Stage54Zones, TheTreeAndItsBoundaries) {
    const struct {
        float x, z;
        std::uint32_t mask;
    } cases[] = {
        {-1250.1f, 0, 0x200},   {-1250.0f, 0, 0x2},     {0, 4899.9f, 0x2},     {0, 4900.0f, 0x4},
        {1559.9f, 6000, 0x4},   {1560.0f, 6000, 0x8},   {2000, 7499.9f, 0x8},  {2000, 7500.0f, 0x10},
        {6699.9f, 9299.9f, 0x10}, {6699.9f, 9300.0f, 0x20}, {6700.0f, 9300.0f, 0x40}, {7499.9f, 8000, 0x40},
        {7500.0f, 8000, 0x80},  {9839.9f, 8000, 0x80},  {9840.0f, 8000, 0x100}, {-5000, 20000, 0x200},
    };
    // A boundary value belongs to the zone beyond it: x = -1250.1 gives 0x200, while -1250.0 gives
    // 0x2. The last case shows that a low x decides alone, since z = 20000 does not change the
    // 0x200.
    for (const auto& c : cases) EXPECT_EQ(Stage54ZoneOf(c.x, c.z), c.mask) << c.x << ", " << c.z;
}

TEST(Stage54ShipRules, SolidForEvenWholePartsOfScaleZ) {
    const struct {
        float scaleZ;
        bool solid;
    } cases[] = {{0.0f, true}, {2.0f, true}, {-2.0f, true}, {1.0f, false}, {3.0f, false}, {2.9f, true}, {-1.5f, false}};
    // The fraction is cut off toward zero before the even test: 2.9 becomes 2 and is solid, -1.5
    // becomes -1 and is not. Rounding would turn both results round.
    for (const auto& c : cases) EXPECT_EQ(Stage54ShipSolid(c.scaleZ), c.solid) << c.scaleZ;
}

TEST(Stage54ShipRules, TheCreakIs85Within750AndFadesToMinus25At1500) {
    const struct {
        float d;
        bool heard;
        int volume;
    } cases[] = {{0.0f, true, 85}, {750.0f, true, 85}, {1125.0f, true, 30}, {1499.0f, true, -24}, {1500.0f, false, 0}};
    // Between 750 and 1500 the volume falls in a line by 110: at 1125, halfway, 85 - 55 = 30. At
    // 1499 it is about -24.85, cut to -24. At 1500 itself nothing is heard, so the volume is not
    // compared there.
    for (const auto& c : cases) {
        int volume = 0;
        EXPECT_EQ(Stage54ShipCreak(c.d, &volume), c.heard) << c.d;
        if (c.heard) {
            EXPECT_EQ(volume, c.volume) << c.d;
        }
    }
}

TEST(Stage54ShipRules, TheMotionStandsStillRunsBackwardsAndWraps) {
    const struct {
        float frame, scaleY, next;
    } cases[] = {{10.0f, -1.0f, 10.0f},    {0.0f, -2.0f, 199.0f}, {100.0f, -2.0f, 99.333f},
                 {199.0f, 0.0f, 0.0f},     {198.5f, 0.0f, 0.0f}, {198.0f, 0.0f, 198.667f}, {0.0f, 0.0f, 0.667f}};
    // The expected steps fit (scaleY + 1) * 0.667: -1 stands still and -2 takes 100 to 99.333.
    // Leaving the range drops the remainder: 198.5 + 0.667 passes 199 and gives 0, and 0 - 0.667
    // gives 199.
    for (const auto& c : cases)
        EXPECT_NEAR(ShipNextFrame(c.frame, c.scaleY, Stage54ShipFrames), c.next, 0.001f) << c.frame << " " << c.scaleY;
}

// Adds land buffers and a replaced music hook to the base world. The buffers are allocated after
// the base SetUp and freed after the base TearDown, so they exist for as long as the base world is
// being taken down.
class Stage54World : public stage42test::Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        LandBuffersAlloc();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        // Both start values are globals that the music test overwrites, so they go back to -1 for
        // whatever test runs next.
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
        LandBuffersFree();
    }
    int (*saved_)() = nullptr;
};

TEST_F(Stage54World, TheTrackStartsOnlyAtStateOneFrame57) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    Task* task = StageMusicTaskCreate(&Stage54MusicRule);
    ASSERT_NE(task, nullptr);
    const struct {
        int state, phase, frame;
        bool starts;
    } steps[] = {
        {StatePlay, 1, 56, false}, {StatePlay, 1, 57, true},  {StatePlay, 1, 58, false},
        {StatePlay, 2, 57, false}, {StatePlay, 0, 57, false}, {StateFadeIn, 1, 57, false},
    };
    // The same task serves all the steps. Frame 57 must match exactly, since 56 and 58 start
    // nothing, and the last three steps each break one other condition: phase 2, phase 0, or a
    // state other than play.
    for (const auto& s : steps) {
        GameState = s.state;
        p0->work->mode = p1->work->mode = 54;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        // Emptied on each pass, or the name written at frame 57 would still be there at frame 58
        // and look like a second start.
        BgmDeferredName[0] = '\0';
        BgmStartExec(task);
        EXPECT_EQ(std::string(BgmDeferredName), s.starts ? "btl_tr.adx" : "")
            << "state " << s.state << " phase " << s.phase << " frame " << s.frame;
    }
    TaskFree(task);
}

TEST_F(Stage54World, OnlyASolidShipTakesADeckAndMarksAPlayerNearIt) {
    Task* player = stage42test::Player(0, {0, 0, 100});
    ASSERT_NE(player, nullptr);
    const struct {
        float scaleZ;
        bool solid;
    } cases[] = {{0.0f, true}, {2.0f, true}, {-2.0f, true}, {1.0f, false}, {3.0f, false}};
    for (const auto& c : cases) {
        Task* ship = TaskCreateWithWork(2, "SHIP", Stage54Ship, TaskWithWork);
        ASSERT_NE(ship, nullptr);
        // The scale has to be set before the first call below, because whether the ship holds a
        // slot is checked right after that call.
        ship->work->scale = {0, 0, c.scaleZ};
        Stage54Ship(ship);
        EXPECT_EQ(Stage54ShipSlot(ship) != nullptr, c.solid) << c.scaleZ;
        // The exec pointer is read anew on each pass, so a routine installed by the ship itself
        // would be the one run. With scale y at 0, thirty runs advance the motion by 30 * 0.667 =
        // 20.01 frames, solid or not.
        for (int i = 0; i < 30; ++i) ship->exec(ship);
        EXPECT_EQ((ship->work->flags & Stage54ShipNear) != 0, c.solid) << "a player within 510: " << c.scaleZ;
        EXPECT_NEAR(Stage54ShipFrame(ship), 30 * 0.667f, 0.01f);
        TaskFree(ship);
    }
}

} // namespace
