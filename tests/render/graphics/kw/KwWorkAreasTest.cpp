// The work areas the game hands to the library: the state block's set-up,
// the matrix stack and the chunk vertex buffer running in the game's storage,
// and the release that gives every one back.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kwworkareastest {
namespace {

class KwWorkAreas : public ::testing::Test {
protected:
    // The tests hand over static, heap and stack storage. Releasing here also covers a failed
    // ASSERT, which leaves the test body early and would otherwise leave the library holding a
    // dead pointer or a block that makes it refuse the next one.
    void TearDown() override { kwReleaseWorkAreas(); }
};

TEST_F(KwWorkAreas, StateBlockIsSetUpOnceInsideTheBlockItIsGiven) {
    constexpr std::size_t kGuard = 16;
    struct Case {
        const char* name;
        std::size_t offset;  // from a 32-byte boundary
        std::size_t bytes;
        bool taken;
    };
    // A block must hold the tail plus 32 bytes, room for the area to move up to a 32-byte
    // boundary. At offset 4 the area moves up 28 bytes; one byte below the minimum is refused.
    const Case cases[] = {
        {"the game's pool", 16, 2492, true},
        {"already aligned", 0, 2492, true},
        {"just big enough", 4, kKwStateBlockTail + 32, true},
        {"too small", 4, kKwStateBlockTail + 31, false},
        {"empty", 0, 0, false},
    };
    for (const Case& c : cases) {
        alignas(32) static std::uint8_t storage[4096];
        // The storage is static and keeps the last case's bytes, so it is refilled to make each
        // write visible.
        std::memset(storage, 0xCD, sizeof storage);
        std::uint8_t* block = storage + c.offset;
        EXPECT_EQ(kwSetStateBlock(block, c.bytes), c.taken) << c.name;
        const KwStateBlock& held = kwStateBlock();
        if (!c.taken) {
            EXPECT_EQ(held.block, nullptr) << c.name;
            EXPECT_EQ(storage[c.offset], 0xCD) << c.name;
            continue;
        }
        EXPECT_EQ(held.block, block) << c.name;
        const auto area = reinterpret_cast<std::uintptr_t>(held.area);
        // Together with the two range checks this leaves one possible address: the first 32-byte
        // boundary at or after the block. For offset 16 that is block + 16, for offset 0 the block
        // itself.
        EXPECT_EQ(area % 32, 0u) << c.name;
        EXPECT_GE(static_cast<std::uint8_t*>(held.area), block) << c.name;
        EXPECT_LT(static_cast<std::uint8_t*>(held.area), block + 32) << c.name;
        EXPECT_EQ(held.count, 4) << c.name;
        EXPECT_EQ(held.tail, block + c.bytes - kKwStateBlockTail) << c.name;
        // Only the tail is zeroed. The bytes skipped for alignment, the area and the 16 guard
        // bytes past the end must still hold the fill.
        for (std::size_t i = 0; i < c.bytes + kGuard; ++i) {
            const bool inTail = i >= c.bytes - kKwStateBlockTail && i < c.bytes;
            ASSERT_EQ(block[i], inTail ? 0 : 0xCD) << c.name << " byte " << i;
        }
        // Set up only the first time: a second block is refused while one is held.
        static std::uint8_t other[4096];
        EXPECT_FALSE(kwSetStateBlock(other, sizeof other)) << c.name;
        EXPECT_EQ(kwStateBlock().block, block) << c.name;
        // Without this release the next case's block would be refused as the second one was.
        kwReleaseWorkAreas();
        EXPECT_EQ(kwStateBlock().block, nullptr) << c.name;
    }
}

TEST_F(KwWorkAreas, MatrixStackRunsInTheStorageItIsGiven) {
    struct Case {
        const char* name;
        std::size_t bytes;
        int pushes;  // pushes that succeed from the bottom
        bool inStorage;
    };
    // The slot count is bytes / sizeof(KwMatrix), at most 32, and the bottom matrix takes one
    // slot, so one push fewer succeeds. With 48-byte matrices, 1536 bytes give 32 slots and 31
    // pushes; 3 x 48 + 20 = 164 bytes give 3 slots and 2 pushes.
    const Case cases[] = {
        {"the game's pool: 32 slots", 1536, 31, true},
        {"three slots", 3 * sizeof(KwMatrix) + 20, 2, true},
        {"larger than 32 slots: 32 used", 4096, 31, true},
        {"too small for a slot: the library's own", sizeof(KwMatrix) - 1, 31, false},
    };
    for (const Case& c : cases) {
        alignas(16) static std::uint8_t storage[4096];
        std::memset(storage, 0xCD, sizeof storage);
        kwInitMatrixStack(storage, c.bytes);
        KwMatrix* bottom = kwGetCurrentMatrix();
        EXPECT_EQ(bottom == reinterpret_cast<KwMatrix*>(storage), c.inStorage) << c.name;
        EXPECT_EQ(std::memcmp(bottom, &kwIdentityMatrix(), sizeof(KwMatrix)), 0) << c.name;
        // Marks the bottom matrix so that its copies can be told from a fresh identity: the z
        // offset 3 must reach the top slot through every push.
        kwTranslateMatrix(bottom, 1.0f, 2.0f, 3.0f);
        int pushed = 0;
        while (pushed < 40 && kwPushMatrixStack()) ++pushed;
        EXPECT_EQ(pushed, c.pushes) << c.name;
        EXPECT_EQ(kwGetCurrentMatrix()->m[11], 3.0f) << c.name << ": every push copies the top";
        if (c.inStorage) {
            const auto* end = storage + std::min<std::size_t>(c.bytes, 32 * sizeof(KwMatrix));
            EXPECT_LT(reinterpret_cast<std::uint8_t*>(kwGetCurrentMatrix()), end) << c.name;
            // Nothing past the slots is written.
            const std::size_t used = static_cast<std::size_t>(c.pushes + 1) * sizeof(KwMatrix);
            // In the three-slot case the check starts at byte 144, so the 20 bytes too few for a
            // fourth slot must stay untouched as well.
            for (std::size_t i = used; i < sizeof storage; ++i) ASSERT_EQ(storage[i], 0xCD) << c.name << " " << i;
        }
        // A pop at the bottom returns false, which ends the loop.
        while (kwPopMatrixStack()) {
        }
        EXPECT_EQ(kwGetCurrentMatrix(), bottom) << c.name;
        // Given back, the stack runs on the library's own slots again, reset.
        kwReleaseWorkAreas();
        KwMatrix* own = kwGetCurrentMatrix();
        EXPECT_TRUE(reinterpret_cast<std::uint8_t*>(own) < storage ||
                    reinterpret_cast<std::uint8_t*>(own) >= storage + sizeof storage)
            << c.name;
        // In the too-small case the library's own bottom slot was the one translated above, so
        // identity here shows that the release resets the slots and does not merely switch back to
        // them.
        EXPECT_EQ(std::memcmp(own, &kwIdentityMatrix(), sizeof(KwMatrix)), 0) << c.name;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0) << c.name;
    }
}

TEST_F(KwWorkAreas, ChunkVertexBufferAndWorkBuffersAreHeldUntilTheRelease) {
    KwChunkVertex* own = kwChunkVertexBuffer();
    EXPECT_EQ(kwChunkVertexBufferCount(), kKwChunkVertexBufferSize);
    // The non-zero fill lets the zero colour checked below prove that the call cleared the record.
    std::vector<std::uint8_t> pool(262144, 0xCD);
    kwSetChunkVertexStorage(pool.data(), pool.size());
    EXPECT_EQ(static_cast<void*>(kwChunkVertexBuffer()), pool.data());
    EXPECT_EQ(kwChunkVertexBufferCount(), pool.size() / sizeof(KwChunkVertex));
    EXPECT_EQ(kwChunkVertexBuffer()[0].colour, 0u);  // the records start zeroed
    // One byte short of a single record: the pool held until now is dropped and the library's own
    // buffer comes back.
    kwSetChunkVertexStorage(pool.data(), sizeof(KwChunkVertex) - 1);
    EXPECT_EQ(kwChunkVertexBuffer(), own);

    std::uint8_t one[16], two[16];
    // The pool is handed over again because the short call has already brought back the library's
    // buffer, and the release must have something to undo.
    kwSetChunkVertexStorage(pool.data(), pool.size());
    kwSetWorkBuffer1(one);
    kwSetWorkBuffer2(two);
    EXPECT_EQ(kwWorkBuffer1(), one);
    EXPECT_EQ(kwWorkBuffer2(), two);
    kwReleaseWorkAreas();
    EXPECT_EQ(kwWorkBuffer1(), nullptr);
    EXPECT_EQ(kwWorkBuffer2(), nullptr);
    EXPECT_EQ(kwChunkVertexBuffer(), own);
    EXPECT_EQ(kwChunkVertexBufferCount(), kKwChunkVertexBufferSize);
}

} // namespace
} // namespace kwworkareastest
