// The real start-up enters stage 65, the first last boss's liquid arena, and
// the lead fights the creature: it waits through the entrance, runs at the
// body and is pushed off it with a shield flash, rides the glide path the
// boss lays out, and strikes the weak point six times (each strike reported
// on the weak point's hit flag, where a homing attack would land): five
// knock-backs, then the death and the clear. On the GL device the picture
// shows the lead, the boss and the liquid with a shield flash.
#include "graphics/kw/KwMotionCtrl.h"
#include "src/BossLast1/BossLast1.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace headlessstage65 {
namespace {

class HeadlessStage65Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 65;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && BL1BossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &BossLast1ModuleRecord);
        ASSERT_NE(LandCurrentTable, nullptr) << "the sample arena";
    }
    static void Strike() {
        const BL1BossWork* e = BL1BossWorkOf(BL1BossTask);
        if (e && e->weakPointTask && e->weakPointTask->work) e->weakPointTask->work->flags |= 0x4;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage65Run, TheLeadIsPushedOffRidesTheGlideAndBeatsTheBoss) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = BL1BossTask;
    BossWork* b = BossWorkOf(boss);
    BL1BossWork* e = BL1BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->health, 6.0f);
    EXPECT_EQ(boss->work->mode, LB1Intro);
    EXPECT_EQ(PlayerControl[0], 0) << "the entrance holds the lead";
    const TaskWork* p = PlayerTaskWorks[0];
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(std::hypot(p->position.x, p->position.z), 265.0f, 2.0f) << "on the circle of 265";

    std::set<int> modes;
    int flashes = 0, knockBacks = 0, frame = 0, clearAt = -1, deathAt = -1;
    bool flashSeen = false, rode = false, lost = false;
    float highest = 0.0f;
    Task* lastFlash = nullptr;
    int lastMode = -1;
    watch_ = [&] {
        ++frame;
        if (BL1BossTask != boss) {
            lost = true;
            return;
        }
        const int mode = boss->work->mode;
        modes.insert(mode);
        if (mode == LB1Damage && lastMode != LB1Damage) ++knockBacks;
        if (mode == LB1Death && deathAt < 0) deathAt = frame;
        lastMode = mode;
        if (BL1DefendGuard && BL1DefendGuard != lastFlash) {
            ++flashes;
            lastFlash = BL1DefendGuard;
            flashSeen = true;
        }
        if (PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & 0x2000) && BL1GlideFirst) rode = true;
        if (PlayerTaskWorks[0]) highest = std::fmax(highest, PlayerTaskWorks[0]->position.y);
        if (StageCleared && clearAt < 0) clearAt = frame;
    };
    // The entrance: 490 frames, then the first attack row (walk, then glide).
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Walk; }, 700));
    EXPECT_EQ(PlayerControl[0], 1) << "free after the entrance";
    EXPECT_EQ(e->attackCode, 0);
    // The lead runs at the body (the fight camera looks past the lead at the
    // boss, so the stick's top leads inward) and is pushed back off it.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    ASSERT_TRUE(FramesUntil([&] { return flashSeen; }, 400)) << "a shield flash where the lead touched the body";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frames(30);
    EXPECT_GT(std::hypot(PlayerTaskWorks[0]->position.x, PlayerTaskWorks[0]->position.z), 100.0f)
        << "pushed off the body";
    // The walk runs out and the boss lays out the glide path.
    ASSERT_TRUE(FramesUntil([] { return BL1GlideFirst != nullptr; }, 1200));
    EXPECT_EQ(boss->work->mode, LB1Glide);
    ASSERT_NE(BL1GlideRider, nullptr);
    EXPECT_EQ(BL1GlideRider->pointCount, 19);
    // The lead steps onto the path's start and rides it (stick held).
    const auto* start = static_cast<const PathPoint1*>(BL1GlideRider->points);
    PlayerSetPosition(0, start[1].x, start[1].y + 2.0f, start[1].z);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -0.6f);
    FramesUntil([&] { return rode; }, 120);
    Frames(90);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(rode) << "carried along the glide";
    EXPECT_GT(highest, 30.0f) << "the glide climbs";
    // Six strikes on the weak point, each once the boss is past its damage.
    for (int hit = 0; hit < 6 && !lost; ++hit) {
        ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode != LB1Damage && boss->work->mode != LB1Intro; }, 900));
        Strike();
        Frames(2);
        EXPECT_FLOAT_EQ(b->health, 5.0f - static_cast<float>(hit)) << "hit " << hit;
    }
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 2000));
    ASSERT_FALSE(lost);
    EXPECT_EQ(knockBacks, 5) << "five knock-backs";
    EXPECT_GE(deathAt, 0) << "the sixth starts the death";
    EXPECT_TRUE(modes.count(LB1Walk) && modes.count(LB1Glide) && modes.count(LB1Damage) && modes.count(LB1Death));
    EXPECT_GE(flashes, 1);
    EXPECT_FLOAT_EQ(b->health, 0.0f);
    // The clear freezes the boss's motion.
    Frames(5);
    EXPECT_FLOAT_EQ(b->motion->speed, 0.0f);
}

TEST_F(HeadlessStage65Run, LaterRowsBreatheEnergyAndSpitEggs) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = BL1BossTask;
    BossWork* b = BossWorkOf(boss);
    BL1BossWork* e = BL1BossWorkOf(boss);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Walk; }, 700));
    // At health 3 the row is walk, energy variant 2, egg spit.
    b->health = 3.0f;
    LastBoss1SetMode(boss, LB1Energy);
    e->attackCode = 5;
    e->patternIndex = 1;
    int balls = 0;
    watch_ = [&] {
        if (e->spawnTask && e->spawnTask->child && BL1EnergyCount(e->spawnTask) < 8) balls = std::max(balls, 8 - BL1EnergyCount(e->spawnTask));
    };
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Spit; }, 6000)) << "mode " << int(boss->work->mode);
    EXPECT_GT(balls, 0) << "the volley breathed its balls";
    ASSERT_TRUE(FramesUntil([e] { return e->spawnTask != nullptr; }, 600));
    Frames(200);
    int eggs = 0;
    for (Task* t : BL1IkuraTable) eggs += t ? 1 : 0;
    EXPECT_GT(eggs, 0) << "the eggs scattered";
}

TEST_F(HeadlessStage65Run, ThePictureShowsTheLeadTheBossTheLiquidAndAFlash) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    ASSERT_TRUE(FramesUntil([] { return BL1BossTask->work->mode == LB1Walk; }, 700));
    Frames(20);
    const KwVector p = {0.0f, 40.0f, 120.0f}, v = {0.0f, 0.0f, 20.0f};
    BL1DefendCtlCreate(&p, &v);
    Frames(8);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage65.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    ScreenshotRequestPath.clear();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int blue = 0, liquid = 0, boss = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* q = pixels + 3 * (y * w + x);
            const int r = q[0], g = q[1], bl = q[2];
            blue += bl > r + 80 && bl > g + 60 ? 1 : 0;
            liquid += bl > 120 && g > 120 && r < g ? 1 : 0;
            boss += std::abs(r - g) < 20 && std::abs(g - bl) < 20 && r > 90 ? 1 : 0;
        }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage65.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
    EXPECT_GT(blue, 1000) << "the lead";
    EXPECT_GT(liquid, 5000) << "the liquid";
    EXPECT_GT(boss, 1000) << "the boss's body";
}

} // namespace
} // namespace headlessstage65
