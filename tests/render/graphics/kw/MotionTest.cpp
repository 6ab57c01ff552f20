// Motion evaluation: key search and every interpolation kind, node
// evaluation, posed tool-built trees (plain, blended, shape), camera motions
// and the bounds of motions against the trees they walk.
//
// Drawing of the strips is not part of these tests: the walks hand each
// posed model to a recording draw function, and the node matrices are
// checked numerically.
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "tools/chunk/ChunkBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace motion_test {

// ---- Interpolation table ------------------------------------------------------------------

struct VectorCase {
    const char* what;
    // Keys are passed as untyped memory with their count, so the function chosen must be one that
    // reads KwVectorKey. It writes three floats.
    void (*interpolate)(const void*, std::uint32_t, float, float*);
    std::vector<KwVectorKey> keys;
    float frame;
    KwVector expected;
};

TEST(MotionKeys, VectorInterpolationKinds) {
    // A key is its frame followed by x, y and z. Keys are in rising frame order, which the search
    // depends on.
    const std::vector<KwVectorKey> ramp = {{0, 0, 0, 0}, {10, 10, 20, -10}, {20, 0, 0, 0}};
    const std::vector<KwVectorKey> two = {{0, 0, 0, 0}, {10, 10, 0, 0}};
    const std::vector<KwVectorKey> line = {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 20, 0, 0}, {30, 30, 0, 0}};
    // Past the last key the fraction is the frame minus that key's frame. For the track ending at
    // 10, frame 10.5 gives 10 + 0.5 x (0 - 10) = 5, and frame 12 gives 10 + 2 x (0 - 10) = -10,
    // since the fraction is not limited to 1. Halfway through a segment the spline weighs its four
    // keys by -1/16, 9/16, 9/16 and -1/16.
    const VectorCase cases[] = {
        {"linear between keys", kwInterpolateVectorKeysLinear, ramp, 5.0f, {5, 10, -5}},
        {"linear on a key", kwInterpolateVectorKeysLinear, ramp, 10.0f, {10, 20, -10}},
        {"planar drops z", kwInterpolateVectorKeysPlanar, ramp, 5.0f, {5, 10, 0}},
        {"one key everywhere", kwInterpolateVectorKeysLinear, {{4, 1, 2, 3}}, 37.5f, {1, 2, 3}},
        // Past the last key the track blends toward the first key by frame - last.
        {"last frame wraps toward key 0", kwInterpolateVectorKeysLinear, two, 10.5f, {5, 0, 0}},
        {"unclamped past the wrap", kwInterpolateVectorKeysLinear, two, 12.0f, {-10, 0, 0}},
        // Catmull-Rom through P1, P2: on a straight ramp it stays straight ...
        {"spline on a ramp", kwInterpolateVectorKeysSpline, line, 15.0f, {15, 0, 0}},
        // ... and at the first segment P0 wraps to the last key (30): -1.875 + 5.625 - 1.25.
        {"spline wraps P0", kwInterpolateVectorKeysSpline, line, 5.0f, {2.5f, 0, 0}},
    };
    for (const VectorCase& c : cases) {
        // The fill value shows that all three floats are written; the planar kind must store 0 in
        // z and not leave it alone.
        float out[3] = {-99, -99, -99};
        c.interpolate(c.keys.data(), static_cast<std::uint32_t>(c.keys.size()), c.frame, out);
        EXPECT_NEAR(out[0], c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(out[1], c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(out[2], c.expected.z, 1e-4f) << c.what;
    }
}

TEST(MotionKeys, AnglesTakeTheShortWayAndQuaternionsNormalise) {
    // A full turn is 0x10000 units. From 0xFFF0 to 0x0010 the short way is +32, so halfway is
    // 0xFFF0 + 16 = 0x10000. The result is not folded back into 16 bits, and callers must accept
    // values beyond a full turn.
    struct Case {
        std::int32_t a, b;
        float frame;
        std::int32_t expected;
    } cases[] = {
        {0xFFF0, 0x0010, 5.0f, 0xFFF0 + 16},  // through 0: delta +32
        {0x0010, 0xFFF0, 2.5f, 0x0010 - 8},   // delta -32, a quarter of the way
        {0, 0x4000, 5.0f, 0x2000},
    };
    for (const Case& c : cases) {
        // The same pair sits in the first and third angle, so both are checked to take the short
        // way independently of the middle one.
        const KwAngleKey keys[2] = {{0, c.a, 0, c.a}, {10, c.b, 0, c.b}};
        std::int32_t out[3];
        kwInterpolateAngleKeys(keys, 2, c.frame, out);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[2], c.expected);
        // Tracks with a single angle follow the same rule and must give the same number.
        const KwSingleAngleKey single[2] = {{0, c.a}, {10, c.b}};
        std::int32_t one = 0;
        kwInterpolateSingleAngleKeys(single, 2, c.frame, &one);
        EXPECT_EQ(one, c.expected);
    }
    const KwQuaternionKey same[2] = {{0, 1, 0, 0, 0}, {10, 0, 1, 0, 0}};
    float q[4];
    // The mix is linear and is scaled to unit length afterwards. Halfway between (1, 0) and the
    // negated (0, -1) lies (0.5, -0.5), which becomes 0.7071 and -0.7071.
    kwInterpolateQuaternionKeys(same, 2, 5.0f, q);
    // A dot product of exactly 0 is not positive: the second key is negated too.
    EXPECT_NEAR(q[0], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q[1], -std::sqrt(0.5f), 1e-5f);
    // Negative dot product: the second key is negated: (0.5 + 0.3, -0.4) / |.|.
    const KwQuaternionKey opposite[2] = {{0, 1, 0, 0, 0}, {10, -0.6f, 0.8f, 0, 0}};
    // The dot product is -0.6, so the second key becomes (0.6, -0.8) and the halfway sum (0.8,
    // -0.4). Its length is the root of 0.64 + 0.16, hence the division by sqrt(0.8).
    kwInterpolateQuaternionKeys(opposite, 2, 5.0f, q);
    EXPECT_NEAR(q[0], 0.8f / std::sqrt(0.8f), 1e-5f);
    EXPECT_NEAR(q[1], -0.4f / std::sqrt(0.8f), 1e-5f);
}

TEST(MotionKeys, SearchFindsTheKeyAtOrBeforeTheFrame) {
    const KwSingleAngleKey keys[4] = {{0, 0}, {10, 0}, {20, 0}, {29, 0}};
    struct Case {
        float frame;
        std::uint32_t first, second;
        float fraction;
    } cases[] = {{0.0f, 0, 1, 0.0f}, {9.99f, 0, 1, 0.999f}, {10.0f, 1, 2, 0.0f}, {25.0f, 2, 3, 5.0f / 9.0f},
                 {29.5f, 3, 0, 0.5f}};
    for (const Case& c : cases) {
        // The stride is passed in, so one search serves every key type that begins with its frame.
        // At frame 25 the keys at 20 and 29 give 5 / 9; at 29.5 the second key wraps to index 0
        // and the fraction is 29.5 - 29 = 0.5.
        const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof keys[0], 4, c.frame);
        EXPECT_EQ(s.first, c.first) << c.frame;
        EXPECT_EQ(s.second, c.second) << c.frame;
        EXPECT_NEAR(s.fraction, c.fraction, 1e-4f) << c.frame;
    }
}

// ---- Native motions for node tests ------------------------------------------------------------

// Owns node tables laid out as the decoder lays them out.
struct NativeMotion {
    // The motion points into the storage of the tables vector, so the two must stay together. A
    // copied object would have a motion that still refers to the original's tables.
    KwMotion motion{};
    std::vector<std::uint8_t> tables;
    NativeMotion(std::uint16_t typeBits, std::uint16_t trackWord, std::uint32_t nodes,
                 const std::vector<std::vector<std::pair<const void*, std::uint32_t>>>& tracks) {
        const std::uint32_t n = kwMotionTrackCount(trackWord);
        // The zero fill gives every track a null key pointer and a count of 0, which reads as no
        // keys. Nodes or tracks left out of the list therefore keep the node's own values.
        tables.assign(kwMotionNodeTableBytes(n) * nodes, 0);
        motion = {tables.data(), 60, typeBits, trackWord, nodes};
        for (std::uint32_t node = 0; node < tracks.size(); ++node)
            for (std::uint32_t t = 0; t < tracks[node].size(); ++t) {
                // The table stores plain pointers and does not own the keys, so the caller's
                // arrays must outlive the motion. The cast drops const because the table's type
                // has none.
                kwMotionNodeKeys(&motion, node)[t] = const_cast<void*>(tracks[node][t].first);
                kwMotionNodeCounts(&motion, node)[t] = tracks[node][t].second;
            }
    }
};

KwObject MakeNode(KwVector position, std::uint32_t flags = 0) {
    KwObject node{};
    node.flags = flags;
    node.position = position;
    // The rest of the node is zeroed, so child, sibling and model are null. The scale has to be
    // set, as zero would collapse the node.
    node.scale = {1, 1, 1};
    return node;
}

TEST(MotionNodes, MissingTracksKeepOwnValuesAndNoMotionNodesConsumeNoTable) {
    const KwVectorKey scaleA[] = {{0, 2, 2, 2}};
    const KwVectorKey scaleB[] = {{0, 3, 3, 3}};
    // The key turns the node a quarter turn about Y. Tracks are numbered by the type bits that are
    // present, so with no position bit the angles are track 0 and the scale is track 1.
    const KwAngleKey turn[] = {{0, 0, 0x4000, 0}};
    // Angle and scale tracks; no position track, so the index never moves for it.
    NativeMotion m(kKwMotionAngles | kKwMotionScale, 2, 2, {{{turn, 1}, {scaleA, 1}}, {{nullptr, 0}, {scaleB, 1}}});
    KwObject first = MakeNode({1, 2, 3});
    KwObject skipped = MakeNode({7, 7, 7}, kKwObjectNoMotion);
    skipped.scale = {5, 5, 5};
    KwObject second = MakeNode({4, 5, 6}, kKwObjectOrderYXZ);
    second.angles[1] = 0x123;
    kwCurrentMotionContext = kwMainMotionContext();
    // Preparing sets the frame and puts the context back to the first node table. Each evaluated
    // node then takes the next table, so nodes must be evaluated in tree order.
    kwPrepareMotion(&m.motion, 0.0f);
    float p[3], q[4], s[3];
    std::int32_t a[3];
    // The return value tells how to read the rotation: 0 for angles in the default order, 1 for
    // angles in YXZ order, and 2, in the blended test below, for a quaternion.
    EXPECT_EQ(kwEvaluateMotionNode(&first, p, a, q, s), 0);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_EQ(a[1], 0x4000);
    EXPECT_FLOAT_EQ(s[0], 2.0f);
    // This node returns its own scale of 5 and takes no table. Had it taken one, the next node
    // would find the two tables used up and show its own scale of 1 instead of 3.
    EXPECT_EQ(kwEvaluateMotionNode(&skipped, p, a, q, s), 0);
    EXPECT_FLOAT_EQ(s[0], 5.0f);
    // The second node reads the second table: no angle keys there (own angle), scale 3.
    EXPECT_EQ(kwEvaluateMotionNode(&second, p, a, q, s), 1);
    EXPECT_EQ(a[1], 0x123);
    EXPECT_FLOAT_EQ(s[1], 3.0f);
    EXPECT_FLOAT_EQ(p[2], 6.0f);
}

TEST(MotionNodes, MotionShorterThanTheTreeIsBoundedWithOneDiagnostic) {
    const KwVectorKey place[] = {{0, 9, 9, 9}};
    // Position and scale bits but one track per node: the scale track does not exist.
    NativeMotion m(kKwMotionPosition | kKwMotionScale, 1, 1, {{{place, 1}}});
    KwObject nodes[3] = {MakeNode({0, 0, 0}), MakeNode({1, 1, 1}), MakeNode({2, 2, 2})};
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(&m.motion, 0.0f);
    const std::uint32_t before = kwModelDiagnosticCount();
    float p[3], q[4], s[3];
    std::int32_t a[3];
    kwEvaluateMotionNode(&nodes[0], p, a, q, s);
    EXPECT_FLOAT_EQ(p[0], 9.0f);
    EXPECT_FLOAT_EQ(s[0], 1.0f);  // the scale track lies past the node's track count
    kwEvaluateMotionNode(&nodes[1], p, a, q, s);
    // The motion has a table for one node, so the second and third keep their own positions 1 and
    // 2.
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    kwEvaluateMotionNode(&nodes[2], p, a, q, s);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    // Two nodes run past the end, yet one diagnostic is counted, which keeps a short motion from
    // flooding the log on every node.
    EXPECT_EQ(kwModelDiagnosticCount() - before, 1u);
}

TEST(MotionNodes, BlendedNodeMixesPositionsAndRotations) {
    const KwVectorKey pa[] = {{0, 0, 0, 0}};
    const KwVectorKey pb[] = {{0, 4, 0, 0}};
    const KwAngleKey ra[] = {{0, 0, 0, 0}};
    const KwAngleKey rb[] = {{0, 0, 0, 0x4000}};
    NativeMotion a(kKwMotionPosition | kKwMotionAngles, 2, 1, {{{pa, 1}, {ra, 1}}});
    NativeMotion b(kKwMotionPosition | kKwMotionAngles, 2, 1, {{{pb, 1}, {rb, 1}}});
    KwObject node = MakeNode({0, 0, 0});
    const KwMotionPair pair{&a.motion, &b.motion, 0.0f, 0.0f};
    for (float blend : {0.0f, 0.5f, 1.0f}) {
        // The two contexts hold separate positions in their motions, and preparing works on
        // whichever is current. The main one is prepared last so that it is current during the
        // evaluation. Both are prepared again for each blend, because an evaluation uses up the
        // single table.
        kwCurrentMotionContext = kwSecondMotionContext();
        kwPrepareMotion(pair.second, 0.0f);
        kwCurrentMotionContext = kwMainMotionContext();
        kwPrepareMotion(pair.first, 0.0f);
        kwMotionBlendFactor = blend;
        float p[3], s[3], q[4];
        EXPECT_EQ(kwEvaluateBlendedMotionNode(&node, p, s, q), 2);
        // At blend 0.5 the position is 4 x 0.5 = 2 and the turn is 45 degrees, so q[0] is cos 22.5
        // = 0.924 and q[3] is sin 22.5 = 0.383.
        EXPECT_NEAR(p[0], 4.0f * blend, 1e-5f);
        // Rotation about Z by blend x 90 degrees: real = cos(blend x 45 degrees).
        EXPECT_NEAR(q[0], std::cos(blend * 3.14159265f / 4.0f), 1e-3f);
        EXPECT_NEAR(q[3], std::sin(blend * 3.14159265f / 4.0f), 1e-3f);
    }
}

// ---- Posed tool-built trees -------------------------------------------------------------------

std::vector<KwMatrix> gPosed;
std::vector<KwModel> gDrawnModels;
// Stands in for drawing. Matrix and model are stored by value since both may change for the next
// node, but the copied model still points at the same vertex list, so that list must be alive when
// a test reads it.
int RecordPose(KwModel* model) {
    gPosed.push_back(*kwGetCurrentMatrix());
    gDrawnModels.push_back(*model);
    return 0;
}

// The callers pass temporary strings, so the returned object has to hold its own data after the
// stream is gone. It is released with kwFreeChunk.
void* ReadChunk(const std::string& stream) {
    std::size_t offset = 0;
    char tag[4];
    return kwReadChunk(stream.data(), stream.size(), &offset, tag);
}

chunkbuild::MotionDesc PositionMotion(const std::vector<std::vector<chunkbuild::MotionKeyDesc>>& nodes) {
    chunkbuild::MotionDesc d;
    d.frameCount = 20;
    d.typeBits = kKwMotionPosition;
    d.trackWord = 1;
    // The outer list has one entry per node and the inner braces make its single position track.
    for (const auto& keys : nodes) d.tracks.push_back({keys});
    return d;
}

class PosedTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Matrix stack and recording lists are global, so each test starts by clearing what an
        // earlier one left.
        kwResetMatrixStack();
        gPosed.clear();
        gDrawnModels.clear();
        // A cube at the root with a cube child two units up.
        chunkbuild::TreeDesc tree = chunkbuild::CubeTree(0.5f);
        chunkbuild::NodeDesc child;
        child.model = 0;
        child.position = {0, 2, 0};
        tree.nodes.push_back(child);
        tree.nodes[0].child = 1;
        root = static_cast<KwObject*>(ReadChunk(chunkbuild::ObjectTreeChunk(tree)));
        // Up to frame 10 the root moves one unit per frame along x, while the child keeps y = 2
        // and moves 0.4 per frame along z.
        walk = static_cast<KwMotion*>(ReadChunk(chunkbuild::MotionChunk(
            PositionMotion({{{0, {0, 0, 0}}, {10, {10, 0, 0}}}, {{0, {0, 2, 0}}, {10, {0, 2, 4}}}}))));
        // One key per node makes a pose that is the same at every frame.
        lean = static_cast<KwMotion*>(
            ReadChunk(chunkbuild::MotionChunk(PositionMotion({{{0, {0, 0, -6}}}, {{0, {0, 4, 0}}}}))));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(walk, nullptr);
        ASSERT_NE(lean, nullptr);
        ASSERT_EQ(walk->nodeCount, 2u);
    }
    void TearDown() override {
        kwFreeChunk(root);
        kwFreeChunk(walk);
        kwFreeChunk(lean);
    }
    static void ExpectAt(const KwMatrix& m, float x, float y, float z) {
        // The translation sits in elements 3, 7 and 11. Elements 0 and 5 must stay 1, which shows
        // that no scale or turn crept into a motion of positions alone.
        EXPECT_NEAR(m.m[3], x, 1e-4f);
        EXPECT_NEAR(m.m[7], y, 1e-4f);
        EXPECT_NEAR(m.m[11], z, 1e-4f);
        EXPECT_NEAR(m.m[0], 1.0f, 1e-5f);
        EXPECT_NEAR(m.m[5], 1.0f, 1e-5f);
    }
    KwObject* root = nullptr;
    KwMotion* walk = nullptr;
    KwMotion* lean = nullptr;
};

TEST_F(PosedTree, TwoFramesOfOneMotion) {
    // The root is at x = 5 and the child's own position is (0, 2, 2), so the child ends at (5, 2,
    // 2). The null shape motion leaves the models' vertices as they are.
    kwDrawShapeMotion(walk, root, nullptr, 5.0f, RecordPose, 0);
    ASSERT_EQ(gPosed.size(), 2u);
    ExpectAt(gPosed[0], 5, 0, 0);
    ExpectAt(gPosed[1], 5, 2, 2);  // the child's track is relative to the root
    gPosed.clear();
    kwDrawShapeMotion(walk, root, nullptr, 10.0f, RecordPose, 0);
    ASSERT_EQ(gPosed.size(), 2u);
    ExpectAt(gPosed[0], 10, 0, 0);
    ExpectAt(gPosed[1], 10, 2, 4);
    // The walk must pop as many matrices as it pushes and leave the main context current, or the
    // next draw would start from a wrong state.
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    EXPECT_EQ(kwCurrentMotionContext, kwMainMotionContext());
}

TEST_F(PosedTree, BlendOfTwoMotions) {
    const KwMotionPair pair{walk, lean, 5.0f, 0.0f};
    for (float blend : {0.0f, 0.5f, 1.0f}) {
        gPosed.clear();
        kwDrawBlendedMotion(&pair, root, blend, RecordPose);
        ASSERT_EQ(gPosed.size(), 2u);
        // For b = 0.5 the root is at (2.5, 0, -3). The child's own position mixes (0, 2, 2) and
        // (0, 4, 0) to (0, 3, 1), which gives (2.5, 3, -2) in the world.
        const float b = blend;
        ExpectAt(gPosed[0], 5 * (1 - b), 0, -6 * b);
        ExpectAt(gPosed[1], 5 * (1 - b), 2 + 2 * b, -6 * b + 2 * (1 - b));
    }
}

TEST_F(PosedTree, ShapeMotionMorphsIntoABufferOfTheListsOwnSize) {
    // A model of 1100 position-and-normal vertices: 26,408 bytes, over the 24,576 of the buffer.
    const std::uint32_t count = 1100;
    // The low half of the first word is the chunk type, and the high half is the size without that
    // word: 1100 x 6 + 1 = 6601. The second word has first index 0 and the count in its high half.
    std::vector<std::uint32_t> list = {0x29u | ((count * 6 + 1) << 16), count << 16};
    for (std::uint32_t i = 0; i < count; ++i) {
        const float v[6] = {static_cast<float>(i), 0, 0, 0, 1, 0};
        for (float f : v) {
            std::uint32_t w;
            std::memcpy(&w, &f, 4);
            // Floats go into the list by copying their bits; a cast would convert the value
            // instead.
            list.push_back(w);
        }
    }
    list.push_back(kKwChunkEnd);
    const std::vector<std::uint32_t> original = list;
    KwModel model{list.data(), nullptr, {0, 0, 0}, 1.0f, static_cast<std::uint32_t>(list.size()), 0};
    KwObject node = MakeNode({0, 0, 0});
    node.model = &model;
    std::vector<KwVector> lifted(count), lifted2(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        lifted[i] = {static_cast<float>(i), 1, 0};
        lifted2[i] = {static_cast<float>(i), 3, 0};
    }
    const KwPointsKey keys[2] = {{0, lifted.data()}, {10, lifted2.data()}};
    NativeMotion shape(kKwMotionVertices, 1, 1, {{{keys, 2}}});
    // Four extra words behind the stated buffer size keep a known pattern, so a write past the end
    // becomes visible in the last loop.
    std::vector<std::uint32_t> buffer(kKwMorphBufferBytes / 4 + 4, 0xA5A5A5A5u);
    kwSetMorphBuffer(buffer.data(), kKwMorphBufferBytes);
    // Without a node motion the node stands at its own position. Frame 5 lies halfway between the
    // keys, so each vertex is lifted to (1 + 3) / 2 = 2.
    kwDrawShapeMotion(nullptr, &node, &shape.motion, 5.0f, RecordPose, 0);
    // The morph buffer setting is global and must be taken back before the local vector goes out
    // of scope.
    kwSetMorphBuffer(nullptr, 0);
    ASSERT_EQ(gDrawnModels.size(), 1u);
    const std::uint32_t* drawn = gDrawnModels[0].vertexList;
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn, list.data());
    float last[3];
    // Vertex data begin after two head words with six words per vertex, so the last vertex starts
    // at word 2 + 1099 x 6 = 6596, past the given buffer's length.
    std::memcpy(last, drawn + 2 + (count - 1) * 6, 12);
    EXPECT_FLOAT_EQ(last[0], count - 1.0f);
    EXPECT_FLOAT_EQ(last[1], 2.0f);
    // The end marker follows the last vertex at word 6602. A morphed list without it could not be
    // walked.
    EXPECT_EQ(drawn[2 + count * 6], kKwChunkEnd);
    EXPECT_EQ(list, original);  // the shared model is never changed
    EXPECT_EQ(model.vertexList, list.data());
    for (std::size_t i = kKwMorphBufferBytes / 4; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xA5A5A5A5u);
}

TEST(MotionShapes, ByteOrderFlagAndSkippedNodes) {
    // One vertex of position alone: the size of 4 covers the word with index and count plus three
    // floats. The position is zero, so a nonzero result must come from the shape keys.
    const std::uint32_t list[] = {0x22u | (4u << 16), 1u << 16, 0, 0, 0, kKwChunkEnd};
    KwModel model{const_cast<std::uint32_t*>(list), nullptr, {0, 0, 0}, 1.0f, 6, 0};
    KwVector native = {1.5f, -2.0f, 8.0f};
    KwVector swapped;
    std::uint32_t w[3];
    std::memcpy(w, &native, 12);
    // Each word is turned around on its integer form and copied back, so no arithmetic is done on
    // floats with swapped bytes.
    for (auto& word : w) word = kwSwapBytes32(word);
    std::memcpy(&swapped, w, 12);
    const KwPointsKey nativeKey[] = {{0, &native}};
    const KwPointsKey swappedKey[] = {{0, &swapped}};
    // Node 0 hidden (consumes a table), node 1 no-shape (consumes none), node 2 morphed by table 1.
    KwObject nodes[3] = {MakeNode({0, 0, 0}, kKwObjectHidden), MakeNode({0, 0, 0}, kKwObjectNoShape),
                         MakeNode({0, 0, 0})};
    for (auto& n : nodes) n.model = &model;
    // The nodes are siblings, so the walk meets them in array order, and that order decides which
    // table each gets.
    nodes[0].sibling = &nodes[1];
    nodes[1].sibling = &nodes[2];
    for (int swap = 0; swap < 2; ++swap) {
        const KwPointsKey* k = swap ? swappedKey : nativeKey;
        const KwVectorKey unused[] = {{0, 0, 0, 0}};
        // The first table has no keys and is used up by the hidden node. The second holds the real
        // key and must reach the third node, which works if the no-shape node takes no table.
        NativeMotion shape(kKwMotionVertices, 1, 2, {{{unused, 0}}, {{k, 1}}});
        gDrawnModels.clear();
        kwDrawShapeMotion(nullptr, nodes, &shape.motion, 0.0f, RecordPose, swap);
        // The hidden node is not drawn, which leaves the no-shape node at 0 and the morphed node
        // at 1.
        ASSERT_EQ(gDrawnModels.size(), 2u);
        EXPECT_EQ(gDrawnModels[0].vertexList, list);  // the no-shape node draws its own list
        float p[3];
        // Both rounds must yield the same position: with the flag set, the swapped key is turned
        // back into native order while morphing.
        std::memcpy(p, gDrawnModels[1].vertexList + 2, 12);
        EXPECT_FLOAT_EQ(p[0], 1.5f) << swap;
        EXPECT_FLOAT_EQ(p[2], 8.0f) << swap;
    }
}

// ---- Camera motions ----------------------------------------------------------------------------

TEST(MotionCamera, TargetDirectionDefaultsAndKeptCamera) {
    const KwVectorKey position[] = {{0, 0, 0, 10}};
    const KwVectorKey target[] = {{0, 1, 2, 3}};
    const KwSingleAngleKey view[] = {{0, 0x2000}};
    NativeMotion cam(kKwMotionPosition | kKwMotionTarget | kKwMotionViewAngle, 3, 1,
                     {{{position, 1}, {target, 1}, {view, 1}}});
    KwCamera defaults;
    kwInitCamera(&defaults);
    // The unusual roll makes it possible to tell later whether the kept camera came from this one.
    defaults.roll = 77;
    float p[3], d[3];
    // 1234 marks the roll as untouched, since the motion has no roll track.
    std::int32_t roll = 1234, angle = 0;
    kwEvaluateCameraMotion(&cam.motion, 0.0f, p, d, &roll, &angle, &defaults);
    EXPECT_FLOAT_EQ(p[2], 10.0f);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    // With a target track the direction is the target minus the position, 3 - 10 = -7, and it is
    // not scaled to unit length.
    EXPECT_FLOAT_EQ(d[2], -7.0f);  // target - position
    EXPECT_EQ(roll, 1234);         // no roll track: left as it was
    EXPECT_EQ(angle, 0x2000);

    NativeMotion still(kKwMotionPosition, 1, 1, {{{position, 1}}});
    // Without tracks for target and view angle, direction and angle come from the defaults and
    // replace the values of the call before. A missing roll track, in contrast, leaves the
    // caller's value.
    kwEvaluateCameraMotion(&still.motion, 0.0f, p, d, &roll, &angle, &defaults);
    EXPECT_FLOAT_EQ(d[2], defaults.direction.z);
    EXPECT_EQ(angle, defaults.viewAngle);

    kwResetMatrixStack();
    kwSetViewFromCameraMotion(&defaults, &cam.motion, 0.0f);
    EXPECT_EQ(kwKeptCamera()->roll, 77);
    // The kept camera holds the position of the camera passed in, not the 10 that the motion
    // evaluates to.
    EXPECT_FLOAT_EQ(kwKeptCamera()->position.z, defaults.position.z);
}

} // namespace motion_test
