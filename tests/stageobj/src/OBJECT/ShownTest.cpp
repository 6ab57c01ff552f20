// What the item panel and the save point show on the screen, and the drive
// items a defeated enemy drops.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/Camera/Camera.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "tests/support/DrawRecording.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Runs the item panel, a save point and a dropped drive item, then checks what they drew or gave.
// Drawing is checked through a log that set-up switches on, whose entries carry a name, a position
// and a value. The log keeps growing until it is cleared, so a check that nothing was drawn has to
// clear it first. The screen count and current screen are globals that decide whether a panel
// draws, so each test starts from a single screen.
class ShownTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        CameraScreenCount = 1;
        CameraCurrentScreen = 0;
        dressdraw::DrawLogRecord(true);
    }
    void TearDown() override {
        dressdraw::DrawLogRecord(false);
        ResetWorld();
    }
};

TEST_F(ShownTest, PanelIconsOnTheirPlayersScreen) {
    ItemPanelAdd(0, 3);
    ItemPanelAdd(0, 8);
    for (int i = 0; i < 20; ++i) TaskRunLevel(3);
    ItemPanelDisplay(ItemPanelTasks[0]);
    const auto icons = dressdraw::DrawsOf("item.icon");
    ASSERT_EQ(icons.size(), 2u);
    // Centred on (360, 370) and (280, 370) with side 64, moved away from the
    // centre by the display's width beyond 4:3.
    const float wide = dressdraw::AspectK() - 1.0f;
    // Each icon stands 40 from the middle line at 320, and that distance grows by 40 * wide. At
    // 4:3 wide is 0, which leaves 360 and 280.
    EXPECT_FLOAT_EQ((icons[0].x0 + icons[0].x1) / 2.0f, 360.0f + 40.0f * wide);
    EXPECT_FLOAT_EQ((icons[1].x0 + icons[1].x1) / 2.0f, 280.0f - 40.0f * wide);
    EXPECT_FLOAT_EQ(icons[0].y0, 370.0f - 32.0f);
    EXPECT_EQ(icons[0].value, 3);
    EXPECT_EQ(icons[1].value, 8);
    // Not on the other player's screen.
    dressdraw::DrawLogClear();
    // Panel 0 is now displayed while the second of two screens is current.
    CameraCurrentScreen = 1;
    CameraScreenCount = 2;
    ItemPanelDisplay(ItemPanelTasks[0]);
    EXPECT_TRUE(dressdraw::DrawsOf("item.icon").empty());
}

TEST_F(ShownTest, SavePointShowsTheTimeOfPassing) {
    Task* gate = Place(SavePointExec, {0, 0, 0});
    Task* player = Player(0, {0, 6, 1}, false);
    ASSERT_TRUE(gate && player);
    PlayTime = {2, 34, 0};
    for (int i = 0; i < 5 && gate->work->mode != 2; ++i) Frame();
    ASSERT_EQ(gate->work->mode, 2);
    SavePointTimeDisplay(gate);
    const auto minutes = dressdraw::DrawsOf("savepoint.minutes");
    const auto seconds = dressdraw::DrawsOf("savepoint.seconds");
    ASSERT_EQ(minutes.size(), 1u);
    ASSERT_EQ(seconds.size(), 1u);
    EXPECT_EQ(minutes[0].value, 2);
    EXPECT_EQ(seconds[0].value, 34);
    EXPECT_FLOAT_EQ(minutes[0].x0, 640.0f - 135.0f);
    // Blinking: nothing shown 10 frames after the pass.
    dressdraw::DrawLogClear();
    // The countdown is written instead of run: 300 less the ten frames gives 290.
    SavePointRecordOf(gate)->displayTimer[0] = 290;
    SavePointTimeDisplay(gate);
    EXPECT_TRUE(dressdraw::DrawsOf("savepoint.").empty());
}

TEST_F(ShownTest, DriveItemIsCollectedOnceAfterItRises) {
    Task* player = Player(0, {0, 500, 0}, false);
    const KwVector at = {0, 0, 0};
    Task* drive = VorraDriveCreate(&at);
    ASSERT_TRUE(player && drive);
    // ResetWorld() does not assign this record itself; a leftover count could satisfy the check
    // below.
    ExtraRecords[0] = {};
    bool touchedRising = false;
    // Once exec is TaskFree the next frame would end the task, so the loop stops while drive can
    // still be read.
    for (int i = 0; i < 80 && drive->exec != TaskFree; ++i) {
        player->work->position = drive->work->position;
        // The body sphere is centred 1 above the player's position, so this puts it right on the
        // item in each frame and only the item's own state can refuse the contact.
        player->work->position.y -= 1.0f;
        if (drive->work->scale.y > 0.0f && Score) touchedRising = true;
        Frame();
    }
    EXPECT_FALSE(touchedRising) << "not collected while it still rises";
    EXPECT_EQ(drive->exec, TaskFree) << "shrunk away";
    EXPECT_EQ(Score, 10u) << "ten points, once";
    ASSERT_GE(ExtraRecords[0].count, 1u);
    const std::int32_t icon = ExtraRecords[0].entries[10].value;
    EXPECT_GE(icon, 21);
    EXPECT_LE(icon, 24);
}

} // namespace
