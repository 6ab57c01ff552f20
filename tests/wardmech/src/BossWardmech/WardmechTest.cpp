// The guard-robot arenas and Stompor's rules driven through its real
// per-frame function: the arena keepers, the rack and pass counts, the launch
// order and the salvo's timing, the damage gate, the third arena's tint, and
// the start and end leaving another module's hook in place.
#include "src/BossWardmech/BossWardmech.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/boss/Wmech.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The shared clean world, and the flags a fight leaves behind.
void ResetWorld() {
    stagesharedtest::ResetWorld();
    StageCleared = 0;
    ResultRunning = 0;
    MiniEventRunning = 0;
    StageEndRequest = 0;
    GameState = StatePlay;
    PlayerControl[0] = PlayerControl[1] = 0;
}

class WardmechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        lead_ = odytest::MakePlayer(0, 0, 0);
        ASSERT_NE(lead_, nullptr);
        lead_->work->position = {-90.0f, 0.0f, 0.0f};
    }
    void TearDown() override { ResetWorld(); }
    // The boss as the module's first frame makes it.
    Task* Boss() {
        CreateBossStompor(&StomporStartPoint);
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == BossStomporExec) return t;
        return nullptr;
    }
    Task* lead_ = nullptr;
};

TEST_F(WardmechTest, TheArenaKeepersPutThePlayerBackOnTheEdge) {
    struct Case {
        TaskVector at;
        bool circle;
        TaskVector kept;
    };
    const float inside = 120.0f * 121.0f / std::sqrt(121.0f * 121.0f + 10.0f * 10.0f);
    const Case cases[] = {
        {{200.1f, 3.0f, 10.0f}, false, {200.0f, 3.0f, 10.0f}},
        {{-250.0f, 0.0f, -175.5f}, false, {-200.0f, 0.0f, -175.0f}},
        {{150.0f, 0.0f, 175.0f}, false, {150.0f, 0.0f, 175.0f}},
        {{120.0f, 0.0f, 0.0f}, true, {120.0f, 0.0f, 0.0f}},         // on the circle: left alone
        {{121.0f, 0.0f, 0.0f}, true, {120.0f, 0.0f, 0.0f}},         // on the floor: onto the circle
        {{0.0f, 0.0f, -121.0f}, true, {0.0f, 0.0f, -120.0f}},
        {{121.0f, 10.0f, 0.0f}, true, {inside, 10.0f, 0.0f}},       // above it: a little inside
    };
    for (const Case& c : cases) {
        lead_->work->position = c.at;
        if (c.circle) StomporKeepPlayerInCircle();
        else WmechKeepPlayerInRect();
        EXPECT_NEAR(lead_->work->position.x, c.kept.x, 1e-3f) << c.at.x << " " << c.at.z;
        EXPECT_FLOAT_EQ(lead_->work->position.y, c.kept.y);
        EXPECT_NEAR(lead_->work->position.z, c.kept.z, 1e-3f) << c.at.x << " " << c.at.z;
    }
}

TEST_F(WardmechTest, RacksAndPassesFollowTheHealth) {
    struct Case {
        float health;
        int rack, passes;
    };
    for (const Case& c : {Case{1.0f, 16, 4}, Case{2.0f, 12, 3}, Case{3.0f, 12, 3}, Case{4.0f, 8, 2}}) {
        EXPECT_EQ(StomporRackCount(c.health), c.rack) << c.health;
        EXPECT_EQ(StomporPassesAfterHit(c.health), c.passes) << c.health;
    }
    // A0 A2 B0 B2 A1 A3 B1 B3, twice (tubes 0..3 rack A, 4..7 rack B).
    const int order[16] = {0, 2, 4, 6, 1, 3, 5, 7, 0, 2, 4, 6, 1, 3, 5, 7};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(StomporLaunchTube(i), order[i]) << i;
}

// Eight racked missiles: one at once, then 15 frames apart, a pause after each
// fourth; the racks close and the robot walks 60 frames after the last.
TEST_F(WardmechTest, TheSalvoLaunchesItsMissilesOnTheirFrames) {
    Task* boss = Boss();
    ASSERT_NE(boss, nullptr);
    BossWork* b = BossWorkOf(boss);
    StomporWork* sw = StomporWorkOf(boss);
    ASSERT_TRUE(b && sw);
    boss->work->position.y = 0.0f;
    boss->work->mode = StomporSalvo;
    boss->work->subMode = 0;
    boss->work->flags = StomporOnFoot | StomporRackOpen;
    b->bytes[1] = 8;
    for (int i = 0; i < 8; ++i)
        sw->missiles[i] = WmechMissileCreate(boss, &sw->tubes[StomporLaunchTube(i)], boss->work->rotation, 120.0f);
    std::vector<int> launches;
    int walkAt = -1;
    for (int frame = 1; frame <= 300 && walkAt < 0; ++frame) {
        const int before = b->bytes[1];
        BossStomporExec(boss);
        if (b->bytes[1] < before) {
            launches.push_back(frame);
            EXPECT_EQ(sw->missiles[b->bytes[1]], nullptr) << "the slot is cleared";
        }
        if (boss->work->mode == StomporWalk) walkAt = frame;
    }
    EXPECT_EQ(launches, (std::vector<int>{2, 17, 32, 47, 94, 109, 124, 139}));
    EXPECT_EQ(walkAt, 244);
    EXPECT_FALSE(boss->work->flags & StomporRackOpen) << "the racks closed";
}

// A strike on the weak point counts only outside the intro, after the first
// rise, while not hurt; on foot it hurts the robot where it stands, in the air
// it reels; the last hit wrecks it below y = 5 and crashes it above.
TEST_F(WardmechTest, TheWeakPointCountsOnlyWhenTheRobotIsOpenToIt) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint16_t flags;
        float health, y;
        float healthAfter;
        std::uint8_t modeAfter;
    };
    const Case cases[] = {
        {"intro", StomporIntro, StomporOnFoot, 4.0f, 0.0f, 4.0f, StomporIntro},
        {"not risen yet", StomporTakeOff, StomporOnFoot | StomporNoDamageYet, 4.0f, 0.0f, 4.0f, StomporTakeOff},
        {"hurt", StomporHurtInAir, StomporHurt, 3.0f, 10.0f, 3.0f, StomporHurtInAir},
        {"standing", StomporWalk, StomporOnFoot, 4.0f, 0.0f, 3.0f, StomporHurtOnFoot},
        {"flying", StomporTurn, 0, 3.0f, 10.0f, 2.0f, StomporHurtInAir},
        {"last, low", StomporWalk, StomporOnFoot, 1.0f, 0.0f, 0.0f, StomporWreck},
        {"last, high", StomporTurn, 0, 1.0f, 10.0f, 0.0f, StomporCrash},
    };
    for (const Case& c : cases) {
        ResetWorld();
        lead_ = odytest::MakePlayer(0, 0, 0);
        ASSERT_NE(lead_, nullptr);
        lead_->work->position = {-90.0f, 0.0f, 0.0f};
        Task* boss = Boss();
        ASSERT_NE(boss, nullptr) << c.what;
        BossWork* b = BossWorkOf(boss);
        StomporWork* sw = StomporWorkOf(boss);
        TaskWork* w = boss->work;
        w->mode = c.mode;
        w->subMode = 1;
        w->timer = 100;
        w->flags = c.flags;
        w->position.y = c.y;
        b->health = c.health;
        ASSERT_NE(sw->pit, nullptr);
        sw->pit->work->collision->flags |= ColliRecDamaged;
        BossStomporExec(boss);
        EXPECT_FLOAT_EQ(b->health, c.healthAfter) << c.what;
        EXPECT_EQ(w->mode, c.modeAfter) << c.what;
    }
}

TEST(WardmechTint, TheThirdArenaPulsesFromOrangeToRed) {
    EXPECT_EQ(MorvaskTintColour(0), 0x0EFF3010u) << "t = 1 at frame 0";
    EXPECT_EQ(MorvaskTintColour(32), 0x30FF0000u) << "t = 0 a quarter turn on";
    EXPECT_EQ(MorvaskTintColour(64), 0x0EFF3010u) << "one pulse per 64 frames";
}

void OtherSpawner(int) {}

TEST_F(WardmechTest, StartAndEndLeaveAnotherModulesRingSpawner) {
    odytest::ScopedCwd cwd{odytest::SampleRoot()};
    StageHooks.scatterRings = OtherSpawner;
    StomporModuleInit();
    EXPECT_EQ(StageHooks.scatterRings, &OtherSpawner);
    StomporModuleFree();
    EXPECT_EQ(StageHooks.scatterRings, &OtherSpawner);
    StageHooks.scatterRings = nullptr;
    StomporModuleInit();
    EXPECT_EQ(StageHooks.scatterRings, &TobitiriCreate) << "an empty slot gets the arena's own";
    StomporModuleFree();
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    StageHooks = {};
}

} // namespace
