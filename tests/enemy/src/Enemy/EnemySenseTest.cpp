/*
 * Tests how an enemy reacts to land and how it senses players. The land tests fill in probe
 * results by hand and call one response, so no stage geometry is involved; the sense tests place
 * players and read back answers, angles and positions. Many expected numbers follow from the
 * defaults that EnemyWorkInit writes, such as a probe point 5 above the position. Tasks and
 * players are global state, so the fixture resets them around each test, and the table-driven
 * tests reset again between cases.
 */
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Holds one enemy and its task. The pointers are null until MakeEnemy runs and stale after Reset,
// so a looped case has to call MakeEnemy again.
class EnemySenseTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        MiniEventRunning = 0;
        StageCleared = 0;
    }
    static void Reset() {
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
    }
    // An enemy at the origin facing rotation Y `facing` (0 faces +x).
    void MakeEnemy(Angle facing = 0) {
        task_ = TaskCreateWithWork(2, "E TEST", EmptyFunc, TaskWithWork);
        e_ = EnemyWorkInit(task_);
        w_ = task_->work;
        w_->rotation[1] = facing;
    }
    static Task* PlayerAt(int slot, KwVector at) {
        Task* p = odytest::MakePlayer(slot);
        if (p) p->work->position = {at.x, at.y, at.z};
        return p;
    }
    Task* task_ = nullptr;
    EnemyWork* e_ = nullptr;
    TaskWork* w_ = nullptr;
};

// ---- Land responses (probe results filled by the test) --------------------------------------

// A flat floor at `floorY` and nothing else, with the probe point at the default offset.
void ProbeOver(EnemyWork* e, const TaskWork* w, float floorY) {
    for (int i = 0; i < 6; ++i) {
        e->probe.side[i] = {};
        // Odd sides take the no-ceiling value and even ones the no-ground value, so a side the
        // test leaves alone reads as nothing found.
        e->probe.side[i].coordinate = (i & 1) ? LandNoCeiling : LandNoGround;
    }
    e->probe.point = {w->position.x, w->position.y + 5.0f, w->position.z};
    e->probe.side[GroundMinusY].hit = 1;
    e->probe.side[GroundMinusY].coordinate = floorY;
    e->probe.side[GroundMinusY].normal = {0.0f, 1.0f, 0.0f};
}

TEST_F(EnemySenseTest, TheFloorLandsBouncesAndGuardsTheLedge) {
    MakeEnemy();
    // Feet 4 above the position: at y 0 they are at 4; a floor at 6 is 2 above them.
    ProbeOver(e_, w_, 6.0f);
    // The position rises by 0.3 of the overlap of 2, to 0.6. The fall of -3 turns into 2.7 through
    // the floor bounce of 0.9, and the sideways speeds keep 0.8 of their size through friction.
    e_->velocity[0] = 1.0f, e_->velocity[1] = -3.0f, e_->velocity[2] = -1.0f;
    EnemyHitFloor(e_, w_);
    EXPECT_NEAR(w_->position.y, 0.6f, 1e-6f);
    EXPECT_NEAR(e_->velocity[1], 2.7f, 1e-6f);
    EXPECT_NEAR(e_->velocity[0], 0.8f, 1e-6f);
    EXPECT_NEAR(e_->velocity[2], -0.8f, 1e-6f);
    EXPECT_TRUE(e_->flags & EW_ON_FLOOR);
    EXPECT_FALSE(e_->flags & EW_NOT_LANDED);

    // Feet exactly on the floor: no landing.
    w_->position.y = 0.0f;
    ProbeOver(e_, w_, 4.0f);
    e_->groundNormal[1] = 0.5f;
    EnemyHitFloor(e_, w_);
    EXPECT_FALSE(e_->flags & EW_ON_FLOOR);
    EXPECT_FLOAT_EQ(e_->groundNormal[1], 1.0f);

    // Landed, guarding: a floor 60 below the feet sends it back.
    e_->flags |= EW_KEEP_ON_LEDGE;
    // The step since the last position is (2, -1) in x and z. The drop of 60 is over the ledge
    // limit of 50, so the enemy ends 0.4 of that step behind its last position: 100 - 0.8 = 99.2
    // and 50 + 0.4 = 50.4.
    e_->lastPos[0] = 100.0f, e_->lastPos[1] = 0.0f, e_->lastPos[2] = 50.0f;
    e_->velocity[0] = 2.0f, e_->velocity[1] = -1.0f, e_->velocity[2] = -1.0f;
    w_->position = {102.0f, 0.0f, 49.0f};
    ProbeOver(e_, w_, 4.0f - 60.0f);
    EnemyHitFloor(e_, w_);
    EXPECT_FLOAT_EQ(w_->position.x, 99.2f);
    EXPECT_FLOAT_EQ(w_->position.z, 50.4f);
    EXPECT_TRUE(e_->flags & EW_NOT_LANDED);
    EXPECT_TRUE(e_->flags & EW_ON_FLOOR);
    EXPECT_FLOAT_EQ(e_->velocity[0], 0.0f);

    // Not landed since: the next step falls freely.
    w_->position = {102.0f, 0.0f, 49.0f};
    ProbeOver(e_, w_, 4.0f - 60.0f);
    EnemyHitFloor(e_, w_);
    EXPECT_FLOAT_EQ(w_->position.x, 102.0f);
    EXPECT_FALSE(e_->flags & EW_ON_FLOOR);
}

TEST_F(EnemySenseTest, TheCeilingPushesDown) {
    MakeEnemy();
    ProbeOver(e_, w_, LandNoGround);
    e_->probe.side[GroundMinusY].hit = 0;
    e_->probe.side[GroundPlusY] = {1, 0, 0, 0, 12.0f, {0.0f, -1.0f, 0.0f}};
    // The top is 0 + 5 + 10 = 15, which is 3 past the ceiling. The push is 0.3 of that, and the
    // upward speed is dropped rather than reflected.
    e_->velocity[1] = 2.0f;
    EnemyHitCeiling(e_, w_);  // top 15 against a ceiling at 12
    EXPECT_NEAR(w_->position.y, -0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(e_->velocity[1], 0.0f);
    EXPECT_TRUE(e_->flags & EW_HIT_CEILING);
    e_->probe.side[GroundPlusY].coordinate = LandNoCeiling;
    EnemyHitCeiling(e_, w_);
    EXPECT_FALSE(e_->flags & EW_HIT_CEILING);
}

TEST_F(EnemySenseTest, AWallPushesReflectsAndTurns) {
    struct Case {
        KwVector normal;
        float velocityX;
        float pushX;
        float leaveX;
        Angle turn;
    } cases[] = {
        {{-1.0f, 0.0f, 0.0f}, 2.0f, -1.75f, -0.8f, 1024},
        {{-1.0f, 0.0f, 0.0f}, -1.0f, -1.75f, -1.0f, 0},   // moving away: pushed only
        {{-0.4f, 0.0f, 0.9165f}, 2.0f, 0.0f, 2.0f, 0},    // n . a = -0.4: not a wall
    };
    for (const Case& c : cases) {
        Reset();
        MakeEnemy();
        ProbeOver(e_, w_, LandNoGround);
        // The wall radius of 15 reaches 5 past the wall at 10, and 0.35 of that is the push of
        // 1.75. An approach at 2 leaves at 2 - 2 * 0.7 * 2 = -0.8, and the turn is the default
        // wallTurn.
        e_->probe.side[GroundPlusX] = {1, 0, 0, 0, 10.0f, c.normal};
        e_->velocity[0] = c.velocityX;
        EnemyHitWall(e_, w_);
        EXPECT_NEAR(w_->position.x, c.pushX, 1e-5f) << c.normal.x;
        EXPECT_NEAR(e_->velocity[0], c.leaveX, 1e-5f) << c.normal.x;
        EXPECT_EQ(w_->rotation[1], c.turn) << c.normal.x;
    }
}

TEST_F(EnemySenseTest, TheShadeHookLeavesTheDrawBitsClear) {
    MakeEnemy();
    SetDrawControlFlags(0x2400);
    EnemyDrawShade(e_, w_);
    EXPECT_EQ(kwDrawControlFlags & 0x2400u, 0u);
}

// ---- Senses ---------------------------------------------------------------------------------

TEST_F(EnemySenseTest, SightSeesAheadWithinTheConeAndAnythingNear) {
    struct Case {
        float degreesOff;  // from the facing (+x)
        float distance;
        int noticed;
    } cases[] = {
        {180.0f, 30.0f, 1},   // behind, but within the near range
        {180.0f, 100.0f, 0},
        {0.0f, 100.0f, 1},
        {79.0f, 100.0f, 1},
        {81.0f, 100.0f, 0},
        {0.0f, 160.0f, 0},    // beyond sight
    };
    // The default half angle of 14563 units is about 80 degrees, so 79 is seen and 81 is not.
    // Sight reaches 150 and the near range, which ignores the facing, reaches 35; the record
    // stores both squared.
    for (const Case& c : cases) {
        Reset();
        MakeEnemy();
        const float r = c.degreesOff * 3.14159265f / 180.0f;
        // Rotation Y 0 faces +x; the facing of rotation r is (cos r, 0, -sin r).
        ASSERT_NE(PlayerAt(0, {std::cos(r) * c.distance, 0.0f, -std::sin(r) * c.distance}), nullptr);
        EXPECT_EQ(EnemyPlayerInSight(w_, e_), c.noticed) << c.degreesOff << " deg at " << c.distance;
    }
}

TEST_F(EnemySenseTest, BothPlayersNearAndTheBlockingStates) {
    MakeEnemy();
    PlayerAt(0, {10.0f, 0.0f, 0.0f});
    PlayerAt(1, {0.0f, 100.0f, 20.0f});  // high above: the range is horizontal
    EXPECT_EQ(EnemyPlayerInRange(e_, w_), 2);
    EXPECT_EQ(EnemyPlayerInSight(w_, e_), 1);
    // Home at 500 puts both players out of range. The centre is home plus offset, 500 - 495 = 5,
    // which brings both back in.
    e_->home[0] = 500.0f;
    EXPECT_EQ(EnemyPlayerInRangeOfHome(e_), 0);
    e_->centreOffset[0] = -495.0f;
    EXPECT_EQ(EnemyPlayerInRangeOfCentre(e_), 2);
    for (std::uint8_t* block : {&MiniEventRunning, &StageCleared}) {
        *block = 1;
        // Standing on player 0's spot rules out distance as the reason for the zeros.
        w_->position = {10.0f, 0.0f, 0.0f};
        EXPECT_EQ(EnemyPlayerInSight(w_, e_), 0);
        EXPECT_EQ(EnemyPlayerInRange(e_, w_), 0);
        EXPECT_EQ(EnemyPlayerInRangeOfCentre(e_), 0);
        *block = 0;
    }
}

TEST_F(EnemySenseTest, TurningStepsTheShortWayAndLands) {
    MakeEnemy(65000);
    std::vector<Angle> seen;
    // Through the routine: the player stands where the heading is 300.
    const float radians = (300.5f + 16384.0f) / 10430.38f;
    // A heading is the angle of (x, z) less a quarter turn of 16384, hence the offset added above.
    // The extra half unit keeps float error from cutting 300 down to 299.
    PlayerAt(0, {std::sin(radians) * 100.0f, 0.0f, std::cos(radians) * 100.0f});
    for (int i = 0; i < 4; ++i) {
        EnemyTurnToPlayer(e_, w_, 0);
        seen.push_back(w_->rotation[1]);
    }
    EXPECT_EQ(e_->targetAngle, 300);
    // Steps of 256: 65512 + 256 wraps at 65536 to 232, and the remaining 68 is less than a step,
    // so the turn lands on 300 exactly.
    EXPECT_EQ(seen, (std::vector<Angle>{65256, 65512, 232, 300}));
    EXPECT_EQ(EnemyAngleToPlayer(w_, 0, e_), 0);
    EXPECT_EQ(EnemyAngleToPlayer(w_, 5, e_), 0) << "an absent player leaves the heading";
}

TEST_F(EnemySenseTest, HeadingsAndHomeClamps) {
    EXPECT_EQ(EnemyHeading(1.0f, 0.0f), 0) << "+x";
    EXPECT_EQ(EnemyHeading(0.0f, 1.0f), -16384) << "+z";
    EXPECT_EQ(EnemyHeading(NAN, 1.0f), -16384) << "no number: the angle part is 0";
    MakeEnemy();
    e_->home[0] = e_->home[1] = e_->home[2] = 0.0f;
    w_->position = {30.0f, 40.0f, 0.0f};
    // Height counts toward the distance here: (30, 40) is 50 from home, so x is scaled by 10 / 50
    // to 6.
    EnemyClampToHome(e_, w_, 10.0f);
    EXPECT_FLOAT_EQ(w_->position.x, 6.0f);
    EXPECT_FLOAT_EQ(w_->position.y, 40.0f) << "height kept";
    w_->position = {30.0f, 40.0f, 0.0f};
    // Height is left out of this distance, so 30 is cut to 10. The arguments also come in the
    // opposite order to EnemyClampToHome.
    EnemyClampToHomeXZ(w_, e_, 10.0f);
    EXPECT_FLOAT_EQ(w_->position.x, 10.0f);
    w_->position = {3.0f, 0.0f, 4.0f};
    EnemyClampToHomeXZ(w_, e_, 10.0f);
    EXPECT_FLOAT_EQ(w_->position.x, 3.0f) << "inside: untouched";
    EXPECT_GT(EnemyPlayerDistanceSq(3, w_), 1.0e20f) << "an absent player is far away";
}

TEST_F(EnemySenseTest, TheWatchCentreComesFromTheScaleFraction) {
    struct Case {
        float z;
        bool back;
        float offsetX;
        float keptZ;
    } cases[] = {{3.25f, false, 250.0f, 3.0f}, {-2.5f, false, 500.0f, -2.0f}, {3.25f, true, -250.0f, 3.0f}};
    for (const Case& c : cases) {
        Reset();
        MakeEnemy();
        // The fraction times 1000 becomes the offset and the whole part stays as the scale: 3.25
        // gives 250 and keeps 3. A negative scale does not reverse the offset, as -2.5 gives +500.
        w_->scale.z = c.z;
        if (c.back)
            EnemySetCentreFromParamBack(w_, e_);
        else
            EnemySetCentreFromParam(w_, e_);
        EXPECT_NEAR(e_->centreOffset[0], c.offsetX, 1e-3f) << c.z;
        EXPECT_FLOAT_EQ(w_->scale.z, c.keptZ);
    }
}

TEST_F(EnemySenseTest, TheWobbleStretchesThenSettlesWithinBounds) {
    MakeEnemy();
    w_->scale = {1.0f, 1.0f, 1.0f};
    e_->squashSpeed = 0.35f;
    // The numbers follow a damped spring: the speed gains 0.4 of the gap to 1, keeps 0.8 of
    // itself, then moves y. First 0.35 * 0.8 = 0.28; then (0.28 - 0.112) * 0.8 = 0.1344, giving
    // 1.4144. Here x is 2 - y.
    EnemySquashWobble(e_, w_);
    EXPECT_NEAR(w_->scale.y, 1.28f, 1e-5f);
    EXPECT_NEAR(w_->scale.x, 0.72f, 1e-5f);
    EnemySquashWobble(e_, w_);
    EXPECT_NEAR(w_->scale.y, 1.414f, 1e-3f);
    EXPECT_NEAR(w_->scale.x, 0.586f, 1e-3f);
    for (int i = 0; i < 200; ++i) {
        EnemySquashWobble(e_, w_);
        ASSERT_GE(w_->scale.y, 0.3f);
        ASSERT_LE(w_->scale.y, 1.7f);
    }
    EXPECT_NEAR(w_->scale.y, 1.0f, 1e-3f);
    // This speed would carry y to about 5, so the result shows the upper bound of 1.7 cutting in.
    e_->squashSpeed = 5.0f;
    EnemySquashWobble(e_, w_);
    EXPECT_FLOAT_EQ(w_->scale.y, 1.7f);
}

} // namespace
