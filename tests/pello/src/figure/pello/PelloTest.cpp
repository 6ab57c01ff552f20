// The flying sidekick on foot, loaded as a stage loads him on the sample tree
// and the sample data library's test land, and stepped as a stage steps him.
#include "src/figure/pello/Pello.h"
#include "tests/support/FamilyFixture.h"
#include "tests/support/RefusedAllocation.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwVectorMath.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

class PelloTest : public familytest::FamilyFixture {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadTestLand());
        ClearButtons();
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        pello::PelloLoad(0);
        task_ = PlayerTasks[0];
        ASSERT_NE(task_, nullptr);
        w_ = task_->work;
        pw_ = PelloWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
        for (int i = 0; i < 240 && !(w_->flags & 0x3); ++i) Update();
        for (int i = 0; i < 5; ++i) Update();
        ASSERT_TRUE(w_->flags & 0x3) << "the sidekick stands on the test land";
        w_->rotation[1] = 0;
    }
    void TearDown() override {
        FreeTestLand();
        StageNumber = 0;
        ClearButtons();
        PlayerTest::TearDown();
        // His load took his lives icon: let it go, so a later load (on a real
        // device) loads it again.
        huddraw::HudTexturesRelease();
    }
    void Update(float strength = 0.0f, Angle angle = 0) {
        StepWorld(strength, angle);
        JumpPressed[0] = ActionPressed[0] = 0;
        PadStates[0].pressed = 0;
    }
    void Actions() { PelloActions(w_, task_->velocityWork, pw_); }
    void Queue(std::initializer_list<int> codes) {
        pw_->actionQueueCount = 0;
        for (int c : codes) pw_->actionQueue[pw_->actionQueueCount++] = static_cast<std::int8_t>(c);
    }
    bool ShapeOn(int s) const { return !(w_->collision->shapes[s].flags & ColliShapeDisabled); }
    // Up in the air, well clear of the land, with no speed.
    void Lift(float above) {
        w_->position.y += above;
        w_->flags &= ~0x3;
        pw_->localVelocity = {};
        v_->velocity = {};
    }

    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    PelloWork* pw_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

TEST_F(PelloTest, TheLoadMakesHisRecordsShapesTailsAndLinkTable) {
    EXPECT_EQ(pw_->characterId, 2);
    EXPECT_EQ(pw_->modelKind, 2);
    EXPECT_STREQ(task_->name, "PelloRuskoFandel");
    ASSERT_NE(w_->collision, nullptr);
    EXPECT_EQ(w_->collision->shapeCount, 4);
    for (int s = 1; s < 4; ++s) EXPECT_FALSE(ShapeOn(s)) << "shape " << s << " is off out of flight and attack";
    EXPECT_NE(pw_->modelTextures, nullptr);
    EXPECT_NE(pw_->motionFile, nullptr);
    for (VertexDeformerWork* tail : pw_->tails) {
        ASSERT_NE(tail, nullptr);
        EXPECT_NE(tail->copy, nullptr);
    }
    EXPECT_EQ(pw_->tails[0]->targetA, PlayerModelTable[228].model);
    EXPECT_EQ(task_->display, PelloDisplay);
    EXPECT_EQ(task_->displayShade, PelloShadePass);
    struct Row {
        int row, motion, mode, next;
    };
    for (const Row& r : {Row{0, 0, 3, 0}, Row{90, 90, 3, 90}, Row{91, 91, 4, 92}, Row{92, 92, 3, 92},
                         Row{93, 93, 6, 93}, Row{94, 94, 4, 0}}) {
        const MotionLinkRow& link = PelloLinks[static_cast<std::size_t>(r.row)];
        EXPECT_EQ(link.motionNumber, r.motion) << "row " << r.row;
        EXPECT_EQ(link.playMode, r.mode) << "row " << r.row;
        EXPECT_EQ(link.nextRow, r.next) << "row " << r.row;
    }
    EXPECT_FLOAT_EQ(PelloLinks[94].blendStep, 0.125f);
    EXPECT_FLOAT_EQ(PelloLinks[94].speed, 1.0f);
    for (const MotionLinkRow& link : PelloLinks) {
        EXPECT_EQ(link.modelNumber, PelloBodyModel);
        EXPECT_NE(PlayerMotionOfRow(&link), nullptr) << "motion " << link.motionNumber << " is in his motion file";
    }
}

TEST_F(PelloTest, ALoadWithoutItsRecordsLeavesTheSlotEmpty) {
    TaskFreeAll();
    PlayerSystemInit();
    for (const auto& [file, size] : {std::pair{"c_colli.c", sizeof(CollisionRecord)},
                                     std::pair{"pello.c", sizeof(PelloWork)}}) {
        SCOPED_TRACE(file);
        const unsigned diagnostics = playertest::DiagnosticCount();
        odytest::WithRefusedAllocation(file, size, [] {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            pello::PelloLoad(0);
        });
        EXPECT_EQ(PlayerTasks[0], nullptr);
        EXPECT_EQ(PlayerCharacterWorks[0], nullptr);
        EXPECT_GT(playertest::DiagnosticCount(), diagnostics);
        MemDeferredRelease(1);
    }
}

TEST_F(PelloTest, TheLoaderTableGivesCharacter2ToTheSidekick) {
    PelloConnect();
    EXPECT_EQ(PlayerHooks.loaders[2], pello::PelloLoad);
    // His lives icon was loaded by his loader, not on first use.
    KwTexList* icon = huddraw::HudLifeIconList(2);
    ASSERT_NE(icon, nullptr);
    ASSERT_GT(icon->count, 0u);
    EXPECT_NE(icon->textures[0].memEntry, nullptr);
}

// A jump press starts a jump on the ground and the flight in the air, at zero vertical speed.
TEST_F(PelloTest, ASecondJumpPressInTheAirStartsTheFlight) {
    for (const auto& [action, airborne, next] :
         {std::tuple{0, false, 6}, std::tuple{6, true, 59}, std::tuple{10, true, 59}}) {
        if (airborne) Lift(30.0f);
        w_->mode = static_cast<std::uint8_t>(action);
        pw_->localVelocity.y = airborne ? -1.5f : 0.0f;
        JumpPressed[0] = 1;
        Actions();
        JumpPressed[0] = 0;
        EXPECT_EQ(w_->mode, next) << "action " << action;
        if (next == 59) {
            EXPECT_FLOAT_EQ(pw_->localVelocity.y, 0.0f);
            EXPECT_EQ(pw_->motion.requestedRow, 90);
            EXPECT_TRUE(pw_->flightFlags & PelloFlying);
        } else {
            EXPECT_FLOAT_EQ(pw_->localVelocity.y, pw_->physics.jumpSpeed);
        }
        w_->position.y -= airborne ? 30.0f : 0.0f;
        w_->flags |= 0x1;
    }
}

// The vertical acceleration of one flight update by the fall speed, the height
// above the land and the held buttons (gravity 0.08, vertical drag 0.01).
TEST_F(PelloTest, TheFlightHoversWhileHeldAndPullsTheFallTowardItsLimits) {
    struct Case {
        float vy, height;
        bool held;
        float ay;
    };
    const Case cases[] = {
        {-1.0f, 100.0f, true, 0.01f},                                // hovering: no gravity, no braking
        {-4.0f, 30.0f, true, 0.04f},
        {-1.0f, 100.0f, false, -0.07f},                              // plain fall
        {-4.0f, 100.0f, false, -0.08f + 0.2f + 0.04f},               // pulled toward -2
        {-4.0f, 30.0f, false, -0.08f + 0.25f + 0.2f + 0.04f},        // and toward -3 between 25 and 50
        {-1.0f, 10.0f, false, -0.08f + 0.175f + 0.01f},              // toward -0.3 below 25
        {-0.2f, 10.0f, false, -0.08f + 0.002f},                      // slower than -0.3: nothing
    };
    Lift(0.0f);
    w_->mode = 59;
    w_->rotation[0] = w_->rotation[2] = 0;
    for (const Case& c : cases) {
        pw_->localVelocity = {0.0f, c.vy, 0.0f};
        pw_->groundProbe.heightBelow = w_->position.y - c.height;
        v_->push = {};
        JumpHeld[0] = c.held ? 1 : 0;
        PelloFlightAccel(w_, task_->velocityWork, pw_);
        EXPECT_NEAR(pw_->localAccel.y, c.ay, 1e-5f) << "vy " << c.vy << " h " << c.height << " held " << c.held;
    }
    JumpHeld[0] = 0;
    // The action button holds him as well.
    ActionHeld[0] = 1;
    pw_->localVelocity = {0.0f, -1.0f, 0.0f};
    PelloFlightAccel(w_, task_->velocityWork, pw_);
    EXPECT_NEAR(pw_->localAccel.y, 0.01f, 1e-5f);
    ActionHeld[0] = 0;
}

// The flight's rows: rising 90, sinking from 90 91, sinking close to the land 93.
TEST_F(PelloTest, TheFlightRowsFollowTheVerticalSpeedAndTheHeight) {
    struct Case {
        float vy, height;
        int current, row;
    };
    const Case cases[] = {{0.5f, 40.0f, 92, 90}, {-0.5f, 40.0f, 90, 91}, {-0.5f, 10.0f, 90, 93}, {-0.5f, 40.0f, 92, 92}};
    Lift(0.0f);
    for (const Case& c : cases) {
        w_->mode = 59;
        pw_->localVelocity = {0.0f, c.vy, 0.0f};
        pw_->groundProbe.heightBelow = w_->position.y - c.height;
        pw_->motion.currentRow = static_cast<std::int16_t>(c.current);
        pw_->motion.requestedRow = static_cast<std::uint16_t>(c.current);
        Actions();
        EXPECT_EQ(w_->mode, 59);
        EXPECT_EQ(pw_->motion.requestedRow, c.row) << "vy " << c.vy << " h " << c.height << " row " << c.current;
    }
}

// A whole flight: started, held up, released it sinks and lands, the loop
// sound's flag goes in the first update after it, and the tails spin and wind down.
TEST_F(PelloTest, AFlightHoversSinksAndLands) {
    JumpPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 6);
    for (int i = 0; i < 10; ++i) Update();
    JumpPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 59);
    EXPECT_TRUE(ShapeOn(3)) << "the turning tails above him";
    EXPECT_FLOAT_EQ(w_->collision->shapes[0].a, 2.25f);
    EXPECT_EQ(pw_->flightSoundOn, 1);
    EXPECT_EQ(pw_->tails[0]->kind, PelloTailSpin);
    JumpHeld[0] = 1;
    Update();
    const float heldAt = w_->position.y;
    const float sinkAt = pw_->localVelocity.y;
    for (int i = 0; i < 30; ++i) Update();
    // Gravity alone would take 36 units in these 30 updates.
    EXPECT_GT(w_->position.y, heldAt - 3.0f) << "held, he hovers";
    EXPECT_LE(std::fabs(pw_->localVelocity.y), std::fabs(sinkAt) + 1e-4f) << "his sinking does not grow";
    JumpHeld[0] = 0;
    int updates = 0;
    while (w_->mode == 59 && updates < 600) {
        Update();
        ++updates;
    }
    EXPECT_NE(w_->mode, 59) << "he sinks to the land";
    EXPECT_TRUE(w_->flags & 0x3);
    EXPECT_EQ(pw_->flightSoundOn, 0);
    EXPECT_FALSE(pw_->flightFlags & PelloFlying);
    EXPECT_FALSE(ShapeOn(3));
    EXPECT_EQ(pw_->tails[0]->kind, PelloTailWind);
    for (int i = 0; i < 200 && pw_->tails[0]->kind == PelloTailWind; ++i) Update();
    EXPECT_EQ(pw_->tailSpinAngle, 0) << "the tails idle only once their spin is back at 0";
    EXPECT_EQ(pw_->tails[0]->kind, PelloTailAir);
    Update();
    EXPECT_EQ(pw_->tails[0]->kind, PelloTailGround) << "on the ground they follow the body";
}

// The tail code is offered on the ground in 0, 1 and 17 when not holding.
TEST_F(PelloTest, TheTailAttackIsOfferedOnlyOnTheGroundInActions0_1And17) {
    for (const auto& [action, grounded, holding, offered] :
         {std::tuple{0, true, false, true}, std::tuple{1, true, false, true}, std::tuple{17, true, false, true},
          std::tuple{6, true, false, false}, std::tuple{0, false, false, false}, std::tuple{21, true, true, false}}) {
        w_->mode = static_cast<std::uint8_t>(action);
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~0x0803) | (grounded ? 1 : 0) | (holding ? 0x800 : 0));
        pw_->actionQueueCount = 0;
        std::fill(std::begin(pw_->actionQueue), std::end(pw_->actionQueue), 0);
        Actions();
        const std::int8_t* begin = pw_->actionQueue;
        const std::int8_t* end = begin + pw_->actionQueueCount;
        EXPECT_EQ(std::find(begin, end, std::int8_t{60}) != end, offered) << "action " << action;
    }
    w_->flags = static_cast<std::uint16_t>((w_->flags & ~0x0800) | 1);
}

// The swing switches the tail spheres on only while it runs.
TEST_F(PelloTest, TheTailAttackSwingsAndStandsAgain) {
    w_->mode = 0;
    pw_->actionIcon = 60;
    Queue({60});
    ActionPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 60);
    EXPECT_EQ(pw_->motion.requestedRow, 94);
    EXPECT_TRUE(pw_->flightFlags & PelloTailAttack);
    EXPECT_TRUE(ShapeOn(1) && ShapeOn(2));
    EXPECT_GT(VecLength(VecSub(pw_->tailTips[0], pw_->tailTips[1])), 6.0f);
    EXPECT_EQ(pw_->tails[0]->kind, PelloTailSwing);
    int updates = 0;
    while (w_->mode == 60 && updates < 200) {
        EXPECT_TRUE(ShapeOn(1) && ShapeOn(2));
        Update();
        ++updates;
    }
    EXPECT_EQ(w_->mode, 0);
    EXPECT_GT(updates, 5);
    EXPECT_FALSE(ShapeOn(1) || ShapeOn(2));
    EXPECT_FALSE(pw_->flightFlags & PelloTailAttack);
}

// A wall met while running turns him back at 0.3 of his speed.
TEST_F(PelloTest, AWallBumpTurnsHimBack) {
    w_->mode = 1;
    pw_->localVelocity = {2.0f, 0.0f, 0.5f};
    PelloWallBump(w_, pw_);
    EXPECT_EQ(w_->mode, 16);
    EXPECT_EQ(pw_->motion.requestedRow, 24);
    EXPECT_FLOAT_EQ(pw_->localVelocity.x, -0.6f);
    EXPECT_FLOAT_EQ(pw_->localVelocity.z, -0.15f);
}

// In 55 and 57 only request 36 returns him to standing.
TEST_F(PelloTest, OnlyRequest36EndsActions55And57) {
    for (const int action : {55, 57}) {
        for (const auto& [code, stands] : {std::pair{24, false}, std::pair{36, true}}) {
            w_->mode = static_cast<std::uint8_t>(action);
            w_->flags |= PlayerStatusForced;
            w_->subMode = static_cast<std::uint8_t>(code);
            Update();
            EXPECT_EQ(w_->mode == action, !stands) << "action " << action << " code " << code;
            w_->flags &= ~PlayerStatusForced;
        }
    }
}

// The forced requests of his own and the holding variants.
TEST_F(PelloTest, TheForcedTablesTakeWhatTheyTake) {
    struct Case {
        int code;
        bool holding;
        int taken;
        int action;
    };
    const Case cases[] = {{5, false, 1, 10}, {5, true, 0, 21},  {4, true, 1, 30},  {4, false, 1, 7},
                          {24, false, 1, 16}, {37, true, 1, 57}, {29, false, 1, 59}, {29, true, 1, 59},
                          {30, false, 1, 61}, {22, false, 1, 38}, {17, false, 0, 1}};
    for (const Case& c : cases) {
        w_->mode = static_cast<std::uint8_t>(c.holding ? 21 : 1);
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | PlayerStatusForced |
                                               (c.holding ? PlayerStatusHolding : 0));
        w_->subMode = static_cast<std::uint8_t>(c.code);
        const int taken = c.holding ? PelloForcedActionHolding(w_, pw_) : PelloForcedAction(w_, pw_);
        EXPECT_EQ(taken, c.taken) << "code " << c.code << " holding " << c.holding;
        EXPECT_EQ(w_->mode, c.action) << "code " << c.code;
        if (c.code == 22) {
            EXPECT_EQ(pw_->mashTimer, 180);
        }
    }
    w_->flags &= ~(PlayerStatusForced | PlayerStatusHolding);
}

// The body tilts in flight step toward their targets by at most 0x250 and
// 0x190, a target beyond 0x2000 first moved 0x2000 toward 0; out of flight they return.
TEST_F(PelloTest, TheFlightTiltsStepTowardTheirTargets) {
    w_->mode = 59;
    pw_->forwardTilt = pw_->sideTilt = 0;
    pw_->localAccel = {0.1f, 0.0f, 0.0f};   // 19251 -> 11059
    pw_->localVelocity = {0.0f, 0.0f, -0.1f}; // -5017
    PelloStepTilts(w_, pw_);
    EXPECT_EQ(pw_->forwardTilt, 0x250);
    EXPECT_EQ(pw_->sideTilt, -0x190);
    for (int i = 0; i < 100; ++i) PelloStepTilts(w_, pw_);
    EXPECT_EQ(pw_->forwardTilt, 19251 - 0x2000);
    EXPECT_EQ(pw_->sideTilt, -5017);
    // A huge value wraps as a 16-bit angle instead of overflowing.
    pw_->localAccel = {1.0e30f, 0.0f, 0.0f};
    PelloStepTilts(w_, pw_);
    w_->mode = 0;
    for (int i = 0; i < 100; ++i) PelloStepTilts(w_, pw_);
    EXPECT_EQ(pw_->forwardTilt, 0);
    EXPECT_EQ(pw_->sideTilt, 0);
}

} // namespace

namespace {

// After the body the display sets the shade volumes at his head, hands and
// feet, each turned to his heading; the draw-control flags end as they began.
TEST_F(PelloTest, TheShadeVolumesSitAtHeadHandsAndFeetTurnedToTheHeading) {
    w_->rotation[1] = 0x4000;
    kwResetMatrixStack();
    const std::uint32_t flags = kwDrawControlFlags;
    PelloDisplay(task_);
    EXPECT_EQ(kwDrawControlFlags, flags);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    const int points[5] = {6, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        const KwMatrix& m = pw_->shadeVolumes[i];
        const KwVector& p = pw_->bodyPoints[points[i]];
        EXPECT_NEAR(m.m[3], p.x, 1e-3f) << "volume " << i;
        EXPECT_NEAR(m.m[7], p.y, 1e-3f) << "volume " << i;
        EXPECT_NEAR(m.m[11], p.z, 1e-3f) << "volume " << i;
        // Turned a quarter about y: x goes to z or back.
        EXPECT_NEAR(m.m[0], 0.0f, 1e-3f) << "volume " << i;
        EXPECT_NEAR(std::fabs(m.m[2]), 1.0f, 1e-3f) << "volume " << i;
    }
}

} // namespace
