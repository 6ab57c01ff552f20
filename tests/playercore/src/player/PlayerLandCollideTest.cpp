// The land step of a moving player, on small hand-built land: floors, the
// ledge step-back, hard walls, steep surfaces, riding a carrier, water and
// the second land step's corrections.
#include "tests/playercore/src/player/PlayerLandFixture.h"

#include "src/misc/Diagnostic.h"

#include <cmath>

namespace {

using namespace playertest;

// Position changes by velocity plus carry: x is 1 + 0.5, y is 50 - 0.5. Grip and ground object
// start at values left from an earlier floor, so their return to 1 and null shows that they are
// reset when no land is found.
TEST_F(PlayerLandTest, WithoutLandThePlayerMovesByVelocityAndCarry) {
    UseLand();
    StandAt(0.0f, 50.0f, 0.0f);
    v_->velocity = {1.0f, -0.5f, 2.0f};
    cw_->carryMove = {0.5f, 0.0f, 0.0f};
    cw_->grip = 0.1f;
    cw_->groundObject = task_;
    EXPECT_EQ(Move(), 0);
    EXPECT_FLOAT_EQ(w_->position.x, 1.5f);
    EXPECT_FLOAT_EQ(w_->position.y, 49.5f);
    EXPECT_FLOAT_EQ(w_->position.z, 2.0f);
    EXPECT_FALSE(OnGround());
    EXPECT_FLOAT_EQ(cw_->grip, 1.0f);
    EXPECT_EQ(cw_->groundObject, nullptr);
}

// The floor's surface bits are copied to contactFlags and also choose the grip: 0x4 gives 0.1,
// 0x200000 gives 1.5, and no bits give 1.
TEST_F(PlayerLandTest, AFloorKeepsARunnerOnItAndGivesItsBitsAndGrip) {
    struct Case {
        std::uint32_t bits;
        float grip;
    };
    const Case cases[] = {{0, 1.0f}, {0x4, 0.1f}, {0x8, 0.15f}, {0x10, 0.5f}, {0x200000, 1.5f}};
    for (const Case& c : cases) {
        // Floor adds to the list, so without clearing it the floors of earlier cases would lie in
        // the same place with other bits.
        entries_.clear();
        Floor(-50, 50, -50, 50, 0.0f, c.bits);
        UseLand();
        StandAt(0.0f, 0.0f, 0.0f, 0, 1.0f);
        EXPECT_EQ(Move(1.0f), 0);
        EXPECT_TRUE(OnGround()) << std::hex << c.bits;
        EXPECT_NEAR(w_->position.x, 1.0f, 1e-3f);
        EXPECT_NEAR(w_->position.y, 0.0f, 1e-3f);
        EXPECT_EQ(cw_->contactFlags & c.bits, c.bits);
        EXPECT_FLOAT_EQ(cw_->grip, c.grip);
        EXPECT_NEAR(cw_->groundNormal.y, 1.0f, 1e-5f);
    }
}

// The floor ends at x = 0 and the player stands past it at 5.5, heading along +x. A slow walker is
// put back by half the speed, 5.5 - 0.15 = 5.35, with the forward velocity cleared. A full stick
// at the same speed, or 1.5 with half a stick, goes over, so either one alone is enough. Stepping
// back does not set the ground flag.
TEST_F(PlayerLandTest, ASlowWalkerStepsBackFromALedgeARunnerDropsOff) {
    Floor(-50, 0, -50, 50);
    UseLand();
    struct Case {
        const char* what;
        float speed, stick;
        bool holds;
    };
    const Case cases[] = {
        {"a slow walk", 0.3f, 0.5f, true},
        {"no stick", 0.3f, 0.0f, true},
        {"a full stick", 0.3f, 1.0f, false},
        {"faster than a jog", 1.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(5.5f, 0.0f, 0.0f, 0, c.speed);
        Move(c.stick);
        if (c.holds) {
            EXPECT_NEAR(w_->position.x, 5.5f - c.speed * 0.5f, 1e-4f);
            EXPECT_EQ(v_->velocity.x, 0.0f);
        } else {
            EXPECT_NEAR(w_->position.x, 5.5f + c.speed, 1e-4f);
        }
        EXPECT_FALSE(OnGround());
    }
}

// Return value 2 reports the full stop. The wall is at x = 12 and the player may not pass 7, so 5
// units are kept between them. At heading 0x1800, about 34 degrees off the wall's normal, the same
// speed keeps its part along the wall: z must pass 2.
TEST_F(PlayerLandTest, AHardWallStopsAHeadOnDashButAnAngledRunSlidesAlongIt) {
    Floor(-50, 50, -50, 50);
    WallFacingMinusX(12.0f, -50, 50, 30, 0x400000);
    UseLand();
    const float dash = cw_->physics.dashSpeed;
    StandAt(4.0f, 0.0f, 0.0f, 0, dash);
    EXPECT_EQ(Move(1.0f), 2);
    EXPECT_EQ(v_->velocity.x, 0.0f);
    EXPECT_LE(w_->position.x, 7.0f + 1e-3f);
    EXPECT_TRUE(OnGround());

    // At an angle: along the wall, not stopped.
    StandAt(6.0f, 0.0f, 0.0f, 0x1800, dash);
    EXPECT_NE(Move(1.0f), 2);
    EXPECT_LE(w_->position.x, 7.0f + 1e-3f);
    EXPECT_GT(w_->position.z, 2.0f);
    EXPECT_TRUE(OnGround());
    EXPECT_EQ(cw_->wallNormal.x, -1.0f);
}

// Heading 0x2000 is 45 degrees, so the player pushes equally along x and z. Walls at 10 hold the
// centre at 5 on the blocked axis.
TEST_F(PlayerLandTest, TwoWallsWedgeThePlayerOneLetsItSlide) {
    Floor(-50, 50, -50, 50);
    WallFacingMinusX(10.0f, -50, 50, 30);
    UseLand();
    StandAt(4.0f, 0.0f, 0.0f, 0x2000, 2.0f);
    Move(1.0f);
    EXPECT_GT(w_->position.z, 0.5f) << "one wall: along it";
    // A corner: the second wall faces -z at z = 10.
    Quad({-50, 0, 10}, {0, 30, 0}, {100, 0, 0});
    // The land has to be built again after the corner's wall is added; the floor and the first
    // wall are still in the list.
    UseLand();
    StandAt(4.0f, 0.0f, 4.0f, 0x2000, 2.0f);
    Move(1.0f);
    EXPECT_LE(w_->position.x, 5.0f + 1e-3f);
    EXPECT_LE(w_->position.z, 5.0f + 1e-3f);
    EXPECT_TRUE(OnGround());
    // Pushing on into the corner: it stays where both walls hold it.
    const KwVector held = {w_->position.x, w_->position.y, w_->position.z};
    // A second push into the corner must not make the player creep or jitter from where the first
    // one ended.
    Moving(2.0f);
    Move(1.0f);
    EXPECT_NEAR(w_->position.x, held.x, 1e-3f);
    EXPECT_NEAR(w_->position.z, held.z, 1e-3f);
}

// Speed decides whether the surface holds. At 2 the player stays at x = 0 and runs on along z by
// its speed; at 0.5 it loses the ground and is moved 3 units along the normal (-1, 0, 0), to x =
// -3.
TEST_F(PlayerLandTest, ASlowPlayerFallsOffASheerSurfaceARunnerHoldsOnToIt) {
    // A wall the player stands on: its up axis points away from the wall (-x).
    Quad({0, 0, -50}, {0, 0, 100}, {0, 100, 0});
    UseLand();
    struct Case {
        float speed;
        bool holds;
    };
    const Case cases[] = {{2.0f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        StandAt(0.0f, 50.0f, 0.0f, 0x4000, 0.0f);
        // The roll points the player's up axis along -x, and the ground normal below is set to
        // match, so the step starts from a player already standing on the wall.
        w_->rotation[2] = 0x4000;
        cw_->groundNormal = {-1.0f, 0.0f, 0.0f};
        // The speed is given here and not to StandAt, after the roll is in place.
        Moving(c.speed);
        Move(1.0f);
        EXPECT_EQ(OnGround(), c.holds) << c.speed;
        if (c.holds) {
            EXPECT_NEAR(w_->position.x, 0.0f, 1e-3f);
            EXPECT_NEAR(w_->position.z, c.speed, 1e-3f);
        } else {
            EXPECT_NEAR(w_->position.x, -3.0f, 1e-3f) << "pushed off along the surface's normal";
        }
    }
}

// A platform task that carries whoever stands on it.
struct CarrierPlatform {
    Task* task = nullptr;
    landtest::Model model;
    KwObject* root = nullptr;
};

// The records are kept per player number, and player 0 must take its own: the 9s for player 1
// would show at once in the position. Displacement and turn are added on each step, so after three
// steps x is 3, z is 1.5 and the heading is 0x300.
TEST_F(PlayerLandTest, AMovingPlatformCarriesAndTurnsWhoeverStandsOnIt) {
    CarrierPlatform p;
    p.task = TaskCreateWithWork(2, "Platform", EmptyFunc, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(p.task, nullptr);
    p.model.Quad({-20, 0, -20}, {0, 0, 40}, {40, 0, 0});
    p.root = p.model.Finish({0, 0, 0}, 30.0f);
    DynamicLandAdd(0x1, p.root, p.task);
    p.task->work->flags |= 0x100;
    CarryRecords* carry = CarryRecordsOf(p.task);
    ASSERT_NE(carry, nullptr);
    carry->player[0].displacement = {1.0f, 0.0f, 0.5f};
    carry->player[0].rotationDelta[1] = 0x100;
    carry->player[1].displacement = {9.0f, 9.0f, 9.0f};
    UseLand();
    StandAt(0.0f, 0.0f, 0.0f);
    for (int i = 1; i <= 3; ++i) {
        Move();
        EXPECT_TRUE(OnGround());
        EXPECT_EQ(cw_->groundObject, p.task);
        EXPECT_NEAR(w_->position.x, 1.0f * i, 1e-3f);
        EXPECT_NEAR(w_->position.z, 0.5f * i, 1e-3f);
        EXPECT_EQ(w_->rotation[1], 0x100 * i);
    }
    // Without an ExtraWork an owner carries nobody.
    Task* bare = TaskCreateWithWork(2, "Bare", EmptyFunc, TaskWithWork);
    EXPECT_EQ(CarryRecordsOf(bare), nullptr);
    // The platform's model is a local, so its land must be unregistered before the test returns.
    DynamicLandRemove(p.task, p.root);
}

// The factors are applied to the table row, not to the current values, which is why three calls
// give the same result as one. The cases build on each other: the shallow one runs while the
// 0x2000 values are still in force and must keep them, and the last one, without water flags, puts
// the row back.
TEST_F(PlayerLandTest, DeepWaterLightensThePlayerFromTheRowsAndLeavingRestoresIt) {
    const PlayerPhysics& row = PlayerPhysicsTable[0];
    // With the player at height 0, the surface heights in the table are also the depths.
    w_->position = {0.0f, 0.0f, 0.0f};
    struct Case {
        std::uint32_t flags;
        float surface;
        float weight, verticalDrag, runAccel;
    };
    const Case cases[] = {
        {0x2, 30.0f, row.weight * 0.45f, row.verticalDrag * 1.5f, row.runAccel * 0.65f},
        {0x2000, 30.0f, row.weight * 0.6f, row.verticalDrag * 2.0f, row.runAccel * 0.45f},
        {0x2, 5.0f, -1.0f, -1.0f, -1.0f},  // shallow: nothing changes
        {0, -1000000.0f, row.weight, row.verticalDrag, row.runAccel},
    };
    for (const Case& c : cases) {
        cw_->waterFlags = c.flags;
        cw_->waterSurfaceHeight = c.surface;
        const PlayerPhysics before = cw_->physics;
        // Every update the same values: nothing compounds.
        for (int i = 0; i < 3; ++i) PlayerApplyContactFlags(cw_, w_, 0);
        // A negative weight marks the case where the values from before the calls are the expected
        // ones.
        if (c.weight < 0.0f) {
            EXPECT_FLOAT_EQ(cw_->physics.weight, before.weight);
            EXPECT_FLOAT_EQ(cw_->physics.runAccel, before.runAccel);
            continue;
        }
        EXPECT_FLOAT_EQ(cw_->physics.weight, c.weight) << std::hex << c.flags;
        EXPECT_FLOAT_EQ(cw_->physics.verticalDrag, c.verticalDrag) << std::hex << c.flags;
        EXPECT_FLOAT_EQ(cw_->physics.runAccel, c.runAccel) << std::hex << c.flags;
    }
}

// A move of 6 is applied as 4.1 first and then the remaining 1.9, and must still reach 6 without a
// diagnostic. A move of 80 needs too many pieces: the step gives up short of 80, reports it once,
// and leaves the player on the ground.
TEST_F(PlayerLandTest, TheSecondLandStepAppliesALargeCorrectionInPiecesAndBoundsItsRestarts) {
    Floor(-200, 200, -50, 50);
    UseLand();
    StandAt(0.0f, 0.0f, 0.0f);
    w_->flags |= 0x100;
    v_->velocity = {6.0f, 0.0f, 0.0f};
    cw_->localVelocity = {6.0f, 0.0f, 0.0f};
    // The counter is global and may not start at 0, so the checks compare with this value.
    const unsigned diagnostics = RuntimeDiagnosticCount();
    PlayerLandCollideSimple(w_, task_->velocityWork, cw_);
    EXPECT_TRUE(OnGround());
    EXPECT_NEAR(w_->position.x, 6.0f, 1e-3f) << "4.1 at once and the rest as a further move";
    EXPECT_NEAR(w_->position.y, 0.0f, 1e-3f);
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics);

    // Far too large: the pass stops restarting, with one diagnostic.
    StandAt(0.0f, 0.0f, 0.0f);
    w_->flags |= 0x100;
    v_->velocity = {80.0f, 0.0f, 0.0f};
    cw_->localVelocity = {80.0f, 0.0f, 0.0f};
    LandPolyBuild();
    PlayerLandCollideSimple(w_, task_->velocityWork, cw_);
    EXPECT_TRUE(OnGround());
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics + 1);
    EXPECT_LT(w_->position.x, 80.0f);
}

// Whether a riser lands depends on its vertical speed and on where it was: at 0.005 it lands from
// the ground, at 0.01 it lands from the air but not from the ground.
TEST_F(PlayerLandTest, TheSecondLandStepLandsSlowRisersAndPutsEveryFloorUnderFoot) {
    Floor(-50, 50, -50, 50);
    UseLand();
    struct Case {
        const char* what;
        float rise;
        bool groundBefore;
        bool lands;
    };
    const Case cases[] = {
        {"at 0.005 it lands", 0.005f, true, true},
        {"rising faster, on the ground: a wall", 0.01f, true, false},
        {"rising faster from the air: lands", 0.01f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandAt(0.0f, 0.0f, 0.0f);
        if (!c.groundBefore) {
            // StandAt leaves the player grounded. Both the status bit and moveStatus are cleared
            // to make it airborne.
            w_->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
            cw_->moveStatus = 0;
        }
        w_->flags |= 0x100;
        cw_->localVelocity = {0.0f, c.rise, 0.0f};
        v_->velocity = {0.5f, 0.0f, 0.0f};
        PlayerLandCollideSimple(w_, task_->velocityWork, cw_);
        EXPECT_EQ(OnGround(), c.lands);
    }
    // A sheer floor still puts the player on the ground here.
    entries_.clear();
    // The same sheer surface as in the earlier fall test, with a speed of 0.2, lower than the 0.5
    // that lost the ground there. This step does not apply that rule, so the player must stay
    // grounded.
    Quad({0, 0, -50}, {0, 0, 100}, {0, 100, 0});
    UseLand();
    StandAt(0.0f, 50.0f, 0.0f, 0x4000);
    w_->rotation[2] = 0x4000;
    w_->flags |= 0x100;
    cw_->groundNormal = {-1.0f, 0.0f, 0.0f};
    Moving(0.2f);
    PlayerLandCollideSimple(w_, task_->velocityWork, cw_);
    EXPECT_TRUE(OnGround());
}

} // namespace
