// Stage 30's module: the object list, the block map's colours, the draw
// distance, a start and end with the music, motion slot and fog they set, and
// the land texture lists the start takes from the data library.
#include "tests/stg30/src/stg30_Orbitane/Stage30TestSupport.h"

#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"
#include "tools/land/BlockMapBuild.h"

#include <cstring>
#include <string>

namespace {

using stage30test::Stage30World;

// Checks the stage's fixed tables against expected values, then runs its start and end and looks
// at the globals they change. The table tests read rows directly or pass a small built image
// through the land code. The start and end run twice over: on a bare world, where the stage falls
// back on lists of its own, and with the data library loaded, where the library's lists take their
// place. Globals that a test sets are put back before it ends, because later tests share them.
TEST(Stage30Module, TheObjectListRowsOfTheStagesOwnObjects) {
    // Stops the test on a wrong count, since the cases index rows up to 86.
    ASSERT_EQ(Stage30ObjectList.count, 87u);
    struct Case {
        int row;
        const char* name;
        std::uint8_t workFlags;
        std::uint16_t clip;
        float distance;
    };
    // The last column is a squared distance: 1000000 is a reach of 1000, 6250000 one of 2500. Rows
    // 64 to 86 are all listed, with four samples from the rows before them.
    const Case cases[] = {
        {0, "RING   ", 0x02, 0x0010, 0.0f},         {8, "SAVEPOINT", 0x0e, 0, 0.0f},
        {14, "GOALRING", 0x02, 0x0001, 1210000.0f}, {56, "E YOLM", 0x02, 0x0004, 0.0f},
        {64, "PLIMB THE CAT", 0x02, 0x0004, 640000.0f},
        {65, "GLIND", 0x06, 0x0001, 1000000.0f},    {66, "GLINDRB", 0x02, 0x0001, 1000000.0f},
        {67, "METEO_MOVE", 0x02, 0, 0.0f},          {68, "METEO_SET", 0x02, 0, 0.0f},
        {69, "OBSTAGE", 0x06, 0x0001, 1000000.0f},  {70, "GLIND_B", 0x06, 0x0001, 1000000.0f},
        {71, "STROCKET", 0x06, 0, 0.0f},            {72, "SIGNEND", 0x02, 0x0001, 1000000.0f},
        {73, "OBSTAGE_FAR", 0x06, 0x0001, 6250000.0f}, {74, "RINGKAZ", 0x02, 0x0001, 2250000.0f},
        {75, "ARROW", 0x02, 0x0001, 360000.0f},     {76, "BURST", 0x02, 0x0001, 9000000.0f},
        {77, "SIGNENDE", 0x02, 0x0001, 640000.0f},  {78, "LIGHTBAR", 0x02, 0x0001, 640000.0f},
        {79, "METEO_MOVE_FAR", 0x02, 0x0001, 6250000.0f}, {80, "METEO_SET_FAR", 0x02, 0x0001, 6250000.0f},
        {81, "SIGNSHIP", 0x02, 0x0001, 1000000.0f}, {82, "SIGNTRICK", 0x02, 0x0001, 1000000.0f},
        {83, "PIC", 0x03, 0, 0.0f},                 {84, "E OV", 0x02, 0x0004, 0.0f},
        {85, "SE_TUNNEL", 0x02, 0, 0.0f},           {86, "E ZUVEK", 0x02, 0x0004, 0.0f},
    };
    for (const Case& c : cases) {
        const ObjectListRow& row = Stage30ObjectList.rows[c.row];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(row.name, c.name);
        EXPECT_EQ(row.workFlags, c.workFlags);
        EXPECT_EQ(row.clipFlags, c.clip);
        EXPECT_FLOAT_EQ(row.spawnDistSq, c.distance);
        EXPECT_EQ(row.level, 2);
    }
    // The far rows are the near objects with a longer reach.
    EXPECT_EQ(Stage30ObjectList.rows[73].init, Stage30ObjectList.rows[69].init);
    EXPECT_EQ(Stage30ObjectList.rows[79].init, Stage30ObjectList.rows[67].init);
    EXPECT_EQ(Stage30ObjectList.rows[80].init, Stage30ObjectList.rows[68].init);
}

TEST(Stage30Module, EachOfTheEighteenColoursGivesItsBlockBits) {
    std::vector<std::uint32_t> palette;
    // Only the low 24 bits of the colour go into the palette; the top byte of the row is dropped.
    for (const LandColourRow& row : Stage30BlockColours) palette.push_back(row.colour & 0xFFFFFFu);
    // One row of pixels, one column for each colour. The callback returns the column number as the
    // palette index, so pixel i has the colour of row i.
    const auto bytes = landtool::BuildBlockMap(Stage30BlockRows, 1, 8, palette, [](int column, int) { return column; });
    ASSERT_EQ(LandBlockMapFromImage(bytes.data(), bytes.size(), Stage30BlockColours, Stage30BlockRows,
                                    &Stage30BlockOrigin, &Stage30BlockCell),
              1);
    // In the order of the colour rows. The first and the last set every bit; the others pick
    // single blocks out of the mask.
    const std::uint32_t expected[Stage30BlockRows] = {0xffffffffu, 0x00c2u, 0xc180u, 0x2104u, 0x030cu, 0x0208u,
                                                      0x0618u,     0x0c10u, 0x0860u, 0x9840u, 0x0080u, 0x0026u,
                                                      0x0430u,     0x1000u, 0x3000u, 0x6000u, 0x4000u, 0xffffffffu};
    for (int i = 0; i < Stage30BlockRows; ++i) {
        // Aims at the middle of cell i, so rounding cannot land the lookup in a neighbour: cell 1
        // is read at 1.5 cells from the origin. Rows run towards lower z, so half a cell is
        // subtracted there.
        const float x = Stage30BlockOrigin.x + (static_cast<float>(i) + 0.5f) * Stage30BlockCell.x;
        const float z = Stage30BlockOrigin.z - 0.5f * Stage30BlockCell.z;
        EXPECT_EQ(LandBlockLookup(7, x, z), expected[i]) << "colour row " << i;
    }
    // The map was installed for LandBlockLookup to find, so it is freed before another test looks
    // a block up.
    LandBlockMapFree();
}

TEST_F(Stage30World, TheLandReachesFurtherWithOnePlayer) {
    EXPECT_FLOAT_EQ(Stage30DrawDistance(), 4000.0f);
    TwoPlayerMode = 1;
    EXPECT_FLOAT_EQ(Stage30DrawDistance(), 3000.0f);
}

TEST_F(Stage30World, AStartAndEndOnABareWorld) {
    struct Case {
        const char* what;
        bool storyOpening;
        bool slotTaken;
    };
    // The two conditions are tested one at a time. The first case leaves the motion slot free, so
    // it also covers the start filling the slot; the second has no story opening.
    for (const Case c : {Case{"a story opening defers the music", true, false},
                         Case{"a taken motion slot stays its owner's", false, true}}) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop only, so the table entry that points to it has to be
        // cleared before the pass ends.
        KwMotion own = {nullptr, 5, 0, 0};
        PlayerMotionTable[Stage30MotionSlot] = {Stage30MotionSlot, static_cast<std::uint16_t>(c.slotTaken ? 9 : 0),
                                                c.slotTaken ? &own : nullptr};
        // The hook is a plain function pointer and a lambda used as one cannot capture, so the
        // case's value reaches it through a static.
        static bool story = false;
        story = c.storyOpening;
        auto* const savedStory = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return story ? 1 : 0; };
        Stage30Start();
        BgmStoryIntroStageHook = savedStory;
        if (c.storyOpening) {
            EXPECT_STREQ(BgmDeferredName, "o_rbit.adx");
        }
        // A slot that already holds a motion keeps that pointer. A free one gets the stage's own
        // motion, with 62 nodes and 16 frames.
        if (c.slotTaken) {
            EXPECT_EQ(PlayerMotionTable[Stage30MotionSlot].motion, &own);
        } else {
            ASSERT_NE(PlayerMotionTable[Stage30MotionSlot].motion, nullptr);
            EXPECT_EQ(PlayerMotionTable[Stage30MotionSlot].nodeCount, 62);
            EXPECT_EQ(PlayerMotionTable[Stage30MotionSlot].motion->frameCount, 16u);
        }
        ASSERT_NE(Stage30BgTask, nullptr);
        EXPECT_EQ(Stage30BgTask->exec, BgExec);
        // Without a data library the scrolling land's archive still loads into a
        // list of the stage's own, and the land's nameless entry ends the list.
        EXPECT_STREQ(Stage30ObjectArchives()[3].name, "landtx30_uv");
        EXPECT_NE(Stage30ObjectArchives()[3].list, nullptr);
        // Here entry 5 has no list, which makes it the end of the archives. With the library
        // loaded the same entry holds the land's list and the end moves to entry 6.
        EXPECT_EQ(Stage30ObjectArchives()[5].list, nullptr);
        EXPECT_EQ(FogCurrent.a, &Stage30FogA);
        EXPECT_EQ(FogCurrent.b, &Stage30FogB);
        EXPECT_FLOAT_EQ(Stage30NoFog.farZ, 100000.0f);
        EXPECT_FLOAT_EQ(EfCrash3DTuning.damping, 0.99f);
        EXPECT_FLOAT_EQ(EfCrash3DTuning.gravity, 0.038f);
        EXPECT_EQ(EfCrash3DTuning.life, 90);
        EXPECT_FLOAT_EQ(EfCrash3DTuning.spread, 30.0f);
        Stage30End();
        // The end clears the slot only if the start filled it; another owner's motion is still
        // there afterwards.
        EXPECT_EQ(PlayerMotionTable[Stage30MotionSlot].motion, c.slotTaken ? &own : nullptr);
        // No stage end puts the fragments' tuning back: the next stage sets its own.
        EXPECT_EQ(EfCrash3DTuning.life, 90);
        PlayerMotionTable[Stage30MotionSlot] = {Stage30MotionSlot, 0, nullptr};
        Reset();
    }
}

TEST_F(Stage30World, TheStartPutsTheLibrarysLandTextureListsIntoItsArchiveList) {
    // The library is looked for from the working directory, so the test moves to the sample root.
    // The old directory comes back when this object goes out of scope.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    Stage30Start();
    const TexArchivePair* archives = Stage30ObjectArchives();
    // Looked up after the start, to compare the pointers themselves: the archive list must hold
    // the library's own lists and not copies.
    auto* uv = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx30_uv"));
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx30"));
    ASSERT_NE(uv, nullptr);
    ASSERT_NE(land, nullptr);
    EXPECT_STREQ(archives[3].name, "landtx30_uv");
    EXPECT_EQ(archives[3].list, uv) << "the scrolling land's list takes its archive";
    EXPECT_EQ(archives[5].name, nullptr) << "the land's own list is linked, not loaded";
    EXPECT_EQ(archives[5].list, land);
    EXPECT_EQ(archives[6].list, nullptr);
    // An entry is filled in only when its texture is loaded, so this shows the archive was really
    // read into the library's list.
    EXPECT_NE(uv->textures[0].memEntry, nullptr) << "\"ob_glow\" came from \"landtx30_uv\"";
    Stage30End();
    EXPECT_EQ(uv->textures[0].memEntry, nullptr) << "and goes with the stage";
    // Released last, because uv and land point to lists that belong to the library and uv is still
    // read after the stage's end.
    DataDllRelease();
}

TEST(Stage30Module, StageThirtyIsBuiltIn) {
    Stage30Register();
    // The module is asked for in lower case, while its record holds the name in capitals.
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "stg30"), 1);
    ASSERT_NE(CurrentModuleRecord, nullptr);
    // The name field is compared as exactly 8 characters, padded with spaces, so the check does
    // not rely on a closing zero.
    EXPECT_EQ(std::string(CurrentModuleRecord->name, 8), "STG30   ");
    // Both current pointers are cleared before the module is unregistered, so neither is left
    // pointing at a module that is gone.
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    ModuleUnregister("stg30");
}

} // namespace
