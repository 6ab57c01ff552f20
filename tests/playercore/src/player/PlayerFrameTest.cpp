// The frame reset at the end of a player update and the underwater timing.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cstring>

namespace {

using namespace playertest;

// The player of slot 1, with a collision record.
class PlayerFrameTest : public OnePlayerTest {
protected:
    // Set in the constructor, so that the slot is already chosen when the base's SetUp makes the
    // player.
    PlayerFrameTest() { slot_ = 1; }
    void SetUp() override {
        OnePlayerTest::SetUp();
        // The solid mask and the flag word both start as 0x7F, so that a reset which clears bits
        // in the wrong one of them shows.
        const CollisionShape body = {0, ColliFormBody, 0x7F, 0, 0x7Fu, {0, 1, 0}, 4, 4, 0.65f, 0, 0, 0, 0};
        ColliInit(task_, &body, 1, 0);
    }
    void End() { PlayerBeginFrame(w_, task_->velocityWork, cw_); }
};

TEST_F(PlayerFrameTest, TheResetClearsThisUpdatesFlagsAndAccumulatorsAndCountsTimersDown) {
    w_->subMode = 36;
    // Just the ground bit and 0x0400 may outlive the reset; the other bits describe a single
    // update.
    w_->flags = PlayerStatusGround | 0x0008 | 0x0010 | 0x0020 | PlayerStatusForced | 0x0400;
    v_->velocity = {1, 2, 3};
    v_->push = {4, 5, 6};
    cw_->slipExcess = 0.5f;
    cw_->carryMove = {1, 1, 1};
    cw_->localAccel = {2, 2, 2};
    // Starts at 2 so that the repeated resets below show it going 2, 1, 0 and then staying at 0
    // instead of turning negative.
    cw_->controlLockTimer = 2;
    cw_->confusionTimer = 1;
    cw_->landingSpotCount = 4;
    cw_->actionIcon = 50;
    cw_->turnTarget = task_;
    cw_->addedSpeed = 0.7f;
    PlayerHoldAligned = 1;
    w_->position = {7, 8, 9};
    End();
    EXPECT_EQ(w_->subMode, 0);
    EXPECT_EQ(w_->flags, PlayerStatusGround | 0x0400);
    EXPECT_FLOAT_EQ(v_->velocity.y, 2.0f);  // the velocity itself stays
    EXPECT_FLOAT_EQ(v_->push.x + v_->push.y + v_->push.z, 0.0f);
    EXPECT_FLOAT_EQ(cw_->slipExcess, 0.0f);
    EXPECT_FLOAT_EQ(cw_->carryMove.z + cw_->localAccel.x, 0.0f);
    EXPECT_EQ(cw_->controlLockTimer, 1);
    EXPECT_EQ(cw_->confusionTimer, 0);
    EXPECT_EQ(cw_->landingSpotCount, 0);
    EXPECT_EQ(cw_->actionIcon, 0);
    EXPECT_EQ(cw_->turnTarget, nullptr);
    EXPECT_FLOAT_EQ(cw_->addedSpeed, 0.0f);
    EXPECT_EQ(PlayerHoldAligned, 0u);
    // The body's flags byte loses its ignored-pusher bits 0x70; its flag word
    // (world-placed bodies keep 0x20 there) stays.
    EXPECT_EQ(w_->collision->shapes[0].solidMask, 0x0F);
    EXPECT_EQ(w_->collision->shapes[0].flags, 0x7Fu);
    // The history entry written now is read back as n = 0 in the next update.
    KwVector p;
    // The first argument is the player's slot, which is 1 here; z = 9 proves that the position was
    // stored by this reset.
    ASSERT_EQ(PlayerGetHistory(1, 0, &p, nullptr), 1);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
    End();
    EXPECT_EQ(cw_->controlLockTimer, 0);
    End();
    EXPECT_EQ(cw_->controlLockTimer, 0);
    // Icon 50 was cleared by the first reset but 49 stays, so the reset must look at the value and
    // not simply write zero.
    cw_->actionIcon = 49;
    End();
    EXPECT_EQ(cw_->actionIcon, 49);
}

TEST_F(PlayerFrameTest, TheHeadUnderWaterFor1140UpdatesStartsTheCountdownOnce) {
    cw_->secondWaterFlags = 0x2;
    cw_->waterSurfaceHeight = 10.0f;
    w_->position = {0, 0, 0};  // head at 7
    // One update short of the limit: the count is 1139 and there is no countdown yet. The next
    // update makes it 1140 and starts the task.
    for (int i = 0; i < 1139; ++i) End();
    EXPECT_EQ(cw_->breathCounter, 1139);
    EXPECT_EQ(TasksNamed("BreathCounterP"), 0);
    End();
    EXPECT_EQ(cw_->breathCounter, 1140);
    ASSERT_EQ(TasksNamed("BreathCounterP"), 1);
    Task* countdown = TaskLevelHeads[2];
    while (std::strcmp(countdown->name, "BreathCounterP") != 0) countdown = countdown->next;
    // The first byte of the task's own data names the slot of the player who is running out of
    // air.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(countdown->auxWork)[0], 1);
    End();
    // The count goes on past 1140, and the countdown is started at that one value, so a second
    // task does not appear.
    EXPECT_EQ(cw_->breathCounter, 1141);
    EXPECT_EQ(TasksNamed("BreathCounterP"), 1);
    // One update with the head out of the water starts the count again.
    w_->position.y = 4.0f;
    End();
    EXPECT_EQ(cw_->breathCounter, 0);
    w_->position.y = 0.0f;
    End();
    EXPECT_EQ(cw_->breathCounter, 1);
}

TEST_F(PlayerFrameTest, NothingCountsWhereNothingCanDrown) {
    struct Case {
        const char* what;
        int id, kind;
        std::uint32_t upgrades;
        std::uint8_t cleared;
        std::uint16_t power;
        std::uint32_t water;
    };
    const Case cases[] = {
        {"the hunter with the air upgrade", 4, 4, 0x2000, 0, 0, 0x2},
        {"the water creature", 5, 16, 0, 0, 0, 0x2},
        {"a cleared stage", 0, 0, 0, 1, 0, 0x2},
        {"a dead player", 0, 0, 0, 0, PlayerPowerDead, 0x2000},
        {"out of the water", 0, 0, 0, 0, 0, 0x4},
    };
    // Every field that a row depends on is written again in each round, so no row inherits the
    // state of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cw_->characterId = static_cast<std::int8_t>(c.id);
        cw_->modelKind = static_cast<std::int8_t>(c.kind);
        cw_->upgradeBits = c.upgrades;
        StageCleared = c.cleared;
        cw_->powerFlags = c.power;
        cw_->secondWaterFlags = c.water;
        cw_->waterSurfaceHeight = 100.0f;
        // Starts above zero, so that the check tells a count that is cleared from one that is
        // merely held.
        cw_->breathCounter = 500;
        End();
        EXPECT_EQ(cw_->breathCounter, 0);
    }
}

} // namespace
