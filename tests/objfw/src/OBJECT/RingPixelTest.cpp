// Pictures on the GL device: the near ring model drawn by the ring model task
// (a gold rim round an empty middle), a collected ring's sparkles once a
// stage's archive list has linked the rings' textures, and a console model's
// translucent quad queued by the draw queue and blended over its opaque mesh
// drawn before it.
#include <gtest/gtest.h>

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/GameGlobals.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <optional>

namespace {

namespace rc = Runix::RenderCore;

class RingPixels : public odytest::ObjectPixelTest {
protected:
    int GoldPixels() const {
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) {
                const odytest::Rgba p = ctx_.Pixel(x, y);
                if (p[0] > 180 && p[1] > 140 && p[2] < 90) ++n;
            }
        return n;
    }
};

TEST_F(RingPixels, TheRingModelTaskDrawsAGoldRim) {
    RingModelEntry* e = RingModelEntryAlloc();
    ASSERT_NE(e, nullptr);
    e->object.position = {0.0f, 0.0f, -12.0f};
    RingModelDisplay(RingModelTask);
    EXPECT_GT(GoldPixels(), 20) << "the rim";
    const odytest::Rgba middle = ctx_.Pixel(32, 32);
    EXPECT_LT(middle[0], 40) << "the empty middle: " << odytest::PixelText(middle);

    // Hidden entries are not drawn.
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    e->object.flags |= 0x8;
    RingModelDisplay(RingModelTask);
    EXPECT_EQ(GoldPixels(), 0);
}

// The sample tree's common object textures, loaded as a stage's archive list
// loads them, give the rings' lists their pictures: a collected ring's four
// sparkles then show (pale gold, added over black); the release empties the
// lists again.
TEST_F(RingPixels, ACollectedRingsSparklesShowOnceTheStageLinkedTheRingTextures) {
    const TexArchivePair archives[] = {{"objtex_common", &ObjectCommonTexList}, {nullptr, nullptr}};
    TexList* const* const groups[] = {RingTexGroup(), nullptr};
    {
        odytest::ScopedCwd sample(odytest::SampleRoot());
        TexArchiveListLoad(archives, groups);
    }
    ASSERT_NE(RingSparkleTexList, nullptr);
    for (KwTexList* list : {RingTexList, RingBlobTexList, RingSparkleTexList})
        ASSERT_NE(list->textures[0].memEntry, nullptr) << list->textures[0].name;

    ParticleCoreCreate();
    Task* ring = TaskCreateWithWork(2, "SparkleSource", EmptyFunc, TaskWithWork);
    ASSERT_NE(ring, nullptr);
    ring->work->position = {0.0f, -3.0f, -14.0f};
    RingGetSparkle(ring);
    EXPECT_EQ(ParticleLiveCount(), 4);
    ParticleDrawAll(nullptr);
    int bright = 0;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const odytest::Rgba p = ctx_.Pixel(x, y);
            if (p[0] > 120 && p[1] > 120) ++bright;
        }
    EXPECT_GT(bright, 0) << "the sparkles";

    TexArchiveListFree(archives, groups);
    for (KwTexList* list : {RingTexList, RingBlobTexList, RingSparkleTexList})
        EXPECT_EQ(list->textures[0].memEntry, nullptr) << "emptied with the stage's textures";
    ParticleCoreDelete();
}

// The sunglasses ring draws the ring's chunk model, only on the screen of a
// player who wears the sunglasses, or on every screen while objects are held.
TEST_F(RingPixels, TheSunglassesRingShowsOnlyToAWearersScreen) {
    Task* ring = TaskCreateWithWork(2, "SG_RING", SgRingExec, TaskWithWork);
    ASSERT_NE(ring, nullptr);
    ring->work->position = {0.0f, 0.0f, -12.0f};
    ring->work->id = 50;  // no blob: only the ring on the picture
    ring->work->scale.y = -1000000.0f;
    const std::int32_t screen = CameraCurrentScreen;
    const struct {
        std::uint8_t mask;
        std::int32_t screen;
        std::uint8_t freeze;
        bool shown;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {1, 1, 0, false}, {2, 1, 0, true}, {0, 0, 1, true}};
    for (const auto& c : cases) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        SunglassesMask = c.mask;
        CameraCurrentScreen = c.screen;
        GameFreeze = c.freeze;
        RingModelsBuild();
        SgRingDisplay(ring);
        EXPECT_EQ(GoldPixels() > 20, c.shown) << int(c.mask) << " " << c.screen << " " << int(c.freeze);
    }
    EXPECT_LT(ctx_.Pixel(32, 32)[0], 40) << "the empty middle";
    SunglassesMask = 0;
    CameraCurrentScreen = screen;
    GameFreeze = 0;
}

TEST_F(RingPixels, TheQueuedTranslucentMeshIsBlendedOverTheOpaquePass) {
    // A cube with a blue half-transparent quad across the middle of the face
    // that looks at the camera.
    auto cube = gcbuild::CubeModel(gcbuild::GcCubeDesc{.half = 1.0f, .quadDistance = 1.2f, .quadLeft = -0.5f,
                                                       .quadRight = 0.5f, .quadHalfHeight = 0.5f});
    ASSERT_NE(EpTaskCreate(16, nullptr), nullptr);
    kwResetMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, -8.0f);
    kwRotateMatrixY(kwGetCurrentMatrix(), 0x8000);  // the quad's side toward the camera
    EpDrawModel(&cube->model);
    ASSERT_EQ(EpQueueCount(), 1);
    const odytest::Rgba opaqueOnly = ctx_.Pixel(32, 32);
    kwGcDrawParts = kKwGcPartsTranslucent;
    EpQueueDraw();
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    const odytest::Rgba blended = ctx_.Pixel(32, 32);
    // The untextured face is black: the queue's draw adds the quad's blue at half strength.
    EXPECT_LT(opaqueOnly[2], 20) << "the opaque pass drew no quad: " << odytest::PixelText(opaqueOnly);
    EXPECT_NEAR(blended[2], 128, 24) << "blended, not drawn opaque: " << odytest::PixelText(blended);
}

} // namespace
