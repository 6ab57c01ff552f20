// Bounded walks over chunk vertex and polygon lists.
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <vector>

namespace model_chunks_test {

using namespace chunkbuild;

// Each float is stored through FloatWord, so a list can continue with raw words, such as colours
// or weights, pushed after it.
std::vector<std::uint32_t> Words(std::initializer_list<float> values) {
    std::vector<std::uint32_t> words;
    for (float v : values) words.push_back(FloatWord(v));
    return words;
}

TEST(ModelChunks, VertexListChecks) {
    const ModelDesc cube = CubeModel(1.0f);
    KwChunkListInfo info;
    ASSERT_TRUE(kwCheckChunkVertexList(cube.vertexWords.data(), cube.vertexWords.size(), &info));
    EXPECT_EQ(info.words, cube.vertexWords.size());
    EXPECT_EQ(info.vertexCount, 24u);
    EXPECT_EQ(info.indexLimit, 24u);

    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
    };
    std::vector<std::uint32_t> noEnd = cube.vertexWords;
    noEnd.pop_back();
    std::vector<std::uint32_t> tooMany = cube.vertexWords;
    // Word 1 holds the first index in its low half and the vertex count in its high half. The
    // count becomes 25 while the chunk still holds data for 24, so the check must compare the
    // count with the chunk's own size.
    tooMany[1] = 25u << 16;
    // The high half of a chunk's first word is its size in words. 0x7FFF0001 therefore claims
    // 0x7FFF words in a list of three, and 0x00000029 claims none, which leaves no room for the
    // word with first index and count.
    const Case cases[] = {
        {"no end marker", noEnd},
        {"vertices past their chunk", tooMany},
        {"chunk past the list", {0x7FFF0001u, 0, 0xFF}},
        {"vertex chunk without index word", {0x00000029u, 0xFF}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(kwCheckChunkVertexList(c.words.data(), c.words.size(), &info)) << c.name;
        EXPECT_NE(info.error, nullptr) << c.name;
    }
    // Unknown chunk types are skipped by their size.
    const std::vector<std::uint32_t> unknown = {0x00020010u, 1, 2, 0xFF};
    // Type 0x10 carries size 2, so the walk steps over the words 1 and 2 and lands on the 0xFF end
    // marker: 1 + 2 + 1 = 4 words.
    EXPECT_TRUE(kwCheckChunkVertexList(unknown.data(), unknown.size(), &info));
    EXPECT_EQ(info.words, 4u);
}

TEST(ModelChunks, PolygonListChecks) {
    const ModelDesc cube = CubeModel(1.0f);
    KwChunkListInfo info;
    ASSERT_TRUE(kwCheckChunkPolygonList(cube.polygonWords.data(), cube.polygonWords.size(), &info));
    EXPECT_EQ(info.words, cube.polygonWords.size());

    std::vector<std::uint16_t> noEnd = cube.polygonWords;
    noEnd.pop_back();
    std::vector<std::uint16_t> longStrip = cube.polygonWords;
    // The sign gives the strip's direction and the magnitude its length, so the bound has to be
    // taken on 40 and not on the negative value.
    longStrip[4] = static_cast<std::uint16_t>(-40);  // reversed strip of 40 vertices
    // The second half-word is the chunk's size: 500 half-words in a list of three.
    std::vector<std::uint16_t> material = {0x0010, 500, 0x00FF};
    for (const auto* words : {&noEnd, &longStrip, &material}) {
        EXPECT_FALSE(kwCheckChunkPolygonList(words->data(), words->size(), &info));
        EXPECT_NE(info.error, nullptr);
    }
}

TEST(ModelChunks, LoadsVerticesTransformedAndChecksIndices) {
    std::vector<std::uint32_t> list = VertexChunk(41, 0, 2, 1, Words({1, 2, 3, 0, 1, 0}));
    // This chunk comes second in the list but fills slot 0, while the first fills slot 2. Vertices
    // go where the chunk's index says, not in list order.
    const std::vector<std::uint32_t> coloured = VertexChunk(35, 0, 0, 1, {FloatWord(5), FloatWord(0), FloatWord(0), 0x80FF0000u});
    list.insert(list.end(), coloured.begin(), coloured.end());
    list.push_back(0xFF);

    KwChunkVertex buffer[4] = {};
    KwMatrix move = kwIdentityMatrix();
    kwTranslateMatrix(&move, 10, 0, 0);
    const int flags = kwLoadChunkVertices(list.data(), list.size(), &move, buffer, 4);
    // The flags gather what was met in the whole list: the second chunk brings a colour and lacks
    // a normal, although the first one has normals.
    EXPECT_EQ(flags, static_cast<int>(kKwChunkVertexHasColour | kKwChunkVertexNoNormal));
    EXPECT_FLOAT_EQ(buffer[2].position.x, 11.0f);
    EXPECT_FLOAT_EQ(buffer[2].normal.y, 1.0f);  // normals take no translation
    // A vertex whose chunk carries no colour gets opaque white.
    EXPECT_EQ(buffer[2].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(buffer[0].position.x, 15.0f);
    EXPECT_EQ(buffer[0].colour, 0x80FF0000u);

    // Indices beyond the buffer are skipped with one diagnostic.
    const std::uint32_t before = kwModelDiagnosticCount();
    KwChunkVertex small[2] = {};
    // Slot 2 does not exist in a buffer of two, so the result is -1, yet the walk goes on and the
    // later chunk still fills slot 0. With a null matrix the position stays at 5 instead of 15.
    EXPECT_EQ(kwLoadChunkVertices(list.data(), list.size(), nullptr, small, 2), -1);
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);
    EXPECT_FLOAT_EQ(small[0].position.x, 5.0f);
}

TEST(ModelChunks, WeightedVerticesAccumulateWithinTheBuffer) {
    // Mode 0 sets vertex 1 (weight 1); mode 2 adds to it and whitens it; a
    // weight index of 256 past the chunk's first index lies beyond the buffer.
    std::vector<std::uint32_t> setWords = Words({2, 0, 0, 0, 1, 0});
    // The last word of a weighted vertex has the weight in its high half, 0xFF for 1, and in its
    // low half an offset added to the chunk's first index. Offset 0 with first index 1 means slot
    // 1.
    setWords.push_back(0x00FF0000u);
    std::vector<std::uint32_t> list = VertexChunk(44, 0, 1, 1, setWords);
    std::vector<std::uint32_t> addWords = Words({0, 4, 0, 1, 0, 0});
    addWords.push_back(0x00FF0000u);
    const std::vector<std::uint32_t> far = Words({9, 9, 9, 0, 0, 1});
    addWords.insert(addWords.end(), far.begin(), far.end());
    addWords.push_back(0x00FF0100u);
    const std::vector<std::uint32_t> add = VertexChunk(44, 2, 1, 2, addWords);
    list.insert(list.end(), add.begin(), add.end());
    list.push_back(0xFF);

    KwChunkVertex buffer[4] = {};
    const std::uint32_t before = kwModelDiagnosticCount();
    // The far vertex would land in slot 1 + 256 = 257. It is dropped with one diagnostic and makes
    // the result -1, but the vertex before it in the same chunk still counts.
    EXPECT_EQ(kwLoadChunkVertices(list.data(), list.size(), nullptr, buffer, 4), -1);
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);
    EXPECT_FLOAT_EQ(buffer[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(buffer[1].position.y, 4.0f);
    EXPECT_FLOAT_EQ(buffer[1].normal.x, 1.0f);
    // The normals (0, 1, 0) and (1, 0, 0) add up to (1, 1, 0); the sum is not brought back to unit
    // length.
    EXPECT_FLOAT_EQ(buffer[1].normal.y, 1.0f);
    EXPECT_EQ(buffer[1].colour, 0xFFFFFFFFu);
}

struct Visits {
    std::vector<std::uint32_t> types;
};

// The walk hands the user pointer through untouched, so it must point to a Visits. Types are
// appended in call order, which is what the replay test compares.
void Record(const KwChunkPolyChunk& chunk, void* user) { static_cast<Visits*>(user)->types.push_back(chunk.type); }

TEST(ModelChunks, CacheChunkIsReplayedWhereItsDrawChunkStands) {
    // List 1: blend chunk, cache into slot 2, then a texture and a material chunk.
    std::vector<std::uint16_t> first = {0x0001, 0x0204, 0x0008, 0x0001, 0x0011, 0x0000, 0x00FF};
    // List 2: chunk 2, draw slot 2, chunk 3.
    std::vector<std::uint16_t> second = {0x0002, 0x0205, 0x0003, 0x00FF};
    KwChunkCacheSlots slots;
    Visits visits;
    EXPECT_TRUE(kwWalkChunkPolygonList(first.data(), first.size(), &slots, Record, &visits));
    // The walk ends at the cache chunk with success: the chunks behind it, 8 and 17, are put into
    // the slot and not visited yet.
    EXPECT_EQ(visits.types, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(slots.counter, 1);
    EXPECT_TRUE(kwWalkChunkPolygonList(second.data(), second.size(), &slots, Record, &visits));
    // The leading 1 is left from the first walk. 0x0205 is type 5 with slot 2 in the high byte; it
    // works like a call, running 8 and 17 from the slot and then returning to chunk 3 of its own
    // list.
    EXPECT_EQ(visits.types, (std::vector<std::uint32_t>{1, 2, 8, 17, 3}));
    EXPECT_EQ(slots.counter, 0);
}

TEST(ModelChunks, SelfReplayingCacheStopsWithOneDiagnostic) {
    // Slot 1 holds a list that draws slot 1 again, twice per pass.
    std::vector<std::uint16_t> loop = {0x0104, 0x0105, 0x0105, 0x00FF};
    KwChunkCacheSlots slots;
    Visits visits;
    // Storing the list in slot 1 does not run it, so the loop shows up first when something draws
    // the slot.
    EXPECT_TRUE(kwWalkChunkPolygonList(loop.data(), loop.size(), &slots, Record, &visits));
    std::vector<std::uint16_t> draw = {0x0105, 0x00FF};
    const std::uint32_t before = kwModelDiagnosticCount();
    EXPECT_FALSE(kwWalkChunkPolygonList(draw.data(), draw.size(), &slots, Record, &visits));
    // Each pass would start two more, so the walk has to give up as a whole. Stopping just the
    // innermost pass would let the others go on and repeat the diagnostic.
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);

    std::vector<std::uint16_t> noEnd = {0x0001, 0x0002};
    EXPECT_FALSE(kwWalkChunkPolygonList(noEnd.data(), noEnd.size(), &slots, Record, &visits));
    EXPECT_EQ(kwModelDiagnosticCount(), before + 2);
}

TEST(ModelChunks, TextureIndexBeyondTheListIsRefused) {
    std::vector<std::uint16_t> words = TextureChunk(0x20, 5);
    KwChunkPolyChunk chunk{8, 0x20, words.data(), 2};
    // The start value 99 shows that a successful call really writes the index.
    std::uint32_t index = 99;
    EXPECT_TRUE(kwChunkTextureIndex(chunk, 6, &index));
    EXPECT_EQ(index, 5u);
    // The second argument is the number of textures, so index 5 fits a list of six and is one too
    // many for a list of five.
    EXPECT_FALSE(kwChunkTextureIndex(chunk, 5, &index));
}

} // namespace model_chunks_test
