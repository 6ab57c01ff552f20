// The treasure hunters loaded as a stage loads them, on the sample tree and the
// sample data library's test land, and stepped as a stage steps them.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>
#include <cstring>
#include <tuple>

namespace {

using GrumbolsLoadTest = grumbolstest::GrumbolsFixture;

// Rows set the stage, play mode, variant, costume and demo flag before the loader is called,
// because the loaded work already carries the results: links, model kind, costume, upgrade bits,
// display functions and overlay row. A new row has to give the complete set, since its inputs are
// written straight into globals.
TEST_F(GrumbolsLoadTest, EachLoaderMakesItsMemberByPlayModeVariantAndCostume) {
    struct Case {
        const char* what;
        void (*loader)(int);
        std::uint8_t twoPlayer, variant, costume, demo;
        int stage;
        int characterId, modelKind, costumeOut;
        const MotionLinkRow* links;
        std::uint32_t upgradeBits;
        TaskFunc display, shade, late;
        bool deformerA, deformerB, deformerC;
        int overlayState, overlayRow;
    };
    // Several rows differ in one input to show which inputs count. Variant 1 and costume 7 leave
    // Grumbol at kind 4 and costume 0 in one-player play, while in two-player play variant 1 gives
    // kind 15 and costume byte 7 comes out as 3. Zirra's costume 1 in one-player play is the mixed
    // case: the costume reads 0 and the overlay row stays 207, yet deformerC is absent, as it is
    // with the costume in force.
    const Case cases[] = {
        {"Grumbol", grumbols::GrumbolLoad, 0, 0, 0, 0, 3, 4, 4, 0, GrumbolLinks.data(), 0, GrumbolDisplay,
         GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"Grumbol in a demo", grumbols::GrumbolLoad, 0, 0, 0, 1, 3, 4, 4, 0, GrumbolLinks.data(), 0x400,
         GrumbolDisplay, GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"variant flag outside two-player play", grumbols::GrumbolLoad, 0, 1, 7, 0, 3, 4, 4, 0, GrumbolLinks.data(),
         0, GrumbolDisplay, GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"Grumbol, two players, costume byte 7", grumbols::GrumbolLoad, 1, 0, 7, 0, 3, 4, 4, 3, GrumbolLinks.data(),
         0x400, GrumbolDisplay, GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"Grumbol, two players on stage 44", grumbols::GrumbolLoad, 1, 0, 0, 0, 44, 4, 4, 0, GrumbolLinks.data(),
         0x1400, GrumbolDisplay, GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"Ulvai", grumbols::GrumbolLoad, 1, 1, 0, 0, 3, 4, 15, 0, UlvaiLinks.data(), 0x400, UlvaiDisplay,
         GrumbolShadePass, nullptr, true, false, false, 0, 0},
        {"Zirra", grumbols::ZirraLoad, 0, 0, 0, 0, 3, 5, 5, 0, ZirraLinks.data(), 0, ZirraDisplay, ZirraShadePass,
         nullptr, true, true, true, 3, 207},
        {"Zirra, a costume selection in one-player play", grumbols::ZirraLoad, 0, 0, 1, 0, 3, 5, 5, 0,
         ZirraLinks.data(), 0, ZirraDisplay, ZirraShadePass, nullptr, true, true, false, 3, 207},
        {"Zirra, costume 1", grumbols::ZirraLoad, 1, 0, 1, 0, 3, 5, 5, 1, ZirraLinks.data(), 0x2000000, ZirraDisplay,
         ZirraShadePass, nullptr, true, true, false, 3, 209},
        {"Zirra, costume 2", grumbols::ZirraLoad, 1, 0, 2, 0, 44, 5, 5, 2, ZirraLinks.data(), 0xA000000,
         ZirraDisplay, ZirraShadePass, nullptr, false, true, false, 3, 207},
        {"Vorra0", grumbols::ZirraLoad, 1, 1, 0, 0, 3, 5, 16, 0, Vorra0Links.data(), 0x2000000, Vorra0Display,
         GrumbolShadePass, Vorra0LatePass, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tasks of the previous row go first, so its player and hunt cannot satisfy the checks
        // of this one. The mode globals are written only after PlayerSystemInit and before the
        // load.
        TaskFreeAll();
        PlayerSystemInit();
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        TwoPlayerMode = c.twoPlayer;
        CharacterVariant[0] = c.variant;
        CharacterCostume[0] = c.costume;
        DemoMode = c.demo;
        GrumbolsWork* gw = Load(c.loader);
        ASSERT_NE(gw, nullptr);
        EXPECT_EQ(gw->characterId, c.characterId);
        EXPECT_EQ(gw->modelKind, c.modelKind);
        EXPECT_EQ(gw->costume, c.costumeOut);
        EXPECT_EQ(gw->motion.linkTable, c.links);
        EXPECT_EQ(gw->upgradeBits, c.upgradeBits);
        EXPECT_STREQ(task_->name, "GrumbolsTheMoldrin");
        EXPECT_EQ(task_->exec, GrumbolsTheMoldrin);
        EXPECT_EQ(task_->destructor, GrumbolDestruct);
        EXPECT_EQ(task_->display, c.display);
        EXPECT_EQ(task_->displayShade, c.shade);
        EXPECT_EQ(task_->displayLate, c.late);
        EXPECT_EQ(gw->deformerA != nullptr, c.deformerA);
        EXPECT_EQ(gw->deformerB != nullptr, c.deformerB);
        EXPECT_EQ(gw->deformerC != nullptr, c.deformerC);
        EXPECT_EQ(gw->overlayState, c.overlayState);
        EXPECT_EQ(gw->overlayRow, c.overlayRow);
        ASSERT_NE(task_->work->collision, nullptr);
        // The record holds five shapes. The first takes its radius from the physics of the loaded
        // member, so it is compared with that value, while the last has a fixed 30.
        EXPECT_EQ(task_->work->collision->shapeCount, 5);
        EXPECT_FLOAT_EQ(task_->work->collision->shapes[0].a, gw->physics.collisionRadius);
        EXPECT_FLOAT_EQ(task_->work->collision->shapes[4].a, 30.0f);
        EXPECT_NE(gw->modelTextures, nullptr);
        EXPECT_NE(gw->effectTextures, nullptr);
        EXPECT_NE(gw->modelFile, nullptr);
        EXPECT_NE(gw->motionFile, nullptr);
        // Every hunter brings the hunt on a hunting stage.
        EXPECT_NE(CurrentHunt, nullptr);
        // Both modes go back to one-player, non-demo play inside the loop, so the code after the
        // last row also runs with the defaults.
        DemoMode = 0;
        TwoPlayerMode = 0;
    }
    // The hunt lives as a task too: freeing the tasks has to clear CurrentHunt, or the pointer
    // would outlast the manager's work.
    TaskFreeAll();
    EXPECT_EQ(CurrentHunt, nullptr);
}

TEST_F(GrumbolsLoadTest, OnePlayerStage33SecondSlotHasNoUpgrades) {
    PersistentState[10] = 1; // Grumbol's first upgrade is saved
    // Stage 33 and the second slot are needed together to lose the saved upgrade: (33, 1) ends
    // with no bits, while (33, 0) and (5, 1) keep theirs. The hunt depends on the stage alone, so
    // both rows for stage 33 have none.
    for (const auto& [stage, slot, cleared] :
         {std::tuple{33, 1, true}, std::tuple{33, 0, false}, std::tuple{5, 1, false}}) {
        TaskFreeAll();
        PlayerSystemInit();
        SetStageNumber(static_cast<std::uint16_t>(stage));
        GrumbolsWork* gw = Load(grumbols::GrumbolLoad, slot);
        ASSERT_NE(gw, nullptr);
        EXPECT_EQ(gw->upgradeBits == 0, cleared) << "stage " << stage << " slot " << slot;
        EXPECT_EQ(CurrentHunt != nullptr, stage != 33); // nor a hunt on stage 33
    }
    // The saved state is a global that the fixture's own SetUp and TearDown do not touch, so the
    // test puts the byte back itself.
    PersistentState[10] = 0;
}

// A load that cannot have its collision record (or its family record) stops:
// the task goes and the slot stays empty.
TEST_F(GrumbolsLoadTest, ALoadWithoutItsRecordsLeavesTheSlotEmpty) {
    // These are static because the allocator entry is a plain function pointer: the lambda below
    // can have no captures and reads what to refuse from here.
    static const char* refusedFile;
    static std::size_t refusedSize;
    // A copy of the real table with one entry replaced, so the other allocator functions go on
    // working during the load.
    AllocatorTable refusing = GameAllocatorTable;
    refusing.allocate = [](std::size_t size, const char* file, int line) -> void* {
        // A block is refused only when both the size and the requesting file match, so the rest of
        // the load gets its memory. The request is expected to be 4 bytes larger than the record;
        // if that surplus changes, nothing is refused and the slot checks below fail.
        if (size == refusedSize + 4 && file && std::strstr(file, refusedFile)) return nullptr;
        return GameAllocatorTable.allocate(size, file, line);
    };
    for (const auto& [file, size] : {std::pair{"c_colli.c", sizeof(CollisionRecord)},
                                     std::pair{"GrumbolsLoad.cpp", sizeof(GrumbolsWork)}}) {
        SCOPED_TRACE(file);
        refusedFile = file;
        refusedSize = size;
        // The diagnostic counter runs on across rows, so the check compares it with the value
        // taken just before this load.
        const unsigned diagnostics = playertest::DiagnosticCount();
        // The refusing table is in place only for the load itself. It is a local, so GameAllocator
        // must point at the real table again before the test returns, and the cleanup below
        // already runs on the real one.
        GameAllocator = &refusing;
        Load(grumbols::ZirraLoad);
        GameAllocator = &GameAllocatorTable;
        EXPECT_EQ(PlayerTasks[0], nullptr);
        EXPECT_EQ(PlayerCharacterWorks[0], nullptr);
        EXPECT_GT(playertest::DiagnosticCount(), diagnostics);
        TaskFreeAll();
        MemDeferredRelease(1);
    }
}

// The task steps the player as a stage does: it falls onto the test land,
// lands and stands there, its body shape follows it and Zirra's overlay motion
// follows the body's rows.
TEST_F(GrumbolsLoadTest, TheTaskStepsThePlayerOntoTheLand) {
    GrumbolConnect();
    EXPECT_EQ(PlayerHooks.loaders[4], grumbols::GrumbolLoad);
    EXPECT_EQ(PlayerHooks.loaders[5], grumbols::ZirraLoad);
    GrumbolsWork* gw = Load(grumbols::ZirraLoad);
    ASSERT_NE(gw, nullptr);
    TaskWork* work = task_->work;
    const float startY = work->position.y;
    // This is the first half of Settle written out, because the overlay row has to be seen at the
    // moment of landing, before the 60 further updates would change it. The limit of 240 updates
    // ends the loop if the player never reaches the land, and the next check then fails.
    for (int i = 0; i < 240 && !(work->flags & 0x3); ++i) Update();
    EXPECT_TRUE(work->flags & 0x3);
    EXPECT_LE(work->position.y, startY);
    // The shape is centred centerHeight above the player's position, with half a unit left for the
    // difference within an update.
    EXPECT_NEAR(work->collision->shapes[0].centre.y, work->position.y + gw->physics.centerHeight, 0.5f);
    // The landing rows play the quick overlay; standing again blends back.
    EXPECT_EQ(gw->overlayRow, 205);
    // The landing action must run out within these 120 updates. Mode 0, row 207 and state 3 are
    // then the stand's values, the same ones Zirra has straight after a load.
    for (int i = 0; i < 120; ++i) Update();
    EXPECT_EQ(work->mode, 0);
    EXPECT_EQ(gw->overlayRow, 207);
    EXPECT_EQ(gw->overlayState, 3);
}

// The node callbacks record where the hands, the head and the feet are drawn,
// for every member; in a blink update nothing is drawn.
TEST_F(GrumbolsLoadTest, ItsDisplayRecordsTheBodyPointsOfTheDrawnNodes) {
    struct Case {
        void (*loader)(int);
        std::uint8_t variant;
    };
    const Case cases[] = {{grumbols::GrumbolLoad, 0}, {grumbols::GrumbolLoad, 1}, {grumbols::ZirraLoad, 0},
                          {grumbols::ZirraLoad, 1}};
    // The variant counts only in two-player play; without this the rows with variant 1 would load
    // the same two members a second time.
    TwoPlayerMode = 1;
    for (const Case& c : cases) {
        TaskFreeAll();
        PlayerSystemInit();
        CharacterVariant[0] = c.variant;
        GrumbolsWork* gw = Load(c.loader);
        ASSERT_NE(gw, nullptr);
        SCOPED_TRACE(testing::Message() << "model kind " << int(gw->modelKind));
        TaskWork* work = task_->work;
        work->position = {30.0f, 4.0f, -7.0f};
        // No update runs in this test, so nothing else brings the body shape to the position just
        // written.
        GrumbolPlaceBodyShape(work, gw);
        // The value 1000 lies far outside the 20-unit window around the player, so a point that
        // the draw does not write fails the checks below instead of passing on an old value.
        for (KwVector& p : gw->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
        task_->display(task_);
        for (int entry : {0, 1, 2, 3, 4, 5, 6}) {
            const KwVector& p = gw->bodyPoints[entry];
            EXPECT_LT(std::fabs(p.x - 30.0f), 20.0f) << "entry " << entry;
            EXPECT_LT(std::fabs(p.y - 4.0f), 20.0f) << "entry " << entry;
            EXPECT_LT(std::fabs(p.z + 7.0f), 20.0f) << "entry " << entry;
        }
        // These entries hold directions, not places: they are checked for unit length and do not
        // depend on where the player stands.
        for (int entry : {11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            EXPECT_NEAR(VecLength(gw->bodyPoints[entry]), 1.0f, 1e-3f) << "entry " << entry;
        }
        for (KwVector& p : gw->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
        // With the timer at 2 the display call falls in a blink update. The points are set to 1000
        // again first, so an unchanged entry 0 shows that the node callbacks did not run.
        work->timer = 2;
        task_->display(task_);
        EXPECT_FLOAT_EQ(gw->bodyPoints[0].x, 1000.0f);
        work->timer = 0;
    }
    TwoPlayerMode = 0;
}

// Vorra0's texture animation patches a word of each animated node's polygon
// list for the draw and puts it back; a list too short for the word is not
// written past its end.
TEST_F(GrumbolsLoadTest, Vorra0TextureAnimationStaysInsideThePolygonList) {
    TwoPlayerMode = 1;
    CharacterVariant[0] = 1;
    GrumbolsWork* gw = Load(grumbols::ZirraLoad);
    ASSERT_NE(gw, nullptr);
    ASSERT_EQ(gw->modelKind, Vorra0Kind);
    KwObject* root = PlayerModelTable[507].model;
    ASSERT_TRUE(root && root->child);
    // The model belongs to the shared model table, so the node's own pointer is kept and put back
    // at the end. Otherwise the table would go on pointing at shortList after this test has
    // returned.
    KwModel* own = static_cast<KwModel*>(root->child->model);
    std::uint16_t words[4] = {0x8001, 0x0002, 0x0003, 0x00FF};
    KwModel shortList{};
    shortList.polygonList = words;
    shortList.polygonWords = 4;
    root->child->model = &shortList;
    std::uint16_t guard[12];
    for (int i = 0; i < 12; ++i) guard[i] = static_cast<std::uint16_t>(0xA000 + i);
    gw->overlayState = 6;
    // The late pass is part of Vorra0's drawing, so both passes run before the list is compared
    // with its starting words.
    task_->display(task_);
    task_->displayLate(task_);
    EXPECT_EQ(words[0], 0x8001);
    EXPECT_EQ(words[3], 0x00FF);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(guard[i], 0xA000 + i);
    root->child->model = own;
    TwoPlayerMode = 0;
}

} // namespace
