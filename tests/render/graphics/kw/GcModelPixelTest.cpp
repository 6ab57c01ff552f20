// Pictures of the tool-built console-format cube on the GL device: its opaque
// textured mesh (left half of the texture green, right half white) and its
// translucent blue quad blended over the cube and the background; then the
// same cube hung in a tree and posed by a motion at two frames.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwGcMotion.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tools/gcmodel/GcModelBuild.h"
#include "tools/texture/TexBuild.h"

#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gcmodelpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class GcModelPixels : public ::testing::Test {
protected:
    GcModelPixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        savedFlags_ = kwDrawControlFlags;
        kwDrawControlFlags = 0;
        kwDepthStateLock = 0;
        kwDepthState = kKwDepthResend;
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
        // The texture: 4 x 4, columns 0-1 green, 2-3 white, entered in the
        // tables the way the texture-list loader does it.
        std::vector<std::uint32_t> argb(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) argb[std::size_t(y * 4 + x)] = x < 2 ? 0xFF00FF00u : 0xFFFFFFFFu;
        const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, argb, 77);
        ASSERT_FALSE(image.empty());
        KwTexSurface* surface = kwAllocTextureSurface(77);
        ASSERT_NE(surface, nullptr);
        TexConvTexels texels;
        ASSERT_EQ(TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()),
                  kTexChunkPvrt);
        ASSERT_EQ(PvrTextureConvert(*surface, texels), TexConvResult::kConverted);
        names_[0] = KwTexName{"gccube", 0, kwAllocTextureMemEntry(surface)};
        ASSERT_NE(names_[0].memEntry, nullptr);
        list_ = KwTexList{names_, 1};
        kwSetTextureList(&list_);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        kwSetTextureList(nullptr);
        kwClearPrimitiveCaches();
        kwDrawControlFlags = savedFlags_;
        library_.reset();
    }
    void Clear() { ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0); }
    std::string Row(std::uint32_t y) const {
        std::ostringstream out;
        for (std::uint32_t x = 2; x < 64; x += 3) out << x << ":" << PixelText(ctx_.Pixel(x, y)) << " ";
        return out.str();
    }
    // The pixel of the view-space point (x, y) under the identity projection.
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>((x + 1.0f) * 32.0f), static_cast<std::uint32_t>((1.0f - y) * 32.0f));
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    std::uint32_t savedFlags_ = 0;
    KwTexName names_[1] = {};
    KwTexList list_{};
};

// Colour channels only: the back buffer's alpha takes the blend too.
void ExpectNear(const Rgba& actual, Rgba expected, int tolerance, const std::string& what) {
    expected[3] = actual[3];
    EXPECT_TRUE(odytest::PixelNear(actual, expected, tolerance)) << what << ": " << PixelText(actual) << " want "
                                                                 << PixelText(expected);
}

TEST_F(GcModelPixels, OpaqueTexturedMeshUnderItsTranslucentQuad) {
    auto cube = gcbuild::CubeModel();
    // Twice: the first draw interprets the display lists, the second draws them from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        Clear();
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, 0.6f);
        EXPECT_EQ(kwDrawGcModel(&cube->model), 0);
        const std::string row = Row(32);
        ExpectNear(At(-0.2f, 0.25f), {0, 255, 0, 255}, 6, "green half of the face " + row);
        ExpectNear(At(0.15f, 0.0f), {255, 255, 255, 255}, 6, "white half of the face " + row);
        ExpectNear(At(-0.45f, 0.0f), {0, 0, 128, 255}, 12, "quad over the background " + row);
        ExpectNear(At(-0.2f, 0.0f), {0, 128, 128, 255}, 12, "quad over the green half " + row);
        ExpectNear(At(0.8f, 0.0f), {0, 0, 0, 255}, 0, "background " + row);
    }
    EXPECT_EQ(kwDepthState, kKwDepthTranslucent);

    // The translucent list alone: the quad over the cleared background only.
    kwGcDrawParts = kKwGcPartsTranslucent;
    Clear();
    kwDrawGcModel(&cube->model);
    ExpectNear(At(-0.2f, 0.0f), {0, 0, 128, 255}, 12, "quad alone " + Row(32));
    ExpectNear(At(0.15f, 0.0f), {0, 0, 0, 255}, 0, "no cube " + Row(32));
}

TEST_F(GcModelPixels, CubePosedByAMotionAtTwoFrames) {
    auto cube = gcbuild::CubeModel(gcbuild::GcCubeDesc{.half = 0.2f, .quadDistance = 0.3f, .quadLeft = -0.1f,
                                                       .quadRight = 0.1f, .quadHalfHeight = 0.1f});
    // A root node placed 0.6 deep and a child carrying the cube; the motion
    // moves the child along x from -0.5 (frame 0) to +0.5 (frame 10).
    KwObject child{};
    child.scale = {1, 1, 1};
    child.model = &cube->model;
    KwObject root{};
    root.flags = kKwObjectNoMotion;
    root.position = {0.0f, 0.0f, 0.6f};
    root.scale = {1, 1, 1};
    root.child = &child;
    const KwVectorKey keys[2] = {{0, -0.5f, 0, 0}, {10, 0.5f, 0, 0}};
    std::vector<std::uint8_t> tables(kwMotionNodeTableBytes(1), 0);
    KwMotion motion{tables.data(), 11, kKwMotionPosition, 1, 1};
    kwMotionNodeKeys(&motion, 0)[0] = const_cast<KwVectorKey*>(keys);
    kwMotionNodeCounts(&motion, 0)[0] = 2;

    struct Frame {
        float frame, centre;
    } frames[] = {{0.0f, -0.5f}, {10.0f, 0.5f}};
    for (const Frame& f : frames) {
        Clear();
        kwResetMatrixStack();
        kwDrawGcMotion(&motion, &root, f.frame);
        const std::string row = "frame " + std::to_string(f.frame) + " " + Row(32);
        // Green left of the cube's centre line, white right of it, the quad's
        // blue mixed in at the centre, and nothing where the other frame put it.
        ExpectNear(At(f.centre - 0.15f, 0.15f), {0, 255, 0, 255}, 6, "green side " + row);
        ExpectNear(At(f.centre + 0.15f, 0.15f), {255, 255, 255, 255}, 6, "white side " + row);
        ExpectNear(At(f.centre + 0.05f, 0.0f), {128, 128, 255, 255}, 12, "quad over white " + row);
        ExpectNear(At(-f.centre, 0.15f), {0, 0, 0, 255}, 0, "the other frame's place " + row);
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    }
}

// An unlit, untextured quad over the middle of the screen whose only colour
// is its material colour parameter (blue): the colour that draw-control bits
// 4 and 5 replace or add to.
std::unique_ptr<gcbuild::GcModelData> MaterialQuad(std::uint32_t argb) {
    auto out = std::make_unique<gcbuild::GcModelData>();
    gcbuild::GcModelData& m = *out;
    m.positions = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
    m.MakeAttributes();
    std::vector<std::uint8_t> list;
    gcbuild::AppendPrimitive(list, 0x98, {{0}, {1}, {2}, {3}}, {1});
    m.AddMesh(false,
              {gcbuild::VertexFormat(9, 1, 4), gcbuild::IndexFormats(2, 0, 0, 0),
               gcbuild::Lighting(1, true, false, false, 0, 0), gcbuild::Blend(0, 4, 5),
               gcbuild::MaterialColour(argb), gcbuild::TexGen(8, 8, 0)},
              std::move(list));
    m.Link({0.0f, 0.0f, 0.0f}, 0.0f);
    return out;
}

TEST_F(GcModelPixels, ConstantMaterialColourReplacesOrAddsToTheMaterialColour) {
    auto quad = MaterialQuad(0xFF0000FFu);
    const struct {
        std::uint32_t flags;
        float colour[4];  // alpha, red, green, blue
        Rgba want;
    } cases[] = {
        {0x00, {1, 0, 1, 0}, {0, 0, 255, 255}},    // off: the quad's own blue
        {0x10, {1, 0, 1, 0}, {0, 255, 0, 255}},    // replaced: green
        {0x10, {1, 1, 0, 0}, {255, 0, 0, 255}},    // replaced: red stays red
        {0x10, {1, 0, 0, 1}, {0, 0, 255, 255}},    // replaced: blue stays blue
        {0x20, {0, 1, 0, 0}, {255, 0, 255, 255}},  // added: blue + red
    };
    for (const auto& c : cases) {
        Clear();
        kwResetMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, 0.6f);
        kwDrawControlFlags = c.flags;
        SetConstantMaterialColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        kwDrawGcModel(&quad->model);
        kwDrawControlFlags = 0;
        ExpectNear(At(0.0f, 0.0f), c.want, 6, "flags " + std::to_string(c.flags) + " " + Row(32));
        ExpectNear(At(0.8f, 0.8f), {0, 0, 0, 255}, 0, "outside the quad " + Row(32));
    }
}

// A model is sent to the device only when some of it can land in the
// picture: wholly beyond one side of the view (or before the near or past the
// far plane) it costs no draw, from its display-list cache or drawn from its
// arrays each time; a model across an edge still draws the part inside.
TEST_F(GcModelPixels, ModelsWhollyOutsideTheViewSendNoDraws) {
    auto cube = gcbuild::CubeModel();
    // The cube spans +-0.3 about its place, its quad x -0.6..-0.1 at 0.4 before it.
    const struct {
        const char* name;
        float x, y, z;
        bool drawn;
    } cases[] = {
        {"middle", 0.0f, 0.0f, 0.6f, true},        {"across the right edge", 1.1f, 0.0f, 0.6f, true},
        {"across the near plane", 0.0f, 0.0f, 0.1f, true}, {"right", 2.0f, 0.0f, 0.6f, false},
        {"left", -2.0f, 0.0f, 0.6f, false},        {"above", 0.0f, 2.0f, 0.6f, false},
        {"below", 0.0f, -2.0f, 0.6f, false},       {"behind the near plane", 0.0f, 0.0f, -1.0f, false},
        {"past the far plane", 0.0f, 0.0f, 2.0f, false},
    };
    for (bool caching : {true, false}) {
        kwSetDisplayListCaching(caching);
        for (const auto& c : cases) {
            kwReleaseGcModelLists(&cube->model);
            // The first draw of a cached list makes its record; the second draws from it.
            for (int pass = 0; pass < 2; ++pass) {
                const std::string what = std::string(c.name) + (caching ? " cached" : " from the arrays") + " pass " +
                                         std::to_string(pass);
                Clear();
                (void)ctx_.Read();
                const std::uint64_t before = ctx_.device()->IssuedDrawCount();
                kwResetMatrixStack();
                kwTranslateMatrix(kwGetCurrentMatrix(), c.x, c.y, c.z);
                kwDrawGcModel(&cube->model);
                const odytest::GlTestContext::Picture picture = ctx_.Read();
                const std::uint64_t draws = ctx_.device()->IssuedDrawCount() - before;
                bool lit = false;
                for (std::uint32_t y = 0; y < 64; ++y)
                    for (std::uint32_t x = 0; x < 64; ++x) lit |= picture.Pixel(x, y) != Rgba{0, 0, 0, 255};
                EXPECT_EQ(lit, c.drawn) << what;
                if (c.drawn) {
                    EXPECT_GT(draws, 0u) << what;
                } else if (!caching || pass == 1) {
                    // The cache's first draw is sent whatever its place.
                    EXPECT_EQ(draws, 0u) << what;
                }
            }
        }
    }
    kwSetDisplayListCaching(true);
}

// The view test says "outside" only when it can be sure: never for a program
// whose positions are not placed by the built-in vertex text, nor for a box
// with a value that is not finite.
TEST_F(GcModelPixels, ClipVolumeTestKeepsWhatItCannotJudge) {
    kwResetMatrixStack();
    kwSetWorldMatrix(kwGetCurrentMatrix(), 0);
    kwSetShaderMode(1);
    const float lo[3] = {2.0f, -0.1f, 0.5f}, hi[3] = {2.5f, 0.1f, 0.6f};
    EXPECT_TRUE(kwIsBoxOutsideClipVolume(lo, hi));
    const float across[3] = {0.9f, -0.1f, 0.5f};
    EXPECT_FALSE(kwIsBoxOutsideClipVolume(across, hi));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float broken[3] = {2.0f, nan, 0.5f};
    EXPECT_FALSE(kwIsBoxOutsideClipVolume(broken, hi));
    ctx_.device()->SetShaders(ctx_.vertexShader(), ctx_.colourShader());
    EXPECT_FALSE(kwIsBoxOutsideClipVolume(lo, hi));
}

} // namespace
} // namespace gcmodelpixeltest
