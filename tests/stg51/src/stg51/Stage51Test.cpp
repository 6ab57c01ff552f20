// The starts and ends of stages 12 and 51 in a clean world: the hook slots
// 0, 2, 9 and 10 filled only where empty and cleared only while they still
// hold the stage's routine, the fog switched off by the start's fog byte, the
// background task with each stage's display and pass, and the module hooks.
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg51/Stage51.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/set/SetObject.h"

#include <gtest/gtest.h>

namespace {

void ForeignSplash(const KwVector*, const std::int32_t*, float, float) {}

class ArmorithWorld : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        SetObjectKill();
        TaskFreeAll();
        MemDeferredRelease(1);
        StageHooks = {};
        ModuleHookTable.Clear();
        kwFogSettings().enable = 0;
    }
};

TEST_F(ArmorithWorld, StartsFillOnlyEmptySlotsAndEndsClearOnlyTheirOwn) {
    struct Case {
        const char* stage;
        void (*start)();
        void (*end)();
        TaskFunc display, pass;
    };
    const Case cases[] = {{"12", Stage12Start, Stage12End, ArmorithSkyDisplay, SeaDepthPass},
                          {"51", Stage51Start, Stage51End, PlankorSkyDisplay, PlankorSeaPass}};
    for (const Case& c : cases) {
        Reset();
        StageHooks.splash = ForeignSplash;
        kwFogSettings().enable = 1;
        c.start();
        EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate) << c.stage;
        EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd) << c.stage;
        EXPECT_EQ(StageHooks.fireSphere, BombFireSphereDraw) << c.stage;
        EXPECT_EQ(StageHooks.splash, ForeignSplash) << c.stage << ": slot 9 was held before the start";
        EXPECT_EQ(kwFogSettings().enable, 0) << c.stage << ": the fog byte 0";
        ASSERT_NE(CurrentStageState.background, nullptr) << c.stage;
        EXPECT_EQ(CurrentStageState.background->exec, ArmorithBgExec) << c.stage;
        EXPECT_EQ(CurrentStageState.background->display, c.display) << c.stage;
        EXPECT_EQ(CurrentStageState.background->displaySorted, c.pass) << c.stage;
        EXPECT_EQ(ModuleHookTable.msgWindow, &EfMsgWndHook) << c.stage;
        c.end();
        EXPECT_EQ(StageHooks.scatterRings, nullptr) << c.stage;
        EXPECT_EQ(StageHooks.itemPanel, nullptr) << c.stage;
        EXPECT_EQ(StageHooks.fireSphere, nullptr) << c.stage;
        EXPECT_EQ(StageHooks.splash, ForeignSplash) << c.stage << ": kept through the end";
        EXPECT_EQ(kwFogSettings().enable, 0) << c.stage;
    }
}

} // namespace
