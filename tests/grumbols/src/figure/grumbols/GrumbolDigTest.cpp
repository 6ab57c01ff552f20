// Digging on the test land's digging lane: the offers by surface and action,
// the depths and frame counts of digging in and out, the dive that digs on its
// own, the wall dig, and the reward roll through the stage hooks.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "src/OBJECT/Object.h"
#include "src/figure/grumbols/GrumbolsInternal.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "tools/land/TestLandCourse.h"

#include <map>

namespace grumbolstest {
namespace {

struct HookCalls {
    static inline std::map<int, int> panels;
    static inline int skulls = 0;
    static inline int explosions = 0;
    static inline int dust = 0;
    static void Panel(int, int item) { ++panels[item]; }
    static Task* Skull(const KwVector*, float) {
        ++skulls;
        return nullptr;
    }
    static void Explosion(const KwVector*) { ++explosions; }
    static Particle* Dust(const KwVector*, const KwVector*, float) {
        ++dust;
        return nullptr;
    }
    static void Install() {
        panels.clear();
        skulls = explosions = dust = 0;
        StageHooks.itemPanel = Panel;
        StageHooks.skull = Skull;
        StageHooks.explosion = Explosion;
        StageHooks.dust = Dust;
    }
    static void Remove() {
        StageHooks.itemPanel = nullptr;
        StageHooks.skull = nullptr;
        StageHooks.explosion = nullptr;
        StageHooks.dust = nullptr;
    }
};

class GrumbolDigTest : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
        gw_->upgradeBits |= 0x400;
        HookCalls::Install();
    }
    void TearDown() override {
        HookCalls::Remove();
        TwoPlayerMode = 0;
        MissionNumber = 0;
        GrumbolsFixture::TearDown();
    }
    // Standing on the digging lane at x.
    void StandAt(float x) {
        PutAt({x, 0.0f, (testland::DigZ0 + testland::DigZ1) * 0.5f}, 0, 0.0f, true);
        for (int i = 0; i < 30; ++i) Update();
        ASSERT_TRUE(w_->flags & 0x1);
    }
};

TEST(GrumbolReward, TheRollWalksTheTableFromTheTopDown) {
    struct Case {
        GrumbolRewardTable table;
        float r;
        int result;
    };
    const Case cases[] = {
        // One player: cumulative 0.01 (a life), 0.03, 0.05, 0.07, 0.10, 0.22, 0.27, 0.35, 0.55 (a skull).
        {GrumbolRewardsOnePlayer, 0.0f, 9},   {GrumbolRewardsOnePlayer, 0.005f, 9},
        {GrumbolRewardsOnePlayer, 0.02f, 8},  {GrumbolRewardsOnePlayer, 0.15f, 4},
        {GrumbolRewardsOnePlayer, 0.30f, 2},  {GrumbolRewardsOnePlayer, 0.50f, 1},
        {GrumbolRewardsOnePlayer, 0.60f, 0},  {GrumbolRewardsOnePlayer, 0.99f, 0},
        // Two players: no life, even for a draw of exactly 0.
        {GrumbolRewardsTwoPlayer, 0.0f, 8},   {GrumbolRewardsTwoPlayer, 0.004f, 8},
        {GrumbolRewardsTwoPlayer, 0.2f, 4},   {GrumbolRewardsTwoPlayer, 0.59f, 1},
        {GrumbolRewardsTwoPlayer, 0.61f, 0},
        // The mission table: no item panels of rings.
        {GrumbolRewardsMission, 0.0f, 9},     {GrumbolRewardsMission, 0.09f, 5},
        {GrumbolRewardsMission, 0.2f, 1},     {GrumbolRewardsMission, 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " r " << c.r);
        EXPECT_EQ(GrumbolRewardIndex(c.table, c.r), c.result);
    }
}

TEST_F(GrumbolDigTest, OffersDigsOnSoftGroundAndRefusalsOnHardGround) {
    struct Case {
        float x;
        int icon;
    };
    // Soft floor: dig; plain floor: the refusal.
    const Case cases[] = {{450.0f, 61}, {350.0f, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_NO_FATAL_FAILURE(StandAt(c.x));
        gw_->actionQueueCount = 0;
        w_->mode = 0;
        EXPECT_TRUE(GrumbolOfferDig(w_, gw_));
        ASSERT_GT(gw_->actionQueueCount, 0);
        EXPECT_EQ(gw_->actionQueue[gw_->actionQueueCount - 1], c.icon);
    }
    // Without the upgrade, or in the air, nothing.
    gw_->actionQueueCount = 0;
    gw_->upgradeBits &= ~0x400u;
    EXPECT_FALSE(GrumbolOfferDig(w_, gw_));
    gw_->upgradeBits |= 0x400;
    w_->flags &= static_cast<std::uint16_t>(~0x3u);
    EXPECT_EQ(GrumbolDigCheck(w_, gw_), -1);
}

// Sinking at 0.4 a frame after the start motion until below -20 (in single
// precision fifty steps of 0.4 end a hair above -20, so the fifty-first takes
// it under), the reward, up at 2.0 a frame from there (eleven frames from
// -20.4), then out of the ground in a jump; the exit point is kept.
TEST_F(GrumbolDigTest, DigsDownPastTwentyAndJumpsOut) {
    ASSERT_NO_FATAL_FAILURE(StandAt(450.0f));
    GrumbolDigStart(w_, task_->velocityWork, gw_);
    ASSERT_EQ(w_->mode, 61);
    EXPECT_EQ(gw_->motion.requestedRow, 90);
    int sinking = 0, rising = 0;
    for (int i = 0; i < 400 && w_->mode == 61; ++i) {
        const float before = gw_->digDepth;
        Update();
        if (gw_->digDepth < before) ++sinking;
    }
    ASSERT_EQ(w_->mode, 62);
    EXPECT_EQ(sinking, 51);
    EXPECT_LT(gw_->digDepth, GrumbolDigBottom);
    EXPECT_GT(HookCalls::dust, 0) << "dust rings";
    for (int i = 0; i < 40 && w_->mode == 62; ++i) {
        Update();
        ++rising;
    }
    EXPECT_EQ(rising, 11);
    EXPECT_EQ(w_->mode, 6) << "jumps out";
    EXPECT_NEAR(gw_->digPosition.x, w_->position.x, 3.0f);
}

// The same hole again: never a reward, whatever the draw; a new hole draws
// from the table; in two-player play no life.
TEST_F(GrumbolDigTest, TheSameHoleGivesNothingAndTwoPlayersNeverDigUpALife) {
    ASSERT_NO_FATAL_FAILURE(StandAt(450.0f));
    gw_->digPosition = {w_->position.x + 5.0f, w_->position.y, w_->position.z};
    for (int i = 0; i < 50; ++i) EXPECT_EQ(GrumbolDigReward(w_, gw_), 0);
    EXPECT_TRUE(HookCalls::panels.empty());

    struct Mode {
        std::uint8_t twoPlayer;
    };
    for (const Mode m : {Mode{0}, Mode{1}}) {
        SCOPED_TRACE(int(m.twoPlayer));
        TwoPlayerMode = m.twoPlayer;
        HookCalls::Install();
        gw_->digPosition = {1e5f, 0.0f, 0.0f};
        GameRandSeed(1234);
        std::map<int, int> results;
        const std::int16_t lives = Lives[0];
        for (int i = 0; i < 3000; ++i) ++results[GrumbolDigReward(w_, gw_)];
        // Every reward with a panel showed it; the skull and the blast came through their slots.
        static constexpr int Panel[10] = {-1, -1, 0, 1, 2, 3, 4, 6, 8, 10};
        for (int r = 2; r <= 9; ++r) EXPECT_EQ(HookCalls::panels[Panel[r]], results[r]) << "reward " << r;
        EXPECT_EQ(HookCalls::skulls, results[1]);
        EXPECT_EQ(HookCalls::explosions, results[6]);
        EXPECT_GT(results[0], 0);
        EXPECT_GT(results[1], 0);
        if (m.twoPlayer) {
            EXPECT_EQ(results[9], 0);
            EXPECT_EQ(Lives[0], lives);
        } else {
            EXPECT_GT(results[9], 0);
        }
    }
}

// A drill dive that lands on soft ground digs without a press, keeping its row.
TEST_F(GrumbolDigTest, ADiveOntoSoftGroundDigsOnItsOwn) {
    ASSERT_NO_FATAL_FAILURE(StandAt(450.0f));
    w_->position.y = 20.0f;
    w_->flags &= static_cast<std::uint16_t>(~0x3u);
    GrumbolDiveStart(w_, gw_);
    ASSERT_EQ(w_->mode, 78);
    for (int i = 0; i < 60 && w_->mode == 78; ++i) Update();
    EXPECT_EQ(w_->mode, 61);
    EXPECT_EQ(gw_->motion.requestedRow, 115);
}

// Into a soft wall: out again at 0.4 a frame, the motion switching at -12, then
// back on the wall.
TEST_F(GrumbolDigTest, AWallDigComesOutSlowlyAndSwitchesItsMotionAtMinusTwelve) {
    ASSERT_NO_FATAL_FAILURE(StandAt(testland::DigWallX - 20.0f));
    w_->mode = 66;
    gw_->motion.requestedRow = 96;
    gw_->digDepth = -20.0f;
    int frames = 0;
    float switchedAt = 0.0f;
    while (w_->mode == 66 && frames < 100) {
        const float before = gw_->digDepth;
        GrumbolActions(w_, task_->velocityWork, gw_);
        if (!switchedAt && gw_->motion.requestedRow == 98) switchedAt = before;
        ++frames;
    }
    EXPECT_EQ(w_->mode, 69);
    EXPECT_EQ(frames, 51);  // fifty steps of 0.4 from -20 end a hair below 0
    EXPECT_GT(switchedAt, -12.0f);
    EXPECT_LT(switchedAt, -11.5f);
}

} // namespace
} // namespace grumbolstest
