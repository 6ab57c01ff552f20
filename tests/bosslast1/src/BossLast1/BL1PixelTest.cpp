// The fight pieces on a GL device seen by an identity camera: a smoke
// segment's two crossed prisms across the view, bright while young and
// nearly gone at its last age; and the body drawn with its motions blended,
// whose tagged limbs give the body points.
#include "src/BossLast1/BossLast1.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwDrawState.h"
#include "src/Kwutil/KwScreen.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using odytest::PixelText;
using odytest::Rgba;

class BL1Pixels : public ::testing::Test {
protected:
    BL1Pixels() : ctx_(320, 240) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        TaskFreeAll();
        kwResetMatrixStack();
        focal_ = kwScreenValues().focalDistance;
        ASSERT_GT(focal_, 0.0f);
        Clear();
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        BL1DrawRelease();
        std::memset(BL1BodyPoints, 0, sizeof(BL1BodyPoints));
        library_.reset();
    }
    void Clear() {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    // The pixel at a point of the 640 x 480 screen.
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>(x / 2.0f), static_cast<std::uint32_t>(y / 2.0f));
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    float focal_ = 0.0f;
};

// The game's projection (60 degrees up and down): at depth 10 a unit is about
// 42 screen units, so a segment 6 long across the view is about 250 wide. The
// first prism is a thin band along the segment's line (0.6 up, 0.3 down), the
// second, turned a quarter about the line, a wider one (1.2 either side);
// their colours add on black.
TEST_F(BL1Pixels, ASmokeSegmentShowsTwoCrossedPrismsFadingWithAge) {
    kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
    const float depth = -10.0f;
    const KwVector from = {-3.0f, 0.0f, depth}, to = {3.0f, 0.0f, depth};
    Task* smoke = BL1IkuraSmokeCreate(nullptr, &from, &to);
    ASSERT_NE(smoke, nullptr);
    smoke->display(smoke);
    // Above the line only the crossed prism shows (one layer of 0x33 red),
    // on it both add up, below it the crossed prism's two faces.
    const Rgba core = At(320.0f, 216.0f), wing = At(320.0f, 200.0f), below = At(320.0f, 280.0f);
    EXPECT_GT(core[0], 120) << "both prisms: " << PixelText(core);
    EXPECT_GT(wing[0], 30) << "the crossed prism alone: " << PixelText(wing);
    EXPECT_LT(wing[0], 70) << PixelText(wing);
    EXPECT_GT(below[0], 70) << PixelText(below);
    EXPECT_LT(below[0], core[0]) << PixelText(below);
    for (const Rgba& p : {core, wing, below}) {
        EXPECT_GT(p[0], p[2] * 2) << "the smoke's dark red: " << PixelText(p);
        EXPECT_LT(p[1], 10) << PixelText(p);
    }
    for (const auto& dark : {At(320.0f, 240.0f - 90.0f), At(320.0f, 240.0f + 90.0f), At(120.0f, 216.0f),
                             At(520.0f, 216.0f)})
        EXPECT_LT(dark[0], 10) << "outside: " << PixelText(dark);
    // From the start (age 0's alpha) to the end (age 1's) it barely dims.
    EXPECT_GT(At(220.0f, 216.0f)[0], 120);
    EXPECT_GT(At(420.0f, 216.0f)[0], 120);
    // At age 19 little is left.
    smoke->work->timer = 19;
    Clear();
    smoke->display(smoke);
    EXPECT_LT(At(320.0f, 216.0f)[0], core[0] / 8) << PixelText(At(320.0f, 216.0f));
}

TEST_F(BL1Pixels, TheBodyDrawnWithItsMotionsBlendedGivesTheBodyPoints) {
    ASSERT_TRUE(BL1DrawSetUpBody());
    BL1BodyPoints[5] = {-1.0f, -1.0f, -1.0f};
    MotionCtrl ctrl{};
    ctrl.motion = const_cast<KwMotion*>(BL1BodyMotion(0));
    ctrl.frame = 31.0f;
    const struct {
        float weight;
        KwVector shift;  // from each limb's own place
    } cases[] = {{1.0f, {0, 6, 0}}, {0.0f, {6, 0, 0}}, {0.5f, {3, 3, 0}}};
    for (const auto& c : cases) {
        BL1MotionDraw(&ctrl, c.weight);
        for (int i = 0; i < BL1TaggedNodeCount; ++i) {
            if (i == 5) continue;
            const KwVector& own = BL1BodyTagged(i)->position;
            EXPECT_NEAR(BL1BodyPoints[i].x, own.x + c.shift.x, 1e-3f) << c.weight << " limb " << i;
            EXPECT_NEAR(BL1BodyPoints[i].y, own.y + c.shift.y, 1e-3f) << c.weight << " limb " << i;
        }
        EXPECT_EQ(BL1BodyPoints[5].x, -1.0f) << "point 5 is the boss's own";
    }
    // Cross-fading a quarter of the way into the partner motion.
    ctrl.flags = kMotionCtrlBlending;
    ctrl.nextMotion = const_cast<KwMotion*>(BL1BodyMotion(1));
    ctrl.nextFrame = 31.0f;
    ctrl.blend = 0.25f;
    BL1MotionDraw(&ctrl, 1.0f);
    const KwVector& own = BL1BodyTagged(3)->position;
    EXPECT_NEAR(BL1BodyPoints[3].x, own.x + 1.5f, 1e-3f);
    EXPECT_NEAR(BL1BodyPoints[3].y, own.y + 4.5f, 1e-3f);
}

// The orb, the tube and the sparks draw with the boss's ten textures, each
// found by its name in the sample tree.
TEST_F(BL1Pixels, TheBossTextureListLoadsItsTenTexturesByName) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    KwTexList* list = BL1BossTexList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 10u);
    EXPECT_STREQ(list->textures[0].name, "blightning01");
    EXPECT_STREQ(list->textures[9].name, "weakpoint02");
    for (std::uint32_t i = 0; i < list->count; ++i) EXPECT_NE(list->textures[i].memEntry, nullptr) << list->textures[i].name;
    BL1TexturesRelease();
    for (std::uint32_t i = 0; i < list->count; ++i) EXPECT_EQ(list->textures[i].memEntry, nullptr);
}

} // namespace
