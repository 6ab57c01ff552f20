/*
 * Checks the table that ties stage numbers to named modules, and the way modules are registered,
 * loaded and unloaded. A stage number gives a name, the name finds a row, and loading that row
 * makes its registered record current or runs its own select function. Unloading then ends the
 * module and calls its epilog. The table and the current record are global, so the fixture takes
 * off the rows used here and resets the flow after each test.
 */
#include "tests/support/FlowTestSupport.h"

#include "src/misc/Diagnostic.h"
#include "tests/support/TestStageRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace moduletest {

// The select and epilog callbacks are plain functions, so their calls are counted in globals.
// SetUp does not clear these; a test sets the one it reads to zero first.
int SelectCalls = 0;
int EpilogCalls = 0;
void CountingSelect() { ++SelectCalls; }
void CountingEpilog() { ++EpilogCalls; }

class Modules : public ::testing::Test {
protected:
    void SetUp() override { flowtest::ResetFlow(); }
    void TearDown() override {
        // The whole list is taken off whichever test ran, so unregistering a row that nothing was
        // registered on has to be harmless. A test that registers another row must add it here.
        for (const char* row : {"stg13", "stg00", "cart", "LUMOMAIN", "boss_stompor", "lumo_race", testrows::kStageRow})
            ModuleUnregister(row);
        flowtest::ResetFlow();
    }
};

TEST_F(Modules, TableHoldsTheSeventySevenNamedRows) {
    std::set<std::string> names;
    for (const ModuleTableRow& row : ModuleTable) {
        // Names go into a set, so a name used twice would make the count below fall short of 77.
        names.insert(row.name);
        EXPECT_NE(row.select, nullptr);
        EXPECT_NE(row.epilog, nullptr);
    }
    EXPECT_EQ(names.size(), 77u);
    EXPECT_STREQ(ModuleTable[0].name, "ADVERTISE");
    EXPECT_STREQ(ModuleTable[19].name, "stg00");
    EXPECT_STREQ(ModuleTable[20].name, "stg03");
    EXPECT_STREQ(ModuleTable[76].name, "stg59");
    EXPECT_EQ(names.count("stg01"), 0u);
    EXPECT_EQ(names.count("stg02"), 0u);
}

// Stage 02 has no row in the game's table; its row apart from it takes the
// tests' own stage modules and loads by stage number like any stage's.
TEST_F(Modules, TheRowKeptForTestsLoadsByStageNumber) {
    for (const int stage : {testrows::kStage}) {
        StageNumber = static_cast<std::uint16_t>(stage);
        const unsigned before = RuntimeDiagnosticCount();
        EXPECT_EQ(StageModuleLoad(), 0) << "nothing registered";
        // A load that finds nothing registered returns 0 and adds one diagnostic, rather than
        // failing without a trace.
        EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
        ASSERT_TRUE(ModuleRegister(StageModuleName(stage), &flowtest::TestStage::record, nullptr, CountingEpilog));
        EpilogCalls = 0;
        EXPECT_EQ(StageModuleLoad(), 1);
        EXPECT_EQ(CurrentModuleRecord, &flowtest::TestStage::record);
        ASSERT_NE(CurrentModuleRow, nullptr);
        EXPECT_STREQ(CurrentModuleRow->name, StageModuleName(stage));
        ModuleUnload();
        EXPECT_EQ(EpilogCalls, 1);
    }
}

TEST_F(Modules, StageNumbersTurnIntoModuleNames) {
    struct Case {
        int stage;
        const char* name;
    };
    // Numbers up to 59 give stg with two digits, 60 to 67 have boss names, 70 and 71 share one
    // module and 90 is the garden. Numbers in the gaps, and negative ones, give a null pointer
    // that callers must check.
    const Case cases[] = {{0, "stg00"}, {13, "stg13"}, {59, "stg59"}, {60, "boss_stompor"}, {61, "boss_scorchel"},
                          {62, "boss_mrvk"}, {63, "boss_gloomsby"}, {64, "boss_titanox"}, {65, "boss_last1"},
                          {66, "boss_last2"}, {67, "boss_titanoxE"}, {70, "cart"}, {71, "cart"}, {90, "LUMOMAIN"},
                          {68, nullptr}, {69, nullptr}, {72, nullptr}, {89, nullptr}, {91, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        const char* name = StageModuleName(c.stage);
        if (c.name) {
            ASSERT_NE(name, nullptr) << c.stage;
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr) << c.stage;
        }
    }
}

TEST_F(Modules, ModuleFileNamesKeepTheDExceptForTheGarden) {
    char name[32];
    // The name gets D.REL added, so stg13 becomes stg13D.REL; LUMOMAIN gets .REL alone.
    ModuleFileName(name, sizeof name, "stg13");
    EXPECT_STREQ(name, "stg13D.REL");
    ModuleFileName(name, sizeof name, "LUMOMAIN");
    EXPECT_STREQ(name, "LUMOMAIN.REL");
}

TEST_F(Modules, LoadSelectsTheRegisteredRecordAndUnloadEndsIt) {
    ASSERT_TRUE(ModuleRegister("stg13", &flowtest::TestStage::record, nullptr, CountingEpilog));
    EpilogCalls = 0;
    StageNumber = 13;
    EXPECT_EQ(StageModuleLoad(), 1);
    EXPECT_EQ(CurrentModuleRecord, &flowtest::TestStage::record);
    ModuleUnload();
    // Unloading both runs the module's own end and calls the row's epilog, once each.
    EXPECT_EQ(flowtest::TestStage::ends, 1);
    EXPECT_EQ(EpilogCalls, 1);
    EXPECT_EQ(CurrentModuleRow, nullptr);
    EXPECT_EQ(CurrentModuleRecord, &flowtest::TestStage::record); // unloading keeps the pointer

    // Kart stages share one module; a module with its own select makes no record current.
    ASSERT_TRUE(ModuleRegister("cart", &flowtest::TestStage::record));
    StageNumber = 71;
    EXPECT_EQ(StageModuleLoad(), 1);
    ASSERT_TRUE(ModuleRegister("lumo_race", nullptr, CountingSelect));
    SelectCalls = 0;
    EXPECT_EQ(ModuleLoad(ModuleFixedArea, "lumo_race"), 1);
    EXPECT_EQ(SelectCalls, 1);
    // The stage 71 record was current until this load, so the null shows that it was cleared and
    // not merely left unset.
    EXPECT_EQ(CurrentModuleRecord, nullptr);
}

TEST_F(Modules, MissingModulesAreReportedAndNeverLeaveAStaleRecord) {
    ASSERT_TRUE(ModuleRegister("stg13", &flowtest::TestStage::record));
    StageNumber = 13;
    ASSERT_EQ(StageModuleLoad(), 1);
    // Counted after the good load, so the two reports expected below come from the two failed
    // loads alone. The first of them must also clear the record stg13 left.
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(ModuleLoad(ModuleFixedArea, "stg60"), 0); // not in the table
    EXPECT_EQ(CurrentModuleRecord, nullptr);
    EXPECT_EQ(ModuleLoad(ModuleFixedArea, "stg14"), 0); // in the table, not built
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
    EXPECT_FALSE(ModuleRegister("no_such_module", &flowtest::TestStage::record));
    // Stage 80 has no module name at all, so this load fails before any row can be looked up.
    StageNumber = 80;
    EXPECT_EQ(StageModuleLoad(), 0);
    EXPECT_EQ(CurrentModuleRecord, nullptr);
}

TEST_F(Modules, DemoStageLoadsItsDemoOrTurnsModeThreeIntoPlayback) {
    ASSERT_TRUE(ModuleRegister("stg00", &flowtest::TestStage::record));
    StageNumber = 0;
    // Loading the stage's module is what settles the mode: 3 goes in and 1, playback, comes out.
    DemoMode = 3;
    StageModuleLoad();
    EXPECT_EQ(DemoMode, 1);
}

TEST_F(Modules, StageModuleEndClearsTheHooks) {
    // Any filled entry will do, as the check is that the table is wholly empty afterwards. A
    // pending chain continuation is dropped by the same call.
    ModuleHookTable[5] = [](std::intptr_t value) { return value; };
    ChainContinue = 1;
    StageModuleEnd();
    EXPECT_TRUE(ModuleHookTable.Empty());
    EXPECT_EQ(ChainContinue, 0);
}

} // namespace moduletest
