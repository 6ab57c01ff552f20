/*
 * Checks which action icons a player is offered around held objects, how an object is picked up
 * and let go, and what the action entry functions write. The tests fill the player's work structs
 * by hand, call one function and read the same structs back; no frame runs in between. Cases in a
 * loop share one player, so the fields a call depends on are set again before it.
 */
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>
#include <vector>

namespace playertest {
namespace {

using PlayerHolding = OnePlayerTest;

// Reading stops at 8 because the counter can pass the size of the array: nine pushes leave it at
// 9. The result is in slot order, which differs from push order once the queue has wrapped.
std::vector<int> Queue(const CharacterWork* cw) {
    std::vector<int> icons;
    for (int i = 0; i < std::min<int>(cw->actionQueueCount, 8); ++i) icons.push_back(cw->actionQueue[i]);
    return icons;
}

// Icon 45 needs the character's own bit: 0x20 for character 0, 0x4000 for character 4; without it
// 48 is queued instead. Icon 46 without the bit queues nothing. Character 3 gets 48 even with all
// bits set.
TEST_F(PlayerHolding, FluteIconByUpgrade) {
    struct Case {
        int character;
        std::uint32_t bits;
        int preferred;
        std::vector<int> queue;
    } cases[] = {
        {0, 0, 45, {48}}, {0, 0x20, 45, {45}}, {0, 0x20, 46, {46}}, {0, 0, 46, {}},
        {0, 0, 48, {48}}, {4, 0x4000, 45, {45}}, {3, 0xFFFFFFFF, 45, {48}},
    };
    for (const Case& c : cases) {
        cw_->characterId = static_cast<std::int8_t>(c.character);
        cw_->upgradeBits = c.bits;
        cw_->actionIcon = static_cast<std::int8_t>(c.preferred);
        cw_->actionQueueCount = 0;
        EXPECT_EQ(PlayerOfferFluteIcon(cw_), c.queue.empty() ? 0 : 1);
        EXPECT_EQ(Queue(cw_), c.queue) << c.character << " " << c.preferred;
    }
}

// Icon 18 is the ninth push (10 + 8) and lands in slot 0 over icon 10, while the count goes on to
// 9 instead of wrapping.
TEST_F(PlayerHolding, TheQueueKeepsEightIconsAndANinthOverwritesTheFirst) {
    for (int i = 0; i < 9; ++i) PlayerPushIcon(cw_, 10 + i);
    EXPECT_EQ(cw_->actionQueueCount, 9);
    EXPECT_EQ(Queue(cw_), (std::vector<int>{18, 11, 12, 13, 14, 15, 16, 17}));
}

// An object of a class in front of the player, at a distance along its heading.
Task* ObjectAhead(int objectClass, float distance) {
    // Static, so the address handed to ColliInit outlives this call. The radius of 3 is the number
    // the push-out distance is checked against below.
    static CollisionShape shape = {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};
    Task* t = TaskCreateWithWork(2, "Holdable", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
    ColliInit(t, &shape, 1, 4);
    ObjectSetHoldClass(t->work, objectClass);
    t->work->position = {distance, 0, 0};
    return t;
}

// The kind is read before the drop and selects which outcome is checked: 0x0200 is tossed, 0x0400
// is set down clear of the player. Letting go of the object and clearing both status flags is
// checked for both classes.
TEST_F(PlayerHolding, DroppingTossesACarriedObjectAndPushesOutAPushedOne) {
    struct Case {
        int objectClass;
    } cases[] = {{10}, {11}};
    w_->rotation[1] = 0x4000;  // facing +z
    for (const Case& c : cases) {
        Task* object = ObjectAhead(c.objectClass, 1.0f);
        object->work->flags |= 0x8000;
        cw_->heldObject = object;
        w_->flags = PlayerStatusHolding;
        const int kind = PlayerHoldKind(object->work, cw_, w_);
        PlayerDropHeldObject(w_, cw_);
        EXPECT_EQ(cw_->heldObject, nullptr);
        EXPECT_FALSE(w_->flags & PlayerStatusHolding);
        EXPECT_FALSE(object->work->flags & 0x8000);
        if (kind == 0x0200) {
            const auto* v = reinterpret_cast<const float*>(object->velocityWork->storage);
            // One forward and one up in the player's own axes. With the heading at 0x4000 the
            // forward part turns into +z, so a toss left in local axes would fail here.
            KwVector toss = {1, 1, 0};
            CalcVectorLocalToWorld(w_, &toss);
            EXPECT_NEAR(v[0], toss.x, 1e-5f);
            EXPECT_NEAR(v[1], toss.y, 1e-5f);
            EXPECT_NEAR(v[2], toss.z, 1e-5f);
        } else if (kind == 0x0400) {
            const float d = std::hypot(object->work->position.x - w_->position.x,
                                       object->work->position.z - w_->position.z);
            // The object starts 1 unit away, inside the player. It must end where the two radii
            // just touch, measured in the ground plane.
            EXPECT_NEAR(d, 3.0f + cw_->physics.collisionRadius, 1e-4f);
        }
        TaskFree(object);
    }
}

TEST_F(PlayerHolding, PickUpTakesTheTargetAndEntryOperationsSetTheirRows) {
    Task* object = ObjectAhead(10, 2.0f);
    cw_->holdTarget = object;
    w_->flags = 0x2500;
    PlayerPickUp(w_, cw_);
    EXPECT_EQ(w_->mode, 22);
    EXPECT_EQ(cw_->motion.requestedRow, 43);
    EXPECT_EQ(cw_->heldObject, object);
    // Equality, not a bit test: the bits of 0x2500 must be gone once the object is held.
    EXPECT_EQ(w_->flags, PlayerStatusHolding);
    struct Case {
        void (*enter)(TaskWork*, CharacterWork*);
        int action, row, next;
        bool walks;  // forward speed limited to walkSpeed
    } cases[] = {
        {PlayerEnterAction19, 19, 31, 35, true},  {PlayerEnterAction41, 41, 69, -1, true},
        {PlayerEnterAction45, 45, 82, 0, false},  {PlayerEnterAction46, 46, 82, 83, false},
        {PlayerEnterAction48, 48, 84, 0, false},  {PlayerEnterAction49, 49, 69, -1, true},
    };
    for (const Case& c : cases) {
        w_->flags = 0x2500;
        // 99 is no row used in the table, so a next row that was not written shows up. Entries
        // with -1 leave that field unchecked.
        cw_->motion.nextRow = 99;
        // Far above walkSpeed, so the limit is visible: walking entries cut it to walkSpeed, the
        // others must leave 100 untouched.
        cw_->localVelocity.x = 100.0f;
        c.enter(w_, cw_);
        EXPECT_EQ(w_->mode, c.action);
        EXPECT_EQ(cw_->motion.requestedRow, c.row) << c.action;
        if (c.next >= 0) {
            EXPECT_EQ(cw_->motion.nextRow, c.next) << c.action;
        }
        EXPECT_EQ(w_->flags & 0x2500, 0) << c.action;
        EXPECT_EQ(cw_->localVelocity.x, c.walks ? cw_->physics.walkSpeed : 100.0f) << c.action;
    }
}

TEST_F(PlayerHolding, HoldIconsInShallowWaterButNotDeep) {
    Task* object = ObjectAhead(11, 2.0f);  // pushed out when dropped: icon 22
    static CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0, 1, 0}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    ASSERT_EQ(ColliInit(task_, &body, 1, 0), 1);
    w_->flags = PlayerStatusGround;
    struct Case {
        std::uint32_t flagsAbove;
        float surfaceAboveGround;
        int stage;
        std::vector<int> queue;
    } cases[] = {
        {0, 0, 3, {22}}, {0x2, 7.0f, 3, {22}}, {0x2, 12.0f, 3, {}}, {0x2, 12.0f, 90, {22}},
    };
    for (const Case& c : cases) {
        SetStageNumber(c.stage);
        cw_->actionQueueCount = 0;
        // Depth is the difference of the two heights, not the surface height itself: with the
        // ground at -1, a depth of 7 puts the surface at 6. Flag 0x2 with 7 still offers the icon,
        // 12 does not, except on stage 90.
        cw_->groundProbe.heightBelow = -1.0f;
        cw_->groundProbe.heightAbove = -1.0f + c.surfaceAboveGround;
        cw_->groundProbe.flagsAbove = c.flagsAbove;
        cw_->holdTarget = object;  // found ahead, touching the player's side
        task_->work->collision->flags |= ColliRecTouched | ColliRecSideContact;
        PlayerOfferHoldIcons(w_, cw_);
        EXPECT_EQ(Queue(cw_), c.queue) << c.surfaceAboveGround << " stage " << c.stage;
    }
}

} // namespace
} // namespace playertest
