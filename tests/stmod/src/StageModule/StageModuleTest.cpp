// The shared steps of the stage starts and ends.
#include "src/stg42_tavikvsnoctel2/Stage42.h"
#include "src/StageModule/StageModule.h"
#include "src/OBJECT/Trail.h"
#include "src/Text/MsgWindow.h"

#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

namespace {

using stage42test::Stage42World;

// Registering never replaces a motion already in the table, and releasing clears a slot only if it
// holds the row's own motion. A stage can therefore end without removing what others put there.
TEST_F(Stage42World, StageMotionsFillOnlyEmptySlotsAndReleaseOnlyTheirOwn) {
    KwMotion stageMotion = {nullptr, 10, 0, 0};
    KwMotion ownMotion = {nullptr, 20, 0, 0};
    const int freeSlot = PlayerMotionSlots - 2, takenSlot = PlayerMotionSlots - 1;
    PlayerMotionTable[freeSlot] = {static_cast<std::uint16_t>(freeSlot), 0, nullptr};
    PlayerMotionTable[takenSlot] = {static_cast<std::uint16_t>(takenSlot), 3, &ownMotion};
    // The four rows cover an empty slot, a taken slot, an index one past the end of the table, and
    // the -1 that closes the list.
    const StageMotionRow rows[] = {{static_cast<std::int16_t>(freeSlot), 7, &stageMotion},
                                   {static_cast<std::int16_t>(takenSlot), 7, &stageMotion},
                                   {PlayerMotionSlots, 1, &stageMotion},  // outside: refused
                                   {-1, 0, nullptr}};
    StageMotionsRegister(rows);
    EXPECT_EQ(PlayerMotionTable[freeSlot].motion, &stageMotion);
    EXPECT_EQ(PlayerMotionTable[freeSlot].nodeCount, 7);
    EXPECT_EQ(PlayerMotionTable[takenSlot].motion, &ownMotion);
    StageMotionsRelease(rows);
    EXPECT_EQ(PlayerMotionTable[freeSlot].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[takenSlot].motion, &ownMotion);
    // ownMotion lives on this test's stack, so the slot must be emptied before the test returns.
    PlayerMotionTable[takenSlot] = {static_cast<std::uint16_t>(takenSlot), 0, nullptr};
}

TEST_F(Stage42World, AStageWithoutItsLandTableRunsWithoutLand) {
    // A missing land table is reported as 0, and no manager task is left behind.
    EXPECT_EQ(StageLandStart(42, 20000.0f, false), 0);
    EXPECT_EQ(LandManagerTask, nullptr);
}

TEST_F(Stage42World, TheModuleHooksOpenTheMessageWindowAndTheTrails) {
    // A leftover hook is planted in slot 7 to show that the fill also clears slots 4 to 13, not
    // just sets its own.
    ModuleHookTable[7] = [](std::intptr_t v) { return v; };
    StageModuleHooksFill();
    for (int i = 4; i < 14; ++i) EXPECT_EQ(ModuleHookTable[i], nullptr) << i;
    EXPECT_EQ(ModuleHookTable.msgWindow, &EfMsgWndHook) << "the window opener with EfMsgWnd0Create's arguments";
    // The trail slots make, draw and free a trail of their own.
    ASSERT_NE(ModuleHookTable.trailAlloc, nullptr);
    // The trail is made with 8 points to match the first field of the style, and it is drawn once
    // before being freed through the same table.
    ComObjTrail* trail = ModuleHookTable.trailAlloc(8);
    ASSERT_NE(trail, nullptr);
    const ComObjTrailStyle style = {8, 0.3f, 0.03f, 0xFFFFFFFFu, 0x00FFFFFFu, nullptr, 0};
    const KwVector head = {1.0f, 2.0f, 3.0f};
    ModuleHookTable.trailDraw(&style, trail, &head);
    ModuleHookTable.trailFree(&style, trail);
    ModuleHookTable.Clear();
    EXPECT_TRUE(ModuleHookTable.Empty());
}

TEST(StageModuleList, StageFortyTwoIsBuiltIn) {
    // The load finds the stage by its name, so the registration has to come first.
    Stage42Register();
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "stg42"), 1);
    ASSERT_NE(CurrentModuleRecord, nullptr);
    // The name is a fixed field of eight characters padded with blanks, so the length is given
    // rather than relying on a terminator.
    EXPECT_EQ(std::string(CurrentModuleRecord->name, 8), "STG42   ");
    EXPECT_EQ(CurrentModuleRecord->kind, 0u);
    // The current record and row are cleared before the stage is unregistered, so neither still
    // refers to it afterwards.
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    ModuleUnregister("stg42");
}

} // namespace

namespace {

// Lists in fixed entries with empty ones before them are closed up, so the
// archive load links every one by name (the load reads a group up to its
// first empty entry).
TEST(StageTexGroup, ListsAfterEmptyEntriesAreClosedUpAndLinked) {
    // The entries 0x10 and 0x20 are made-up addresses that serve as distinct marks; the test only
    // compares them.
    KwTexName archiveNames[2] = {{"a_pic", 7, reinterpret_cast<KwTexMemEntry*>(0x10)},
                                 {"b_pic", 9, reinterpret_cast<KwTexMemEntry*>(0x20)}};
    TexList archive = {{archiveNames, 2}};
    KwTexName aNames[1] = {{"a_pic", 0, nullptr}}, bNames[1] = {{"b_pic", 0, nullptr}};
    TexList a = {{aNames, 1}}, b = {{bNames, 1}};
    // With a at index 2 and b at 4, a load that stops at the first empty entry would see neither.
    // Closing moves them to 0 and 1, keeps their order and leaves the rest null.
    TexList* group[6] = {nullptr, nullptr, &a, nullptr, &b, nullptr};
    StageTexGroupClose(group);
    EXPECT_EQ(group[0], &a);
    EXPECT_EQ(group[1], &b);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(group[i], nullptr) << i;
    TexList* const* groups[] = {group, nullptr};
    const TexArchivePair pairs[] = {{nullptr, &archive}, {nullptr, nullptr}};
    TexArchiveListLoad(pairs, groups);
    EXPECT_EQ(aNames[0].memEntry, archiveNames[0].memEntry);
    EXPECT_EQ(bNames[0].memEntry, archiveNames[1].memEntry);
    // Linking copies the attributes as well as the entry: b's go from 0 to the archive's 9.
    EXPECT_EQ(bNames[0].attributes, 9u);
    TexList* none[3] = {};
    StageTexGroupClose(none);
    EXPECT_EQ(none[0], nullptr);
    // A null group is accepted even with a count of 4, so the pointer is checked before any entry
    // is read.
    StageTexGroupClose(nullptr, 4);
}

} // namespace
