// Platform models, screen quads and the loading pictures on the null device:
// the model file's decoding (tool-built, damaged), the disc, the vertices the
// quads and models put into the batch.
#include "tests/support/DrawStateFixture.h"

#include "graphics/kw/KwPcModel.h"
#include "graphics/rendercore/Resources.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/Resource.h"
#include "tests/support/TestSupport.h"
#include "tools/picture/PcModelBuild.h"
#include "tools/picture/PictureBuild.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using drawstatetest::NullLibrary;
namespace rc = Runix::RenderCore;

// Laid straight over batch bytes by LastQuad, so field order and size must match what the quad
// code writes: position at 0, colour at 12, texture coordinates at 16, 24 bytes in all.
struct PcModelTestQuadVertex {
    float x, y, z;
    std::uint32_t argb;
    float u, v;
};

// Derives the position and texture coordinates from x, so that vertices with different x differ in
// several fields: x = 2 gives position (2, 4, 6), u = 0.2 and v = 0.1. The colour serves as a tag
// that shows which vertex ended up where.
pcmodelbuild::Vertex PcModelTestVertex(float x, std::uint32_t colour) {
    return pcmodelbuild::Vertex{x, 2 * x, 3 * x, 0, 1, 0, colour, x / 10, x / 20};
}

// Puts the process-wide loading state (hooks, data folder, loading mode) to known values after the
// base fixture is up, so that a test does not depend on what an earlier one left there.
class PcModelNull : public NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        NowLoadingMode = 1;
    }
    // Undoes SetUp in reverse: the deferred frees are run while the base fixture still stands, and
    // only then is that taken down.
    void TearDown() override {
        ResetLoadingHooks();
        DeferredFreeUpdate(1);
        NullLibrary::TearDown();
    }
    // The image in a buffer of exactly its size, so a read past it is a read past the allocation.
    PcModel* Decode(const std::string& bytes) {
        // This copy is gone once Decode returns, while the tests go on reading the model, so a
        // decoded model must hold its own data and not point into the image.
        const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
        return PcModelDecode(image.empty() ? nullptr : image.data(), image.size(), "test");
    }
    // The quad kwDrawScreenQuad or DrawScreenTexture just wrote.
    void LastQuad(std::uint32_t start, PcModelTestQuadVertex out[4]) const {
        // start is a byte offset, taken from kwBatch.writeOffset before the draw; the four
        // vertices are the 96 bytes from there.
        std::memcpy(out, kwBatch.buffer + start, 4 * sizeof(PcModelTestQuadVertex));
    }
};

TEST_F(PcModelNull, SampleCubeLoadsThreeMeshesWithTheirTextures) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    PcModel* model = PcModelLoad();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->meshCount, 3);
    ASSERT_EQ(model->meshes.size(), 3u);
    EXPECT_EQ(model->vertices.size(), 36u);
    // Here extra holds a mesh's vertex count: three meshes of 12 make up the 36 above.
    for (TextureHolder* mesh : model->meshes) EXPECT_EQ(mesh->extra, 12);
    ASSERT_NE(model->meshes[0]->desc.texture, nullptr);
    EXPECT_EQ(model->meshes[0]->desc.texture->GetMipCount(), 4u); // a ".dds" from the pack: full chain
    EXPECT_EQ(model->meshes[1]->desc.texture, nullptr);            // "NoTexture"
    ASSERT_NE(model->meshes[2]->desc.texture, nullptr);
    EXPECT_EQ(model->meshes[2]->desc.texture->GetMipCount(), 1u); // a ".png": one level
    // Each vertex as the builder wrote it (the first triangle of mesh 1: a y face).
    const pcmodelbuild::Mesh built = pcmodelbuild::SampleCube()[0].meshes[1];
    for (int i = 0; i < 3; ++i) {
        // The model stores vertices already expanded through the indices, so the builder's side
        // has to be looked up index by index.
        const pcmodelbuild::Vertex& b = built.vertices[built.indices[i]];
        // Mesh 0 fills vertices 0 to 11, so mesh 1 starts at 12.
        const PcVertex& v = model->vertices[12 + i];
        EXPECT_EQ(v.x, b.x);
        EXPECT_EQ(v.y, b.y);
        EXPECT_EQ(v.z, b.z);
        EXPECT_EQ(v.ny, b.ny);
        EXPECT_EQ(v.colour, b.colour);
        EXPECT_EQ(v.u, b.u);
        EXPECT_EQ(v.v, b.v);
    }
    kwReleasePcModel(model);
}

// The model is looked up from the working directory, so an empty one stands for a missing file.
TEST_F(PcModelNull, MissingModelFileGivesNull) {
    odytest::TempDir empty;
    odytest::ScopedCwd cwd(empty.path());
    EXPECT_EQ(PcModelLoad(), nullptr);
}

TEST_F(PcModelNull, SkippedIndexKeepsTheNextMeshRunAligned) {
    pcmodelbuild::Object object;
    pcmodelbuild::Mesh a, b;
    a.vertices = {PcModelTestVertex(1, 0x11), PcModelTestVertex(2, 0x12), PcModelTestVertex(3, 0x13)};
    a.indices = {0, 1, 3, 2}; // 3 equals the vertex count: skipped
    b.vertices = {PcModelTestVertex(7, 0x21), PcModelTestVertex(8, 0x22), PcModelTestVertex(9, 0x23)};
    // The largest 32-bit index must be dropped as well; read as a signed number it would be -1 and
    // pass a plain "less than the count" test.
    b.indices = {2, 1, 0, 0xFFFFFFFFu};
    object.meshes = {a, b};
    PcModel* model = Decode(pcmodelbuild::BuildPcModel({object}));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->vertices.size(), 6u);
    EXPECT_EQ(model->meshes[0]->extra, 3); // the vertices kept, not the index count
    EXPECT_EQ(model->meshes[1]->extra, 3);
    // The 99s show that the call really writes both results.
    std::uint32_t first = 99, count = 99;
    ASSERT_TRUE(kwPcModelMeshRun(model, 1, &first, &count));
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(count, 3u);
    // Index 3 was dropped, so index 2 moved up into the third place and brought its colour 0x13
    // along.
    EXPECT_EQ(model->vertices[2].colour, 0x13u);
    EXPECT_EQ(model->vertices[3].colour, 0x23u); // mesh 1 starts with its own first index
    // Meshes count from 0, so 2 is the first number past the end.
    EXPECT_FALSE(kwPcModelMeshRun(model, 2, &first, &count));
    kwReleasePcModel(model);
}

TEST_F(PcModelNull, DamagedFilesGiveNullWithoutReadingPastTheImage) {
    pcmodelbuild::Object object;
    pcmodelbuild::Mesh mesh;
    mesh.vertices = {PcModelTestVertex(1, 1), PcModelTestVertex(2, 2), PcModelTestVertex(3, 3)};
    mesh.indices = {0, 1, 2};
    // Two meshes, so that the damage below, done to the second, is met after a good one has
    // already been decoded.
    object.meshes = {mesh, mesh};
    const std::string good = pcmodelbuild::BuildPcModel({object});
    PcModel* whole = Decode(good);
    ASSERT_NE(whole, nullptr);
    kwReleasePcModel(whole);
    // Every cut of the file.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        const std::string cut = good.substr(0, size);
        EXPECT_EQ(Decode(cut), nullptr);
    }

    // Changes a copy, so each case carries just its own damage and the shared object stays good
    // for the next.
    auto damaged = [&](auto change) {
        pcmodelbuild::Object o = object;
        change(o.meshes[1]);
        return pcmodelbuild::BuildPcModel({o});
    };
    // One character over the longest name accepted; the 103-character case at the end holds the
    // other side of the limit.
    EXPECT_EQ(Decode(damaged([](pcmodelbuild::Mesh& m) { m.texture = std::string(104, 'a'); })), nullptr);
    EXPECT_EQ(Decode(damaged([](pcmodelbuild::Mesh& m) { m.vertexCountField = 0x10000000u; })), nullptr);
    // As a signed number this count is -1, so a check against an upper limit alone would let it
    // through.
    EXPECT_EQ(Decode(damaged([](pcmodelbuild::Mesh& m) { m.vertexCountField = 0xFFFFFFFFu; })), nullptr);
    // With four-byte indices this count needs 2^32 bytes, which wraps to 0 in 32-bit arithmetic
    // and would then seem to fit in any file.
    EXPECT_EQ(Decode(damaged([](pcmodelbuild::Mesh& m) { m.indexCountField = 0x40000000u; })), nullptr);
    std::string negativeObjects = good;
    std::memset(&negativeObjects[8 + 7 + 4], 0xFF, 4); // after the blocks "pcmodel" and a 4-byte one
    EXPECT_EQ(Decode(negativeObjects), nullptr);
    // A 103-byte name is still fine.
    PcModel* longName = Decode(damaged([](pcmodelbuild::Mesh& m) { m.texture = std::string(103, 'a'); }));
    EXPECT_NE(longName, nullptr);
    kwReleasePcModel(longName);
}

TEST_F(PcModelNull, DiscIsANineteenVertexFanOfTheUnitCircle) {
    PcModel* disc = PcModelCreateDisc();
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->meshCount, 1);
    // meshCount is 1 although there are no mesh records, so code that loops over meshCount must
    // not index meshes for a disc.
    EXPECT_TRUE(disc->meshes.empty());
    ASSERT_EQ(disc->vertices.size(), 19u);
    EXPECT_EQ(disc->vertices[0].x, 0.0f);
    EXPECT_EQ(disc->vertices[0].z, 0.0f);
    for (std::size_t i = 0; i < 19; ++i) {
        const PcVertex& v = disc->vertices[i];
        EXPECT_EQ(v.colour, kPcModelDiscColour);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.u, 0.0f);
        // Vertex 0 is the fan's centre and does not lie on the circle.
        if (i > 0) {
            EXPECT_NEAR(v.x * v.x + v.z * v.z, 1.0f, 1e-6f) << i;
        }
    }
    // The quarter points must be exact, and they are not evenly spaced: 4 steps from vertex 1 to
    // 5, 5 steps from 5 to 10, then 4 from 10 to 14. One fixed angle per step would miss some of
    // them.
    EXPECT_EQ(disc->vertices[1].x, -1.0f);
    EXPECT_EQ(disc->vertices[5].x, 0.0f);
    EXPECT_EQ(disc->vertices[5].z, 1.0f);
    EXPECT_EQ(disc->vertices[10].x, 1.0f);
    EXPECT_EQ(disc->vertices[14].z, -1.0f);

    Null()->ClearCalls();
    kwDrawPcModel(0, 0, 0, 0, 0, 0, 1, 1, 1, disc, kPcModelFan);
    const auto draws = CallsStarting("DrawFromMemory");
    ASSERT_EQ(draws.size(), 1u);
    // A fan of 19 vertices makes 19 - 2 = 17 triangles; 36 is the size of a vertex in bytes.
    EXPECT_EQ(draws[0], "DrawFromMemory " + std::to_string(rc::kPrimTriangleFan) + " 17 36");
    EXPECT_EQ(Null()->CountCalls("BindTexture 0 none"), 1u); // no mesh records: no texture
    EXPECT_EQ(Ps(kwreg::kPsCombine0)[0], 4.0f);
    kwReleasePcModel(disc);
}

TEST_F(PcModelNull, ThreeMeshesDrawTheirOwnRunsAndUntexturedMeshesBindNone) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    PcModel* model = PcModelLoad();
    ASSERT_NE(model, nullptr);
    const int depthBefore = kwGetMatrixStackDepth();
    Null()->ClearCalls();
    // Taken before the draw, because drawing moves the write offset on and the vertices are read
    // back from here below.
    const std::uint32_t start = kwBatch.writeOffset;
    kwDrawPcModel(1, 2, 3, 0, 0x4000, 0, 2, 2, 2, model, kPcModelTriangles);
    const auto draws = CallsStarting("DrawFromMemory");
    ASSERT_EQ(draws.size(), 3u);
    // 12 vertices as a triangle list make 4 triangles for each mesh.
    for (const std::string& d : draws) EXPECT_EQ(d, "DrawFromMemory " + std::to_string(rc::kPrimTriangleList) + " 4 36");
    EXPECT_EQ(Null()->CountCalls("BindTexture 0 none"), 1u); // mesh 1 only
    EXPECT_EQ(Vs(kwreg::kVsTexGenKind)[0], 2.5f);          // mesh 2 last: identity, kind 2
    EXPECT_EQ(kwGetMatrixStackDepth(), depthBefore);
    // Mesh 1's run, with its colour turned to ARGB.
    std::uint32_t colour = 0;
    // The runs lie one after the other in the batch: 12 vertices of 36 bytes skip mesh 0, and 24
    // more bytes skip the position and normal, which gives offset 456.
    std::memcpy(&colour, kwBatch.buffer + start + 12 * 36 + 24, 4);
    EXPECT_EQ(colour, kwRgbaToArgb(model->vertices[12].colour));
    EXPECT_EQ(State(rc::kRsZEnable), 1u);
    EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 0u);
    kwReleasePcModel(model);
}

TEST_F(PcModelNull, ScreenQuadVerticesScaleByDepthAndTurnTheColour) {
    auto* texture = new rc::Texture();
    const std::string dds = picbuild::BuildDds(picbuild::SolidPicture(4, 4, 0xFFFFFFFFu));
    ASSERT_TRUE(texture->CreateFromMemory(dds.data(), static_cast<std::uint32_t>(dds.size()), 1, 1));
    TextureHolder* holder = TextureHolderNew(texture);
    // A marker, checked at the end to show that the quads write to the description only.
    holder->extra = 77;
    struct Case {
        float depth, k;
    };
    // The three pairs fit k = -(1 + 1 / depth): depth 1 gives -2 and 0.5 gives -3. Depth 0 cannot
    // be divided by and gives -1.
    for (const Case c : {Case{0.0f, -1.0f}, Case{1.0f, -2.0f}, Case{0.5f, -3.0f}}) {
        SCOPED_TRACE(c.depth);
        // Both entry points must write the same vertices, one given the holder and the other its
        // description.
        for (int useDrawScreenTexture = 0; useDrawScreenTexture < 2; ++useDrawScreenTexture) {
            const std::uint32_t start = kwBatch.writeOffset;
            // Set before each draw so that the check after it shows the quad puts the shader mode
            // back.
            KwShaderModeCurrent = 2;
            if (useDrawScreenTexture)
                DrawScreenTexture(holder, 10, 20, 30, 40, c.depth, 0.1f, 0.2f, 0.3f, 0.4f, 0x11223344u);
            else
                kwDrawScreenQuad(&holder->desc, 10, 20, 30, 40, c.depth, 0.1f, 0.2f, 0.3f, 0.4f, 0x11223344u);
            EXPECT_EQ(KwShaderModeCurrent, 2);
            PcModelTestQuadVertex q[4];
            LastQuad(start, q);
            const float k = c.k;
            // Corners run top left, bottom left, bottom right, top right. The far edges are 10 +
            // 30 = 40 and 20 + 40 = 60, and positions are multiplied by k: at depth 1 the first
            // corner is (-20, -40). Texture coordinates are not scaled.
            const float expected[4][5] = {{10 * k, 20 * k, 0.1f, 0.2f},
                                          {10 * k, 60 * k, 0.1f, 0.4f},
                                          {40 * k, 60 * k, 0.3f, 0.4f},
                                          {40 * k, 20 * k, 0.3f, 0.2f}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
                EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
                EXPECT_FLOAT_EQ(q[i].z, k) << i;
                // The colour is passed as RGBA and stored as ARGB, so the low byte 0x44 moves to
                // the top.
                EXPECT_EQ(q[i].argb, 0x44112233u) << i;
                EXPECT_EQ(q[i].u, expected[i][2]) << i;
                EXPECT_EQ(q[i].v, expected[i][3]) << i;
            }
        }
    }
    // The description words the quads set; the holder's own word is left alone.
    EXPECT_EQ(holder->desc.wrapU, 0);
    EXPECT_EQ(holder->desc.minFilter, 1);
    EXPECT_EQ(holder->desc.mipmap, 1);
    EXPECT_EQ(holder->desc.paletteBank, -1);
    EXPECT_EQ(holder->extra, 77);
    EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 1u); // DrawScreenTexture leaves blending on

    // DrawScreenTexture keeps the caller's viewport.
    kwSetViewport(0, 240, 640, 240, 0, 1);
    DrawScreenTexture(holder, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    float viewport[4];
    kwGetViewportRect(viewport);
    // Elements 1 and 3 are the top and the height; a viewport reset to the full screen would not
    // keep both at 240.
    EXPECT_FLOAT_EQ(viewport[1], 240.0f);
    EXPECT_FLOAT_EQ(viewport[3], 240.0f);

    // Nothing to draw: no vertices.
    const std::uint32_t before = kwBatch.writeOffset;
    DrawScreenTexture(nullptr, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    // A holder without a texture must be turned away just like a null holder.
    TextureHolder empty;
    DrawScreenTexture(&empty, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(kwBatch.writeOffset, before);
    TextureHolderDelete(holder);
}

TEST_F(PcModelNull, LoadingPicturesFallBackToLanguageZero) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    struct Case {
        int language;
        std::uint32_t textWidth;
    };
    // Languages 3 and 5 have text pictures of their own, told apart by width. 7 and -1 have none
    // and both get the 16-wide picture of language 0, so a negative number must be handled too.
    for (const Case c : {Case{3, 64}, Case{5, 96}, Case{7, 16}, Case{-1, 16}}) {
        SCOPED_TRACE(c.language);
        kwLoadLoadingPicturesFor(c.language);
        ASSERT_NE(kwLoadingPicture(kLoadingPictureText), nullptr);
        EXPECT_EQ(kwLoadingPicture(kLoadingPictureText)->GetWidth(), c.textWidth);
        ASSERT_NE(kwLoadingPicture(kLoadingPictureIcon), nullptr);
        EXPECT_EQ(kwLoadingPicture(kLoadingPictureIcon)->GetWidth(), 64u);
    }
    EXPECT_EQ(kwLoadingTextPictureName(3), "LOAD_text_3.dds");
    // A slot number past the two pictures gives null, unlike a picture that failed to load, which
    // is a texture that is not valid.
    EXPECT_EQ(kwLoadingPicture(2), nullptr);

    // Without the pack both entries are empty textures.
    odytest::TempDir empty;
    // Declared after the directory, so it is destroyed first and the working directory is restored
    // before the temporary one goes.
    odytest::ScopedCwd inEmpty(empty.path());
    kwLoadLoadingPicturesFor(0);
    ASSERT_NE(kwLoadingPicture(kLoadingPictureText), nullptr);
    // The pictures loaded in the loop were valid, so this also shows that a failed load replaces
    // them instead of keeping the old ones.
    EXPECT_FALSE(kwLoadingPicture(kLoadingPictureText)->IsValid());
    EXPECT_FALSE(kwLoadingPicture(kLoadingPictureIcon)->IsValid());
}

} // namespace
