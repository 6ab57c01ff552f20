// Stage 13's pictures: the sky over the streets, a far piece in front of the
// viewer and a taxi drawn by its display.
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/GameMemory.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

#include "src/OBJECT/Trail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Stage13Pixels : public odytest::ObjectPixelTest {};

bool Near(const odytest::GlTestContext& ctx, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return odytest::PixelNear(ctx.Pixel(x, y), {r, g, b, 0xFF}, 40);
}

TEST_F(Stage13Pixels, TheSkyAFarPieceAndATaxi) {
    // The sky: a lid high over the viewer, drawn around the camera.
    kwResetMatrixStack();
    Stage13BgDisplay(nullptr);
    EXPECT_TRUE(Near(ctx_, 32, 4, 0x60, 0x90, 0xD0)) << odytest::PixelText(ctx_.Pixel(32, 4));
    EXPECT_TRUE(Near(ctx_, 32, 60, 0, 0, 0)) << "nothing below the horizon";

    // The first far piece 400 ahead of the viewer and 100 below the eye.
    kwResetMatrixStack();
    const KwVector& p = Stage13FarPositions[0];
    kwTranslateMatrix(kwGetCurrentMatrix(), -p.x, -100.0f - p.y, -400.0f - p.z);
    Stage13BgSortedDisplay(nullptr);
    EXPECT_TRUE(Near(ctx_, 32, 34, 0x50, 0x60, 0x70)) << odytest::PixelText(ctx_.Pixel(32, 34));

    // A taxi 100 ahead, a little below the eye, seen from its side.
    CarKindRowsBind();
    Task* car = TaskCreateWithWork(2, "car", EmptyFunc, TaskWithWork);
    ASSERT_NE(car, nullptr);
    car->velocityWork = static_cast<VelocityWork*>(MemCalloc(1, sizeof(RoadCarWork), __FILE__, __LINE__));
    car->destructor = RoadCarDestructor;
    car->work->scale.y = 6.0f;
    car->work->position = {-30.0f, -10.0f, -100.0f};
    car->work->rotation[1] = 16384;
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    kwResetMatrixStack();
    RoadCarDisplay(car);
    EXPECT_EQ(RoadCarWorkOf(car)->notDrawn, 0u) << "drawn on the screen";
    EXPECT_TRUE(Near(ctx_, 20, 36, 0xC0, 0x30, 0x30)) << odytest::PixelText(ctx_.Pixel(20, 36));
    TaskFree(car);
}

} // namespace

namespace {

class TruckPixels : public odytest::ObjectPixelTest {};

TEST_F(TruckPixels, TheCabAndItsLitLamps) {
    Task* truck = TaskCreateWithWork(2, "TRUCK", EmptyFunc, TaskWithWork);
    ASSERT_NE(truck, nullptr);
    auto* t = static_cast<TruckWork*>(MemCalloc(1, sizeof(TruckWork), __FILE__, __LINE__));
    truck->userData.pointer = t;
    truck->destructor = ObjectTruckDestructor;
    for (ComObjTrail*& trail : t->trails) trail = ComObjTrailAlloc(15);
    // Facing the viewer 600 ahead, a little below the eye.
    truck->work->position = {0.0f, -80.0f, -600.0f};
    t->height = -10.0f;
    kwResetMatrixStack();
    ObjectTruckDisplay(truck);
    EXPECT_TRUE(Near(ctx_, 32, 34, 0x20, 0x50, 0xB0)) << odytest::PixelText(ctx_.Pixel(32, 34));
    std::vector<std::uint32_t> before;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto p = ctx_.Pixel(x, y);
            before.push_back(static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    kwResetMatrixStack();
    ObjectTruckDisplayLamps(truck);
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto p = ctx_.Pixel(x, y);
            const std::uint32_t now = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            if (now != before[y * 64 + x]) ++lit;
        }
    EXPECT_GT(lit, 0) << "the lamps' sprites";
    TaskFree(truck);
}

} // namespace
