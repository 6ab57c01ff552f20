// Stage 09's picture: the gas tank with a broken valve pulsing red on the
// clear colour.
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/set/SetStatus.h"
#include "src/stg09_Kelmoor/Stage09.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class Stage09Pixels : public odytest::ObjectPixelTest {};

bool Near(const odytest::GlTestContext& ctx, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return odytest::PixelNear(ctx.Pixel(x, y), {r, g, b, 0xFF}, 40);
}

TEST_F(Stage09Pixels, TheTankPulsesRedOnTheClearColour) {
    // The draw queue lends the scratch the tint is written into.
    ASSERT_NE(EpTaskCreate(16, nullptr), nullptr);
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
    Task* tank = TaskCreateWithWork(2, "TANK", ObjectKmTank, TaskWithWork);
    ASSERT_NE(tank, nullptr);
    tank->setStatus = &status;
    // The top of the tank (55 to 62 above its base) level with the eye, 80 ahead.
    tank->work->position = {0.0f, -58.5f, -80.0f};
    ObjectKmTank(tank);
    tank->work->subMode = 1;  // valve 0 broken
    for (int i = 0; i < 21; ++i) tank->exec(tank);
    ASSERT_EQ(KelmoorTankTint(tank), 0xFFFF5050u);
    // The stage's hook sets the clear colour the frame's clear hands the device.
    Stage09Exec();
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, kwClearColor.word, 1.0f, 0);
    kwSetClearColor(0, 0, 0);
    kwResetMatrixStack();
    tank->display(tank);
    EXPECT_TRUE(Near(ctx_, 32, 32, 0xFF, 0x50, 0x50)) << "light red: " << odytest::PixelText(ctx_.Pixel(32, 32));
    const odytest::Rgba corner = ctx_.Pixel(2, 2);
    EXPECT_TRUE(std::abs(corner[0] - 0x25) <= 3 && std::abs(corner[1] - 0x0D) <= 3 && corner[2] <= 3)
        << "the clear colour around it: " << odytest::PixelText(corner);
    for (int i = 0; i < 30; ++i) tank->exec(tank);
    ASSERT_EQ(KelmoorTankTint(tank), 0xFF803838u);
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    kwResetMatrixStack();
    tank->display(tank);
    EXPECT_TRUE(Near(ctx_, 32, 32, 0x80, 0x38, 0x38)) << "dark red: " << odytest::PixelText(ctx_.Pixel(32, 32));
    tank->setStatus = nullptr;
    TaskFree(tank);
}

} // namespace
