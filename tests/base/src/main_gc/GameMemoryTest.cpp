#include "platform/memory/DeferredFree.h"
#include "src/main_gc/GameMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GameMemory : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        MemDeferredRelease(1);
    }
    void TearDown() override { MemDeferredRelease(1); }
};

TEST_F(GameMemory, BlocksAreGuardedAlignedAndSized) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{48}, std::size_t{24576}}) {
        void* p = MemAlloc(size, "..\\..\\src\\main_gc.c", 2091);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        EXPECT_EQ(MemGuardWord(p), GuardLive);
        EXPECT_EQ(MemUsableSize(p), size);
        MemFree(p, "test", 1);
        EXPECT_EQ(MemGuardWord(p), GuardFreed);
    }
    auto* z = static_cast<unsigned char*>(MemCalloc(33, 3, "test", 2));
    for (int i = 0; i < 99; ++i) ASSERT_EQ(z[i], 0);
    MemFree(z, "test", 3);
}

TEST_F(GameMemory, FreedBlockStaysReadableForTenFrames) {
    auto* p = static_cast<std::uint32_t*>(MemAlloc(64, "test", 1));
    p[3] = 0xCAFEF00Du;
    MemFree(p, "test", 2);
    auto* q = MemAlloc(16, "test", 3);
    MemFree(q, "test", 4); // freed in the same frame: released together
    EXPECT_EQ(DeferredFreeCount(), 2);
    for (int frame = 1; frame < 10; ++frame) {
        MemDeferredRelease(0);
        ASSERT_EQ(DeferredFreeCount(), 2) << "frame " << frame;
        EXPECT_EQ(p[3], 0xCAFEF00Du);
    }
    MemDeferredRelease(0);
    EXPECT_EQ(DeferredFreeCount(), 0);
}

TEST_F(GameMemory, ReleaseAllEmptiesTheListAtOnce) {
    for (int i = 0; i < 5; ++i) MemFree(MemAlloc(8, "test", i), "test", i);
    MemDeferredRelease(1);
    EXPECT_EQ(DeferredFreeCount(), 0);
}

TEST_F(GameMemory, ReallocationCopiesWhatBothBlocksHold) {
    auto* p = static_cast<unsigned char*>(MemAlloc(8, "test", 1));
    std::memcpy(p, "ABCDEFGH", 8);
    auto* grown = static_cast<unsigned char*>(MemRealloc(p, 4096, "test", 2));
    EXPECT_EQ(MemGuardWord(p), GuardFreed);
    EXPECT_EQ(MemGuardWord(grown), GuardLive);
    EXPECT_EQ(MemUsableSize(grown), 4096u);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    auto* shrunk = static_cast<unsigned char*>(MemRealloc(grown, 3, "test", 3));
    EXPECT_EQ(std::memcmp(shrunk, "ABC", 3), 0);
    EXPECT_EQ(DeferredFreeCount(), 2);
    MemFree(shrunk, "test", 4);

    // The table slot itself knows the old size from the header as well.
    void* block = GameAllocator->allocate(4, "test", 5);
    std::memcpy(block, "wxyz", 4);
    void* bigger = GameAllocator->reallocate(block, 1 << 16);
    EXPECT_EQ(std::memcmp(bigger, "wxyz", 4), 0);
    GameAllocator->free(bigger, "test", 6);
}

} // namespace
