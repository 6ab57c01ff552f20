// The lit scaled draw of a console-format model and the release of an
// object's movable-land node.
#include "src/BossTitanox/TitanoxDraw.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

namespace {

// Both tests check that a call cleans up after itself: the draw restores the model's radius and
// the matrix stack depth, and the release gives back a land slot, its registration and the
// caller's pointer.
TEST(DrawGcModelScaledLit, TheRadiusIsPutBackAndTheScaleStaysOnTheMatrix) {
    KwGcModel model = {};
    model.radius = 2.0f;
    kwResetMatrixStack();
    const KwVector scale = {1.0f, 3.0f, 2.0f};
    const Angle angles[3] = {0, 0x4000, 0};
    const KwVector at = {10.0f, 0.0f, 5.0f};
    DrawGcModelScaledLit(&scale, angles, &at, &model, 1.5f);
    EXPECT_FLOAT_EQ(model.radius, 2.0f);
    // The quarter turn is about y and so leaves the y axis alone, which makes this element plain
    // scale y.
    EXPECT_FLOAT_EQ(kwGetCurrentMatrix()->m[5], 3.0f);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0) << "no push left behind";
    kwResetMatrixStack();
}

TEST(LandObjectTaskRelease, TheSlotGoesBackOnceAndThePointerIsCleared) {
    LandBuffersAlloc();
    Task* owner = TaskCreate(1, EmptyFunc, "standable");
    MovableLandSlot* slot = LandObjectAlloc();
    ASSERT_NE(slot, nullptr);
    DynamicLandAdd(0x08000001u, &slot->node, owner);
    // Counted after the add, so the release has to lower it by exactly one.
    const std::int16_t registered = DynamicLandCount;
    LandObjectTaskRelease(owner, slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(DynamicLandCount, registered - 1);
    LandObjectTaskRelease(owner, slot);  // a second release finds nothing to do
    TaskFree(owner);
    LandBuffersFree();
}

} // namespace
