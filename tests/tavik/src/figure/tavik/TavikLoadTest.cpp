/*
 * Checks what the loaders build and what is left when a member goes: the identity, functions and
 * resources of each member, its motion link tables, the choice of drawn model, the recorded body
 * points, and the release of models and textures. A loader reads the play mode, variant, costume,
 * demo and stage globals, so the tests set these before they load. Tests that load repeatedly free
 * all tasks and set the player system up again first.
 */
#include "tests/tavik/src/figure/tavik/TavikFixture.h"
#include "tests/support/RefusedAllocation.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/main_gc/Game.h"

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace tavikttest {
namespace {

using TavikLoadTest = TavikFixture;

// Who each loader makes in each play mode.
TEST_F(TavikLoadTest, EachLoaderMakesItsMemberByPlayModeVariantAndCostume) {
    struct Case {
        const char* what;
        void (*loader)(int);
        std::uint8_t twoPlayer, variant, costume, demo;
        int characterId, modelKind, costumeOut;
        const MotionLinkRow* links;
        std::uint32_t upgradeBits;
        TaskFunc late;
    };
    // In these cases the lead gets upgrade bit 0x1 in a demo or with two players, and none
    // otherwise. The variant flag selects the pink girl or the metal double only in two-player
    // play: the last case sets it for one player and still gets the rival.
    const Case cases[] = {
        {"lead", tavik::TavikLoad, 0, 0, 0, 0, 0, 0, 0, TavikLeadLinks.data(), 0, TavikLatePass},
        {"lead in a demo", tavik::TavikLoad, 0, 0, 0, 1, 0, 0, 0, TavikLeadLinks.data(), 0x1, TavikLatePass},
        {"lead, two players", tavik::TavikLoad, 1, 0, 0, 0, 0, 0, 0, TavikLeadLinks.data(), 0x1, TavikLatePass},
        {"lead, costume 1", tavik::TavikLoad, 1, 0, 1, 0, 0, 0, 1, TavikLeadLinks.data(), 0x1, TavikLatePass},
        {"pink girl", tavik::TavikLoad, 1, 1, 1, 0, 0, 8, 0, YsaLinks.data(), 0, TavikLatePass},
        {"rival", tavik::NoctelLoad, 0, 0, 0, 1, 1, 1, 0, NoctelLinks.data(), 0x10000, NoctelLatePass},
        {"metal double", tavik::NoctelLoad, 1, 1, 0, 0, 1, 12, 0, MetalTavikLinks.data(), 0, TavikLatePass},
        {"variant flag outside two-player play", tavik::NoctelLoad, 0, 1, 0, 0, 1, 1, 0, NoctelLinks.data(), 0,
         NoctelLatePass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The member of the previous case has to be gone and the player system fresh before the
        // globals change, because the next load fills the same slot.
        TaskFreeAll();
        PlayerSystemInit();
        TwoPlayerMode = c.twoPlayer;
        CharacterVariant[0] = c.variant;
        CharacterCostume[0] = c.costume;
        DemoMode = c.demo;
        Load(c.loader);
        EXPECT_EQ(tw_->characterId, c.characterId);
        EXPECT_EQ(tw_->modelKind, c.modelKind);
        EXPECT_EQ(tw_->costume, c.costumeOut);
        EXPECT_EQ(tw_->motion.linkTable, c.links);
        EXPECT_EQ(tw_->upgradeBits, c.upgradeBits);
        EXPECT_EQ(task_->exec, TavikTheSpindlet);
        EXPECT_EQ(task_->display, TavikDisplay);
        EXPECT_EQ(task_->displayShade, TavikShadePass);
        EXPECT_EQ(task_->displayLate, c.late);
        EXPECT_EQ(task_->destructor, TavikDestruct);
        EXPECT_STREQ(task_->name, "TavikTheSpindlet");
        // The deformer: the metal double has none.
        EXPECT_EQ(tw_->deformer == nullptr, c.modelKind == 12);
        ASSERT_NE(w_->collision, nullptr);
        EXPECT_EQ(w_->collision->shapeCount, 2);
        // The first shape takes its radius from the member's own physics values, so it differs
        // where those do.
        EXPECT_FLOAT_EQ(w_->collision->shapes[0].a, tw_->physics.collisionRadius);
        EXPECT_NE(tw_->modelTextures, nullptr);
        EXPECT_NE(tw_->modelFile, nullptr);
        EXPECT_NE(tw_->motionFile, nullptr);
        DemoMode = 0;
        TwoPlayerMode = 0;
    }
}

// A load that cannot have its collision record (or its family record) stops
// like any other allocation failure: the task goes and the slot stays empty.
TEST_F(TavikLoadTest, ALoadWithoutItsRecordsLeavesTheSlotEmpty) {
    // The file name and the size together pick out the one allocation that fails. Each case hits a
    // different record, and the result must be the same.
    for (const auto& [file, size] : {std::pair{"c_colli.c", sizeof(CollisionRecord)},
                                     std::pair{"tavik.c", sizeof(TavikWork)}}) {
        SCOPED_TRACE(file);
        const unsigned diagnostics = playertest::DiagnosticCount();
        // The loader is called directly because the fixture's Load asserts that a task exists,
        // which is exactly what must not happen here. The working directory therefore has to be
        // set by hand.
        odytest::WithRefusedAllocation(file, size, [] {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            tavik::TavikLoad(0);
        });
        EXPECT_EQ(PlayerTasks[0], nullptr);
        EXPECT_EQ(PlayerCharacterWorks[0], nullptr);
        EXPECT_GT(playertest::DiagnosticCount(), diagnostics);
        MemDeferredRelease(1);
    }
}

TEST_F(TavikLoadTest, OnTheRivalStagesTheSecondPlayerHasNoUpgrades) {
    // With every lead upgrade switched on, empty upgrade bits can only come from the stage rule.
    // It needs both a listed stage and slot 1: stage 42 keeps the upgrades in slot 0, and stage 5
    // keeps them in slot 1.
    DebugAllLeadUpgrades = 1;
    for (const auto& [stage, slot, cleared] : {std::tuple{19, 1, true}, std::tuple{42, 1, true},
                                               std::tuple{42, 0, false}, std::tuple{5, 1, false}}) {
        TaskFreeAll();
        PlayerSystemInit();
        SetStageNumber(static_cast<std::uint16_t>(stage));
        Load(tavik::TavikLoad, slot);
        EXPECT_EQ(tw_->upgradeBits == 0, cleared) << "stage " << stage << " slot " << slot;
    }
    // This is a global switch, so it is turned off again for the tests that follow.
    DebugAllLeadUpgrades = 0;
}

TEST_F(TavikLoadTest, TheLinkTablesKeepTheRowsTheGameFixes) {
    struct Table {
        const MotionLinkRow* rows;
        int count, body, second;
        bool zeroBand;
    };
    // Every row uses the member's body model, except row 30, which uses the second one. In the
    // three longer tables rows 145 to 168 name model 0 instead. The lead needs no such mark
    // because its body number is already 0.
    const Table tables[] = {{TavikLeadLinks.data(), 203, 0, 6, false},
                            {NoctelLinks.data(), 249, 65, 71, true},
                            {YsaLinks.data(), 249, 395, 401, true},
                            {MetalTavikLinks.data(), 249, 418, 71, true}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.body);
        EXPECT_EQ(t.rows[0].motionNumber, 0);
        for (int r = 0; r < t.count; ++r) {
            int model = t.body;
            if (r == 30) model = t.second;
            else if (t.zeroBand && r >= 145 && r <= 168) model = 0;
            EXPECT_EQ(t.rows[r].modelNumber, model) << "row " << r;
        }
        // These two rows carry each other's motion number, and the drawing code depends on that
        // crossing, as the next test shows.
        EXPECT_EQ(t.rows[131].motionNumber, 132);
        EXPECT_EQ(t.rows[132].motionNumber, 131);
        // The combo's finishes (actions 64 and 65) play once and end standing:
        // a looping finish would hold the player in the finish for good.
        for (int r : {94, 95}) {
            EXPECT_EQ(t.rows[r].playMode, 4) << "row " << r;
            EXPECT_EQ(t.rows[r].nextRow, 0) << "row " << r;
        }
    }
}

// Rows 131 and 132 name each other's motions; the display draws each row's own.
TEST_F(TavikLoadTest, TheDisplayDrawsRowsOwnMotionThroughTheRowItsNumberNamesAndNeverPastTheTable) {
    Load(tavik::TavikLoad);
    // The drawn row is found by using the motion number as a row index: row 131 names 132, and row
    // 132 holds motion 131, so the crossing cancels out. An ordinary row such as 7 names itself.
    EXPECT_EQ(TavikDrawRow(&tw_->motion, 131)->motionNumber, 131);
    EXPECT_EQ(TavikDrawRow(&tw_->motion, 132)->motionNumber, 132);
    EXPECT_EQ(TavikDrawRow(&tw_->motion, 7)->motionNumber, 7);
    // A table whose row names a motion past its end draws the row's own motion.
    MotionLinkRow rows[3] = {TavikLeadLinks[0], TavikLeadLinks[1], TavikLeadLinks[2]};
    // With only three rows, 150 cannot be used as an index, so the row itself is returned. Asking
    // for row 3, one past the end, gives null.
    rows[2].motionNumber = 150;
    tw_->motion.linkTable = rows;
    tw_->motion.linkRowCount = 3;
    EXPECT_EQ(TavikDrawRow(&tw_->motion, 2), &rows[2]);
    EXPECT_EQ(TavikDrawRow(&tw_->motion, 3), nullptr);
}

TEST_F(TavikLoadTest, TheLeadAndTheRivalDrawTheirModelByDistanceAndPlayMode) {
    Load(tavik::TavikLoad);
    // The rival is loaded as well because the choice depends on which models are in the shared
    // table, and the cases ask for its lower ones too.
    Load(tavik::NoctelLoad, 1);
    struct Case {
        int model;
        float distance;
        std::uint8_t twoPlayer;
        bool posed;
        int drawn;
    };
    // Up to 100 units the full model is drawn, up to 150 the middle one, and beyond that the
    // lowest: for the lead 0, 31 and 48, for the rival 65, 104 and 123. Two-player play starts the
    // lead at 31 even when near. A posed lead keeps the full model, and models such as 6 and 395
    // have no lower ones.
    const Case cases[] = {
        {0, 90.0f, 0, false, 0},    {0, 100.0f, 0, false, 0},  {0, 120.0f, 0, false, 31}, {0, 150.0f, 0, false, 31},
        {0, 151.0f, 0, false, 48},  {0, 90.0f, 1, false, 31},  {0, 151.0f, 0, true, 0},   {65, 90.0f, 0, false, 65},
        {65, 120.0f, 0, false, 104}, {65, 151.0f, 0, false, 123}, {6, 151.0f, 0, false, 6}, {395, 151.0f, 0, false, 395},
    };
    for (const Case& c : cases) {
        TwoPlayerMode = c.twoPlayer;
        EXPECT_EQ(TavikDetailModel(c.model, c.distance, c.posed), c.drawn)
            << "model " << c.model << " at " << c.distance << (c.twoPlayer ? " two players" : "");
    }
    TwoPlayerMode = 0;
    // Without its lower models loaded the full model draws at any distance.
    KwObject* const low = PlayerModelTable[48].model;
    PlayerModelTable[48].model = nullptr;
    EXPECT_EQ(TavikDetailModel(0, 151.0f, false), 0);
    PlayerModelTable[48].model = low;
}

// The node callbacks record where the hands, the head and the feet are drawn.
TEST_F(TavikLoadTest, ItsDisplayRecordsTheBodyPointsOfTheDrawnNodes) {
    Load(tavik::TavikLoad);
    w_->position = {30.0f, 4.0f, -7.0f};
    // The marker lies far outside the 15 units allowed around the player, so an entry that the
    // display did not write is sure to fail.
    for (KwVector& p : tw_->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
    task_->display(task_);
    for (int entry : {0, 1, 2, 3, 4, 5, 6}) {
        const KwVector& p = tw_->bodyPoints[entry];
        EXPECT_LT(std::fabs(p.x - 30.0f), 15.0f) << "entry " << entry;
        EXPECT_LT(std::fabs(p.y - 4.0f), 15.0f) << "entry " << entry;
        EXPECT_LT(std::fabs(p.z + 7.0f), 15.0f) << "entry " << entry;
    }
    // The axes are unit directions.
    for (int entry : {11, 12, 13, 14, 15, 16, 17, 18, 19})
        EXPECT_NEAR(VecLength(tw_->bodyPoints[entry]), 1.0f, 1e-3f) << "entry " << entry;
    // In a blink update nothing is drawn, so nothing is recorded.
    for (KwVector& p : tw_->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
    // A timer value of 2 falls in an update where the blinking player is hidden, and the marker
    // written just before must survive the display call.
    w_->timer = 2;
    task_->display(task_);
    EXPECT_FLOAT_EQ(tw_->bodyPoints[0].x, 1000.0f);
}

TEST_F(TavikLoadTest, ItsDestructorReleasesItsFilesAndEmptiesItsSlots) {
    Load(tavik::TavikLoad);
    // The entries are checked before the free as well, so that finding them empty afterwards
    // really shows a release.
    ASSERT_NE(PlayerModelTable[0].model, nullptr);
    ASSERT_NE(PlayerModelTable[48].model, nullptr);
    TaskFree(task_);
    EXPECT_EQ(PlayerTasks[0], nullptr);
    EXPECT_EQ(PlayerModelTable[0].model, nullptr);
    EXPECT_EQ(PlayerModelTable[48].model, nullptr);
}

// Searches a single level and returns null if the level is empty or has no such task. The list is
// circular, so the walk ends on coming back to the head.
Task* FindTask(int level, const char* name) {
    Task* const head = TaskLevelHeads[level];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name) return t;
    return nullptr;
}

// The afterimages of a member that ends still draw from its textures for
// their 20 updates: the list outlives the member by that long.
TEST_F(TavikLoadTest, ItsTexturesOutliveItByTheAfterimagesLife) {
    Load(tavik::TavikLoad);
    TexList* const list = tw_->modelTextures;
    ASSERT_NE(list, nullptr);
    TaskFree(task_);
    Task* keeper = FindTask(3, "TavikTextureKeeper");
    ASSERT_NE(keeper, nullptr);
    // After 20 runs the keeper must still be the same task, since an afterimage may be drawing its
    // last update. It then has at most three more runs to end.
    for (int i = 0; i < 20; ++i) TaskRunLevels();
    EXPECT_EQ(FindTask(3, "TavikTextureKeeper"), keeper);
    for (int i = 0; i < 3; ++i) TaskRunLevels();
    EXPECT_EQ(FindTask(3, "TavikTextureKeeper"), nullptr);
}

// A member replaced during play on stage 3 leaves the lead's textures loaded
// for the slot, held by a task the stage end frees.
TEST_F(TavikLoadTest, OnStage3TheReloadedTexturesAreOwnedUntilTheStageEnds) {
    SetStageNumber(3);
    // The game state has to say that play is running both when the member loads and when it is
    // freed, so it is set back only after the free.
    GameState = 16;
    Load(tavik::TavikLoad);
    TaskFree(task_);
    GameState = 0;
    Task* holder = FindTask(1, "TavikTextures");
    ASSERT_NE(holder, nullptr);
    // The task carries the texture list in its user data, which is what keeps the list owned after
    // the member is gone. Freeing the task by hand does here what the end of the stage does in
    // play.
    EXPECT_NE(holder->userData.pointer, nullptr);
    TaskFree(holder);
}

} // namespace
} // namespace tavikttest
