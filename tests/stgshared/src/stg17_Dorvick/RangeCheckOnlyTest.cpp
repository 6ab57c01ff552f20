// The range-check-only object: a row whose init it is stays an invisible,
// inert object that only despawns.
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

// Two objects on either side of the range limit run once: 409 squared is 167,281 and stays under
// 168,100, while 411 squared is 168,921 and ends the object.
TEST_F(SharedWorld, ARangeOnlyRowKeepsItselfInertUntilOutOfRange) {
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    Task* near = stagesharedtest::Placed(RangeCheckOnlyObject, {409, 0, 0}, {1, 2, 3}, 5);
    Task* far = stagesharedtest::Placed(RangeCheckOnlyObject, {411, 0, 0});
    // The near object gets a record so that the unchanged list count proves the exec enters
    // nothing, rather than having nothing to enter.
    stagesharedtest::GiveCollision(near);
    const int before = ColliListCount[4];
    TaskRunLevel(2);
    EXPECT_EQ(near->exec, RangeCheckOnlyObject) << "its own exec from then on";
    EXPECT_EQ(near->display, nullptr);
    EXPECT_EQ(near->work->rotation[2], 5) << "no field changes";
    EXPECT_EQ(near->work->scale.y, 2.0f);
    EXPECT_EQ(ColliListCount[4], before) << "never collides";
    EXPECT_TRUE(TaskIsDying(far) || far->exec == TaskFree) << "168,100 without a placement status";
}

} // namespace
