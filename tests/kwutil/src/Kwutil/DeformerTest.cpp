// The vertex deformer on a small two-chunk model, and the 3D line tasks.
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace deformer_test {

// Packs float vertices into chunk word lists and runs the vertex deformer over them, then tests
// the pooled 3D line tasks. The deformer fixture builds a source model, lets the deformer make its
// own copy, and compares the copy with the source after updates; a test picks the effect by
// setting fields of the work record before calling UpdateVertexDeformer once per frame. The line
// tests share global task and record tables, so they free the tasks before and after each test.
// There the order is add points, run the tasks, draw, because drawing empties a line and the next
// run frees it.
std::uint32_t Word(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Two vertex chunks (position and normal), so the second chunk's vertices
// sit behind its own header words.
class Deformer : public ::testing::Test {
protected:
    void SetUp() override {
        const float first[2][3] = {{1, 0, 0}, {0.5f, -2, 0.3f}};
        const float second[2][3] = {{1, 3, 0.5f}, {2, 12, 0}};
        auto chunk = [this](const float (*v)[3], std::uint32_t firstIndex) {
            // The high half counts the words after this one: 1 index word plus 2 vertices of 6
            // words gives 13, so a chunk takes 14 words.
            list.push_back(0x29u | (13u << 16));
            // Low half the first vertex index, high half the vertex count. The second chunk starts
            // at index 2, following on from the first.
            list.push_back(firstIndex | (2u << 16));
            for (int i = 0; i < 2; ++i) {
                for (int k = 0; k < 3; ++k) list.push_back(Word(v[i][k]));
                // The normal is (0, 1, 0) for each vertex.
                for (int k = 0; k < 3; ++k) list.push_back(Word(k == 1 ? 1.0f : 0.0f));
            }
        };
        chunk(first, 0);
        chunk(second, 2);
        list.push_back(kKwChunkEnd);
        // The model borrows the vector's storage, so the list must be complete by now; a later
        // push_back could move it. The word count is 29: two chunks of 14 and the end marker.
        model = {list.data(), nullptr, {0, 0, 0}, 1.0f, static_cast<std::uint32_t>(list.size()), 0};
        object = {};
        object.model = &model;
        object.scale = {1, 1, 1};
        work = CreateVertexDeformer(&object);
        ASSERT_NE(work, nullptr);
    }
    void TearDown() override { FreeVertexDeformer(work); }
    // Vertex i of the copy (0, 1 in the first chunk; 2, 3 in the second).
    KwVector Copy(int i) const {
        const std::uint32_t* words = static_cast<KwModel*>(work->copy->model)->vertexList;
        // Skips the two header words of the right chunk, then 6 words per vertex. Vertex 3 is at
        // 16 + 6 = word 22.
        const std::size_t at = (i < 2 ? 2 : 16) + (i % 2) * 6;
        KwVector v;
        std::memcpy(&v, words + at, 12);
        return v;
    }
    // Reads the fixture's own list at the same word positions as Copy, so the two can be compared
    // vertex by vertex.
    KwVector Source(int i) const {
        KwVector v;
        std::memcpy(&v, list.data() + (i < 2 ? 2 : 16) + (i % 2) * 6, 12);
        return v;
    }
    void ExpectHeadersKept() const {
        const std::uint32_t* words = static_cast<KwModel*>(work->copy->model)->vertexList;
        // Words 0, 1, 14 and 15 are the two chunk headers and word 28 is the end marker. A
        // deformer that stepped wrongly from chunk to chunk would write over one of them.
        EXPECT_EQ(words[0], list[0]);
        EXPECT_EQ(words[1], list[1]);
        EXPECT_EQ(words[14], list[14]);
        EXPECT_EQ(words[15], list[15]);
        EXPECT_EQ(words[28], kKwChunkEnd);
    }
    std::vector<std::uint32_t> list;
    KwModel model{};
    KwObject object{};
    VertexDeformerWork* work = nullptr;
};

TEST_F(Deformer, SquashReachesEveryChunk) {
    work->kind = 0;
    work->amplitude = 0.5f;
    UpdateVertexDeformer(work);
    // Second chunk, (1, 3, 0.5): d = 2, a = 8192 (45 degrees), s = 0.5 sin + 0.5.
    const float s = 0.5f * std::sqrt(0.5f) + 0.5f;
    // With s about 0.8536 the vertex (1, 3, 0.5) becomes about (0.8536, 2.7071, 0.4268): x and z
    // are scaled by s, and y is 1 plus the scaled height of 2.
    EXPECT_NEAR(Copy(2).x, s, 1e-4f);
    EXPECT_NEAR(Copy(2).y, 1 + 2 * s, 1e-4f);
    EXPECT_NEAR(Copy(2).z, 0.5f * s, 1e-4f);
    EXPECT_EQ(work->phase, 1024);
    ExpectHeadersKept();
}

TEST_F(Deformer, NeutralSettingsLeaveTheCopyAsTheSource) {
    // Kind 0 with amplitude 1, kind 13 with amplitude 0, the bends without amplitude.
    const struct {
        std::uint8_t kind;
        float amplitude;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {13, 0.0f}, {14, 0.0f}, {15, 0.0f}, {17, 0.0f}, {18, 0.0f}, {19, 0.0f}};
    for (const auto& c : cases) {
        work->kind = c.kind;
        work->amplitude = c.amplitude;
        // Several frames, so the settings must stay neutral as the work record moves on, not just
        // on the first update. The record is not reset between kinds either.
        for (int frame = 0; frame < 3; ++frame) UpdateVertexDeformer(work);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Copy(i).x, Source(i).x, 1e-5f) << int(c.kind) << " vertex " << i;
            EXPECT_NEAR(Copy(i).y, Source(i).y, 1e-5f) << int(c.kind) << " vertex " << i;
            EXPECT_NEAR(Copy(i).z, Source(i).z, 1e-5f) << int(c.kind) << " vertex " << i;
        }
        ExpectHeadersKept();
    }
}

TEST_F(Deformer, EaseConvergesOnTargetA) {
    std::vector<std::uint32_t> other = list;
    // Words 2, 8, 16 and 22 are the x values of the four vertices; y and z stay equal to the
    // source.
    for (std::size_t at : {2u, 8u, 16u, 22u}) other[at] = Word(5.0f);
    KwModel otherModel = model;
    otherModel.vertexList = other.data();
    KwObject target = object;
    target.model = &otherModel;
    work->kind = 8;
    work->targetA = &target;
    // The copy moves toward the target a part at a time, so it takes many frames to come within
    // 1e-4 of 5.
    for (int frame = 0; frame < 300; ++frame) UpdateVertexDeformer(work);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Copy(i).x, 5.0f, 1e-4f);
    // For this kind the phase counts frames, one per update, where a single update of kind 0 left
    // it at 1024.
    EXPECT_EQ(work->phase, 300);
}

TEST_F(Deformer, RollAtTheFootOfTheLowerHalfTurn) {
    work->kind = 5;
    work->frequency = 16384;  // U below 32768, a lower half-turn of diameter 1
    UpdateVertexDeformer(work);
    EXPECT_NEAR(Copy(0).x, 0.2f, 1e-4f);    // y = 0: (0.2 x, -1.15 x, z)
    EXPECT_NEAR(Copy(0).y, -1.15f, 1e-4f);
    EXPECT_NEAR(Copy(1).x, 0.5f, 1e-5f);    // y < 0: x and z kept, 1.15 y
    // The source y is -2, and -2 times 1.15 is -2.3.
    EXPECT_NEAR(Copy(1).y, -2.3f, 1e-5f);
    EXPECT_NEAR(Copy(1).z, 0.3f, 1e-5f);
    EXPECT_EQ(work->phase, 1024);
    EXPECT_EQ(work->phaseStep, 768);
}

TEST_F(Deformer, SpringChainPlacesVerticesOnJointsUpToTheLast) {
    work->kind = 6;
    UpdateVertexDeformer(work);
    // Height 3 takes joint 4 alone; height 12 is above the chain and takes joint 11.
    const KwVector j4 = work->springJoints[3];
    // Joint n is stored at index n - 1, so joint 4 is springJoints[3]. The vertex keeps its own x
    // and z as an offset from the joint, while its height is replaced by the joint's.
    EXPECT_NEAR(Copy(2).x, 1.0f + j4.x, 1e-5f);
    EXPECT_NEAR(Copy(2).y, j4.y, 1e-5f);
    EXPECT_NEAR(Copy(2).z, 0.5f, 1e-5f);
    EXPECT_NEAR(Copy(3).x, 2.0f, 1e-5f);
    // A height of 12 is clamped to the end of the chain, whose joint stands at x 0 and height 10,
    // so the vertex keeps x = 2 and drops to 10.
    EXPECT_NEAR(Copy(3).y, 10.0f, 1e-5f);
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(std::isfinite(work->springJoints[n - 1].x));
}

TEST_F(Deformer, EveryKindStaysFiniteAndKeepsTheHeaders) {
    // Both targets are the source object itself, so kinds that read a target find a model with the
    // same layout as the copy.
    work->targetA = &object;
    work->targetB = &object;
    for (std::uint8_t kind = 0; kind < 22; ++kind) {
        work->kind = kind;
        work->amplitude = 0.7f;
        // Odd kinds get a chain input and even kinds none, which puts both values through the same
        // loop.
        work->chainInput = kind % 2 ? 0.5f : 0.0f;
        for (int frame = 0; frame < 4; ++frame) UpdateVertexDeformer(work);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(Copy(i).x) && std::isfinite(Copy(i).y) && std::isfinite(Copy(i).z))
                << int(kind);
        }
        ExpectHeadersKept();
    }
}

TEST_F(Deformer, BrokenListIsRefusedWithADiagnostic) {
    // The first chunk alone needs 14 words, so with 10 the list is cut off inside it. The copy's
    // count is changed, not the source's.
    static_cast<KwModel*>(work->copy->model)->vertexWords = 10;  // the end marker lies beyond
    const std::uint32_t before = kwModelDiagnosticCount();
    work->kind = 0;
    UpdateVertexDeformer(work);
    EXPECT_GE(kwModelDiagnosticCount() - before, 1u);
    // The refusal comes before any vertex is written: x still has its source value of 1.
    EXPECT_NEAR(Copy(0).x, 1.0f, 1e-6f);
}

// ---- 3D lines ---------------------------------------------------------------------------------

class Lines : public ::testing::Test {
protected:
    void SetUp() override { TaskFreeAll(); }
    void TearDown() override { TaskFreeAll(); }
    // A slot is in use when its task pointer is set. The records are not consulted, as they may
    // hold old values.
    static int LiveLines() {
        int n = 0;
        for (int i = 0; i < kLine3DCount; ++i) n += Line3DTasks()[i] != nullptr;
        return n;
    }
};

TEST_F(Lines, TaskLivesWhilePointsComeAndFreesItsSlot) {
    const KwVector segment[2] = {{0, 0, 0}, {1, 1, 1}};
    const std::uint32_t colour = 0xFF00FF00u;
    // A last argument of 1 adds both ends of the segment, so the count goes up by 2 per call.
    AddLine3DPoint(segment, &colour, 1);
    ASSERT_EQ(LiveLines(), 1);
    Task* task = Line3DTasks()[0];
    EXPECT_EQ(task->exec, DrawLine3DExec);
    EXPECT_EQ(task->displayLate, DrawLine3DLines);
    EXPECT_EQ(task->display, nullptr);
    // The task carries the index of its slot, here 0, which ties it to its record.
    EXPECT_EQ(task->userData.word, 0);
    EXPECT_EQ(Line3DRecords()[0].count, 2u);
    // Points with the same colour and kind join the live line instead of taking a second slot.
    AddLine3DPoint(segment, &colour, 1);  // the same line
    EXPECT_EQ(Line3DRecords()[0].count, 4u);
    TaskRunLevels();
    EXPECT_EQ(LiveLines(), 1);  // it had points
    DrawLine3DLines(task);      // drawn in the last view: emptied
    EXPECT_EQ(Line3DRecords()[0].count, 0u);
    // The line was emptied by the draw and got no new points, so this run frees the task and gives
    // back its slot.
    TaskRunLevels();
    EXPECT_EQ(LiveLines(), 0);
}

TEST_F(Lines, NinthColourAndFullLines) {
    const KwVector segment[2] = {{0, 0, 0}, {1, 0, 0}};
    // Eight colours take the eight slots. Colour 0 gets a line like the others, so a zero colour
    // does not mean a free slot.
    for (std::uint32_t c = 0; c < 8; ++c) AddLine3DPoint(segment, &c, 0);
    EXPECT_EQ(LiveLines(), 8);
    const std::uint32_t ninth = 99;
    AddLine3DPoint(segment, &ninth, 0);
    // A different last argument makes no difference: with no free slot the points are dropped and
    // the existing lines stay as they are.
    AddLine3DPoint(segment, &ninth, 4);
    EXPECT_EQ(LiveLines(), 8);
    for (int i = 0; i < kLine3DCount; ++i) EXPECT_NE(Line3DRecords()[i].colour, ninth);
    TaskFreeAll();
    EXPECT_EQ(LiveLines(), 0);

    // 511 points: one more point fits, a segment starts a new line.
    const std::uint32_t colour = 7;
    // A last argument of 3 adds one point per call, so 511 calls leave 511 points.
    for (int i = 0; i < 511; ++i) AddLine3DPoint(segment, &colour, 3);
    EXPECT_EQ(LiveLines(), 1);
    AddLine3DPoint(segment, &colour, 3);
    EXPECT_EQ(LiveLines(), 1);
    EXPECT_EQ(Line3DRecords()[0].count, 512u);
    // The line holds 512 points and is full, so the next point of the same colour opens a second
    // slot.
    AddLine3DPoint(segment, &colour, 3);
    EXPECT_EQ(LiveLines(), 2);
}

TEST_F(Lines, DrawLeavesTheFogAsItWasAndTheAddedBlendRestored) {
    const KwVector segment[2] = {{0, 0, 0}, {1, 0, 0}};
    // A reference to the live global settings; the copy on the next line is what gets restored at
    // the end.
    KwFogSettings& fog = kwFogSettings();
    const KwFogSettings savedFog = fog;
    const std::uint32_t savedBlend = kwMaterialBlendWord;
    for (const std::int8_t enable : {std::int8_t{1}, std::int8_t{0}}) {
        fog.enable = enable;
        // The colour differs on each pass, so the search below cannot find the line left over from
        // the first pass.
        const std::uint32_t colour = 0xFF203040u + static_cast<std::uint32_t>(enable);
        AddLine3DPoint(segment, &colour, 2);
        Task* task = nullptr;
        for (int i = 0; i < kLine3DCount; ++i)
            if (Line3DTasks()[i] && Line3DRecords()[i].colour == colour) task = Line3DTasks()[i];
        ASSERT_NE(task, nullptr);
        // Cleared first, so the blend bits checked below must have been set by the draw.
        kwMaterialBlendWord = 0;
        DrawLine3DLines(task);
        EXPECT_EQ(fog.enable, enable);
        // The top three bits hold 4 and the three below them hold 5; together they read as
        // 0x94000000 when the other bits are clear.
        EXPECT_EQ(kwMaterialBlendWord >> 29, 4u);
        EXPECT_EQ((kwMaterialBlendWord >> 26) & 7u, 5u);
    }
    fog = savedFog;
    kwMaterialBlendWord = savedBlend;
}

} // namespace deformer_test
