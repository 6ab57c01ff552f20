#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/Object.h"

#include <functional>
#include <vector>

namespace walkertest {
namespace {

class WalkerLockOnTest : public WalkerFixture {
protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        Load(vwalker::VorbexWalkerLoad);
        Settle();
        aim_ = WalkerPoint(ww_, 9);
    }
    // A point `ahead` units along the aim, `side` units across it.
    KwVector Ahead(float ahead, float side = 0.0f) const { return {aim_.x + ahead, aim_.y, aim_.z + side}; }
    // One shot opens the lock-on budget; then the button stays held.
    void FireAndHold() {
        ActionPressed[0] = ActionHeld[0] = 1;
        Update();
    }
    KwVector aim_{};
};

TEST(WalkerBonusLadder, CountedLocksAndBlastKillsClimbTheLadder) {
    const int start[] = {-1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 20};
    for (int n = 0; n <= 12; ++n) EXPECT_EQ(WalkerBonusStart(n), start[n]) << n << " locks";
    const int climb[][2] = {{-1, 0}, {0, 1}, {6, 8}, {8, 10}, {10, 15}, {15, 20}, {20, 20}};
    for (const auto& c : climb) EXPECT_EQ(WalkerBonusClimb(c[0]), c[1]);
    // Three locks give 200 points, eight 800, ten 1500, eleven or more 2000.
    for (const auto& [n, points] : {std::pair{3, 200}, std::pair{8, 800}, std::pair{10, 1500}, std::pair{14, 2000}})
        EXPECT_EQ(WalkerBonusStart(n) * 100, points);
}

// Locks come one after the pause of 7 updates, nearest first, at most 32.
TEST_F(WalkerLockOnTest, LocksFollowThePauseNearestFirstUpToThirtyTwo) {
    std::vector<TestEnemy> enemies;
    for (int i = 0; i < 40; ++i) enemies.push_back(MakeEnemy(Ahead(360.0f - 8.0f * i)));
    Update();  // the enemies are in the collision lists
    FireAndHold();
    std::vector<int> lockUpdates;
    int previous = ww_->lockedCount, update = 1;
    if (previous) lockUpdates.push_back(0);
    for (; update < 300; ++update) {
        Update();
        if (ww_->lockedCount != previous) lockUpdates.push_back(update);
        previous = ww_->lockedCount;
    }
    EXPECT_EQ(ww_->lockedCount, 32) << "the 33rd target is never locked";
    ASSERT_EQ(lockUpdates.size(), 32u);
    for (std::size_t i = 1; i < lockUpdates.size(); ++i) EXPECT_EQ(lockUpdates[i] - lockUpdates[i - 1], 8) << i;
    // The nearest was taken first: the list starts at the nearest enemy.
    ASSERT_NE(ww_->markerList, nullptr);
    EXPECT_EQ(WalkerMarkerOf(ww_->markerList)->target, enemies.back().task);
    EXPECT_EQ(enemies.back().enemy->holder, ww_->markerList);
    EXPECT_EQ(enemies.front().enemy->holder, nullptr) << "the farthest eight stay free";
    // Held past the budget: every locked marker is dropped without a shot.
    for (int i = 0; i < 80; ++i) Update();
    EXPECT_EQ(ww_->lockedCount, 0);
    EXPECT_EQ(ww_->markerList, nullptr);
    for (const TestEnemy& e : enemies) EXPECT_EQ(e.enemy->holder, nullptr);
    EXPECT_EQ(WalkerEffectStandInLog.launches, 0);
    ActionHeld[0] = 0;
}

// Not lockable, switched off, too strong or outside the aim: never locked.
TEST_F(WalkerLockOnTest, TargetsOutsideTheRulesAreNotLocked) {
    struct Case {
        const char* what;
        KwVector at;
        std::uint16_t flags;
        std::uint32_t shapeFlags;
        std::uint8_t attack;
    };
    const Case cases[] = {
        {"not lockable", Ahead(100.0f), EW_DAMAGED, 0x400, 0},
        {"switched off", Ahead(100.0f), 0, 0x410, 0},
        {"defence 3", Ahead(100.0f), 0, 0x400, 0x0C},
        {"beyond 400", Ahead(420.0f), 0, 0x400, 0},
        {"20 degrees aside", Ahead(200.0f, 73.0f), 0, 0x400, 0},
        {"near but far off the line", Ahead(40.0f, 35.0f), 0, 0x400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnemy e = MakeEnemy(c.at);
        e.enemy->flags = c.flags;
        e.task->work->collision->shapes[0].flags = c.shapeFlags;
        e.task->work->collision->shapes[0].attack = c.attack;
        Update();
        FireAndHold();
        for (int i = 0; i < 5; ++i) Update();
        EXPECT_EQ(ww_->lockedCount, 0);
        ActionHeld[0] = 0;
        Update();
        TaskFree(e.task);
        for (int i = 0; i < 20; ++i) Update();
    }
}

// A box of class 23 nearest in the aim is never locked, and nothing behind
// it is locked that update either.
TEST_F(WalkerLockOnTest, ABoxInTheAimBlocksTheLock) {
    TestEnemy box = MakeEnemy(Ahead(60.0f), 2, 23);
    box.task->work->scale = {10.0f, 10.0f, 10.0f};
    TestEnemy behind = MakeEnemy(Ahead(150.0f));
    Update();
    FireAndHold();
    for (int i = 0; i < 20; ++i) Update();
    EXPECT_EQ(ww_->lockedCount, 0);
    EXPECT_EQ(behind.enemy->holder, nullptr);
    ActionHeld[0] = 0;
    // Out of the way, the enemy behind is locked.
    TaskFree(box.task);
    Update();
    FireAndHold();
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(ww_->lockedCount, 1);
    ActionHeld[0] = 0;
}

// Of two candidates at the same distance the enemy wins over the boss body.
TEST_F(WalkerLockOnTest, AnEnemyWinsATieWithABossBody) {
    TestEnemy boss = MakeEnemy(Ahead(100.0f, 5.0f), 3);
    TestEnemy enemy = MakeEnemy(Ahead(100.0f, -5.0f), 2);
    Update();
    FireAndHold();
    EXPECT_EQ(enemy.enemy->holder, ww_->markerList);
    EXPECT_EQ(boss.enemy->holder, nullptr);
    ActionHeld[0] = 0;
}

// An enemy removed while locked cuts its link and its marker goes.
TEST_F(WalkerLockOnTest, AnEnemyRemovedWhileLockedTakesItsMarker) {
    TestEnemy e = MakeEnemy(Ahead(100.0f));
    Update();
    FireAndHold();
    ASSERT_EQ(ww_->lockedCount, 1);
    TaskFree(e.task);  // its destructor unlinks it from its holder
    Update();
    EXPECT_EQ(ww_->lockedCount, 0);
    EXPECT_EQ(ww_->markerList, nullptr);
    ActionHeld[0] = 0;
}

struct ReleaseRun {
    std::vector<Task*> order;  // targets in launch order
    std::vector<int> launchUpdates;
};

// Releases the locks and follows the shots: which target each launch is
// for, and after how many updates.
ReleaseRun FollowRelease(const std::function<void()>& update, WalkerWork* ww, int updates) {
    ReleaseRun run;
    ActionHeld[0] = 0;
    std::vector<Task*> markers;
    for (Task* t = ww->markerList; t; t = WalkerMarkerOf(t)->next) markers.push_back(t);
    std::vector<bool> seen(markers.size(), false);
    for (int u = 1; u <= updates; ++u) {
        update();
        for (std::size_t i = 0; i < markers.size(); ++i) {
            if (seen[i] || markers[i]->exec != WalkerHomingShotExec) continue;
            seen[i] = true;
            run.order.push_back(WalkerMarkerOf(markers[i])->target);
            run.launchUpdates.push_back(u);
        }
    }
    return run;
}

// Released shots launch nearest first: the first 8 updates after the
// release, then every 9; they fly to their targets and the bonus follows.
TEST_F(WalkerLockOnTest, ReleasedShotsLaunchNearestFirstAndEarnTheBonus) {
    TestEnemy far = MakeEnemy(Ahead(150.0f, 10.0f));
    TestEnemy near = MakeEnemy(Ahead(60.0f));
    TestEnemy mid = MakeEnemy(Ahead(100.0f, -10.0f));
    for (TestEnemy* e : {&far, &near, &mid}) e->enemy->flags = EW_KIND_FLAG;
    Update();
    FireAndHold();
    for (int i = 0; i < 20; ++i) Update();
    ASSERT_EQ(ww_->lockedCount, 3);
    const ReleaseRun run = FollowRelease([this] { Update(); }, ww_, 120);
    ASSERT_EQ(run.order.size(), 3u);
    EXPECT_EQ(run.order[0], near.task);
    EXPECT_EQ(run.order[1], mid.task);
    EXPECT_EQ(run.order[2], far.task);
    // The release is update 1; the launch is given 8 updates later and the shot leaves in the next.
    EXPECT_EQ(run.launchUpdates[0], 10);
    EXPECT_EQ(run.launchUpdates[1] - run.launchUpdates[0], 9);
    EXPECT_EQ(run.launchUpdates[2] - run.launchUpdates[1], 9);
    for (TestEnemy* e : {&far, &near, &mid}) {
        EXPECT_TRUE(e->task->work->flags & 0x4) << "hit";
        EXPECT_EQ(e->enemy->attackerPlayer, 0);
    }
    EXPECT_EQ(ww_->releasedCount, 0);
    for (int i = 0; i < 70; ++i) Update();
    EXPECT_NE(FindTask(3, "DispTechniqueScore"), nullptr) << "three counted locks: 200 points";
    EXPECT_EQ(FindTask(5, "WalkerTimeSubtractingTask"), nullptr);
}

// With the exploding-shot upgrade a shot grows into a blast up to 50.
TEST_F(WalkerLockOnTest, AnUpgradedShotBecomesAGrowingBlast) {
    ww_->upgradeBits |= WalkerVorbexBlast;
    MakeEnemy(Ahead(60.0f));
    Update();
    FireAndHold();
    ASSERT_EQ(ww_->lockedCount, 1);
    Task* marker = ww_->markerList;
    ActionHeld[0] = 0;
    float radius = 0.0f;
    bool blasted = false;
    for (int u = 0; u < 60 && !TaskIsDying(marker); ++u) {
        Update();
        if (marker->exec == WalkerBlastExec) {
            blasted = true;
            EXPECT_EQ(marker->work->objectClass, 7);
            EXPECT_GE(marker->work->scale.x, radius);
            radius = marker->work->scale.x;
            EXPECT_LE(radius, 50.0f);
        }
    }
    EXPECT_TRUE(blasted);
}

// A blast draws through the fog: the stage's fire sphere sees it off, and the
// stage's own fog setting comes back after, whichever it was.
TEST_F(WalkerLockOnTest, ABlastDrawsWithTheFogOffAndPutsItBack) {
    ww_->upgradeBits |= WalkerVorbexBlast;
    MakeEnemy(Ahead(60.0f));
    Update();
    FireAndHold();
    Task* marker = ww_->markerList;
    ActionHeld[0] = 0;
    for (int u = 0; u < 60 && !TaskIsDying(marker) && marker->exec != WalkerBlastExec; ++u) Update();
    ASSERT_EQ(marker->exec, WalkerBlastExec);
    ASSERT_NE(marker->displayLate, nullptr);
    static int spheres;
    static bool fogSeen;
    spheres = 0;
    fogSeen = false;
    const auto saved = StageHooks.fireSphere;
    StageHooks.fireSphere = [](float, float) {
        ++spheres;
        fogSeen = fogSeen || huddraw::FogOn();
    };
    for (const bool fog : {true, false}) {
        huddraw::FogSet(fog);
        marker->displayLate(marker);
        EXPECT_EQ(huddraw::FogOn(), fog);
    }
    StageHooks.fireSphere = saved;
    EXPECT_EQ(spheres, 2);
    EXPECT_FALSE(fogSeen);
    huddraw::FogSet(false);
}

// A walker hurt while its shots fly loses the bonus.
TEST_F(WalkerLockOnTest, AHurtWalkerLosesItsBonus) {
    std::vector<TestEnemy> enemies;
    for (float d : {60.0f, 100.0f, 140.0f}) enemies.push_back(MakeEnemy(Ahead(d)));
    Update();
    FireAndHold();
    for (int i = 0; i < 20; ++i) Update();
    ASSERT_EQ(ww_->lockedCount, 3);
    ActionHeld[0] = 0;
    Update();
    w_->mode = 15;
    w_->timer = 200;
    Update();
    for (int i = 0; i < 100; ++i) Update();
    EXPECT_EQ(FindTask(3, "DispTechniqueScore"), nullptr);
}

} // namespace
} // namespace walkertest
