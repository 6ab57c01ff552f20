// Console-format models read from big-endian console data: the tool's cube
// written in the console layout decodes into the same native model and draws
// the same way; broken offsets, counts and sizes are refused with one
// diagnostic, and no cut of the data reads past its end.
#include "graphics/kw/KwGcModelDecode.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwMisc.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <cstring>
#include <vector>

namespace gcmodeldecodetest {
namespace {

// Stores the highest byte first: the shift runs 24, 16, 8, 0, so 0xFFFFFFF0 becomes FF FF FF F0 on
// any host. There is no bounds check; the caller must leave four bytes from `at`.
void GcDecodePut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Each byte is widened before its shift, because a plain uint8_t promotes to signed int and a top
// byte of 0x80 or more would not fit there after a shift by 24.
std::uint32_t GcDecodeGet32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class GcModelDecode : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        savedFlags_ = kwDrawControlFlags;
        // The draw-control flags are global, so they are zeroed for a known draw path and put back
        // in TearDown.
        kwDrawControlFlags = 0;
        kwResetGcDrawCounters();
    }
    void TearDown() override {
        kwDrawControlFlags = savedFlags_;
        // Cached lists are dropped while the library is still up, before the base class takes it
        // down.
        kwClearPrimitiveCaches();
        NullLibrary::TearDown();
    }
    std::uint32_t savedFlags_ = 0;
};

TEST_F(GcModelDecode, ConsoleCubeDecodesIntoTheNativeModel) {
    auto cube = gcbuild::CubeModel();
    const std::vector<std::uint8_t> bytes = gcbuild::ConsoleBytes(*cube);
    // The last argument is where the model header starts in the data. The result owns the decoded
    // model, so `d` is valid only while `block` lives.
    auto block = kwDecodeGcModel(bytes.data(), bytes.size(), 0);
    ASSERT_NE(block, nullptr);
    const KwGcModel& d = block->model;
    const KwGcModel& n = cube->model;
    EXPECT_EQ(d.opaqueCount, 1u);
    EXPECT_EQ(d.translucentCount, 1u);
    EXPECT_FLOAT_EQ(d.radius, n.radius);
    ASSERT_EQ(d.attributeEntries, n.attributeEntries);
    for (std::uint32_t i = 0; i < d.attributeEntries; ++i) {
        const KwGcVertexAttr& a = d.attributes[i];
        const KwGcVertexAttr& b = n.attributes[i];
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.size, b.size);
        // Only the low byte of the native flags is expected; higher bits set there must not show
        // up in the decoded entry.
        EXPECT_EQ(a.flags, b.flags & 0xFFu);
        if (b.data) {
            ASSERT_NE(a.data, nullptr);
            EXPECT_EQ(std::memcmp(a.data, b.data, b.size), 0) << "array of type " << int(b.type) << " in host order";
        }
    }
    // Comparing the first mesh of each list is enough, as both counts were expected to be 1.
    for (const auto& [dm, nm] : {std::pair{d.opaqueMeshes, n.opaqueMeshes}, std::pair{d.translucentMeshes, n.translucentMeshes}}) {
        ASSERT_EQ(dm->paramCount, nm->paramCount);
        for (std::uint32_t p = 0; p < nm->paramCount; ++p) {
            EXPECT_EQ(dm->params[p].type, nm->params[p].type);
            EXPECT_EQ(dm->params[p].value, nm->params[p].value);
        }
        // A size mismatch ends the test here, so memcmp cannot run past the shorter list.
        ASSERT_EQ(dm->displayListSize, nm->displayListSize);
        EXPECT_EQ(std::memcmp(dm->displayList, nm->displayList, nm->displayListSize), 0);
    }

    // Drawn, the decoded model does what the native one does.
    kwDrawGcModel(&block->model);
    EXPECT_EQ(kwGcDrawCounters().opaqueMeshes, 1u);
    EXPECT_EQ(kwGcDrawCounters().translucentMeshes, 1u);
    EXPECT_EQ(block->attributes[1].flags & kKwGcAttrTranslucent, kKwGcAttrTranslucent);
    // The model's lists are released while the block that holds the model still exists.
    kwReleaseGcModelLists(&block->model);
}

TEST_F(GcModelDecode, BrokenOffsetsCountsAndSizesAreRefused) {
    auto cube = gcbuild::CubeModel();
    const std::vector<std::uint8_t> good = gcbuild::ConsoleBytes(*cube);
    // Offsets are read from the good data, so the cases follow the builder's layout. Attribute
    // entries are 16 bytes apart; a list offset of size - 8 therefore leaves room for only half an
    // entry.
    const std::uint32_t attributes = GcDecodeGet32(good, 0);
    const std::uint32_t opaque = GcDecodeGet32(good, 8);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool half;  // a u16 field
    } cases[] = {
        {"attribute data offset past the end", attributes + 8, 0xFFFFFFF0u, false},
        {"attribute data size past the end", attributes + 12, 0x7FFFFFFFu, false},
        {"attribute list offset past the end", 0, static_cast<std::uint32_t>(good.size() - 8), false},
        {"opaque mesh count beyond the limit", 16, 0xFFFFu, true},
        {"mesh records past the end", 8, static_cast<std::uint32_t>(good.size() - 4), false},
        {"parameter count beyond the limit", opaque + 4, 100000u, false},
        {"parameters past the end", opaque, static_cast<std::uint32_t>(good.size() - 4), false},
        {"display list past the end", opaque + 12, static_cast<std::uint32_t>(good.size()), false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.half) {
            // A 16-bit field is written high byte first on its own, since GcDecodePut32 would also
            // overwrite the two bytes after it.
            bytes[c.at] = static_cast<std::uint8_t>(c.value >> 8);
            bytes[c.at + 1] = static_cast<std::uint8_t>(c.value);
        } else {
            GcDecodePut32(bytes, c.at, c.value);
        }
        // The diagnostic count is a running total, so it is sampled per case; a refusal must add
        // exactly one.
        const std::uint32_t before = kwModelDiagnosticCount();
        EXPECT_EQ(kwDecodeGcModel(bytes.data(), bytes.size(), 0), nullptr) << c.what;
        EXPECT_EQ(kwModelDiagnosticCount(), before + 1) << c.what;
    }
    // An attribute list whose entries never end (every type 1) is refused.
    std::vector<std::uint8_t> unended = good;
    // Only the first byte of each 16-byte entry, its type, is changed. That overwrites the list's
    // end marker, and the loop stops at the decoder's limit or the end of the data, whichever
    // comes first.
    for (std::uint32_t i = 0; i < kKwGcDecodeMaxAttributes && attributes + 16 * i < unended.size(); ++i)
        unended[attributes + 16 * i] = kKwGcAttrPosition;
    EXPECT_EQ(kwDecodeGcModel(unended.data(), unended.size(), 0), nullptr);
    // A header offset equal to the size leaves no bytes to read, even though the data itself is
    // good.
    EXPECT_EQ(kwDecodeGcModel(good.data(), good.size(), static_cast<std::uint32_t>(good.size())), nullptr);
    EXPECT_EQ(kwDecodeGcModel(nullptr, 100, 0), nullptr);

    // Every cut of the data either decodes (only padding was cut) or is refused.
    std::size_t refused = 0;
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // Each cut gets its own vector of exactly that length, so a read past the cut leaves the
        // vector instead of finding the rest of the good bytes.
        const std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        if (!kwDecodeGcModel(part.data(), part.size(), 0)) ++refused;
    }
    // Cuts run from 0 to size - 1, one per byte, so at most three may decode: with 400 bytes, at
    // least 397 must be refused.
    EXPECT_GE(refused, good.size() - 3);
}

} // namespace
} // namespace gcmodeldecodetest
