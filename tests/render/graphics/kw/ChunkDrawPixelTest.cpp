// Pictures of chunk models drawn through the object-tree walk on the GL
// device: the tool-built cube under one directional light.
#include <gtest/gtest.h>

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LandCameraView.h"
#include "tools/chunk/ChunkBuild.h"

#include <memory>
#include <optional>
#include <vector>

namespace chunkdrawpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class ChunkDrawPixels : public ::testing::Test {
protected:
    ChunkDrawPixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        library_.reset();
    }
    static int Brightness(const Rgba& p) { return p[0] + p[1] + p[2]; }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

// The cube of the chunk tool with untextured strips (same vertices and strips)
// after a white material chunk.
struct ChunkDrawLitCube {
    chunkbuild::ModelDesc desc = chunkbuild::CubeModel(0.25f);
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    KwObject node{};

    ChunkDrawLitCube() {
        std::vector<chunkbuild::StripDesc> strips(6);
        for (std::uint16_t f = 0; f < 6; ++f)
            for (std::uint16_t c = 0; c < 4; ++c) strips[f].vertices.push_back({static_cast<std::uint16_t>(f * 4 + c), 0, 0});
        polygons = {17, 2, 0xFFFF, 0xFFFF};  // material with diffuse colour: opaque white
        const auto s = chunkbuild::StripChunk(64, 0, strips);
        polygons.insert(polygons.end(), s.begin(), s.end());
        polygons.push_back(0xFF);
        model.vertexList = desc.vertexWords.data();
        model.vertexWords = static_cast<std::uint32_t>(desc.vertexWords.size());
        model.polygonList = polygons.data();
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.radius = 0.0f;
        // Turned an eighth about Y so that two faces show, one each side of the middle.
        node.flags = kKwObjectNoScale;
        node.model = &model;
        node.position = {0.0f, 0.0f, 0.5f};
        node.angles[0] = 0;
        node.angles[1] = 0x2000;
        node.angles[2] = 0;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

TEST_F(ChunkDrawPixels, FacesTowardTheLightAreBrighter) {
    ChunkDrawLitCube cube;
    // Light 0 travels along -x (it shines from the right), then along +x.
    for (float travel : {-1.0f, 1.0f}) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwSetAmbientColor(0.15f, 0.15f, 0.15f);
        kwSetLightColor(0, 1.0f, 1.0f, 1.0f);
        kwSetLightVector(0, travel, 0.0f, 0.0f);
        kwApplyLight(0);
        kwLightTable().mask = 1;
        kwDrawChunkObject(&cube.node);
        EXPECT_EQ(kwChunkDrawCounters().strips, 6u);
        const Rgba left = ctx_.Pixel(26, 32);
        const Rgba right = ctx_.Pixel(38, 32);
        const Rgba outside = ctx_.Pixel(4, 32);
        EXPECT_EQ(Brightness(outside), 0) << PixelText(outside);
        EXPECT_GT(Brightness(left), 0) << PixelText(left);
        EXPECT_GT(Brightness(right), 0) << PixelText(right);
        const Rgba& lit = travel < 0 ? right : left;
        const Rgba& dark = travel < 0 ? left : right;
        EXPECT_GT(Brightness(lit), Brightness(dark) + 150)
            << "lit " << PixelText(lit) << " dark " << PixelText(dark) << " travel " << travel;
    }
}

// The sample test land of stage 1 drawn by the land manager, seen from above:
// world x and z map straight onto the screen (250 units to the edge) and the
// height onto depth.
TEST_F(ChunkDrawPixels, SampleLandFromAbove) {
    TaskFreeAll();
    MemDeferredRelease(1);
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
    }
    LandTable* table = LandTableLookup(1);
    ASSERT_NE(table, nullptr);
    LandBuffersAlloc();
    ASSERT_EQ(LandManagerInit(table), 1);
    // The land culls by the camera; this view keeps every piece. The picture
    // itself is made by the matrix below.
    landtest::SetCameraView(0, {0, 50, 300});

    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    KwMatrix* top = kwGetCurrentMatrix();
    *top = KwMatrix{};
    top->m[0] = 1.0f / 250.0f;          // clip x = x / 250
    top->m[6] = -1.0f / 250.0f;         // clip y = -z / 250
    top->m[9] = -1.0f / 200.0f;         // depth = 0.5 - y / 200
    top->m[11] = 0.5f;
    LandManagerDisplay(LandManagerTask);
    landtest::ClearCameraViews();
    EXPECT_EQ(LandVisibleCount, 28) << "the first floor's six pieces and the course's in view";

    // The floor (grey vertex colour) where nothing stands on it; black past its edge.
    auto at = [&](float x, float z) {
        return ctx_.Pixel(static_cast<uint32_t>((x / 250.0f + 1.0f) * 32.0f), static_cast<uint32_t>((z / 250.0f + 1.0f) * 32.0f));
    };
    for (const auto& p : {std::pair{-50.0f, -50.0f}, std::pair{50.0f, 150.0f}, std::pair{-150.0f, 0.0f}}) {
        const Rgba floor = at(p.first, p.second);
        EXPECT_TRUE(odytest::PixelNear({floor[0], floor[1], floor[2], 0}, {128, 128, 128, 0}, 8))
            << p.first << ", " << p.second << " " << PixelText(floor);
    }
    const Rgba past = at(240.0f, 0.0f);
    EXPECT_EQ(Brightness(past), 0) << PixelText(past);
    // The ledge top (yellow) lies over the floor.
    const Rgba ledge = at(40.0f, 40.0f);
    EXPECT_TRUE(odytest::PixelNear({ledge[0], ledge[1], ledge[2], 0}, {0xC0, 0xC0, 0x40, 0}, 8)) << PixelText(ledge);

    kwResetMatrixStack();
    EXPECT_EQ(LandManagerKill(), 1);
    TaskFreeAll();
    LandBuffersFree();
    MemDeferredRelease(1);
    DataDllRelease();
}

} // namespace
} // namespace chunkdrawpixeltest
