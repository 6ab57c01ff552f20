// The hunter's glide, climb and swim on the test land: bumps that tire the
// glide, the turn-about over a kill zone, the bounce off a surface, the cling
// to a wall with its grace frames, and the water's depth, buoyancy and swim
// actions in the pool lane.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/figure/grumbols/GrumbolsInternal.h"
#include "tools/land/TestLandCourse.h"

#include <cmath>

namespace grumbolstest {
namespace {

class GrumbolGlideTest : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
    }
    void TearDown() override {
        KillZoneTable = nullptr;
        GrumbolsFixture::TearDown();
    }
    // In the air at (x, y, z), facing +x, in `action`.
    void Airborne(float x, float y, float z, int action, float speed = 0.0f) { PutAt({x, y, z}, action, speed, false); }
};

TEST(GrumbolBounce, MirrorsNearHeadOnHitsAndTurnsAQuarterOffGlancingOnes) {
    struct Case {
        Angle heading;
        KwVector normal;
        Angle expected;
    };
    // A wall facing -x has the heading 0x8000.
    const Case cases[] = {
        {0x0000, {-1, 0, 0}, 0x8000},  // head on: straight back
        {0x1000, {-1, 0, 0}, 0x7000},  // within 0x2000 of head on: mirrored
        {0x2000, {-1, 0, 0}, 0x6000},  // at the limit: still mirrored
        {0x3000, {-1, 0, 0}, 0x4000},  // glancing: a quarter off the normal
        {static_cast<Angle>(-0x3000), {-1, 0, 0}, 0xC000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.heading);
        EXPECT_EQ(GrumbolBounceHeading(c.heading, c.normal) & 0xFFFF, c.expected);
    }
}

// Each bump adds 12 and a gliding frame takes 1 off: six bumps in six frames
// end the glide in the seventh.
TEST_F(GrumbolGlideTest, SixBumpsInARowEndTheGlideInTheSeventhFrame) {
    using namespace testland;
    JumpHeld[0] = 1;
    gw_->glideBumpEnergy = 0;
    const float h = gw_->physics.height;
    const int expected[6] = {12, 23, 34, 45, 56, 67};
    for (int frame = 0; frame < 7; ++frame) {
        SCOPED_TRACE(frame);
        // Each frame again just before the bumpy wall, flying at it.
        Airborne(ClimbWallX - h - 1.0f, 30.0f, (NoClimbZ0 + NoClimbZ1) * 0.5f, 59, 3.0f);
        Update();
        if (frame < 6) {
            ASSERT_EQ(w_->mode, 59);
            EXPECT_EQ(gw_->glideBumpEnergy, expected[frame]);
        } else {
            EXPECT_EQ(w_->mode, 10);
            EXPECT_FALSE(w_->flags & 0x400);
        }
    }
    JumpHeld[0] = 0;
}

TEST_F(GrumbolGlideTest, AGlideOverAKillZoneTurnsAboutAndGlidesOnThirtyFramesAfterLeavingIt) {
    ASSERT_TRUE(LandCurrentTable && LandCurrentTable->entryCount > 0);
    const KillZoneRow rows[2] = {{1u << 4, LandCurrentTable->entries[0].object}, {0, nullptr}};
    KillZoneTable = rows;
    JumpHeld[0] = 1;
    Airborne(0.0f, 400.0f, 0.0f, 59, 1.0f);
    Update();
    ASSERT_EQ(w_->mode, 60);
    const Angle start = w_->rotation[1];
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_EQ(gw_->glideTurnTimer, 30);
    EXPECT_EQ((w_->rotation[1] - start) & 0xFFFF, 5 * 1024);
    KillZoneTable = nullptr;
    int frames = 0;
    while (w_->mode == 60 && frames < 100) {
        Update();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(w_->mode, 59);
    JumpHeld[0] = 0;
}

// A glide into a climbable wall clings to it; the climb keeps its hold for 6
// frames after the wall is gone.
TEST_F(GrumbolGlideTest, AGlideIntoAWallClingsAndAClimbWithoutAWallFallsAfterSixFrames) {
    using namespace testland;
    JumpHeld[0] = 1;
    const float h = gw_->physics.height;
    Airborne(ClimbWallX - h - 1.0f, 30.0f, (ClimbZ0 + ClimbZ1) * 0.5f, 59, 3.0f);
    // The probe reaches the wall before the body does: a bump or two, then the hold.
    for (int i = 0; i < 5 && w_->mode == 59; ++i) Update();
    JumpHeld[0] = 0;
    ASSERT_EQ(w_->mode, 69);
    EXPECT_EQ(gw_->motion.requestedRow, 106);
    EXPECT_NEAR(w_->position.x, ClimbWallX, 1.0f);
    for (int i = 0; i < 20; ++i) Update();
    EXPECT_EQ(w_->mode, 69) << "holds on";
    EXPECT_EQ(gw_->climbTimer, 6);

    // The wall taken away: six frames of grace.
    w_->position.z = 2000.0f;
    int frames = 0;
    while (w_->mode == 69 && frames < 20) {
        GrumbolActions(w_, task_->velocityWork, gw_);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(w_->mode, 10);
}

// Holding on, the stick climbs: up the wall in the climbing row, along it in
// the sideways rows; a jump falling against the wall takes hold of it too.
TEST_F(GrumbolGlideTest, AJumpFallingOntoTheWallClingsAndTheStickClimbsUpAndAlongIt) {
    using namespace testland;
    struct SticksBack {
        ~SticksBack() { PadStates[0].stickX = PadStates[0].stickY = 0; }
    } sticksBack;
    const float h = gw_->physics.height;
    const float z = (ClimbZ0 + ClimbZ1) * 0.5f;
    Airborne(ClimbWallX - h - 1.0f, 30.0f, z, 6, 3.0f);
    gw_->localVelocity.y = -0.5f;
    gw_->motion.requestedRow = gw_->motion.currentRow = 67;
    for (int i = 0; i < 6 && w_->mode == 6; ++i) Update();
    ASSERT_EQ(w_->mode, 69) << "a falling jump holds on";
    EXPECT_NEAR(w_->position.x, ClimbWallX, 1.0f);
    // The cling pose plays out into the still hold.
    for (int i = 0; i < 60 && gw_->motion.currentRow == 106; ++i) Update();
    ASSERT_EQ(w_->mode, 69);
    ASSERT_EQ(gw_->motion.currentRow, 103);

    const struct {
        const char* what;
        std::int16_t x, y;  // raw stick, y negative up
        KwVector direction;
        int row;
    } cases[] = {
        {"up", 0, -64, {0, 1, 0}, 100},
        {"right", 64, 0, {0, 0, 1}, 102},
        {"left", -64, 0, {0, 0, -1}, 101},
        {"down", 0, 64, {0, -1, 0}, 100},
    };
    for (const auto& c : cases) {
        PadStates[0].stickX = c.x;
        PadStates[0].stickY = c.y;
        const KwVector before = {w_->position.x, w_->position.y, w_->position.z};
        for (int i = 0; i < 8; ++i) Update(1.0f);
        const KwVector moved = VecSub({w_->position.x, w_->position.y, w_->position.z}, before);
        EXPECT_EQ(w_->mode, 69) << c.what;
        EXPECT_GT(VecDot(moved, c.direction), 4.0f) << c.what;
        EXPECT_NEAR(w_->position.x, ClimbWallX, 1.0f) << c.what << ": on the wall";
        EXPECT_EQ(gw_->motion.requestedRow, c.row) << c.what;
    }
}

TEST_F(GrumbolGlideTest, DeepWaterNeedsMoreThanSevenUnitsOfWater) {
    struct Case {
        std::uint32_t flags;
        float surface, ground;
        bool deep;
    };
    const Case cases[] = {{0x2, 7.0f, 0.0f, false}, {0x2, 7.5f, 0.0f, true}, {0x0, 30.0f, 0.0f, false},
                          {0x2, -10.0f, -30.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surface << " over " << c.ground);
        gw_->waterFlags = c.flags;
        gw_->waterSurfaceHeight = c.surface;
        gw_->groundHeight = c.ground;
        EXPECT_EQ(GrumbolDeepWater(gw_), c.deep);
    }
}

TEST(GrumbolBuoyancy, PullsTowardTheSurfaceAndLiftsFromTheDeep) {
    struct Case {
        int action;
        float surface, y, upward;
        float expected;
    };
    // height 10, weight 0.1: t = y + 20.
    const Case cases[] = {
        {79, -5.0f, 0.0f, 0.0f, 0.1f - 0.08f},                                  // above the water
        {79, 11.0f, 0.0f, 0.0f, 10.0f * 0.023f + 0.02f * 9.0f * 0.1f},           // in it
        {79, 11.0f, 0.0f, 1.0f, 10.0f * 0.023f - 0.3f + 0.02f * 9.0f * 0.1f},    // rising slows
        {79, 25.0f, 0.0f, 0.0f, 0.16f},                                          // deep below
        {80, 25.0f, 0.0f, 1.0f, 0.06f - 0.04f},                                  // swimming deep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " surface " << c.surface);
        EXPECT_NEAR(GrumbolBuoyancyAccel(c.action, c.surface, c.y, 10.0f, 0.1f, c.upward), c.expected, 1e-5f);
    }
}

// In the pool lane: into the water, floating, swimming with the stick, diving
// with the action button held, back up when it is released, and out.
TEST_F(GrumbolGlideTest, EntersTheWaterFloatsSwimsDivesAndComesUp) {
    using namespace testland;
    const float z = (PoolZ0 + PoolZ1) * 0.5f;
    Airborne(500.0f, -5.0f, z, 10);
    for (int i = 0; i < 5 && w_->mode == 10; ++i) Update();
    ASSERT_EQ(w_->mode, 79) << "enters the deep water";
    for (int i = 0; i < 60; ++i) Update();
    EXPECT_EQ(w_->mode, 79);
    EXPECT_GT(w_->position.y, -PoolDepth + 1.0f) << "floats";

    Update(1.0f, 0x4000);
    EXPECT_EQ(w_->mode, 80) << "swims with the stick";
    ActionHeld[0] = 1;
    Update(1.0f, 0x4000);
    EXPECT_EQ(w_->mode, 81) << "dives while the button is held";
    const float top = w_->position.y;
    for (int i = 0; i < 20; ++i) Update(1.0f, 0x4000);
    EXPECT_LT(w_->position.y, top) << "goes down";
    ActionHeld[0] = 0;
    Update();
    EXPECT_EQ(w_->mode, 79) << "comes up when it is let go";
}

// Every airborne action whose checks include the water entry takes the
// hunter into deep water in the update he is found in it: the jump, the
// springs, the fall and the hurt landing.
TEST_F(GrumbolGlideTest, TheAirborneActionsEnterTheDeepWater) {
    using namespace testland;
    const float z = (PoolZ0 + PoolZ1) * 0.5f;
    for (int action : {6, 7, 8, 10, 15}) {
        SCOPED_TRACE(action);
        Airborne(500.0f, -5.0f, z, action);
        w_->timer = 0;
        gw_->localVelocity.y = -1.0f;
        // As the last update's probe found the pool.
        gw_->waterFlags = 0x2;
        gw_->waterSurfaceHeight = 0.0f;
        gw_->groundHeight = -PoolDepth;
        GrumbolActions(w_, task_->velocityWork, gw_);
        EXPECT_EQ(w_->mode, 79);
        EXPECT_EQ(gw_->motion.requestedRow, 122);
    }
}

// Falling out of a jump's rising rows turns to their falling rows.
TEST_F(GrumbolGlideTest, AJumpTurnsToItsFallingRowOnTheWayDown) {
    for (const auto& [row, falling] : {std::pair{65, 67}, std::pair{66, 67}, std::pair{92, 93}}) {
        SCOPED_TRACE(row);
        Airborne(0.0f, 400.0f, 0.0f, 6);
        gw_->motion.currentRow = static_cast<std::int16_t>(row);
        gw_->motion.requestedRow = static_cast<std::uint16_t>(row);
        gw_->localVelocity.y = -1.0f;
        GrumbolActions(w_, task_->velocityWork, gw_);
        EXPECT_EQ(w_->mode, 6);
        EXPECT_EQ(gw_->motion.requestedRow, falling);
    }
}

} // namespace
} // namespace grumbolstest
