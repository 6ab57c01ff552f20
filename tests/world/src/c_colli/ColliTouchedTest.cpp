// Which player touched a record in the last pass.
#include "tests/support/WorldTestSupport.h"

#include "src/player/Player.h"

#include <cstring>

namespace {

using namespace worldtest;

// Builds contact records by hand and checks that a player counts as touching an object only while
// the touched flag is set and one of the stored hits comes from that player's task. PlayerTask
// makes the tasks that carry a player number, and Hit stores them in the object's record without
// running a shape test.
class ColliTouchedTest : public WorldTest {
protected:
    // A player's task (class 1, its number in the head of its fourth work) with a body record.
    Task* PlayerTask(int number) {
        Task* t = TaskCreateWithWork(1, "P", EmptyFunc, TaskWithWork | TaskWithAuxWork);
        t->work->objectClass = 1;
        PlayerWorkHead head{};
        head.playerNumber = static_cast<std::int8_t>(number);
        std::memcpy(t->auxWork, &head, sizeof head);
        const CollisionShape body = Shape(ColliFormSphere, 2);
        ColliInit(t, &body, 1, 0);
        return t;
    }
    // Takes the first slot whose otherShape is -1; with no such slot left, the flag is still set
    // but the hit is dropped.
    static void Hit(Task* object, Task* by) {
        CollisionRecord* rec = Rec(object);
        rec->flags |= ColliRecTouched;
        for (CollisionHit& hit : rec->hits)
            if (hit.otherShape == -1) {
                hit = {0, 0, 0, by};
                return;
            }
    }
};

TEST_F(ColliTouchedTest, OnlyAHitOfThatPlayerCounts) {
    Task* p0 = PlayerTask(0);
    Task* p1 = PlayerTask(1);
    Task* other = MakeObject({}, {Shape(ColliFormSphere, 1)}, 4);
    Task* object = MakeObject({}, {Shape(ColliFormSphere, 1)}, 4);
    ColliResetHits(object);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 0), 0) << "no hit";
    Hit(object, other);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 0), 0) << "an object's hit";
    Hit(object, p1);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 0), 0);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 1), 1);
    // Third hit in the record, after other and p1, so the query must look past the first slots.
    Hit(object, p0);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 0), 1);
    // Only the flag is cleared; the hits of p0 and p1 stay in their slots.
    Rec(object)->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
    EXPECT_EQ(ColliTouchedByPlayer(Rec(object), 0), 0) << "hits of an older pass";
    EXPECT_EQ(ColliTouchedByPlayer(nullptr, 0), 0);
}

} // namespace
