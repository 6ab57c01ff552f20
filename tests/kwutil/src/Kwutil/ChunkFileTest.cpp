// The chunk-file reader: tool-built files decoded into native records, shared
// offsets, malformed files, palettes and paths.
#include "src/Kwutil/KwChunkFile.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/main_gc/GameMemory.h"
#include "tests/support/TestSupport.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include "graphics/kw/KwTexTable.h"

#include <cstring>
#include <string>
#include <vector>

namespace chunk_file_test {

using namespace chunkbuild;

// What one read gave. The object belongs to the caller, who hands it to kwFreeChunk, and offset is
// where a following read goes on.
struct ReadResult {
    void* object = nullptr;
    std::string tag;
    std::size_t offset = 0;
    std::uint32_t diagnostics = 0;
};

// Reads the chunk at the offset. The diagnostic counter runs on through the whole program, so only
// its difference across the call is kept.
ReadResult Read(const std::string& stream, std::size_t offset = 0) {
    ReadResult result;
    char tag[4];
    const std::uint32_t before = kwModelDiagnosticCount();
    result.offset = offset;
    // The offset goes in as the start of the chunk and comes back moved on, which lets a second
    // Read continue in the same stream.
    result.object = kwReadChunk(stream.data(), stream.size(), &result.offset, tag);
    // The tag array has no terminator, so exactly four characters are taken.
    result.tag.assign(tag, 4);
    result.diagnostics = kwModelDiagnosticCount() - before;
    return result;
}

// Root (translated, rotated, scaled) with two children A and B that share
// the cube model and one grandchild C; B is a quaternion node whose child is
// C as well, so C is reached from two places.
TreeDesc SampleTree() {
    // Links between nodes are indices into tree.nodes, in the order root 0, a 1, b 2, c 3, and
    // model 0 is the one cube. Reordering the list at the end would change what child and sibling
    // point to.
    TreeDesc tree;
    tree.models.push_back(CubeModel(2.0f));
    NodeDesc root;
    root.flags = 1u << 8;
    root.position = {1.0f, 2.0f, 3.0f};
    root.angles = {0x1000, -0x2000, 0x4000};
    root.scale = {2.0f, 2.0f, 2.0f};
    root.child = 1;
    NodeDesc a;
    a.flags = 7;
    a.model = 0;
    a.child = 3;
    a.sibling = 2;
    NodeDesc b;
    b.flags = 1u << 10;
    b.model = 0;
    // For this node the three angle words hold the bit patterns of floats, not angles. FloatWord
    // keeps the bits, and the test copies them back into floats.
    b.angles = {static_cast<std::int32_t>(FloatWord(0.5f)), static_cast<std::int32_t>(FloatWord(-0.5f)),
                static_cast<std::int32_t>(FloatWord(0.25f))};
    b.w = 0.75f;
    b.child = 3;
    NodeDesc c;
    c.flags = 1u << 3;
    c.position = {0.0f, -4.0f, 0.0f};
    tree.nodes = {root, a, b, c};
    return tree;
}

// Two chunks stand in one stream: the object tree and then a texture list. The first read must
// leave its offset where the second can start.
TEST(ChunkFile, ToolBuiltTreeDecodesIntoNativeRecords) {
    const TreeDesc desc = SampleTree();
    const std::string stream = ObjectTreeChunk(desc) + TextureListChunk({"sample_cube", "second"}, 0x40000000u);
    const ReadResult first = Read(stream);
    ASSERT_NE(first.object, nullptr);
    EXPECT_EQ(first.tag, "KWCM");
    EXPECT_EQ(first.diagnostics, 0u);

    auto* root = static_cast<KwObject*>(first.object);
    EXPECT_EQ(root->flags, 1u << 8);
    EXPECT_EQ(root->model, nullptr);
    EXPECT_FLOAT_EQ(root->position.x, 1.0f);
    EXPECT_FLOAT_EQ(root->position.z, 3.0f);
    EXPECT_EQ(root->angles[0], 0x1000);
    EXPECT_EQ(root->angles[1], -0x2000);
    EXPECT_EQ(root->angles[2], 0x4000);
    EXPECT_FLOAT_EQ(root->scale.y, 2.0f);
    EXPECT_EQ(root->sibling, nullptr);

    KwObject* a = root->child;
    ASSERT_NE(a, nullptr);
    KwObject* b = a->sibling;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->flags, 7u);
    EXPECT_EQ(b->flags, 1u << 10);
    float quaternion[3];
    // Copying the bytes reads the integer words as floats without converting their values.
    std::memcpy(quaternion, b->angles, sizeof quaternion);
    EXPECT_FLOAT_EQ(quaternion[0], 0.5f);
    EXPECT_FLOAT_EQ(quaternion[1], -0.5f);
    EXPECT_FLOAT_EQ(quaternion[2], 0.25f);
    EXPECT_FLOAT_EQ(b->w, 0.75f);
    EXPECT_EQ(b->sibling, nullptr);

    // One offset, one object: the model and the grandchild are shared.
    ASSERT_NE(a->model, nullptr);
    // The pointers themselves are compared: two equal copies of the model would not do.
    EXPECT_EQ(a->model, b->model);
    ASSERT_NE(a->child, nullptr);
    EXPECT_EQ(a->child, b->child);
    EXPECT_EQ(a->child->flags, 1u << 3);
    EXPECT_FLOAT_EQ(a->child->position.y, -4.0f);

    // The chunk lists are native word arrays with the words the tool wrote.
    auto* model = static_cast<KwModel*>(a->model);
    const ModelDesc& cube = desc.models[0];
    // The sizes are asserted first because std::equal below runs over the tool's lengths and would
    // read past a shorter decoded list.
    ASSERT_EQ(model->vertexWords, cube.vertexWords.size());
    ASSERT_EQ(model->polygonWords, cube.polygonWords.size());
    EXPECT_TRUE(std::equal(cube.vertexWords.begin(), cube.vertexWords.end(), model->vertexList));
    EXPECT_TRUE(std::equal(cube.polygonWords.begin(), cube.polygonWords.end(), model->polygonList));
    EXPECT_EQ(model->vertexList[0] & 0xFFu, 41u);
    // The upper half of the second word is the vertex count, 24 for this cube. The malformed case
    // with 200 vertices changes the same word.
    EXPECT_EQ(model->vertexList[1], 24u << 16);
    float x;
    std::memcpy(&x, &model->vertexList[2], sizeof x);
    EXPECT_FLOAT_EQ(x, 2.0f);  // first vertex of the +X face
    EXPECT_EQ(model->polygonList[0], 8u);
    EXPECT_EQ(model->polygonList[2] & 0xFFu, 65u);
    EXPECT_FLOAT_EQ(model->radius, cube.radius);
    // Decoded models are writable: game code rewrites texture numbers in place.
    model->polygonList[1] = 3;
    EXPECT_EQ(model->polygonList[1], 3u);

    // The texture-name list follows.
    const ReadResult second = Read(stream, first.offset);
    ASSERT_NE(second.object, nullptr);
    EXPECT_EQ(second.tag, "KWTL");
    // Ending exactly at the stream's size shows that the read took in the list's pointer offsets
    // too and left nothing over.
    EXPECT_EQ(second.offset, stream.size());
    auto* list = static_cast<KwTexList*>(second.object);
    ASSERT_EQ(list->count, 2u);
    EXPECT_STREQ(list->textures[0].name, "sample_cube");
    EXPECT_STREQ(list->textures[1].name, "second");
    EXPECT_EQ(list->textures[1].attributes, 0x40000000u);
    EXPECT_EQ(list->textures[0].memEntry, nullptr);

    // Only the two objects that Read returned are freed. The nodes, the shared model and the
    // shared grandchild are reached through the first one and must not be handed over on their
    // own.
    kwFreeChunk(first.object);
    kwFreeChunk(second.object);
}

// A leading G in the file's tag is reported as K, while KWIN comes back unchanged. Each kind gets
// a small body of its own, since the reader must accept the contents as well as the tag.
TEST(ChunkFile, ConsoleTagsAreReportedInTheirNativeForm) {
    const TreeDesc tree = CubeTree(1.0f);
    for (const auto& [file, reported] : std::vector<std::pair<std::string, std::string>>{
             {"GWCM", "KWCM"}, {"GWTL", "KWTL"}, {"GCAM", "KCAM"}, {"GLIM", "KLIM"}, {"KWIN", "KWIN"}}) {
        std::string stream;
        if (reported == "KWCM") stream = ObjectTreeChunk(tree, file);
        else if (reported == "KWTL") stream = TextureListChunk({"t"}, 0, file);
        else if (reported == "KCAM") {
            BodyWriter body;
            body.Reserve(12);
            // This body holds a plain word and no pointer, so its pointer list is empty.
            body.U32(4, 30);
            stream = ChunkWithPointers(file, body);
        } else {
            BodyWriter body;
            body.Reserve(16);
            // The pointer word at 8 leads to 12, the last word of the 16-byte body, so it is just
            // within range.
            body.Pointer(8, 12);
            stream = ChunkWithPointers(file, body);
        }
        const ReadResult result = Read(stream);
        ASSERT_NE(result.object, nullptr) << file;
        EXPECT_EQ(result.tag, reported) << file;
        if (reported == "KWCM") {
            // A filled vertex list shows that the body was decoded under the console tag, not
            // merely renamed.
            EXPECT_NE(static_cast<KwModel*>(static_cast<KwObject*>(result.object)->model)->vertexList, nullptr);
        }
        kwFreeChunk(result.object);
    }
}

TEST(ChunkFile, PointerOffsetCodesMoveTheCursorByTheirValues) {
    // 0x00 is padding, 0x41 moves one word, 0x40 names the same word again
    // (it is still one pointer), 0x81 0x00 moves 256 words.
    BodyWriter body;
    // The codes lead to two words: the first step stops at 1 * 4 = 4, and the 256-word step adds
    // 1024 bytes to reach 1028. The body must be long enough for both, and the target 1096 is its
    // last whole word.
    body.Reserve(1100);
    body.U32(4, 1096);
    body.U32(1028, 0);  // a null pointer stays null
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // the string at once.
    const std::string codes = std::string("\x00\x41\x40\x81\x00", 5);
    const std::string stream = Chunk("KWCA", body.bytes()) + Chunk("POF0", codes);
    const ReadResult result = Read(stream);
    ASSERT_NE(result.object, nullptr);
    auto* raw = static_cast<KwChunkRawBody*>(result.object);
    // Five codes give two pointers: the padding adds none, and the repeated word is listed once.
    ASSERT_EQ(raw->pointerCount, 2u);
    EXPECT_EQ(raw->pointers[0].at, 4u);
    EXPECT_EQ(raw->pointers[0].target, 1096u);
    EXPECT_EQ(raw->pointers[1].at, 1028u);
    EXPECT_EQ(raw->pointers[1].target, 0u);
    EXPECT_EQ(raw->size, 1100u);
    // The pointer words in the bytes are not replaced by addresses; the pointers list carries the
    // places and targets beside them.
    EXPECT_EQ(std::memcmp(raw->bytes, body.bytes().data(), 1100), 0);  // kept as stored
    kwFreeChunk(result.object);
}

// A motion of two nodes with position and angle tracks (n = 2); no two
// pointer words sit next to each other, so the track word stays as stored.
BodyWriter MotionBody(std::uint16_t trackWord) {
    // Builds the head, the position keys, one angle key and a 16-byte table per node. A table
    // holds two key pointers at 0 and 4 and then their two key counts at 8 and 12. The tables come
    // last but are reserved before the head's pointer is written, as their offset must be known.
    BodyWriter body;
    body.Reserve(12);
    const std::uint32_t positions = body.Reserve(2 * 16);
    const std::uint32_t angles = body.Reserve(16);
    const std::uint32_t tables = body.Reserve(2 * 16);
    body.Pointer(0, tables);
    body.U32(4, 60);
    body.U16(8, kKwMotionPosition | kKwMotionAngles);
    body.U16(10, trackWord);
    for (std::uint32_t k = 0; k < 2; ++k) {
        // Each key takes 16 bytes, with the frame first and then x, y and z. For k = 1 this gives
        // frame 30, x 2.0 and z -2.0, while y is not written.
        body.U32(positions + 16 * k, k * 30);
        body.F32(positions + 16 * k + 4, 1.0f + k);
        body.F32(positions + 16 * k + 12, -2.0f);
    }
    body.U32(angles, 0);
    body.U32(angles + 8, 0xFFF0);
    // Node 0: position keys only; node 1: angle keys only.
    body.Pointer(tables, positions);
    body.U32(tables + 8, 2);
    // Node 1 uses the second pointer and the second count of its table. Its pointer lies at tables
    // + 20, five words after the one of node 0, so no single-word step arises.
    body.Pointer(tables + 16 + 4, angles);
    body.U32(tables + 16 + 12, 1);
    return body;
}

// The body is the one from MotionBody with the track word 2, which matches the two type bits set.
TEST(ChunkFile, MotionDecodesItsNodeTablesAndKeys) {
    const ReadResult result = Read(ChunkWithPointers("GMDM", MotionBody(2)));
    ASSERT_NE(result.object, nullptr);
    EXPECT_EQ(result.tag, "KMDM");
    auto* motion = static_cast<KwMotion*>(result.object);
    EXPECT_EQ(motion->frameCount, 60u);
    EXPECT_EQ(motion->typeBits, kKwMotionPosition | kKwMotionAngles);
    EXPECT_EQ(motion->trackWord, 2u);
    // The body stores no number of nodes. Its tables take 32 bytes at 16 per node, which makes 2.
    ASSERT_EQ(motion->nodeCount, 2u);
    auto** node0 = kwMotionNodeKeys(motion, 0);
    ASSERT_NE(node0[0], nullptr);
    // A track without keys stays null and keeps its slot, so slot 1 means angles for each node
    // even when slot 0 is empty.
    EXPECT_EQ(node0[1], nullptr);
    EXPECT_EQ(kwMotionNodeCounts(motion, 0)[0], 2u);
    const auto* positions = static_cast<const KwVectorKey*>(node0[0]);
    EXPECT_EQ(positions[1].frame, 30u);
    EXPECT_FLOAT_EQ(positions[1].x, 2.0f);
    EXPECT_FLOAT_EQ(positions[1].z, -2.0f);
    auto** node1 = kwMotionNodeKeys(motion, 1);
    EXPECT_EQ(node1[0], nullptr);
    ASSERT_NE(node1[1], nullptr);
    EXPECT_EQ(kwMotionNodeCounts(motion, 1)[1], 1u);
    // The angle is compared as 65520: the word must not be read as a signed 16-bit value, which
    // would give -16.
    EXPECT_EQ(static_cast<const KwAngleKey*>(node1[1])[0].y, 0xFFF0);
    kwFreeChunk(result.object);
}

struct MalformedCase {
    const char* name;
    std::string stream;
};

// Most cases start from a valid cube tree and spoil one thing, so a refusal can be traced to that
// change. The name is what a failed check prints.
std::vector<MalformedCase> MalformedCases() {
    std::vector<MalformedCase> cases;
    const TreeDesc cube = CubeTree(1.0f);
    const BodyWriter goodBody = ObjectTreeBody(cube);

    {  // a pointer-offset step beyond the body
        // The length 4 is given because the code ends in zero bytes, which a plain literal would
        // cut off.
        const std::string codes = std::string("\xC0\x01\x00\x00", 4);
        cases.push_back({"offset outside body", Chunk("KWCM", goodBody.bytes()) + Chunk("POF0", codes)});
    }
    {  // a pointer word whose target lies beyond the body
        BodyWriter body = ObjectTreeBody(cube);
        body.Pointer(4, 0x7FFFFFF0u);
        cases.push_back({"pointer outside body", ChunkWithPointers("KWCM", body)});
    }
    // Here another chunk stands where the pointer offsets belong; in the next case the stream
    // simply ends there.
    cases.push_back({"missing POF0", Chunk("KWCM", goodBody.bytes()) + Chunk("KWTL", "")});
    cases.push_back({"missing POF0 at end", Chunk("KWCM", goodBody.bytes())});
    {  // a pointer the pointer-offset chunk does not list
        // The pointer-offset chunk is present but empty, while the body still holds pointer words
        // that are not null.
        cases.push_back({"unlisted pointer", Chunk("KWCM", goodBody.bytes()) + Chunk("POF0", "")});
    }
    {
        TreeDesc tree = cube;
        NodeDesc second;
        second.sibling = 1;  // points at itself
        tree.nodes[0].child = 1;
        tree.nodes.push_back(second);
        cases.push_back({"sibling loop", ObjectTreeChunk(tree)});
    }
    {
        TreeDesc tree = cube;
        NodeDesc a, b;
        a.child = 2;
        // The nodes are pushed in this order to become 1 and 2, so the way goes 1, child 2,
        // sibling 1 and round again. Reaching a node twice is allowed, as in SampleTree; coming
        // back to one from below itself is not.
        b.sibling = 1;  // A's child's sibling is A
        tree.nodes[0].child = 1;
        tree.nodes.push_back(a);
        tree.nodes.push_back(b);
        cases.push_back({"child loop", ObjectTreeChunk(tree)});
    }
    {
        TreeDesc tree = cube;
        tree.models[0].vertexWords.back() = 0x00000011u;  // end marker replaced by a chunk
        tree.models[0].polygonWords.clear();                // nothing after it in the body
        cases.push_back({"vertex list without end", ObjectTreeChunk(tree)});
    }
    {
        TreeDesc tree = cube;
        tree.models[0].polygonWords.pop_back();
        // With the vertex list emptied, the polygon list is the only chunk list left to be found
        // without its end.
        tree.models[0].vertexWords.clear();
        cases.push_back({"polygon list without end", ObjectTreeChunk(tree)});
    }
    {
        TreeDesc tree = cube;
        // Only the count in the upper half changes. The chunk's stated length still covers 24
        // vertices, so the two disagree.
        tree.models[0].vertexWords[1] = 200u << 16;  // 200 vertices in a chunk of 24
        cases.push_back({"vertex count beyond chunk", ObjectTreeChunk(tree)});
    }
    {
        TreeDesc tree = cube;
        // 0x7000 is 28672 vertices, far more than the words of the chunk can hold.
        tree.models[0].polygonWords[4] = 0x7000;  // first strip's vertex count
        cases.push_back({"strip beyond chunk", ObjectTreeChunk(tree)});
    }
    {  // a model pointer into the middle of a node
        BodyWriter body = ObjectTreeBody(cube);
        // Offset 8 lies inside the root node, which begins at 0, so the same bytes would be read
        // both as a node and as a model.
        body.Pointer(4, 8);
        cases.push_back({"overlapping records", ChunkWithPointers("KWCM", body)});
    }
    {
        BodyWriter body;
        body.Reserve(8);
        const std::uint32_t entry = body.Reserve(12);
        body.Pointer(0, entry);
        // 0x10000000 entries of 12 bytes would need about 3 GB, while the body holds room for one.
        // The count has to be checked against the body before memory is taken for it.
        body.U32(4, 0x10000000u);
        cases.push_back({"absurd texture count", ChunkWithPointers("KWTL", body)});
    }
    {
        BodyWriter body;
        body.Reserve(8);
        const std::uint32_t entry = body.Reserve(12);
        body.Pointer(0, entry);
        body.U32(4, 1);
        const std::uint32_t text = body.Reserve(4);
        // The four letters fill the last four bytes of the body, so a search for the terminator
        // has to stop at the body's end.
        body.Bytes(text, "abcd");  // no terminator before the body ends
        body.Pointer(entry, text);
        cases.push_back({"name without terminator", ChunkWithPointers("KWTL", body)});
    }
    // A track word that does not give the number of tracks the type bits name.
    cases.push_back({"motion track count", ChunkWithPointers("KMDM", MotionBody(3))});
    // KCAM is the form in which GCAM is reported, but as a tag in the file itself it is refused.
    cases.push_back({"refused tag", Chunk("KCAM", goodBody.bytes()) + Chunk("POF0", "")});
    cases.push_back({"body cut short", Chunk("KWCM", goodBody.bytes(), 100000)});
    // Five bytes are fewer than the 8 of a chunk head, so not even the size can be read.
    cases.push_back({"head cut short", std::string("KWCM\x10", 5)});
    // An empty stream also counts as malformed and gives a diagnostic, not a quiet end.
    cases.push_back({"nothing", std::string()});
    return cases;
}

// Each refusal must look the same to the caller: a null object, the tag of four stars, one
// diagnostic and an offset still within the stream. A reader that reported the same fault at two
// levels would fail the count.
TEST(ChunkFile, MalformedFilesGiveOneDiagnosticAndNoObject) {
    for (const MalformedCase& c : MalformedCases()) {
        const ReadResult result = Read(c.stream);
        EXPECT_EQ(result.object, nullptr) << c.name;
        EXPECT_EQ(result.tag, "****") << c.name;
        EXPECT_EQ(result.diagnostics, 1u) << c.name;
        EXPECT_LE(result.offset, c.stream.size()) << c.name;
        // The object is expected to be null here; the call frees it if a case is read after all.
        kwFreeChunk(result.object);
    }
}

TEST(ChunkFile, MotionWhoseTrackWordTheStepCountChangesIsRefused) {
    // The two pointers of one node table side by side: the single-word step
    // ORs 0x10 into the track word of a motion chunk, which then no longer
    // gives two tracks. A shape-motion chunk gets no OR and reads as stored.
    BodyWriter body;
    body.Reserve(12);
    const std::uint32_t positions = body.Reserve(16);
    const std::uint32_t angles = body.Reserve(16);
    const std::uint32_t tables = body.Reserve(16);
    body.Pointer(0, tables);
    body.U16(8, kKwMotionPosition | kKwMotionAngles);
    // The word 2 fits the two type bits as stored. After the OR it is 2 | 0x10 = 18, which no
    // longer does.
    body.U16(10, 2);
    body.Pointer(tables, positions);
    // This pointer directly follows the one at tables, and that makes the step between them a
    // single word.
    body.Pointer(tables + 4, angles);
    body.U32(tables + 8, 1);
    body.U32(tables + 12, 1);
    const ReadResult refused = Read(ChunkWithPointers("KMDM", body));
    EXPECT_EQ(refused.object, nullptr);
    EXPECT_EQ(refused.diagnostics, 1u);
    // The same body is read again, so the tag alone decides between refusal and success.
    const ReadResult shape = Read(ChunkWithPointers("KSSM", body));
    ASSERT_NE(shape.object, nullptr);
    EXPECT_EQ(static_cast<KwMotion*>(shape.object)->trackWord, 2u);
    kwFreeChunk(shape.object);
}

TEST(ChunkFile, RefusedTagLeavesTheOffsetPastTheHead) {
    const std::string stream = Chunk("KCAM", std::string(16, '\0')) + ObjectTreeChunk(CubeTree(1.0f));
    const ReadResult result = Read(stream);
    EXPECT_EQ(result.object, nullptr);
    // The head takes 8 bytes. The offset stops there and does not skip the 16 bytes of the body,
    // so a caller can't simply read on to the object tree behind it.
    EXPECT_EQ(result.offset, 8u);
}

// An address inside someone else's block must give one diagnostic and leave the block alone, which
// is why the test can still release it itself.
TEST(ChunkFile, FreeRefusesBlocksItDidNotHandOut) {
    void* foreign = MemAlloc(64, "test", 1);
    // With the block zeroed and the address 16 bytes into it, the bytes on both sides of that
    // address have known values.
    std::memset(foreign, 0, 64);
    const std::uint32_t before = kwModelDiagnosticCount();
    kwFreeChunk(static_cast<std::uint8_t*>(foreign) + 16);
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);
    MemFree(foreign, "test", 2);
}

// Reads a file of the sample tree instead of a stream built in memory: the object tree first, then
// the texture list from the offset where the tree ended.
TEST(ChunkFile, SampleTreeCubeReadsBack) {
    const std::string stream = odytest::ReadFileBytes(odytest::SampleRoot() / "resource/gd_PC/SAMPLE_CUBE.BIN");
    ASSERT_FALSE(stream.empty());
    const ReadResult tree = Read(stream);
    ASSERT_NE(tree.object, nullptr);
    EXPECT_EQ(tree.tag, "KWCM");
    const ReadResult list = Read(stream, tree.offset);
    ASSERT_NE(list.object, nullptr);
    EXPECT_STREQ(static_cast<KwTexList*>(list.object)->textures[0].name, "sample_cube");
    kwFreeChunk(tree.object);
    kwFreeChunk(list.object);
}

// ---- Palettes, texture lists, paths ----------------------------------------------------------

TEST(ChunkPalette, LoadsFieldsAndEntries) {
    // The block holds four 16-bit fields, which land in field0 to field3 in this order, and then 8
    // bytes of entries.
    const std::string block = PaletteBlock({0x0102, 0x0304, 0x0506, 0x0708}, "ABCDEFGH");
    char entries[8] = {};
    // The palette points at the caller's buffer, and the load copies the entries into it. The
    // capacity passed along is what keeps it from writing past the end.
    KwPalette palette = {entries, 0, 0, 0, 0};
    // Set to a value other than 0 beforehand, so the 0 checked after the load shows that the load
    // itself cleared it.
    kwTextureErrorRecord[2] = 7;
    EXPECT_EQ(kwLoadPalette(block.data(), block.size(), &palette, sizeof entries), 1);
    EXPECT_EQ(std::string(entries, 8), "ABCDEFGH");
    EXPECT_EQ(palette.field0, 0x0102);
    EXPECT_EQ(palette.field3, 0x0708);
    EXPECT_EQ(kwTextureErrorRecord[0], -1);
    EXPECT_EQ(kwTextureErrorRecord[2], 0);

    struct Bad {
        const char* name;
        std::string block;
        std::size_t capacity;
    };
    std::string wrongId = block;
    wrongId[0] = 'X';
    std::string hugeSize = block;
    // Byte 5 belongs to the stated size, which then goes far beyond the bytes of the block.
    hugeSize[5] = '\x7F';
    for (const Bad& bad : {Bad{"identifier", wrongId, 8}, Bad{"size beyond block", hugeSize, 8},
                           Bad{"entries beyond buffer", block, 4}}) {
        char out[8] = {};
        KwPalette p = {out, 0, 0, 0, 0};
        EXPECT_EQ(kwLoadPalette(bad.block.data(), bad.block.size(), &p, bad.capacity), -1) << bad.name;
        // A refused block must leave the buffer as it was, so the checks have to come before any
        // copying.
        EXPECT_EQ(out[0], 0) << bad.name;
    }
}

// The tables are shared by the program, so they are set up afresh before anything is allocated
// from them.
TEST(ChunkTextureList, ReleaseClearsTheMemoryEntries) {
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    KwTexSurface* surface = kwAllocTextureSurface(7);
    ASSERT_NE(surface, nullptr);
    // The list below names the entry twice, so the counts of 2 on the surface and on the entry
    // match its two uses. Releasing the whole list uses them up, and both are marked unused with
    // -1.
    surface->referenceCount = 2;
    KwTexMemEntry* entry = kwAllocTextureMemEntry(surface);
    ASSERT_NE(entry, nullptr);
    entry->referenceCount = 2;
    // The middle name has no entry; it is passed over and does not make the release fail.
    KwTexName names[3] = {{"a", 0, entry}, {"b", 0, nullptr}, {"c", 0, entry}};
    KwTexList list = {names, 3};
    EXPECT_EQ(kwReleaseTextureList(&list), 1);
    for (const KwTexName& name : names) EXPECT_EQ(name.memEntry, nullptr);
    EXPECT_EQ(entry->word2, -1);
    EXPECT_EQ(surface->globalIndex, -1);
    // An entry without a surface reports failure.
    KwTexMemEntry bare{0, 0, 0, nullptr, 1, 0};
    KwTexName lone[1] = {{"d", 0, &bare}};
    KwTexList loneList = {lone, 1};
    EXPECT_EQ(kwReleaseTextureList(&loneList), -1);
}

TEST(ChunkPath, NormalisedCopyJoinsNamesWithSingleBackslashes) {
    char buffer[32];
    // A run of slashes or of backslashes becomes one backslash, and a single slash is turned into
    // one too.
    EXPECT_STREQ(kwCopyNormalizedPath("system//stage\\\\obj/a.bin", buffer, sizeof buffer), "system\\stage\\obj\\a.bin");
    char small[6];
    // The 6 bytes hold the five characters ab\cd and the terminator. What doesn't fit is dropped,
    // and the copy still ends properly.
    EXPECT_STREQ(kwCopyNormalizedPath("ab//cd/ef", small, sizeof small), "ab\\cd");
}

} // namespace chunk_file_test
