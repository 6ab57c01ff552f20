// Stage 50: one truck circles the arena, its trailer with the hunt piece of
// kind 2; the object list is stage 44's but for the cat's nearer wake.
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg50_Warpmire2P/Stage50.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <string>

namespace {

// Checks stage 50 in two ways: the frame hook is run in a small world with two players and the
// resulting task tree is followed from control task to cab to trailer to piece, and the object
// list is compared row by row with stage 44's. The fixture resets the shared world before and
// after each test, so no task or pointer carries over.
class Stage50World : public ::testing::Test {
protected:
    void SetUp() override { stage42test::ResetWorld(); }
    void TearDown() override { stage42test::ResetWorld(); }
};

TEST_F(Stage50World, TheHookMakesOneTruckWhoseTrailerCarriesPieceKindTwo) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 0}), nullptr);
    ASSERT_NE(stage42test::Player(1, {40, 0, 0}), nullptr);
    Stage50FrameHook();
    ASSERT_NE(Stage50ControlTask, nullptr);
    EXPECT_EQ(std::string(Stage50ControlTask->name), "ObjSetManExec");
    Task* cab = Stage50ControlTask->child;
    ASSERT_NE(cab, nullptr);
    // Siblings are linked in a ring, so a cab that is its own next has no other truck beside it.
    EXPECT_EQ(cab->next, cab) << "one truck";
    Task* trailer = cab->child;
    ASSERT_NE(trailer, nullptr);
    // The trailer's child is looked at only after three updates of level 2, not straight after the
    // hook.
    for (int k = 0; k < 3; ++k) TaskRunLevel(2);
    ASSERT_NE(trailer->child, nullptr);
    // Only the low byte of the rotation is compared; higher bits may hold anything.
    EXPECT_EQ(trailer->child->work->rotation[0] & 0xFF, 2) << "piece kind 2";
    EXPECT_EQ(DvRideWorkOf(cab)->path, WarpmireRidePath(0));
    Stage50FrameHook();
    EXPECT_EQ(Stage50ControlTask->child, cab) << "made once";
    TaskFree(Stage50ControlTask);
    TaskRunLevel(2);
    EXPECT_EQ(Stage50ControlTask, nullptr) << "its destructor clears the pointer";
}

TEST(Stage50List, TheRowsAreStage44sButTheCatWakesNearer) {
    const ObjectList& list = Stage50ObjectList();
    ASSERT_EQ(list.count, static_cast<std::uint32_t>(Stage44ObjectRows));
    for (int i = 0; i < Stage44ObjectRows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.rows[i].init, Stage44Rows()[i].init);
        // Row 59 keeps stage 44's init routine but not its distance, so it leaves this comparison
        // and is checked with its own numbers after the loop.
        if (i != 59) {
            EXPECT_EQ(list.rows[i].spawnDistSq, Stage44Rows()[i].spawnDistSq);
        }
    }
    EXPECT_EQ(list.rows[59].clipFlags, 0x4);
    EXPECT_EQ(list.rows[59].spawnDistSq, 1000000.0f);
}

} // namespace
