// The Bastrel objects as tasks driven through their real execs: the light-zone
// manager, a lift and its waits, a sliding block's carry and poison faces, the
// time switch's countdown freezing time and the laser fence losing its colliders,
// and the shutter's doorway blocker.
#include "tests/stg34/src/stg34_BastrelTavik/BastrelTestSupport.h"

#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"

namespace {

using bastreltest::BastrelWorld;
using bastreltest::ChildCount;
using bastreltest::Placed;

class BastrelTasks : public BastrelWorld {
protected:
    void SetUp() override {
        BastrelWorld::SetUp();
        LandBuffersAlloc();
    }
    void TearDown() override {
        kwSetNodeHook(nullptr);
        BastrelWorld::TearDown();
        LandBuffersFree();
    }
};

TEST_F(BastrelTasks, TheFirstZoneMakesTheOneManagerWhichChangesLightsFromItsSecondFrame) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 0}), nullptr);
    Task* a = Placed(GLightSwInit, TaskWithWork, {0, 0, 0}, 0x1234, 0, 0x0102, {50, 50, 50});
    Task* b = Placed(GLightSwInit, TaskWithWork, {30, 0, 0}, 0, 0, 0x0003, {50, 50, 50});
    TaskRunLevels();
    ASSERT_NE(GLightManager, nullptr);
    EXPECT_EQ(a->exec, GLightSwExec);
    EXPECT_EQ(b->exec, GLightSwExec);
    EXPECT_EQ(a->work->timer, 2);  // the shape type from the low bits of z
    EXPECT_EQ(a->work->rotation[0], 0);
    EXPECT_EQ(a->work->rotation[2], 0x0100);
    ASSERT_NE(b->work->collision, nullptr);
    EXPECT_EQ(b->work->collision->shapes[0].solidMask, 0x70);
    EXPECT_EQ(b->work->collision->shapes[0].flags, 0x2400u);
    // The manager's first frame only installs its exec.
    GLightZones.touched[0] = 1;
    TaskRunLevels();
    EXPECT_EQ(GLightManager->exec, GLightManagerExec);
    GLightZones.touched[0] = 1;
    TaskRunLevels();
    EXPECT_EQ(LightPlayer[0], GLightZoneLight);
    TaskRunLevels();
    EXPECT_EQ(LightPlayer[0], 0);
    Task* manager = GLightManager;
    TaskFree(manager);
    EXPECT_EQ(GLightManager, nullptr);
}

TEST_F(BastrelTasks, ALiftCarriesItsRiderUpAndWaitsToBeCalledBack) {
    Task* rider = bastreltest::Player(0, {0, 0, 0});
    ASSERT_NE(rider, nullptr);
    Task* lift = Placed(StepInit, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, 4, 0, 0, {20.0f, 0.9f, 0.0f});
    TaskRunLevels();
    ASSERT_EQ(lift->exec, StepExec);
    EXPECT_EQ(ChildCount(lift), 1);  // STEP's collider
    EXPECT_EQ(lift->work->id, 120);
    CharacterWork* cw = PlayerCharacterWorks[0];
    cw->groundObject = lift;
    TaskRunLevels();
    EXPECT_EQ(lift->work->subMode, 2);  // moving up
    TaskRunLevels();
    EXPECT_FLOAT_EQ(lift->work->position.y, 1.0f);
    const CarryRecord* carry = CarryRecordFor(lift, 0);
    ASSERT_NE(carry, nullptr);
    EXPECT_NEAR(carry->displacement.y, 1.0f, 1e-4f);
    for (int i = 0; i < 30; ++i) TaskRunLevels();
    EXPECT_FLOAT_EQ(lift->work->position.y, 20.0f);
    EXPECT_EQ(lift->work->subMode, 1);  // resting at the far end
    // A rider who stays on never sends it back; nor does leaving it far from home.
    for (int i = 0; i < 100; ++i) TaskRunLevels();
    EXPECT_EQ(lift->work->subMode, 1);
    cw->groundObject = nullptr;
    rider->work->position = {150, 0, 0};  // away, yet near enough to keep it in range
    for (int i = 0; i < 40; ++i) TaskRunLevels();
    EXPECT_EQ(lift->work->subMode, 1);
    EXPECT_GT(lift->work->id, 30);
    // A player near the home point calls it back down.
    rider->work->position = {0, 0, 0};
    TaskRunLevels();
    EXPECT_EQ(lift->work->subMode, 3);
    for (int i = 0; i < 30; ++i) TaskRunLevels();
    EXPECT_FLOAT_EQ(lift->work->position.y, 0.0f);
    EXPECT_EQ(lift->work->subMode, 0);
}

TEST_F(BastrelTasks, ABlockSlidesCarriesAndKeepsItsPoisonFacesAtHome) {
    ASSERT_NE(bastreltest::Player(0, {0, 40, 0}), nullptr);
    // m 5, w 5, facing 0, poison faces on; and one without poison (bit 0x1000).
    Task* block = Placed(BlockInit, TaskWithWork | TaskWithExtraWork | TaskWithAuxWork, {0, 0, 0}, 0x0505, 0, 0,
                         {0.0f, 0.0f, 20.0f});
    Task* bare = Placed(Block2Init, TaskWithWork | TaskWithExtraWork | TaskWithAuxWork, {100, 0, 0}, 0x0505, 0, 0x1000);
    ClockFrameCount = 0;
    TaskRunLevels();
    ASSERT_EQ(block->exec, BlockExec);
    ASSERT_EQ(bare->exec, Block2Exec);
    EXPECT_EQ(ChildCount(block), 2);
    EXPECT_EQ(ChildCount(bare), 0);
    EXPECT_FLOAT_EQ(block->work->position.z, 40.0f);  // +h, h = (60 + 20) / 2
    const float faceZ = block->child->work->position.z;
    ClockFrameCount = 5;
    TaskRunLevels();
    EXPECT_FLOAT_EQ(block->work->position.z, 20.0f);
    const CarryRecord* carry = CarryRecordFor(block, 0);
    ASSERT_NE(carry, nullptr);
    EXPECT_FLOAT_EQ(carry->displacement.z, -20.0f);
    EXPECT_FLOAT_EQ(block->child->work->position.z, faceZ);
    // Time stands (the frame counter does not move): no carry.
    TaskRunLevels();
    EXPECT_FLOAT_EQ(carry->displacement.z, 0.0f);
}

TEST_F(BastrelTasks, AHitOnTheSwitchHeadStopsTimeAndTheLaserLosesItsCollidersUntilTimeRunsOut) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 100}), nullptr);
    Task* sw = Placed(BlSwitchInit, TaskWithWork, {0, 0, 0}, 0, 0, 0, {0.0f, 0.0f, 30.0f});
    Task* fence = Placed(LazerInit, TaskWithWork | TaskWithExtraWork, {0, 0, 50}, 0, 0, 0, {50.0f, 10.0f, 3.0f});
    TaskRunLevels();
    ASSERT_NE(CountDown.manager, nullptr);
    ASSERT_EQ(ChildCount(sw), 1);
    EXPECT_EQ(ChildCount(fence), 1);  // one tracking collider for the one player
    TaskRunLevels();
    // The tracker sits on the fence at the point nearest the player (clamped to the rectangle).
    Task* tracker = fence->child;
    EXPECT_FLOAT_EQ(tracker->work->position.z, 50.0f);
    EXPECT_FLOAT_EQ(tracker->work->position.x, 0.0f);
    EXPECT_EQ(GameFreeze, 0);
    sw->child->work->flags |= 0x4;  // an attack hit the head
    TaskRunLevels();
    EXPECT_GE(CountDown.remaining, 29);  // set to the full 30, counting at once
    EXPECT_EQ(GameFreeze, 2);
    TaskRunLevels();
    EXPECT_EQ(ChildCount(fence), 0);
    int frames = 0;
    while (GameFreeze && frames < 100) {
        TaskRunLevels();
        ++frames;
    }
    EXPECT_EQ(GameFreeze, 0);
    EXPECT_LT(frames, 40);
    TaskRunLevels();
    EXPECT_EQ(ChildCount(fence), 1);
}

int SwitchNodesDrawn = 0;

TEST_F(BastrelTasks, TheSwitchsLatePassTurnsItsCircleForANearPlayerOnly) {
    Task* player = bastreltest::Player(0, {0, 0, 100});
    ASSERT_NE(player, nullptr);
    Task* sw = Placed(BlSwitchInit, TaskWithWork, {0, 0, 0});
    TaskRunLevels();
    ASSERT_NE(sw->displayLate, nullptr);
    SwitchNodesDrawn = 0;
    kwSetNodeHook([](KwObject*) { ++SwitchNodesDrawn; });
    sw->displayLate(sw);
    EXPECT_GT(SwitchNodesDrawn, 0) << "the circle is drawn posed by its motion";
    SwitchNodesDrawn = 0;
    player->work->position = {0, 0, 500};
    sw->displayLate(sw);
    kwSetNodeHook(nullptr);
    EXPECT_EQ(SwitchNodesDrawn, 0) << "nothing for a player 400 or more away";
}

TEST_F(BastrelTasks, AShutterBlocksItsDoorwayUntilItSlides) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 200}), nullptr);
    Task* door = Placed(ShutterInit, TaskWithWork, {0, 0, 0}, 3, 0, 0);
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(door->work->mode, 0);
    EXPECT_EQ(ChildCount(door), 1);
    SwitchTable[3] = 1;
    int frames = 0;
    while (door->work->mode != 3 && frames < 100) {
        TaskRunLevels();
        ++frames;
    }
    ASSERT_EQ(door->work->mode, 3);
    TaskRunLevels();
    EXPECT_EQ(ChildCount(door), 0);
    SwitchTable[3] = 0;
    TaskRunLevels();
    EXPECT_EQ(door->work->mode, 0);
    EXPECT_EQ(ChildCount(door), 1);
}

} // namespace
