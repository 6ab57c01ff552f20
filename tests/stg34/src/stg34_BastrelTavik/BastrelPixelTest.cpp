// A sliding block on a GL device: its poison surface seen in front of it, and
// its glow face lit at the height of a flash.
#include "src/stg34_BastrelTavik/Bastrel.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

namespace {

class BastrelPixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        WorldConnect();  // a freed block's collision records (its own and its poison faces') go with it
        LandBuffersAlloc();
        // The view point keeps placed objects in range.
        CameraTaskWorkPtr = &eye_;
    }
    void TearDown() override {
        ObjectPixelTest::TearDown();
        CameraTaskWorkPtr = nullptr;
        ClockFrameCount = 0;
        LandBuffersFree();
    }
    // A BLOCK at (0, 0, -300), built and drawn once.
    void DrawBlock(std::int32_t rx, std::int32_t rz, const TaskVector& scale) {
        Task* block = TaskCreateWithWork(2, "BLOCK", BlockInit, TaskWithWork | TaskWithExtraWork | TaskWithAuxWork);
        ASSERT_NE(block, nullptr);
        block->work->position = {0.0f, 0.0f, -300.0f};
        block->work->rotation[0] = rx;
        block->work->rotation[2] = rz;
        block->work->scale = scale;
        BlockInit(block);
        ASSERT_EQ(block->exec, BlockExec);
        kwResetMatrixStack();
        block->display(block);
        TaskFree(block);
    }
    TaskWork eye_ = {};
};

TEST_F(BastrelPixels, ThePoisonSurfaceLiesInFrontOfABlockThatRestsBehindIt) {
    // At rest, reversed (odd scale y): the cube waits 80 behind its home, the front face 50 before it.
    ClockFrameCount = 0;
    DrawBlock(0x0001, 0, {0.0f, 1.0f, 100.0f});
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(32, 32), {0x40, 0xE0, 0x40, 0xFF}, 8)) << odytest::PixelText(ctx_.Pixel(32, 32));
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(2, 2), {0, 0, 0, 0xFF}, 6));
}

TEST_F(BastrelPixels, TheGlowFaceFlashesWhiteAtItsHeight) {
    // No poison faces; m 5, w 5 over 30 of travel: a period of 20 frames, full glow on frames 2..7.
    ClockFrameCount = 3;
    DrawBlock(0x0505, 0x1100, {0.0f, 0.0f, 30.0f});
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(32, 32), {0xFF, 0xFF, 0xFF, 0xFF}, 8)) << odytest::PixelText(ctx_.Pixel(32, 32));
    // Between flashes the face is dark and the cube's own side shows.
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    ClockFrameCount = 15;
    DrawBlock(0x0505, 0x1100, {0.0f, 0.0f, 30.0f});
    EXPECT_FALSE(odytest::PixelNear(ctx_.Pixel(32, 32), {0xFF, 0xFF, 0xFF, 0xFF}, 40)) << odytest::PixelText(ctx_.Pixel(32, 32));
}

} // namespace
