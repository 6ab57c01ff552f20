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

TEST_F(Stage42World, StageMotionsFillOnlyEmptySlotsAndReleaseOnlyTheirOwn) {
    KwMotion stageMotion = {nullptr, 10, 0, 0};
    KwMotion ownMotion = {nullptr, 20, 0, 0};
    const int freeSlot = PlayerMotionSlots - 2, takenSlot = PlayerMotionSlots - 1;
    PlayerMotionTable[freeSlot] = {static_cast<std::uint16_t>(freeSlot), 0, nullptr};
    PlayerMotionTable[takenSlot] = {static_cast<std::uint16_t>(takenSlot), 3, &ownMotion};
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
    PlayerMotionTable[takenSlot] = {static_cast<std::uint16_t>(takenSlot), 0, nullptr};
}

TEST_F(Stage42World, AStageWithoutItsLandTableRunsWithoutLand) {
    EXPECT_EQ(StageLandStart(42, 20000.0f, false), 0);
    EXPECT_EQ(LandManagerTask, nullptr);
}

TEST_F(Stage42World, TheModuleHooksOpenTheMessageWindowAndTheTrails) {
    ModuleHookTable[7] = [](std::intptr_t v) { return v; };
    StageModuleHooksFill();
    for (int i = 4; i < 14; ++i) EXPECT_EQ(ModuleHookTable[i], nullptr) << i;
    EXPECT_EQ(ModuleHookTable.msgWindow, &EfMsgWndHook) << "the window opener with EfMsgWnd0Create's arguments";
    // The trail slots make, draw and free a trail of their own.
    ASSERT_NE(ModuleHookTable.trailAlloc, nullptr);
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
    Stage42Register();
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "stg42"), 1);
    ASSERT_NE(CurrentModuleRecord, nullptr);
    EXPECT_EQ(std::string(CurrentModuleRecord->name, 8), "STG42   ");
    EXPECT_EQ(CurrentModuleRecord->kind, 0u);
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    ModuleUnregister("stg42");
}

} // namespace
