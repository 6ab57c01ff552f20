// Stage 00 in a clean world: the game's stage load turns stage numbers below
// 2 into the garden, so the test stage is reached through its module row.
// Its start fills hook slots 0 to 4 only where empty and makes its rails and
// particle core; its end clears only the slots that still hold its routines.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/set/SetObject.h"
#include "src/stg00/Stage00.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Particle* ForeignDust(const KwVector*, const KwVector*, float) { return nullptr; }

class Stage00World : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        SetObjectKill();
        TaskFreeAll();
        MemDeferredRelease(1);
        StageHooks = {};
        ModuleHookTable.Clear();
        LandPointLighting = 1;
    }
};

TEST_F(Stage00World, TheModuleRowSelectsTheTestStagesRecord) {
    Stage00Register();
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "stg00"), 1);
    ASSERT_EQ(CurrentModuleRecord, &Stage00Record);
    EXPECT_EQ(std::string(Stage00Record.name, 8), "STG00   ");
    CurrentModuleRecord = nullptr;
    CurrentModuleRow = nullptr;
    ModuleUnregister("stg00");
}

TEST_F(Stage00World, HookSlotsZeroToFourAreFilledOnlyWhereEmptyAndClearedOnlyWhereStillOwn) {
    StageHooks.dust = ForeignDust;
    Stage00Start();
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.dust, ForeignDust) << "a slot held before the start keeps its routine";
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_EQ(StageHooks.gemPiece, GemSpawnHook);
    EXPECT_EQ(StageHooks.gemFoundSign, GemGetSignSpawn);
    EXPECT_EQ(StageHooks.fireSphere, nullptr) << "slot 10 is not the test stage's";
    EXPECT_NE(PathManagerTask, nullptr) << "the rails";
    EXPECT_NE(ParticleTask, nullptr);
    EXPECT_EQ(ModuleHookTable.msgWindow, &EfMsgWndHook);
    Stage00End();
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    EXPECT_EQ(StageHooks.dust, ForeignDust) << "and keeps it through the end";
    EXPECT_EQ(StageHooks.itemPanel, nullptr);
    EXPECT_EQ(StageHooks.gemPiece, nullptr);
    EXPECT_EQ(StageHooks.gemFoundSign, nullptr);
    EXPECT_EQ(ParticleTask, nullptr);
}

TEST(Stage00Rails, ThreeRailsOfKindOneWithTheirPointsAndLengths) {
    struct Case {
        int points;
        float length;
    };
    const Case cases[] = {{3, 200.0f}, {3, 301.6f}, {59, 2580.0f}};
    for (int i = 0; i < 3; ++i) {
        const PathData* p = Stage00Paths[i];
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(PathKind(p), 1) << i;
        EXPECT_FALSE(PathIsLoop(p)) << i;
        EXPECT_EQ(p->pointCount, cases[i].points) << i;
        EXPECT_FLOAT_EQ(p->totalLength, cases[i].length) << i;
        EXPECT_NE(p->control, nullptr) << i;
        // The segments add up to the rail's length, the last point ending it.
        const auto* points = static_cast<const PathPoint1*>(p->points);
        float sum = 0.0f;
        for (int n = 0; n < p->pointCount; ++n) sum += points[n].length;
        EXPECT_NEAR(sum, p->totalLength, 0.01f) << i;
        EXPECT_FLOAT_EQ(points[p->pointCount - 1].length, 0.0f) << i;
    }
    EXPECT_EQ(Stage00Paths[3], nullptr);
}

} // namespace
