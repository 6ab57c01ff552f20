// The holdable pyramid's exec: it turns with the player carrying it. (Its
// first-lift animal is tested through the stages that place it.)
#include "src/OBJECT/ObjectPhysics.h"
#include "src/player/PlayerCore.h"
#include "src/stg28_Tombrel/Pyramid.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, ACarriedPyramidTurnsWithItsCarrier) {
    const struct {
        bool carried;
        int holder; // -1: nobody's
        std::int32_t rx, ry, rz;
    } cases[] = {
        {true, 0, 0x100, 0x4000 - 0x1000, 0x300},
        {true, 1, 0x111, 0x4000 - 0x2222, 0x333},
        {true, -1, 7, 8, 9},  // flagged carried, but no player holds it
        {false, 0, 7, 8, 9},  // not flagged carried: its own turn
    };
    for (const auto& c : cases) {
        stagesharedtest::ResetWorld();
        Task* p0 = stagesharedtest::Player(0, {0, 0, 0});
        Task* p1 = stagesharedtest::Player(1, {5, 0, 0});
        ASSERT_NE(p0, nullptr);
        ASSERT_NE(p1, nullptr);
        p0->work->rotation[0] = 0x100;
        p0->work->rotation[1] = 0x1000;
        p0->work->rotation[2] = 0x300;
        p1->work->rotation[0] = 0x111;
        p1->work->rotation[1] = 0x2222;
        p1->work->rotation[2] = 0x333;
        Task* pyramid = TaskCreateWithWork(2, "PYRAMID", PyramidExec, TaskWithWork | TaskWithVelocityWork);
        ASSERT_NE(pyramid, nullptr);
        pyramid->work->position = {2, 0, 0};
        pyramid->work->rotation[0] = 7;
        pyramid->work->rotation[1] = 8;
        pyramid->work->rotation[2] = 9;
        ComObjWorkAttach(pyramid);
        pyramid->destructor = ComObjWorkFree;
        if (c.carried) pyramid->work->flags |= ComObjCarried;
        if (c.holder >= 0) PlayerCharacterWorks[c.holder]->heldObject = pyramid;
        TaskRunLevel(2);
        // The physics step after the turn damps the x and z turns a little; the
        // y turn it leaves alone.
        EXPECT_EQ(pyramid->work->rotation[1], c.ry) << c.holder;
        EXPECT_NEAR(pyramid->work->rotation[0], c.rx, c.rx / 5 + 1) << c.holder;
        EXPECT_NEAR(pyramid->work->rotation[2], c.rz, c.rz / 5 + 1) << c.holder;
        if (c.holder >= 0) PlayerCharacterWorks[c.holder]->heldObject = nullptr;
    }
}

} // namespace
