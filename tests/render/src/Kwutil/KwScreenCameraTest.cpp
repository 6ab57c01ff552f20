// Screen values and view limits at 640 x 480 and on wide back buffers, clip
// distances, view culling through the object-tree test, and the camera view.
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwScreen.h"

#include <gtest/gtest.h>

#include "graphics/kw/KwObjectTree.h"
#include "platform/app/AppGlobals.h"

#include <cmath>

namespace kwutil_screen_test {

// The screen values, view limits and screen size are globals that each test overwrites, so the
// fixture saves copies and puts them back. The matrix stack is not saved but reset on both sides,
// so each test starts from the reset stack.
class KwScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedValues = kwScreenValues();
        savedLimits = kwViewLimits();
        savedW = ScreenWidth;
        savedH = ScreenHeight;
        kwResetMatrixStack();
    }
    void TearDown() override {
        kwScreenValues() = savedValues;
        kwViewLimits() = savedLimits;
        ScreenWidth = savedW;
        ScreenHeight = savedH;
        kwResetMatrixStack();
    }
    // The optical centre lies in the middle of the screen, 500 units from the eye. The aspect
    // factors stay zero here because kwSetScreenParameters takes them from the current global
    // values, not from its argument.
    static KwScreenValues Screen640() {
        KwScreenValues s = {};
        s.centreX = 320;
        s.centreY = 240;
        s.focalDistance = 500;
        s.width = 640;
        s.height = 480;
        return s;
    }
    KwScreenValues savedValues;
    KwViewLimits savedLimits;
    float savedW = 0, savedH = 0;
};

// The offsets are screen edges relative to the centre: 639 - 320 = 319 on the right and 0 - 320 =
// -320 on the left. A 16:9 buffer is 4/3 as wide as a 4:3 one of equal height, so they grow to
// about 425.33 and -426.67.
TEST_F(KwScreenTest, ScreenParametersForBackBufferShapes) {
    struct Case { float w, h, aspectX, aspectY, right, left; };
    const Case cases[] = {
        {640, 480, 1.0f, 1.0f, 319.0f, -320.0f},
        {1280, 960, 1.0f, 1.0f, 319.0f, -320.0f},             // same shape
        {1280, 720, 1.0f, 1.0f, 319.0f * 4 / 3, -320.0f * 4 / 3},  // 16:9 sees further sideways
        {1920, 1080, 0.75f, 1.0f, 319.0f * 4 / 3, -320.0f * 4 / 3},
    };
    for (const Case& c : cases) {
        ScreenWidth = c.w;
        ScreenHeight = c.h;
        // The factors scale the focal lengths only. With 0.75 focalX becomes 375, yet the side
        // offsets at 1920 x 1080 equal those at 1280 x 720 with factor 1.
        kwScreenValues().aspectX = c.aspectX;
        kwScreenValues().aspectY = c.aspectY;
        const KwScreenValues in = Screen640();
        kwSetScreenParameters(&in);
        const KwScreenValues& s = kwScreenValues();
        EXPECT_FLOAT_EQ(s.focalX, 500.0f * c.aspectX);
        EXPECT_FLOAT_EQ(s.focalY, -500.0f * c.aspectY);
        EXPECT_FLOAT_EQ(s.inverseFocalX, 1.0f / (500.0f * c.aspectX));
        EXPECT_FLOAT_EQ(s.inverseFocalY, -1.0f / (500.0f * c.aspectY));
        const KwViewLimits& v = kwViewLimits();
        EXPECT_FLOAT_EQ(v.screenLeft, 0.0f);
        EXPECT_FLOAT_EQ(v.screenTop, 0.0f);
        EXPECT_FLOAT_EQ(v.screenRight, 639.0f);
        EXPECT_FLOAT_EQ(v.screenBottom, 479.0f);
        EXPECT_NEAR(v.rightOffset, c.right, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(v.leftOffset, c.left, 1e-3f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.bottomOffset, 239.0f);  // vertical edges never corrected
        EXPECT_FLOAT_EQ(v.topOffset, -240.0f);
    }
}

// With width 320 and centre 160 the right edge is 319 and its offset 319 - 160 = 159. The buffer
// is 4:3, so no widening is applied.
TEST_F(KwScreenTest, OffCentreHalfScreen) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    KwScreenValues in = Screen640();
    in.centreX = 160;
    in.width = 320;
    kwSetScreenParameters(&in);
    const KwViewLimits& v = kwViewLimits();
    EXPECT_FLOAT_EQ(v.screenLeft, 0.0f);
    EXPECT_FLOAT_EQ(v.screenRight, 319.0f);
    EXPECT_FLOAT_EQ(v.rightOffset, 159.0f);
    EXPECT_FLOAT_EQ(v.leftOffset, -160.0f);
}

TEST_F(KwScreenTest, ClipDistancesAreClampedAndStoredPositive) {
    struct Case { float nearZ, farZ, nearClip, farClip; };
    const Case cases[] = {
        {-0.5f, -100000.0f, 1.0f, 65535.0f},
        {-3.0f, -3000.0f, 3.0f, 3000.0f},
        {5.0f, 0.0f, 1.0f, 1.0f},
        {-65535.0f, -65536.0f, 65535.0f, 65535.0f},
        {NAN, -10.0f, 1.0f, 10.0f},
    };
    for (const Case& c : cases) {
        kwSetClipDistances(c.nearZ, c.farZ);
        EXPECT_EQ(kwViewLimits().nearClip, c.nearClip) << c.nearZ;
        EXPECT_EQ(kwViewLimits().farClip, c.farClip) << c.farZ;
    }
}

// At depth 1000 with focal length 500 an edge offset counts double. The 4:3 side edge lies at 638,
// so a sphere at 700 with radius 1 is outside; at 16:9 the edge is near 851, which takes in 700
// but not 900. The top edge is at 480 on both shapes, so 500 is outside.
TEST_F(KwScreenTest, ViewCullingFollowsTheLimits) {
    // A sphere of radius 1 at depth 1000 to the side: outside a 4:3 view, inside a 16:9 one.
    struct Case { float w, h; KwVector centre; int outside; };
    const Case cases[] = {
        {640, 480, {0, 0, -1000}, 0},
        {640, 480, {700, 0, -1000}, 1},
        {1280, 720, {700, 0, -1000}, 0},
        {1280, 720, {-700, 0, -1000}, 0},
        {1280, 720, {900, 0, -1000}, 1},
        {1280, 720, {0, 500, -1000}, 1},   // top edge is the same on every shape
        {640, 480, {0, 0, 0.5f}, 1},       // behind the near clip
        {640, 480, {0, 0, -70000}, 1},     // beyond the far clip
    };
    for (const Case& c : cases) {
        ScreenWidth = c.w;
        ScreenHeight = c.h;
        kwScreenValues().aspectX = kwScreenValues().aspectY = 1.0f;
        const KwScreenValues in = Screen640();
        kwSetScreenParameters(&in);
        // Passed as negative z but read back positive through the view values, hence the two
        // checks below.
        kwSetClipDistances(-1.0f, -60000.0f);
        KwChunkViewValues view;
        kwGetChunkViewValues(&view);
        EXPECT_EQ(view.nearClip, 1.0f);
        EXPECT_EQ(view.farClip, 60000.0f);
        EXPECT_EQ(kwIsSphereOutsideView(nullptr, &c.centre, 1.0f, view), c.outside)
            << c.w << "x" << c.h << " " << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }
}

// The camera keeps its clip distances as negative z, the form kwSetClipDistances accepts, not the
// positive form of the view limits.
TEST(KwCameraTest, DefaultsAndMinFloat) {
    KwCamera c;
    kwInitCamera(&c);
    EXPECT_EQ(c.direction.z, -1.0f);
    EXPECT_EQ(c.viewAngle, 0x2AAA);
    EXPECT_EQ(c.roll, 0);
    EXPECT_EQ(c.nearClip, -1.0f);
    EXPECT_EQ(c.farClip, -60000.0f);
    EXPECT_EQ(kwMinFloat(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(kwMinFloat(1.0f, 2.0f), 1.0f);
}

TEST_F(KwScreenTest, CameraViewIsWrittenToTheStackBottom) {
    KwCamera c;
    kwInitCamera(&c);
    c.position = {1, 2, 3};
    // Deliberately not of unit length. The point checked below is 10 units ahead of the eye, 3 -
    // (-7), and must come out at -10, so the length of the direction must not scale the view.
    c.direction = {0, 0, -5};
    kwSetViewFromCamera(&c);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    // A point ahead of the eye lands on the view axis at negative depth.
    const KwVector ahead = {1, 2, -7};
    KwVector v;
    kwApplyCurrentMatrixToPoint(&ahead, &v);
    EXPECT_NEAR(v.x, 0, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);
    EXPECT_NEAR(v.z, -10, 1e-5f);

    // A roll of a quarter turn turns the image about the view axis.
    c.roll = 0x4000;
    kwSetViewFromCamera(&c);
    // One unit beside the view axis, so after a quarter turn its offset moves from x to y. The
    // absolute value leaves the sense of the turn open.
    const KwVector right = {2, 2, -7};
    kwApplyCurrentMatrixToPoint(&right, &v);
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 2e-3f);
    EXPECT_NEAR(v.x, 0.0f, 2e-3f);
}

// The direction has no horizontal part, so a view built by dividing by that part's length would
// fill the matrix with NaN. The eye is 10 above the origin, which must still land at depth -10.
TEST_F(KwScreenTest, CameraLookingStraightDownStaysDefined) {
    KwCamera c;
    kwInitCamera(&c);
    c.position = {0, 10, 0};
    c.direction = {0, -1, 0};
    kwSetViewFromCamera(&c);
    for (float e : kwGetCurrentMatrix()->m) EXPECT_TRUE(std::isfinite(e));
    const KwVector below = {0, 0, 0};
    KwVector v;
    kwApplyCurrentMatrixToPoint(&below, &v);
    EXPECT_NEAR(v.z, -10, 1e-3f);
}

} // namespace kwutil_screen_test
