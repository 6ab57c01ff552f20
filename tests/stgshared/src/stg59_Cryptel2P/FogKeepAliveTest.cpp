// The per-frame function that keeps the fog manager: made once, made again
// after it has been freed.
#include "src/OBJECT/FogTask.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, KeepingTheFogAliveMakesTheManagerOnlyWhenThereIsNone) {
    FogtaskKeepAlive();
    Task* manager = FogManagerTask;
    ASSERT_NE(manager, nullptr);
    FogtaskKeepAlive();
    EXPECT_EQ(FogManagerTask, manager);
    FogtaskManFree();
    EXPECT_EQ(FogManagerTask, nullptr);
    FogtaskKeepAlive();
    EXPECT_NE(FogManagerTask, nullptr) << "made again after it was freed";
    FogtaskManFree();
}

} // namespace
