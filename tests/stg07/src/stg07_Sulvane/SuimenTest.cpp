// The water: the height query against the surface boxes, the level choice by
// the switches, the rebuild of pieces and lift, the end-of-change sound, the
// hook the bubbles read, and a full land list.
#include "tests/stg07/src/stg07_Sulvane/Stage07TestSupport.h"

#include "src/sound/SeSlot.h"

namespace {

using stage07test::ChildCount;

struct HeightCase {
    int level;
    float x, z;
    float expected;
};

TEST(SuimenHeight, FirstRowOfTheLevelWhoseBoxStrictlyHoldsThePoint) {
    const HeightCase cases[] = {
        {0, 0.0f, 0.0f, 120.0f},                  // the big basin
        {0, 269.9f, 0.0f, 120.0f},                // just inside its edge
        {0, 270.0f, 0.0f, SuimenNoWater},         // the edge of row 1 and of row 2
        {0, 270.1f, 0.0f, 120.0f},                // just inside row 2
        {0, -270.0f, 0.0f, SuimenNoWater},        // on the edge of row 1 and nowhere else
        {0, -550.0f, -140.0f, 120.007f},          // row 4
        {0, 218.67f, -278.5f, -87.2461f},         // row 5, down in the side gallery
        {0, 380.0f, -315.0f, 120.0f},             // inside rows 2 and 6: the first row wins
        {0, 1000.0f, 1000.0f, SuimenNoWater},     // outside everything
        {1, 270.0f, -270.0f, -90.0f},             // row 7
        {1, 325.0f, -550.0f, -93.8752f},          // row 8
        {1, -550.0f, -140.0f, -90.0008f},         // row 10
        {2, 0.0f, 0.0f, -248.0f},                 // row 11
        {2, 325.0f, -314.0f, -248.1363f},         // row 15 (row 12 ends at z -540)
        {2, 145.5f, 545.0f, -248.0f},             // row 14
        {2, 325.0f, -540.0f, SuimenNoWater},      // row 12's edge, between rows 12 and 15
    };
    for (const HeightCase& c : cases) {
        SuimenLevel = c.level;
        const KwVector at = {c.x, 12345.0f, c.z};  // y is never looked at
        EXPECT_FLOAT_EQ(SuimenGetHeight(&at), c.expected) << "level " << c.level << " at " << c.x << ", " << c.z;
    }
    SuimenLevel = 0;
    EXPECT_EQ(SuimenGetHeight(nullptr), SuimenNoWater);
}

TEST(SuimenHeight, PieceBoxesComeFromTheSurfaceModels) {
    const SuimenPieceRow* rows = SuimenTable();
    const SuimenBox b2 = SuimenPieceBox(rows[2].object);
    EXPECT_FLOAT_EQ(b2.x, 335.0f);
    EXPECT_FLOAT_EQ(b2.y, 120.0f);
    EXPECT_FLOAT_EQ(b2.z, -367.5f);
    EXPECT_FLOAT_EQ(b2.halfX, 65.0f);
    EXPECT_FLOAT_EQ(b2.halfZ, 392.5f);
    int perLevel[3] = {};
    for (int i = 0; i < SuimenRowCount; ++i) ++perLevel[rows[i].level];
    EXPECT_EQ(perLevel[0], 7);
    EXPECT_EQ(perLevel[1], 4);
    EXPECT_EQ(perLevel[2], 5);
    EXPECT_EQ(rows[10].kind, 1);
    EXPECT_EQ(rows[11].kind, 1);
}

class SuimenManagerRun : public stage07test::Stage07World {
protected:
    Task* manager = nullptr;
    void SetUp() override {
        Stage07World::SetUp();
        ASSERT_NE(stage07test::Player(0, {0.0f, 200.0f, 0.0f}), nullptr);
        manager = SuimenManagerCreate();
        ASSERT_NE(manager, nullptr);
        // The start-up counts four frames before the manager runs.
        for (int i = 0; i < 4; ++i) manager->exec(manager);
        ASSERT_EQ(manager->exec, SuimenLevelExec);
    }
    // One frame of the manager and its children.
    void Frame() {
        ++ClockFrameCount;
        manager->exec(manager);
        TaskRunChildren(manager);
    }
    int Pieces() { return ChildCount(manager) - 1; }
};

TEST_F(SuimenManagerRun, OnlyOneManagerAndTheHookHoldsTheQueryUntilItGoes) {
    EXPECT_EQ(SuimenManagerCreate(), nullptr);
    EXPECT_EQ(WaterHeightHook, SuimenGetHeight);
    TaskFree(manager);
    EXPECT_EQ(WaterHeightHook, nullptr);
    EXPECT_EQ(SuimenManagerTask, nullptr);
}

TEST_F(SuimenManagerRun, TheHookAnotherStageFilledIsLeftAlone) {
    TaskFree(manager);
    auto other = [](const KwVector*) { return 5.0f; };
    WaterHeightHook = other;
    manager = SuimenManagerCreate();
    for (int i = 0; i < 4; ++i) manager->exec(manager);
    EXPECT_EQ(WaterHeightHook, +other);
    TaskFree(manager);
    EXPECT_EQ(WaterHeightHook, +other);
    WaterHeightHook = nullptr;
}

TEST_F(SuimenManagerRun, EachLevelBuildsItsPiecesAndTheLift) {
    Frame();
    EXPECT_EQ(Pieces(), 7);
    Task* lift = manager->child;
    EXPECT_FLOAT_EQ(lift->work->position.y, -24.53f);
    EXPECT_EQ(lift->work->rotation[1], 0x4000);
    EXPECT_EQ(lift->work->subMode, 1);
    // Switch 3 lowers the water to level 2: everything marked, then rebuilt.
    SwitchTable[3] |= 1u;
    Frame();
    EXPECT_EQ(SuimenLevel, 2);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Pieces(), 5);
    EXPECT_FLOAT_EQ(manager->child->work->position.y, -234.53f);
    for (Task* c = manager->child->next; c != manager->child; c = c->next) EXPECT_TRUE(SuimenPieceIsLand(c));
}

TEST_F(SuimenManagerRun, TheHighestOtherSwitchWinsAndTheOthersShowOff) {
    Frame();
    SwitchTable[2] |= 1u;
    SwitchTable[3] |= 1u;
    Frame();
    EXPECT_EQ(SuimenLevel, 2);
    EXPECT_EQ(SwitchTable[1] & 3u, 2u);
    EXPECT_EQ(SwitchTable[2] & 3u, 2u);
    EXPECT_EQ(SwitchTable[3] & 3u, 3u);
    // Pressing the current level's switch changes nothing.
    SwitchTable[3] |= 1u;
    Frame();
    EXPECT_EQ(SuimenLevel, 2);
}

TEST_F(SuimenManagerRun, TheEndSoundComesOnceAHundredFramesAfterTheLastChange) {
    Frame();
    SwitchTable[2] |= 1u;
    Frame();
    EXPECT_EQ(SuimenChangeCountdown(manager), 100);
    for (int i = 0; i < 40; ++i) Frame();
    SwitchTable[1] |= 1u;  // back up before the sound: the countdown starts again
    Frame();
    EXPECT_EQ(SuimenLevel, 0);
    EXPECT_EQ(SuimenChangeCountdown(manager), 100);
    for (int i = 0; i < 99; ++i) Frame();
    EXPECT_EQ(SuimenChangeCountdown(manager), 1);
    Frame();
    EXPECT_EQ(SuimenChangeCountdown(manager), 0);
    Frame();
    EXPECT_EQ(SuimenChangeCountdown(manager), 0);
}

TEST_F(SuimenManagerRun, ARestartStartsAtTheTopLevelAgain) {
    Frame();
    SwitchTable[3] |= 1u;
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(SuimenLevel, 2);
    std::memset(SwitchTable, 0, sizeof SwitchTable);
    ClockFrameCount = 0;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(SuimenLevel, 0);
    EXPECT_EQ(SuimenAppliedLevel(manager), 0);
    EXPECT_EQ(manager->child, nullptr);  // nothing is built before frame 5
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Pieces(), 7);
}

TEST_F(SuimenManagerRun, AFullLandListLeavesThePieceDrawnThenSolidOnceThereIsRoom) {
    const std::int16_t before = DynamicLandCount;
    DynamicLandCount = DynamicLandMax;
    Frame();
    Task* piece = manager->child->next;
    EXPECT_FALSE(SuimenPieceIsLand(piece));
    EXPECT_NE(piece->displaySorted, nullptr);
    Frame();
    EXPECT_FALSE(SuimenPieceIsLand(piece));
    DynamicLandCount = before;
    Frame();
    EXPECT_TRUE(SuimenPieceIsLand(piece));
}

} // namespace
