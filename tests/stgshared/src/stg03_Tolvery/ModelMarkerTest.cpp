// The invisible marker MODMOD: it keeps only its placement and bit 0 of its z
// turn, and its display leaves the drawing state as it found it.
#include "graphics/kw/KwMatrix.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cstring>

namespace {

using stagesharedtest::SharedWorld;

// A marker's first exec reads its z turn and then hands over to the range check, while its display
// must leave the current matrix untouched. Each test therefore places a player first, runs level 2
// once and inspects the task's function pointers. Only the lowest bit of the turn counts: 0x7FFF
// gives 1, while 2 and -2 give 0.
TEST_F(SharedWorld, AMarkerKeepsBitZeroOfItsZTurnAndDrawsNothing) {
    const struct {
        std::int32_t rz;
        std::uint16_t timer;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {0x7FFF, 1}, {-2, 0}};
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    for (const auto& c : cases) {
        Task* marker = stagesharedtest::Placed(MODMOD, {10, 0, 0}, {0.5f, 1.0f, 2.0f}, c.rz);
        marker->work->rotation[0] = 0x1000;
        marker->work->rotation[1] = 0x2000;
        TaskRunLevel(2);
        EXPECT_EQ(marker->work->timer, c.timer) << c.rz;
        EXPECT_EQ(marker->exec, RangeCheckOnlyObject);
        EXPECT_EQ(marker->destructor, EmptyFunc);
        ASSERT_NE(marker->display, nullptr);
        kwResetMatrixStack();
        // Copied by value, because the pointer refers to the live matrix and would show any change
        // on both sides of the comparison.
        const KwMatrix before = *kwGetCurrentMatrix();
        marker->display(marker);
        EXPECT_EQ(std::memcmp(&before, kwGetCurrentMatrix(), sizeof before), 0) << "pushed and popped again";
        TaskFree(marker);
    }
}

// At 500 units the marker is told to free itself during its first run, before a display is set.
TEST_F(SharedWorld, AMarkerOutOfRangeEndsAtOnce) {
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    Task* marker = stagesharedtest::Placed(MODMOD, {500, 0, 0});
    TaskRunLevel(2);
    EXPECT_EQ(marker->exec, TaskFree);
    EXPECT_EQ(marker->display, nullptr);
}

} // namespace
