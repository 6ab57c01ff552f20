// The second last boss's rules: the scenery's fade, the attack rows, the
// weak-point strike and the defeat, the volley formations and the slot
// search, the hand-over rings and the late drain, the beam's aim and touch,
// the weak point's places, the homing dash's reach and the star field.
#include "src/BossLast2/BossLast2.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"

#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

TEST(LastBoss2Scenery, FadeKeepsTheColoursThenReddensOver10800Frames) {
    struct Case {
        std::uint32_t frame;
        float fade;
    };
    const Case cases[] = {{0, 0.0f}, {7200, 0.0f}, {7201, 1.0f / 10800.0f}, {12600, 0.5f}, {18000, 1.0f}, {40000, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(LastBoss2FadeFactor(c.frame), c.fade) << c.frame;
    EXPECT_LT(LastBoss2FadeFactor(17999), 1.0f);
    EXPECT_GT(LastBoss2FadeFactor(17999), 0.9998f);
    // Unfaded: the planet untinted and the overlay black (it adds nothing).
    EXPECT_EQ(LastBoss2PlanetTint(0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(LastBoss2OverlayColour(0.0f) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(LastBoss2PlanetTint(1.0f), 0xFFFF8080u);
    EXPECT_EQ(LastBoss2OverlayColour(1.0f), 0xFF400000u);
}

// The aura shows once the clock is far enough past 14,400 frames, grey from
// 129 up, and reaches full white (255) once the step passes 127.
TEST(LastBoss2Scenery, AuraGreyRisesWithTheClockFrom14400) {
    struct Case {
        std::uint32_t frame;
        int grey;
    };
    const Case cases[] = {{0, 0}, {14400, 0}, {14470, 0}, {14471, 129}, {18000, 179}, {23364, 254}, {23365, 255}, {40000, 255}};
    for (const Case& c : cases) EXPECT_EQ(SuperTavikAuraGrey(c.frame), c.grey) << c.frame;
}

TEST(LastBoss2Program, AttackRowsByHealthClampedToOneToSix) {
    struct Case {
        float health;
        std::vector<int> row;
    };
    const Case cases[] = {
        {6.0f, {5}},         {5.5f, {8, 6, 2}}, {5.0f, {8, 6, 2}}, {4.0f, {9, 7, 2}}, {3.0f, {10, 7, 2}},
        {2.0f, {11, 2}},     {1.0f, {12}},      {0.0f, {12}},      {-3.0f, {12}},     {9.0f, {5}},
        {NAN, {5}},
    };
    for (const Case& c : cases) {
        const std::int8_t* row = LastBoss2AttackRow(c.health);
        std::vector<int> got;
        for (int i = 0; i < 4 && row[i] >= 0; ++i) got.push_back(row[i]);
        EXPECT_EQ(got, c.row) << c.health;
    }
}

// A real boss in an empty fight: its task, records, weak point and barrel.
class LastBoss2Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        boss_ = LastBoss2Create();
        ASSERT_NE(boss_, nullptr);
        e_ = LastBoss2WorkOf(boss_);
        b_ = BossWorkOf(boss_);
        ASSERT_NE(e_, nullptr);
        ASSERT_NE(e_->weakPoint, nullptr);
    }
    void TearDown() override {
        TaskFreeAll();
        ColliStageInit();
        EXPECT_EQ(LastBoss2BossTask, nullptr) << "the destructor clears the boss";
    }
    void Strike() { e_->weakPoint->work->flags |= LB2WeakStruck; }
    Task* boss_ = nullptr;
    LastBoss2Work* e_ = nullptr;
    BossWork* b_ = nullptr;
};

TEST_F(LastBoss2Fixture, NextAttackWalksTheRowAndStartsOver) {
    b_->health = 5.0f;
    e_->attackStep = -1;
    std::vector<int> got;
    for (int i = 0; i < 7; ++i) got.push_back(LastBoss2NextAttack(boss_));
    EXPECT_EQ(got, (std::vector<int>{8, 6, 2, 8, 6, 2, 8}));
    // With six points the volley repeats without a pause.
    b_->health = 6.0f;
    e_->attackStep = -1;
    EXPECT_EQ(LastBoss2NextAttack(boss_), 5);
    EXPECT_EQ(LastBoss2NextAttack(boss_), 5);
}

TEST_F(LastBoss2Fixture, StrikesCountOutsideTheHurtModeAndTheSixthDefeats) {
    TaskWork* w = boss_->work;
    // In the hurt mode a strike is not counted and the flag stays.
    w->mode = LB2Hurt;
    Strike();
    LastBoss2CheckHits(boss_);
    EXPECT_FLOAT_EQ(b_->health, 6.0f);
    EXPECT_TRUE(e_->weakPoint->work->flags & LB2WeakStruck);
    for (int hit = 1; hit <= 6; ++hit) {
        w->mode = LB2Pause;
        w->flags &= static_cast<std::uint16_t>(~LB2Locked);
        Strike();
        LastBoss2CheckHits(boss_);
        EXPECT_FLOAT_EQ(b_->health, 6.0f - static_cast<float>(hit)) << hit;
        EXPECT_EQ(w->mode, hit < 6 ? LB2Hurt : LB2Defeat) << hit;
        EXPECT_TRUE(w->flags & LB2Locked);
    }
    // A strike in the defeat lowers the health and changes nothing else.
    Strike();
    LastBoss2CheckHits(boss_);
    EXPECT_FLOAT_EQ(b_->health, -1.0f);
    EXPECT_EQ(w->mode, LB2Defeat);
}

TEST_F(LastBoss2Fixture, RepelPauseFollowsTheLock) {
    TaskWork* w = boss_->work;
    w->mode = LB2Pause;
    EXPECT_EQ(LastBoss2StartRepelPause(), 0);
    EXPECT_EQ(e_->repelTimer, 180);
    EXPECT_EQ(LastBoss2GetRepelPause(), 1);
    LastBoss2EndRepelPause();
    w->flags |= LB2Locked;
    EXPECT_EQ(LastBoss2StartRepelPause(), 0xFF);
    EXPECT_EQ(LastBoss2GetRepelPause(), 0);
    // The set-mode guard: locked, nothing changes.
    LastBoss2SetMode(boss_, LB2Cannon0);
    EXPECT_EQ(w->mode, LB2Pause);
}

TEST_F(LastBoss2Fixture, HomingReachesOnlyAnUnstruckWeakPointWithin200) {
    Task* weak = e_->weakPoint;
    LastBoss2WeakShow(weak, 0);
    const KwVector at = LastBoss2WeakPosition(weak);
    struct Case {
        float distance;
        bool struck;
        int started;
    };
    const Case cases[] = {{150.0f, false, 1}, {199.0f, false, 1}, {201.0f, false, 0}, {150.0f, true, 0}};
    for (const Case& c : cases) {
        TaskWork player{};
        player.position = {at.x, at.y, at.z + c.distance};
        player.mode = 60;
        if (c.struck) weak->work->flags |= LB2WeakStruck;
        else weak->work->flags &= static_cast<std::uint16_t>(~LB2WeakStruck);
        KwVector v{};
        EXPECT_EQ(SuperTavikHomingDash(&player, &v), c.started) << c.distance << " " << c.struck;
        if (c.started) {
            EXPECT_EQ(player.mode, 67);
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 10.0f, 1e-3f);
            EXPECT_LT(v.z, 0.0f) << "toward the point";
        } else {
            EXPECT_EQ(player.mode, 60) << "falls through to the rise and sink";
        }
    }
}

TEST_F(LastBoss2Fixture, WeakPointAppearsIn50FramesAndMovesOnWhenShownAgain) {
    Task* weak = e_->weakPoint;
    LastBoss2WeakWork* w = LastBoss2WeakWorkOf(weak);
    LastBoss2WeakShow(weak, 0);
    EXPECT_EQ(weak->work->mode, 1);
    for (int f = 0; f < 49; ++f) LastBoss2WeakExec(weak);
    EXPECT_EQ(weak->work->mode, 1) << "still appearing";
    for (int f = 0; f < 3; ++f) LastBoss2WeakExec(weak);
    EXPECT_EQ(weak->work->mode, 2);
    EXPECT_FLOAT_EQ(w->intensity, 1.0f);
    // Shown again while shown: it fades out first, then comes back elsewhere.
    const int before = w->location;
    LastBoss2WeakShow(weak, 0);
    EXPECT_EQ(weak->work->mode, 3);
    for (int f = 0; f < 60 && weak->work->mode == 3; ++f) LastBoss2WeakExec(weak);
    EXPECT_EQ(weak->work->mode, 1);
    EXPECT_NE(w->location, before);
    // Hidden: it fades out and stays hidden with its shape off.
    LastBoss2WeakHide(weak);
    for (int f = 0; f < 120; ++f) LastBoss2WeakExec(weak);
    EXPECT_EQ(weak->work->mode, 4);
    EXPECT_TRUE(weak->work->collision->shapes[0].flags & ColliShapeDisabled);
}

TEST_F(LastBoss2Fixture, AVolleyWithoutBallsEndsOrPausesBeforeTheNext) {
    struct Case {
        bool keepFiring;
        int mode;
    };
    for (const Case c : {Case{false, 4}, Case{true, 8}}) {
        Task* group = LastBoss2IkuraCreate(boss_, 0);
        ASSERT_NE(group, nullptr);
        if (c.keepFiring) group->work->flags |= 0x100;
        LastBoss2IkuraGroupExec(group);
        int balls = 0;
        for (Task* t : LastBoss2BallTable) balls += t ? 1 : 0;
        EXPECT_EQ(balls, 9);
        // Every ball removed by other means: the next firing step notices.
        TaskFreeChildren(group);
        for (Task*& t : LastBoss2BallTable) t = nullptr;
        group->work->mode = 2;
        group->work->timer = 0;
        LastBoss2IkuraGroupExec(group);
        EXPECT_EQ(group->work->mode, c.mode) << c.keepFiring;
        EXPECT_EQ(LastBoss2IkuraDone(group), c.mode == 4 ? 1 : 0);
        TaskFree(group);
    }
}

TEST(LastBoss2Weak, APlayerNeverGetsTheSamePlaceTwiceInARow) {
    for (int player = 0; player < 2; ++player) {
        int previous = LastBoss2PlayerLocations[player][0];
        for (int i = 0; i < 200; ++i) {
            const int pick = LastBoss2WeakPickLocation(player, previous, true);
            EXPECT_NE(pick, previous);
            previous = pick;
        }
    }
    // One place only: it is taken (the pick does not roll for another).
    static const std::int8_t one[] = {2, -1};
    const std::int8_t* saved = LastBoss2PlayerLocations[0];
    LastBoss2PlayerLocations[0] = one;
    EXPECT_EQ(LastBoss2WeakPickLocation(0, 2, true), 2);
    LastBoss2PlayerLocations[0] = saved;
}

TEST(LastBoss2Volley, FormationsOnTheSphereInRingsOfFloorSqrtN) {
    struct Case {
        int variant, balls, perRing;
    };
    const Case cases[] = {{0, 9, 3}, {1, 40, 7}, {2, 80, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(LastBoss2VolleyCount(c.variant), c.balls);
        KwVector out[128];
        ASSERT_EQ(LastBoss2Formation(c.balls, out, 128), c.balls);
        std::set<std::pair<int, int>> seen;
        for (int k = 0; k < c.balls; ++k) {
            EXPECT_NEAR(std::sqrt(out[k].x * out[k].x + out[k].y * out[k].y + out[k].z * out[k].z), 250.0f, 0.5f);
            seen.insert({static_cast<int>(std::lround(out[k].x)), static_cast<int>(std::lround(out[k].z * 7 + out[k].y))});
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.balls) << "no two balls on one spot";
        // The first ring holds perRing balls at one elevation.
        for (int j = 1; j < c.perRing; ++j) {
            EXPECT_NEAR(out[j].y, out[0].y, 1e-3f) << c.balls;
        }
        if (c.perRing < c.balls) {
            EXPECT_GT(std::fabs(out[c.perRing].y - out[0].y), 1.0f) << c.balls;
        }
    }
    // A count beyond the table stops at the table.
    KwVector small[4];
    EXPECT_EQ(LastBoss2Formation(9, small, 4), 4);
}

TEST(LastBoss2Volley, SlotSearchWrapsAndAnEmptyTableFiresNothing) {
    for (Task*& t : LastBoss2BallTable) t = nullptr;
    EXPECT_EQ(LastBoss2FindBall(0), -1);
    EXPECT_EQ(LastBoss2FindBall(77), -1);
    Task marker{};
    LastBoss2BallTable[5] = &marker;
    EXPECT_EQ(LastBoss2FindBall(0), 5);
    EXPECT_EQ(LastBoss2FindBall(100), 5) << "wraps";
    EXPECT_EQ(LastBoss2FindBall(-3), 5);
    LastBoss2BallTable[5] = nullptr;
    std::uint32_t s = 1;
    EXPECT_EQ(LastBoss2GroupRandom(&s), 1103515245u + 12345u);
}

class LastBoss2Players : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = LastBoss2PlayersManager;
        LastBoss2PlayersManager = &w_;
        w_ = {};
        w_.ringPool = 50;
        savedRings_[0] = Rings[0];
        savedRings_[1] = Rings[1];
        savedControl_[0] = PlayerControl[0];
        savedControl_[1] = PlayerControl[1];
    }
    void TearDown() override {
        LastBoss2PlayersManager = saved_;
        Rings[0] = savedRings_[0];
        Rings[1] = savedRings_[1];
        PlayerControl[0] = savedControl_[0];
        PlayerControl[1] = savedControl_[1];
    }
    LastBoss2PlayersWork w_{};
    LastBoss2PlayersWork* saved_ = nullptr;
    std::int16_t savedRings_[2] = {};
    std::uint8_t savedControl_[2] = {};
};

TEST_F(LastBoss2Players, HandOverGives50RingsForFourHitsThen40) {
    const int expected[6] = {50, 50, 50, 40, 40, 40};
    for (int hit = 0; hit < 6; ++hit) {
        w_.state = LB2Play;
        w_.turnOver = 1;
        Rings[w_.active] = 17;
        const int outgoing = w_.active;
        LastBoss2PlayersSwitch();
        EXPECT_EQ(w_.state, LB2FadeOut);
        EXPECT_EQ(w_.hits, hit + 1);
        EXPECT_EQ(Rings[1 - outgoing], expected[hit]) << hit;
        EXPECT_EQ(Rings[outgoing], 0);
        EXPECT_EQ(w_.turnOver, 0);
        w_.active = static_cast<std::int8_t>(1 - outgoing);
    }
    // A retreat (no counted hit) leaves the counters alone.
    w_.turnOver = 0;
    Rings[0] = 12;
    LastBoss2PlayersSwitch();
    EXPECT_EQ(Rings[0], 12);
    EXPECT_EQ(w_.hits, 6);
}

TEST_F(LastBoss2Players, DrainTakesOneRingAndEmptiesBothFromFrame18000) {
    w_.active = 1;
    Rings[1] = 30;
    LastBoss2Drain(&w_, 17999);
    EXPECT_EQ(Rings[1], 29);
    EXPECT_EQ(Rings[0], 21) << "the other shows the pool less the active's rings";
    LastBoss2Drain(&w_, 18000);
    EXPECT_EQ(Rings[0], 0);
    EXPECT_EQ(Rings[1], 0);
    EXPECT_EQ(w_.ringPool, 0);
}

TEST(LastBoss2Beam, AimStopsShortOfTheMuzzleByDistance) {
    const KwVector muzzle = {0.0f, 0.0f, 0.0f};
    struct Case {
        float d, fromTarget;
    };
    const Case cases[] = {{1000.0f, 600.0f}, {601.0f, 201.0f}, {600.0f, 200.0f}, {400.0f, 200.0f}, {399.0f, 199.5f},
                          {100.0f, 50.0f}};
    for (const Case& c : cases) {
        const KwVector p = {0.0f, 0.0f, c.d};
        const KwVector a = LastBoss2BeamAimPoint(p, muzzle);
        EXPECT_NEAR(c.d - a.z, c.fromTarget, 1e-3f) << c.d;
    }
    // The target keeps to the active player's side and to x of -300 or more.
    const KwVector t0 = LastBoss2BeamTarget({-500.0f, 3.0f, -40.0f}, 0);
    EXPECT_FLOAT_EQ(t0.z, 0.0f);
    EXPECT_FLOAT_EQ(t0.x, -300.0f);
    EXPECT_FLOAT_EQ(LastBoss2BeamTarget({0.0f, 0.0f, 40.0f}, 1).z, 0.0f);
}

TEST(LastBoss2Beam, TouchesWithin12OfTheLineAndOnlyAlongTheBeam) {
    const KwVector s = {0.0f, 0.0f, 0.0f}, e = {0.0f, 0.0f, 100.0f};
    struct Case {
        KwVector p;
        bool touch;
    };
    const Case cases[] = {{{11.0f, 0.0f, 50.0f}, true}, {{13.0f, 0.0f, 50.0f}, false}, {{0.0f, 5.0f, -5.0f}, false},
                          {{0.0f, 5.0f, 105.0f}, false}, {{0.0f, 12.0f, 100.0f}, true}};
    for (const Case& c : cases) {
        KwVector n{};
        EXPECT_EQ(LastBoss2BeamTouch(s, e, c.p, &n), c.touch) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// The sweep's circling point: 50 below the raised or lowered centre at angle
// 0 (a beam above height 0; above it otherwise), across the centre half a
// turn on, and always 50 from it.
TEST(LastBoss2Beam, SweepCirclesFiftyRoundTheShiftedCentre) {
    const KwVector centre = {0.0f, 100.0f, 500.0f};
    struct Case {
        bool raise, above;
        std::int32_t angle;
        float y;
    };
    const Case cases[] = {{true, true, 0, 100.0f}, {false, true, 0, 0.0f},     {true, false, 0, 200.0f},
                          {true, true, 0x8000, 200.0f}, {false, false, 0x8000, 0.0f}};
    for (const Case& c : cases) {
        // The start level with the shifted centre: the circle stands upright.
        const KwVector start = {0.0f, c.raise ? 150.0f : 50.0f, 0.0f};
        const KwVector p = LastBoss2SweepPoint(start, centre, c.raise, c.above, c.angle);
        EXPECT_NEAR(p.y, c.y, 0.1f) << c.raise << c.above << c.angle;
        EXPECT_NEAR(p.z, 500.0f, 0.1f) << "turned about the line from the start";
    }
    // From a start below, the circle leans; it keeps its radius.
    const KwVector start = {0.0f, 0.0f, 0.0f}, middle = {0.0f, 150.0f, 500.0f};
    for (std::int32_t angle = 0; angle < 0x10000; angle += 0x1000) {
        const KwVector p = LastBoss2SweepPoint(start, centre, true, true, angle);
        const float d = std::sqrt((p.x - middle.x) * (p.x - middle.x) + (p.y - middle.y) * (p.y - middle.y) +
                                  (p.z - middle.z) * (p.z - middle.z));
        EXPECT_NEAR(d, 50.0f, 0.1f) << angle;
    }
}

TEST(LastBoss2Stars, AJumpOf100LeavesTheStarsAndSmallShiftsMoveThemTwice) {
    std::vector<KwVector> stars = {{10.0f, 0.0f, 0.0f}, {0.0f, 495.0f, 0.0f}};
    KwVector reference = {0.0f, 0.0f, 0.0f};
    const std::vector<KwVector> before = stars;
    BL2HosiStep(stars.data(), 2, &reference, {0.0f, 0.0f, 100.0f}, true, false);
    EXPECT_FLOAT_EQ(stars[0].x, before[0].x);
    EXPECT_FLOAT_EQ(stars[1].y, before[1].y);
    EXPECT_FLOAT_EQ(reference.z, 100.0f) << "the reference follows anyway";
    // The reference 5 lower: the stars move up twice that; the one that
    // would leave the 500 ball is mirrored instead.
    BL2HosiStep(stars.data(), 2, &reference, {0.0f, -5.0f, 100.0f}, true, false);
    EXPECT_FLOAT_EQ(stars[0].y, 10.0f);
    EXPECT_FLOAT_EQ(stars[1].y, 10.0f - 495.0f);
    // Frozen: nothing moves.
    BL2HosiStep(stars.data(), 2, &reference, {0.0f, -8.0f, 100.0f}, true, true);
    EXPECT_FLOAT_EQ(stars[0].y, 10.0f);
}

TEST(LastBoss2Helpers, MirrorZKeepsAwayFromTheMiddle) {
    struct Case {
        float z;
        bool nearFlag;
        float out;
    };
    const Case cases[] = {{300.0f, false, -300.0f}, {-150.0f, true, 150.0f}, {50.0f, false, -120.0f},
                          {-99.0f, true, BossLast2MirrorNear}};
    for (const Case& c : cases) {
        KwVector out{};
        BossLast2MirrorZ({1.0f, 2.0f, c.z}, &out, c.nearFlag);
        EXPECT_FLOAT_EQ(out.z, c.out) << c.z;
        EXPECT_FLOAT_EQ(out.x, 1.0f);
    }
    EXPECT_FLOAT_EQ(StepFloatToward(0.0f, 4.0f, 0.1f), 0.1f);
    EXPECT_FLOAT_EQ(StepFloatToward(3.95f, 4.0f, 0.1f), 4.0f);
    EXPECT_FLOAT_EQ(StepFloatToward(0.0f, -2.0f, 0.4f), -0.4f);
}

} // namespace

namespace {
// Each player's side has its own event motion of 72 frames; it is played on
// the one screen above a pushed mode, and other numbers start nothing.
TEST(LastBoss2Helpers, CameraMotionPlaysEachSidesSweep) {
    ASSERT_NE(CameraSetMode(0, 14, 11), nullptr);
    ASSERT_EQ(CameraTopLevel(0), 14) << "a mode above the event level";
    for (const int player : {0, 1}) {
        BossLast2CameraMotion(player, 0.25f);
        ASSERT_NE(BossLast2CameraMotionRecord(player), nullptr);
        EXPECT_EQ(CameraMotionPlaying(0), BossLast2CameraMotionRecord(player)) << player;
        EXPECT_EQ(CameraTopLevel(0), 13) << "the pushed mode is released";
        EXPECT_EQ(BossLast2CameraMotionRecord(player)->frameCount, 72u);
    }
    EXPECT_NE(BossLast2CameraMotionRecord(0), BossLast2CameraMotionRecord(1));
    CameraEndMotion(0);
    EXPECT_EQ(BossLast2CameraMotionRecord(2), nullptr);
    BossLast2CameraMotion(2, 0.25f);
    EXPECT_EQ(CameraMotionPlaying(0), nullptr);
}
} // namespace
