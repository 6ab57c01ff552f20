// A two-player battle of the two walkers on the sample land: a laser volley
// and the big beam, started by the walker's own specials, reach the
// opponent; homing shots chase it; and each player's gauge shows on its own
// half of the screen.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/OBJECT/WalkerFx.h"
#include "src/c_colli/Collision.h"
#include "src/misc/DressingDraw.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/DrawRecording.h"

#include <functional>
#include <optional>

namespace walkertest {
namespace {

class WalkerBattle : public WalkerFixture {
protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        WalkerEffectsConnect();
        TwoPlayerMode = 1;
        Load(vwalker::RuskoWalkerLoad, 1);
        Load(vwalker::VorbexWalkerLoad, 0);
        Settle();
        // The opponent 80 units ahead of the first walker's gun.
        KwVector ahead = WalkerAxis(ww_, 9);
        ahead.y = 0.0f;
        ahead = EffToLength(ahead, 80.0f);
        TaskWork* other = PlayerTaskWorks[1];
        other->position = {w_->position.x + ahead.x, w_->position.y + 5.0f, w_->position.z + ahead.z};
        Settle();
        opponent_ = PlayerCharacterWorks[1];
        ASSERT_NE(opponent_, nullptr);
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        WalkerFixture::TearDown();
    }
    // The opponent took a hit: it is thrown into the hurt action or lost health.
    bool OpponentHurt(float health) const { return PlayerTaskWorks[1]->mode == 15 || opponent_->health < health; }
    // Updates until the opponent is hurt (true) or the frames run out.
    bool UntilOpponentHurt(int frames, const std::function<void()>& each = [] {}) {
        const float health = opponent_->health;
        for (int i = 0; i < frames; ++i) {
            Update();
            each();
            if (OpponentHurt(health)) return true;
        }
        return false;
    }
    int ChildrenRunning(TaskFunc exec) const {
        int n = 0;
        for (Task* c = task_->child; c; c = c->next == task_->child ? nullptr : c->next) n += c->exec == exec;
        return n;
    }
    CharacterWork* opponent_ = nullptr;
};

TEST_F(WalkerBattle, TheLaserVolleyReachesTheOpponent) {
    WalkerSpecialStart(w_, task_->velocityWork, ww_, 2);
    bool volley = false;
    EXPECT_TRUE(UntilOpponentHurt(700, [&] { volley = volley || ChildrenRunning(WalkerLaserShotWait) >= 17; }));
    EXPECT_TRUE(volley) << "the shots wait at the muzzles";
}

TEST_F(WalkerBattle, TheBigBeamReachesTheOpponentAndSparesItsOwnWalker) {
    WalkerSpecialStart(w_, task_->velocityWork, ww_, 3);
    EXPECT_TRUE(UntilOpponentHurt(300));
    EXPECT_EQ(ChildrenRunning(WalkerBigBeamExec), 1);
    EXPECT_EQ(w_->mode, 65) << "the walker still holds its beam";
}

TEST_F(WalkerBattle, HomingShotsLeaveOnAConeAndChase) {
    const KwVector aim = WalkerAxis(ww_, 9);
    const KwVector start = WalkerPoint(ww_, 7);
    WalkerHomingShotsCreate(task_, 1, &aim, &start);
    EXPECT_EQ(ChildrenRunning(WalkerHomingShotStep), 16);
    EXPECT_TRUE(UntilOpponentHurt(200));
}

// The beam alone: it grows to 35 while the beam action lasts and vanishes 35
// frames after its release.
TEST_F(WalkerBattle, ABeamReleasedAtFullSizeVanishesThirtyFiveFramesLater) {
    WalkerBigBeamCreate(0);
    Task* beam = nullptr;
    for (Task* c = task_->child; c; c = c->next == task_->child ? nullptr : c->next)
        if (c->exec == WalkerBigBeamExec) beam = c;
    ASSERT_NE(beam, nullptr);
    w_->mode = 65;
    for (int i = 0; i < 70; ++i) WalkerBigBeamExec(beam);
    EXPECT_FLOAT_EQ(beam->work->scale.x, 35.0f);
    w_->mode = 0;
    int frames = 0;
    while (beam->exec == WalkerBigBeamExec && frames < 100) {
        WalkerBigBeamExec(beam);
        ++frames;
    }
    EXPECT_EQ(frames, 35);
    TaskFree(beam);
}

// Laser timing: index 17 waits 17 frames, flies 40 straight and 89 more.
TEST_F(WalkerBattle, ALaserShotWaitsItsIndexThenFliesStraightBeforeSteering) {
    WalkerLaserShotsCreate(task_, 1);
    Task* shot = nullptr;
    for (Task* c = task_->child; c; c = c->next == task_->child ? nullptr : c->next)
        if (c->exec == WalkerLaserShotWait && c->work->subMode == 17) shot = c;
    ASSERT_NE(shot, nullptr);
    int waited = 0;
    while (shot->exec == WalkerLaserShotWait) {
        WalkerLaserShotWait(shot);
        ++waited;
    }
    EXPECT_EQ(waited, 18) << "17 frames of waiting, then the launch";
    // Lifted clear of the land, with the target 400 units ahead and 10
    // degrees aside (within the 25 degrees a late shot still turns for).
    shot->work->position.y += 200.0f;
    const auto direction = [shot] { return WalkerEffOf<WalkerEffWork>(shot)->velocity; };
    const KwVector first = direction();
    const float c = std::cos(0.1745f), s = std::sin(0.1745f);
    const KwVector aside = {first.x * c - first.z * s, 0.0f, first.x * s + first.z * c};
    const TaskVector& from = shot->work->position;
    const KwVector target = {from.x + 400.0f * aside.x, from.y, from.z + 400.0f * aside.z};
    PlayerTaskWorks[1]->position = {target.x, target.y, target.z};
    for (int i = 0; i < PlayerHistoryLength; ++i) PlayerHistoryPositions[PlayerHistoryLength + i] = target;
    int straight = 0;
    while (shot->exec == WalkerLaserShotFly && straight < 200) {
        WalkerLaserShotFly(shot);
        const KwVector d = direction();
        if (d.x != first.x || d.y != first.y || d.z != first.z) break;
        ++straight;
    }
    EXPECT_EQ(straight, 40 + 89);
}

class WalkerGaugePixels : public WalkerFixture {
protected:
    // 320 x 240: one pixel is two units of the 640 x 480 screen.
    WalkerGaugePixels() : ctx_(320, 240) {}
    void SetUp() override {
        WalkerFixture::SetUp();
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        WalkerEffectsConnect();
        TwoPlayerMode = 1;
        Load(vwalker::RuskoWalkerLoad, 1);
        Load(vwalker::VorbexWalkerLoad, 0);
        Settle();
    }
    void TearDown() override {
        if (ctx_.ok()) {
            TaskFreeAll();
            kwSetTextureList(nullptr);
            library_.reset();
        }
        TwoPlayerMode = 0;
        HudVisible = 0;
        WalkerFixture::TearDown();
    }
    template <class Test>
    int Count(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Test test) const {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) n += test(ctx_.Pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool IsCyan(const odytest::Rgba& p) { return p[0] < 60 && p[1] > 180 && p[2] > 180; }
    static bool IsRed(const odytest::Rgba& p) { return p[0] > 180 && p[1] < 60 && p[2] < 60; }
    static bool IsOrange(const odytest::Rgba& p) { return p[0] > 200 && p[1] > 150 && p[1] < 230 && p[2] < 60; }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

TEST_F(WalkerGaugePixels, EachPlayersGaugeShowsOnItsOwnHalf) {
    PlayerCharacterWorks[0]->health = 7.5f;
    PlayerCharacterWorks[1]->health = 1.5f;
    HudVisible = 1;
    namespace rc = Runix::RenderCore;
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    dressdraw::DrawLogRecord(true);
    WalkerHealthGaugeDraw(0);
    WalkerHealthGaugeDraw(1);
    const auto gauges = dressdraw::DrawsOf("walker.gauge");
    dressdraw::DrawLogRecord(false);
    ASSERT_EQ(gauges.size(), 2u);
    EXPECT_EQ(gauges[0].colour, 0xFF00FFFFu);
    EXPECT_EQ(gauges[1].colour, 0xFFFF0000u);
    // The health bars (y 426 .. 436): player 0 cyan from x 100 (plus the 4:3
    // shift of 30 on this screen) on the left, player 1 red on the right.
    EXPECT_GT(Count(66, 214, 100, 217, IsCyan), 40) << "player 0's bar";
    EXPECT_EQ(Count(160, 200, 320, 240, IsCyan), 0);
    EXPECT_GT(Count(180, 214, 195, 217, IsRed), 20) << "player 1's bar";
    EXPECT_EQ(Count(0, 200, 160, 240, IsRed), 0);
    // The fraction bars (y 419 .. 424): half of 152 orange on each side.
    EXPECT_GT(Count(66, 210, 100, 212, IsOrange), 20);
    EXPECT_GT(Count(180, 210, 210, 212, IsOrange), 20);
    // With the HUD off nothing is drawn.
    HudVisible = 0;
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    WalkerHealthGaugeDraw(0);
    EXPECT_EQ(Count(0, 200, 320, 240, IsCyan), 0);
}

} // namespace
} // namespace walkertest
