// The misc helpers: formatter, masks, flags, tree lister, the land probe hook, vertex deformer.
#include "graphics/kw/KwMisc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kw_misc_test {

// Exercises small helpers that mostly work on global state or raw buffers. Text tests go through
// this wrapper, which hands its arguments on as a va_list and checks that the returned length
// excludes the terminator. The mask, flag and probe tests change globals and put plain values back
// at the end, because those outlive a test. The last tests walk linked objects and a packed vertex
// list, then check that a deformer works on its own copies.
std::string Format(const char* format, ...) {
    char buffer[256];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = FormatText(buffer, format, arguments);
    va_end(arguments);
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST(KwMisc, FormatTextConversions) {
    // The sign counts towards the width and stands before the zeros.
    EXPECT_EQ(Format("%05d", -42), "-0042");
    EXPECT_EQ(Format("%-4s|", "ab"), "ab  |");
    EXPECT_EQ(Format("%4s|", "ab"), "  ab|");
    EXPECT_EQ(Format("%+d %d", 7, -7), "+7 -7");
    EXPECT_EQ(Format("%u", 4000000000u), "4000000000");
    EXPECT_EQ(Format("%x %X %08x", 0xBEEFu, 0xBEEFu, 0x1Fu), "beef BEEF 0000001f");
    EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
    // The smallest int has no positive counterpart, so plain negation would overflow; it is
    // written as a subtraction because the literal itself does not fit an int.
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
    // Zero padding wins over left alignment here, whereas standard printf ignores the 0 when both
    // are given.
    EXPECT_EQ(Format("[%-+06d]", 5), "[+00005]");
    // An unknown conversion consumes its argument and prints nothing.
    EXPECT_EQ(Format("a%fb%d", 1, 2), "ab2");
    // A lone percent sign at the end is dropped.
    EXPECT_EQ(Format("end%"), "end");
    char buffer[32];
    EXPECT_EQ(PrintText(buffer, "%3d/%-3d|", 1, 2), 8);
    EXPECT_STREQ(buffer, "  1/2  |");
    char scratch[12];
    // Digits are written leftwards from the end pointer and the first digit's address is returned,
    // so the caller supplies the terminator. Zero still yields one digit.
    scratch[11] = '\0';
    EXPECT_EQ(WriteDecimalBackward(scratch + 11, 0), scratch + 10);
    EXPECT_STREQ(scratch + 10, "0");
    EXPECT_STREQ(WriteDecimalBackward(scratch + 11, 907), "907");
}

TEST(KwMisc, MasksAndDrawControlKeepOneBackup) {
    kwConstantAttrAndMask = 0x0F;
    kwConstantAttrOrMask = 0x10;
    SaveConstantAttrMasks();
    // Both words are widened by OR: 0x0F with 0xF0 gives 0xFF, and 0x10 with 0x01 gives 0x11.
    AddConstantAttrMasks(0xF0, 0x01);
    EXPECT_EQ(kwConstantAttrAndMask, 0xFFu);
    EXPECT_EQ(kwConstantAttrOrMask, 0x11u);
    RestoreConstantAttrMasks();
    EXPECT_EQ(kwConstantAttrAndMask, 0x0Fu);
    EXPECT_EQ(kwConstantAttrOrMask, 0x10u);

    kwDrawControlFlags = 0;
    SetDrawControlFlags(0x100 | 0x800);
    SaveDrawControlFlags();
    ClearDrawControlFlags(0x100);
    EXPECT_EQ(kwDrawControlFlags, 0x800u);
    SaveDrawControlFlags();  // a second save overwrites the first
    SetDrawControlFlags(0x1);
    RestoreDrawControlFlags();
    // The result is 0x800, not the 0x900 of the first save, so saves cannot be nested.
    EXPECT_EQ(kwDrawControlFlags, 0x800u);
    kwDrawControlFlags = 0;
    kwConstantAttrAndMask = 0xFFFFFFFFu;
    kwConstantAttrOrMask = 0;
}

TEST(KwMisc, DeviceStatusChange) {
    kwDeviceStatusPending = 5;
    kwDeviceStatusWords[3] = 0;
    // The check consumes the pending word, so one change is reported only once.
    EXPECT_EQ(CheckDeviceStatusChanged(), 1);
    EXPECT_EQ(kwDeviceStatusPending, 0u);
    EXPECT_EQ(CheckDeviceStatusChanged(), 0);
}

TEST(KwMisc, ListObjectTreeIsDepthFirstChildBeforeSibling) {
    KwObject nodes[5] = {};
    // 0 -> child 1 (-> child 3), sibling of 1 is 2; 2 -> child 4.
    nodes[0].child = &nodes[1];
    nodes[1].child = &nodes[3];
    nodes[1].sibling = &nodes[2];
    nodes[2].child = &nodes[4];
    // The caller puts the root in the first slot and must leave room for the whole tree. The
    // returned count includes the root.
    KwObject* list[8] = {&nodes[0]};
    int index = 0;
    EXPECT_EQ(ListObjectTree(list, &index), 5);
    const KwObject* expected[] = {&nodes[0], &nodes[1], &nodes[3], &nodes[2], &nodes[4]};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
}

TEST(KwMisc, ProbeGoesToTheInstalledProbeAndWithoutOneWritesNothing) {
    KwVector position = {1, 2, 3};
    KwVector motion = {0, -1, 0};
    KwAngles angles = {10, 20, 30};
    kwSetLandProbe(nullptr);
    EXPECT_EQ(ProbeLandSphere(&position, &motion, &angles, 2.5f), 0);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(motion.y, -1.0f);
    EXPECT_EQ(angles.z, 30);

    // The probe receives the caller's own pointers, so its write to y reaches position, and its
    // return value is passed through unchanged.
    kwSetLandProbe([](KwVector* p, KwVector*, KwAngles*, float radius) {
        p->y = radius;
        return 2;
    });
    EXPECT_EQ(ProbeLandSphere(&position, &motion, &angles, 2.5f), 2);
    EXPECT_EQ(position.y, 2.5f);
    kwSetLandProbe(nullptr);
}

TEST(KwMisc, VertexDeformerCopiesTheObjectAndItsList) {
    // Two position+normal chunks of 2 and 1 vertices, then the end marker.
    std::vector<std::uint32_t> list = {41u | (13u << 16), 0u | (2u << 16)};
    // Each vertex takes six words, so two need 12. The upper half of the chunk's first word counts
    // what follows it: 13 is the second header word plus these 12.
    list.resize(list.size() + 12, 0x3F800000u);
    list.push_back(41u | (7u << 16));
    list.push_back(2u | (1u << 16));
    list.resize(list.size() + 6, 0x40000000u);
    list.push_back(kKwChunkEnd);
    std::uint32_t count = 0;
    // The length includes both headers and the end marker: 14 + 8 + 1 = 23 words.
    EXPECT_EQ(MeasureChunkVertexList(list.data(), &count), list.size());
    EXPECT_EQ(count, 3u);

    KwModel model = {list.data(), nullptr, {0, 1, 0}, 5.0f};
    KwObject object = {};
    object.model = &model;
    object.position = {1, 2, 3};
    VertexDeformerWork* work = CreateVertexDeformer(&object);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->vertexCount, 3);
    EXPECT_EQ(work->amplitude, 0.9f);
    EXPECT_EQ(work->frequency, 4096);
    EXPECT_EQ(work->phase, 0);
    EXPECT_EQ(work->phaseStep, 1024);
    EXPECT_EQ(work->source, &object);
    ASSERT_NE(work->copy, nullptr);
    // The copy is deep: object, model and vertex list each get a new address, so deforming the
    // copy leaves the source alone.
    EXPECT_NE(work->copy, &object);
    EXPECT_EQ(work->copy->position.z, 3.0f);
    auto* modelCopy = static_cast<KwModel*>(work->copy->model);
    ASSERT_NE(modelCopy, &model);
    EXPECT_EQ(modelCopy->radius, 5.0f);
    ASSERT_NE(modelCopy->vertexList, list.data());
    EXPECT_EQ(std::memcmp(modelCopy->vertexList, list.data(), list.size() * 4), 0);
    EXPECT_EQ(work->springJoints[0].y, 0.0f);
    // The joints start one unit apart along y.
    EXPECT_EQ(work->springJoints[10].y, 10.0f);
    EXPECT_EQ(work->springVelocities[5].x, 0.0f);
    // The source object, model and list belong to this test, so only the work and its copies may
    // be released.
    FreeVertexDeformer(work);
    FreeVertexDeformer(nullptr);
    EXPECT_EQ(CreateVertexDeformer(nullptr), nullptr);
}

} // namespace kw_misc_test
