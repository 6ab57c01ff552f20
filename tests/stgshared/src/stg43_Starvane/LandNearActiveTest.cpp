// The land pieces' exec: their dynamic land is active only while a player is
// within 80 of them.
#include "src/stg43_Starvane/LandNearActive.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

TEST_F(SharedWorld, LandIsActiveOnlyWhileAPlayerIsWithinEighty) {
    // The player's body centre stands 1 above its feet, level with the piece.
    const struct {
        int slot;
        float x;
        bool active;
    } cases[] = {{0, 79.5f, true}, {0, 80.5f, false}, {1, 79.5f, true}, {1, -80.5f, false}};
    for (const auto& c : cases) {
        stagesharedtest::ResetWorld();
        ASSERT_NE(stagesharedtest::Player(c.slot, {c.x, -1.0f, 0}), nullptr);
        Task* land = stagesharedtest::Placed(LandNearActiveExec, {0, 0, 0});
        land->work->flags = c.active ? 0 : 0x100; // the exec must change it
        TaskRunLevel(2);
        EXPECT_EQ((land->work->flags & 0x100) != 0, c.active) << c.slot << " at " << c.x;
        EXPECT_EQ(land->exec, LandNearActiveExec);
    }
}

} // namespace
