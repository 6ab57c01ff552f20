// Weights (shapes, hold classes, the presser slot), the lock-on target's
// class, and the pet pipe's offer, play and once-only animal.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Runs placed objects for a few frames in a cleared world and reads back what they left in their
// task work, collision shapes, the presser list and the player's action icon. Weight sets the
// position before the exec has run, so the first Frame is what builds the object, and results are
// read after it. Loops over cases reset the world themselves. The presser list holds pointers into
// task work, so it is emptied before and after a test.
class ZoneWeightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        for (const TaskVector*& slot : SwitchPresserList) slot = nullptr;
    }
    void TearDown() override {
        ResetWorld();
        for (const TaskVector*& slot : SwitchPresserList) slot = nullptr;
    }
    static Task* Weight(TaskFunc exec, const TaskVector& at = {0, 0, 0}) {
        Task* t = TaskCreateWithWork(2, "Weight", exec, TaskWithWork | TaskWithVelocityWork);
        if (t) t->work->position = at;
        return t;
    }
};

TEST_F(ZoneWeightTest, WeightsTakeTheirShapesAndHoldClasses) {
    struct Case {
        const char* what;
        TaskFunc exec;
        std::uint8_t holdClass;
        float a0, b0, centreY;
        std::uint8_t code0, code1;
    };
    // Medium and presser share class and shape; they differ in the slot the presser takes. Upper
    // has the small weight's shape but its own shape codes, 4 and 3.
    const Case cases[] = {
        {"small", WeightSmallExec, 10, 15, 4, 2, 0, 0},
        {"medium", WeightMediumExec, 11, 10.2f, 6, 5, 0, 0},
        {"large", WeightLargeExec, 12, 22, 15, 15, 0, 0},
        {"standing", WeightStandExec, 13, 1.2f, 20, 20, 0, 0},
        {"upper", WeightUpperExec, 14, 15, 4, 2, 4, 3},
        {"presser", WeightPresserExec, 11, 10.2f, 6, 5, 0, 0},
    };
    for (const Case& k : cases) {
        ResetWorld();
        Player(0, {100, 0, 0});
        Task* t = Weight(k.exec);
        Frame();
        ASSERT_TRUE(t->work->collision) << k.what;
        ASSERT_EQ(t->work->collision->shapeCount, 2) << k.what;
        EXPECT_EQ(t->work->objectClass, k.holdClass) << k.what;
        EXPECT_TRUE(t->work->flags & 0x40) << k.what << ": holdable";
        const CollisionShape* s = t->work->collision->shapes;
        EXPECT_FLOAT_EQ(s[0].a, k.a0) << k.what;
        EXPECT_FLOAT_EQ(s[0].b, k.b0) << k.what;
        EXPECT_FLOAT_EQ(s[0].centre.y, k.centreY) << k.what;
        EXPECT_EQ(s[0].code, k.code0) << k.what;
        EXPECT_EQ(s[1].code, k.code1) << k.what;
        Frames(3);
        // A task that is ending has TaskFree as its exec, so this shows that the weight is still
        // alive after four frames.
        EXPECT_NE(t->exec, TaskFree) << k.what;
    }
}

TEST_F(ZoneWeightTest, ThePresserTakesAFreeSlotAndGivesItBack) {
    Player(0, {100, 0, 0});
    Task* a = Weight(WeightPresserExec);
    Frame();
    // The slot holds the address of the weight's own position, not a copy, so it must be emptied
    // when the task goes.
    EXPECT_EQ(SwitchPresserList[0], &a->work->position);
    TaskFree(a);
    EXPECT_EQ(SwitchPresserList[0], nullptr);
    // All sixteen taken: it still exists but presses nothing.
    static const TaskVector others[SwitchPresserCount] = {};
    for (int i = 0; i < SwitchPresserCount; ++i) SwitchPresserList[i] = &others[i];
    Task* b = Weight(WeightPresserExec);
    Frames(2);
    EXPECT_NE(b->exec, TaskFree);
    for (const TaskVector* slot : SwitchPresserList) EXPECT_NE(slot, &b->work->position);
    TaskFree(b);
    // Freeing a presser that got no slot must leave the list alone: clearing a slot without
    // comparing its pointer would drop another weight's entry.
    for (int i = 0; i < SwitchPresserCount; ++i) EXPECT_EQ(SwitchPresserList[i], &others[i]);
}

TEST_F(ZoneWeightTest, LockOnTargetClassByRotationX) {
    // The low bit of the x rotation fits all four cases: 3 and 1 give class 23, 2 and 0 give 22.
    for (const auto& [rx, cls] : {std::pair{3, 23}, std::pair{2, 22}, std::pair{0, 22}, std::pair{1, 23}}) {
        ResetWorld();
        Player(0, {100, 0, 0});
        Task* t = Place(LockOnTargetExec, {0, 0, 0}, {0, 0, 0}, rx);
        Frames(2);
        ASSERT_TRUE(t->work->collision);
        EXPECT_EQ(t->work->objectClass, cls) << rx;
        EXPECT_EQ(t->work->collision->kind, 2);
        EXPECT_EQ(t->work->collision->shapes[0].code, 12);
    }
}

TEST_F(ZoneWeightTest, PetPipeOffersThePlayToWalkersFartherOut) {
    struct Case {
        std::int8_t character;
        float distance;
        bool offered;
    };
    // The reach depends on the character: at 20 character 7 gets the offer and character 0 does
    // not, while 10 is near enough for character 0 and 30 too far for character 7.
    for (const Case k : {Case{7, 20, true}, Case{0, 20, false}, Case{0, 10, true}, Case{7, 30, false}}) {
        ResetWorld();
        Place(PetPipeExec, {0, 0, 0});
        Task* player = Player(0, {k.distance, 0, 0});
        CharacterWorkOf(player)->characterId = k.character;
        Frames(2);
        EXPECT_EQ(CharacterWorkOf(player)->actionIcon == PetPipePlayAction, k.offered)
            << int(k.character) << " at " << k.distance;
    }
    EXPECT_EQ(PetPipeGroup(5.5f), 2);
    EXPECT_EQ(PetPipeGroup(-1.0f), 2);
    // 1e30 does not fit an integer, and a plain C++ conversion of it is undefined, so the group
    // needs a defined answer here.
    EXPECT_EQ(PetPipeGroup(1e30f), 0);
}

TEST_F(ZoneWeightTest, PetPipeFreesItsAnimalOnceForGood) {
    SetStatus status{};
    status.rangeSq = 168100.0f;
    Task* pipe = Place(PetPipeExec, {0, 0, 0}, {4, 0, 0});
    pipe->setStatus = &status;
    Task* player = Player(0, {5, 0, 0});
    Frames(2);
    player->work->mode = PetPipePlayAction;
    Frame();
    EXPECT_EQ(pipe->work->timer, 300) << "the play began";
    // The play goes on from the pipe's own timer; the player's mode is needed just to start it.
    player->work->mode = 0;
    // The flag is still clear after 30 frames and set by the next one, which pins the moment to a
    // single frame.
    Frames(30);
    EXPECT_EQ(status.flags & PetPipeUsed, 0);
    Frame();
    EXPECT_EQ(status.flags & PetPipeUsed, PetPipeUsed) << "30 frames into the play";
    EXPECT_EQ(status.state, 1);
    // Used: no more offers, even after a new placement.
    pipe->setStatus = nullptr;
    TaskFree(pipe);
    Task* again = Place(PetPipeExec, {0, 0, 0}, {4, 0, 0});
    again->setStatus = &status;
    // The icon may still hold the first pipe's offer, so it is cleared to show that the second
    // pipe sets none.
    CharacterWorkOf(player)->actionIcon = 0;
    Frames(3);
    EXPECT_NE(CharacterWorkOf(player)->actionIcon, PetPipePlayAction);
    // status lives on this function's stack and is gone when TearDown resets the world, so the
    // task must let go of it first.
    again->setStatus = nullptr;
}

} // namespace
