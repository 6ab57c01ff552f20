// The villain on foot, loaded as a stage loads him on the sample tree and
// the sample data library's test land, and stepped as a stage steps him.
#include "src/figure/vorbex/Vorbex.h"
#include "tests/support/RefusedAllocation.h"
#include "tests/support/FamilyFixture.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

#include <cstring>

namespace {

// Player slot 0 holds the villain, loaded by his real loader and already standing on the test land
// when a test begins. Tests either step the whole world with Update or call a single part of his
// code by hand.
class VorbexTest : public familytest::FamilyFixture {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // A fatal failure inside a called function returns from that function alone, so this
        // wrapper is needed to stop SetUp when the land does not load.
        ASSERT_NO_FATAL_FAILURE(LoadTestLand());
        ClearButtons();
        // The loader runs with the sample tree as the working directory, which is put back when
        // SetUp's scope ends.
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        vorbex::VorbexLoad(0);
        task_ = PlayerTasks[0];
        ASSERT_NE(task_, nullptr);
        w_ = task_->work;
        vw_ = VorbexWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
        // He is stepped until one of the two low status bits, the ground contact, is set, for at
        // most 240 updates so that a missing floor fails the check below instead of hanging. Five
        // more updates let the landing settle.
        for (int i = 0; i < 240 && !(w_->flags & 0x3); ++i) Update();
        for (int i = 0; i < 5; ++i) Update();
        ASSERT_TRUE(w_->flags & 0x3) << "the villain stands on the test land";
        w_->rotation[1] = 0;
    }
    void TearDown() override {
        FreeTestLand();
        // The garden test sets stage 90, which must not carry over to other tests.
        StageNumber = 0;
        PlayerTest::TearDown();
    }
    static void ClearButtons() {
        for (int p = 0; p < 2; ++p) {
            JumpPressed[p] = JumpHeld[p] = ActionPressed[p] = ActionHeld[p] = 0;
            PadStates[p] = {};
        }
        StickStrength[0] = 0.0f;
    }
    // The presses are cleared after the step, so a press set by a test lasts exactly one update.
    // The held states are not touched and stay until the test changes them.
    void Update(float strength = 0.0f, Angle angle = 0) {
        StepWorld(strength, angle);
        JumpPressed[0] = ActionPressed[0] = 0;
        PadStates[0].pressed = 0;
    }
    // Runs his actions without stepping the world. Nothing clears the presses here, so a test that
    // sets one has to take it back itself.
    void Actions() { VorbexActions(w_, task_->velocityWork, vw_, vw_); }
    // Replaces the queue instead of adding to it. The codes are stored as signed bytes and the
    // length is not checked, so keep lists short and values below 128.
    void Queue(std::initializer_list<int> codes) {
        vw_->actionQueueCount = 0;
        for (int c : codes) vw_->actionQueue[vw_->actionQueueCount++] = static_cast<std::int8_t>(c);
    }

    // These point into the player loaded by SetUp and dangle once a test calls TaskFreeAll. Tests
    // that load him again must fetch the task from PlayerTasks[0], as the next ones do.
    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    VorbexWork* vw_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

TEST_F(VorbexTest, TheLoadMakesHisRecordsShapesAndLinkTable) {
    EXPECT_EQ(vw_->characterId, 3);
    EXPECT_EQ(vw_->modelKind, 3);
    EXPECT_STREQ(task_->name, "Vorbex");
    ASSERT_NE(w_->collision, nullptr);
    EXPECT_EQ(w_->collision->kind, 0);
    EXPECT_EQ(w_->collision->shapeCount, 5);
    EXPECT_NE(vw_->modelTextures, nullptr);
    EXPECT_NE(PlayerModelTable[VorbexBodyModel].model, nullptr);
    EXPECT_NE(PlayerModelTable[VorbexShadeModel].model, nullptr);
    EXPECT_EQ(task_->display, VorbexDisplay);
    EXPECT_EQ(task_->displayShade, VorbexShadePass);
    struct Row {
        int row, motion, mode, next;
    };
    // Row number and motion number are different things: row 0 plays motion 90, and row 90 has to
    // play motion 90 as well for the last check in this loop to hold.
    for (const Row& r : {Row{0, 90, 3, 0}, Row{6, 91, 11, 6}, Row{24, 119, 4, 25}, Row{70, 100, 3, 70},
                         Row{79, 159, 4, 0}, Row{162, 162, 9, 0}, Row{163, 163, 9, 0}}) {
        const MotionLinkRow& link = VorbexLinks[static_cast<std::size_t>(r.row)];
        EXPECT_EQ(link.motionNumber, r.motion) << "row " << r.row;
        EXPECT_EQ(link.playMode, r.mode) << "row " << r.row;
        EXPECT_EQ(link.nextRow, r.next) << "row " << r.row;
        EXPECT_EQ(VorbexLinks[static_cast<std::size_t>(link.motionNumber)].motionNumber, link.motionNumber)
            << "the row a motion number names plays that motion";
    }
    for (const MotionLinkRow& link : VorbexLinks) {
        EXPECT_EQ(link.modelNumber, VorbexBodyModel);
        EXPECT_NE(PlayerMotionOfRow(&link), nullptr) << "motion " << link.motionNumber << " is in his motion file";
    }
}

// Shape 0 starts at the collision radius and is 2.7 from the first registration on.
TEST_F(VorbexTest, TheBodyShapeIsTheCollisionRadiusOnlyUntilTheFirstUpdate) {
    TaskFreeAll();
    PlayerSystemInit();
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        vorbex::VorbexLoad(0);
    }
    Task* task = PlayerTasks[0];
    ASSERT_NE(task, nullptr);
    // Read before the update, since the first registration replaces the shape's size with the
    // fixed 2.7.
    const float radius = VorbexWorkOf(task)->physics.collisionRadius;
    EXPECT_FLOAT_EQ(task->work->collision->shapes[0].a, radius);
    Update();
    EXPECT_FLOAT_EQ(task->work->collision->shapes[0].a, 2.7f);
}

// A load that cannot have its collision record (or its family record) leaves the slot empty.
TEST_F(VorbexTest, ALoadWithoutItsRecordsLeavesTheSlotEmpty) {
    TaskFreeAll();
    PlayerSystemInit();
    // One allocation is refused per round, picked out by source file and size, so each of the two
    // failure paths is taken alone.
    for (const auto& [file, size] : {std::pair{"c_colli.c", sizeof(CollisionRecord)},
                                     std::pair{"vorbex.c", sizeof(VorbexWork)}}) {
        SCOPED_TRACE(file);
        const unsigned diagnostics = playertest::DiagnosticCount();
        odytest::WithRefusedAllocation(file, size, [] {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            vorbex::VorbexLoad(0);
        });
        EXPECT_EQ(PlayerTasks[0], nullptr);
        EXPECT_EQ(PlayerCharacterWorks[0], nullptr);
        // Leaving the slot empty is not enough: the failed load must also raise the diagnostic
        // count.
        EXPECT_GT(playertest::DiagnosticCount(), diagnostics);
        MemDeferredRelease(1);
    }
}

TEST_F(VorbexTest, TheLoaderTableGivesCharacter3ToTheVillain) {
    VorbexConnect();
    EXPECT_EQ(PlayerHooks.loaders[3], vorbex::VorbexLoad);
}

// At walk speed the attack is the kick, just below it the punch; the live
// sphere follows the row.
TEST_F(VorbexTest, TheAttackPunchesBelowWalkSpeedAndKicksFromIt) {
    const float walk = vw_->physics.walkSpeed;
    // The limit belongs to the kick: exactly walk speed gives row 163 with shape 4, and 0.01 less
    // gives row 162 with shape 3.
    for (const auto& [speed, row, shape] : {std::tuple{walk, 163, 4}, std::tuple{walk - 0.01f, 162, 3}}) {
        w_->mode = 1;
        vw_->localVelocity = {speed, 0.0f, 0.0f};
        vw_->actionIcon = 60;
        Queue({60});
        ActionPressed[0] = 1;
        Actions();
        ActionPressed[0] = 0;
        ASSERT_EQ(w_->mode, 60) << "speed " << speed;
        EXPECT_EQ(vw_->motion.requestedRow, row);
        EXPECT_FLOAT_EQ(vw_->localVelocity.x, 0.0f);
        // Actions only requests the row and no motion is stepped here, so the row is made current
        // by hand for the shape code to find it.
        vw_->motion.currentRow = static_cast<std::int16_t>(row);
        VorbexAttackShapes(w_, vw_);
        const CollisionShape* shapes = w_->collision->shapes;
        EXPECT_FALSE(shapes[shape].flags & ColliShapeDisabled) << "row " << row;
        // Shapes 3 and 4 add up to 7, so 7 - shape names the other sphere, which must be off.
        EXPECT_TRUE(shapes[7 - shape].flags & ColliShapeDisabled) << "row " << row;
    }
    // The current row is still 162 from the last round, so it is the action alone that turns both
    // spheres off.
    w_->mode = 0;
    VorbexAttackShapes(w_, vw_);
    EXPECT_TRUE(w_->collision->shapes[3].flags & ColliShapeDisabled);
    EXPECT_TRUE(w_->collision->shapes[4].flags & ColliShapeDisabled);
}

// The attack runs its motion through and stands again.
TEST_F(VorbexTest, ThePunchPlaysThroughInItsOwnUpdatesAndEndsStanding) {
    // Nothing is queued by hand: the icon, the press and one whole update have to be enough to
    // start the attack.
    vw_->actionIcon = 60;
    ActionPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 60);
    int updates = 0;
    // The limit of 200 keeps an attack that fails to end from looping forever, and the lower bound
    // below catches one that is cut off at once.
    while (w_->mode == 60 && updates < 200) {
        Update();
        ++updates;
    }
    EXPECT_EQ(w_->mode, 0);
    EXPECT_GT(updates, 5);
}

TEST_F(VorbexTest, InTheGardenAQueuedAttackStartsOnlyWhenTheWindowOffersIt) {
    StageNumber = 90;
    // The same queued code and the same press are given twice and just the icon differs, so a
    // start in the second round must come from the offer.
    for (const auto& [offered, starts] : {std::pair{0, false}, std::pair{60, true}}) {
        w_->mode = 0;
        Queue({60});
        vw_->actionIcon = static_cast<std::int8_t>(offered);
        ActionPressed[0] = 1;
        EXPECT_EQ(VorbexContextAction(w_, task_->velocityWork, vw_), starts ? 1 : 0);
        ActionPressed[0] = 0;
        EXPECT_EQ(w_->mode == 60, starts);
    }
}

TEST_F(VorbexTest, TheStunnedVillainNeedsNinePresses) {
    w_->flags |= PlayerStatusForced;
    w_->subMode = 22;
    ASSERT_EQ(VorbexForcedAction(w_, vw_, vw_), 1);
    ASSERT_EQ(w_->mode, 38);
    for (int press = 1; press <= 9; ++press) {
        // Three calls without a press separate the presses, which shows that the count survives
        // pauses. The first eight leave him in action 38 and the ninth puts him back to 0.
        for (int idle = 0; idle < 3; ++idle) Actions();
        PadStates[0].pressed = 0x2;
        Actions();
        PadStates[0].pressed = 0;
        EXPECT_EQ(w_->mode, press < 9 ? 38 : 0) << "press " << press;
    }
}

// Codes 5, 7 and 25 wait while he holds something; 17 only marks him free.
TEST_F(VorbexTest, TheForcedTablesTakeWhatTheyTake) {
    struct Case {
        int code;
        bool holding;
        int taken;
        int action;
    };
    const Case cases[] = {{5, false, 1, 10}, {5, true, 0, 21}, {7, true, 0, 21}, {25, true, 0, 21},
                          {4, true, 1, 30},  {4, false, 1, 7}, {24, false, 1, 16}, {37, true, 1, 57},
                          {17, false, 0, 1}};
    for (const Case& c : cases) {
        w_->mode = static_cast<std::uint8_t>(c.holding ? 21 : 1);
        // The flags are rebuilt for each case from the two ground bits, so the path bit that code
        // 17 sets cannot come from an earlier case.
        w_->flags = static_cast<std::uint16_t>((w_->flags & 0x3) | PlayerStatusForced |
                                               (c.holding ? PlayerStatusHolding : 0));
        w_->subMode = static_cast<std::uint8_t>(c.code);
        // Holding and free hands have separate tables, and the same code can lead to different
        // actions: 4 gives 30 while holding and 7 otherwise.
        const int taken = c.holding ? VorbexForcedActionHolding(w_, vw_, vw_) : VorbexForcedAction(w_, vw_, vw_);
        EXPECT_EQ(taken, c.taken) << "code " << c.code << " holding " << c.holding;
        EXPECT_EQ(w_->mode, c.action) << "code " << c.code;
        if (c.code == 17) {
            EXPECT_TRUE(w_->flags & PlayerStatusPath);
        }
    }
    w_->flags &= ~(PlayerStatusForced | PlayerStatusHolding);
}

TEST_F(VorbexTest, TheFreeMoveNeedsADeflectionAbove14) {
    w_->mode = 58;
    for (const auto& [deflection, moved] : {std::pair{14, 0.0f}, std::pair{15, 5.0f}}) {
        const KwVector before = {w_->position.x, w_->position.y, w_->position.z};
        PadStates[0].stickX = static_cast<std::int16_t>(deflection);
        // In the case that must not move, both axes stand at 14. Together they are about 19.8
        // long, so the limit applies to each axis and not to the length. A single axis at 15 moves
        // him 5.
        PadStates[0].stickY = static_cast<std::int16_t>(deflection == 14 ? 14 : 0);
        VorbexFreeMove(w_, task_->velocityWork, vw_);
        const KwVector after = {w_->position.x, w_->position.y, w_->position.z};
        EXPECT_NEAR(VecLength(VecSub(after, before)), moved, 1e-3f) << "deflection " << deflection;
    }
    PadStates[0] = {};
}

// He never hangs on ledges: the hang actions let go at once.
TEST_F(VorbexTest, TheVillainNeverHangsOnALedge) {
    // A single call is enough to leave either hang action for action 10 with row 15 requested.
    for (const int action : {39, 40}) {
        w_->mode = static_cast<std::uint8_t>(action);
        Actions();
        EXPECT_EQ(w_->mode, 10) << "action " << action;
        EXPECT_EQ(vw_->motion.requestedRow, 15);
    }
}

} // namespace
