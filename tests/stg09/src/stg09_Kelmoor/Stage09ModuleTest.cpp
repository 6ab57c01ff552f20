// Stage 09's module: its object list, a start and end on the sample tree (a
// character's motion slot and another module's hook slot survive both), the
// fog-off start, the clear-colour hook and its registration.
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"

#include <string>

namespace {

using stage09test::KelmoorWorld;

// Checks the stage's object table, its registration and clear-colour hook, and a full start and
// end. The first two tests need no world; the round trips load the sample data, call Stage09Start
// and Stage09End, and compare global tables before and after. The rule behind them is that the
// stage fills only empty slots and on leaving clears only what it filled. Since those tables are
// global, each test puts back what it changed.
TEST(Stage09Module, TheObjectListRowsOfTheStagesOwnObjects) {
    // Fatal on purpose, because the rows below are indexed up to 98.
    ASSERT_EQ(Stage09ObjectList.count, 99u);
    const struct {
        int row;
        const char* name;
        TaskFunc init;
        std::uint8_t workFlags;
        std::uint16_t clip;
        // Squared, so ranges compare without a square root: 810000 is 900 units, 360000 is 600 and
        // 40000 is 200.
        float distance;
    } cases[] = {
        {17, "ORI", nullptr, 0x02, 0x0001, 810000.0f},   {56, "E YOLM", nullptr, 0x02, 0x0005, 90000.0f},
        {60, "ELV", ObjectKmElv, 0x06, 0x0001, 810000.0f}, {63, "BRIDGE", ObjectKmBridge, 0x06, 0x0001, 360000.0f},
        {67, "MLIFT", ObjectKmLift, 0x06, 0, 0.0f},       {68, "TANK", ObjectKmTank, 0x02, 0, 0.0f},
        {71, "PANEL", ObjectKmPanel, 0x06, 0, 0.0f},      {74, "CAGED", ObjectKmCageD, 0x02, 0, 0.0f},
        {78, "WALL", ObjectKmWall, 0x02, 0, 0.0f},        {85, "E ZUVEK_F", nullptr, 0x02, 0x0005, 360000.0f},
        {90, "E ZUVEK_N", nullptr, 0x02, 0x0005, 40000.0f}, {92, "ROLL", ObjectKmRoll, 0x02, 0, 0.0f},
        {94, "PLIMB THE CAT", nullptr, 0x02, 0x0004, 640000.0f}, {98, "SE", ObjectKmSe, 0x02, 0, 0.0f},
    };
    for (const auto& c : cases) {
        const ObjectListRow& row = Stage09ObjectList.rows[c.row];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(row.name, c.name);
        // A null init in the case table means the function is not compared, not that the row must
        // have none.
        if (c.init) {
            EXPECT_EQ(row.init, c.init);
        }
        EXPECT_EQ(row.workFlags, c.workFlags);
        EXPECT_EQ(row.clipFlags, c.clip);
        EXPECT_FLOAT_EQ(row.spawnDistSq, c.distance);
        EXPECT_EQ(row.level, 2);
    }
}

TEST(Stage09Module, StageNineIsBuiltInAndItsHookForcesTheClearColour) {
    Stage09Register();
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "stg09"), 1);
    ASSERT_EQ(CurrentModuleRecord, &Stage09Record);
    // The name is padded with spaces to eight characters, so the length is given instead of
    // relying on a terminator.
    EXPECT_EQ(std::string(CurrentModuleRecord->name, 8), "STG09   ");
    // No world fixture resets these here, so later tests would otherwise still find stage 9
    // current.
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    // Nothing else switches background clearing on: the hook does it itself.
    kwSetClearColor(0, 0, 0);
    EXPECT_EQ(Stage09Exec(), 0);
    EXPECT_EQ(kwClearColor.red, 37);
    EXPECT_EQ(kwClearColor.green, 13);
    EXPECT_EQ(kwClearColor.blue, 0);
    // The three channels packed with red highest: 37 is 0x25, 13 is 0x0D and blue is 0.
    EXPECT_EQ(kwClearColor.word, 0x250D00u);
    // ... and leaves it off for the callers after it.
    kwSetBackgroundColor(0, 0, 0);
    EXPECT_EQ(kwClearColor.word, 0x250D00u);
    KelmoorClearColour(0);
    EXPECT_EQ(kwClearColor.word, 0u) << "the end's black";
}

class Stage09Round : public KelmoorWorld {};

TEST_F(Stage09Round, AFilledMotionSlotAndAForeignHookSurviveStartAndEndAndFogStartsOff) {
    // Data files are found relative to the working directory, so it points at the sample tree
    // until the test ends.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    KwMotion own = {nullptr, 5, 0, 0};
    PlayerMotionTable[Stage09MotionSlot] = {Stage09MotionSlot, 9, &own};
    // Static so that the lambda needs no capture; only a lambda without captures converts to the
    // plain function pointer the hook slot holds.
    static int foreignCalls = 0;
    void (*const foreign)(float, float) = [](float, float) { ++foreignCalls; };
    StageHooks.fireSphere = foreign;
    // Fog is switched on first so that the start has something to turn off.
    kwFogSettings().enable = 1;
    Stage09Start();
    EXPECT_EQ(kwFogSettings().enable, 0) << "fog off at the start";
    EXPECT_EQ(PlayerMotionTable[Stage09MotionSlot].motion, &own) << "the character's motion stays";
    EXPECT_EQ(StageHooks.fireSphere, foreign) << "a filled slot is left alone";
    // An empty hook slot is filled by the start and cleared by the end, in contrast to fireSphere,
    // which was already taken.
    EXPECT_NE(StageHooks.scatterRings, nullptr);
    EXPECT_NE(LandCurrentTable, nullptr) << "\"objLandTable0009\"";
    EXPECT_TRUE(LandBlocks.present) << "\"KELMOOR.prs\"";
    EXPECT_EQ(LandBlockLookup(0, 0.0f, 0.0f), 0xFFFFFFFFu) << "black: every block";
    Stage09End();
    EXPECT_EQ(PlayerMotionTable[Stage09MotionSlot].motion, &own);
    EXPECT_EQ(StageHooks.fireSphere, foreign) << "not cleared: it is not the stage's";
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    // own is a local variable, so the global table must let go of its address before the test
    // returns.
    PlayerMotionTable[Stage09MotionSlot] = {Stage09MotionSlot, 0, nullptr};
    StageHooks = {};
    DataDllRelease();
}

TEST_F(Stage09Round, AnEmptyMotionSlotIsLentFromStartToEnd) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    // The opposite case: with no character motion in the slot, the start lends the stage's own
    // motion and node count, and the end must take it out again.
    PlayerMotionTable[Stage09MotionSlot] = {Stage09MotionSlot, 0, nullptr};
    Stage09Start();
    ASSERT_NE(PlayerMotionTable[Stage09MotionSlot].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[Stage09MotionSlot].nodeCount, Stage09MotionNodes);
    Stage09End();
    EXPECT_EQ(PlayerMotionTable[Stage09MotionSlot].motion, nullptr);
    StageHooks = {};
    DataDllRelease();
}

} // namespace
