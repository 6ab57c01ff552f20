// The garden's drive items and trees: what a drive item writes into its record
// and how it turns, the tree record's round trip, sprouting, growing, life and
// the fruit a shaken tree lets fall.
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "src/OBJECT/Trail.h"
#include "src/misc/Misc.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cstring>
#include <vector>

namespace lumotest {
namespace trees {

constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

// Fixture for the garden's trees and drive items. All trees of one test share the single buffer
// record_ and write their state back into it, so a second call of Tree overwrites what the first
// one saved; read record_ before growing the next tree. The tasks are stepped by hand, which makes
// the frame counts in the tests exact.
class GardenTrees : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
    }
    // A tree from the record bytes given (a spot of its own).
    Task* Tree(std::vector<std::uint8_t> bytes) {
        // Padding with zeros lets a test give just the leading bytes: {3, 1, 0, 0} is a tree with
        // no fruit and a zero last byte. The copy below reads TreeRecordSize bytes, so the vector
        // must be that long first.
        bytes.resize(TreeRecordSize);
        std::memcpy(record_, bytes.data(), TreeRecordSize);
        return ALO_GrowTreeCreate(Here, record_);
    }
    // Calls the one task's exec directly, so other trees of the test stand still meanwhile and no
    // collision pass comes in between: a hit put in by Water is still there for the next exec.
    static void Run(Task* tree, int frames) {
        for (int i = 0; i < frames; ++i) tree->exec(tree);
    }
    // A watering can touching the tree's watering shape this frame.
    void Water(Task* tree) {
        static const CollisionShape can = {173, ColliFormSphere, 0x70, 0, 0, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
        // The can is made at the first watering and used again afterwards; the member starts null
        // for each test because every test gets its own fixture object.
        if (!can_) {
            can_ = Thing();
            ColliInit(can_, &can, 1, 5);
        }
        // The hit is entered by hand between the tree's shape 4 and the can's only shape, with no
        // regard to where they stand. It has to come before the exec that should notice it.
        ColliRecordHit(tree, &tree->work->collision->shapes[4], can_, &can_->work->collision->shapes[0]);
    }
    // Counts by asking for entry 0, 1, 2 and so on until one comes back null, which relies on the
    // category's entries lying without gaps.
    static int Fruits() {
        int n = 0;
        while (ALW_GetEntry(ALW_Fruit, n)) ++n;
        return n;
    }
    std::uint8_t record_[TreeRecordSize] = {};
    Task* can_ = nullptr;
};

// ---- Drive items -----------------------------------------------------------------------------------

TEST_F(GardenTrees, ADriveItemKeepsItsKindInItsRecordAndAKindOutsideEmptiesIt) {
    // Kinds 0 to 3 are valid and are stored as kind + 21, so the accepted ends become 21 and 24;
    // the values just outside, -1 and 4, must give no task.
    struct Case {
        int kind;
        bool made;
    } cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::uint8_t* at = AL_SaveFindFreeSlot(ALW_Minimal);
        ASSERT_NE(at, nullptr);
        ObjectRecord r = ObjectRecordRead(at);
        // The record starts with 22, a value none of the cases expects, so a creation that left
        // the record alone would fail in every row.
        r.kind = 22;
        r.garden = AreaNeut;
        ObjectRecordWrite(at, r);
        Task* drive = ALO_VorraDriveCreate(c.kind, Here, Here, at);
        EXPECT_EQ(drive != nullptr, c.made);
        if (c.made) {
            EXPECT_EQ(ObjectRecordRead(at).kind, c.kind + 21);
            ASSERT_NE(ALW_EntryOf(drive), nullptr);
            EXPECT_EQ(ALW_EntryOf(drive)->category, ALW_Minimal);
            EXPECT_EQ(ALW_EntryOf(drive)->kind, c.kind + 21) << "the pets' absorb row";
            // The registry entry carries the record's address as an integer, which ties the task
            // to its slot in the save.
            EXPECT_EQ(ALW_EntryOf(drive)->value, reinterpret_cast<std::intptr_t>(at));
            ASSERT_NE(ALO_VorraDriveWorkOf(drive)->trail, nullptr);
            EXPECT_EQ(ALO_VorraDriveWorkOf(drive)->trail->capacity, 8);
            TaskFree(drive);
            // The made item's slot is given back here, while a refused kind has its record emptied
            // by the creation itself.
            AL_SaveClearRecord(at);
        } else {
            EXPECT_LT(ObjectRecordRead(at).kind, 0) << "the record is emptied";
        }
    }
}

TEST_F(GardenTrees, ADriveItemSpinsAndBobsEveryFrameAndHovers) {
    const float above[3] = {0.0f, 6.0f, 0.0f};
    // A null record is accepted: this item simply has no place in the save.
    Task* drive = ALO_VorraDriveCreate(1, above, Here, nullptr);
    ASSERT_NE(drive, nullptr);
    VorraDriveWork* d = ALO_VorraDriveWorkOf(drive);
    EXPECT_EQ(d->head.mode, 1) << "it starts hovering";
    EXPECT_FLOAT_EQ(d->head.scale.x, 1.1f);
    for (int frame = 1; frame <= 3; ++frame) {
        drive->exec(drive);
        // The angle is compared in its low 16 bits. Both counters advance by a fixed step from
        // zero, so after the third frame they stand at 1920 and 1152.
        EXPECT_EQ(d->head.rotation[1] & 0xFFFF, 640 * frame);
        EXPECT_EQ(d->bob, 384 * frame);
    }
    EXPECT_EQ(ALO_VorraDriveColour(0), 0xFFFF00u);
    EXPECT_EQ(ALO_VorraDriveColour(3), 0xC02222u);
}

// ---- Trees -------------------------------------------------------------------------------------------

TEST_F(GardenTrees, TheRecordReadsBackAsItWasWritten) {
    // Byte 0 is the kind, byte 1 the stage and byte 3 the water in hundreds; byte 2 is a grown
    // tree's life in hundreds, and bytes 4 to 6 belong to its three fruits, signed, hence the -10.
    // A stored stage 1, 2 or 3 starts the task in mode 1, 4 or 7.
    struct Case {
        std::vector<std::uint8_t> in, out;
        int mode;
    } cases[] = {
        {{3, 3, 60, 73, 45, static_cast<std::uint8_t>(-10), 100, 0x70}, {3, 3, 60, 73, 45, static_cast<std::uint8_t>(-10), 100, 0x70}, 7},
        {{2, 2, 37, 55, 0, 0, 0, 0xF0}, {2, 2, 37, 55, 0, 0, 0, 0xF0}, 4},
        {{5, 1, 0, 20, 0, 0, 0, 0x30}, {5, 1, 0, 20, 0, 0, 0, 0x30}, 1},
        {{4, 4, 9, 9, 0, 0, 0, 0}, {0, 0, 0, 9, 0, 0, 0, 0}, 0},         // a stored 4 is an empty spot
        {{8, 0, 0, 3, 20, 20, 20, 0}, {8, 5, 0, 100, 20, 20, 20, 0}, 7}, // the garden's own tree, always watered
        {{9, 3, 60, 73, 45, 45, 45, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},   // no such kind: emptied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.in[0]) << " stage " << int(c.in[1]));
        // SetUp runs once per test, not once per row, so its steps are repeated here to keep one
        // row's tree out of the next.
        ResetGarden();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        Task* tree = Tree(c.in);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->work->mode, c.mode);
        // The save goes into the same buffer the tree was read from. The first three rows would
        // therefore also pass if nothing were written; the last three, whose bytes must change,
        // show that the write happens.
        ALO_GrowTreeSave(tree);
        EXPECT_EQ(std::vector<std::uint8_t>(record_, record_ + TreeRecordSize), c.out);
        // Just the first row gets here: the garden's own tree has stage 0 in its input, and the
        // unknown kind has stage 3 but ends in mode 0.
        if (c.in[1] == 3 && c.mode == 7) {
            EXPECT_EQ(tree->work->objectClass, 13) << "a grown tree can be pulled";
        }
    }
}

TEST_F(GardenTrees, ASeedSproutsAfterItsWaterStepsOrOnceWatered) {
    Task* dry = Tree({3, 1, 0, 0});
    ASSERT_NE(dry, nullptr);
    // A water step comes every 61 frames, so the 100th falls on frame 61 x 100 = 6,100, and this
    // run stops one frame short of it.
    Run(dry, 6099);
    EXPECT_EQ(dry->work->mode, 1) << "99 steps of 61 frames";
    Run(dry, 1);
    EXPECT_EQ(dry->work->mode, 2) << "the 100th";
    EXPECT_EQ(record_[1], 2);
    EXPECT_EQ(record_[3], 60) << "it sprouts with water 6,000";

    // This tree takes over record_, so the dry tree's saved bytes had to be checked above. The dry
    // one still exists but is no longer stepped.
    Task* watered = Tree({3, 1, 0, 0});
    // Ten frames are far from the 6,100 a dry seed needs, so the sprouting below can come from the
    // watering alone.
    Run(watered, 10);
    Water(watered);
    Run(watered, 1);
    EXPECT_EQ(watered->work->mode, 2);
    Run(watered, 170);
    EXPECT_EQ(watered->work->mode, 2) << "the sprout waits until its count has passed 180";
    Run(watered, 1);
    EXPECT_EQ(watered->work->mode, 3);
    Run(watered, 202);
    EXPECT_EQ(watered->work->mode, 4) << "it has popped up: a young tree";
}

// With full water 1,000 frames add 0.05 to the growth, and at water 4,000 just 0.02. The tolerance
// of 0.0001 is worth two frames at the fast rate and five at the slow one.
TEST_F(GardenTrees, AYoungTreeGrowsSlowlyDryAndSpurtsWhenWatered) {
    Task* tree = Tree({2, 2, 0, 100});
    ASSERT_NE(tree, nullptr);
    GrowTreeWork* t = ALO_GrowTreeWorkOf(tree);
    Run(tree, 1000);
    EXPECT_NEAR(t->growth, 1000 * 0.00005f, 1e-4f);
    // The water is set directly rather than waited for; the record's 100 had started it at 10,000.
    t->water = 4000;
    const float before = t->growth;
    Run(tree, 1000);
    EXPECT_NEAR(t->growth - before, 1000 * 0.00002f, 1e-4f) << "dry";
    EXPECT_EQ(t->thirsty, 1);
    Water(tree);
    Run(tree, 1);
    EXPECT_EQ(tree->work->mode, 5);
    // Growth stands near 0.07 when the spurt begins, and 384 frames at the slow rate would add
    // less than 0.01, so it is the watering that makes the tree grown here.
    Run(tree, 182 + 202);
    EXPECT_EQ(tree->work->mode, 7) << "grown after the spurt";
    EXPECT_EQ(t->life, 6000);
    EXPECT_EQ(record_[1], 3);
}

// Life is taken every 112 frames, and more of it the drier the tree: 1 at water 8,000, 2 at 3,000
// and 3 at 1,000. Frame 111 must still show the full 6,000.
TEST_F(GardenTrees, AGrownTreeLosesLifeByItsWater) {
    struct Case {
        std::uint8_t water;
        int loss;
    } cases[] = {{80, 1}, {30, 2}, {10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.water));
        Task* tree = Tree({4, 3, 60, c.water});
        ASSERT_NE(tree, nullptr);
        Run(tree, 111);
        EXPECT_EQ(ALO_GrowTreeWorkOf(tree)->life, 6000);
        Run(tree, 1);
        EXPECT_EQ(ALO_GrowTreeWorkOf(tree)->life, 6000 - c.loss);
        TaskFree(tree);
    }
    // Starting with life 0, the tree dies at the first loss step, on the same frame 112.
    Task* old = Tree({4, 3, 0, 80});
    Run(old, 112);
    EXPECT_EQ(old->work->mode, 8) << "life gone: it dies";
    EXPECT_EQ(record_[1], 0) << "and its spot is empty in the save";
}

TEST_F(GardenTrees, ARipeFruitFallsAfterItsShakes) {
    Task* tree = Tree({1, 3, 100, 100, 100, 0, 0});
    ASSERT_NE(tree, nullptr);
    GrowTreeWork* t = ALO_GrowTreeWorkOf(tree);
    // Size and target are set alike so that the fruit has no growing left to do, and its fall
    // depends on the shakes alone.
    t->fruit[0].size = t->fruit[0].target = 1.5f; // ripe, not yet falling by itself
    t->fruit[0].shakesLeft = 2;
    ObjectPhysicsView* push = TaskWorkView<ObjectPhysicsView>(tree->velocityWork);
    // A shake event is a change between pulled and not pulled, so one pull gives two: its start
    // and its end.
    push->acceleration = {1.0f, 0.0f, 0.0f};
    Run(tree, 1);
    EXPECT_EQ(Fruits(), 0) << "one shake event of two";
    // The push has to be given again to count as held. Before the third frame it is not set, and
    // that frame counts as the letting go.
    push->acceleration = {1.0f, 0.0f, 0.0f};
    Run(tree, 1);
    EXPECT_EQ(Fruits(), 0) << "a held pull is no new event";
    Run(tree, 1);
    ASSERT_EQ(Fruits(), 1) << "letting go is the second";
    EXPECT_EQ(ALW_GetEntry(ALW_Fruit, 0)->kind, 3) << "tree kind + 2";
    EXPECT_LT(t->fruit[0].size, 0.0f) << "the place starts again";
    // The new number of shakes is checked as a range, 11 to 25 with both ends included, not as one
    // value.
    EXPECT_GE(t->fruit[0].shakesLeft, 11);
    EXPECT_LE(t->fruit[0].shakesLeft, 25);
}

} // namespace trees
} // namespace lumotest
