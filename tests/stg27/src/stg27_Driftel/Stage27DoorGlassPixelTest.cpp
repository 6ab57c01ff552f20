// On the GL device: a proximity door between the camera and its player shows
// only its see-through panels, blended over what lies behind them; a switch
// door in the same place shows its solid panels.
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/set/SetStatus.h"
#include "src/stg27_Driftel/Shutter.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

#include <gtest/gtest.h>

namespace {

class DoorGlassPixels : public odytest::ObjectPixelTest {
protected:
    void TearDown() override {
        PlayerTaskWorks[0] = nullptr;
        odytest::ObjectPixelTest::TearDown();
    }
};

TEST_F(DoorGlassPixels, TheWallBehindShowsThroughTheProximityDoorOnly) {
    ASSERT_NE(EpTaskCreate(16, nullptr), nullptr);
    // The player stands beyond the door, seen past it from the eye at the origin.
    TaskWork player = {};
    player.position = {0.0f, -30.0f, -160.0f};
    PlayerTaskWorks[0] = &player;
    const struct {
        int kind;
        bool seeThrough;
    } cases[] = {{3, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SetStatus status = {};
        status.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        Task* door = TaskCreateWithWork(2, "SHUTTER", ObjectDfShutter, TaskWithWork);
        ASSERT_NE(door, nullptr);
        door->setStatus = &status;
        // The right panel (80 wide, 60 high) fills the middle of the picture, 80 ahead.
        door->work->position = {-20.0f, -30.0f, -80.0f};
        door->work->rotation[2] = c.kind;
        ObjectDfShutter(door);
        ASSERT_NE(SlideDoorWorkOf(door), nullptr);
        // A blue wall behind the door.
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF0000FFu, 1.0f, 0);
        kwResetMatrixStack();
        door->display(door);
        EpQueueDraw();
        const odytest::Rgba mid = ctx_.Pixel(32, 32);
        if (c.seeThrough) {
            EXPECT_GT(mid[2], mid[0] + 60) << "the wall shows through: " << odytest::PixelText(mid);
            EXPECT_GT(mid[0], 20) << "and the panel tints it: " << odytest::PixelText(mid);
        } else {
            EXPECT_LT(mid[2], mid[0] + 60) << "the solid panel hides the wall: " << odytest::PixelText(mid);
        }
        door->setStatus = nullptr;
        // No world services are connected here to free its collision record with it.
        ColliFree(door);
        TaskFree(door);
    }
}

} // namespace
