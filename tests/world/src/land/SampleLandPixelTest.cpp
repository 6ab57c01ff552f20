// Pictures of the sample test land of stage 1 drawn by the land manager: its
// animated entry (a bar turned by its hub's motion) at two frames, and the
// land under linear fog, fogged with distance from the viewer.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LandCameraView.h"

#include <optional>
#include <string>

namespace samplelandpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

constexpr std::uint32_t kLandPixels = 128;
// World units from the middle of the picture to its edge.
constexpr float kLandHalfWidth = 250.0f;

class SampleLandPixels : public ::testing::Test {
protected:
    SampleLandPixels() : ctx_(kLandPixels, kLandPixels) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        TaskFreeAll();
        MemDeferredRelease(1);
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            ASSERT_EQ(DataDllLoad(), 1);
        }
        table_ = LandTableLookup(1);
        ASSERT_NE(table_, nullptr);
        ASSERT_EQ(table_->animCount, 1);
        ASSERT_NE(table_->animEntries, nullptr);
        LandBuffersAlloc();
        ASSERT_EQ(LandManagerInit(table_), 1);
        // The land culls by the camera; this view keeps every piece. The
        // picture itself is made by the matrix of each test.
        landtest::SetCameraView(0, {0, 50, 300});
        CameraCurrentScreen = 0;
    }
    void TearDown() override {
        landtest::ClearCameraViews();
        if (!ctx_.ok()) return;
        if (table_ && table_->animEntries) table_->animEntries[0].frame = 0.0f;
        kwSetFog(0, 0.0f, 0.0f, 0);
        KwMatrix44 identity{};
        for (int i = 0; i < 4; ++i) identity.m[i * 5] = 1.0f;
        kwUploadProjectionMatrix(&identity);
        kwResetMatrixStack();
        LandManagerKill();
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
        library_.reset();
    }
    // Seen from above: world x and z map straight onto the screen; the view
    // z is zToDepth z + yToDepth y + depthOffset.
    void Draw(float zToDepth, float yToDepth, float depthOffset) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        KwMatrix* top = kwGetCurrentMatrix();
        *top = KwMatrix{};
        top->m[0] = 1.0f / kLandHalfWidth;   // clip x = x / 250
        top->m[6] = -1.0f / kLandHalfWidth;  // clip y = -z / 250
        top->m[9] = yToDepth;
        top->m[10] = zToDepth;
        top->m[11] = depthOffset;
        LandManagerDisplay(LandManagerTask);
    }
    Rgba At(float x, float z) const {
        const float scale = static_cast<float>(kLandPixels) / 2.0f;
        return ctx_.Pixel(static_cast<std::uint32_t>((x / kLandHalfWidth + 1.0f) * scale),
                          static_cast<std::uint32_t>((z / kLandHalfWidth + 1.0f) * scale));
    }
    static bool IsBar(const Rgba& p) { return odytest::PixelNear({p[0], p[1], p[2], 0}, {0xE0, 0x40, 0x40, 0}, 8); }
    static bool IsFloor(const Rgba& p) { return odytest::PixelNear({p[0], p[1], p[2], 0}, {0x80, 0x80, 0x80, 0}, 8); }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    LandTable* table_ = nullptr;
};

TEST_F(SampleLandPixels, AnimatedEntryIsDrawnPosedByItsMotion) {
    LandAnimEntry& bar = table_->animEntries[0];
    const KwVector hub = bar.object->position;
    // The bar's end 20 units out from the hub, turned by `turn` about y.
    auto end = [&](Angle turn) {
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, turn);
        const KwVector local{20.0f, 0.0f, 0.0f};
        KwVector out{};
        kwTransformPoint(&m, &out, &local, 1);
        return KwVector{hub.x + out.x, hub.y + out.y, hub.z + out.z};
    };
    // Frame 0: along x. Frame 20: a third of a turn (the key 0x5555). Frame
    // 10: half way between, a sixth of a turn.
    const struct {
        float frame;
        Angle turn;
        Angle elsewhere;
    } cases[] = {{0.0f, 0, 0x5555}, {20.0f, 0x5555, 0}, {10.0f, 0x2AAA, 0x5555}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        bar.frame = c.frame;
        Draw(0.0f, -1.0f / 200.0f, 0.5f);  // depth = 0.5 - y / 200: the bar over the floor
        const KwVector on = end(c.turn);
        const KwVector off = end(c.elsewhere);
        EXPECT_TRUE(IsBar(At(on.x, on.z))) << on.x << ", " << on.z << " " << PixelText(At(on.x, on.z));
        EXPECT_TRUE(IsFloor(At(off.x, off.z))) << off.x << ", " << off.z << " " << PixelText(At(off.x, off.z));
        EXPECT_TRUE(IsBar(At(hub.x, hub.z))) << PixelText(At(hub.x, hub.z));
    }
    // The pieces of the table were culled in view as well (all but the four
    // farthest of the course).
    EXPECT_EQ(LandVisibleCount, 28);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);

    // The manager's update advances the entry by its speed and wraps it.
    bar.frame = 0.0f;
    LandManager(LandManagerTask);
    EXPECT_FLOAT_EQ(bar.frame, 1.0f);
}

TEST_F(SampleLandPixels, FogGrowsWithDistanceAndSpareEntriesStayClear) {
    // The viewer stands at the near edge (z = -250) looking along +z: the
    // view z runs from 0 there to -1 at the far edge (z = 250), higher ground
    // a little nearer, and the projection turns it into a clip depth of 0..1.
    // The fog is white, linear from 0.3 to 0.7.
    KwMatrix44 lookAlongZ{};
    for (int i = 0; i < 4; ++i) lookAlongZ.m[i * 5] = 1.0f;
    lookAlongZ.m[10] = -1.0f;
    kwUploadProjectionMatrix(&lookAlongZ);
    KwFogSettings& fog = kwFogSettings();
    const KwFogSettings saved = fog;
    fog = {0xFFFFFFFFu, 0.3f, 0.7f, 1, 1, 0};
    kwRefreshFog();
    const float zToDepth = -1.0f / 500.0f;
    const float yToDepth = 1.0f / 4000.0f;
    Draw(zToDepth, yToDepth, -0.5f);
    const Rgba nearFloor = At(-150.0f, -180.0f);    // depth 0.14: clear
    const Rgba middleFloor = At(-150.0f, 0.0f);     // depth 0.5: half way to white
    const Rgba farFloor = At(-50.0f, 180.0f);       // depth 0.86: white
    EXPECT_TRUE(IsFloor(nearFloor)) << PixelText(nearFloor);
    EXPECT_TRUE(odytest::PixelNear({middleFloor[0], middleFloor[1], middleFloor[2], 0}, {0xC0, 0xC0, 0xC0, 0}, 10))
        << PixelText(middleFloor);
    EXPECT_TRUE(odytest::PixelNear({farFloor[0], farFloor[1], farFloor[2], 0}, {0xFF, 0xFF, 0xFF, 0}, 4))
        << PixelText(farFloor);
    // The ledge top lies at depth 0.575, two thirds into the fog; an entry
    // flagged to be drawn without fog keeps its own yellow, and the fog is
    // back for the pieces after it.
    const Rgba fogged = At(40.0f, 40.0f);
    EXPECT_GT(fogged[2], 0xA0) << PixelText(fogged);
    LandEntry& ledge = table_->entries[5];
    const std::uint32_t flags = ledge.flags;
    ledge.flags |= LandFlagNoFog;
    Draw(zToDepth, yToDepth, -0.5f);
    ledge.flags = flags;
    const Rgba clear = At(40.0f, 40.0f);
    EXPECT_TRUE(odytest::PixelNear({clear[0], clear[1], clear[2], 0}, {0xC0, 0xC0, 0x40, 0}, 8)) << PixelText(clear);
    EXPECT_EQ(KwRendererInstance->fogMode, 1);
    // While fog changes are locked the flag leaves the fog as it is.
    fog.lock = 1;
    ledge.flags |= LandFlagNoFog;
    Draw(zToDepth, yToDepth, -0.5f);
    ledge.flags = flags;
    fog.lock = 0;
    const Rgba locked = At(40.0f, 40.0f);
    EXPECT_GT(locked[2], 0xA0) << PixelText(locked);
    fog = saved;
}

} // namespace
} // namespace samplelandpixeltest
