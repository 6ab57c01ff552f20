// The static prop's exec: the range check, then the collision record entered
// while the object stays; nothing to enter for a prop without a record.
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, ARangeColliPropEntersItsRecordOnlyWhileItStays) {
    const struct {
        float x;
        bool withRecord;
        bool stays;
        int entered;
    } cases[] = {
        {100.0f, true, true, 1},
        {100.0f, false, true, 0},
        {409.0f, true, true, 1}, // 168,100 without a placement status: 410 units
        {411.0f, true, false, 0},
    };
    for (const auto& c : cases) {
        stagesharedtest::ResetWorld();
        ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
        Task* prop = stagesharedtest::Placed(ObjectRangeColliExec, {c.x, 0, 0});
        ASSERT_NE(prop, nullptr);
        if (c.withRecord) stagesharedtest::GiveCollision(prop);
        const int before = ColliListCount[4];
        TaskRunLevel(2);
        EXPECT_EQ(ColliListCount[4] - before, c.entered) << c.x << " " << c.withRecord;
        EXPECT_EQ(prop->exec == ObjectRangeColliExec, c.stays) << c.x;
    }
}

} // namespace
