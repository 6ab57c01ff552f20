// The picture block: which picture it shows, its set-up on the loose-object
// physics, and a block put down on a switch presses it.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Steps picture blocks frame by frame and reads back their task work, collision, physics record,
// presser slots and switch bits. The fixture clears the world, the shared object state and the
// loose-object lists on both sides of a test, because blocks enter global lists.
class ZonePictureTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetWorld();
        ObjectSharedStateReset();
        ComObjListsClear();
    }
    // PicInit is the task's function, so position and scale are written here before the first
    // Frame runs it.
    static Task* Block(const TaskVector& at, float scaleX = 0) {
        Task* t = TaskCreateWithWork(2, "PIC", PicInit, TaskWithWork | TaskWithVelocityWork);
        if (!t) return nullptr;
        t->work->position = at;
        t->work->scale = {scaleX, 0, 0};
        return t;
    }
};

TEST_F(ZonePictureTest, PictureByScaleX) {
    struct Case {
        float scaleX;
        int picture;
    };
    // The results fit truncation, then an unsigned 32-bit remainder by 3: 5.9 becomes 5 and gives
    // 2, -1 becomes 4294967295 and gives 0, -2 becomes 4294967294 and gives 2. The oversized 1e30
    // gives 0.
    for (const Case k : {Case{4, 1}, Case{0, 0}, Case{5.9f, 2}, Case{-1, 0}, Case{-2, 2}, Case{1e30f, 0}})
        EXPECT_EQ(PicPictureIndex(k.scaleX), k.picture) << k.scaleX;
}

TEST_F(ZonePictureTest, ABlockIsAHoldablePresserWithAChild) {
    Player(0, {0, 0, 100});
    Task* b = Block({0, 0, 0}, 4);
    Frame();
    ASSERT_NE(b->exec, TaskFree);
    EXPECT_EQ(b->exec, ComObjPhysExecNoMark);
    EXPECT_EQ(b->display, PicDisplay);
    EXPECT_EQ(b->work->objectClass, 10);
    EXPECT_EQ(b->work->collision->kind, 9);
    ASSERT_NE(ComObjWorkOf(b), nullptr);
    EXPECT_FLOAT_EQ(ComObjWorkOf(b)->groundBounce, 0.3f);
    bool listed = false;
    for (const TaskVector* slot : SwitchPresserList) listed = listed || slot == &b->work->position;
    EXPECT_TRUE(listed);
    ASSERT_NE(b->child, nullptr);
    EXPECT_EQ(b->child->work->objectClass, 6);
    const TaskVector* position = &b->work->position;  // the task's records go with it
    TaskFree(b);
    // Only addresses are compared, so the freed position is not read.
    for (const TaskVector* slot : SwitchPresserList) EXPECT_NE(slot, position);
}

TEST_F(ZonePictureTest, ABlockPutDownOnASwitchPressesIt) {
    Player(0, {0, 0, 200});
    Task* sw = TaskCreateWithWork(2, "SWITCH", ObjectSwitch, TaskWithWork);
    sw->work->scale = {0, 3, 0};  // a toggle of id 3
    Task* b = Block({60, 0, 0});
    Frames(30);
    EXPECT_EQ(SwitchTable[3] & SwitchOn, 0) << "the block is away";
    b->work->position = {0, 9, 0};  // put down on the switch's tip
    int frames = 0;
    // The limit of 60 frames turns a press that never comes into a failed check instead of an
    // endless loop.
    while (!(SwitchTable[3] & SwitchOn) && frames < 60) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(SwitchTable[3] & SwitchOn, SwitchOn);
}

} // namespace
