// The capsule bomb's blast sphere and its burst-keeping destructor.
#include "src/stg27_Driftel/CapsuleBlast.h"

#include "src/set/SetStatus.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, TheBlastGrowsToEightyAndEnds) {
    static const CollisionShape sphere = {0, ColliFormSphere, 0, 0xE2, 0x400, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
    Task* blast = TaskCreateWithWork(3, "DmgColExec", DmgColExec, TaskWithWork);
    ASSERT_NE(blast, nullptr);
    ColliInit(blast, &sphere, 1, 2);
    int updates = 0;
    // The blast shows its end by replacing its own exec, which is what stops the loop. The limit
    // of 100 keeps a blast that never ends from hanging the run.
    while (blast->exec == DmgColExec && updates < 100) {
        DmgColExec(blast);
        ++updates;
    }
    // 53 steps of 1.5 make 79.5, still under 80, and the 54th makes 81.
    EXPECT_EQ(updates, 54) << "1.5 a step passes 80 on the 54th";
    // The collision sphere has to grow together with the drawn scale, so the two are compared
    // after the last step.
    EXPECT_FLOAT_EQ(blast->work->collision->shapes[0].a, blast->work->scale.x);
    TaskFree(blast);
}

TEST_F(SharedWorld, ABurstBombStaysBurst) {
    SetStatus status = {};
    Task* bomb = TaskCreateWithWork(2, "bomb", EmptyFunc, TaskWithWork);
    bomb->setStatus = &status;
    // Mode 1 must leave the saved state at 0; mode 2 is the one that writes 1. The order matters,
    // as the state would already be 1 if mode 2 came first.
    bomb->work->mode = 1;
    SaveBurstStateOnFree(bomb);
    EXPECT_EQ(status.state, 0);
    bomb->work->mode = 2;
    SaveBurstStateOnFree(bomb);
    EXPECT_EQ(status.state, 1);
    // The status is a local of this test, so the task gives up its pointer to it before being
    // freed.
    bomb->setStatus = nullptr;
    TaskFree(bomb);
}

} // namespace
