// Boss-series times: records, sums and the series screen.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FlowTestSupport.h"

#include "src/score/BossSeries.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "platform/app/AppGlobals.h"
#include "tests/support/DrawRecording.h"

namespace {

// The back-buffer size the series screen lays out for (the application globals).
void BossTestScreen(int width, int height) {
    ::ScreenWidth = static_cast<float>(width);
    ::ScreenHeight = static_cast<float>(height);
}

// Starts each test with an empty record list and no save slot selected, and captures HUD drawing
// in huddraw::DrawLog.
class BossSeriesTest : public ::testing::Test {
protected:
    odytest::DrawRecording recording_;
    void SetUp() override {
        flowtest::ResetFlow();
        BossSeriesBegin(0);
        SaveSlotSelected = -1;
    }
    void TearDown() override {
        TaskFreeAll();
        // The tests take the series task from TaskLevelHeads[0], so no stale head may remain for
        // the next one.
        for (Task*& head : TaskLevelHeads) head = nullptr;
    }
};

// 1:50.40 + 2:20.80 is 3 minutes, 70 seconds and 120 hundredths; carrying gives 4:11.20. Eight
// times 15 minutes is 120, over the two-digit limit, so the whole sum becomes 99:59.99.
TEST_F(BossSeriesTest, SumsCarryAndCap) {
    const BossTime two[2] = {{0, 1, 50, 40}, {0, 2, 20, 80}};
    const BossTime s = BossTimeSum(two, 2);
    EXPECT_EQ(s.minutes, 4u);
    EXPECT_EQ(s.seconds, 11u);
    EXPECT_EQ(s.hundredths, 20u);
    BossTime eight[8];
    for (auto& r : eight) r = {0, 15, 0, 0};
    const BossTime capped = BossTimeSum(eight, 8);
    EXPECT_EQ(capped.minutes, 99u);
    EXPECT_EQ(capped.seconds, 59u);
    EXPECT_EQ(capped.hundredths, 99u);
}

// The stage is stored as a fight id, and the last part of PlayTime, in sixtieths, becomes
// hundredths: 30 gives 50.
TEST_F(BossSeriesTest, RecordsTakeFightIdsAndStopAtEighteen) {
    PlayerCharacter[0] = 1; // dark side
    StageNumber = 19;
    PlayTime = {2, 3, 30};
    BossTimeRecord();
    EXPECT_EQ(BossTimeList.count, 1u);
    EXPECT_EQ(BossTimeList.records[0].id, 11u);
    EXPECT_EQ(BossTimeList.records[0].hundredths, 50u);
    PlayerCharacter[0] = 0;
    StageNumber = 64;
    BossTimeRecord();
    EXPECT_EQ(BossTimeList.records[1].id, 4u);
    // Together with the two above this makes 22 calls; those past 18 leave the count alone.
    for (int i = 0; i < 20; ++i) BossTimeRecord();
    EXPECT_EQ(BossTimeList.count, 18u);
    // Argument 1 starts the count at 8 instead of 0, whatever was recorded before.
    BossSeriesBegin(1);
    EXPECT_EQ(BossTimeList.count, 8u);
}

// Follows two recorded fights through the sum, the best list in the save block, the row-by-row
// reveal, the drawn layout and the closing key press.
TEST_F(BossSeriesTest, SeriesResultSumsStoresTheBestTimeAndEndsOnConfirm) {
    StageNumber = 60;
    PlayTime = {1, 50, 24}; // 1:50:40
    BossTimeRecord();
    PlayTime = {2, 20, 48}; // 2:20:80
    BossTimeRecord();
    // A best list holding slower times (an all-zero list takes no time at all).
    for (auto& e : SaveBlockLive.bossSeries[0].best[0]) {
        // 99:59.99 is slower than the 4:11.20 sum, so the new time must take first place.
        e.minutes = 99;
        e.seconds = 59;
        e.hundredths = 99;
    }
    BossSeriesResultStart(); // story sequence 0 -> group 0
    EXPECT_EQ(BossTimeList.groups[0].minutes, 4u);
    EXPECT_EQ(BossTimeList.groups[0].seconds, 11u);
    EXPECT_EQ(BossTimeList.groups[0].hundredths, 20u);
    EXPECT_EQ(BossTimeList.groups[1].id, 18u);
    EXPECT_EQ(BossTimeList.grand.minutes, 4u);
    EXPECT_EQ(SaveBlockLive.bossSeries[0].grade[0], 1);
    EXPECT_EQ(SaveBlockLive.bossSeries[0].best[0][0].minutes, 4);
    EXPECT_EQ(SaveBlockLive.bossSeries[0].best[0][0].seconds, 11);
    // Stays negative until the list has been revealed, which the loop below uses as its end
    // condition.
    EXPECT_EQ(BossResultHighlight, -1);

    Task* task = TaskLevelHeads[0];
    ASSERT_NE(task, nullptr);
    TaskRunLevels();
    EXPECT_EQ(BossResultRunning, 1u);
    int updates = 0;
    // The limit keeps a reveal that never finishes from hanging the test.
    while (BossResultHighlight < 0 && updates < 2000) {
        TaskRunLevels();
        ++updates;
    }
    // All eight rows are shown although only two fights were recorded.
    EXPECT_EQ(BossResultShown, 8);
    EXPECT_EQ(BossResultHighlight, 0);

    // The list: a name sprite and a time per fight, then the total; times move right on
    // wide screens; the windows are drawn in front.
    for (int wide = 0; wide < 2; ++wide) {
        // The wide pass moves the times from 341 to 436, while the name sprites must stay at 136
        // in both.
        BossTestScreen(wide ? 1280 : 640, wide ? 720 : 480);
        huddraw::DrawLogClear();
        task->displayTop(task);
        std::vector<huddraw::DrawRecord> sprites;
        float firstGlyphRight = 0.0f;
        for (const auto& r : huddraw::DrawLog) {
            if (r.kind == huddraw::DrawKind::Sprite) sprites.push_back(r);
            // Zero means no glyph seen yet, so only the first one is kept.
            if (r.kind == huddraw::DrawKind::Glyph && firstGlyphRight == 0.0f) firstGlyphRight = r.x1;
        }
        // Eight fight names and the total's label.
        ASSERT_EQ(sprites.size(), 9u);
        EXPECT_EQ(sprites[0].texture, 0);
        EXPECT_FLOAT_EQ(sprites[0].x0, 136.0f);
        EXPECT_FLOAT_EQ(sprites[0].y0, 146.0f);
        EXPECT_FLOAT_EQ(sprites[1].y0, 166.0f);
        EXPECT_EQ(sprites[8].texture, 20);
        // Rows are 20 apart, so the eighth is at 146 + 7 x 20 = 286, and the total stands 50 below
        // it at 336.
        EXPECT_FLOAT_EQ(sprites[8].y0, 146.0f + 140.0f + 50.0f);
        // Minutes are the first number: two glyphs of 22.4 centred on x (plus the HUD offset).
        EXPECT_NEAR(firstGlyphRight, HudOffsetX + (wide ? 436.0f : 341.0f) + 22.4f * 1.5f, 1e-3f);
    }
    BossTestScreen(640, 480);
    int deepWindows = 0;
    for (int i = 0; i < 8; ++i) TaskRunLevels(); // the windows open fully
    huddraw::DrawLogClear();
    TaskDisplayAll();
    // The depth separates the two windows sought here from others in the log.
    for (const auto& r : huddraw::DrawLog) deepWindows += r.kind == huddraw::DrawKind::Window && r.z == 0.9f;
    EXPECT_EQ(deepWindows, 2);
    // Held over both updates and cleared by hand afterwards, since the value is a global that
    // would carry into later tests.
    MenuPressed[0] = 0x04;
    TaskRunLevels();
    TaskRunLevels();
    MenuPressed[0] = 0;
    EXPECT_EQ(BossResultRunning, 0u);
}

} // namespace
