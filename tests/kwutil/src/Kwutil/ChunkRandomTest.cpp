// Seeded random damage over tool-built chunk files: every read either decodes
// or refuses with exactly one diagnostic, and what decodes can be walked.
#include "src/Kwutil/KwChunkFile.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <string>

namespace chunk_random_test {

using namespace chunkbuild;

// Builds one byte stream of three chunks (an object tree, a texture list and a shape motion) and
// first reads it whole to show that the builder and the reader agree. The damage loop then
// overwrites a few bytes of a fresh copy each round and reads it chunk by chunk. The shared offset
// carries progress from one read to the next, and the diagnostic count tells a proper refusal from
// a silent one. The generator state is a global with a fixed start value, so a fresh run repeats
// the same draws.
std::uint32_t gChunkRandomState = 12345;
std::uint32_t NextRandom() {
    // The state wraps modulo 2^32. Bits 16 to 30 are returned because the low bits of such a
    // generator repeat with short periods; a result lies in 0 to 32767.
    gChunkRandomState = gChunkRandomState * 1103515245u + 12345u;
    return (gChunkRandomState >> 16) & 0x7FFF;
}

KwChunkVertex gChunkRandomVertices[64];

int WalkModel(KwModel* model) {
    kwLoadChunkVertices(model->vertexList, model->vertexWords, nullptr, gChunkRandomVertices, 64);
    // Fresh cache slots for each model, so nothing recorded while walking one model carries over
    // into the next.
    KwChunkCacheSlots slots;
    kwWalkChunkPolygonList(model->polygonList, model->polygonWords, &slots, nullptr, nullptr);
    return 0;
}

// A shape motion of one node with a vertex track of two keys.
std::string ShapeMotionChunk() {
    BodyWriter body;
    body.Reserve(12);
    const std::uint32_t keys = body.Reserve(16);
    const std::uint32_t points = body.Reserve(3 * 12);
    const std::uint32_t table = body.Reserve(8);
    body.Pointer(0, table);
    body.U32(4, 10);
    body.U16(8, kKwMotionVertices);
    body.U16(10, 1);
    // Both keys, 8 bytes apart, point at the same three vectors. The reader has to turn one offset
    // named twice into one array, which the test checks on the undamaged file.
    body.Pointer(keys + 4, points);
    body.U32(keys + 8, 5);
    body.Pointer(keys + 12, points);
    body.Pointer(table, keys);
    body.U32(table + 4, 2);
    return ChunkWithPointers("KSSM", body);
}

TEST(ChunkRandom, DamagedFilesDecodeOrRefuseCleanly) {
    TreeDesc tree = CubeTree(1.0f);
    tree.nodes[0].child = 1;
    NodeDesc second;
    second.model = 0;
    second.position = {1, 2, 3};
    tree.nodes.push_back(second);
    const std::string original = ObjectTreeChunk(tree) + TextureListChunk({"one", "two"}) + ShapeMotionChunk();
    {  // the undamaged file reads whole
        std::size_t offset = 0;
        char tag[4];
        for (const char* expected : {"KWCM", "KWTL", "KSSM"}) {
            void* object = kwReadChunk(original.data(), original.size(), &offset, tag);
            ASSERT_NE(object, nullptr) << expected;
            EXPECT_EQ(std::string(tag, 4), expected);
            if (std::string(expected) == "KSSM") {
                auto* motion = static_cast<KwMotion*>(object);
                auto* keys = static_cast<KwPointsKey*>(kwMotionNodeKeys(motion, 0)[0]);
                EXPECT_EQ(keys[1].frame, 5u);
                EXPECT_EQ(keys[0].points, keys[1].points);  // one offset, one array
            }
            kwFreeChunk(object);
        }
        EXPECT_EQ(offset, original.size());
    }
    kwResetMatrixStack();
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string stream = original;
        const int flips = 1 + static_cast<int>(NextRandom() % 4);
        for (int i = 0; i < flips; ++i) {
            // Two 15-bit draws make a 30-bit number, so the modulo can reach any byte; a single
            // draw could not get past offset 32767.
            const std::size_t at = (NextRandom() << 15 | NextRandom()) % stream.size();
            stream[at] = static_cast<char>(NextRandom() & 0xFF);
        }
        std::size_t offset = 0;
        // The cap of 8 ends the round even if a damaged chunk leaves the offset where it was.
        for (int chunk = 0; chunk < 8 && offset < stream.size(); ++chunk) {
            char tag[4];
            const std::uint32_t before = kwModelDiagnosticCount();
            void* object = kwReadChunk(stream.data(), stream.size(), &offset, tag);
            if (!object) {
                ASSERT_EQ(kwModelDiagnosticCount(), before + 1) << "round " << round;
                continue;
            }
            ++decoded;
            if (kwChunkKindOfTag(tag) == KwChunkKind::ObjectTree)
                kwWalkObjectTree(static_cast<KwObject*>(object), WalkModel);
            kwFreeChunk(object);
        }
    }
    // Guards against an empty pass: if each damaged chunk were refused, the tree walk would never
    // have run.
    EXPECT_GT(decoded, 0);
}

} // namespace chunk_random_test
