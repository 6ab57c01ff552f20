// The second Titanox fight's rules without the whole game: the damage table
// of armour and body hits, the part that stays hittable after the count of
// 60, the weak points' opening counts and their destruction, the inner
// targets' facing, and the moving stone block's wave and kinds.
#include "src/BossTitanox/BossTitanox.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

namespace {

TEST(TitanoxEDamage, ArmourAndBodyHitsFollowTheTable) {
    struct Case {
        const char* what;
        std::int32_t count;
        bool armour;
        float height;
        int result;
        std::int32_t countAfter;
        float healthDrop;
    };
    // An armour hit adds 3 counts and takes 3 x 0.025 = 0.075 health; the sum is not clamped, so
    // 59 goes on to 62. A body hit adds 1 count for 0.025 and needs a height above 180, with 180.0
    // itself refused. From 60 on both kinds return 0 and change nothing.
    const Case cases[] = {
        {"armour at 57", 57, true, 0.0f, 1, 60, 0.075f},
        {"armour at 59 passes 60", 59, true, 0.0f, 1, 62, 0.075f},
        {"armour at 60", 60, true, 0.0f, 0, 60, 0.0f},
        {"body at 180.0", 10, false, 180.0f, 0, 10, 0.0f},
        {"body at 180.1", 10, false, 180.1f, 2, 11, 0.025f},
        {"body at 60", 60, false, 250.0f, 0, 60, 0.0f},
    };
    for (const Case& c : cases) {
        TitanoxWork w{};
        TitanoxWeakWork weak{};
        w.health = 6.0f;
        w.hitCounter = c.count;
        // The weak work selects an armour hit (result 1); null with the flag set selects a body
        // hit (result 2).
        EXPECT_EQ(TitanoxEDamageStep(&w, c.armour ? &weak : nullptr, !c.armour, c.height), c.result) << c.what;
        EXPECT_EQ(w.hitCounter, c.countAfter) << c.what;
        EXPECT_NEAR(6.0f - w.health, c.healthDrop, 1e-5f) << c.what;
        EXPECT_EQ(weak.flash, c.result == 1 ? 6 : 0) << c.what;
        EXPECT_EQ(w.hitWords[1], c.result == 2 ? 6 : 0) << c.what << ": the body hit's cooldown";
        // A second shot in the same frame finds the lock.
        if (c.result) {
            // Either kind of hit must lock out both kinds. The body row, left at 11, shows this on
            // its own, since the armour rows already stand at 60 or more, where hits are refused
            // anyway.
            EXPECT_EQ(TitanoxEDamageStep(&w, &weak, false, 0.0f), 0) << c.what;
            EXPECT_EQ(TitanoxEDamageStep(&w, nullptr, true, 300.0f), 0) << c.what;
            EXPECT_EQ(w.hitCounter, c.countAfter) << c.what;
        }
    }
    // Armour and body hits alike take 0.025 a count: 4.5 is left at 60.
    TitanoxWork w{};
    TitanoxWeakWork weak{};
    w.health = 6.0f;
    // Clearing hitWords[0] by hand releases the lock between shots. Ten armour hits reach 30, then
    // thirty body hits reach 60: 60 x 0.025 = 1.5 off the 6.0.
    for (int i = 0; i < 10; ++i, w.hitWords[0] = 0) TitanoxEDamageStep(&w, &weak, false, 0.0f);
    while (w.hitCounter < 60) {
        TitanoxEDamageStep(&w, nullptr, true, 200.0f);
        w.hitWords[0] = 0;
    }
    EXPECT_EQ(w.hitCounter, 60);
    EXPECT_NEAR(w.health, 4.5f, 1e-4f);
}

TEST(TitanoxEDamage, AnInnerTargetBehindItsPointCannotBeHit) {
    // Angles run 65536 to a turn, so the limit of 11264 is 61.875 degrees and is itself outside.
    EXPECT_TRUE(TitanoxEInnerTargetFacing(0, 0));
    EXPECT_TRUE(TitanoxEInnerTargetFacing(11263, 0));
    EXPECT_FALSE(TitanoxEInnerTargetFacing(11264, 0));
    EXPECT_FALSE(TitanoxEInnerTargetFacing(0x8000, 0)) << "the player behind the boss";
    // The difference between the two angles counts, not either one alone: 8000 apart passes, 12000
    // does not.
    EXPECT_TRUE(TitanoxEInnerTargetFacing(-4000, 4000));
    EXPECT_FALSE(TitanoxEInnerTargetFacing(-6000, 6000));
}

// The real boss without the data library: its parts have no land, but their
// collision, the weak points and the record are all there.
class TitanoxEFight : public ::testing::Test {
protected:
    // The old player pointer is saved before the first ASSERT, because TearDown runs even when
    // SetUp fails and would otherwise put back null.
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        CameraInit(1);
        saved_ = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player_;
        player_.position = {0.0f, 200.0f, 210.0f};
        const KwVector origin = {0.0f, 0.0f, 0.0f};
        boss_ = TitanoxEBossCreate(&origin);
        ASSERT_NE(boss_, nullptr);
        w_ = TitanoxCurrentWork;
        ASSERT_NE(w_, nullptr);
    }
    // The slot must get its old pointer back because player_ is a member and dies with the
    // fixture. Tasks are freed first, while the slot still points at a live work.
    void TearDown() override {
        TaskFreeAll();
        CameraExit();
        ColliStageInit();
        PlayerTaskWorks[0] = saved_;
        TitanoxCurrentWork = nullptr;
        TitanoxBossTask = nullptr;
    }
    TaskWork player_{};
    TaskWork* saved_ = nullptr;
    Task* boss_ = nullptr;
    TitanoxWork* w_ = nullptr;
};

TEST_F(TitanoxEFight, TheBossStartsAtSixWithItsFightFlagAndThreeClosedPoints) {
    EXPECT_EQ(w_->fight, 1);
    EXPECT_FLOAT_EQ(w_->health, 6.0f);
    EXPECT_FLOAT_EQ(w_->threshold, 2.0f);
    for (int i = 0; i < TitanoxEWeakCount; ++i) {
        const TitanoxWeakWork* ww = TitanoxWeakWorkOf(TitanoxEWeakPoints[i]);
        ASSERT_NE(ww, nullptr);
        EXPECT_EQ(ww->mode, 0);
        EXPECT_EQ(ww->openCount, 20 * (i + 1));
    }
    for (int i = 0; i < TitanoxBodyParts; ++i) EXPECT_NE(TitanoxEPartTask(i), nullptr) << "part " << i;
}

TEST_F(TitanoxEFight, FromACountOf60OnlyPartEightCollides) {
    for (int i = 0; i < TitanoxBodyParts; ++i) TitanoxEPartShapeSet(TitanoxEPartTask(i), i);
    w_->hitCounter = 59;
    for (int i = 0; i < TitanoxBodyParts; ++i) TitanoxEPartDamage(TitanoxEPartTask(i));
    EXPECT_EQ(ColliListCount[4], TitanoxBodyParts);
    // Without this the second pass would add to the entries of the first, and the count of 1 could
    // not hold.
    ColliListsClear();
    w_->hitCounter = 60;
    for (int i = 0; i < TitanoxBodyParts; ++i) TitanoxEPartDamage(TitanoxEPartTask(i));
    ASSERT_EQ(ColliListCount[4], 1);
    EXPECT_EQ(ColliLists[4][0], TitanoxEPartTask(8));
    ColliListsClear();
}

TEST_F(TitanoxEFight, PointsOpenAt20_40_60AndThreeDestroyedEndTheFight) {
    // Each threshold has the count just below it or on it, and 62 stands for an armour hit that
    // jumped over 60, so opening cannot depend on meeting the count exactly. At 39, for example,
    // only point 0 is open.
    for (std::int32_t count : {19, 20, 39, 40, 59, 62}) {
        w_->hitCounter = count;
        for (Task* weak : TitanoxEWeakPoints) TitanoxWeakExec(weak);
        for (Task* weak : TitanoxEWeakPoints) TitanoxWeakExec(weak);
        for (int i = 0; i < TitanoxEWeakCount; ++i)
            EXPECT_EQ(TitanoxWeakWorkOf(TitanoxEWeakPoints[i])->mode, count >= 20 * (i + 1) ? 1 : 0)
                << "point " << i << " at " << count;
    }
    // 4.5 at the count of 60; each destroyed point takes 1.501.
    w_->health = 4.5f;
    // Each point runs twice but may charge its damage only once: 4.5 - 3 x 1.501 = -0.003, just
    // below zero, which is what the defeat check then acts on.
    for (Task* weak : TitanoxEWeakPoints) {
        TitanoxWeakWork* ww = TitanoxWeakWorkOf(weak);
        ww->targetDone[0] = ww->targetDone[1] = ww->targetDone[2] = 1;
        TitanoxWeakExec(weak);
        TitanoxWeakExec(weak);
        EXPECT_EQ(ww->mode, 2);
    }
    EXPECT_NEAR(w_->health, -0.003f, 1e-4f);
    TitanoxDefeatCheck(boss_);
    EXPECT_EQ(w_->requestedState, 10);
}

TEST(TitanoxEBlock, TheWaveAndTheKinds) {
    TaskWork w{};
    // Speed 0: the wave stays at its phase; amplitude 0: at the base.
    w.rotation[0] = 0;
    w.rotation[1] = 0x40;  // phase 0x4000: a quarter turn, cos 0
    w.scale.y = 10.0f;
    // With the cosine at 0 the height is the base less one amplitude, 200 - 10 = 190, on every
    // frame sampled.
    for (std::uint32_t frame : {0u, 1u, 500u}) EXPECT_NEAR(UgokidaiWaveHeight(&w, 200.0f, frame), 190.0f, 1e-3f);
    w.rotation[0] = 300;
    w.scale.y = 0.0f;
    for (std::uint32_t frame : {0u, 7u, 99u}) EXPECT_FLOAT_EQ(UgokidaiWaveHeight(&w, 200.0f, frame), 200.0f);
    // Between the base and twice the amplitude below it.
    w.scale.y = 10.0f;
    for (std::uint32_t frame = 0; frame < 400; ++frame) {
        const float y = UgokidaiWaveHeight(&w, 200.0f, frame);
        EXPECT_LE(y, 200.0f + 1e-3f);
        EXPECT_GE(y, 180.0f - 1e-3f);
    }
    // The rows fit the low byte taken modulo 3: 0x105 gives 2 just as 5 does, while the whole
    // value, 261, would give 0. Only kind 2 has the larger ride radius.
    const struct {
        std::int32_t rotationZ;
        int kind;
        float ride;
    } kinds[] = {{0, 0, 71.0f}, {1, 1, 71.0f}, {2, 2, 87.0f}, {3, 0, 71.0f}, {5, 2, 87.0f}, {0x105, 2, 87.0f}, {6, 0, 71.0f}};
    for (const auto& k : kinds) {
        EXPECT_EQ(UgokidaiKind(k.rotationZ), k.kind) << k.rotationZ;
        EXPECT_FLOAT_EQ(UgokidaiRideRadiusOf(UgokidaiKind(k.rotationZ)), k.ride) << k.rotationZ;
    }
}

} // namespace
