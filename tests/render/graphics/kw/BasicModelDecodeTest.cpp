// Basic models read from console data: tool-built models decode field by
// field into the records the native builder makes, "KWBM" chunks become trees
// of basic models sharing one model per offset, broken data is refused with
// one diagnostic, and seeded random damage decodes or refuses cleanly.
#include "graphics/kw/KwBasicModelDecode.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/Kwutil/KwChunkFile.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace basic_model_decode_test {

using namespace chunkbuild;

// Five points with normals, two materials (the second double-sided) and one
// mesh set of each kind: a coloured triangle, a quad with texture
// coordinates, and two strips, the second reversed.
basicbuild::ModelDesc SampleModel() {
    basicbuild::ModelDesc m;
    // Point 4 is the highest valid index. The refusal test relies on this count when it writes
    // index 5.
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 1, 2}};
    m.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    m.materials.push_back({0xFF102030u, 0x80FFFFFFu, 8.0f, 3u, 0u});
    m.materials.push_back({0x80405060u, 0u, 0.0f, 0x2005u, kKwBasicDoubleSided});
    basicbuild::MeshSetDesc triangles;
    triangles.kind = kKwBasicTriangles;
    triangles.polygons = {{0, 1, 2}};
    triangles.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    basicbuild::MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    quads.material = 1;
    quads.polygons = {{0, 1, 2, 3}};
    // The extremes of both signs are here so that a lost sign or swapped u and v shows up in the
    // spot checks.
    quads.uvs = {{0, 0}, {255, 0}, {0, -255}, {255, 255}};
    basicbuild::MeshSetDesc strips;
    strips.kind = kKwBasicStrips;
    strips.polygons = {{0, 1, 2, 3}, {4, 3, 2}};
    strips.reversed = {false, true};
    // The order matters: other tests reach the triangles, quads and strips as sets 0, 1 and 2,
    // also by byte offset.
    m.meshSets = {triangles, quads, strips};
    m.centre = {1.0f, 0.5f, 1.0f};
    m.radius = 2.0f;
    return m;
}

void ExpectSameModel(const KwBasicModel& got, const KwBasicModel& want) {
    // Counts are asserted before each loop because the loops index both models by the wanted
    // count. A failed assert leaves this helper only; the calling test goes on.
    ASSERT_EQ(got.pointCount, want.pointCount);
    for (int i = 0; i < want.pointCount; ++i) {
        EXPECT_FLOAT_EQ(got.points[i].x, want.points[i].x) << i;
        EXPECT_FLOAT_EQ(got.points[i].y, want.points[i].y) << i;
        EXPECT_FLOAT_EQ(got.points[i].z, want.points[i].z) << i;
        ASSERT_EQ(got.normals != nullptr, want.normals != nullptr);
        if (want.normals) {
            EXPECT_FLOAT_EQ(got.normals[i].z, want.normals[i].z) << i;
        }
    }
    ASSERT_EQ(got.materialCount, want.materialCount);
    for (int i = 0; i < want.materialCount; ++i) {
        EXPECT_EQ(got.materials[i].diffuse, want.materials[i].diffuse);
        EXPECT_EQ(got.materials[i].specular, want.materials[i].specular);
        EXPECT_FLOAT_EQ(got.materials[i].exponent, want.materials[i].exponent);
        EXPECT_EQ(got.materials[i].texture, want.materials[i].texture);
        EXPECT_EQ(got.materials[i].attributes, want.materials[i].attributes);
    }
    ASSERT_EQ(got.meshSetCount, want.meshSetCount);
    for (int s = 0; s < want.meshSetCount; ++s) {
        const KwBasicMeshSet& g = got.meshSets[s];
        const KwBasicMeshSet& w = want.meshSets[s];
        EXPECT_EQ(g.kindMaterial, w.kindMaterial) << s;
        EXPECT_EQ(g.polygonCount, w.polygonCount) << s;
        // The word count bounds the index loop below for both sets, so a mismatch must stop here.
        ASSERT_EQ(g.indexWords, w.indexWords) << s;
        for (std::uint32_t k = 0; k < w.indexWords; ++k) EXPECT_EQ(g.indices[k], w.indices[k]) << s << " " << k;
        // Colours and coordinates are compared for presence here; their values are sampled after
        // the loop.
        ASSERT_EQ(g.colours != nullptr, w.colours != nullptr) << s;
        ASSERT_EQ(g.uvs != nullptr, w.uvs != nullptr) << s;
        EXPECT_EQ(g.polygonAttributes, nullptr);
        EXPECT_EQ(g.polygonNormals, nullptr);
    }
    // These fixed values belong to SampleModel, so the helper cannot be used for a model with
    // other mesh sets.
    EXPECT_EQ(got.meshSets[0].colours[2], 0xFF0000FFu);
    EXPECT_EQ(got.meshSets[1].uvs[2].v, -255);
    EXPECT_EQ(got.meshSets[1].uvs[3].u, 255);
    EXPECT_FLOAT_EQ(got.centre.y, want.centre.y);
    EXPECT_FLOAT_EQ(got.radius, want.radius);
}

// Reads a big-endian word; the caller makes sure that four bytes follow the offset. The step
// through an unsigned byte matters where char is signed: 0xFF would otherwise widen to 0xFFFFFFFF
// and spoil the higher bytes. For example, 00 00 01 2C gives 300.
std::uint32_t Be32(const std::string& bytes, std::uint32_t at) {
    auto b = [&](std::uint32_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The pointer is valid only while the string lives unchanged.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(BasicModelDecode, ToolBuiltModelDecodesIntoTheNativeRecords) {
    const basicbuild::ModelDesc desc = SampleModel();
    BodyWriter body;
    body.Reserve(8);  // the record need not start the data
    const std::uint32_t at = BasicModelRecord(body, desc);
    // The diagnostic counter runs on across tests, so only its change is compared.
    const std::uint32_t before = kwModelDiagnosticCount();
    auto decoded = kwDecodeBasicModel(Bytes(body.bytes()), body.bytes().size(), at);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(kwModelDiagnosticCount(), before);
    // The native builder works from the same description, which makes its model the reference for
    // the decoded one.
    const auto native = basicbuild::Build(desc);
    ExpectSameModel(*decoded->model, native->model);

    // The strips read in their winding: the reversed one swaps its first pair.
    std::vector<std::vector<std::uint16_t>> triangles;
    kwForEachBasicPolygon(decoded->model->meshSets[2], [&](const KwBasicPolygon& p) {
        // A strip of n points gives n - 2 triangles. Adding 2 to i instead of subtracting from the
        // unsigned count keeps strips shorter than two points from wrapping round.
        for (std::uint32_t i = 0; i + 2 < p.count; ++i) {
            std::uint16_t t[3];
            kwBasicTriangle(p, i, t);
            triangles.push_back({t[0], t[1], t[2]});
        }
        return true;
    });
    // Every second triangle of a strip is flipped to keep the facing: 1, 2, 3 comes out as 1, 3,
    // 2. The reversed strip starts with the flip, so 4, 3, 2 comes out as 4, 2, 3.
    EXPECT_EQ(triangles, (std::vector<std::vector<std::uint16_t>>{{0, 1, 2}, {1, 3, 2}, {4, 2, 3}}));
}

TEST(BasicModelDecode, BasicTreeChunksShareOneModelPerOffset) {
    BasicTreeDesc tree;
    tree.models.push_back(SampleModel());
    NodeDesc root;
    root.model = 0;
    // An index into tree.nodes, so the nodes must be stored with the child second.
    root.child = 1;
    root.position = {5.0f, 0.0f, -5.0f};
    NodeDesc child;
    child.model = 0;
    child.angles = {0, 0x4000, 0};
    tree.nodes = {root, child};
    // Both tags are accepted, and both are reported as "KWBM".
    for (const char* tag : {"KWBM", "GWBM"}) {
        const std::string stream = BasicTreeChunk(tree, tag);
        std::size_t offset = 0;
        char reported[4];
        const std::uint32_t before = kwModelDiagnosticCount();
        auto* object = static_cast<KwObject*>(kwReadChunk(stream.data(), stream.size(), &offset, reported));
        ASSERT_NE(object, nullptr) << tag;
        // The reported tag has four characters and no terminator, so the length must be given.
        EXPECT_EQ(std::string(reported, 4), "KWBM");
        EXPECT_EQ(offset, stream.size());
        EXPECT_EQ(kwModelDiagnosticCount(), before);
        ASSERT_NE(object->child, nullptr);
        EXPECT_EQ(object->form, KwModelForm::Basic);
        EXPECT_EQ(object->child->form, KwModelForm::Basic);
        EXPECT_FLOAT_EQ(object->position.x, 5.0f);
        EXPECT_EQ(object->child->angles[1], 0x4000);
        // Both nodes name model 0. Comparing the pointers proves that one decoded model is shared,
        // where equal contents would also fit two copies.
        EXPECT_EQ(object->model, object->child->model);
        const auto native = basicbuild::Build(SampleModel());
        ExpectSameModel(*static_cast<KwBasicModel*>(object->model), native->model);
        kwFreeChunk(object);
    }

    // A pointer word the pointer-offset chunk does not name is refused.
    const BodyWriter body = BasicTreeBody(tree);
    std::vector<std::uint32_t> words = body.pointerWords();
    // Dropping one entry leaves the body itself intact, so the refusal can only come from the
    // incomplete pointer list.
    words.erase(words.begin() + 3);
    const std::string unlisted = Chunk("KWBM", body.bytes()) + Chunk("POF0", PointerOffsetCodes(words));
    std::size_t offset = 0;
    char reported[4];
    const std::uint32_t before = kwModelDiagnosticCount();
    EXPECT_EQ(kwReadChunk(unlisted.data(), unlisted.size(), &offset, reported), nullptr);
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);
    // A refused chunk reports this placeholder in place of its tag.
    EXPECT_EQ(std::string(reported, 4), "****");
}

TEST(BasicModelDecode, BrokenOffsetsCountsAndIndicesAreRefused) {
    BodyWriter writer;
    const std::uint32_t at = BasicModelRecord(writer, SampleModel());
    const std::string good = writer.bytes();
    const auto size = static_cast<std::uint32_t>(good.size());
    const std::uint32_t points = Be32(good, at);
    // The offsets follow the stored record: points at 0, point count at 8, mesh sets at 12, then
    // two 16-bit counts at 20 and 22. A mesh set takes 24 bytes, so the quads start at sets + 24
    // and the strips at sets + 48.
    const std::uint32_t sets = Be32(good, at + 12);
    const std::uint32_t triangleIndices = Be32(good, sets + 4);
    const std::uint32_t stripIndices = Be32(good, sets + 48 + 4);
    // Each case overwrites one field of a good model. Some values sit just past a limit: index 5
    // with five points, or 65537 points where 16-bit indices reach 65536. Colours at size - 4
    // leave room for one colour where the triangle needs three.
    struct Case {
        const char* what;
        std::uint32_t at;
        std::uint32_t value;
        int bytes;  // 4 or 2
    } cases[] = {
        {"negative point count", at + 8, 0xFFFFFFFFu, 4},
        {"more points than 16-bit indices reach", at + 8, 65537u, 4},
        {"points past the end", at + 8, 10000u, 4},
        {"pointer past the end", at, size + 4, 4},
        {"mesh sets past the end", at + 20, 0xFFFFu, 2},
        {"materials past the end", at + 22, 0xFFFFu, 2},
        {"index beyond the points", triangleIndices, 5u, 2},
        {"strip running past the end", stripIndices, 0x7FFFu, 2},
        {"quads past the end", sets + 24 + 2, 0xFFFFu, 2},
        {"colours past the end", sets + 16, size - 4, 4},
        {"coordinates read where the points are", sets + 24 + 20, points, 4},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        std::string bytes = good;
        // Writes the value high byte first, as the data stores it: 5 in two bytes becomes 00 05.
        for (int i = 0; i < c.bytes; ++i)
            bytes[c.at + i] = static_cast<char>(c.value >> (8 * (c.bytes - 1 - i)));
        const std::uint32_t before = kwModelDiagnosticCount();
        EXPECT_EQ(kwDecodeBasicModel(Bytes(bytes), bytes.size(), at), nullptr) << c.what;
        // Exactly one diagnostic is expected: a refusal is neither silent nor reported again by an
        // outer step.
        EXPECT_EQ(kwModelDiagnosticCount(), before + 1) << c.what;
    }
    // Only 20 bytes remain from here, but the record's counts alone reach to byte 23.
    EXPECT_EQ(kwDecodeBasicModel(Bytes(good), good.size(), size - 20), nullptr);
    EXPECT_EQ(kwDecodeBasicModel(nullptr, 100, 0), nullptr);

    // Every cut of the data is refused (the last record runs to its end).
    for (std::uint32_t cut = 0; cut < size; ++cut)
        ASSERT_EQ(kwDecodeBasicModel(Bytes(good), cut, at), nullptr) << cut;
}

// Whatever the damage, a model that decodes can be walked: every index read
// names a point and every walk stays within its measured words.
void ExpectWalkable(const KwBasicModel& model) {
    for (std::uint32_t s = 0; s < model.meshSetCount; ++s) {
        const KwBasicMeshSet& set = model.meshSets[s];
        // The result is gathered per mesh set, so a bad model reports one failure instead of one
        // for each index.
        bool inside = true;
        // The walk returns true when it reaches the end within the set's words; the callback
        // returns true to keep it going.
        EXPECT_TRUE(kwForEachBasicPolygon(set, [&](const KwBasicPolygon& p) {
            for (std::uint32_t v = 0; v < p.count; ++v) inside &= p.indices[v] < static_cast<std::uint32_t>(model.pointCount);
            return true;
        }));
        EXPECT_TRUE(inside);
    }
}

TEST(BasicModelDecode, RandomDamageDecodesOrRefusesCleanly) {
    BasicTreeDesc tree;
    tree.models.push_back(SampleModel());
    tree.models.push_back(BasicPlateModel(4.0f, 0xFF808080u, kKwBasicDoubleSided));
    NodeDesc root;
    root.model = 0;
    // The second node is a sibling, not a child, which is why the check below follows the sibling
    // chain.
    root.sibling = 1;
    NodeDesc second;
    second.model = 1;
    tree.nodes = {root, second};
    const std::string original = BasicTreeChunk(tree);
    BodyWriter writer;
    const std::uint32_t at = BasicModelRecord(writer, SampleModel());
    const std::string body = writer.bytes();

    // The fixed seed makes each run damage the same bytes, so the round number printed with a
    // failure can be reproduced.
    std::mt19937 rng(20260307);
    int decoded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string stream = original;
        std::string single = body;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            // The first 8 bytes, the chunk's tag and size, are spared so that the damage reaches
            // the tree data and what follows it.
            stream[8 + rng() % (stream.size() - 8)] = static_cast<char>(rng());
            // About three writes in four use a value from 0 to 7. Such small values can pass as
            // counts or indices and get further into the decoder than random bytes.
            single[rng() % single.size()] = static_cast<char>(rng() % 4 == 0 ? rng() : rng() % 8);
        }
        // About one round in eight also cuts the data, to anything from 0 bytes to one short of
        // full length. The record offset may then lie past the end.
        if (rng() % 8 == 0) single.resize(rng() % single.size());

        std::size_t offset = 0;
        char tag[4];
        const std::uint32_t before = kwModelDiagnosticCount();
        auto* root = static_cast<KwObject*>(kwReadChunk(stream.data(), stream.size(), &offset, tag));
        if (root) {
            ++decoded;
            // A tree that is returned must not have raised a diagnostic, and a refused one must
            // have raised exactly one.
            EXPECT_EQ(kwModelDiagnosticCount(), before);
            // Damage can leave a node without a model, hence the null check.
            for (KwObject* node = root; node; node = node->sibling)
                if (node->model) ExpectWalkable(*static_cast<KwBasicModel*>(node->model));
            kwFreeChunk(root);
        } else {
            EXPECT_EQ(kwModelDiagnosticCount(), before + 1) << round;
        }
        // The single model may be refused or decoded; what counts is that a decoded one can be
        // walked.
        if (auto block = kwDecodeBasicModel(Bytes(single), single.size(), at)) ExpectWalkable(*block->model);
    }
    // Without this the test would also pass if each damaged tree were refused and no model were
    // ever walked.
    EXPECT_GT(decoded, 0);  // some damage leaves the tree readable
}

} // namespace basic_model_decode_test
