// The rows of stage 34's object list that place other stages' shared objects
// reach the real ones: the no-control zone takes a player's buttons, the
// marker stays an inert placement.
#include "src/main_gc/PadRecords.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "tests/stg34/src/stg34_BastrelTavik/BastrelTestSupport.h"

#include <cstring>

namespace {

using bastreltest::BastrelWorld;

// Names are compared whole, so the trailing space in "MODMOD " below is part of the name. A name
// no row bears gives null, which the tests assert against before they use the row.
const ObjectListRow* Row(const char* name) {
    for (std::uint32_t i = 0; i < Stage34ObjectList.count; ++i)
        if (std::strcmp(Stage34ObjectList.rows[i].name, name) == 0) return &Stage34ObjectList.rows[i];
    return nullptr;
}

// The level, init and work flags come from the row itself, so a wrong entry in the list shows up
// in the task's behaviour. Position and scale are written before the caller runs level 2.
Task* PlacedFromRow(const ObjectListRow& row, const TaskVector& at, const TaskVector& scale) {
    Task* t = TaskCreateWithWork(row.level, row.name, row.init, row.workFlags);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->scale = scale;
    return t;
}

TEST_F(BastrelWorld, TheNoControlRowCancelsTheButtonsOfAPlayerInside) {
    const ObjectListRow* row = Row("NOINPCOL");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(bastreltest::Player(0, {0, 0, 0}), nullptr);
    odytest::PlayerHistoryPush(0, {2.0f, 0, 0});
    ASSERT_NE(PlacedFromRow(*row, {0, 0, 0}, {5.0f, 0, 0}), nullptr);
    TaskRunLevel(2);
    ASSERT_NE(NoconManager, nullptr);
    for (int update = 0; update < 2; ++update) {
        // Both inputs are pressed again before each pass, so the zeros checked after the loop come
        // from the tasks run in the last pass.
        JumpPressed[0] = ActionHeld[0] = 1;
        TaskRunLevel(0);
        TaskRunLevel(2);
    }
    EXPECT_EQ(JumpPressed[0], 0);
    EXPECT_EQ(ActionHeld[0], 0);
    // TearDown resets the world too; doing it here lets the test see the manager pointer and zone
    // count return to rest.
    bastreltest::ResetWorld();
    EXPECT_EQ(NoconManager, nullptr);
    EXPECT_EQ(NoconZoneCount, 0);
}

TEST_F(BastrelWorld, TheMarkerRowLeavesAnInertPlacement) {
    const ObjectListRow* row = Row("MODMOD ");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(bastreltest::Player(0, {0, 0, 0}), nullptr);
    Task* marker = PlacedFromRow(*row, {10, 0, 0}, {0, 0, 0});
    ASSERT_NE(marker, nullptr);
    TaskRunLevel(2);
    EXPECT_EQ(marker->exec, RangeCheckOnlyObject);
    EXPECT_EQ(marker->destructor, EmptyFunc);
}

} // namespace
