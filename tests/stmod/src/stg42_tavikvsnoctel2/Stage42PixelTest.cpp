// Stage 42 on a GL device: the course tiles under the camera and a pedestal.
#include "src/stg42_tavikvsnoctel2/Stage42.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

namespace {

class Stage42Pixels : public odytest::ObjectPixelTest {};

TEST_F(Stage42Pixels, TheCourseTilesLieBelowTheCamera) {
    // The view from 300 above the course's floor level.
    kwResetMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 300.0f, 0.0f);
    Stage42BgDisplay(nullptr);
    // Row 61 is near the bottom of the picture and must show the tile's colour, within 6; row 20,
    // above the middle, must stay black.
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(32, 61), {0x20, 0x40, 0x60, 0xFF}, 6)) << odytest::PixelText(ctx_.Pixel(32, 61));
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(32, 20), {0, 0, 0, 0xFF}, 6)) << odytest::PixelText(ctx_.Pixel(32, 20));
}

TEST_F(Stage42Pixels, APedestalIsDrawnWhereItStands) {
    // This fixture is not a Stage42World, whose reset makes this call for the other stage tests.
    WorldConnect();
    Task* pedestal = TaskCreateWithWork(2, "ObjectTN2Dodai", ObjectTN2Dodai, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(pedestal, nullptr);
    pedestal->work->position = {0.0f, 20.0f, -300.0f};
    // The first call only sets the pedestal up: it goes to mode 1 and gets its display function,
    // which is called by hand below.
    ObjectTN2Dodai(pedestal);
    ASSERT_EQ(pedestal->work->mode, 1);
    ASSERT_NE(pedestal->display, nullptr);
    // With the matrix stack reset, the view is from the origin along -z, so a pedestal 300 ahead
    // falls on the centre pixel. The black corner shows that it does not fill the picture.
    kwResetMatrixStack();
    pedestal->display(pedestal);
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(32, 32), {0xA0, 0x80, 0x60, 0xFF}, 6)) << odytest::PixelText(ctx_.Pixel(32, 32));
    EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(2, 2), {0, 0, 0, 0xFF}, 6));
    TaskFree(pedestal);
}

} // namespace
