// The Titanox fight's rules without the whole game: the arena boundary, the
// attack wait, the sectors, the limited turn, the quake, the throw plan, the
// platforms' stamps and breaks with their pieces, the shock wave's growth,
// the stairs' speeds, the explosion's dust, the head rings and targets and
// the camera machine's entry.
#include "src/BossTitanox/BossTitanox.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/Enemy/Enemy.h"
#include "graphics/kw/KwObject.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Player 1 a bare TaskWork; every table of the fight put back after.
class TitanoxRules : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        saved_ = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player_;
    }
    void TearDown() override {
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = saved_;
        for (Task*& t : TitanoxPlatforms) t = nullptr;
        TitanoxCurrentWork = nullptr;
        TitanoxBossTask = nullptr;
    }
    void Frames(int n, int level = 2) {
        for (int i = 0; i < n; ++i) TaskRunLevel(level);
    }
    TaskWork player_{};
    TaskWork* saved_ = nullptr;
};

TEST_F(TitanoxRules, TheBoundaryKeepsPlayerOneOnItsCircle) {
    struct Case {
        float radius, x, y, z;
        float radiusAfter, xAfter, zAfter;
    };
    const Case cases[] = {
        {233.333f, 233.333f, 200.0f, 0.0f, 233.333f, 233.333f, 0.0f},   // on the circle: left alone
        {233.333f, 0.0f, 250.0f, 466.666f, 233.333f, 0.0f, 233.333f},     // outside: put back on it
        {233.333f, 250.0f, 119.9f, 0.0f, 300.0f, 250.0f, 0.0f},          // below 120: the wide circle
        {300.0f, 250.0f, 130.0f, 0.0f, 300.0f, 250.0f, 0.0f},            // above again but outside 233.333
        {300.0f, 200.0f, 120.0f, 0.0f, 233.333f, 200.0f, 0.0f},          // 120 exactly inside: back to 233.333
        {300.0f, 0.0f, 50.0f, 600.0f, 300.0f, 0.0f, 300.0f},             // the floor's circle
    };
    for (const Case& c : cases) {
        float x = c.x, z = c.z;
        EXPECT_FLOAT_EQ(TitanoxBoundaryStep(c.radius, &x, c.y, &z), c.radiusAfter) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(x, c.xAfter, 1e-3f);
        EXPECT_NEAR(z, c.zAfter, 1e-3f);
    }
}

TEST_F(TitanoxRules, AttackWaitSectorsTurnsAndQuakes) {
    EXPECT_EQ(TitanoxAttackWaitFor(5.0f, 2, 0), 345);
    EXPECT_EQ(TitanoxAttackWaitFor(5.0f, 2, 1), 172);
    EXPECT_EQ(TitanoxAttackWaitFor(0.0f, 0, 0), 90);
    // Sectors of 30 degrees offset by 15; the last headings wrap to platform 0.
    const std::int32_t headings[][2] = {{0, 0}, {2730, 0}, {2731, 1}, {5461, 1}, {60075, 11}, {62806, 0}, {65535, 0}};
    for (const auto& h : headings) EXPECT_EQ(TitanoxSectorOf(h[0]), h[1]) << h[0];
    std::int32_t a = 0;
    TurnAngleLimited(&a, 256);
    EXPECT_EQ(a, 256) << "within 256 it snaps";
    a = 0;
    TurnAngleLimited(&a, -257);
    EXPECT_EQ(a, -256);
    a = 0x7F00;
    TurnAngleLimited(&a, -0x7F00);
    EXPECT_EQ(a, 0x8000) << "the short way round";
    float s = 0.0f;
    std::int32_t frames = 0;
    TitanoxQuakeFor(20.0f, 150.0f, &s, &frames);
    EXPECT_FLOAT_EQ(s, 7.5f);
    EXPECT_EQ(frames, 9);
    TitanoxQuakeFor(0.0f, 150.0f, &s, &frames);
    EXPECT_FLOAT_EQ(s, 150.0f) << "no division at the point itself";
    EXPECT_EQ(frames, 18);
}

TEST_F(TitanoxRules, PlatformsSinkCrackBreakAndRise) {
    TitanoxPlatformsCreate();
    TitanoxPlatformsStartState();
    for (int i = 0; i < TitanoxPlatformCount; ++i) {
        ASSERT_NE(TitanoxPlatforms[i], nullptr);
        EXPECT_EQ(TitanoxPlatformState(i), i == 2 || i == 10 ? 3 : 0);
        const TaskVector& p = TitanoxPlatforms[i]->work->position;
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        EXPECT_NEAR(r, 210.0f, 0.01f);
    }
    EXPECT_EQ(TitanoxPlatformAngle(1), 5462);
    EXPECT_EQ(TitanoxPlatformAngle(3), 16384) << "every third lands on a quarter turn";
    EXPECT_EQ(TitanoxPlatformNeighbourMinState(1), 0);
    EXPECT_EQ(TitanoxPlatformNeighbourMinState(10), 0);
    // An odd platform never breaks; an even one breaks at its third stamp.
    for (int k = 0; k < 5; ++k) TitanoxPlatformHit(1);
    EXPECT_EQ(TitanoxPlatformState(1), 2);
    TitanoxPlatformHit(4);
    EXPECT_EQ(TitanoxPlatformState(4), 1);
    Frames(200);
    EXPECT_NEAR(TitanoxPlatforms[4]->work->position.y, 185.0f, 0.01f) << "sunk by 15";
    TitanoxPlatformHit(4);
    TitanoxPlatformHit(4);
    EXPECT_EQ(TitanoxPlatformState(4), 3);
    Frames(1);
    EXPECT_EQ(TitanoxPlatformMode(4), 4) << "gone";
    // The pieces fall and die below height 0 before their 90 frames.
    Task* pieces = nullptr;
    for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next)
        if (t->name && std::strcmp(t->name, "AshibaBrokenPartsExec") == 0) pieces = t;
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->work->id, 25);
    for (int i = 0; i < 89 && !TaskIsDying(pieces); ++i) Frames(1);
    EXPECT_TRUE(TaskIsDying(pieces)) << "all fell below 0 within 90 frames";
    // The defeat: cracked ones rise, broken ones are rebuilt.
    TitanoxPlatformsRaise();
    TitanoxPlatformsRestore();
    EXPECT_EQ(TitanoxPlatformState(1), 0);
    EXPECT_EQ(TitanoxPlatformState(4), 0);
    EXPECT_EQ(TitanoxPlatformState(2), 0);
    Frames(1);
    EXPECT_EQ(TitanoxPlatformMode(1), 5);
    EXPECT_EQ(TitanoxPlatformMode(4), 6);
    Frames(240);
    EXPECT_NEAR(TitanoxPlatforms[1]->work->position.y, 200.0f, 0.01f);
    EXPECT_EQ(TitanoxPlatformsMinState(), 0);
}

TEST_F(TitanoxRules, TheShockWaveGrowsItsCylinderAndEndsAfter54Frames) {
    Task* boss = TaskCreateWithWork(2, "TitanoxTestBoss", EmptyFunc, TaskWithWork);
    ASSERT_NE(boss, nullptr);
    BossWork* bw = BossWorkAlloc(boss, 0);
    ASSERT_NE(bw, nullptr);
    auto* w = static_cast<TitanoxWork*>(BossWorkAllocExtra(bw, sizeof(TitanoxWork)));
    ASSERT_NE(w, nullptr);
    boss->destructor = BossWorkFree;
    w->targetIndex = 3;
    EXPECT_FLOAT_EQ(TitanoxShockWaveHeight(0), 200.0f);
    EXPECT_FLOAT_EQ(TitanoxShockWaveHeight(1), 185.0f);
    EXPECT_FLOAT_EQ(TitanoxShockWaveHeight(2), 170.0f);
    Task* wave = TitanoxShockWaveCreate(boss, 2);
    ASSERT_NE(wave, nullptr);
    EXPECT_NEAR(wave->work->position.x, 210.0f, 0.01f) << "on platform 3, a quarter turn round";
    EXPECT_FLOAT_EQ(wave->work->position.y, 170.0f);
    const float* radius = &wave->work->collision->shapes[0].a;
    auto* r = static_cast<TitanoxShockWaveWork*>(wave->userData.pointer);
    float expected = 15.0f, rate = 2.0f;
    for (int n = 0; n < 54; ++n) {
        TaskRunChildren(boss);
        if (n >= 10) {
            expected += rate;
            rate *= 0.95f;
        }
        if (n < 53) {
            EXPECT_NEAR(*radius, expected, 1e-3f) << n;
        }
        if (n == 52) {
            EXPECT_NEAR(*radius, 50.6f, 0.1f) << "the last registered frame";
        }
    }
    EXPECT_NEAR(r->waveScale.x, 1.39f, 0.01f);
    EXPECT_NEAR(r->ringScale.x, 1.85f, 0.01f);
    EXPECT_TRUE(TaskIsDying(wave)) << "freed after its 54th frame";
}

TEST_F(TitanoxRules, TheStairsSlideInFasterAsTheBossWeakens) {
    TitanoxStairWork w{};
    w.retractFactor = -0.0005f;
    w.retractBase = 0.004f;
    w.extendedDepth = -40.0f;
    EXPECT_NEAR(TitanoxStairRetractSpeed(w, 5.0f), 0.06f, 1e-5f);
    EXPECT_NEAR(TitanoxStairRetractSpeed(w, 1.0f), 0.14f, 1e-5f);
}

TEST_F(TitanoxRules, TheExplosionPuffsAt15And60AndLasts120Frames) {
    const KwVector at = {0.0f, 100.0f, 0.0f};
    Task* blast = TitanoxExplosionCreate(&at, 5.0f, 40.0f, 120.0f);
    ASSERT_NE(blast, nullptr);
    auto* r = static_cast<TitanoxExplosionWork*>(blast->userData.pointer);
    EXPECT_FLOAT_EQ(r->small, 4.75f);
    EXPECT_NEAR(r->largeGrowth, 35.0f / 120.0f, 1e-6f);
    int frames = 0;
    while (!TaskIsDying(blast) && frames < 200) {
        Frames(1, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 120);
    EXPECT_NEAR(r->large, 5.0f + 35.0f / 120.0f * 20.0f, 0.05f) << "the growth series";
    // The fire scrolls over the sphere: at the last step (count 119, time 59)
    // each u and v stands 59 and 118 units past its key.
    const KwModel* sphere = ExplosionSphereModel();
    const UvAnim* uv = ExplosionSphereUv();
    ASSERT_NE(uv, nullptr);
    EXPECT_FLOAT_EQ(sphere->radius, 5.0f);
    const std::int16_t* group = uv->keys + 2;
    for (int g = 0; g < uv->keys[0]; ++g, group += 2 + 2 * group[1])
        for (int j = 0; j < group[1]; j += 7) {
            const std::uint16_t* pair = sphere->polygonList + group[0] + 3 * j;
            EXPECT_EQ(pair[0], static_cast<std::uint16_t>(group[2 + 2 * j] + 59)) << g << "/" << j;
            EXPECT_EQ(pair[1], static_cast<std::uint16_t>(group[3 + 2 * j] + 118)) << g << "/" << j;
        }
    // The spheres fade from full to nothing over the life, never below.
    for (const auto& [count, fade] : {std::pair{0, 1.0f}, {60, 0.5f}, {120, 0.0f}, {130, 0.0f}})
        EXPECT_FLOAT_EQ(TitanoxExplosionFade(count, 120.0f), fade) << count;
    EXPECT_FLOAT_EQ(TitanoxExplosionFade(0, 0.0f), 0.0f);
    // A life of 0 would divide by zero: it lasts one frame.
    Task* none = TitanoxExplosionCreate(&at, 5.0f, 40.0f, 0.0f);
    ASSERT_NE(none, nullptr);
    Frames(1, 1);
    EXPECT_TRUE(TaskIsDying(none));
}

TEST_F(TitanoxRules, TheThrowLandsOnTheFirstWholePlatform) {
    TitanoxPlatformsCreate();
    TitanoxPlatformsStartState();
    TitanoxPlatformHit(0);
    const TitanoxThrowPlan plan = TitanoxPlanThrowFrom({0.0f, 265.0f, 10.0f}, 0.08f);
    // Platform 0 is stamped (state 1): platform 1, the first whole one, takes the lead.
    EXPECT_NEAR(plan.landing.x, std::sin(5462.0f * 6.2831853f / 65536.0f) * 240.0f, 0.5f);
    EXPECT_FLOAT_EQ(plan.landing.y, 200.0f);
    ASSERT_GT(plan.total, 0);
    EXPECT_GT(plan.apex, 0);
    EXPECT_NEAR(plan.velocity.x * static_cast<float>(plan.total), plan.landing.x, 0.01f);
    // Without gravity the plan still ends.
    const TitanoxThrowPlan flat = TitanoxPlanThrowFrom({0.0f, 265.0f, 10.0f}, 0.0f);
    EXPECT_GT(flat.total, 0);
    EXPECT_TRUE(std::isfinite(flat.velocity.x));
}

} // namespace

namespace {

// The camera machine on a test boss: a request is taken over with its start
// and its step in the same frame (the timer then reads 1); leaving the boss
// point view lets go of its camera level.
// The head rings: kind 0 drops 3.5 a frame for 61 frames with a widening
// cylinder that pushes; kind 1 drops 5.0 for 51 frames and touches nothing.
TEST_F(TitanoxRules, HeadRingsDropWidenAndEndOnTheirFrame) {
    const KwMatrix before = TitanoxPartMatrix[1];
    TitanoxPartMatrix[1] = kwIdentityMatrix();
    TitanoxPartMatrix[1].m[3] = 10.0f;
    TitanoxPartMatrix[1].m[7] = 150.0f;
    const struct {
        int kind;
        float fall;
        int life;
        bool collides;
    } cases[] = {{0, 3.5f, 61, true}, {1, 5.0f, 51, false}};
    for (const auto& c : cases) {
        Task* parent = TaskCreateWithWork(2, "TitanoxTestHead", EmptyFunc, TaskWithWork);
        ASSERT_NE(parent, nullptr);
        Task* ring = TitanoxHeadBurstCreate(parent, c.kind);
        ASSERT_NE(ring, nullptr) << c.kind;
        EXPECT_FLOAT_EQ(ring->work->position.x, 10.0f);
        EXPECT_FLOAT_EQ(ring->work->position.y, 250.0f) << "100 above the head part";
        EXPECT_EQ(ring->work->collision != nullptr, c.collides) << c.kind;
        const TitanoxHeadBurstWork* r = TitanoxHeadBurstOf(ring);
        for (int n = 1; n < c.life; ++n) {
            TaskRunChildren(parent);
            ASSERT_FALSE(TaskIsDying(ring)) << "kind " << c.kind << " frame " << n;
        }
        EXPECT_NEAR(ring->work->position.y, 250.0f - c.fall * static_cast<float>(c.life - 1), 1e-2f);
        EXPECT_GT(r->scaleAcross, 1.0f + 5.0f * r->growAcross) << "it widened";
        if (c.collides) {
            EXPECT_FLOAT_EQ(ring->work->collision->shapes[0].a, r->scaleAcross * 12.5f);
            EXPECT_FLOAT_EQ(ring->work->collision->shapes[0].b, r->scaleHeight * 6.0f);
        }
        TaskRunChildren(parent);
        EXPECT_TRUE(TaskIsDying(ring)) << "kind " << c.kind << " ends after " << c.life << " frames";
        TaskFree(parent);
    }
    EXPECT_EQ(TitanoxHeadBurstCreate(nullptr, 0), nullptr);
    EXPECT_FLOAT_EQ(TitanoxHeadBurstAlpha(39), 1.0f);
    EXPECT_FLOAT_EQ(TitanoxHeadBurstAlpha(50), 0.5f);
    TitanoxPartMatrix[1] = before;
}

class TitanoxCameras : public TitanoxRules {
protected:
    void SetUp() override {
        TitanoxRules::SetUp();
        CameraInit(1);
        boss_ = TaskCreateWithWork(2, "TitanoxTestBoss", EmptyFunc, TaskWithWork);
        ASSERT_NE(boss_, nullptr);
        BossWork* bw = BossWorkAlloc(boss_, 0);
        ASSERT_NE(bw, nullptr);
        w_ = static_cast<TitanoxWork*>(BossWorkAllocExtra(bw, sizeof(TitanoxWork)));
        ASSERT_NE(w_, nullptr);
        boss_->destructor = BossWorkFree;
        TitanoxCurrentWork = w_;
    }
    void TearDown() override {
        CameraExit();
        TitanoxRules::TearDown();
    }
    Task* boss_ = nullptr;
    TitanoxWork* w_ = nullptr;
};

TEST_F(TitanoxCameras, ARequestRunsItsStartAndStepAndTheBossPointGoesWhenLeft) {
    TitanoxCameraStart(boss_);
    EXPECT_EQ(w_->cameraMode, 0);
    EXPECT_EQ(PlayerControl[0], 0) << "the opening holds the lead";
    player_.position = {0.0f, 200.0f, 210.0f};
    w_->requestedCameraMode = 1;
    TitanoxCameraStep(boss_);
    EXPECT_EQ(w_->cameraMode, 1);
    EXPECT_EQ(w_->cameraTimer, 1);
    EXPECT_EQ(w_->followView, 1);
    EXPECT_EQ(PlayerControl[0], 1);
    // Near the centre: the boss point view.
    player_.position = {0.0f, 200.0f, 100.0f};
    TitanoxCameraStep(boss_);
    EXPECT_EQ(w_->requestedCameraMode, 3);
    TitanoxCameraStep(boss_);
    EXPECT_EQ(w_->cameraMode, 3);
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamBossPoint));
    EXPECT_NEAR(w_->cameraPoint.z, -100.0f, 0.01f) << "100 from the centre, away from the lead";
    // Back out on the ring: mode 1 again, the boss point level let go.
    player_.position = {0.0f, 200.0f, 210.0f};
    TitanoxCameraStep(boss_);
    TitanoxCameraStep(boss_);
    EXPECT_EQ(w_->cameraMode, 1);
    EXPECT_NE(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamBossPoint));
    // Down on the floor: the floor view.
    player_.position = {0.0f, 0.0f, 260.0f};
    TitanoxCameraStep(boss_);
    TitanoxCameraStep(boss_);
    EXPECT_EQ(w_->cameraMode, 7);
}

} // namespace

namespace {

// A struck head target goes dark: no lock-on, no collision and its step's
// glow off for 180 frames, then it is lit and lockable again.
TEST_F(TitanoxCameras, AStruckHeadTargetGoesDarkFor180Frames) {
    TitanoxHeadPiecesCreate(boss_);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(TitanoxHeadPieces[i], nullptr) << i;
        ASSERT_NE(TitanoxHeadTargets[i], nullptr) << i;
        EXPECT_EQ(TitanoxHeadTargets[i]->parent, TitanoxHeadPieces[i]) << "each target rides its step";
        EXPECT_EQ(TitanoxHeadPieces[i]->work->objectClass, 30 + i);
    }
    ASSERT_NE(TitanoxHeadPieces[3], nullptr) << "the mechanism";
    Task* target = TitanoxHeadTargets[1];
    const auto* step = static_cast<const TitanoxStairWork*>(TitanoxHeadPieces[1]->userData.pointer);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->glow, 1);
    Frames(1);
    EXPECT_TRUE(target->work->collision->flags & ColliRecTarget) << "lockable while lit";
    target->work->flags |= 4u; // struck
    Frames(1);
    EXPECT_EQ(step->glowOff, 1);
    EXPECT_FALSE(target->work->collision->flags & ColliRecTarget);
    EXPECT_FALSE(target->work->flags & 4u) << "the hurt flag is taken";
    for (int n = 1; n < TitanoxTargetDarkFrames; ++n) {
        Frames(1);
        ASSERT_EQ(step->glowOff, 1) << "dark at frame " << n;
    }
    Frames(1);
    EXPECT_EQ(step->glowOff, 0) << "lit again after 180 frames";
    EXPECT_TRUE(target->work->collision->flags & ColliRecTarget);
    TaskFree(boss_);
    boss_ = nullptr;
    for (Task* t : TitanoxHeadTargets) EXPECT_EQ(t, nullptr) << "the tables empty with the boss";
    for (Task* t : TitanoxHeadPieces) EXPECT_EQ(t, nullptr);
}

// A head step lets the homing lead through only while the lead flies its
// homing attack with its controls free and this step's target is the nearest
// thing on its lock-on list.
TEST_F(TitanoxCameras, AHeadStepLetsTheHomingLeadThroughOnlyToItsOwnTarget) {
    TitanoxHeadPiecesCreate(boss_);
    for (Task* t : TitanoxHeadTargets) ASSERT_NE(t, nullptr);
    CharacterWork cw{};
    CharacterWork* savedCw = PlayerCharacterWorks[0];
    PlayerCharacterWorks[0] = &cw;
    const ColliTarget savedList[3] = {ColliTargetGeneral[0][0], ColliTargetGeneral[0][1], ColliTargetGeneral[0][2]};
    TaskWork other{};
    struct Case {
        const char* what;
        std::uint8_t action;
        std::uint16_t lock;
        int nearest;  // step whose target is nearest; -1 another object, -2 an empty list
        bool through; // for step 1
    };
    const Case cases[] = {
        {"homing at step 1's target", 13, 0, 1, true},
        {"homing at another step's target", 13, 0, 0, false},
        {"homing at another object", 13, 0, -1, false},
        {"nothing to lock on to", 13, 0, -2, false},
        {"controls locked", 13, 5, 1, false},
        {"not homing", 12, 0, 1, false},
    };
    for (const Case& c : cases) {
        player_.mode = c.action;
        cw.controlLockTimer = c.lock;
        TaskWork* near = c.nearest >= 0 ? TitanoxHeadTargets[c.nearest]->work : &other;
        TaskWork* far = TitanoxHeadTargets[2]->work;
        ColliTargetGeneral[0][0] = {c.nearest == -2 ? nullptr : far, 900.0f};
        ColliTargetGeneral[0][1] = {near, 100.0f};
        ColliTargetGeneral[0][2] = {nullptr, 0.0f};
        EXPECT_EQ(TitanoxHeadHomingOnTarget(1), c.through) << c.what;
    }
    EXPECT_FALSE(TitanoxHeadHomingOnTarget(3)) << "the mechanism has no target";
    for (int i = 0; i < 3; ++i) ColliTargetGeneral[0][i] = savedList[i];
    PlayerCharacterWorks[0] = savedCw;
}

TEST_F(TitanoxCameras, DebrisNeedsAMovingPartAndStopsAt32Pieces) {
    // A part that moved 2 units sheds nothing, however often it is asked.
    TitanoxPartMatrixLast[4] = TitanoxPartMatrix[4] = kwIdentityMatrix();
    TitanoxPartMatrix[4].m[3] = 2.0f;
    for (int i = 0; i < 500; ++i) EXPECT_EQ(TitanoxBodyDebris(4, boss_), nullptr);
    // Moving 10 a frame it sheds now and then; above 32 live pieces never.
    TitanoxPartMatrix[4].m[3] = 10.0f;
    int bursts = 0;
    for (int i = 0; i < 2000; ++i) bursts += TitanoxBodyDebris(4, boss_) != nullptr;
    EXPECT_GT(bursts, 0);
    EXPECT_LE(w_->debrisCount, 33);
    // The pieces fall and die; the count goes back to 0.
    for (int i = 0; i < 200; ++i) TaskRunChildren(boss_);
    EXPECT_EQ(w_->debrisCount, 0);
    TitanoxPartMatrix[4] = TitanoxPartMatrixLast[4] = KwMatrix{};
}

} // namespace
