// The tumbling rock's exec: degrees per update from its placement, its
// collision kept while the game is frozen and the tumble stopped.
#include "src/stg40_Pursane/MeteorTumble.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, ARockTumblesByItsPlacedDegreesUnlessFrozen) {
    const struct {
        TaskVector scale;
        std::uint8_t freeze;
        std::int32_t dx, dy;
    } cases[] = {
        {{0, 0, 0}, 0, 65, 81},       // 0.36 and 0.45 degrees
        {{0, 1, 2}, 0, 247, 446},     // 1.36 and 2.45 degrees
        {{0, -0.36f, -0.45f}, 0, 0, 0},
        {{0, -1.36f, 0}, 0, -182, 81}, // truncated toward zero
        {{0, 1, 2}, 1, 0, 0},
    };
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    for (const auto& c : cases) {
        Task* rock = stagesharedtest::Placed(MeteorSpinExec, {50, 0, 0}, c.scale);
        stagesharedtest::GiveCollision(rock);
        GameFreeze = c.freeze;
        const int before = ColliListCount[4];
        TaskRunLevel(2);
        GameFreeze = 0;
        EXPECT_EQ(rock->work->rotation[0], c.dx) << c.scale.y;
        EXPECT_EQ(rock->work->rotation[1], c.dy) << c.scale.z;
        EXPECT_EQ(ColliListCount[4], before + 1) << "its collision stays, frozen or not";
        TaskFree(rock);
    }
}

} // namespace
