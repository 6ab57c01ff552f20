// The bridges' side rails: stage 27's hang as solid land under the bridge's
// companion and go when the bridge blows loose; stage 24's hang under the
// bridge itself and stay.
#include "src/stg27_Driftel/Stage27.h"

#include "src/OBJECT/ObjectFramework.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;
using stagesharedtest::SharedWorld;

struct BridgeRails : SharedWorld {};

// The children form a ring.
int Children(const Task* parent) {
    const Task* first = parent ? parent->child : nullptr;
    if (!first) return 0;
    int n = 1;
    for (const Task* c = first->next; c && c != first && n < 64; c = c->next) ++n;
    return n;
}

TEST_F(BridgeRails, StageTwentySevensRailsGoWithTheFallAndStageTwentyFoursStay) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    struct Case {
        TaskFunc init;
        bool onCompanion;
        int railsAfterTheFall;
    };
    for (const Case c : {Case{ObjectDfBridgeDyna, true, 0}, Case{ObjectTbBridgeDyna, false, 2}}) {
        Task* bridge = Placed(c.init, {0, 0, 0});
        bridge->work->rotation[0] = 9;  // a group with no charge: loose on its first update
        bridge->exec(bridge);
        BridgeWork* b = BridgeWorkOf(bridge);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->rails[0], nullptr);
        ASSERT_NE(b->rails[1], nullptr);
        const Task* holder = c.onCompanion ? b->companion : bridge;
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(b->rails[0]->parent, holder);
        EXPECT_EQ(b->rails[1]->parent, holder);
        bridge->exec(bridge);
        ASSERT_EQ(bridge->work->mode, 1);
        TaskRunLevels();
        EXPECT_EQ(Children(holder) - (c.onCompanion ? 0 : (b->companion ? 1 : 0)), c.railsAfterTheFall);
        bridge->exec = TaskFree;
        TaskRunLevels();
    }
}

} // namespace
