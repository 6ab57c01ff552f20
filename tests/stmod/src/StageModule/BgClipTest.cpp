// The clip task "BgClip": each screen's land block mask from its camera.
#include "src/StageModule/BgClip.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

namespace {

using stage42test::Stage42World;

// A rule whose result shows both camera and screen: bit 0 for a negative x, bit 1 otherwise, moved
// up four bits per screen. Screen 1 at x 100 gives 0x2 << 4 = 0x20.
std::uint32_t ClipByX(int screen, const KwVector& camera) {
    return (camera.x < 0.0f ? 0x1u : 0x2u) << (screen * 4);
}

class BgClipTest : public Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_[0] = CameraViews[0];
        saved_[1] = CameraViews[1];
    }
    // The test points CameraViews at its own locals, so the saved pointers must come back before
    // anything else reads them. The masks return to all bits set.
    void TearDown() override {
        CameraViews[0] = saved_[0];
        CameraViews[1] = saved_[1];
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        Stage42World::TearDown();
    }
    CameraView* saved_[2] = {};
};

TEST_F(BgClipTest, EachScreenTakesTheMaskOfItsCameraAndScreenOneOnlyInTwoPlayerPlay) {
    Task* task = BgClipCreate(ClipByX);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->name, "BgClip");
    CameraView left = {}, right = {};
    left.pos = {-100.0f, 0.0f, 0.0f};
    right.pos = {100.0f, 0.0f, 0.0f};
    CameraViews[0] = &left;
    CameraViews[1] = &right;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    BgClipExec(task);
    EXPECT_EQ(LandBlockMask[0], 0x1u);
    EXPECT_EQ(LandBlockMask[1], 0xFFFFFFFFu) << "one player: screen 1 untouched";
    TwoPlayerMode = 1;
    BgClipExec(task);
    EXPECT_EQ(LandBlockMask[0], 0x1u);
    EXPECT_EQ(LandBlockMask[1], 0x20u);
    // A screen without its camera keeps its mask.
    CameraViews[0] = nullptr;
    // At x 50 the rule would now give 0x2, so a mask still at 0x1 shows that the missing camera
    // pointer was respected.
    left.pos.x = 50.0f;
    BgClipExec(task);
    EXPECT_EQ(LandBlockMask[0], 0x1u);
    TaskFree(task);
}

} // namespace
