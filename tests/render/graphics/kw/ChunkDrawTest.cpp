// Chunk-model drawing on the null device: the strip constants each strip kind
// chooses, and the bounds the drawing keeps on bad indices.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/chunk/ChunkBuild.h"

#include <algorithm>
#include <vector>

namespace chunkdrawtest {
namespace {

using drawstatetest::NullLibrary;
namespace rc = Runix::RenderCore;

// One quad strip over vertices 0..3 of a coloured vertex list.
struct ChunkDrawQuad {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};

    ChunkDrawQuad(std::uint8_t stripType, std::uint16_t firstIndex, std::vector<std::uint16_t> prefix = {}) {
        std::vector<std::uint32_t> words;
        const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            words.push_back(chunkbuild::FloatWord(c[0]));
            words.push_back(chunkbuild::FloatWord(c[1]));
            words.push_back(chunkbuild::FloatWord(0.5f));
            words.push_back(0xFF808080u);
        }
        vertices = chunkbuild::VertexChunk(35, 0, 0, 4, words);
        vertices.push_back(0xFF);
        chunkbuild::StripDesc strip;
        for (std::uint16_t i = 0; i < 4; ++i)
            strip.vertices.push_back({static_cast<std::uint16_t>(firstIndex + i), 0, 255});
        polygons = prefix;
        const auto s = chunkbuild::StripChunk(stripType, 0, {strip});
        polygons.insert(polygons.end(), s.begin(), s.end());
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
    }
};

using ChunkDrawNull = NullLibrary;

TEST_F(ChunkDrawNull, StripKindsChooseTheirConstants) {
    struct Case {
        std::uint8_t type;
        float stages, combine;
    };
    for (const Case& c : {Case{64, 0.0f, 4.0f}, Case{65, 1.0f, 0.0f}, Case{66, 1.0f, 0.0f}, Case{64, 0.0f, 4.0f}}) {
        ChunkDrawQuad quad(c.type, 0);
        kwDrawChunkModel(&quad.model);
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], c.stages) << int(c.type);
        EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0)[0], c.combine) << int(c.type);
        EXPECT_EQ(kwChunkDrawCounters().strips, 1u);
    }
    // The setters on their own.
    SetTexturedStripConstants();
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], 1.0f);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0)[0], 0.0f);
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsTexGenKind)[0], 2.5f);
    SetUntexturedStripConstants();
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], 0.0f);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0)[0], 4.0f);
}

TEST_F(ChunkDrawNull, EnvironmentSwitchAddsTheShineOfPlainEnvironmentStrips) {
    // Environment-mapped strips (attribute bit 6) take the textured constants;
    // while the cut-scene player's switch is on, the plain ones (type 64) add
    // the environment texture (pixel-shader register 0 = 3) instead.
    struct Case {
        std::uint8_t type;
        std::int32_t envSwitch;
        float combine;
    };
    for (const Case& c : {Case{64, 0, 0.0f}, Case{64, 1, 3.0f}, Case{65, 1, 0.0f}, Case{64, 0, 0.0f}}) {
        EventEnvMapSwitch = c.envSwitch;
        ChunkDrawQuad quad(c.type, 0);
        quad.polygons[0] = static_cast<std::uint16_t>(c.type | (0x40u << 8));
        kwDrawChunkModel(&quad.model);
        EventEnvMapSwitch = 0;
        EXPECT_EQ(kwChunkDrawCounters().strips, 1u);
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsStageCount)[0], 1.0f) << int(c.type) << " switch " << c.envSwitch;
        EXPECT_FLOAT_EQ(Ps(kwreg::kPsCombine0)[0], c.combine) << int(c.type) << " switch " << c.envSwitch;
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsTexGenKind)[0], 1.5f) << "stage 0 reads the view-space normal";
    }
}

TEST_F(ChunkDrawNull, DefaultObjectIsAWhiteCubeAtTheCurrentMatrix) {
    const int depth = kwGetMatrixStackDepth();
    kwSetMaterialColor(4, 0u);
    kwDrawDefaultChunkObject();
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 1u);
    EXPECT_EQ(kwChunkDrawCounters().strips, 6u);
    EXPECT_EQ(kwChunkDrawCounters().skippedVertices, 0u);
    EXPECT_EQ(kwGetMatrixStackDepth(), depth);
    // The material chunk made the material colour opaque white; the vertices
    // carry no colour, so the strips take it.
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsMaterial0)[0], 1.0f);
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsMaterial0)[3], 1.0f);
    // Its vertices went through the current matrix into the shared buffer.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 10.0f, 0.0f, 0.0f);
    kwDrawDefaultChunkObject();
    kwPopMatrixStack();
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 24; ++i) {
        lowest = std::min(lowest, kwChunkVertexBuffer()[i].position.x);
        highest = std::max(highest, kwChunkVertexBuffer()[i].position.x);
    }
    EXPECT_FLOAT_EQ(lowest, 9.0f);
    EXPECT_FLOAT_EQ(highest, 11.0f);
}

TEST_F(ChunkDrawNull, BadIndicesAreBoundedNotRead) {
    // A strip index beyond the shared vertex buffer draws a zero vertex in its place.
    ChunkDrawQuad far(64, static_cast<std::uint16_t>(kKwChunkVertexBufferSize + 10));
    kwDrawChunkModel(&far.model);
    EXPECT_EQ(kwChunkDrawCounters().skippedVertices, 4u);
    EXPECT_EQ(kwChunkDrawCounters().strips, 1u);

    // A texture index beyond the current list binds nothing; the strip still draws.
    KwTexName names[1] = {{"one", 0, nullptr}};
    KwTexList list{names, 1};
    kwSetTextureList(&list);
    ChunkDrawQuad textured(65, 0, chunkbuild::TextureChunk(0, 5));
    kwDrawChunkModel(&textured.model);
    EXPECT_EQ(kwChunkDrawCounters().badTextures, 1u);
    EXPECT_EQ(kwChunkDrawCounters().strips, 1u);
    kwSetTextureList(nullptr);

    // A cached sublist that starts by replaying its own slot stops with a
    // diagnostic instead of recursing; the strip after it is drawn by the replay.
    kwResetChunkDrawState();
    const std::uint32_t before = kwModelDiagnosticCount();
    ChunkDrawQuad store(64, 0, {static_cast<std::uint16_t>(4 | (2 << 8)), static_cast<std::uint16_t>(5 | (2 << 8))});
    kwDrawChunkModelLists(&store.model);
    EXPECT_EQ(kwChunkDrawCounters().strips, 0u);
    std::uint16_t replay[2] = {static_cast<std::uint16_t>(5 | (2 << 8)), 0xFF};
    KwModel replayModel{};
    replayModel.polygonList = replay;
    replayModel.polygonWords = 2;
    kwDrawChunkModelLists(&replayModel);
    EXPECT_GT(kwModelDiagnosticCount(), before);
}

TEST_F(ChunkDrawNull, BlendChunksAndStripFlagsChooseBlendAndDepth) {
    struct Case {
        std::uint16_t blendChunk;  // 0: none
        std::uint8_t stripFlags;
        std::uint32_t blendOn, depthWrite, source, destination;
    };
    const std::uint16_t srcAlphaInvAlpha = static_cast<std::uint16_t>(1 | ((4u << 3 | 5u) << 8));
    const Case cases[] = {
        {0, 0x00, 0, 1, 0, 0},                   // opaque
        {srcAlphaInvAlpha, 0x80, 1, 0, 4, 5},    // use alpha: translucent
        {srcAlphaInvAlpha, 0x08, 1, 0, 4, 5},    // blending without a one-bit-alpha texture: translucent
        {static_cast<std::uint16_t>(1 | ((1u << 3 | 5u) << 8)), 0x08, 1, 0, 1, 5},
    };
    const std::uint32_t materialWord = kwMaterialBlendWord;
    for (const Case& c : cases) {
        std::vector<std::uint16_t> prefix;
        if (c.blendChunk) prefix.push_back(c.blendChunk);
        ChunkDrawQuad quad(64, 0, prefix);
        quad.polygons[prefix.size()] = static_cast<std::uint16_t>(64 | (c.stripFlags << 8));
        kwDrawChunkModel(&quad.model);
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.blendOn) << int(c.stripFlags);
        EXPECT_EQ(State(rc::kRsZWriteEnable), c.depthWrite) << int(c.stripFlags);
        EXPECT_EQ(State(rc::kRsZEnable), 1u);
        if (c.blendChunk) {
            EXPECT_EQ(State(rc::kRsSrcBlend), kwBlendFactorFromCode(static_cast<std::int32_t>(c.source)));
            EXPECT_EQ(State(rc::kRsDestBlend), kwBlendFactorFromCode(static_cast<std::int32_t>(c.destination)));
        }
        EXPECT_EQ(kwMaterialBlendWord, materialWord) << "the chunks' codes stay the chunk draw's own";
    }
}

// A chunk object's blend codes blend its own strips only: a draw that blends
// by the context's material word next (a chunk model drawn with blend chunks
// ignored, as glows and fades are, a translucent sprite, the draw-state call)
// gets that word's blend, not the object's. The default cube's white material
// carries codes 0 and 0: left in the word, the next draw came out black.
TEST_F(ChunkDrawNull, AChunkObjectLeavesTheMaterialBlendToTheNextDraw) {
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;  // source alpha, inverse source alpha
    auto expectContextBlend = [&](const char* what) {
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 1u) << what;
        EXPECT_EQ(State(rc::kRsSrcBlend), kwBlendFactorFromCode(4)) << what;
        EXPECT_EQ(State(rc::kRsDestBlend), kwBlendFactorFromCode(5)) << what;
    };
    kwDrawDefaultChunkObject();
    ASSERT_GT(kwChunkDrawCounters().strips, 0u);
    EXPECT_EQ(kwMaterialBlendWord >> 26, 0x94000000u >> 26);

    const std::uint32_t savedFlags = kwDrawControlFlags;
    kwDrawControlFlags |= 1u << 15;  // blend chunks ignored: the context's codes blend
    ChunkDrawQuad quad(64, 0);
    quad.polygons[0] = static_cast<std::uint16_t>(64 | (0x08 << 8));  // a blended strip
    kwDrawChunkModel(&quad.model);
    kwDrawControlFlags = savedFlags;
    ASSERT_EQ(kwChunkDrawCounters().strips, 1u);
    expectContextBlend("chunk model with blend chunks ignored");

    kwDrawDefaultChunkObject();
    kwApplyMaterialBlend(1);
    expectContextBlend("material blend applied");
}

// The lighting and the identity texture matrix a mesh asks for again are not
// sent again; whatever changed the channels or texture matrix 0 in between,
// the next mesh still draws with its own.
TEST_F(ChunkDrawNull, RepeatedMeshStateFollowsChangesInBetween) {
    const float off[4] = {0, 0, 0, 0};
    const std::uint32_t enable2 = kwreg::kVsChannelEnable + 2;
    const std::uint32_t source2 = kwreg::kVsChannelMaterialSource + 2;
    kwSetModelLighting(true, false, false);
    ASSERT_EQ(Vs(enable2)[0], 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, off, 1.0f, 1.0f);
    ASSERT_EQ(Vs(enable2)[0], 0.0f);
    kwSetModelLighting(true, false, false);
    EXPECT_EQ(Vs(enable2)[0], 1.0f) << "a channel switched off in between is lit again";
    EXPECT_EQ(Vs(source2)[0], 1.0f);
    kwSetModelLighting(true, true, false);
    EXPECT_EQ(Vs(source2)[0], 0.0f) << "vertex colours are the source";

    const KwMatrix44 shifted = {{1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    auto textureMatrix0 = [&](std::uint32_t stage) {
        const float* r = stage ? Ps(kwreg::kTexMatrix0) : Vs(kwreg::kTexMatrix0);
        return std::vector<float>(r, r + 16);
    };
    const std::vector<float> identity(kwIdentityMatrix4x4().m, kwIdentityMatrix4x4().m + 16);
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            kwUploadTextureMatrix(&shifted, 0, 1);  // the renderer's copy changes too
        } else {
            // The registers alone change (another model's matrix in slot 0's registers).
            device_->SetConstantMatrix(0, kwreg::kTexMatrix0, shifted.m);
            device_->SetConstantMatrix(1, kwreg::kTexMatrix0, shifted.m);
            device_->SetConstantFloats(0, kwreg::kVsTexGenKind, off, 1);
        }
        ChunkDrawQuad quad(65, 0);
        kwDrawChunkModel(&quad.model);
        EXPECT_EQ(textureMatrix0(0), identity) << round;
        EXPECT_EQ(textureMatrix0(1), identity) << round;
        EXPECT_FLOAT_EQ(Vs(kwreg::kVsTexGenKind)[0], 2.5f) << round;
    }
}

} // namespace
} // namespace chunkdrawtest
