// Stage 39 without a stage: the first screen's land blocks by camera place,
// the rows of its object list that differ from the plain ones, and its
// sound rows on the two sheets; in a clean world, its start and end with one
// player and a hook slot held by someone else.
#include "src/stg39/Stage39.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/ShakeLane.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// At z below 100 the x does not matter; from z 100 on, x 100 divides the other two masks. Each
// mask is three neighbouring bits, and bit 3 is in all of them, so that block stays shown across
// both lines.
TEST(Stage39, TheFirstScreensBlocksFollowTheLinesZ100AndX100) {
    struct Case {
        float x, z;
        std::uint32_t mask;
    };
    const Case cases[] = {{500.0f, 99.9f, 0xEu},   {-500.0f, -800.0f, 0xEu}, {99.9f, 100.0f, 0x1Cu},
                          {-900.0f, 900.0f, 0x1Cu}, {100.0f, 100.0f, 0x38u}, {800.0f, 400.0f, 0x38u}};
    for (const Case& c : cases) EXPECT_EQ(Stage39BlockMask(c.x, c.z), c.mask) << c.x << " " << c.z;
}

TEST(Stage39, ObjectRowsKeepTheirWorkClipAndDistance) {
    struct Case {
        int row;
        const char* name;
        std::uint8_t work;
        std::uint16_t clip;
        float distance;
    };
    // Distances are squares: 640000 is 800, 810000 is 900 and 1000000 is 1000 units. In these rows
    // a distance comes with clip 0x1 or 0x4, and 0x0 or 0x2 comes with none. Trailing spaces in
    // the names count, as the strings are compared exactly.
    const Case cases[] = {
        {0, "RING", 2, 0x0, 0.0f},          {6, "BIGJUMP", 6, 0x0, 0.0f},
        {12, "ITEMBOXBAL GEN", 2, 0x0, 0.0f}, {19, "ROCKET   ", 6, 0x0, 0.0f},
        {28, "MODMOD ", 2, 0x0, 0.0f},       {30, "STOPLOCKON", 2, 0x1, 640000.0f},
        {31, "EFLENSF0", 2, 0x2, 0.0f},      {34, "PLIMB THE CAT", 2, 0x4, 640000.0f},
        {35, "HAMMER", 14, 0x1, 1000000.0f}, {36, "HAMMER3", 15, 0x1, 1000000.0f},
        {38, "SCOL", 2, 0x2, 0.0f},          {40, "SLANE2", 6, 0x1, 1000000.0f},
        {47, "POLEOBJ", 2, 0x1, 810000.0f},  {50, "GLIGHT2", 2, 0x1, 810000.0f},
    };
    // Stops the test before a shorter list could be read past its end.
    ASSERT_EQ(Stage39ObjectList.count, static_cast<std::uint32_t>(Stage39ObjectRows));
    for (const Case& c : cases) {
        const ObjectListRow& r = Stage39ObjectList.rows[c.row];
        EXPECT_STREQ(r.name, c.name) << c.row;
        EXPECT_EQ(r.workFlags, c.work) << c.name;
        EXPECT_EQ(r.clipFlags, c.clip) << c.name;
        EXPECT_FLOAT_EQ(r.spawnDistSq, c.distance) << c.name;
        EXPECT_EQ(r.level, 2) << c.name;
        EXPECT_NE(r.init, nullptr) << c.name;
    }
}

TEST(Stage39, SoundRowsAreSheetFiveThenSheetSix) {
    ASSERT_EQ(Stage39SeTable.count, 17u);
    for (std::uint32_t i = 0; i < Stage39SeTable.count; ++i) {
        const SeDescriptor& d = Stage39SeTable.rows[i];
        EXPECT_EQ(d.cueSheet, i < 13 ? 5 : 6) << i;
        // The cue number starts again with the second sheet: row 12 is cue 12 of sheet 5, row 13
        // is cue 0 of sheet 6, and row 16 is its cue 3.
        EXPECT_EQ(static_cast<std::uint32_t>(d.cue), i < 13 ? i : i - 13) << i;
    }
}

// Stands for another owner of the hook; the test compares its address, so the empty body is
// enough.
void ForeignFireSphere(float, float) {}

class Stage39World : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Run before and after each test, so neither leftovers from elsewhere nor this test's own
    // stage state carry over. The hooks are emptied after the tasks are freed, which also wipes
    // whatever the freeing wrote to them.
    static void Reset() {
        SetObjectKill();
        TaskFreeAll();
        MemDeferredRelease(1);
        StageHooks = {};
        ModuleHookTable.Clear();
        // Set to 1 so that the 0 expected after the start can come from the start alone.
        LandPointLighting = 1;
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        ShakeLaneLookSet = nullptr;
    }
};

TEST_F(Stage39World, AHeldSlotSurvivesTheStageAndOnePlayerGetsOneSmoke) {
    // Has to be set before the start, which fills free slots and leaves a held one as it is.
    StageHooks.fireSphere = ForeignFireSphere;
    // The single smoke expected below depends on there being no second player.
    ASSERT_EQ(PlayerTasks[1], nullptr);
    Stage39Start();
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_EQ(StageHooks.fireSphere, ForeignFireSphere) << "slot 10 was held before the start";
    EXPECT_EQ(StageHooks.dust, nullptr) << "slot 1 is not the stage's";
    EXPECT_NE(StageMusicTask, nullptr) << "the music task, made first";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->display, Stage39SkyDisplay);
    EXPECT_EQ(LandPointLighting, 0u) << "the land is unlit";
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr);
    EXPECT_EQ(BrokenDownSmokeTasks[1], nullptr) << "one player, one smoke";
    EXPECT_NE(ShakeLaneLookSet, nullptr) << "stage 17's lanes have their looks";
    // The end empties the slots the stage filled itself and passes over the one it found taken. It
    // also drops the lanes' looks, so no pointer to them outlives the stage.
    Stage39End();
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    EXPECT_EQ(StageHooks.itemPanel, nullptr);
    EXPECT_EQ(StageHooks.fireSphere, ForeignFireSphere) << "and through the end";
    EXPECT_EQ(ShakeLaneLookSet, nullptr);
}

} // namespace
