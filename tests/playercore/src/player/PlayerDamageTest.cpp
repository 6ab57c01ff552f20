/*
 * Checks how a player takes damage and how the common step handles forced actions and the ground.
 * For damage, a Toucher makes an attacking task, Touch enters it in the player's hit list, and
 * PlayerCheckDamage is called directly; the outcome is read from mode, requested animation row,
 * timer, rings, health and recorded sounds. Losing rings or dying passes through the global stage
 * hook, which the damage fixture installs before each test and clears after it. The common-step
 * tests need no attacker: they set the player's fields and call PlayerCommonActions once per case.
 */
#include "tests/playercore/src/player/PlayerSoundFixture.h"

#include "src/OBJECT/Object.h"
#include "src/score/Score.h"

#include <algorithm>

namespace playertest {
namespace {

// The ring slot as the sample stage fills it: the rings go, or with none the
// player dies (walkers keep their life to their health).
int RingSlotCalls = 0;
void TakeRingsOrKill(int player) {
    // Counting calls lets a test tell a hook that was never reached from one that ran and changed
    // nothing.
    ++RingSlotCalls;
    if (Rings[player & 1] > 0) {
        Rings[player & 1] = 0;
        return;
    }
    const int id = PlayerGetCharacter(player);
    if (id == 6 || id == 7) return;
    PlayerKill(player);
}

// A touching task of a collision kind whose first shape has an attribute code.
struct Toucher {
    // ColliInit receives this member's address, so keep the Toucher in scope for as long as its
    // task is used. It has no destructor: the task outlives it, and tests that loop free the task
    // by hand.
    CollisionShape shape = {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};
    Task* task = nullptr;
    Toucher(int kind, int code, KwVector at = {20, 0, 0}) {
        shape.code = static_cast<std::uint8_t>(code);
        task = TaskCreateWithWork(2, "Toucher", EmptyFunc, TaskWithWork);
        ColliInit(task, &shape, 1, kind);
        task->work->position = {at.x, at.y, at.z};
    }
};

// Records that `other` touched the player this update, as the collision pass does.
void Touch(Task* player, const Toucher& other) {
    CollisionRecord* rec = player->work->collision;
    // The hit list ends at the first entry whose otherShape is -1. The new hit takes that place
    // and the end mark moves one on: with an empty list, slot 0 gets the hit and slot 1 the -1. In
    // a full list the last slot is overwritten and no end mark is written, which keeps the index
    // in range.
    int slot = 0;
    while (rec->hits[slot].otherShape != -1 && slot < ColliHitSlots - 1) ++slot;
    rec->hits[slot] = {0, 0, 0, other.task};
    if (slot + 1 < ColliHitSlots) rec->hits[slot + 1].otherShape = -1;
    rec->flags |= ColliRecTouched;
    player->work->flags |= PlayerStatusHurt;
}

CollisionShape PlayerBody = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};

class PlayerDamage : public PlayerSoundTest {
protected:
    void SetUp() override {
        PlayerSoundTest::SetUp();
        // All hooks are emptied before the ring slot is filled, so a test meets only this one. The
        // ring counts are global too and start at 0, which means a hit kills a runner unless the
        // test hands out rings.
        StageHooks = {};
        StageHooks.scatterRings = TakeRingsOrKill;
        RingSlotCalls = 0;
        Rings[0] = Rings[1] = 0;
    }
    void TearDown() override {
        StageHooks = {};
        PlayerSoundTest::TearDown();
    }
    // Takes the slot last, while MakePlayer wants it first. Every hit entry is marked empty
    // because Touch searches for that mark. The check is an EXPECT because a fatal ASSERT cannot
    // be used in a function that returns a value.
    Task* Player(int character, int modelKind, int slot = 0) {
        Task* t = MakePlayer(slot, character, modelKind);
        EXPECT_EQ(ColliInit(t, &PlayerBody, 1, 0), 1);
        for (CollisionHit& h : t->work->collision->hits) h.otherShape = -1;
        return t;
    }
};

TEST_F(PlayerDamage, ABarrierTakesTheHitButTheHurtStillHappens) {
    Task* t = Player(0, 0);
    CharacterWork* cw = CharacterWorkOf(t);
    cw->powerFlags = PlayerPowerBarrier;
    Rings[0] = 12;
    Toucher enemy(3, 0);
    Touch(t, enemy);
    EXPECT_EQ(PlayerCheckDamage(t->work, cw), 1);
    EXPECT_EQ(cw->powerFlags, 0);
    // The barrier is spent in place of the rings: all 12 remain and the hook is not called, yet
    // the timer, the hurt action and the knock-back below are the same as for an ordinary hit.
    EXPECT_EQ(Rings[0], 12);
    EXPECT_EQ(RingSlotCalls, 0);
    EXPECT_EQ(t->work->timer, 120);
    EXPECT_EQ(t->work->mode, 15);
    EXPECT_EQ(cw->motion.requestedRow, 21);
    // The throw is given in the player's own axes: backward at jog speed and upward at jump speed.
    EXPECT_EQ(cw->localVelocity.x, -cw->physics.jogSpeed);
    EXPECT_EQ(cw->localVelocity.y, cw->physics.jumpSpeed);
    EXPECT_FALSE(t->work->flags & PlayerStatusHurt);
}

TEST_F(PlayerDamage, RingsSaveTheRunnerAndNoRingsKillIt) {
    struct Case {
        int rings;
        int action, row;
        std::vector<int> voices, effects;
    } cases[] = {
        {1, 15, 21, {}, {0x300B}},
        {0, 57, 59, {1567}, {}},
    };
    for (const Case& c : cases) {
        Task* t = Player(0, 0);
        CharacterWork* cw = CharacterWorkOf(t);
        Rings[0] = static_cast<std::int16_t>(c.rings);
        Quiet();
        Toucher enemy(3, 0);
        Touch(t, enemy);
        EXPECT_EQ(PlayerCheckDamage(t->work, cw), 1);
        EXPECT_EQ(Rings[0], 0);
        EXPECT_EQ(t->work->mode, c.action) << c.rings;
        EXPECT_EQ(cw->motion.requestedRow, c.row) << c.rings;
        EXPECT_EQ(Voices(), c.voices) << c.rings;
        EXPECT_EQ(Effects(), c.effects) << c.rings;
        // Both tasks go before the next pass, which builds a new player in the same slot 0.
        TaskFree(t);
        TaskFree(enemy.task);
    }
}

TEST_F(PlayerDamage, WalkerHealthLinesAtThreeAndSix) {
    struct Case {
        float health;
        int code;  // hitting shape: 7 costs 1.0, 10 costs 3.0
        std::vector<int> voices;
    } cases[] = {{3.5f, 7, {1663}}, {7.0f, 10, {1661}}, {6.0f, 7, {}}, {6.0f, 10, {1663}}};
    for (const Case& c : cases) {
        Task* t = Player(6, 6);
        CharacterWork* cw = CharacterWorkOf(t);
        cw->health = c.health;
        Quiet();
        Toucher enemy(3, c.code);
        Touch(t, enemy);
        EXPECT_EQ(PlayerCheckDamage(t->work, cw), 1);
        EXPECT_EQ(cw->health, c.health - (c.code == 7 ? 1.0f : 3.0f));
        std::vector<int> voices = Voices();
        EXPECT_EQ(voices, c.voices) << c.health;
        EXPECT_EQ(t->work->mode, c.code == 7 ? 67 : 15) << "a walker without rings lives on its health";
        TaskFree(t);
        TaskFree(enemy.task);
    }
}

// No attacker is needed: the ground's contact flag alone does the damage. Mask 0x0C protects and
// keeps all 5 rings. 0x77 shares bit 0x04 with it but lacks 0x08, and that player is hurt.
TEST_F(PlayerDamage, GroundDamageRespectsTheProtectionBits) {
    for (std::uint8_t mask : {std::uint8_t{0x77}, std::uint8_t{0x0C}}) {
        Task* t = Player(0, 0);
        t->work->collision->shapes[0].solidMask = mask;
        CharacterWork* cw = CharacterWorkOf(t);
        Rings[0] = 5;
        cw->contactFlags = 0x0400;
        EXPECT_EQ(PlayerCheckDamage(t->work, cw), mask == 0x0C ? 0 : 1) << int(mask);
        EXPECT_EQ(Rings[0], mask == 0x0C ? 5 : 0);
        TaskFree(t);
    }
}

TEST_F(PlayerDamage, TheTransformedFormAndTheDeadOnlyRestartTheTimer) {
    Task* t = Player(0, 0);
    CharacterWork* cw = CharacterWorkOf(t);
    Toucher enemy(3, 0);
    cw->upgradeBits = 0x8000;
    cw->localVelocity.x = 6.0f;
    Touch(t, enemy);
    EXPECT_EQ(PlayerCheckDamage(t->work, cw), 0);
    // The transformed player loses half its forward speed, 6 to 3, although the check reports no
    // damage.
    EXPECT_EQ(cw->localVelocity.x, 3.0f);
    EXPECT_EQ(t->work->timer, 120);
    cw->upgradeBits = 0;
    cw->powerFlags = PlayerPowerDead;
    // Set back to 0 so that the 120 found below must come from the second check and not from the
    // first.
    t->work->timer = 0;
    EXPECT_EQ(PlayerCheckDamage(t->work, cw), 0);
    EXPECT_EQ(t->work->timer, 120);
    EXPECT_EQ(t->work->mode, 0);
}

TEST_F(PlayerDamage, ClearedStagesAndUntouchablePlayersTakeNoHit) {
    Task* t = Player(0, 0);
    CharacterWork* cw = CharacterWorkOf(t);
    Toucher enemy(3, 0);
    Touch(t, enemy);
    struct Case {
        std::uint8_t cleared, objectClass, action;
    } cases[] = {{1, 1, 0}, {0, 2, 0}, {0, 1, 55}, {0, 1, 57}};
    for (const Case& c : cases) {
        StageCleared = c.cleared;
        t->work->objectClass = c.objectClass;
        t->work->mode = c.action;
        EXPECT_EQ(PlayerCheckDamage(t->work, cw), 0);
        // One touch is recorded before the loop and serves all rows. Unlike the transformed and
        // dead cases above, these must not even restart the timer.
        EXPECT_EQ(t->work->timer, 0);
    }
}

// ---- The common step ------------------------------------------------------------------------

class PlayerCommon : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        t_ = MakePlayer(0);
        w_ = t_->work;
        cw_ = CharacterWorkOf(t_);
        PlayerControl[0] = 1;
        // Starts with no ground below, so the step cannot snap the player down unless a test fills
        // in the probe.
        cw_->groundProbe.heightBelow = LandNoGround;
    }
    void Step() { PlayerCommonActions(t_, w_, t_->velocityWork, cw_); }
    Task* t_ = nullptr;
    TaskWork* w_ = nullptr;
    CharacterWork* cw_ = nullptr;
};

TEST_F(PlayerCommon, TheForcedStandNeedsNoPendingBitAndTheReviveOnlyFollowsDeath) {
    cw_->actionQueueCount = 3;
    w_->mode = 10;
    w_->subMode = PlayerForceStand;
    // None of these bits belongs to 0x10C3, the set that may remain, so the test below requires
    // every one of them to be cleared while allowing the step to raise bits inside that set.
    w_->flags = 0x0F3C;  // no pending bit
    cw_->powerFlags = PlayerPowerBarrier | PlayerPowerDead;
    Step();
    EXPECT_EQ(cw_->actionQueueCount, 0);
    EXPECT_EQ(w_->mode, 0);
    EXPECT_EQ(cw_->powerFlags, 0);
    EXPECT_EQ(w_->flags & ~0x10C3, 0) << std::hex << w_->flags;
    for (int action : {57, 55, 15}) {
        w_->mode = static_cast<std::uint8_t>(action);
        w_->subMode = PlayerForceRevive;
        cw_->forcedActionParam = 54;
        w_->timer = 30;
        // Cleared on every pass: the row 54 left by a successful revive would otherwise still be
        // there for action 15, where the request must be ignored.
        cw_->motion.requestedRow = 0;
        Step();
        EXPECT_EQ(w_->mode, action == 15 ? 15 : 18) << action;
        EXPECT_EQ(cw_->motion.requestedRow, action == 15 ? 0 : 54) << action;
    }
}

TEST_F(PlayerCommon, TheGroundSnapStaysWithinWeightAndUnderPlainGravity) {
    struct Case {
        float above;      // height above the ground
        KwVector gravity;
        bool snaps;
    } cases[] = {
        {0.05f, {0, -1, 0}, true},   // the lead's weight is 0.08
        {0.5f, {0, -1, 0}, false},   // more than weight above the ground
        {0.05f, {1, 0, 0}, false},   // sideways gravity
    };
    for (const Case& c : cases) {
        Gravity.direction = c.gravity;
        // The first case ends with the ground status set, so it is cleared here to keep it from
        // passing for a snap in the next.
        w_->flags = 0;
        w_->mode = 1;
        w_->position = {0, 10.0f + c.above, 0};
        cw_->groundProbe.heightBelow = 10.0f;
        cw_->groundProbe.flagsBelow = 0x1;
        cw_->groundProbe.angleX = cw_->groundProbe.angleZ = 0;
        Step();
        EXPECT_EQ((w_->flags & PlayerStatusGround) != 0, c.snaps) << c.above;
        // With the ground at 10, a player at 10.05 is within the weight of 0.08 and is put exactly
        // on 10; one at 10.5 keeps its height.
        EXPECT_EQ(w_->position.y, c.snaps ? 10.0f : 10.0f + c.above) << c.above;
    }
    // The loop wrote the global gravity directly and ended with it sideways, so it is restored for
    // later tests.
    GravityReset();
}

} // namespace
} // namespace playertest
