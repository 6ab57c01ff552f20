// Chunk-model drawing on the null device: the depth state a strip chunk
// chooses, layer groups drawn as one batch with their stage registers, and
// the position-only variant used while rendering into a texture.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwObjectTree.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/chunk/ChunkBuild.h"

#include <cstring>
#include <utility>
#include <vector>

namespace chunklayerstest {
namespace {

namespace rc = Runix::RenderCore;

// A chunk model over words owned by the test.
struct ChunkLayersModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};

    explicit ChunkLayersModel(const chunkbuild::ModelDesc& desc) : vertices(desc.vertexWords), polygons(desc.polygonWords) {
        Point();
    }
    ChunkLayersModel(std::vector<std::uint32_t> v, std::vector<std::uint16_t> p)
        : vertices(std::move(v)), polygons(std::move(p)) {
        Point();
    }
    void Point() {
        model.vertexList = vertices.empty() ? nullptr : vertices.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonList = polygons.data();
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
    }
};

// The null library with a texture list of four entries whose surfaces have
// device textures; entry 0's format word is set per case.
class ChunkLayersNull : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        kwResetMatrixStack();
        kwDepthState = kKwDepthResend;
        kwDepthStateLock = 0;
        for (int i = 0; i < 4; ++i) {
            surfaces_[i].globalIndex = 100 + i;
            surfaces_[i].texture = kwCreateTexture(4, 4, 0, 1);
            entries_[i] = KwTexMemEntry{0, 0, 0, &surfaces_[i], 1, 1};
            names_[i] = KwTexName{"layer", 0, &entries_[i]};
        }
        list_ = KwTexList{names_, 4};
        kwSetTextureList(&list_);
    }
    void TearDown() override {
        kwSetTextureList(nullptr);
        // The surfaces are this fixture's: the context must not point at them afterwards.
        kwCurrentTextureContext->texture = nullptr;
        for (KwTexSurface& s : surfaces_) kwDeleteObject(s.texture);
        kwRenderToTexture = 0;
        NullLibrary::TearDown();
    }
    std::size_t Draws() const { return Null()->CountCalls("DrawFromMemory"); }

    KwTexSurface surfaces_[4];
    KwTexMemEntry entries_[4];
    KwTexName names_[4];
    KwTexList list_{};
};

TEST_F(ChunkLayersNull, StripBlendingChoosesTheDepthState) {
    // A textured quad after texture chunk 0, a blend chunk and the strip flags.
    struct Case {
        const char* name;
        std::uint32_t formatWord;
        std::uint8_t flags, source, destination;
        std::int32_t state;
        std::uint8_t forceBlend = 0, forceDestination = 0;
    };
    const Case cases[] = {
        {"no blending", 14, 0x00, 4, 5, kKwDepthOpaque},
        {"one-bit alpha texture", 14, 0x08, 4, 5, kKwDepthAlphaTest},
        {"use alpha (flag bit 7)", 14, 0x80, 4, 5, kKwDepthTranslucent},
        {"additive source", 14, 0x08, 1, 5, kKwDepthTranslucent},
        {"additive destination", 14, 0x08, 4, 1, kKwDepthTranslucent},
        {"other texture format", 0x10000, 0x08, 4, 5, kKwDepthTranslucent},
        {"forced blending", 14, 0x00, 4, 5, kKwDepthAlphaTest, 1, 0},
        {"forced destination 3 over 1", 14, 0x08, 4, 1, kKwDepthAlphaTest, 0, 1},
    };
    for (const Case& c : cases) {
        surfaces_[0].formatWord = c.formatWord;
        kwChunkForceBlend = c.forceBlend;
        kwChunkForceDestination = c.forceDestination;
        chunkbuild::ModelDesc desc = chunkbuild::LayeredQuadModel(1);
        // Blend chunk first, then the texture and strip chunks with the case's flags.
        desc.polygonWords.insert(desc.polygonWords.begin(),
                                 static_cast<std::uint16_t>(1 | ((c.source << 3 | c.destination) << 8)));
        desc.polygonWords[3] = static_cast<std::uint16_t>(65 | (c.flags << 8));
        ChunkLayersModel m(desc);
        kwDrawChunkModel(&m.model);
        EXPECT_EQ(kwDepthState, c.state) << c.name;
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.flags || c.forceBlend ? 1u : 0u) << c.name;
        if (c.flags || c.forceBlend) {
            EXPECT_EQ(State(rc::kRsDestBlend), kwBlendFactorFromCode(c.forceDestination ? 3 : c.destination)) << c.name;
        }
        EXPECT_EQ(State(rc::kRsZEnable), 1u) << c.name;
        EXPECT_EQ(State(rc::kRsZWriteEnable), c.state == kKwDepthTranslucent ? 0u : 1u) << c.name;
        if (c.state == kKwDepthAlphaTest) {
            EXPECT_EQ(State(rc::kRsAlphaTestEnable), 1u) << c.name;
            EXPECT_EQ(State(rc::kRsAlphaFunc), kwCompareFromCode(4)) << c.name;
            EXPECT_EQ(State(rc::kRsAlphaRef), 64u) << c.name;
        }
        if (c.state == kKwDepthTranslucent) {
            EXPECT_EQ(State(rc::kRsAlphaTestEnable), 0u) << c.name;
            EXPECT_EQ(State(rc::kRsZFunc), kwCompareFromCode(3)) << c.name;
        }
    }
    kwChunkForceBlend = 0;
    kwChunkForceDestination = 0;
}

std::vector<std::uint32_t> ChunkLayersHookCalls;
void ChunkLayersHook(std::uint32_t value) { ChunkLayersHookCalls.push_back(value); }

TEST_F(ChunkLayersNull, LightingHookReplacesTheSetUpOnlyWhileBit19IsSet) {
    ChunkLayersModel m(chunkbuild::LayeredQuadModel(1));
    const std::uint32_t savedFlags = kwDrawControlFlags;
    kwChunkLightingHook = ChunkLayersHook;
    ChunkLayersHookCalls.clear();
    kwDrawControlFlags = savedFlags & ~(1u << 19);
    kwDrawChunkModel(&m.model);
    EXPECT_TRUE(ChunkLayersHookCalls.empty());

    kwDrawControlFlags = savedFlags | (1u << 19);
    Null()->ClearCalls();
    kwDrawChunkModel(&m.model);
    EXPECT_EQ(ChunkLayersHookCalls, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(kwChunkDrawCounters().strips, 1u) << "the strip is still drawn";
    kwChunkLightingHook = nullptr;
    kwDrawControlFlags = savedFlags;
}

TEST_F(ChunkLayersNull, LayerGroupIsOneBatchWithItsStages) {
    for (std::uint8_t layers : {2, 3}) {
        ChunkLayersModel m(chunkbuild::LayeredQuadModel(layers));
        Null()->ClearCalls();
        kwDrawChunkModel(&m.model);
        SCOPED_TRACE(int(layers));
        EXPECT_EQ(kwChunkDrawCounters().layerGroups, 1u);
        EXPECT_EQ(kwChunkDrawCounters().stripChunks, layers);
        EXPECT_EQ(kwChunkDrawCounters().strips, 1u);
        EXPECT_EQ(kwChunkDrawCounters().layerMismatches, 0u);
        // One draw of one strip: position, normal, colour and one coordinate pair per layer.
        const auto draws = CallsStarting("DrawFromMemory");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0], "DrawFromMemory " + std::to_string(rc::kPrimTriangleStrip) + " 2 " +
                                std::to_string(28 + 8 * layers));
        EXPECT_EQ(kwCurrentVertexStride(), 28u + 8u * layers);
        EXPECT_EQ(kwVertexAttribute(4 + layers - 1).enable, kKwAttrDirect);
        EXPECT_EQ(kwVertexAttribute(4 + layers).enable, kKwAttrAbsent);
        // Stage count, combine modes and identity texture matrices per layer.
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], float(layers));
        EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0)[0], 0.0f);
        for (std::uint32_t k = 1; k < layers; ++k) EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0 + k)[0], 1.0f) << k;
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsTexGenKind)[0], 2.5f);
        for (std::uint32_t k = 0; k < layers; ++k) {
            const std::uint32_t reg = kwreg::kTexMatrix0 + 4 * k;
            for (std::uint32_t row = 0; row < 4; ++row)
                for (std::uint32_t col = 0; col < 4; ++col) {
                    EXPECT_FLOAT_EQ(Vs(reg + row)[col], row == col ? 1.0f : 0.0f) << k;
                    EXPECT_FLOAT_EQ(Ps(reg + row)[col], row == col ? 1.0f : 0.0f) << k;
                }
        }
        // The last layer's texture went to its own sampler.
        EXPECT_EQ(Null()->CountCalls("BindTexture " + std::to_string(layers - 1)), 1u);
        // Layer j's coordinates (j + 1 repeats) ride in the last vertex of the strip.
        const std::uint32_t stride = kwCurrentVertexStride();
        const std::uint8_t* last = kwBatch.buffer + kwBatch.startOffset - stride;
        for (std::uint32_t k = 0; k < layers; ++k) {
            float uv[2];
            std::memcpy(uv, last + 28 + 8 * k, sizeof uv);
            EXPECT_FLOAT_EQ(uv[0], float(k + 1)) << k;
            EXPECT_FLOAT_EQ(uv[1], float(k + 1)) << k;
        }
    }

    // The blend and depth choice is made once, with the first chunk's flags.
    surfaces_[0].formatWord = 14;
    chunkbuild::ModelDesc desc = chunkbuild::LayeredQuadModel(2);
    desc.polygonWords.insert(desc.polygonWords.begin(), static_cast<std::uint16_t>(1 | ((4u << 3 | 5u) << 8)));
    desc.polygonWords[3] = static_cast<std::uint16_t>(65 | (0x08 << 8));
    ChunkLayersModel blended(desc);
    kwDrawChunkModel(&blended.model);
    EXPECT_EQ(kwDepthState, kKwDepthAlphaTest);

    // A list that ends inside a group draws the layers it has.
    chunkbuild::ModelDesc cut = chunkbuild::LayeredQuadModel(3);
    const std::size_t secondTexture = 2 + 3 + 1 + 4 * 5;  // texture, strip head, one strip of 4 x (index, u, v, 2 extra)
    ASSERT_EQ(cut.polygonWords[secondTexture], 8u);
    cut.polygonWords.resize(secondTexture + 2 + 3 + 1 + 4 * 3);
    cut.polygonWords.push_back(0xFF);
    ChunkLayersModel shortGroup(cut);
    Null()->ClearCalls();
    kwDrawChunkModel(&shortGroup.model);
    EXPECT_EQ(kwChunkDrawCounters().layerGroups, 1u);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(kwCurrentVertexStride(), 28u + 16u);
}

TEST_F(ChunkLayersNull, RenderToTextureDrawsPositionsInOneFlush) {
    // Two vertex chunks: two plain vertices (type 42: position, normal, colour)
    // and a weighted chunk in the to-texture layout (position and weight
    // word) that adds half of (4, 4, 4) into vertex 1. Two strip chunks.
    using chunkbuild::FloatWord;
    std::vector<std::uint32_t> v;
    std::vector<std::uint32_t> plain;
    for (float x : {1.0f, 2.0f}) {
        for (float f : {x, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f}) plain.push_back(FloatWord(f));
        plain.push_back(0x80FF0000u);
    }
    v = chunkbuild::VertexChunk(42, 0, 0, 2, plain);
    const std::uint32_t half = 1u | (128u << 16);  // vertex 1, weight 128 / 255
    const auto weighted = chunkbuild::VertexChunk(44, 1, 0, 1, {FloatWord(4), FloatWord(4), FloatWord(4), half});
    v.insert(v.end(), weighted.begin(), weighted.end());
    v.push_back(0xFF);
    chunkbuild::StripDesc strip;
    for (std::uint16_t i : {0, 1, 0, 1}) strip.vertices.push_back({i, 0, 0});
    std::vector<std::uint16_t> p = chunkbuild::StripChunk(65, 0, {strip});
    const auto second = chunkbuild::StripChunk(64, 0, {strip});
    p.insert(p.end(), second.begin(), second.end());
    p.push_back(0xFF);
    ChunkLayersModel m(v, p);

    // The ordinary loader refuses the four-word weighted vertices; the
    // to-texture one takes them.
    KwChunkListInfo info;
    EXPECT_FALSE(kwCheckChunkVertexList(m.vertices.data(), m.vertices.size(), &info));
    EXPECT_TRUE(kwCheckChunkVertexList(m.vertices.data(), m.vertices.size(), &info, true));

    kwRenderToTexture = 1;
    Null()->ClearCalls();
    KwChunkVertex* buffer = kwChunkVertexBuffer();
    buffer[1].normal = {7.0f, 7.0f, 7.0f};
    kwDrawChunkModel(&m.model);
    // One draw of both chunks' strips joined, three floats a vertex.
    const auto draws = CallsStarting("DrawFromMemory");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawFromMemory " + std::to_string(rc::kPrimTriangleStrip) + " 8 12");
    EXPECT_EQ(kwCurrentVertexStride(), 12u);
    EXPECT_EQ(kwChunkDrawCounters().strips, 2u);
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], 0.0f);
    // Positions loaded and accumulated; the normal left alone.
    const float w = 128.0f / 255.0f;
    EXPECT_FLOAT_EQ(buffer[1].position.x, 2.0f + 4.0f * w);
    EXPECT_FLOAT_EQ(buffer[1].position.z, 0.5f + 4.0f * w);
    EXPECT_FLOAT_EQ(buffer[1].normal.x, 7.0f);
    float first[3];
    std::memcpy(first, kwBatch.buffer + kwBatch.startOffset - 12 * 10, sizeof first);
    EXPECT_FLOAT_EQ(first[0], 1.0f);

    // Back on the screen the same strips are two draws of the ordinary layouts.
    kwRenderToTexture = 0;
    Null()->ClearCalls();
    ChunkLayersModel plainModel(chunkbuild::VertexChunk(42, 0, 0, 2, plain), p);
    plainModel.vertices.push_back(0xFF);
    plainModel.Point();
    kwDrawChunkModel(&plainModel.model);
    EXPECT_EQ(Draws(), 2u);
}

} // namespace
} // namespace chunklayerstest
