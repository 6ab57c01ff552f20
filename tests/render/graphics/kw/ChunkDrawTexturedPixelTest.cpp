// A picture of a textured chunk model read from chunk files and drawn through
// the object-tree walk on the GL device: the tool-built cube, its texture list
// naming one converted console texture (left half red, right half blue), lit
// by one directional light.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "src/Kwutil/KwChunkFile.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/SolidTexture.h"
#include "tools/chunk/ChunkBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace chunkdrawtexpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class TexturedChunkPixels : public ::testing::Test {
protected:
    TexturedChunkPixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        kwSetTextureList(nullptr);
        library_.reset();
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

void* TexCubeRead(const std::string& stream, std::size_t* offset, const char* wantTag) {
    char tag[4] = {};
    void* object = kwReadChunk(stream.data(), stream.size(), offset, tag);
    EXPECT_EQ(std::string(tag, 4), wantTag);
    return object;
}

std::string TexCubeRow(const GlTestContext& ctx, std::uint32_t y) {
    std::ostringstream out;
    for (std::uint32_t x = 14; x < 50; x += 2) out << x << ":" << PixelText(ctx.Pixel(x, y)) << " ";
    return out.str();
}

TEST_F(TexturedChunkPixels, LitTexturedCubeFromChunkFiles) {
    // The chunk tool's cube (textured strips with coordinates after a texture
    // chunk of entry 0), turned an eighth about Y so that two faces show.
    chunkbuild::TreeDesc tree = chunkbuild::CubeTree(0.25f);
    tree.nodes[0].flags = kKwObjectNoScale;
    tree.nodes[0].position = {0.0f, 0.0f, 0.5f};
    tree.nodes[0].angles = {0, 0x2000, 0};
    const std::string stream = chunkbuild::ObjectTreeChunk(tree) + chunkbuild::TextureListChunk({"cubetex"});
    std::size_t offset = 0;
    auto* root = static_cast<KwObject*>(TexCubeRead(stream, &offset, "KWCM"));
    auto* list = static_cast<KwTexList*>(TexCubeRead(stream, &offset, "KWTL"));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1u);
    EXPECT_STREQ(list->textures[0].name, "cubetex");

    // The texture, converted into a device texture and entered in the tables
    // the way the loader does it.
    std::vector<std::uint32_t> argb(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) argb[std::size_t(y * 4 + x)] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, argb, 91);
    ASSERT_FALSE(image.empty());
    KwTexSurface* surface = kwAllocTextureSurface(91);
    ASSERT_NE(surface, nullptr);
    TexConvTexels texels;
    ASSERT_EQ(TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()),
              kTexChunkPvrt);
    ASSERT_EQ(PvrTextureConvert(*surface, texels), TexConvResult::kConverted);
    ASSERT_NE(surface->texture, nullptr);
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    ASSERT_NE(entry, nullptr);
    list->textures[0].memEntry = entry;
    kwSetTextureList(list);

    // The cube has no material chunk: it takes the material colour in force,
    // here white (the renderer starts the register at zero).
    kwSetMaterialColor(4, 0xFFFFFFFFu);
    // u runs along each face's first axis, which on the two faces in view
    // points to the left of the screen: the red half (u < 0.5) lies on each
    // face's right side, the blue half on its left. The faces meet at x = 32.
    struct Spot {
        std::uint32_t x;
        bool red;
        bool rightFace;
    };
    const Spot spots[] = {{24, false, false}, {30, true, false}, {35, false, true}, {40, true, true}};
    // Light 0 travels along -x (it shines from the right), then along +x.
    for (float travel : {-1.0f, 1.0f}) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwSetAmbientColor(0.15f, 0.15f, 0.15f);
        kwSetLightColor(0, 1.0f, 1.0f, 1.0f);
        kwSetLightVector(0, travel, 0.0f, 0.0f);
        kwApplyLight(0);
        kwLightTable().mask = 1;
        kwDrawChunkObject(root);
        EXPECT_EQ(kwChunkDrawCounters().strips, 6u);
        EXPECT_EQ(kwChunkDrawCounters().badTextures, 0u);
        const std::string row = TexCubeRow(ctx_, 32);
        const Rgba outside = ctx_.Pixel(6, 32);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << row;
        for (const Spot& spot : spots) {
            const Rgba p = ctx_.Pixel(spot.x, 32);
            const bool lit = spot.rightFace == (travel < 0);
            // The texture colour, scaled by the light: full light on the face
            // toward it, ambient only on the one turned away.
            const int shown = spot.red ? p[0] : p[2];
            const int other = spot.red ? p[2] : p[0];
            EXPECT_LE(p[1], 8) << "x " << spot.x << " travel " << travel << " " << row;
            EXPECT_LE(other, 8) << "x " << spot.x << " travel " << travel << " " << row;
            if (lit) {
                EXPECT_GT(shown, 180) << "x " << spot.x << " travel " << travel << " " << row;
            } else {
                EXPECT_GT(shown, 20) << "x " << spot.x << " travel " << travel << " " << row;
                EXPECT_LT(shown, 80) << "x " << spot.x << " travel " << travel << " " << row;
            }
        }
    }

    kwSetTextureList(nullptr);
    EXPECT_EQ(kwReleaseTextureList(list), 1);
    kwFreeChunk(list);
    kwFreeChunk(root);
}

// An environment-mapped plain strip (type 64, attributes: environment and
// unlit) over a grey material with a green environment texture: the texture
// modulates the grey normally, and is added to it while the cut-scene
// player's environment switch is on.
TEST_F(TexturedChunkPixels, EnvironmentSwitchAddsTheEnvironmentTexture) {
    KwTexSurface* surface = odytest::SolidTextureSurface(92, 0xFF00FF00u);
    ASSERT_NE(surface, nullptr);
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    ASSERT_NE(entry, nullptr);
    KwTexName names[1] = {{"shine", 0, entry}};
    KwTexList list{names, 1};
    kwSetTextureList(&list);

    std::vector<std::uint32_t> words;
    const float corners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const auto& c : corners)
        for (float f : {c[0], c[1], 0.5f, 0.0f, 0.0f, -1.0f}) words.push_back(chunkbuild::FloatWord(f));
    std::vector<std::uint32_t> vertices = chunkbuild::VertexChunk(41, 0, 0, 4, words);
    vertices.push_back(0xFF);
    std::vector<std::uint16_t> polygons = chunkbuild::TextureChunk(0, 0);
    // Material chunk: grey 0x80 in every channel, opaque.
    for (std::uint16_t w : {std::uint16_t{17}, std::uint16_t{2}, std::uint16_t{0x8080}, std::uint16_t{0xFF80}})
        polygons.push_back(w);
    chunkbuild::StripDesc strip;
    for (std::uint16_t i = 0; i < 4; ++i) strip.vertices.push_back({i, 0, 0});
    const auto strips = chunkbuild::StripChunk(64, 0x41, {strip});
    polygons.insert(polygons.end(), strips.begin(), strips.end());
    polygons.push_back(0xFF);
    KwModel model{};
    model.vertexList = vertices.data();
    model.vertexWords = static_cast<std::uint32_t>(vertices.size());
    model.polygonList = polygons.data();
    model.polygonWords = static_cast<std::uint32_t>(polygons.size());

    const struct {
        std::int32_t envSwitch;
        Rgba want;
    } cases[] = {{0, {0, 128, 0, 255}}, {1, {128, 255, 128, 255}}, {0, {0, 128, 0, 255}}};
    for (const auto& c : cases) {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        EventEnvMapSwitch = c.envSwitch;
        kwDrawChunkModel(&model);
        EventEnvMapSwitch = 0;
        const Rgba p = ctx_.Pixel(32, 32);
        Rgba want = c.want;
        want[3] = p[3];
        EXPECT_TRUE(odytest::PixelNear(p, want, 8))
            << "switch " << c.envSwitch << ": " << PixelText(p) << " want " << PixelText(want) << " "
            << TexCubeRow(ctx_, 32);
        const Rgba outside = ctx_.Pixel(4, 4);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << PixelText(outside);
    }
    kwSetTextureList(nullptr);
}

} // namespace
} // namespace chunkdrawtexpixeltest
